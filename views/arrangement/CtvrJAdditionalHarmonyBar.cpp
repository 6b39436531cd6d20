#include "views/arrangement/CtvrJAdditionalHarmonyBar.h"

#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "resources/CtvrJInputState.h"
#include "views/arrangement/CtvrJHarmonyButton.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>

juce::String getChordName (const ChordDescriptor& chord, bool useFlats)
{
    static const char* const sharpUpper[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const char* const sharpLower[] = { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
    static const char* const flatUpper[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    static const char* const flatLower[] = { "c", "db", "d", "eb", "e", "f", "gb", "g", "ab", "a", "bb", "b" };

    // A record without a root (-1) or with a stray one has no name to index.
    if (chord.Root < 0 || chord.Root > 11)
        return "--";

    const juce::String upper = (useFlats ? flatUpper : sharpUpper)[chord.Root];
    const juce::String lower = (useFlats ? flatLower : sharpLower)[chord.Root];

    switch (chord.FourVoicedType)
    {
        case 9:  return upper + " M7";
        case 10: return lower + " m7";
        case 11: return upper + " 7";
        case 12: return lower + " m7b5";
        case 13: return lower + " dim7";
        case 14: return lower + " mM7";
        case 16:
            switch (chord.TriadType)
            {
                case 0: return upper;
                case 1: return lower;
                case 2: return lower + " dim";
                case 3: return upper + " aug";
                default: return "--";
            }
        default: return "--";
    }
}

//==============================================================================
CtvrJAdditionalHarmonyBar::CtvrJAdditionalHarmonyBar (CtvrJMixerManager* mixers, juce::UndoManager* undo)
    : mixerManager (mixers), undoManager (undo)
{
    setTitle ("chords");
}

CtvrJAdditionalHarmonyBar::~CtvrJAdditionalHarmonyBar()
{
    stopTimer();
    selection.deselectAll();
    setNumButtons (0);
}

void CtvrJAdditionalHarmonyBar::setNumButtons (int n)
{
    while (buttons.size() < n)
    {
        auto* button = new CtvrJHarmonyButton (*this);
        buttons.add (button);
        addAndMakeVisible (button);
    }
    while (buttons.size() > n)
    {
        // Out of the selection first: it must never hold a deleted button.
        auto* button = buttons.removeAndReturn (buttons.size() - 1);
        selection.deselect (button);
        removeChildComponent (button);
        delete button;
    }
}

void CtvrJAdditionalHarmonyBar::rebuild()
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr)
        return;

    // A commit below reharmonizes, which may come back here: rebuild again afterwards instead.
    if (rebuilding)
    {
        deferRebuild();
        return;
    }
    const juce::ScopedValueSetter<bool> busy (rebuilding, true);

    struct Voice
    {
        CtvrJHarmonizerPSOLASourceObj* voice;
        CtvrJHarmonizerQuorvaneCtrl* controller;
    };
    juce::Array<Voice> voices;
    int n = 0;
    for (int i = 0; i < mixer->getNumSources(); ++i)
    {
        auto* source = mixer->getSource (i);
        if (mixer->getTrackOfSource (source) != 0)
            continue;
        if (auto* voice = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (source))
            if (auto* controller = dynamic_cast<CtvrJHarmonizerQuorvaneCtrl*> (voice->getMainController()))
            {
                voices.add ({ voice, controller });
                n += voice->getNumPitchObjects();
            }
    }

    setNumButtons (n);

    // Live-input chords become undo steps; in the middle of a gesture they would split the
    // gesture's step, so they wait until the release has been handled (the timer's job).
    const bool gestureRunning = CtvrJInputState::isMouseButtonDown() || isTimerRunning();
    bool deferred = false;

    const double pps = getPixelsPerSecond();
    int b = 0;
    for (const auto& v : voices)
    {
        auto& chords = v.controller->getChords();
        const int numNotes = v.voice->getNumPitchObjects();
        const double voiceEnd = v.voice->getEndTime();
        int i = 0;
        for (; i < numNotes; ++i)
        {
            auto* note = v.voice->getPitchObject (i);
            auto* button = buttons.getUnchecked (b++);
            const double start = note->getClippedStartTime();
            const double end = note->getClippedEndTime();
            const int x = (int) (start * pps);
            // The clipped end never passes the voice's end; the unclamped one says whether the
            // voice cuts this note short.
            const bool last = note->getEndTimeUnclamped() > voiceEnd;
            const int width = (int) ((last ? voiceEnd : end) * pps - x);

            if (i < chords.getNumChords())
            {
                button->setNote (v.controller, i, (int) note->getRootOffset(), start);
                const int flag = chords.getChordFlag (i);
                if (flag == 1 && gestureRunning)
                    deferred = true;
                else
                    button->setChord (chords.getChord (i), flag);
                button->setBounds (x, 0, width, getHeight());

                auto* sub = v.controller->getSubControllerAtTime (start + 0.001);
                auto* chordSub = dynamic_cast<CtvrJHarmonizerQuorvaneSubCtrl*> (sub);
                button->setEnabled (sub == nullptr || (chordSub != nullptr && chordSub->usesChords()));
            }
            else
            {
                // No chord to show or change.
                button->reset();
                button->setBounds (x, 0, 0, 0);
            }

            if (last)
            {
                ++i;
                break;
            }
        }

        // Notes past the voice's end: their buttons would otherwise keep old chords, old places
        // and a controller that may be gone.
        for (; i < numNotes; ++i)
            buttons.getUnchecked (b++)->reset();
    }

    if (deferred)
        deferRebuild();

    repaint();
}

void CtvrJAdditionalHarmonyBar::deferRebuild()
{
    // Not restarted: rebuilds keep coming while a note is dragged.
    if (! isTimerRunning())
        startTimer (deferredRebuildMilliseconds);
}

void CtvrJAdditionalHarmonyBar::timerCallback()
{
    // Some gestures record their last step from messages the release posts: the first tick
    // after the release may come before them, the second comes after.
    if (CtvrJInputState::isMouseButtonDown())
    {
        ticksSinceRelease = 0;
        return;
    }
    if (++ticksSinceRelease < 2)
        return;
    stopTimer();
    ticksSinceRelease = 0;
    rebuild();
}

void CtvrJAdditionalHarmonyBar::paint (juce::Graphics& g)
{
    g.fillAll (getColourProperty (this, "top_bar_background_color", true, juce::Colour (0x00ffffffu)));
}

void CtvrJAdditionalHarmonyBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    selection.deselectAll();
}
