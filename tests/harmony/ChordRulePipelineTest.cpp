/*
 * Tests the chord-rule harmonization (mode 7) through the engine's factory interface and, by a
 * cast, through the concrete engine, where the pipeline's matrix and the chosen entries can be
 * read. Each test builds an engine with its key set, hands it a melody of back-to-back notes and
 * runs harmonize while standard output is captured. It then checks the printed trace, the voicing
 * matrix, the chosen entries, the four voice rows and the chord list against each other. The
 * matrix and the chosen entries are only read after a successful harmonize. The last test runs
 * voiceNoteWithChord both before and after a run.
 */
#include "dsp/harmony/ChordRulePipeline.h"
#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/QuorvaneV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using QuorvaneV2::CQuorvaneV2;

namespace
{
// Lets unique_ptr hand the engine back to the factory's destroy rather than delete it, including
// when an ASSERT returns from a test early.
struct EngineDeleter
{
    void operator() (CQuorvaneV2If* e) const { CQuorvaneV2If::destroy (e); }
};
using EnginePtr = std::unique_ptr<CQuorvaneV2If, EngineDeleter>;

// Made through the factory and set up as the harmonize tool does in mode 7.
EnginePtr makeEngine (int root = 0, int scale = 0)
{
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a function
    // returning void.
    CQuorvaneV2If* raw = nullptr;
    EXPECT_EQ (CQuorvaneV2If::create (raw), 0);
    EnginePtr e (raw);
    e->setRootNote (root);
    e->setInputScale (scale);
    e->setOutputScale (scale);
    return e;
}

// Relies on the factory building a CQuorvaneV2. The pipeline and the chosen entries are not part
// of the interface.
CQuorvaneV2& concrete (const EnginePtr& e) { return *static_cast<CQuorvaneV2*> (e.get()); }

// Notes follow each other without rests, each 0.5 long unless durations are given. durations is
// indexed by i, so it must be at least as long as pitches. Example: {60, 62} gives onsets 0 and
// 0.5 and ends 0.5 and 1.0.
HarmonyNoteList melodyOf (const std::vector<int>& pitches, const std::vector<float>& durations = {})
{
    HarmonyNoteList list;
    float onset = 0.0f;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        const float length = durations.empty() ? 0.5f : durations[i];
        HarmonyNote n;
        n.pitch = pitches[i];
        n.onset = onset;
        n.end = onset + length;
        onset += length;
        list.notes.push_back (n);
    }
    return list;
}

// Harmonizes and returns what went to standard output.
std::string harmonizeCapturing (CQuorvaneV2If& e, int* result)
{
    testing::internal::CaptureStdout();
    *result = e.harmonize();
    // Flushes so that anything printf left buffered lands in the capture before it is collected.
    std::fflush (stdout);
    return testing::internal::GetCapturedStdout();
}

// Returns a reference to the rows the engine exposes, so it stays valid only while the engine
// lives. Tests call it again after each change.
const VoiceRows& rowsOf (const EnginePtr& e)
{
    const VoiceRows* rows = nullptr;
    e->getVoices (&rows);
    return *rows;
}

// Rows run from 0 at the bottom to 3 for the melody. A lower row may lie above a higher one, but
// only by under five semitones; rows 0 and 3 are not compared. Example: {60, 55, 64, 72} fails
// because 60 - 5 >= 55, while {64, 60, 67, 72} passes.
bool spacedWell (const VoiceRows& rows, size_t i)
{
    int w[4];
    for (size_t r = 0; r < 4; ++r)
        w[r] = rows[r].notes[i].pitch;
    return ! (w[0] - 5 >= w[1] || w[0] - 5 >= w[2] || w[1] - 5 >= w[2] || w[2] - 5 >= w[3] || w[1] - 5 >= w[3]);
}

// Twenty-one notes in C major, with one F# (66) at index 15.
const std::vector<int> tune { 60, 62, 64, 65, 67, 65, 64, 62, 60, 64, 67, 72, 71, 69, 67, 66, 67, 65, 64, 62, 60 };
} // namespace

