// Prints what the analysis computes, bit for bit, so that the 32-bit and the 64-bit build can
// be compared by their output. Built in both builds.
//   cross_build_dump analysis LEVEL       synthesized phrases analysed at LEVEL (6, 5, 4 or 0)
//   cross_build_dump wav FILE             writes the first phrase as a WAV file
//   cross_build_dump cache FILE LEVEL     analyses FILE as the plug-in does, reading the side-car
//                                         cache when current and writing it otherwise
// The level is reached as the plug-in reaches it, through the processor probe: a processor
// with the features of that level and no more is presented to the toolkit.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "dsp/analysis/TvrfLibrary.h"
#include "primitives/FakeCpu.h"
#include "support/core/Signals.h"
#include "support/juce/MemoryAudioReader.h"
#include "support/juce/AudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cpuid.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using MemoryReader = testsupport::MemoryAudioReader;

// A sung-like line with uneven notes, a held vibrato note and, optionally, a quiet hiss.
std::vector<float> phrase (double rate, double baseMidi, bool noiseFloor)
{
    using testsupport::NoteSpec;
    const std::vector<NoteSpec> notes { { baseMidi, 0.05, 0.35, 0.5 },  { baseMidi + 2.3, 0.45, 0.2, 0.3 },
                                        { baseMidi + 4, 0.7, 0.6, 0.6 }, { baseMidi - 1, 1.4, 0.15, 0.2 },
                                        { baseMidi + 7.1, 1.6, 0.5, 0.45 } };
    auto signal = testsupport::noteSequence (notes, rate, 2.3);
    testsupport::ToneSpec held;
    held.frequencyHz = testsupport::midiToHz (baseMidi + 5);
    held.amplitude = 0.4;
    held.vibratoCents = 40.0;
    held.vibratoHz = 6.0;
    const auto tone = testsupport::harmonicTone (held, rate, static_cast<std::int64_t> (0.8 * rate));
    signal.insert (signal.end(), tone.begin(), tone.end());
    signal.resize (signal.size() + static_cast<std::size_t> (0.2 * rate), 0.0f);
    if (noiseFloor)
    {
        std::uint32_t state = 12345u;
        for (auto& s : signal)
        {
            state = state * 1664525u + 1013904223u;
            s += 0.001f * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
        }
    }
    return signal;
}

struct Phrase
{
    const char* name;
    double rate, baseMidi;
    bool noise;
};
const Phrase kPhrases[] = { { "low44k", 44100.0, 43.0, false }, { "mid48k", 48000.0, 57.0, false },
                            { "high96k", 96000.0, 79.0, false }, { "noisy44k", 44100.0, 62.0, true } };

// This processor's CPUID leaves with the features above the level taken away.
primtest::FakeCpu processorAtLevel (int level)
{
    primtest::FakeCpu cpu;
    unsigned maxLeaf = __get_cpuid_max (0, nullptr);
    for (unsigned leaf = 0; leaf <= maxLeaf && leaf < 32; ++leaf)
        for (unsigned sub = 0; sub < 8; ++sub)
        {
            unsigned a = 0, b = 0, c = 0, d = 0;
            __cpuid_count (leaf, sub, a, b, c, d);
            cpu.set (leaf, sub, { a, b, c, d });
        }
    auto regs = cpu.leaves[{ 1, 0 }];
    constexpr std::uint32_t sse3 = 1u << 0, ssse3 = 1u << 9, sse41 = 1u << 19, sse42 = 1u << 20, osxsave = 1u << 27,
                            avx = 1u << 28;
    if (level < tvrfLevelAVX)
        regs[2] &= ~(osxsave | avx);
    if (level < tvrfLevelSSE42)
        regs[2] &= ~(ssse3 | sse41 | sse42);
    if (level < tvrfLevelSSE3)
        regs[2] &= ~sse3;
    cpu.set (1, 0, regs);
    cpu.xcr0 = level >= tvrfLevelAVX ? 0x7 : 0x3;
    return cpu;
}

