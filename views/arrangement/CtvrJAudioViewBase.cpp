/*
 * Hosts a timeline editor: a main display in a zoomable viewport, plus a time ruler, a row-label
 * column and an optional additional bar in viewports without scroll bars that follow it.
 * buildLayout uses the displays that createDisplays makes, and most setters below dereference
 * those displays without checks. Changes flow through listeners. The main display's moves re-place
 * the ruler, the labels and the bar. String actions from the displays become re-placements or
 * messages sent through sendMessage. Mixer changes refresh the view from the model and carry over
 * the host tempo. The view owns its displays, including the bar it was given.
 */
#include "views/arrangement/CtvrJAudioViewBase.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrJVerticalDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>

CtvrJAudioViewBase::CtvrJAudioViewBase (juce::UndoManager* undoManagerIn, CtvrJMixerManager* mixerManagerIn,
                                        CtvrJAudioClipboard* clipboard, CtvrJAudioViewLooks* givenLooks,
                                        CtvrJHorizontalDisplay* bar)
    : audioClipboard (clipboard), additionalBar (bar), undoManager (undoManagerIn), mixerManager (mixerManagerIn)
{
    // Without given looks, the view makes and owns its own; looks always points to one or the
    // other.
    if (givenLooks == nullptr)
    {
        ownLooks = std::make_unique<CtvrJAudioViewLooks>();
        givenLooks = ownLooks.get();
    }
    looks = givenLooks;

    if (mixerManager != nullptr)
        mixerManager->addChangeListener (this);

    // Each looks property is copied into the view's own properties, so the property lookups in
    // paint and resized find it on the view.
    const auto& source = looks->getProperties();
    for (int i = 0; i < source.size(); ++i)
        getProperties().set (source.getName (i), source.getValueAt (i));
}

CtvrJAudioViewBase::~CtvrJAudioViewBase()
{
    if (mixerManager != nullptr)
        mixerManager->removeChangeListener (this);

    // No callbacks into a half-destroyed view while the displays go.
    if (mainDisplay != nullptr)
    {
        mainDisplay->removeComponentListener (this);
        mainDisplay->removeActionListener (this);
        if (additionalBar != nullptr)
            mainDisplay->removeChangeListener (additionalBar);
    }
    if (additionalBar != nullptr)
        additionalBar->removeChangeListener (this);
    if (timeDisplay != nullptr)
        timeDisplay->removeActionListener (this);
    if (verticalDisplay != nullptr)
        verticalDisplay->removeActionListener (this);

    // Displays made but never laid out have no viewport to delete them.
    const bool laidOut = zoomableViewport != nullptr;
    // After layout the displays sit in viewports and go with them; before layout they have no
    // parent and are deleted below, where a display never made is null and its delete does
    // nothing.
    deleteAllChildren();
    if (! laidOut)
    {
        // The additional bar handed to the constructor is deleted too, so the view owns it.
        delete mainDisplay;
        delete timeDisplay;
        delete verticalDisplay;
        delete additionalBar;
    }
}

//==============================================================================
void CtvrJAudioViewBase::setLayoutDefaults()
{
    // All in pixels; the ruler and the first rows share a 19-pixel height.
    verticalDisplayWidth = 33;
    rulerHeight = 19;
    initialRowHeight = 19.0f;
}

void CtvrJAudioViewBase::createDisplays()
{
    // The view owns these until buildLayout hands them to viewports.
    timeDisplay = new CtvrJTimeDisplay();
    verticalDisplay = new CtvrJVerticalDisplay();
    mainDisplay = new CtvrJMainDisplay (undoManager, mixerManager);
    // The bar hears the main display's broadcasts; together with the listener added in
    // buildLayout, this links the two in both directions.
    if (additionalBar != nullptr)
        mainDisplay->addChangeListener (additionalBar);
}