TEST (ChordRulePipeline, HarmonizesAMelodyThroughTheInterface)
{
    // With root 7 the melody moves up a fifth. Chord roots are then reported from 7 to 18, and at
    // least one must exceed 11.
    for (int root : { 0, 7 })
    {
        EnginePtr e = makeEngine (root, 0);
        std::vector<int> pitches;
        for (int p : tune)
            pitches.push_back (p + root);
        ASSERT_EQ (e->setMelody (melodyOf (pitches), 0), 0);
        int rc = -1;
        const std::string out = harmonizeCapturing (*e, &rc);
        ASSERT_EQ (rc, 0);

        // The matrix line, then the best final score, then one line per traced note.
        const QuorvaneV2::VoicingMatrix& matrix = concrete (e).getChordRulePipeline().getMatrix();
        // The first printed line must name this total over all notes.
        size_t entries = 0;
        for (const auto& note : matrix)
            entries += note.size();
        std::istringstream lines (out);
        std::string line;
        std::getline (lines, line);
        EXPECT_EQ (line, "Voicing Matrix holds " + std::to_string (entries) + " entries");
        std::vector<int> traced;
        while (std::getline (lines, line))
        {
            // Each line must read back into exactly itself.
            int t = -1;
            double score = 0.0;
            // Reads the line back and reprints it with %e. The line must therefore have exactly
            // the default six-digit exponent format and nothing after it.
            ASSERT_EQ (std::sscanf (line.c_str(), "t = %d, best score: %le", &t, &score), 2) << line;
            char again[64];
            std::snprintf (again, sizeof (again), "t = %i, best score: %e", t, score);
            EXPECT_EQ (line, again);
            traced.push_back (t);
        }
        ASSERT_GE (traced.size(), 2u);
        EXPECT_EQ (traced[0], static_cast<int> (pitches.size()) - 1);
        EXPECT_EQ (traced[1], traced[0]);
        // The trace runs backwards. It can skip notes through the look-back links, so the indices
        // only have to decrease, not by one each time.
        for (size_t k = 2; k < traced.size(); ++k)
            EXPECT_LT (traced[k], traced[k - 1]);

        const VoiceRows& rows = rowsOf (e);
        ChordList* chords = nullptr;
        e->getChords (&chords);
        const std::vector<VoicingCandidate>& chosen = concrete (e).getChosen();
        bool rootBeyondOctave = false;
        for (size_t i = 0; i < pitches.size(); ++i)
        {
            // Every note, even one without a chord of its own, ends with its chosen entry marked
            // applied.
            EXPECT_TRUE (chosen[i].applied) << i;
            EXPECT_EQ (rows[3].notes[i].pitch, pitches[i]) << i;
            const ChordDescriptor& c = (*chords)[i];
            // Notes that carry a previous chord or have no chord get no spacing or range checks.
            if (c.TriadType == kNoTriad || c.FourVoicedType == kNoFourNote)
                continue;
            // Real chords: voices in range and spaced, the key's root added unreduced.
            EXPECT_TRUE (spacedWell (rows, i)) << i;
            for (size_t r = 0; r < 3; ++r)
            {
                // The three lower rows stay at or below the melody and at most two octaves under
                // it.
                EXPECT_LE (rows[r].notes[i].pitch, pitches[i]);
                EXPECT_GE (rows[r].notes[i].pitch, pitches[i] - 24);
            }
            // Chord types 9 to 14 must be reported together with triad type 5.
            if (c.FourVoicedType >= 9 && c.FourVoicedType <= 14)
            {
                EXPECT_EQ (c.TriadType, 5);
            }
            // Root is the key's root plus an offset, not reduced modulo 12. In G, a chord on D
            // reports 14.
            EXPECT_GE (c.Root, root);
            EXPECT_LE (c.Root, root + 11);
            rootBeyondOctave = rootBeyondOctave || c.Root > 11;
            EXPECT_FALSE (c.ChordString.empty());
        }
        if (root == 7)
        {
            EXPECT_TRUE (rootBeyondOctave);
        }
    }
}

TEST (ChordRulePipeline, NotesWithoutChordKeepThePreviousOne)
{
    // The short F# between scale notes has no function of its own.
    EnginePtr e = makeEngine();
    // The F# at index 3 lasts a quarter, between longer scale notes.
    const std::vector<int> pitches { 60, 64, 67, 66, 67, 65, 64, 62, 60 };
    const std::vector<float> lengths { 1.0f, 1.0f, 1.0f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f };
    e->setMelody (melodyOf (pitches, lengths), 0);
    int rc = -1;
    harmonizeCapturing (*e, &rc);
    ASSERT_EQ (rc, 0);

    const QuorvaneV2::VoicingMatrix& matrix = concrete (e).getChordRulePipeline().getMatrix();
    // The F# gets a single kNoTriad entry. Note 4 then links back two notes, to note 2, past it.
    ASSERT_EQ (matrix[3].size(), 1u);
    ASSERT_EQ (matrix[3][0].chordType, kNoTriad);
    EXPECT_EQ (matrix[4][0].lookBack, 2);

    ChordList* chords = nullptr;
    e->getChords (&chords);
    const VoiceRows& rows = rowsOf (e);
    const std::vector<VoicingCandidate>& chosen = concrete (e).getChosen();
    EXPECT_EQ ((*chords)[3].ChordString, "overtaken from previous - unknown chord");
    EXPECT_EQ ((*chords)[3].Inversion, -1);
    // The carried chord copies note 2's root and lower three rows, with inversion -1. The melody
    // row keeps the F# itself, 66.
    EXPECT_EQ ((*chords)[3].Root, (*chords)[2].Root);
    for (size_t r = 0; r < 3; ++r)
        EXPECT_EQ (rows[r].notes[3].pitch, rows[r].notes[2].pitch);
    EXPECT_EQ (rows[3].notes[3].pitch, 66);
    EXPECT_EQ (rows[3].notes[2].pitch, 67);
    // The copy is the note's own: neither the source's chosen entry nor the matrix changed.
    EXPECT_EQ (chosen[2].voices[3], 67);
    EXPECT_EQ (chosen[3].voices[3], 66);
    for (const VoicingCandidate& c : matrix[2])
        EXPECT_EQ (c.voices[3], 67);
}

