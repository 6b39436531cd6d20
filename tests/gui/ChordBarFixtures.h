// A harmonized melody for the chord bar's tests: a C-major melody of 0.5 s notes on mixer track
// 0 with its chord-engine controller and one region whose three harmony voices play on tracks 1
// to 3, all in the current mixer, and a piano-roll view carrying a chord bar over it.
#pragma once

#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAdditionalHarmonyBar.h"
#include "views/arrangement/CtvrJHarmonyButton.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchView.h"

#include "GuiTestLook.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace chordbar
{
using Sub = CtvrJHarmonizerQuorvaneSubCtrl;

struct Melody
{
    testsupport::TestHarmonyVoice* voice = nullptr;
    CtvrJHarmonizerQuorvaneCtrl* controller = nullptr;   // the voice owns it
    Sub* sub = nullptr;                                   // the controller owns it
    std::vector<testsupport::TestHarmonyVoice*> harmony;   // the mixer owns the voices
};

struct HarmonizedSession
{
    HarmonizedSession()
    {
        fake.addMarks (0, 44100 * 8, 441, [] (int) { return 60.0f; });
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        mixers.addMixer (mixer);
        mixers.setCurrentMixer (0, false);
    }

    // A melody of 0.5 s notes from start (seconds, a multiple of 0.01) on the track, harmonized
    // by a region of three voices on tracks 1 to 3 when asked.
    Melody& addMelody (std::vector<int> pitches, double start = 0.0, int track = 0, bool harmonize = true)
    {
        Melody m;
        const double seconds = 0.5 * (double) pitches.size() + 0.1;
        m.voice = new testsupport::TestHarmonyVoice (fake, seconds);
        for (size_t i = 0; i < pitches.size(); ++i)
        {
            m.voice->addNote (50 * (int) i, 50 * (int) i + 50, (float) pitches[i]);
        }
        m.voice->setPlaybackOffset (start);
        m.controller = new CtvrJHarmonizerQuorvaneCtrl();
        m.controller->setMelodySource (m.voice, true);
        mixer->addSourceToTrack (m.voice, track, false, true);
        if (harmonize)
        {
            m.sub = new Sub();
            m.controller->addSubController (m.sub);
            for (int v = 0; v < 3; ++v)
            {
                auto* h = dynamic_cast<testsupport::TestHarmonyVoice*> (m.voice->cloneAsVoice());
                m.sub->addVoice (h);
                mixer->addSourceToTrack (h, v + 1, false, true);
                m.harmony.push_back (h);
            }
            m.sub->harmonize();
        }
        melodies.push_back (m);
        return melodies.back();
    }

    // The pitches voice v sounds, note by note (-1 for a note that is off).
    static std::vector<float> sounding (CtvrJHarmonizerPSOLASourceObj& v)
    {
        std::vector<float> r;
        for (int k = 0; k < v.getNoteCount(); ++k)
            r.push_back (v.getPitchObject (k)->isEnabled() ? v.getPitchObject (k)->getTargetMidiPitch() : -1.0f);
        return r;
    }

    std::vector<std::vector<float>> harmonyOf (const Melody& m) const
    {
        std::vector<std::vector<float>> r;
        for (auto* v : m.harmony)
            r.push_back (sounding (*v));
        return r;
    }

    testsupport::FakeVoiceAnalysis fake;
    CtvrJMixerManager mixers { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    std::deque<Melody> melodies;   // addresses stay put as melodies are added
    juce::UndoManager undo { 30000, 30 };
};

// Chord equality as the bar sees it.
inline bool sameChord (const ChordDescriptor& a, const ChordDescriptor& b)
{
    return a.Root == b.Root && a.TriadType == b.TriadType && a.FourVoicedType == b.FourVoicedType;
}

inline ChordDescriptor chordOf (int root, int triad, int four = 16)
{
    ChordDescriptor c;
    c.Root = root;
    c.TriadType = triad;
    c.FourVoicedType = four;
    c.Inversion = 0;
    return c;
}

// The piano-roll view with its chord bar over the session's mixer, laid out and shown.
struct ViewWithChordBar : HarmonizedSession
{
    ViewWithChordBar()
    {
        view.setLookAndFeel (&look);
        view.setBounds (0, 0, 1000, 400);
    }
    ~ViewWithChordBar() { view.setLookAndFeel (nullptr); }

    void show()
    {
        view.setVisible (true);
        view.refreshFromModel();
        view.getPitchDisplay()->updateAdditionalBar();
        // The display's request reaches the bar as a posted action.
        EXPECT_TRUE (testsupport::drainPostedMessages());
    }

    CtvrJHarmonyButton& button (int i) { return *bar->getButton (i); }
    CtvrJPitchDisplay& display() { return *view.getPitchDisplay(); }

    guitest::WidgetTestLook look;
    CtvrJAdditionalHarmonyBar* bar = new CtvrJAdditionalHarmonyBar (&mixers, &undo);   // the view owns it
    CtvrJPitchView view { &undo, &mixers, nullptr, nullptr, bar };
};

} // namespace chordbar