void CtvrJAudioViewBase::buildLayout()
{
    // Needs createDisplays to have run, since the displays are used unchecked. The side viewports
    // hide their scroll bars because componentMovedOrResized places their content to follow the
    // main display.
    timeDisplayViewport = new juce::Viewport();
    timeDisplayViewport->setScrollBarsShown (false, false);
    addAndMakeVisible (timeDisplayViewport);
    timeDisplay->addActionListener (this);
    timeDisplayViewport->setViewedComponent (timeDisplay, true);

    if (additionalBar != nullptr)
    {
        additionalBarViewport = new juce::Viewport();
        additionalBarViewport->setScrollBarsShown (false, false);
        addAndMakeVisible (additionalBarViewport);
        // The bar's broadcasts make changeListenerCallback clear the main display's selection.
        additionalBar->addChangeListener (this);
        additionalBarViewport->setViewedComponent (additionalBar, true);
    }

    verticalDisplayViewport = new juce::Viewport();
    verticalDisplayViewport->setScrollBarsShown (false, false);
    addAndMakeVisible (verticalDisplayViewport);
    // The label column gets its fixed width and the full height until the main display's first
    // move re-places it.
    verticalDisplay->setBounds (0, 0, verticalDisplayWidth, getHeight());
    verticalDisplay->setRowHeight (initialRowHeight);
    verticalDisplay->addActionListener (this);
    verticalDisplayViewport->setViewedComponent (verticalDisplay, true);

    zoomableViewport = new CtvrZoomableViewPort();
    zoomableViewport->setScrollBarsShown (true, true);
    zoomableViewport->setZoomSlidersVisible (false, false);
    zoomableViewport->setZoomGripsEnabled (true, true);
    zoomableViewport->getHorizontalScrollBar()->setAutoHide (false);
    zoomableViewport->getVerticalScrollBar()->setAutoHide (false);

    // The ruler and the bar span the viewport minus its vertical scroll bar.
    const int rulerWidth = getWidth() - zoomableViewport->getScrollBarThickness();
    timeDisplay->setBounds (0, 0, rulerWidth, rulerHeight);
    if (additionalBar != nullptr)
        additionalBar->setBounds (0, 0, rulerWidth, rulerHeight);

    addAndMakeVisible (zoomableViewport);

    mainDisplay->setRowHeight (initialRowHeight, -1.0f);
    mainDisplay->addActionListener (this);
    mainDisplay->addComponentListener (this);
    zoomableViewport->setViewedComponent (mainDisplay);
    // The view starts scrolled halfway down the main display.
    zoomableViewport->setViewPosition (0, (int) (mainDisplay->getHeight() * 0.5));

    // A 20-second length holds until setLength is called.
    timeDisplay->setLength (20.0);
    mainDisplay->setLength (20.0f);

    // Places everything now that all the viewports exist.
    resized();
}