TEST (ChordRulePipeline, LeadingAndTrailingNotesWithoutChord)
{
    // In C minor the opening D is a tonic that no tonic chord holds; the melody ends
    // without pitch.
    EnginePtr e = makeEngine (0, 5);
    // A pitch of -1 marks a note without pitch. Both note 0 and the last note should come out as
    // No Chord.
    const std::vector<int> pitches { 62, 63, 65, 67, 63, 60, -1 };
    e->setMelody (melodyOf (pitches), 0);
    int rc = -1;
    const std::string out = harmonizeCapturing (*e, &rc);
    ASSERT_EQ (rc, 0);

    const QuorvaneV2::VoicingMatrix& matrix = concrete (e).getChordRulePipeline().getMatrix();
    ASSERT_EQ (matrix[0].size(), 1u);
    ASSERT_EQ (matrix[0][0].chordType, kNoTriad);
    ASSERT_GT (matrix[1].size(), 1u);

    ChordList* chords = nullptr;
    e->getChords (&chords);
    const VoiceRows& rows = rowsOf (e);
    // Both ends report root -1 and empty lower rows, yet the melody row still keeps the opening D.
    for (size_t i : { size_t (0), size_t (6) })
    {
        EXPECT_EQ ((*chords)[i].ChordString, "No Chord") << i;
        EXPECT_EQ ((*chords)[i].Root, -1) << i;
        for (size_t r = 0; r < 3; ++r)
            EXPECT_EQ (rows[r].notes[i].pitch, -1) << i;
    }
    EXPECT_EQ (rows[3].notes[0].pitch, 62);
    // The chords between carry real voicings and the search found a live path.
    for (size_t i = 1; i < 6; ++i)
    {
        EXPECT_GE (rows[0].notes[i].pitch, 0) << i;
        EXPECT_TRUE (concrete (e).getChosen()[i].applied) << i;
    }
    // A best score above 0 at the last pitched note shows that a live path was found. The trace
    // still starts from note 6.
    float best = 0.0f;
    for (const VoicingCandidate& c : matrix[5])
        best = std::max (best, c.score);
    EXPECT_GT (best, 0.0f);
    EXPECT_NE (out.find ("t = 6, best score"), std::string::npos);
}

TEST (ChordRulePipeline, SingleNoteTakesTheFirstBestCandidate)
{
    EnginePtr e = makeEngine();
    e->setMelody (melodyOf ({ 67 }), 0);
    int rc = -1;
    harmonizeCapturing (*e, &rc);
    ASSERT_EQ (rc, 0);
    const std::vector<VoicingCandidate>& note = concrete (e).getChordRulePipeline().getMatrix()[0];
    ASSERT_GT (note.size(), 1u);
    size_t best = 0;
    for (size_t k = 1; k < note.size(); ++k)
        if (note[k].score > note[best].score)
            best = k;
    EXPECT_EQ (concrete (e).getChosen()[0].voices, note[best].voices);

    // Within one catalogue entry the candidates run through the chord tones with the lowest
    // row outermost.
    for (size_t k = 1; k < note.size(); ++k)
        if (note[k].name == note[k - 1].name)
        {
            const auto& a = note[k - 1].voices;
            const auto& b = note[k].voices;
            // Rows 0 to 2 must strictly increase lexicographically between neighbours of one
            // chord. Row 0 varies slowest and row 2 fastest, which mirrors the expected-list loops
            // below.
            EXPECT_TRUE (std::lexicographical_compare (a.begin(), a.begin() + 3, b.begin(), b.begin() + 3)) << k;
        }
}