void printWords (const char* what, const void* records, std::size_t bytes)
{
    const auto* p = static_cast<const unsigned char*> (records);
    std::printf ("%s", what);
    for (std::size_t i = 0; i + 4 <= bytes; i += 4)
    {
        std::uint32_t w;
        std::memcpy (&w, p + i, 4);
        std::printf (" %08x", w);
    }
    std::printf ("\n");
}

// The analysis' results: every mark and note record as 32-bit words, the tuning and the key.
void printResults (CMelodyAnalyzer& analyzer)
{
    PitchMark* marks = nullptr;
    const int numMarks = analyzer.getPitchMarks() != nullptr ? analyzer.getPitchMarks()->getMarks (&marks) : 0;
    MelodyNote* notes = nullptr;
    const int numNotes = analyzer.getNotes (&notes);
    const float tuning = analyzer.getTuningOffset();
    std::uint32_t tuningBits;
    std::memcpy (&tuningBits, &tuning, 4);
    std::printf ("marks %d notes %d tuning %08x key %d\n", numMarks, numNotes, tuningBits, analyzer.estimateKey (0));
    for (int i = 0; i < numMarks; ++i)
        printWords ("mark", &marks[i], sizeof (PitchMark));
    for (int i = 0; i < numNotes; ++i)
        printWords ("note", &notes[i], sizeof (MelodyNote));
}

bool runToEnd (CMelodyAnalyzer& analyzer)
{
    int step = CMelodyAnalyzer::stepReading;
    while (step > 0)
        step = analyzer.processNextBlock();
    return step == CMelodyAnalyzer::stepFinished;
}

int analysis()
{
    for (const Phrase& p : kPhrases)
    {
        MemoryReader reader (phrase (p.rate, p.baseMidi, p.noise), p.rate);
        CtvrJAudioFileWrapper audio;
        audio.setReader (&reader);
        CMelodyAnalyzer analyzer;
        if (analyzer.setAudioFile (&audio) != 0 || ! runToEnd (analyzer))
            return 1;
        std::printf ("phrase %s level %d\n", p.name, tvrfGetInstalledLevel());
        printResults (analyzer);
    }
    return 0;
}

int cache (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return 1;
    CtvrJAudioFileWrapper audio;
    if (audio.setReader (reader.get()) != 0)
        return 1;
    CMelodyAnalyzer analyzer;
    if (analyzer.setAudioFile (&audio) != 0)
        return 1;
    const bool fromCache = analyzer.openCacheFile (true) == CMelodyAnalyzer::cacheUsable && analyzer.loadCacheFile() == 1;
    if (! fromCache)
    {
        if (! runToEnd (analyzer))
            return 1;
        analyzer.writeCacheFile (true);
    }
    std::printf ("from %s level %d\n", fromCache ? "cache" : "analysis", tvrfGetInstalledLevel());
    printResults (analyzer);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "wav" && argc == 3)
    {
        const Phrase& p = kPhrases[1];
        return testsupport::writeAudioFile (juce::File (argv[2]), phrase (p.rate, p.baseMidi, p.noise), p.rate) ? 0 : 1;
    }
    const int level = mode == "analysis" && argc == 3 ? std::atoi (argv[2]) : mode == "cache" && argc == 4 ? std::atoi (argv[3]) : -1;
    if (level < 0)
    {
        std::fprintf (stderr, "usage: cross_build_dump analysis LEVEL | wav FILE | cache FILE LEVEL\n");
        return 2;
    }
    primtest::FakeCpu cpu = processorAtLevel (level);
    primtest::ScopedFakeCpu fake (cpu);
    tvrfSelectProcessorLevel (-1);
    if (tvrfGetInstalledLevel() != level)
    {
        std::fprintf (stderr, "cross_build_dump: level %d asked for, %d installed\n", level, tvrfGetInstalledLevel());
        return 3;
    }
    return mode == "analysis" ? analysis() : cache (juce::File (argv[2]));
}
