// Cost of harmonizing a region as the editor does it: the settings controller's harmonize (the
// engine run) followed by applyHarmonyToVoices, over a melody voice and three harmony voices, for
// melodies of 100 and 1000 notes in engine modes 1 ("3 voiced intelligent") and 3 ("Parallel"),
// and for 100 notes with the engine's own chord rules (engine mode 7; the region then stands in
// "MIDI input" mode, so the voices only have their notes switched off).
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "support/engine/TestHarmonyVoice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
struct Region
{
    explicit Region (int notes)
    {
        const int marksPerNote = 10;
        fake.addMarks (0, 441 * marksPerNote * (notes + 1), 441, [] (int) { return 60.0f; });
        melody.reset (new testsupport::TestHarmonyVoice (fake, 0.1 * (notes + 2)));
        static const int scale[] = { 60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62 };
        for (int i = 0; i < notes; ++i)
            melody->addNote (marksPerNote * i, marksPerNote * (i + 1), (float) scale[i % 14]);

        controller = new CtvrJHarmonizerQuorvaneCtrl();
        controller->setMelodySource (melody.get(), true);
        sub = new CtvrJHarmonizerQuorvaneSubCtrl();
        controller->addSubController (sub);
        for (int v = 0; v < 3; ++v)
        {
            voices.emplace_back (dynamic_cast<testsupport::TestHarmonyVoice*> (melody->cloneAsVoice()));
            sub->addVoice (voices.back().get());
        }
    }

    testsupport::FakeVoiceAnalysis fake;
    std::unique_ptr<testsupport::TestHarmonyVoice> melody;
    std::vector<std::unique_ptr<testsupport::TestHarmonyVoice>> voices;
    CtvrJHarmonizerQuorvaneCtrl* controller = nullptr; // the melody owns it
    CtvrJHarmonizerQuorvaneSubCtrl* sub = nullptr;
};

void harmonizeRegion (benchmark::State& state)
{
    const int notes = (int) state.range (0);
    const int engineMode = (int) state.range (1);
    Region region (notes);
    if (engineMode == kModeChordRules)
    {
        region.sub->setInt (9, CtvrJHarmonizerQuorvaneSubCtrl::midiInput);
        region.controller->getEngine().setHarmonizationMode (kModeChordRules);
    }
    else
    {
        region.sub->setInt (9, engineMode);
    }

    for (auto _ : state)
    {
        region.sub->harmonize();
        benchmark::DoNotOptimize (region.sub->getNumVoicesUsed());
    }
    // Seconds per melody note, from the CPU time.
    state.counters["per_note"] = benchmark::Counter ((double) notes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (harmonizeRegion)->Args ({ 100, 1 })->Args ({ 1000, 1 })->Args ({ 100, 3 })->Args ({ 1000, 3 })->Args ({ 100, 7 })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The voices announce their notes through change messages: they need a message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
