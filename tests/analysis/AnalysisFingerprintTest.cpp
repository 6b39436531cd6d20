// Freezes the analysis output, bit for bit, of a few synthesized recordings, so that speed
// work on the tracker, the resampler and the mark finder cannot change what they compute
// unnoticed. A deliberate change of results re-freezes the figures here, with the reason.
// The placement print covers every mark field but the period (positions, count, voicing,
// levels): what the voices re-synthesise from. It only moves when the marks themselves move.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "dsp/analysis/TvrfLibrary.h"
#include "dsp/analysis/TvrfOperationTable.h"
#include "support/core/Signals.h"
#include "support/juce/MemoryAudioReader.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace
{
using MemoryReader = testsupport::MemoryAudioReader;

struct Fnv
{
    std::uint64_t h = 14695981039346656037ull;
    void add (const void* data, std::size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < bytes; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
};

struct Fingerprint
{
    int marks = 0;
    int notes = 0;
    std::uint64_t hash = 0;
    std::uint64_t placement = 0;  // every mark field but the period
};

Fingerprint analyse (std::vector<float> samples, double rate)
{
    MemoryReader reader (std::move (samples), rate);
    CtvrJAudioFileWrapper audio;
    audio.setReader (&reader);
    Fingerprint print;
    {
        CMelodyAnalyzer analyzer;
        if (analyzer.setAudioFile (&audio) != 0)
            return print;
        int step = CMelodyAnalyzer::stepReading;
        while (step > 0)
            step = analyzer.processNextBlock();
        if (step != CMelodyAnalyzer::stepFinished)
            return print;
        Fnv fnv;
        PitchMark* marks = nullptr;
        print.marks = analyzer.getPitchMarks()->getMarks (&marks);
        fnv.add (marks, sizeof (PitchMark) * static_cast<std::size_t> (print.marks));
        Fnv placed;
        for (int i = 0; i < print.marks; ++i)
        {
            const PitchMark& m = marks[i];
            placed.add (&m, offsetof (PitchMark, period));
        }
        print.placement = placed.h;
        MelodyNote* notes = nullptr;
        print.notes = analyzer.getNotes (&notes);
        fnv.add (notes, sizeof (MelodyNote) * static_cast<std::size_t> (print.notes));
        const float tuning = analyzer.getTuningOffset();
        fnv.add (&tuning, sizeof tuning);
        print.hash = fnv.h;
    }
    return print;
}

// A sung-like line: notes of uneven length and loudness, one with vibrato, a slide-free gap.
std::vector<float> phrase (double rate, double baseMidi, bool noiseFloor)
{
    using testsupport::NoteSpec;
    const std::vector<NoteSpec> notes { { baseMidi, 0.05, 0.35, 0.5 },       { baseMidi + 2.3, 0.45, 0.2, 0.3 },
                                        { baseMidi + 4, 0.7, 0.6, 0.6 },      { baseMidi - 1, 1.4, 0.15, 0.2 },
                                        { baseMidi + 7.1, 1.6, 0.5, 0.45 } };
    auto signal = testsupport::noteSequence (notes, rate, 2.3);
    // Vibrato on a held note after the phrase.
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
        // A deterministic hiss about 60 dB down, so the gaps are not digital silence.
        std::uint32_t state = 12345u;
        for (auto& s : signal)
        {
            state = state * 1664525u + 1013904223u;
            s += 0.001f * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
        }
    }
    return signal;
}

// Leaps of an octave and more, and a tone without its fundamental: the tracker's octave check
// against its harmonic-sum candidate comes into play here, which a stepwise line never asks.
std::vector<float> leaps (double rate)
{
    using testsupport::NoteSpec;
    const std::vector<NoteSpec> notes { { 48.0, 0.05, 0.4, 0.5 }, { 60.0, 0.5, 0.35, 0.5 }, { 48.0, 0.9, 0.3, 0.5 },
                                        { 67.0, 1.25, 0.3, 0.4 }, { 43.0, 1.6, 0.4, 0.5 } };
    auto signal = testsupport::noteSequence (notes, rate, 2.1);
    // One note three ways, each after the full tone: without its fundamental, and with faint
    // odd partials (so that it reads as its octave in most frames).
    testsupport::ToneSpec full;
    full.frequencyHz = testsupport::midiToHz (50.0);
    full.amplitude = 0.5;
    const auto length = static_cast<std::int64_t> (0.6 * rate);
    const auto whole = testsupport::harmonicTone (full, rate, length);
    testsupport::ToneSpec first = full;
    first.harmonics = 1;
    const auto fundamental = testsupport::harmonicTone (first, rate, length);
    testsupport::ToneSpec octave = full;
    octave.frequencyHz *= 2.0;
    const auto upper = testsupport::harmonicTone (octave, rate, length);
    signal.insert (signal.end(), whole.begin(), whole.end());
    for (std::size_t i = 0; i < whole.size(); ++i)
        signal.push_back (whole[i] - fundamental[i]);
    signal.insert (signal.end(), whole.begin(), whole.end());
    for (std::size_t i = 0; i < whole.size(); ++i)
        signal.push_back (upper[i] + 0.15f * whole[i]);
    signal.resize (signal.size() + static_cast<std::size_t> (0.2 * rate), 0.0f);
    return signal;
}

struct FrozenCase
{
    const char* name;
    double rate;
    double baseMidi;
    bool noiseFloor;
    int marks;
    int notes;
    std::uint64_t hash;
    std::uint64_t placement;
};

class AnalysisFingerprint : public ::testing::TestWithParam<FrozenCase>
{
};

TEST_P (AnalysisFingerprint, OutputIsUnchanged)
{
    const FrozenCase c = GetParam();
    const Fingerprint print = analyse (c.baseMidi > 0.0 ? phrase (c.rate, c.baseMidi, c.noiseFloor) : leaps (c.rate), c.rate);
    // The figures were taken with the AVX transforms; other levels round differently.
    if (tvrfGetInstalledLevel() != tvrfLevelAVX)
        GTEST_SKIP() << "frozen for the AVX level only";
    std::ostringstream seen;
    seen << "marks " << print.marks << " notes " << print.notes << " hash 0x" << std::hex << print.hash
         << "ull placement 0x" << print.placement << "ull";
    EXPECT_EQ (print.marks, c.marks) << seen.str();
    EXPECT_EQ (print.notes, c.notes) << seen.str();
    EXPECT_EQ (print.hash, c.hash) << seen.str();
    EXPECT_EQ (print.placement, c.placement) << seen.str();
}

INSTANTIATE_TEST_SUITE_P (Recordings, AnalysisFingerprint,
                          ::testing::Values (FrozenCase { "low44k", 44100.0, 43.0, false, 410, 6, 0x26f18e2d8cd79258ull, 0x9a7dc6637356fa72ull },
                                             FrozenCase { "mid48k", 48000.0, 57.0, false, 920, 6, 0x7b51eb69fe8bb1dcull, 0xc4bcaf43e23ae80eull },
                                             FrozenCase { "high96k", 96000.0, 79.0, false, 3291, 6, 0xe60042c2b09730c1ull, 0xb034a649f8494305ull },
                                             FrozenCase { "noisy44k", 44100.0, 62.0, true, 1239, 6, 0x48202d536a01a623ull, 0x2436391e33004fc3ull },
                                             FrozenCase { "noisy96k", 96000.0, 50.0, true, 618, 6, 0xb8b263c2aa4e7485ull, 0xb26d3f195eb424cfull },
                                             // No base pitch: the octave leaps.
                                             FrozenCase { "leaps44k", 44100.0, 0.0, false, 919, 8, 0x7e57546bec731a2dull, 0x6721f2879e54c4bfull },
                                             FrozenCase { "leaps48k", 48000.0, 0.0, false, 914, 8, 0x210d1e813816e66aull, 0x80474dc85c5ded8cull }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
