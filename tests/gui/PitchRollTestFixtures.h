// Shared pieces of the piano-roll tests: voices built from hand-made pitch marks on a mixer,
// a pitch display inside a view of known size, looks that record the note drawings, and a
// way to set a note object's hover state as the mouse handling would.
#pragma once

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "GuiTestLook.h"
#include "TestAudioView.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace pitchtest
{
constexpr double rate = 44100.0;
constexpr int spacing = 441;   // one mark every 10 ms

// Looks that log every note drawing and, unless told not to, draw it as the base does.
struct RecordingLooks : CtvrJAudioViewLooks
{
    struct Call
    {
        juce::String what;
        float x, y, w, h;
        juce::Colour colour;
        float thickness, corner;
        bool flag;
    };

    void drawNoteBar (juce::Graphics& g, float x, float y, float w, float h, juce::Colour c, float thickness,
                      float corner, bool sl, bool sr, bool st, bool sb) override
    {
        calls.push_back ({ "bar", x, y, w, h, c, thickness, corner, sl || sr || st || sb });
        if (draw)
            CtvrJAudioViewLooks::drawNoteBar (g, x, y, w, h, c, thickness, corner, sl, sr, st, sb);
    }
    void drawSelectedNote (juce::Graphics& g, juce::Colour c, float x, float y, float w, float h, bool red) override
    {
        calls.push_back ({ "selected", x, y, w, h, c, 0.0f, 0.0f, red });
        if (draw)
            CtvrJAudioViewLooks::drawSelectedNote (g, c, x, y, w, h, red);
    }
    void drawAdvancedEditBackground (juce::Graphics& g, juce::Colour c, float x, float y, float w, float h) override
    {
        calls.push_back ({ "background", x, y, w, h, c, 0.0f, 0.0f, false });
        if (draw)
            CtvrJAudioViewLooks::drawAdvancedEditBackground (g, c, x, y, w, h);
    }
    void fillDisplayBackground (juce::Graphics& g) override
    {
        if (draw)
            CtvrJAudioViewLooks::fillDisplayBackground (g);
    }

    std::vector<Call> calls;
    bool draw = true;
};

// A note whose mark levels the test chooses, or that says it belongs to a MIDI voice.
struct TestNote : CtvrJPitchControllerObject
{
    using CtvrJPitchControllerObject::CtvrJPitchControllerObject;

    bool isAudioNote() override { return audio; }
    float getLevelAtFrame (int frame) override
    {
        auto it = levels.find (frame);
        return it != levels.end() ? it->second : CtvrJPitchControllerObject::getLevelAtFrame (frame);
    }

    bool audio = true;
    std::map<int, float> levels;
};

// The hover state of a note object, as the mouse handling sets it.
struct NoteState : CtvrJPitchDisplayObject
{
    static int& shown (CtvrJPitchDisplayObject& n) { return n.*(&NoteState::handlesShown); }
    static int& armed (CtvrJPitchDisplayObject& n) { return n.*(&NoteState::hoverArmed); }
    static int& vibrato (CtvrJPitchDisplayObject& n) { return n.*(&NoteState::vibratoView); }
};

struct NoteSpec
{
    int first, stop;
    float pitch;
};

// A mixer (current in its manager) and a pitch display in an 800 x 400 visible area of a view
// whose looks record the note drawings. Voices are added per test.
struct PitchRollFixture : ::testing::Test
{
    static constexpr int visibleW = 800, visibleH = 400;

    PitchRollFixture()
    {
        view.setLookAndFeel (&look);
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);

        view.setBounds (0, 0, visibleW + 100, visibleH + 100);
        view.addAndMakeVisible (area);
        area.setBounds (50, 50, visibleW, visibleH);
        area.addAndMakeVisible (display);
        display.setLength (20.0f);
        firstZoom = display.getBounds();
    }

    ~PitchRollFixture() override
    {
        area.removeChildComponent (&display);
        view.setLookAndFeel (nullptr);
    }

    // A two-second voice (by default) on the mixer track, marks every 10 ms at the pitch, with
    // notes over the given mark ranges. The display does not show it until addTrack.
    testsupport::TestPSOLAVoice* makeVoice (int mixerTrack, std::initializer_list<NoteSpec> notes,
                                            double seconds = 2.0, bool audio = true)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<testsupport::FakeVoiceAnalysis>());
        const float pitch = notes.size() > 0 ? notes.begin()->pitch : 60.0f;
        fake.addMarks (0, (int) (seconds * rate), spacing, [pitch] (int) { return pitch; });
        auto* voice = new testsupport::TestPSOLAVoice (fake, seconds);
        for (auto& n : notes)
            addNote (*voice, n, audio);
        mixer->addSourceToTrack (voice, mixerTrack, false, true);
        return voice;
    }

    static TestNote* addNote (testsupport::TestPSOLAVoice& voice, NoteSpec n, bool audio = true)
    {
        const auto r = voice.getFake().record (n.first, n.stop, n.pitch);
        auto* note = new TestNote (&voice, &r, r.endPosition, voice.getPitchMarks(), voice.getFrames(),
                                   voice.getSampleRate());
        note->audio = audio;
        note->setDisplayedPitch (n.pitch);
        voice.appendNote (note);
        return note;
    }

    CtvrJPitchDisplayObject& noteObject (int track, int note)
    {
        auto* object = display.getNoteObject (track, note);
        EXPECT_NE (object, nullptr);
        return *object;
    }

    // Adding a track fits the rows to the voice's pitches; this puts back the display's first
    // zoom (12-px rows, pitch 127 at the top), notes included, for tests drawn for it.
    void backToFirstZoom()
    {
        display.setBounds (firstZoom);
        display.refreshNotes (nullptr);
    }

    std::vector<std::unique_ptr<testsupport::FakeVoiceAnalysis>> fakes;   // outlive the voices
    guitest::WidgetTestLook look;
    RecordingLooks looks;
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    guitest::TestAudioView view { &looks, &undo, &manager };
    juce::Component area;
    CtvrJPitchDisplay display { &undo, &manager };
    juce::Rectangle<int> firstZoom;
};

} // namespace pitchtest
