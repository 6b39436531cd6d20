/*
 * Builds the plug-in window around the processor's interface component, polls the host's
 * transport, tempo and time signature on each timer tick, and screens drags. A drag is judged by
 * its first entry: an existing audio or MIDI file, or else text that parses as XML. A drop loads
 * that file, or each file the XML's region children name, through loadFile.
 */
#include "editor/CtvrJCantorelAudioProcessorEditor.h"

#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/LookHelpers.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "views/arrangement/StyleProperties.h"

namespace
{
// The first entry as an existing file, or a default File. Only absolute paths name files: a
// dragged text is anything at all.
juce::File existingFile (const juce::String& entry)
{
    if (! juce::File::isAbsolutePath (entry))
        return {};
    const juce::File file (entry);
    // A directory or a missing file also gives the default File, which callers compare against to
    // tell a file from XML text.
    return file.existsAsFile() ? file : juce::File();
}
} // namespace

// The interface is fetched from the processor, not created here, and may be null; each use below
// tests it first.
CtvrJCantorelAudioProcessorEditor::CtvrJCantorelAudioProcessorEditor (CtvrJCantorelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      interface (CtvrJCantorelUIComponent::of (p))
{
    setWantsKeyboardFocus (true);
    if (interface != nullptr)
        addAndMakeVisible (interface);
    // sizeLimits bounds only the resize corner's drags, since the corner was given it in the
    // header; setSize below does not pass through it.
    sizeLimits.setMinimumSize (900, 480);
    // In front of the interface.
    addAndMakeVisible (resizeCorner);
    setSize (1000, 680);
    startTimer (timerIntervalMs);

    setFontProperty (this, "small_pixel_font", getUnibodyFont());
    setFillTypeProperty (this, "overview_background_filltype", &getLightNoiseFill().fill);
    setFontProperty (this, "top_bar_font", getUnibodyFont());
    getProperties().set ("outer_border_color", juce::Colours::white.toString());

    // Created once and reused: each refused drag sets its title and text again.
    dropWarning = std::make_unique<CtvrJCantorelOverlay> ("Close");
}

CtvrJCantorelAudioProcessorEditor::~CtvrJCantorelAudioProcessorEditor()
{
    // Stopped first so no tick reaches a window being torn down.
    stopTimer();
    // The interface lives on with the processor; shown again, it runs its welcome check.
    if (interface != nullptr)
    {
        interface->setVisible (false);
        // Removed rather than deleted, so a later window can add the same component.
        removeChildComponent (interface);
    }
    dropWarning.reset();
}

juce::AudioProcessorEditor* CtvrJCantorelAudioProcessorEditor::createFor (CtvrJCantorelAudioProcessor& processor)
{
    return new CtvrJCantorelAudioProcessorEditor (processor);
}

void CtvrJCantorelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void CtvrJCantorelAudioProcessorEditor::resized()
{
    if (interface != nullptr)
        interface->setBounds (getLocalBounds());
    // A fixed 10 by 10 square in the bottom-right corner, e.g. (990, 670) at 1000 by 680; added
    // after the interface, it paints over it.
    resizeCorner.setBounds (getWidth() - 10, getHeight() - 10, 10, 10);
}

void CtvrJCantorelAudioProcessorEditor::timerCallback()
{
    if (interface == nullptr)
        return;

    const auto host = processor.getHostPosition();
    if (host.hasPlayHead)
    {
        // Skipped while the user scrubs, so the polled position does not overwrite the one being
        // dragged.
        if (! interface->isTransportScrubbing())
            interface->setTransportPosition (processor.getTransportPositionSeconds(), processor.getTransport().isPlaying());

        // Tempo and signature are taken only for a tempo strictly between 10 and 400; e.g. 0 or
        // 500 leaves both untouched.
        if (host.bpm > 10.0 && host.bpm < 400.0)
        {
            // Only a changed tempo goes out to the interface, project manager and mixer.
            if (host.bpm != lastTempo)
            {
                lastTempo = host.bpm;
                interface->setTempo ((float) lastTempo);
                processor.getProjectManager().setTempo (lastTempo);
                processor.getMixerManager().setHostTempo ((float) lastTempo);
            }
            // E.g. host 0/8 against 4/4: the numerator stays 4, the denominator becomes 8, and 4/8
            // is sent.
            if (host.numerator != lastNumerator || host.denominator != lastDenominator)
            {
                // A host's 0 keeps what we had, and the views hear it again on every tick.
                if (host.numerator > 0)
                    lastNumerator = host.numerator;
                if (host.denominator > 0)
                    lastDenominator = host.denominator;
                interface->setTimeSignature (lastNumerator, lastDenominator);
            }
        }
    }

    interface->updateSettingsTabsRange();
}

// Order matters: an open import overlay refuses silently, a selected snapshot refuses with the
// warning, and only then is the first entry examined.
bool CtvrJCantorelAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (interface != nullptr && interface->isImportOverlayShowing())
        return false;

    if (interface != nullptr && interface->isSnapshotSelected())
    {
        dropWarning->setTitle (dropWarningTitle);
        dropWarning->setSingleText (dropWarningText, 100);
        dropWarning->show (interface);
        return false;
    }

    if (files.isEmpty())
        return false;

    // Only the first entry decides; e.g. "a.wav" followed by anything else is accepted.
    const auto file = existingFile (files[0]);
    if (file != juce::File())
        return file.hasFileExtension ("wav;aif;aiff;mid;midi");
    // Anything that is not an existing file is accepted only if it parses as XML.
    return juce::parseXML (files[0]) != nullptr;
}

void CtvrJCantorelAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dropWarning->hide();
}

void CtvrJCantorelAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dropWarning->hide();
    if (files.isEmpty())
        return;

    const auto file = existingFile (files[0]);
    if (file != juce::File())
    {
        // A plain file drop passes -1, the same position a region without a location attribute
        // gets.
        loadFile (file, -1);
        return;
    }

    const auto document = juce::parseXML (files[0]);
    if (document == nullptr)
        return;

    // Each region loads on its own; one naming a missing file is skipped without stopping the
    // rest.
    for (auto* region : document->getChildWithTagNameIterator ("region"))
    {
        // The filename child's text wins and keeps position -1; only when it is empty are the
        // filename and location attributes read, e.g. filename="/a.wav" location="480" loads at
        // 480.
        auto name = region->getChildElementAllSubText ("filename", {});
        int position = -1;
        if (name.isEmpty())
        {
            name = region->getStringAttribute ("filename");
            position = region->getIntAttribute ("location", -1);
        }
        const auto regionFile = existingFile (name);
        if (regionFile != juce::File())
            loadFile (regionFile, position);
    }
}

bool CtvrJCantorelAudioProcessorEditor::isInterestedInTextDrag (const juce::String& text)
{
    // The text goes through the same checks as one entry, the snapshot warning included.
    return isInterestedInFileDrag (juce::StringArray (text));
}

void CtvrJCantorelAudioProcessorEditor::textDropped (const juce::String& text, int x, int y)
{
    filesDropped (juce::StringArray (text), x, y);
}

void CtvrJCantorelAudioProcessorEditor::loadFile (const juce::File& file, int samplePosition)
{
    processor.loadFile (file.getFullPathName(), samplePosition);
}