//==============================================================================
void CtvrJAudioViewBase::resized()
{
    // Subclasses may lay out displays of their own before (or instead of) buildLayout.
    if (zoomableViewport == nullptr || timeDisplayViewport == nullptr || verticalDisplayViewport == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    // A hidden ruler or label column gives up its space.
    const int vw = verticalDisplayViewport->isVisible() ? verticalDisplayWidth : 0;
    const int rh = timeDisplayViewport->isVisible() ? rulerHeight : 0;

    if (additionalBarViewport != nullptr)
    {
        // With a bar the order is ruler row, bar row, then the main area. For height 300 and a
        // visible ruler, the main area starts at 38 and is 262 high.
        zoomableViewport->setBounds (vw, rh + rulerHeight, w - vw, h - rulerHeight - rh);
        additionalBarViewport->setBounds (vw, rh, zoomableViewport->getMaximumVisibleWidth(), rulerHeight);
        verticalDisplayViewport->setBounds (0, rh + rulerHeight, vw, h - rulerHeight - rh);
    }
    else
    {
        // use_full_vertical_space starts the main area at 1 even under a visible ruler; toFront
        // below keeps the ruler drawn on top of it.
        const int top = getBoolProperty (this, "use_full_vertical_space", true, false) ? 1 : rh;
        verticalDisplayViewport->setBounds (0, top, vw, h - top);
        zoomableViewport->setBounds (vw, top, w - vw, h - top);
    }

    // With no label column and no vertical scroll bar, the main display is stretched to the
    // viewport's height.
    if (mainDisplay != nullptr && ! verticalDisplayViewport->isVisible()
        && ! zoomableViewport->isVerticalScrollBarShown())
        mainDisplay->setBounds (mainDisplay->getX(), 0, mainDisplay->getWidth(), zoomableViewport->getHeight());

    // The ruler is as wide as the visible part of the main area.
    timeDisplayViewport->setBounds (vw, 0, zoomableViewport->getMaximumVisibleWidth(), rulerHeight);
    timeDisplayViewport->toFront (false);
}

void CtvrJAudioViewBase::paint (juce::Graphics& g)
{
    if (additionalBar == nullptr)
        return;

    g.setColour (getColourProperty (this, "top_bar_background_color", true, juce::Colours::transparentWhite));
    // The top strip is painted only when there is a bar.
    g.fillRect (0, 0, getWidth(), rulerHeight);

    const auto& title = additionalBar->getTitle();
    if (title.isNotEmpty())
    {
        const int rh = timeDisplayViewport != nullptr && timeDisplayViewport->isVisible() ? rulerHeight : 0;
        const int vw = verticalDisplayViewport != nullptr && verticalDisplayViewport->isVisible() ? verticalDisplayWidth : 0;
        g.setColour (getColourProperty (this, "top_bar_text_color", true, juce::Colours::black));
        g.setFont (getFontProperty (this, "top_bar_font", true, juce::Font ((float) rulerHeight * 0.65f)));
        // The title sits in the label column's slot beside the bar row; with that column hidden
        // the slot's width is 0 and nothing is drawn.
        g.drawText (title, juce::Rectangle<int> (0, rh, vw, rulerHeight), juce::Justification::centredLeft, false);
    }
}

void CtvrJAudioViewBase::visibilityChanged()
{
    // Catches up on the mixer changes that changeListenerCallback skipped while the view was
    // hidden.
    refreshFromModel();
    if (mainDisplay != nullptr)
        mainDisplay->updateAdditionalBar();
}

void CtvrJAudioViewBase::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Only main displays are followed.
    auto* moved = dynamic_cast<CtvrJMainDisplay*> (&component);
    if (moved == nullptr || mainDisplay == nullptr)
        return;

    // Another view's canvas: follow it along time only. Our own canvas's move then aligns
    // the rest.
    if (moved != mainDisplay)
    {
        mainDisplay->setBounds (moved->getX(), mainDisplay->getY(), moved->getWidth(), mainDisplay->getHeight());
        return;
    }

    if (verticalDisplay != nullptr)
    {
        // The label column follows the main display's row height and vertical position.
        verticalDisplay->setRowHeight (mainDisplay->getRowHeight());
        verticalDisplay->setBounds (0, mainDisplay->getY(), verticalDisplay->getWidth(), mainDisplay->getHeight());
        // If the label column holds a different row height after a resize, that height is pushed
        // back to the main display.
        if (wasResized && verticalDisplay->getRowHeight() != mainDisplay->getRowHeight())
            mainDisplay->setRowHeight (verticalDisplay->getRowHeight(), -1.0f);
    }

    if (timeDisplay != nullptr)
    {
        // Example: a 2000-pixel display 20 seconds long gives the ruler 100 pixels per second.
        timeDisplay->setPixelsPerSecond ((float) mainDisplay->getWidth() / mainDisplay->getLength());
        timeDisplay->setBounds (mainDisplay->getX(), 0, mainDisplay->getWidth(), timeDisplay->getHeight());
    }

    if (additionalBar != nullptr)
    {
        // The bar takes the main display's scale and horizontal placement.
        additionalBar->setPixelsPerSecond ((float) mainDisplay->getPixelsPerSecond());
        additionalBar->setBounds (mainDisplay->getX(), 0, mainDisplay->getWidth(),
                                  timeDisplay != nullptr ? timeDisplay->getHeight() : rulerHeight);
    }

    // A resize moves where times fall, so the bar is updated.
    if (wasResized)
        mainDisplay->updateAdditionalBar();
}

void CtvrJAudioViewBase::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;

    // A change from the bar clears the main display's selection.
    if (additionalBar != nullptr && source == additionalBar)
    {
        if (mainDisplay != nullptr)
            mainDisplay->deselectAll();
        return;
    }

    // Hidden views skip mixer changes; visibilityChanged refreshes them later.
    if (mixerManager == nullptr || ! isVisible())
        return;

    auto* mixer = mixerManager->getCurrentMixer();
    // Only the manager and its current mixer are heeded; other broadcasters are ignored.
    if (source != mixerManager && source != mixer)
        return;

    refreshFromModel();
    if (mainDisplay == nullptr)
        return;

    mainDisplay->updateAdditionalBar();
    // A new host tempo goes through setTempo, which rescales the zoom and the loop points.
    if (mixer != nullptr && mixer->getHostTempo() != mainDisplay->getTempo())
        setTempo (mixer->getHostTempo());
}

