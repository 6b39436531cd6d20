// The 32-bit and the 64-bit build side by side at the same processor level: the analysis of
// one minute of audio and the toolkit's real FFT at N = 1024 and 4096, at SSE4.2 (level 5,
// the 32-bit build's best) and SSE3 (level 4). Run this executable from both builds and
// compare the figures; the label names the level that ran.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "dsp/analysis/CtvrfFFT_If.h"
#include "dsp/analysis/TvrfLibrary.h"
#include "primitives/FakeCpu.h"
#include "support/core/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cpuid.h>
#include <string>
#include <vector>

namespace
{
// Serves a vector of floats as a mono reader; it keeps only a reference, so the vector must
// outlive it, which the static from oneMinute does.
class MemoryReader : public juce::AudioFormatReader
{
public:
    MemoryReader (const std::vector<float>& samples_, double rate)
        : juce::AudioFormatReader (nullptr, "memory"), samples (samples_)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = 1;
        lengthInSamples = static_cast<juce::int64> (samples.size());
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                // usesFloatingPointData is set, so the integer buffers are filled with float
                // values.
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                for (int i = 0; i < n; ++i)
                {
                    const juce::int64 at = start + i;
                    // Positions before the start or past the end read as zeros.
                    out[i] = at >= 0 && at < lengthInSamples ? samples[static_cast<std::size_t> (at)] : 0.0f;
                }
            }
        return true;
    }

private:
    const std::vector<float>& samples;
};

// The analysis components install the best level they find, so the level is set by presenting
// a processor without the features above it.
primtest::FakeCpu processorAtLevel (int level)
{
    // Copies the real processor's answers, every leaf up to the highest one (capped at 31) with
    // subleaves 0 to 7, into the fake before features are removed.
    primtest::FakeCpu cpu;
    const unsigned maxLeaf = __get_cpuid_max (0, nullptr);
    for (unsigned leaf = 0; leaf <= maxLeaf && leaf < 32; ++leaf)
        for (unsigned sub = 0; sub < 8; ++sub)
        {
            unsigned a = 0, b = 0, c = 0, d = 0;
            __cpuid_count (leaf, sub, a, b, c, d);
            cpu.set (leaf, sub, { a, b, c, d });
        }
    // Leaf 1's third register: two bits are cleared below AVX and three more below SSE4.2, so the
    // lowest level loses all five.
    auto regs = cpu.leaves[{ 1, 0 }];
    if (level < tvrfLevelAVX)
        regs[2] &= ~((1u << 27) | (1u << 28));
    if (level < tvrfLevelSSE42)
        regs[2] &= ~((1u << 9) | (1u << 19) | (1u << 20));
    cpu.set (1, 0, regs);
    cpu.xcr0 = level >= tvrfLevelAVX ? 0x7 : 0x3;
    return cpu;
}

const std::vector<float>& oneMinute()
{
    // Built once on the first call and shared by every iteration: 120 notes every half second from
    // 0.02 s, pitch 55 plus (5i mod 12), so 55, 60, 65, then 58 for i = 3.
    static const std::vector<float> minute = [] {
        using testsupport::NoteSpec;
        std::vector<NoteSpec> notes;
        for (int i = 0; i < 120; ++i)
            notes.push_back ({ 55.0 + (i * 5) % 12, 0.5 * i + 0.02, 0.42, 0.5 });
        return testsupport::noteSequence (notes, 44100.0, 60.0);
    }();
    return minute;
}

void BM_AnalysisOneMinute (benchmark::State& state)
{
    const int level = static_cast<int> (state.range (0));
    primtest::FakeCpu cpu = processorAtLevel (level);
    // The fake processor is kept in force for the whole benchmark, so every analysis component
    // created in the loop sees the reduced features.
    primtest::ScopedFakeCpu fake (cpu);
    for (auto _ : state)
    {
        // The reader and the analyser are rebuilt each iteration, so each run analyses the minute
        // from the start.
        MemoryReader reader (oneMinute(), 44100.0);
        CtvrJAudioFileWrapper audio;
        audio.setReader (&reader);
        CMelodyAnalyzer analyzer;
        if (analyzer.setAudioFile (&audio) != 0)
        {
            state.SkipWithError ("analysis not set up");
            return;
        }
        int step = CMelodyAnalyzer::stepReading;
        while (step > 0)
            step = analyzer.processNextBlock();
        benchmark::DoNotOptimize (step);
    }
    // The level and the pointer size in the label let figures from the 32-bit and 64-bit
    // executables be paired.
    state.SetLabel ("level " + std::to_string (tvrfGetInstalledLevel()) + (sizeof (void*) == 4 ? " 32-bit" : " 64-bit"));
}
BENCHMARK (BM_AnalysisOneMinute)->Arg (tvrfLevelSSE42)->Arg (tvrfLevelSSE3)->Unit (benchmark::kMillisecond);

void BM_ToolkitRealFftForward (benchmark::State& state)
{
    tvrfSelectProcessorLevel (static_cast<int> (state.range (1)));
    const int n = static_cast<int> (state.range (0));
    CtvrfFFT_If* fft = nullptr;
    if (tvrfCreateFFT (&fft, n, 1, 0) != tvrfOk)
    {
        state.SkipWithError ("no FFT object");
        return;
    }
    std::vector<float> x (static_cast<std::size_t> (n)), X (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = std::sin (0.1f * static_cast<float> (i));
    for (auto _ : state)
    {
        fft->forward (X.data(), x.data());
        benchmark::DoNotOptimize (X.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
    state.SetLabel ("level " + std::to_string (tvrfGetInstalledLevel()) + (sizeof (void*) == 4 ? " 32-bit" : " 64-bit"));
    CtvrfFFT_If::destroyOwn (&fft);
    tvrfSelectProcessorLevel (-1);
}
// Two sizes times two levels give four rows.
BENCHMARK (BM_ToolkitRealFftForward)->ArgsProduct ({ { 1024, 4096 }, { tvrfLevelSSE42, tvrfLevelSSE3 } });
} // namespace

BENCHMARK_MAIN();