TEST (ChordRulePipeline, MatrixHoldsTheSpacedVoicingsOfTheGroupsChordsAtTheirWeights)
{
    // C5 alone in C major is a tonic (group 1). Its chords are the tonic entries holding C:
    // the first degree triad (1.2), the secondary dominant to the subdominant (0.01) and the
    // parallel tonic (0.01). Every ordered triple of their tones from C3 to C5, the melody on
    // top, is a candidate unless a voice lies five or more semitones below the voice of a
    // lower row (rows 0 and 3 aside) or the rules score it 0; its score is its weight times
    // the rules' mean.
    EnginePtr e = makeEngine();
    ASSERT_EQ (e->setMelody (melodyOf ({ 72 }), 0), 0);
    int rc = -1;
    harmonizeCapturing (*e, &rc);
    ASSERT_EQ (rc, 0);
    const QuorvaneV2::CChordRulePipeline& pipeline = concrete (e).getChordRulePipeline();
    const std::vector<VoicingCandidate>& note = pipeline.getMatrix()[0];

    // Expected catalogue entries in matrix order. For the triads, the fourth class repeats C,
    // which adds no extra tones.
    const struct
    {
        const char* name;
        std::array<std::int32_t, 4> classes;
        int rootIndex;
        float weight;
        int type;
    } chords[] = {
        { "Major: First Degree Triad", { { 0, 4, 7, 0 } }, 0, 1.2f, 0 },
        { "Major: Secondary Dominant to Subdominant", { { 0, 4, 7, 10 } }, 0, 0.01f, 11 },
        { "Major: Parallel Tonic", { { 0, 4, 9, 0 } }, 2, 0.01f, 1 },
    };
    std::vector<VoicingCandidate> expected;
    for (const auto& chord : chords)
    {
        std::vector<int> tones;
        // Chord tones from C3 (48) to C5 (72), both included.
        for (int q = 48; q <= 72; ++q)
            if (std::find (chord.classes.begin(), chord.classes.end(), q % 12) != chord.classes.end())
                tones.push_back (q);
        // x is the outermost loop, so the expected list has the same order as the matrix. The
        // comparison below is made element by element.
        for (int x : tones)
            for (int y : tones)
                for (int z : tones)
                {
                    const int w[4] = { x, y, z, 72 };
                    if (w[0] - 5 >= w[1] || w[0] - 5 >= w[2] || w[1] - 5 >= w[2] || w[2] - 5 >= w[3] || w[1] - 5 >= w[3])
                        continue;
                    VoicingCandidate c;
                    c.pitchClasses = chord.classes;
                    c.rootIndex = chord.rootIndex;
                    c.chordType = chord.type;
                    c.functionGroup = 1;
                    c.voices = { { x, y, z, 72 } };
                    c.name = chord.name;
                    c.score = chord.weight;
                    // The rules see the candidate with its score preset to the weight. A result of
                    // 0 drops the candidate, as the pipeline does.
                    const float rules = pipeline.getRules (0).evaluateRules (c, chord.weight);
                    if (rules == 0.0f)
                        continue;
                    c.score = chord.weight * rules;
                    expected.push_back (c);
                }
    }
    ASSERT_EQ (note.size(), expected.size());
    for (size_t k = 0; k < note.size(); ++k)
    {
        EXPECT_EQ (note[k].name, expected[k].name) << k;
        EXPECT_EQ (note[k].voices, expected[k].voices) << k;
        EXPECT_FLOAT_EQ (note[k].score, expected[k].score) << k;
    }

    // At the limit: E4 over C4 is four semitones; C4 over G3 (five) is too far.
    auto has = [&note] (std::array<std::int32_t, 4> voices)
    { return std::any_of (note.begin(), note.end(), [&] (const VoicingCandidate& c) { return c.voices == voices; }); };
    EXPECT_TRUE (has ({ { 64, 60, 67, 72 } }));
    EXPECT_FALSE (has ({ { 60, 55, 64, 72 } }));
}

TEST (ChordRulePipeline, LongMelodiesKeepScoresInRange)
{
    // Eight passes of the tune in D make 168 notes. Scores accumulated along the path must stay
    // finite and above 0 at the end, neither overflowing nor vanishing.
    EnginePtr e = makeEngine (2, 0);
    std::vector<int> pitches;
    for (int k = 0; k < 8; ++k)
        for (int p : tune)
            pitches.push_back (p + 2);
    e->setMelody (melodyOf (pitches), 0);
    int rc = -1;
    harmonizeCapturing (*e, &rc);
    ASSERT_EQ (rc, 0);
    const QuorvaneV2::VoicingMatrix& matrix = concrete (e).getChordRulePipeline().getMatrix();
    float best = 0.0f;
    for (const VoicingCandidate& c : matrix.back())
    {
        EXPECT_TRUE (std::isfinite (c.score));
        best = std::max (best, c.score);
    }
    EXPECT_GT (best, 0.0f);
}

