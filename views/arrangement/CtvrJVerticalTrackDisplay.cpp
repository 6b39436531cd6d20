/*
 * Owns one header per lane, each with its index as the track index. setNumRows deletes every
 * header and creates new ones. The view listens to each header, and this column listens for their
 * change messages. On a resize or on any header's change, the headers are refreshed from the
 * mixer.
 */
#include "views/arrangement/CtvrJVerticalTrackDisplay.h"

#include "views/arrangement/CtvrJTrackView.h"
#include "views/arrangement/CtvrJVerticalTrackDisplayObject.h"

CtvrJVerticalTrackDisplay::CtvrJVerticalTrackDisplay (CtvrJTrackDisplay* trackDisplayIn, CtvrJTrackView* viewIn)
    : trackDisplay (trackDisplayIn), view (viewIn)
{
    // The column starts empty, with 48-pixel rows, until setNumRows is called.
    rowHeight = 48.0f;
    numRows = 0;
}

CtvrJVerticalTrackDisplay::~CtvrJVerticalTrackDisplay()
{
    deleteHeaders();
}

void CtvrJVerticalTrackDisplay::deleteHeaders()
{
    for (auto* header : headers)
    {
        // Listeners are detached before each delete, so that neither the view nor this column is
        // left holding a dead header.
        header->removeChangeListener (this);
        if (view != nullptr)
            header->removeListener (view);
        delete header;
    }
    headers.clear();
}

void CtvrJVerticalTrackDisplay::setNumRows (int count)
{
    deleteHeaders();
    for (int i = 0; i < count; ++i)
    {
        // The header's track index is its row, so row i shows mixer track i.
        auto* header = new CtvrJVerticalTrackDisplayObject (i, view != nullptr ? view->getMixerManager() : nullptr);
        headers.add (header);
        addAndMakeVisible (header);
        header->setBounds (0, (int) ((float) i * rowHeight), getWidth(), (int) rowHeight);
        if (view != nullptr)
            header->addListener (view);
        header->addChangeListener (this);
    }
    // The base call comes last and sets the height to count times rowHeight.
    CtvrJVerticalDisplay::setNumRows (count);
}

void CtvrJVerticalTrackDisplay::resized()
{
    for (int i = 0; i < headers.size(); ++i)
    {
        headers[i]->setBounds (0, (int) ((float) i * rowHeight), getWidth(), (int) rowHeight);
        headers[i]->refreshFromMixer();
    }
}

void CtvrJVerticalTrackDisplay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A change in any header, such as its visibility, refreshes every header.
    for (auto* header : headers)
        header->refreshFromMixer();
    repaint();
}
