// Chord-rule harmonization (mode 7) of melodies of 50, 200 and 500 notes. The pipeline
// prints its diagnostic lines; run with stdout to a file or /dev/null and read the table
// from --benchmark_out.
#include "dsp/harmony/CQuorvaneV2If.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
HarmonyNoteList melodyOfLength (int n)
{
    static const int tune[] = { 60, 62, 64, 65, 67, 65, 64, 62, 60, 64, 67, 72, 71, 69, 67, 66, 67, 65, 64, 62, 60 };
    static const float lengths[] = { 0.5f, 0.5f, 1.0f, 0.25f, 0.25f, 0.5f, 1.0f };
    HarmonyNoteList list;
    float onset = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        HarmonyNote note;
        note.pitch = tune[i % 21];
        note.onset = onset;
        const float length = lengths[i % 7];
        note.end = onset + 0.9f * length;
        onset += length;
        list.notes.push_back (note);
    }
    return list;
}

void ChordRulesHarmonize (benchmark::State& state)
{
    CQuorvaneV2If* engine = nullptr;
    CQuorvaneV2If::create (engine);
    engine->setRootNote (2);
    engine->setInputScale (0);
    engine->setOutputScale (0);
    engine->setMelody (melodyOfLength (static_cast<int> (state.range (0))), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize (engine->harmonize());
    state.SetItemsProcessed (state.iterations() * state.range (0));
    CQuorvaneV2If::destroy (engine);
}
} // namespace

BENCHMARK (ChordRulesHarmonize)->Arg (50)->Arg (200)->Arg (500)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
