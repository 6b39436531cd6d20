// Note objects of the views behind hidden tabs while a restore or an edit elsewhere deletes the
// notes they show: those views are not rebuilt until they show again, so their note objects
// outlive the notes. A timer such an object started before (a painted note under the playing
// transport, the mouse leaving it), its painting and its mouse handlers must read nothing freed
// (this suite runs in the sanitizer build), and the object must know its note is gone.
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJcantorelTabbedComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/MidiFixtures.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TemporaryPreferences.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testsupport;

namespace
{
constexpr int arrangerTab = 0, pianoRollTab = 1, hybridTab = 2;

// A processor built as the plug-in builds it, its content at the window's size, and two states:
// the fresh one and a project of four MIDI voices, one per track.
struct NoteViewsThroughRestore : ::testing::Test
{
    NoteViewsThroughRestore()
    {
        CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
        processor = std::make_unique<CtvrJCantorelAudioProcessor>();
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        processor->prepareToPlay (44100.0, 512);
        ui = CtvrJCantorelUIComponent::of (*processor);
        ui->setSize (1000, 680);
        processor->getStateInformation (fresh);

        auto& arrangement = *processor->getMixerManager().getMixer (0);
        for (int track = 0; track < 4; ++track)
        {
            std::vector<FileNote> notes;
            for (int k = 0; k < 6; ++k)
                notes.push_back ({ 48 + 5 * track + k % 3, 0.2 + 0.5 * k, 0.6 + 0.5 * k });
            auto voice = midiVoice ({ tempoTrack(), noteTrack (notes) }, CtvrJHarmonizerMIDISource::documentRate);
            arrangement.addSourceToTrack (voice.release(), track, false, true);
        }
        processor->getStateInformation (project);
        // The arrangement's length only grows; grown once here, no later restore resizes the
        // views (a resize drops a hidden view's tracks whose voices went).
        processor->setStateInformation (fresh.getData(), (int) fresh.getSize());
        processor->setStateInformation (project.getData(), (int) project.getSize());
        drainPostedMessages();
    }

    ~NoteViewsThroughRestore() override
    {
        processor.reset();
        drainPostedMessages();
    }

    void showTab (int index)
    {
        ui->getViewTabs()->setCurrentTabIndex (index);
        drainPostedMessages();
    }

    CtvrJPitchView* viewOnTab (int index) const
    {
        return index == hybridTab ? ui->getHybridView() : ui->getPianoRollView();
    }

    static CtvrJPitchDisplay& displayOf (CtvrJPitchView& view) { return *dynamic_cast<CtvrJPitchDisplay*> (view.getMainDisplay()); }

    static std::vector<CtvrJPitchDisplayObject*> notesOf (CtvrJPitchDisplay& display)
    {
        std::vector<CtvrJPitchDisplayObject*> notes;
        for (int t = 0; t < display.getNumDisplayTracks(); ++t)
            for (auto* object : display.getDisplayTrack (t)->objects)
                if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (object))
                    notes.push_back (note);
        return notes;
    }

    // Whether the note is one of a voice the current mixer holds now.
    bool isLiveNote (CtvrJPitchControllerObject* note) const
    {
        auto* mixer = processor->getMixerManager().getCurrentMixer();
        for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
            if (auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (mixer->getSource (i)))
                if (voice->indexOfNote (note) >= 0)
                    return true;
        return false;
    }

    TemporaryPreferences preferences;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor;
    CtvrJCantorelUIComponent* ui = nullptr;
    juce::MemoryBlock fresh, project;
};
} // namespace

