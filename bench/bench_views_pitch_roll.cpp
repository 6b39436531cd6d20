// Cost of the piano roll with four voices of 500 notes each (pitch marks at 200 Hz): painting a
// 1000 x 400 visible area with its notes, envelopes and pitch curve, with the plain bars and
// with every note in the advanced-edit view; rebinding all 2000 note objects; one wheel-zoom
// step, one frame of a zoom animation and one 40 ms playback tick with the cursor moving.
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "gui/TestAudioView.h"
#include "support/engine/TestPSOLAVoice.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int spacing = 240;        // 200 marks a second
constexpr int marksPerNote = 40;    // 0.2 s notes
constexpr int notesPerVoice = 500;
constexpr int numVoices = 4;

struct HandleSwitch : CtvrJPitchDisplayObject
{
    static int& shown (CtvrJPitchDisplayObject& n) { return n.*(&HandleSwitch::handlesShown); }
};

// The display inside a view, which gives it the views' default looks.
struct Roll
{
    Roll()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);

        const double seconds = (double) notesPerVoice * marksPerNote * spacing / rate + 1.0;
        const float pitches[] = { 60.0f, 64.0f, 67.0f, 71.0f };
        for (int v = 0; v < numVoices; ++v)
        {
            auto& fake = *fakes.emplace_back (std::make_unique<testsupport::FakeVoiceAnalysis>());
            const float base = pitches[v];
            fake.addMarks (0, (int) (seconds * rate), spacing,
                           [base] (int p) { return base + 0.4f * std::sin ((float) p * 0.0004f); });
            auto* voice = new testsupport::TestPSOLAVoice (fake, seconds, rate);
            for (int n = 0; n < notesPerVoice; ++n)
            {
                const auto r = fake.record (n * marksPerNote, (n + 1) * marksPerNote, base + (float) (n % 3));
                voice->appendNote (new CtvrJPitchControllerObject (voice, &r, r.endPosition, voice->getPitchMarks(),
                                                                   voice->getFrames(), voice->getSampleRate()));
            }
            mixer->addSourceToTrack (voice, v, false, true);
        }
        mixer->setTrackActive (0, true);

        view.setBounds (0, 0, 1100, 500);
        view.addAndMakeVisible (area);
        area.setBounds (0, 0, 1000, 400);
        area.addAndMakeVisible (display);
        display.setLength ((float) seconds);
        for (int v = 0; v < numVoices; ++v)
            display.addTrack (mixer->getSource (v));
        // Ten seconds in, the rows of the four voices in view at 12 px (adding a track fits the
        // rows to that voice alone).
        display.setBounds (-2000, -(127 - 76) * 12, display.getWidth(), 128 * 12);
        display.refreshNotes (nullptr);
    }

    ~Roll() { area.removeChildComponent (&display); }

    void setHandles (bool on)
    {
        for (int t = 0; t < display.getNumDisplayTracks(); ++t)
            for (auto* object : display.getDisplayTrack (t)->objects)
                HandleSwitch::shown (*static_cast<CtvrJPitchDisplayObject*> (object)) = on ? 1 : 0;
    }

    std::vector<std::unique_ptr<testsupport::FakeVoiceAnalysis>> fakes;
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    guitest::TestAudioView view;
    juce::Component area;
    CtvrJPitchDisplay display { &undo, &manager };
};

void paintVisibleArea (benchmark::State& state)
{
    Roll roll;
    roll.setHandles (state.range (0) != 0);
    juce::Image image (juce::Image::ARGB, 1000, 400, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.area.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
    state.SetLabel (state.range (0) != 0 ? "handles on" : "handles off");
}

void refreshAllNotes (benchmark::State& state)
{
    Roll roll;
    for (auto _ : state)
        roll.display.refreshNotes (nullptr);
    state.SetItemsProcessed (state.iterations() * numVoices * notesPerVoice);
}
// A wheel step of the horizontal zoom: the new scale, the notes placed for it, the area painted.
void wheelZoomStep (benchmark::State& state)
{
    Roll roll;
    juce::Image image (juce::Image::ARGB, 1000, 400, true);
    bool in = true;
    for (auto _ : state)
    {
        const double pps = roll.display.getPixelsPerSecond();
        roll.display.setPixelsPerSecond (in ? pps * 1.25 : pps / 1.25, 500.0);
        roll.display.updateAdditionalBar();
        juce::Graphics g (image);
        roll.area.paintEntireComponent (g, false);
        in = ! in;
    }
}

// One frame of the animator: the canvas moved and resized part of the way, then painted.
void zoomAnimationFrame (benchmark::State& state)
{
    Roll roll;
    juce::Image image (juce::Image::ARGB, 1000, 400, true);
    const auto from = roll.display.getBounds();
    const auto to = from.withX (from.getX() - 300).withWidth (from.getWidth() + 600);
    bool forth = true;
    for (auto _ : state)
    {
        roll.display.setBounds (forth ? to : from);
        juce::Graphics g (image);
        roll.area.paintEntireComponent (g, false);
        forth = ! forth;
    }
}

// One playback tick: the cursor 40 ms on, the area painted again.
void playbackTick (benchmark::State& state)
{
    Roll roll;
    juce::Image image (juce::Image::ARGB, 1000, 400, true);
    double t = 10.0;
    for (auto _ : state)
    {
        t = t > 14.0 ? 10.0 : t + 0.04;
        roll.display.setTransportPosition (t, false, true);
        juce::Graphics g (image);
        roll.area.paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (wheelZoomStep)->Unit (benchmark::kMillisecond);
BENCHMARK (zoomAnimationFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (playbackTick)->Unit (benchmark::kMillisecond);
BENCHMARK (paintVisibleArea)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (refreshAllNotes)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceForComponents;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
