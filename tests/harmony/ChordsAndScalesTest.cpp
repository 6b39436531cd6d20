#include "dsp/harmony/ChordsAndScales.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace QuorvaneV2;

namespace
{
ChordDescriptor chord (int root, int triad, int four, int inversion = 0)
{
    ChordDescriptor c;
    c.Root = root;
    c.TriadType = triad;
    c.FourVoicedType = four;
    c.Inversion = inversion;
    return c;
}

std::array<std::int32_t, 4> notesOf (const ChordDescriptor& c)
{
    std::array<std::int32_t, 4> n {};
    getChordNotes (c, n.data());
    return n;
}

constexpr int kMajor = 0;
constexpr int kHarmonicMinor = 7;
constexpr int kPentatonicMinor = 12;
} // namespace

TEST (ChordsAndScales, ScaleMembershipFollowsRootAndRow)
{
    struct Case { int scale, root, pitch, expected; };
    const Case cases[] = {
        { kMajor, 2, 66, 1 },             // F# in D major
        { kMajor, 2, 65, 0 },             // F natural is not
        { kMajor, 2, 61, 1 },             // C# in D major
        { kPentatonicMinor, 9, 60, 1 },   // C in A minor pentatonic
        { kPentatonicMinor, 9, 59, 0 },   // B is not
        { kChromaticScale, 5, 61, 1 },
        { kMajor, 0, -1, 1 },             // -1 is taken as pitch class 11
        { kNumScales, 0, 60, 0 },         // a row outside the table reads nothing
        { -1, 0, 60, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ (isInScale (c.scale, c.root, c.pitch), c.expected) << c.scale << "/" << c.root << "/" << c.pitch;
}

TEST (ChordsAndScales, ChordNotesWithInversions)
{
    struct Case { ChordDescriptor chord; std::array<std::int32_t, 4> expected; };
    const Case cases[] = {
        { chord (0, 0, 16, 1), { { 76, 79, 72, -1 } } },
        { chord (0, 5, 11, 0), { { 60, 64, 67, 70 } } },
        { chord (0, 5, 11, 1), { { 76, 79, 82, 72 } } },
        { chord (2, 1, 16, 2), { { 81, 74, 77, -1 } } },
        { chord (0, 8, 16, 0), { { 60, 65, 69, -1 } } },   // the six-four shape
        { chord (7, 5, 17, 0), { { 67, 71, 75, 78 } } },
        { chord (0, 4, 15, 0), { { -1, -1, -1, -1 } } },  // no chord at all
        { chord (-1, 5, 16, 0), { { -1, -1, -1, -1 } } },  // the list terminator
    };
    for (const Case& c : cases)
        EXPECT_EQ (notesOf (c.chord), c.expected) << c.chord.Root << "/" << c.chord.TriadType << "/"
                                                  << c.chord.FourVoicedType << "/" << c.chord.Inversion;
}

TEST (ChordsAndScales, ChordFitsAndContains)
{
    EXPECT_EQ (chordFitsScale (chord (7, 5, 11), kMajor, 0), 1);            // G7 in C major
    EXPECT_EQ (chordFitsScale (chord (7, 0, 16), kPentatonicMinor, 0), 0);  // B is not in it
    EXPECT_EQ (chordFitsScale (chord (0, 4, 15), kMajor, 0), 0);            // no notes
    EXPECT_EQ (chordFitsScale (chord (19, 0, 16), kMajor, 0), 1);           // a root past 11
    EXPECT_EQ (chordFitsScale (chord (14, 0, 16), kMajor, 0), 0);           // D major: F#

    EXPECT_EQ (chordFitsInputScale (chord (2, 1, 16), kMajor, 0), 1);
    EXPECT_EQ (chordFitsInputScale (chord (11, 5, 12), kMajor, 0), 1);     // b m7b5, four notes
    EXPECT_EQ (chordFitsInputScale (chord (11, 5, 11), kMajor, 0), 0);     // B7 has D#

    EXPECT_EQ (chordContainsPitchClass (52, chord (0, 0, 16)), 1);
    EXPECT_EQ (chordContainsPitchClass (5, chord (7, 5, 11)), 1);
    EXPECT_EQ (chordContainsPitchClass (62, chord (0, 0, 16)), 0);
}

TEST (ChordsAndScales, ChordNames)
{
    struct Case { int root, type, style; const char* expected; };
    const Case cases[] = {
        { 1, 2, kSharps, "c# dim" }, { 1, 2, kFlats, "db dim" }, { -1, 0, kSharps, "--" },
        { 7, 8, kSharps, "" },       { 0, 0, kSharps, "C" },     { 9, 1, kSharps, "a" },
        { 10, 11, kFlats, "Bb 7" },  { 8, 3, kSharps, "G# aug" }, { 4, 12, kSharps, "e m7b5" },
        { 0, 15, kSharps, "--" },    { 0, 9, kSharps, "C M7" },  { 11, 13, kSharps, "b dim7" },
        { 2, 14, kSharps, "d mM7" }, { 14, 0, kSharps, "D" },    // a root past 11 names its class
    };
    for (const Case& c : cases)
        EXPECT_EQ (getChordName (c.root, c.type, c.style), c.expected) << c.root << "/" << c.type;
}

TEST (ChordsAndScales, IdentifyChordFromHeldNotes)
{
    struct Case { std::array<std::int32_t, 4> notes; int root, triad, four, inversion; const char* name; };
    const Case cases[] = {
        { { { 64, 67, 72, -1 } }, 0, 0, 16, 1, "C" },
        { { { 60, 63, 67, 70 } }, 0, 5, 10, 0, "c m7" },
        { { { 60, 61, -1, -1 } }, 0, 5, 16, 0, "" },
        { { { 60, 60, 64, 67 } }, 0, 0, 16, 0, "C" },      // a repeated note counts once
        { { { 71, 74, 77, 79 } }, 7, 5, 11, 1, "G 7" },    // first inversion of G7
        { { { 61, 64, 67, -1 } }, 1, 2, 16, 0, "c# dim" },
        { { { 60, 64, 68, -1 } }, 0, 3, 16, 0, "C aug" },
        { { { 60, 62, 64, 66 } }, 0, 5, 15, 0, "--" },     // four notes, no seventh chord
    };
    for (const Case& c : cases)
    {
        const ChordDescriptor d = identifyChord (c.notes.data());
        EXPECT_EQ (d.Root, c.root) << c.name;
        EXPECT_EQ (d.TriadType, c.triad) << c.name;
        EXPECT_EQ (d.FourVoicedType, c.four) << c.name;
        EXPECT_EQ (d.Inversion, c.inversion) << c.name;
        EXPECT_EQ (d.ChordString, c.name);
    }
}

TEST (ChordsAndScales, ScaleChordsOfCMajorInMenuOrder)
{
    ScaleChordArray out;
    ASSERT_EQ (listScaleChords (kMajor, 0, out.data(), kScaleChordCapacity), 14);

    struct Expected { int root, triad, four; };
    const Expected expected[14] = {
        { 0, 0, 16 },  { 0, 5, 9 },  { 2, 1, 16 }, { 2, 5, 10 }, { 4, 1, 16 },
        { 4, 5, 10 },  { 5, 0, 16 }, { 5, 5, 9 },  { 7, 0, 16 }, { 7, 5, 11 },
        { 9, 1, 16 },  { 9, 5, 10 }, { 11, 2, 16 }, { 11, 5, 12 },
    };
    for (int k = 0; k < 14; ++k)
    {
        EXPECT_EQ (out[k].Root, expected[k].root) << k;
        EXPECT_EQ (out[k].TriadType, expected[k].triad) << k;
        EXPECT_EQ (out[k].FourVoicedType, expected[k].four) << k;
        EXPECT_EQ (out[k].Inversion, 0) << k;
        EXPECT_TRUE (out[k].ChordString.empty()) << k;
    }
    EXPECT_EQ (out[14].Root, -1);
    EXPECT_EQ (out[14].TriadType, 5);
    EXPECT_EQ (out[14].FourVoicedType, 16);
}

TEST (ChordsAndScales, ScaleChordCountsAndCapacity)
{
    ScaleChordArray out;
    EXPECT_EQ (listScaleChords (kHarmonicMinor, 0, out.data(), kScaleChordCapacity), 23);
    EXPECT_EQ (listScaleChords (5, 9, out.data(), kScaleChordCapacity), 14);  // A aeolian

    // The chromatic row would list 120 chords: the list stops one short of the room and
    // keeps its terminator.
    EXPECT_EQ (listScaleChords (kChromaticScale, 0, out.data(), kScaleChordCapacity), kScaleChordCapacity - 1);
    EXPECT_EQ (out[kScaleChordCapacity - 1].Root, -1);

    // Against a smaller buffer with guard entries behind it.
    std::vector<ChordDescriptor> small (8);
    small[6].Root = 99;
    small[7].Root = 99;
    EXPECT_EQ (listScaleChords (kMajor, 0, small.data(), 6), 5);
    EXPECT_EQ (small[5].Root, -1);
    EXPECT_EQ (small[6].Root, 99);
}

TEST (ChordsAndScales, ChordsFromRootContainThePitchAndFit)
{
    RootChordArray out;
    const int count = listChordsFromRoot (kMajor, 0, 60, out.data(), kRootChordCapacity);
    ASSERT_GT (count, 0);
    ASSERT_LT (count, kRootChordCapacity);
    EXPECT_EQ (out[0].Root, 0);
    for (int k = 0; k < count; ++k)
    {
        EXPECT_EQ (chordContainsPitchClass (60, out[k]), 1) << k;
        EXPECT_EQ (chordFitsScale (out[k], kMajor, 0), 1) << k;
    }
    EXPECT_EQ (out[count].Root, -1);

    EXPECT_EQ (listChordsFromRoot (kChromaticScale, 0, 60, out.data(), kRootChordCapacity), kRootChordCapacity - 1);
    EXPECT_EQ (out[kRootChordCapacity - 1].Root, -1);
}

TEST (ChordsAndScales, ScaleStepInterval)
{
    struct Case { int x, y, scale, root; ScaleStepInterval expected; };
    const Case cases[] = {
        { 60, 64, kMajor, 0, { 2, 0, 1, 0 } },    // a third up
        { 64, 60, kMajor, 0, { 2, 0, -1, 0 } },   // a third down
        { 60, 76, kMajor, 0, { 2, 1, 1, 0 } },    // a tenth
        { 60, 72, kMajor, 0, { 0, 1, 1, 0 } },    // an octave is a unison step
        { 60, 61, kMajor, 0, { 0, 0, 1, 2 } },    // C# is outside the scale
        { 61, 60, kMajor, 0, { 0, 0, -1, 1 } },
        { 62, 69, kMajor, 2, { 4, 0, 1, 0 } },    // a fifth in D major
        { 60, 70, kMajor, 0, { 5, 0, 1, 2 } },    // up to B flat: a sixth, the end outside
    };
    for (const Case& c : cases)
        EXPECT_EQ (scaleStepInterval (c.x, c.y, c.scale, c.root), c.expected) << c.x << "->" << c.y;
}