void CtvrJAudioViewBase::actionListenerCallback (const juce::String& action)
{
    if (mainDisplay == nullptr || timeDisplay == nullptr)
        return;

    // Each message carries the view, one float, and a second value packed from 0.
    const auto send = [this] (const char* name, double a) {
        sendMessage (name, this, (float) a, packMessageFloat (0.0f));
    };

    if (action == "UpdateAdditionalBar")
    {
        if (additionalBar != nullptr)
            additionalBar->rebuild();
    }
    else if (action == "AudioScrubOn")
        send ("AudioView_ScrubbingOn", mainDisplay->getCursorPosition());
    else if (action == "AudioScrubOff")
        send ("AudioView_ScrubbingOff", mainDisplay->getCursorPosition());
    else if (action == "MainFollowCursorChanged")
        send ("AudioView_FollowCursorChanged", 0.0);
    else if (action == "TransportChangedTime")
    {
        // The ruler's arrow moved: the main display's cursor and scroll follow it, then the
        // position is announced.
        const double t = getArrowTime();
        mainDisplay->setTransportPosition (t, true, false);
        mainDisplay->scrollToShowTime (t);
        send ("AudioView_TransportChanged", mainDisplay->getCursorPosition());
    }
    else if (action == "TransportChangedMain")
    {
        // The main display's cursor moved: the ruler's arrow follows it first, so getArrowTime
        // returns the new time.
        timeDisplay->setArrowTime (mainDisplay->getCursorPosition());
        const double t = getArrowTime();
        mainDisplay->scrollToShowTime (t);
        send ("AudioView_TransportChanged", t);
    }
    else if (action == "LoopStartChangedTime")
    {
        mainDisplay->scrollToShowTime (timeDisplay->getLoopStart());
        sendLoopPoints();
    }
    else if (action == "LoopEndChangedTime")
    {
        mainDisplay->scrollToShowTime (timeDisplay->getLoopEnd());
        sendLoopPoints();
    }
    else if (action == "VerZoomChangedVer")
    {
        if (verticalDisplay != nullptr)
            mainDisplay->setRowHeight (verticalDisplay->getRowHeight(), -1.0f);
    }
    else if (action == "UpdateVertical")
    {
        if (verticalDisplay != nullptr)
            verticalDisplay->repaint();
    }
    else if (action == "HorZoomChangedTime")
    {
        // A ruler zoom is applied around the ruler's anchor x, then the transport cursor is
        // re-placed at the arrow time on the new scale.
        mainDisplay->setPixelsPerSecond (timeDisplay->getRequestedPixelsPerSecond(), timeDisplay->getZoomAnchorX());
        mainDisplay->setTransportPosition (getArrowTime(), false, false);
    }
}

//==============================================================================
double CtvrJAudioViewBase::getArrowTime() const
{
    return timeDisplay->getArrowTime();
}

void CtvrJAudioViewBase::sendLoopPoints()
{
    // The loop start travels as the first value and the loop end packed as the second.
    sendMessage ("AudioView_LoopPointsChanged", this, (float) timeDisplay->getLoopStart(),
                 packMessageFloat ((float) timeDisplay->getLoopEnd()));
}

void CtvrJAudioViewBase::setTransportPosition (double seconds, bool playing)
{
    // The cursor and the ruler's arrow are moved together.
    mainDisplay->setTransportPosition (seconds, true, playing);
    timeDisplay->setArrowTime (seconds);
}

double CtvrJAudioViewBase::getTransportPosition() const
{
    return getArrowTime();
}

juce::Rectangle<int> CtvrJAudioViewBase::getMainDisplayBounds() const
{
    return mainDisplay != nullptr ? mainDisplay->getBounds() : juce::Rectangle<int>();
}

void CtvrJAudioViewBase::showTimeRange (double start, double seconds)
{
    // The zoom is anchored at the transport cursor's x in the view's coordinates.
    const double cursorX = mainDisplay->getX() + mainDisplay->getTransportCursor()->getX();
    // Example: width 800 and 8 seconds give 100 pixels per second.
    mainDisplay->setPixelsPerSecond (getWidth() / seconds, cursorX);
    // Then start lands at the left edge: a 4000-pixel display 20 seconds long with start 5 moves
    // to x = -1000.
    mainDisplay->setTopLeftPosition ((int) std::trunc (-mainDisplay->getWidth() * start / mainDisplay->getLength()),
                                     mainDisplay->getY());
    mainDisplay->repaint();
}

void CtvrJAudioViewBase::setTempo (float bpm)
{
    // Read before mainDisplay->setTempo changes it.
    const float oldTempo = mainDisplay->getTempo();
    // The zoom scales with the tempo so a beat keeps its width: going from 120 to 60 bpm at 100
    // pixels per second gives 50.
    mainDisplay->setPixelsPerSecond (bpm * mainDisplay->getPixelsPerSecond() / oldTempo, -1.0);
    timeDisplay->setPixelsPerSecond ((float) mainDisplay->getPixelsPerSecond());
    if (additionalBar != nullptr)
        additionalBar->setPixelsPerSecond ((float) mainDisplay->getPixelsPerSecond());
    mainDisplay->setTempo (bpm);

    // r moves the loop points from seconds at the old tempo to seconds at the new one: 120 to 60
    // bpm gives r = 2, so a loop end at 4 seconds moves to 8.
    const double r = timeDisplay->getTempo() / bpm;
    timeDisplay->setTempo (bpm);
    timeDisplay->setLoopEnd (r * timeDisplay->getLoopEnd());
    timeDisplay->setLoopStart (r * timeDisplay->getLoopStart());
    sendLoopPoints();
    repaint();
}

