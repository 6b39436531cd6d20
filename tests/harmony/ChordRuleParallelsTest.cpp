// Parallel octaves in the chord-rule harmonization (mode 7) on notes outside the scale: two
// pitches of one pitch class are a unison class apart whether the class is in the scale or
// not, so an octave moving to an octave is a parallel octave there too.
#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/CQuorvaneV2If.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct EngineDeleter
{
    void operator() (CQuorvaneV2If* e) const { CQuorvaneV2If::destroy (e); }
};
using EnginePtr = std::unique_ptr<CQuorvaneV2If, EngineDeleter>;

struct Harmonized
{
    std::vector<std::array<int, 4>> voicings;  // per melody note, the four rows
    std::vector<std::string> chordNames;
    bool pathFound = false;  // the search's best final score is above 0
};

// The engine starts in the chord-rule mode, which no controller selects: the key is set
// directly, as the harmonize tool does.
Harmonized harmonize (int root, int scale, const std::vector<int>& pitches, const std::vector<float>& lengths)
{
    CQuorvaneV2If* raw = nullptr;
    EXPECT_EQ (CQuorvaneV2If::create (raw), 0);
    EnginePtr engine (raw);
    engine->setRootNote (root);
    engine->setInputScale (scale);
    engine->setOutputScale (scale);
    HarmonyNoteList melody;
    float t = 0.0f;
    for (std::size_t i = 0; i < pitches.size(); ++i)
    {
        HarmonyNote n;
        n.pitch = pitches[i];
        n.onset = t;
        n.end = t + 0.9f * lengths[i % lengths.size()];
        t += lengths[i % lengths.size()];
        melody.notes.push_back (n);
    }
    EXPECT_EQ (engine->setMelody (melody, 1), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ (engine->harmonize(), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    Harmonized out;
    // The first "best score" line is the best final score of the whole path.
    const auto at = printed.find ("best score: ");
    out.pathFound = at != std::string::npos && std::stod (printed.substr (at + 12)) > 0.0;
    const VoiceRows* rows = nullptr;
    engine->getVoices (&rows);
    ChordList* chords = nullptr;
    engine->getChords (&chords);
    for (std::size_t i = 0; i < pitches.size(); ++i)
    {
        std::array<int, 4> v {};
        for (std::size_t r = 0; r < 4; ++r)
            v[r] = (*rows)[r].notes[i].pitch;
        out.voicings.push_back (v);
        out.chordNames.push_back ((*chords)[i].ChordString);
    }
    return out;
}

// Parallel octaves and double octaves between consecutive chords: two rows an octave or more
// apart on one pitch class, both moving to another pitch class and staying a unison class
// apart. Notes that only carry the previous chord on are not chords of their own.
struct Parallel
{
    std::size_t from, to;
    int lower, upper;  // rows
    bool outsideScale;
};

std::vector<Parallel> parallelOctaves (const Harmonized& h, int root, int scale)
{
    std::vector<Parallel> found;
    std::size_t previous = h.voicings.size();
    for (std::size_t i = 0; i < h.voicings.size(); ++i)
    {
        const auto& now = h.voicings[i];
        const bool chord = std::all_of (now.begin(), now.end(), [] (int p) { return p >= 0; })
                           && h.chordNames[i].rfind ("overtaken", 0) != 0;
        if (! chord)
            continue;
        if (previous < h.voicings.size())
        {
            const auto& before = h.voicings[previous];
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                {
                    const int x0 = before[static_cast<std::size_t> (a)], y0 = before[static_cast<std::size_t> (b)];
                    const int x1 = now[static_cast<std::size_t> (a)], y1 = now[static_cast<std::size_t> (b)];
                    if (y0 - x0 >= 12 && (y0 - x0) % 12 == 0 && y1 - x1 >= 12 && (y1 - x1) % 12 == 0
                        && QuorvaneV2::mod12 (x1 - x0) != 0)
                    {
                        const bool outside = ! QuorvaneV2::isInScale (scale, root, x0) || ! QuorvaneV2::isInScale (scale, root, x1);
                        found.push_back ({ previous, i, a, b, outside });
                    }
                }
        }
        previous = i;
    }
    return found;
}

std::string describe (const Harmonized& h)
{
    std::ostringstream out;
    for (std::size_t r = 0; r < 4; ++r)
    {
        out << "  row " << r << ":";
        for (const auto& v : h.voicings)
            out << " " << v[r];
        out << "\n";
    }
    return out.str();
}

TEST (ChordRuleParallels, NoParallelOctavesOnANoteOutsideTheScale)
{
    // G minor (natural), G4 F#4 G4 inside a phrase: the bass went G2 F#2 G2 under it, in
    // double octaves with the melody both ways.
    {
        const std::vector<int> melody { 74, 67, 66, 67, 72 };
        const Harmonized h = harmonize (7, 5, melody, { 0.5f });
        EXPECT_TRUE (parallelOctaves (h, 7, 5).empty()) << describe (h);
        for (std::size_t i = 0; i < melody.size(); ++i)
            EXPECT_EQ (h.voicings[i][3], melody[i]) << "the melody keeps its row";
    }

    // Walks with leaps and chromatic notes in C major and A minor: no parallel octave on a
    // pitch class outside the scale (they were most of the parallel octaves found). Where
    // every path breaks a rule outright the search has nothing to choose from; those
    // melodies are left out.
    std::minstd_rand rng (2024);
    int outside = 0, melodies = 0;
    std::ostringstream seen;
    for (int scale : { 0, 5 })
        for (int m = 0; m < 40; ++m)
        {
            const int root = scale == 0 ? 0 : 9;
            std::vector<int> pitches { 60 + static_cast<int> (rng() % 13) };
            const int length = 4 + static_cast<int> (rng() % 9);
            while (static_cast<int> (pitches.size()) < length)
                pitches.push_back (std::min (84, std::max (55, pitches.back() + static_cast<int> (rng() % 9) - 4)));
            const std::vector<float> lengths { 0.25f * static_cast<float> (1 + rng() % 4), 0.5f };
            const Harmonized h = harmonize (root, scale, pitches, lengths);
            if (! h.pathFound)
                continue;
            ++melodies;
            for (const Parallel& p : parallelOctaves (h, root, scale))
                if (p.outsideScale)
                {
                    ++outside;
                    seen << "scale " << scale << " melody " << m << ": rows " << p.lower << " and " << p.upper << " from note "
                         << p.from << " to " << p.to << "\n" << describe (h);
                }
        }
    EXPECT_GE (melodies, 70);
    EXPECT_EQ (outside, 0) << seen.str();
}
} // namespace