TEST_F (NoteViewsThroughRestore, AHiddenViewsNoteObjectsReadNothingTheRestoreFreed)
{
    enum class Timer
    {
        startedByPaintUnderTheTransport, // 100 ms, restarted by every paint while playing through it
        startedByTheMouseLeaving,        // 700 ms
    };
    enum class Deletion
    {
        restoreOfAFreshState,
        deleteInTheOtherView, // the hidden view's notes go by an edit in the other pitch view
    };
    const struct
    {
        const char* name;
        int tab;
        Timer timer;
        Deletion deletion;
    } cases[] = {
        { "piano roll, painted under the transport, restored", pianoRollTab, Timer::startedByPaintUnderTheTransport, Deletion::restoreOfAFreshState },
        { "piano roll, left by the mouse, restored", pianoRollTab, Timer::startedByTheMouseLeaving, Deletion::restoreOfAFreshState },
        { "hybrid, painted under the transport, restored", hybridTab, Timer::startedByPaintUnderTheTransport, Deletion::restoreOfAFreshState },
        { "hybrid, painted under the transport, notes deleted in the piano roll", hybridTab, Timer::startedByPaintUnderTheTransport, Deletion::deleteInTheOtherView },
        { "piano roll, left by the mouse, notes deleted in the hybrid view", pianoRollTab, Timer::startedByTheMouseLeaving, Deletion::deleteInTheOtherView },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->setStateInformation (project.getData(), (int) project.getSize());
        showTab (c.tab);
        auto& view = *viewOnTab (c.tab);
        auto& display = displayOf (view);
        ASSERT_EQ (display.getNumDisplayTracks(), 4);
        juce::Component::SafePointer<CtvrJPitchDisplayObject> note (display.getNoteObject (0, 1)); // 0.7 s to 1.1 s
        ASSERT_NE (note, nullptr);
        ASSERT_NE (note->getModel(), nullptr);

        if (c.timer == Timer::startedByPaintUnderTheTransport)
            view.setTransportPosition (0.9, true);

        // Another tab shows, and every view catches up with the tab change.
        const int otherPitchTab = c.tab == pianoRollTab ? hybridTab : pianoRollTab;
        showTab (c.deletion == Deletion::restoreOfAFreshState ? arrangerTab : otherPitchTab);
        ASSERT_FALSE (view.isVisible());
        // The timer the note started before its tab was left: started here, after the views'
        // refresh (which leaves timers running), so that nothing is dispatched before the
        // notes go.
        if (c.timer == Timer::startedByPaintUnderTheTransport)
        {
            drawToImage (note->getWidth(), note->getHeight(), [&note] (juce::Graphics& g) { note->paintEntireComponent (g, false); });
        }
        else
        {
            sendMouseEnter (*note, { 4.0f, (float) note->getHeight() / 2.0f });
            sendMouseExit (*note, { -4.0f, (float) note->getHeight() / 2.0f });
        }
        ASSERT_TRUE (note->isTimerRunning());

        if (c.deletion == Deletion::restoreOfAFreshState)
        {
            processor->setStateInformation (fresh.getData(), (int) fresh.getSize());
        }
        else
        {
            auto& other = displayOf (*viewOnTab (otherPitchTab));
            for (auto* object : notesOf (other))
                other.getSelection().addToSelection (object);
            ASSERT_TRUE (other.deleteSelectedObjects());
        }
        ASSERT_FALSE (view.isVisible());

        // The hidden view kept its objects; none may still name a note that is gone.
        const auto kept = notesOf (display);
        for (auto* object : kept)
        {
            EXPECT_TRUE (object->getModel() == nullptr || isLiveNote (object->getModel()));
            EXPECT_TRUE (object->getEnvelope()->getModel() == nullptr || isLiveNote (object->getEnvelope()->getModel()));
        }
        ASSERT_FALSE (kept.empty());

        // Before anything else is dispatched (a host's restore holds the message thread while
        // the pending timer comes due, so the timer's call is queued first): the timer's call,
        // then every other way in, painting, hover, clicks and drags.
        ASSERT_TRUE (note->isTimerRunning());
        note->timerCallback();
        for (auto& object : kept)
        {
            drawToImage (juce::jmax (1, object->getWidth()), juce::jmax (1, object->getHeight()),
                         [&object] (juce::Graphics& g) { object->paintEntireComponent (g, false); });
            const juce::Point<float> middle { 4.0f, (float) object->getHeight() / 2.0f };
            sendMouseEnter (*object, middle);
            sendMouseMove (*object, middle);
            sendMouseDown (*object, middle);
            sendMouseDrag (*object, middle, middle + juce::Point<float> (6.0f, -12.0f));
            sendMouseUp (*object, middle, middle + juce::Point<float> (6.0f, -12.0f));
            sendMouseExit (*object, { -4.0f, middle.y });
            object->timerCallback();
        }
        // Whatever is still pending, the timers those calls started included.
        ASSERT_TRUE (runMessageLoopUntil ([&note] { return note == nullptr || ! note->isTimerRunning(); }, 10000));
        view.setTransportPosition (0.0, false);

        // Shown again, the view shows what the model holds.
        showTab (c.tab);
        for (auto* object : notesOf (display))
            EXPECT_TRUE (isLiveNote (object->getModel()));
        showTab (arrangerTab);
    }
}