void CtvrJAudioViewBase::setTimeSignature (int num, int den)
{
    numerator = num;
    denominator = den;
    mainDisplay->setTimeSignature (num, den);
    timeDisplay->setTimeSignature (num, den);
}

void CtvrJAudioViewBase::setLength (float seconds)
{
    // An unchanged length does nothing.
    if (seconds == mainDisplay->getLength())
        return;
    mainDisplay->setLength (seconds);
    timeDisplay->setLength (seconds);
    if (verticalDisplay != nullptr)
        verticalDisplay->repaint();
}

void CtvrJAudioViewBase::setSnapToGrid (bool shouldSnap)
{
    timeDisplay->setSnapEnabled (shouldSnap);
    mainDisplay->setSnapEnabled (shouldSnap);
}

void CtvrJAudioViewBase::setCutGlueMode (bool shouldCutGlue) { mainDisplay->setCutGlueMode (shouldCutGlue); }
bool CtvrJAudioViewBase::isCutGlueMode() const { return mainDisplay->isCutGlueMode(); }
void CtvrJAudioViewBase::setFollowCursor (bool shouldFollow) { mainDisplay->setFollowCursor (shouldFollow); }
bool CtvrJAudioViewBase::isFollowCursor() const { return mainDisplay->isFollowCursor(); }
void CtvrJAudioViewBase::setEditModesAllowed (bool allowed) { mainDisplay->setEditModesAllowed (allowed); }

void CtvrJAudioViewBase::setTimeDisplayVisible (bool visible)
{
    timeDisplayViewport->setVisible (visible);
    mainDisplay->setTimeDisplayVisible (visible);
    // Re-lays out, since the ruler's row is added or removed.
    resized();
}

void CtvrJAudioViewBase::setVerticalDisplayVisible (bool visible)
{
    verticalDisplayViewport->setVisible (visible);
    resized();
}

void CtvrJAudioViewBase::setScrollBarsShown (bool vertical, bool horizontal)
{
    zoomableViewport->setScrollBarsShown (vertical, horizontal);
}

void CtvrJAudioViewBase::setScrollBarButtonsVisible (bool visible)
{
    zoomableViewport->setScrollBarButtonVisibility (visible);
}

//==============================================================================
bool CtvrJAudioViewBase::hasSelection() const { return mainDisplay->getSelection().getNumSelected() > 0; }
void CtvrJAudioViewBase::deselectAll() { mainDisplay->deselectAll(); }

void CtvrJAudioViewBase::selectAll()
{
    // Clearing first makes the selection start from nothing.
    mainDisplay->deselectAll();
    mainDisplay->selectAll();
}

void CtvrJAudioViewBase::selectLastTrackObjects() { mainDisplay->selectLastTrackObjects(); }

void CtvrJAudioViewBase::selectObjectsInSelectionRange()
{
    if (mainDisplay != nullptr)
        mainDisplay->selectObjectsInSelectionRange();
}

void CtvrJAudioViewBase::getSelectionTimeRange (double& start, double& end)
{
    mainDisplay->getSelectionTimeRange (start, end);
}

bool CtvrJAudioViewBase::deleteSelectedObjects() { return mainDisplay->deleteSelectedObjects(); }

void CtvrJAudioViewBase::pruneSelection()
{
    if (mainDisplay != nullptr)
        mainDisplay->pruneSelection();
}

void CtvrJAudioViewBase::removeStaleTracks()
{
    if (mainDisplay != nullptr)
        mainDisplay->removeStaleTracks();
}

bool CtvrJAudioViewBase::addOrUpdateTrack (juce::PositionableAudioSource* source)
{
    // With no main display there is nothing to update, so the result is false.
    return mainDisplay != nullptr && mainDisplay->addOrUpdateTrack (source);
}

//==============================================================================
CtvrJAudioViewBase* findParentAudioView (const juce::Component* component)
{
    // Null for a null component or one with no audio view among its parents.
    return component != nullptr ? component->findParentComponentOfClass<CtvrJAudioViewBase>() : nullptr;
}