TEST (ChordRulePipeline, PathSearchNeedsAMatrix)
{
    EnginePtr e = makeEngine();
    e->setMelody (melodyOf ({ 60, 62 }), 0);
    // Running the path search before any harmonize finds no matrix. It returns 5000001 and leaves
    // every row at -1.
    EXPECT_EQ (concrete (e).getChordRulePipeline().findBestVoicingPath (concrete (e)), 5000001);
    for (const HarmonyNoteList& row : rowsOf (e))
        for (const HarmonyNote& n : row.notes)
            EXPECT_EQ (n.pitch, -1);
}

TEST (ChordRulePipeline, VoiceNoteWithChord)
{
    EnginePtr e = makeEngine();
    e->setMelody (melodyOf ({ 64, 67, 65, 64, 62, 60 }), 0);
    ChordDescriptor chord;
    chord.Root = 0;
    chord.TriadType = 0;
    chord.FourVoicedType = 16;
    chord.ChordString = "C";

    // Refused: outside the chord list or the melody, a chord without notes, and an
    // inversion no voicing has. Nothing changes.
    e->setNumChords (8);
    // With eight chords and six melody notes, -1 and 6 fall outside the melody, and 8 and 9 fall
    // outside the chord list as well.
    for (int index : { -1, 6, 8, 9 })
        EXPECT_EQ (e->voiceNoteWithChord (chord, index), 5000003) << index;
    e->setNumChords (6);
    ChordDescriptor none = chord;
    // Triad type 4 stands for a chord without notes. Inversion 3 is one a triad cannot take, and
    // type 40 is outside the catalogue.
    none.TriadType = 4;
    ChordDescriptor impossible = chord;
    impossible.Inversion = 3;
    ChordDescriptor unknown = chord;
    unknown.TriadType = 40;
    for (const ChordDescriptor& c : { none, impossible, unknown })
        EXPECT_EQ (e->voiceNoteWithChord (c, 0), 5000003);
    for (const HarmonyNoteList& row : rowsOf (e))
        EXPECT_EQ (row.notes[0].pitch, -1);

    // Before any chord-rule run, and after one: the bass follows the inversion.
    for (bool harmonized : { false, true })
    {
        if (harmonized)
        {
            int rc = -1;
            harmonizeCapturing (*e, &rc);
            ASSERT_EQ (rc, 0);
        }
        // The lowest of the four rows must be C in root position, E in the first inversion and G
        // in the second.
        const int bassClass[3] = { 0, 4, 7 };
        for (int inversion = 0; inversion < 3; ++inversion)
        {
            ChordDescriptor c = chord;
            c.Inversion = inversion;
            ASSERT_EQ (e->voiceNoteWithChord (c, 3), 0) << inversion;
            const VoiceRows& rows = rowsOf (e);
            int low = 200;
            for (const HarmonyNoteList& row : rows)
                low = std::min (low, row.notes[3].pitch);
            EXPECT_EQ (QuorvaneV2::mod12 (low), bassClass[inversion]) << inversion << harmonized;
            // Re-voicing never moves the melody row.
            EXPECT_EQ (rows[3].notes[3].pitch, 64);
            EXPECT_TRUE (spacedWell (rows, 3));
            ChordList* chords = nullptr;
            e->getChords (&chords);
            EXPECT_EQ ((*chords)[3].Inversion, inversion);
        }
        // With inversion -1 the bass is free, but every row must still hold C, E or G.
        chord.Inversion = -1;
        ASSERT_EQ (e->voiceNoteWithChord (chord, 3), 0);
        for (const HarmonyNoteList& row : rowsOf (e))
            EXPECT_TRUE (QuorvaneV2::mod12 (row.notes[3].pitch) == 0 || QuorvaneV2::mod12 (row.notes[3].pitch) == 4
                         || QuorvaneV2::mod12 (row.notes[3].pitch) == 7);
        // Restores root position for the next pass of the loop.
        chord.Inversion = 0;
    }

    // After a per-style run the chosen entries hold nothing to lean on.
    e->setHarmonizationMode (kModeBlockChords);
    ASSERT_EQ (e->harmonize(), 0);
    EXPECT_EQ (e->voiceNoteWithChord (chord, 2), 0);
    EXPECT_EQ (e->voiceNoteWithChord (chord, 5), 0);
}
