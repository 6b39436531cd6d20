// Harmonizing a melody in the four-voice intelligent mode: chord choice plus the voicing
// search for every note.
#include "dsp/harmony/CQuorvaneV2If.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// A stepwise melody in C major around middle C with occasional leaps.
HarmonyNoteList makeMelody (int count)
{
    static const int scale[7] = { 0, 2, 4, 5, 7, 9, 11 };
    std::minstd_rand rng (7);
    HarmonyNoteList melody;
    int degree = 14;
    for (int i = 0; i < count; ++i)
    {
        const int move = static_cast<int> (rng() % 7) - 3;
        degree = std::min (std::max (degree + move, 7), 21);
        HarmonyNote n;
        n.pitch = 48 + 12 * (degree / 7) + scale[degree % 7];
        n.onset = 0.25f * static_cast<float> (i);
        n.end = n.onset + 0.2f;
        melody.notes.push_back (n);
    }
    return melody;
}

void harmonizeFourVoices (benchmark::State& state)
{
    const HarmonyNoteList melody = makeMelody (static_cast<int> (state.range (0)));
    CQuorvaneV2If* engine = nullptr;
    CQuorvaneV2If::create (engine);
    ModeParameters p;
    p.voicesAbove = 1;
    p.range = 0.6f;
    engine->setHarmonizationMode (kModeFourVoiced);
    engine->setModeParameters (p);
    for (auto _ : state)
    {
        engine->setMelody (melody, 1);
        benchmark::DoNotOptimize (engine->harmonize());
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
    CQuorvaneV2If::destroy (engine);
}
} // namespace

BENCHMARK (harmonizeFourVoices)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
