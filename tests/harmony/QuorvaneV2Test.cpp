/*
 * Exercises the four-row harmony engine through its factory and its concrete type. Each test
 * builds an Engine, feeds a melody with setMelody, optionally picks a mode and parameters, calls
 * harmonize, and reads back the chord list, the melody analysis and the voice rows. The helpers in
 * the anonymous namespace build melodies with fixed spacing, levels and tags, chord descriptors,
 * and per-mode parameter sets, and flatten a voice row to its pitches. setMelody comes before
 * harmonize because it sizes the chord list and prepares the rows that harmonize fills. Mode
 * parameters are applied at once only while the chord-rule mode is active.
 */
#include "dsp/harmony/ChordConversion.h"
#include "dsp/harmony/Quorvane.h"
#include "dsp/harmony/QuorvaneV2.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using QuorvaneV2::CQuorvaneV2;

namespace
{
// Lets unique_ptr release the engine through the interface's static destroy, the counterpart of
// create, rather than through a plain delete.
struct EngineDeleter
{
    void operator() (CQuorvaneV2If* e) const { CQuorvaneV2If::destroy (e); }
};

// The concrete engine through the factory, so that checks can read its internals too.
struct Engine
{
    // A failed create is only recorded as a test failure, so construction still finishes and the
    // test body goes on.
    Engine()
    {
        CQuorvaneV2If* raw = nullptr;
        EXPECT_EQ (CQuorvaneV2If::create (raw), 0);
        owner.reset (raw);
        // The downcast relies on the factory making a CQuorvaneV2, so the checks can reach
        // concrete getters such as getClassicEngine and getAnalysis.
        self = static_cast<CQuorvaneV2*> (raw);
    }
    CQuorvaneV2* operator->() const { return self; }
    CQuorvaneV2& operator*() const { return *self; }

    // owner alone deletes the engine; self points at the same object without owning it and is
    // valid only while owner holds it.
    std::unique_ptr<CQuorvaneV2If, EngineDeleter> owner;
    CQuorvaneV2* self = nullptr;
};

// Builds one note per pitch, each starting step after the previous one and lasting 90% of step, so
// a short rest follows each note; with the default step 0.5 the third note spans 1.0 to 1.45.
// Levels rise by 0.1 from 0.25 and tags count up from 100, giving every note distinct values for
// the copy checks. further is set to a fixed pair so that its copying into the rows can be checked
// too.
HarmonyNoteList melodyOf (const std::vector<int>& pitches, float step = 0.5f)
{
    HarmonyNoteList list;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        HarmonyNote n;
        n.pitch = pitches[i];
        n.onset = step * static_cast<float> (i);
        n.end = n.onset + step * 0.9f;
        n.level = 0.25f + 0.1f * static_cast<float> (i);
        n.tag = static_cast<int> (i) + 100;
        list.notes.push_back (n);
    }
    list.further = { { 7, 9 } };
    return list;
}

// Fills only the five fields the tests look at. The inversion defaults to 0, which differs from
// the -1 that chords chosen by the engine carry in these tests.
ChordDescriptor chordOf (int root, int triad, int four, int inversion = 0, const char* name = "")
{
    ChordDescriptor c;
    c.Root = root;
    c.TriadType = triad;
    c.FourVoicedType = four;
    c.Inversion = inversion;
    c.ChordString = name;
    return c;
}

// Reads the engine's current rows through getVoices and returns one row's pitches, with -1 marking
// a silent note. The row index is not checked here, so callers pass only 0 to 3.
std::vector<int> rowPitches (CQuorvaneV2& e, int row)
{
    const VoiceRows* rows = nullptr;
    EXPECT_EQ (e.getVoices (&rows), 0);
    std::vector<int> out;
    for (const HarmonyNote& n : (*rows)[static_cast<size_t> (row)].notes)
        out.push_back (n.pitch);
    return out;
}

// The mode is set before the parameters because setModeParameters applies them at once only when
// the chord-rule mode is already active. In the reverse order they would be stored but left
// unapplied.
void useMode (CQuorvaneV2& e, int mode, const ModeParameters& p)
{
    e.setHarmonizationMode (mode);
    e.setModeParameters (p);
}

// Default parameters with only the variant changed; each variant number means something only
// within the mode it is used with.
ModeParameters subMode (int variant)
{
    ModeParameters p;
    p.subMode = variant;
    return p;
}
} // namespace

TEST (ChordEngine, ConstructionAndFactory)
{
    Engine e;
    EXPECT_EQ (e->getHarmonizationMode(), kModeChordRules);
    EXPECT_EQ (e->getRootNote(), 0);
    EXPECT_EQ (e->getInputScale(), 0);
    EXPECT_EQ (e->getQuantizeInput(), 1);
    EXPECT_EQ (e->getQuantizeOutput(), 1);
    EXPECT_EQ (e->getMelodyRow(), 3);
    EXPECT_EQ (e->getNumChords(), 0);
    // The built-in settings reach the per-style engine at construction: melody row 3
    // leaves no voice above the melody.
    EXPECT_EQ (e->getClassicEngine().getVoicesAbove(), 0);
    // melodyRow starts at an impossible -7, so the next check proves that getModeParameters
    // overwrote it.
    ModeParameters p;
    p.melodyRow = -7;
    ASSERT_EQ (e->getModeParameters (&p), 0);
    EXPECT_EQ (p.melodyRow, 3);
    EXPECT_EQ (p.ruleOption, 1);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE (rowPitches (*e, row).empty());

    CQuorvaneV2If* none = nullptr;
    // destroy on a null pointer returns 5000003, the same value the setters return for refused
    // input.
    EXPECT_EQ (CQuorvaneV2If::destroy (none), 5000003);
    CQuorvaneV2If* made = nullptr;
    ASSERT_EQ (CQuorvaneV2If::create (made), 0);
    ASSERT_NE (made, nullptr);
    // A successful destroy also nulls the caller's pointer, so the handle cannot be destroyed
    // twice by mistake.
    EXPECT_EQ (CQuorvaneV2If::destroy (made), 0);
    EXPECT_EQ (made, nullptr);
}

TEST (ChordEngine, ScalesAndChordsThroughTheInterface)
{
    Engine e;
    // Root 2 with the default scales: 66 is in the output scale but 65 is not, and 61 is in the
    // input scale.
    e->setRootNote (2);
    EXPECT_EQ (e->isInOutputScale (66), 1);
    EXPECT_EQ (e->isInOutputScale (65), 0);
    EXPECT_EQ (e->isInInputScale (61), 1);

    std::array<std::int32_t, 4> notes {};
    // In inversion 1 the chord's root, 72, lands in the last slot while the other tones are raised
    // above it, so the array is not in ascending order.
    e->getChordNotes (chordOf (0, 5, 11, 1), notes);
    EXPECT_EQ (notes, (std::array<std::int32_t, 4> { { 76, 79, 82, 72 } }));
    // identifyChord reads -1 as an empty slot, so three pitches are enough to name a triad.
    EXPECT_EQ (e->identifyChord ({ { 64, 67, 72, -1 } }).ChordString, "C");

    ScaleChordArray list;
    // listScaleChords returns the number of entries it filled, which follows the output scale: 14
    // for scale 0 and 23 for scale 7.
    EXPECT_EQ (e->listScaleChords (list), 14);
    EXPECT_EQ (list[0].Root, 2);  // D major starts on D
    e->setOutputScale (7);
    EXPECT_EQ (e->listScaleChords (list), 23);
    RootChordArray fromRoot;
    EXPECT_GT (e->listChordsFromRoot (62, fromRoot), 0);

    // Rows outside the table are refused and change nothing.
    EXPECT_EQ (e->setInputScale (14), 5000003);
    // -1 lies below the table, just as 14 lies past it for the input scale. Neither call changes
    // the stored scale, and the per-style engine keeps the output scale mirrored.
    EXPECT_EQ (e->setOutputScale (-1), 5000003);
    EXPECT_EQ (e->getInputScale(), 0);
    EXPECT_EQ (e->getOutputScale(), 7);
    EXPECT_EQ (e->getClassicEngine().getOutputScale(), 7);
}

TEST (ChordEngine, ChordConversions)
{
    using QuorvaneClassic::ClassicChord;
    struct Case { ClassicChord suggestion; int root, triad, four; const char* name; };
    const Case cases[] = {
        { { 7, 4, 5, 8 }, 7, 5, 11, "G 7" },
        { { 9, 3, 1, 13 }, 9, 1, 16, "a" },
        { { 11, 4, 5, 9 }, 11, 5, 12, "b m7b5" },
        { { 0, 3, 5, 13 }, 0, 5, 16, "--" },  // no chord
    };
    for (const Case& c : cases)
    {
        // Every field starts at a value the conversion must overwrite, so a field that is kept
        // shows up as a failure; the inversion always ends at -1.
        ChordDescriptor d = chordOf (3, 3, 3, 2, "old");
        QuorvaneV2::applyClassicChord (d, c.suggestion);
        EXPECT_EQ (d.Root, c.root) << c.name;
        EXPECT_EQ (d.TriadType, c.triad) << c.name;
        EXPECT_EQ (d.FourVoicedType, c.four) << c.name;
        EXPECT_EQ (d.Inversion, -1) << c.name;
        EXPECT_EQ (d.ChordString, c.name);
        // And back again.
        EXPECT_EQ (QuorvaneV2::toClassicChord (d), c.suggestion) << c.name;
    }

    // A root past 11 is reduced to its pitch class; a missing root means no chord.
    EXPECT_EQ (QuorvaneV2::toClassicChord (chordOf (19, 5, 11)), (ClassicChord { 7, 4, 5, 8 }));
    // Root 14 reduces to pitch class 2; the classic chord then carries its own type numbers, which
    // differ from the descriptor's numbers.
    EXPECT_EQ (QuorvaneV2::toClassicChord (chordOf (14, 6, 16)), (ClassicChord { 2, 3, 6, 13 }));
    EXPECT_EQ (QuorvaneV2::toClassicChord (chordOf (0, 5, 17)), (ClassicChord { 0, 4, 5, 12 }));
    // A negative root gives the no-chord value whatever the type fields hold.
    EXPECT_TRUE (QuorvaneV2::toClassicChord (chordOf (-1, 0, 16)).isNoChord());
}

TEST (ChordEngine, MelodyAnalysisWeightsAndLongNotes)
{
    Engine e;
    HarmonyNoteList list = melodyOf ({ 60, 62, 64, 65 });
    const float onsets[] = { 0.0f, 1.0f, 2.0f, 4.0f };
    const float ends[] = { 0.9f, 1.5f, 2.2f, 5.0f };
    for (size_t i = 0; i < 4; ++i)
    {
        list.notes[i].onset = onsets[i];
        list.notes[i].end = ends[i];
    }
    // Onsets 0, 1, 2 and 4 give gaps of 1, 1 and 2; note 1 lasts 0.5 with a gap of 1, exactly
    // twice its length, so its weight is the full gap. Sorted, the weights are 0.2, 1, 1, 1, and
    // the two middle values give a median of 1.
    ASSERT_EQ (e->setMelody (list, 0), 0);
    const auto& a = e->getAnalysis();
    EXPECT_EQ (a.interOnset, (std::vector<float> { 1.0f, 1.0f, 2.0f, 1.0f }));
    // Note 2 is followed by a rest longer than itself: it weighs its own 0.2 s.
    EXPECT_FLOAT_EQ (a.weight[2], 2.2f - 2.0f);
    EXPECT_FLOAT_EQ (a.weight[1], 1.0f);  // exactly twice its duration still counts in full
    EXPECT_FLOAT_EQ (a.medianWeight, 1.0f);
    // A note counts as long when its weight reaches the median: 0.2 falls short of 1.0, while the
    // other three weights equal it.
    EXPECT_EQ (a.longNote, (std::vector<std::int32_t> { 1, 1, 0, 1 }));
    // The span runs from the first onset, 0, to the last end, 5.0; the four inter-onset values 1,
    // 1, 2 and 1 average to 1.25.
    EXPECT_FLOAT_EQ (a.span, 5.0f);
    EXPECT_FLOAT_EQ (a.meanInterOnset, 1.25f);
    EXPECT_EQ (a.functionGroup, (std::vector<std::int32_t> (4, 0)));

    // An odd count takes the middle weight.
    ASSERT_EQ (e->setMelody (melodyOf ({ 60, 62, 64 }, 1.0f), 0), 0);
    EXPECT_FLOAT_EQ (e->getAnalysis().medianWeight, 1.0f);
    EXPECT_EQ (e->getAnalysis().longNote, (std::vector<std::int32_t> { 1, 1, 0 }));
}

TEST (ChordEngine, ChordListFollowsNoteCountOrForce)
{
    Engine e;
    // A melody of a new length builds one chord per note, each chosen by the engine and marked
    // with inversion -1.
    ASSERT_EQ (e->setMelody (melodyOf ({ 60, 64, 67 }), 0), 0);
    ASSERT_EQ (e->getNumChords(), 3);
    for (int i = 0; i < 3; ++i)
    {
        ChordList* chords = nullptr;
        e->getChords (&chords);
        EXPECT_EQ ((*chords)[static_cast<size_t> (i)].Inversion, -1);
    }

    const ChordDescriptor mine = chordOf (5, 0, 16, 2, "mine");
    ASSERT_EQ (e->setChord (1, mine), 0);

    // Same count, no force: the chords stay.
    ASSERT_EQ (e->setMelody (melodyOf ({ 62, 65, 69 }), 0), 0);
    // getChords hands out a pointer into the engine's own list, so later checks through this same
    // pointer see each rebuild.
    ChordList* chords = nullptr;
    ASSERT_EQ (e->getChords (&chords), 0);
    EXPECT_EQ ((*chords)[1].ChordString, "mine");
    EXPECT_EQ ((*chords)[1].Inversion, 2);

    // Force: every chord comes from the engine's own choice again.
    ASSERT_EQ (e->setMelody (melodyOf ({ 62, 65, 69 }), 1), 0);
    // With force set, the user chord at index 1 is replaced even though the note count has not
    // changed.
    EXPECT_NE ((*chords)[1].ChordString, "mine");
    EXPECT_EQ ((*chords)[1].Inversion, -1);

    // Another count rebuilds as well.
    e->setChord (0, mine);
    // A fourth note changes the count, so the list is rebuilt even without force, and index 0
    // loses the user chord.
    ASSERT_EQ (e->setMelody (melodyOf ({ 62, 65, 69, 71 }), 0), 0);
    EXPECT_EQ (e->getNumChords(), 4);
    EXPECT_NE ((*chords)[0].ChordString, "mine");
}

TEST (ChordEngine, PrepareVoicesCopiesTheMelodySilenced)
{
    Engine e;
    const HarmonyNoteList list = melodyOf ({ 60, 62, 64, 65, 67 });
    ASSERT_EQ (e->setMelody (list, 0), 0);
    const VoiceRows* rows = nullptr;
    ASSERT_EQ (e->getVoices (&rows), 0);
    // Every row is a copy of the melody with each pitch set to -1, while onset, end, level, tag
    // and further are kept.
    for (const HarmonyNoteList& row : *rows)
    {
        ASSERT_EQ (row.count(), 5);
        EXPECT_EQ (row.further, list.further);
        for (size_t j = 0; j < 5; ++j)
        {
            EXPECT_EQ (row.notes[j].pitch, -1);
            EXPECT_EQ (row.notes[j].onset, list.notes[j].onset);
            EXPECT_EQ (row.notes[j].end, list.notes[j].end);
            EXPECT_EQ (row.notes[j].level, list.notes[j].level);
            EXPECT_EQ (row.notes[j].tag, list.notes[j].tag);
        }
    }
    // After setMelody, getChosen already holds one voicing candidate per note.
    EXPECT_EQ (e->getChosen().size(), 5u);
}

TEST (ChordEngine, PerStyleResultsLandInTheirRows)
{
    struct Case
    {
        const char* name;
        int mode;
        ModeParameters parameters;
        std::vector<int> melody;
        std::vector<std::vector<int>> rows;  // rows 0-3
    };
    ModeParameters parallel;
    parallel.parallelVoices = { { { 0, 1 }, { 2, 1 }, { 2, -1 }, { 7, 1 } } };
    ModeParameters below;
    below.interval = 5;
    below.direction = -1;
    const Case cases[] = {
        { "block chords", kModeBlockChords, subMode (0), { 72, 74 },
          { { 64, 65 }, { 69, 71 }, { 67, 68 }, { 72, 74 } } },
        { "parallel", kModeParallel, parallel, { 64, 65 },
          { { 76, 77 }, { 67, 69 }, { 60, 62 }, { 64, 65 } } },
        { "organum", kModeOrganum, subMode (4), { 60, 62 },
          { { -1, -1 }, { 72, 74 }, { -1, -1 }, { 60, 62 } } },
        { "fauxbourdon", kModeFauxbourdon, subMode (1), { 65 },
          { { -1 }, { 70 }, { 62 }, { 65 } } },
        { "interval below", kModeInterval, below, { 60 },
          { { 55 }, { 60 }, { 60 }, { 60 } } },
    };
    for (const Case& c : cases)
    {
        Engine e;
        // Input quantizing is off for every case, and output quantizing stays on only for organum.
        // For example, interval 5 with direction -1 turns melody 60 into 55 in row 0.
        e->setQuantizeInput (0);
        e->setQuantizeOutput (c.mode == kModeOrganum ? 1 : 0);
        ASSERT_EQ (e->setMelody (melodyOf (c.melody), 0), 0) << c.name;
        useMode (*e, c.mode, c.parameters);
        ASSERT_EQ (e->harmonize(), 0) << c.name;
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ (rowPitches (*e, row), c.rows[static_cast<size_t> (row)]) << c.name << " row " << row;
        // None of these styles marks a chosen candidate as applied.
        for (const VoicingCandidate& chosen : e->getChosen())
            EXPECT_FALSE (chosen.applied) << c.name;
    }
}

TEST (ChordEngine, OrganumOctavesAreTwelveSemitonesInEveryScale)
{
    // With the output quantized, the octave variants (4 above, 5 below) used seven scale
    // steps, which in a five-note scale is more than an octave (F pentatonic major: 65 went
    // to 81 and 48). The other variants keep their scale steps.
    struct Case
    {
        int root, scale, variant;
        std::vector<int> melody, voice;
    };
    const Case cases[] = {
        { 5, 11, 4, { 65, 67, 69, 72 }, { 77, 79, 81, 84 } },
        { 5, 11, 5, { 65, 67, 69, 72 }, { 53, 55, 57, 60 } },
        { 9, 12, 4, { 69, 72, 74, 76 }, { 81, 84, 86, 88 } },
        { 9, 12, 5, { 69, 72, 74, 76 }, { 57, 60, 62, 64 } },
        { 0, 10, 4, { 60, 62, 64 }, { 72, 74, 76 } },
        { 0, 0, 5, { 60, 62, 64 }, { 48, 50, 52 } },
        // Fourths and fifths stay in pentatonic steps.
        { 5, 11, 0, { 65, 67 }, { 72, 74 } },
        { 5, 11, 3, { 65, 67 }, { 55, 57 } },
    };
    // Input and output use the same scale and both are quantized, so the cases differ only in the
    // scale's note count. Variants 4 and 5 move each melody note by exactly 12 semitones, as in 65
    // going to 77 and to 53.
    for (const Case& c : cases)
    {
        Engine e;
        e->setRootNote (c.root);
        e->setInputScale (c.scale);
        e->setOutputScale (c.scale);
        e->setQuantizeInput (1);
        e->setQuantizeOutput (1);
        ASSERT_EQ (e->setMelody (melodyOf (c.melody), 0), 0);
        useMode (*e, kModeOrganum, subMode (c.variant));
        ASSERT_EQ (e->harmonize(), 0);
        // Row 3 holds the melody unchanged, and row 1 holds the organum voice.
        EXPECT_EQ (rowPitches (*e, 3), c.melody) << "scale " << c.scale << " variant " << c.variant;
        EXPECT_EQ (rowPitches (*e, 1), c.voice) << "scale " << c.scale << " variant " << c.variant;
    }
}

TEST (ChordEngine, HarmonyVoicesStayInTheMidiRangeInEveryMode)
{
    // Melody notes at both ends of the range; the melody row keeps them, every harmony voice
    // is a MIDI note or -1.
    HarmonyNoteList melody;
    const int pitches[] = { 0, 127, 126 };
    for (int i = 0; i < 3; ++i)
        melody.notes.push_back (HarmonyNote { pitches[i], static_cast<float> (i), static_cast<float> (i + 1), 0.0f, 0, 0 });
    ModeParameters p;
    p.voicesAbove = 1;
    p.parallelVoices = { { { 0, 1 }, { 2, 1 }, { 5, 1 }, { 2, -1 } } };
    p.interval = 7;
    p.direction = -1;
    const int modes[] = { kModeFourVoiced, kModeThreeVoiced, kModeTwoVoiced, kModeParallel, kModeBlockChords,
                          kModeFauxbourdon, kModeOrganum, kModeChordRules, kModeInterval };
    for (int mode : modes)
    {
        Engine e;
        e->setHarmonizationMode (mode);
        ASSERT_EQ (e->setModeParameters (p), 0) << mode;
        ASSERT_EQ (e->setMelody (melody, 1), 0) << mode;
        ChordList* chords = nullptr;
        e->getChords (&chords);
        (*chords)[0].Root = -1;
        // The first chord's root was set to -1 through the engine's list, which makes harmonize
        // derive the chords itself, as the chord-choice test shows.
        ASSERT_EQ (e->harmonize(), 0) << mode;
        // Only the chord-rule mode uses the configurable melody row; the other modes listed here
        // write the melody into row 3.
        const int melodyRow = mode == kModeChordRules ? e->getMelodyRow() : 3;
        EXPECT_EQ (rowPitches (*e, melodyRow)[0], 0) << mode;
        EXPECT_EQ (rowPitches (*e, melodyRow)[1], 127) << mode;
        int moved = 0;
        for (int row = 0; row < 4; ++row)
        {
            if (row == melodyRow)
                continue;
            const auto voices = rowPitches (*e, row);
            for (size_t i = 0; i < voices.size(); ++i)
            {
                EXPECT_TRUE (voices[i] == -1 || (voices[i] >= 0 && voices[i] <= 127))
                    << "mode " << mode << " row " << row << " note " << i << ": " << voices[i];
                // In the chord-rule mode the chosen candidate keeps the voice as the rules
                // made it: the row holds it moved by whole octaves, or unchanged.
                if (mode == kModeChordRules)
                {
                    const int made = e->getChosen()[i].voices[static_cast<size_t> (row)];
                    // In C++ a remainder keeps the sign of the dividend, and any multiple of 12,
                    // such as -24, leaves remainder 0, so this check holds for shifts in either
                    // direction.
                    EXPECT_EQ ((voices[i] - made) % 12, 0) << "row " << row << " note " << i;
                    EXPECT_TRUE (voices[i] == made || made < 0 || made > 127) << "row " << row << " note " << i;
                    moved += voices[i] != made ? 1 : 0;
                }
            }
        }
        if (mode == kModeChordRules)
        {
            EXPECT_GT (moved, 0) << "the rules reach below 0 for a melody at 0";
        }
    }
}

TEST (ChordEngine, GivenChordsAreConvertedAndNamed)
{
    Engine e;
    ASSERT_EQ (e->setMelody (melodyOf ({ 67, 69, 72 }), 0), 0);
    ASSERT_EQ (e->setChord (0, chordOf (7, 5, 11, 2, "user")), 0);
    ASSERT_EQ (e->setChord (1, chordOf (21, 1, 16, 0, "user")), 0);  // A minor, root unreduced
    ASSERT_EQ (e->setChord (2, chordOf (0, 0, 16, 0, "user")), 0);
    // Block-chord variant 0 lets harmonize run. The user chords pass through the classic form and
    // back, which renames them and resets their inversion: root 21 becomes 9 named "a", and root 0
    // with triad 0 becomes "C".
    useMode (*e, kModeBlockChords, subMode (0));
    ASSERT_EQ (e->harmonize(), 0);

    ChordList* chords = nullptr;
    ASSERT_EQ (e->getChords (&chords), 0);
    EXPECT_EQ ((*chords)[0].Root, 7);
    EXPECT_EQ ((*chords)[0].TriadType, 5);
    EXPECT_EQ ((*chords)[0].FourVoicedType, 11);
    EXPECT_EQ ((*chords)[0].ChordString, "G 7");
    EXPECT_EQ ((*chords)[0].Inversion, -1);
    EXPECT_EQ ((*chords)[1].Root, 9);
    EXPECT_EQ ((*chords)[1].ChordString, "a");
    EXPECT_EQ ((*chords)[2].ChordString, "C");
}

TEST (ChordEngine, MissingChordsComeFromTheEnginesOwnChoice)
{
    const HarmonyNoteList list = melodyOf ({ 60, 65, 67, 72 });
    Engine reference;
    // The forced reference engine holds the engine's own choice for this melody, which is what the
    // partly given list must fall back to.
    reference->setMelody (list, 1);
    ChordList* own = nullptr;
    reference->getChords (&own);

    // A chord list shorter than the melody with a set first root.
    Engine e;
    e->setMelody (list, 0);
    useMode (*e, kModeBlockChords, subMode (0));
    // setNumChords(1) shrinks the list to one entry. harmonize later grows it to the note count,
    // 4, and fills entries 1 to 3 from the engine's own choice.
    ASSERT_EQ (e->setNumChords (1), 0);
    ASSERT_EQ (e->setChord (0, chordOf (7, 5, 11)), 0);
    ASSERT_EQ (e->harmonize(), 0);
    ChordList* chords = nullptr;
    e->getChords (&chords);
    ASSERT_EQ (chords->size(), 4u);
    EXPECT_EQ ((*chords)[0].ChordString, "G 7");
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ ((*chords)[i].Root, (*own)[i].Root) << i;
        EXPECT_EQ ((*chords)[i].TriadType, (*own)[i].TriadType) << i;
        EXPECT_EQ ((*chords)[i].FourVoicedType, (*own)[i].FourVoicedType) << i;
    }
    // The melody row is the same whichever chords were used.
    EXPECT_EQ (rowPitches (*e, 3), (std::vector<int> { 60, 65, 67, 72 }));

    // A first root of -1 (set through the list the engine hands out) derives every chord again.
    (*chords)[0].Root = -1;
    ASSERT_EQ (e->harmonize(), 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ ((*chords)[i].ChordString, (*own)[i].ChordString) << i;

    // An empty chord list counts as no chords at all.
    ASSERT_EQ (e->setNumChords (0), 0);
    ASSERT_EQ (e->harmonize(), 0);
    // After setNumChords(0), harmonize rebuilds four chords again, and they are visible through
    // the pointer obtained earlier.
    EXPECT_EQ (chords->size(), 4u);
}

TEST (ChordEngine, GettersFollowTheMode)
{
    Engine e;
    // Root, output scale and output quantizing set in the three-voiced mode stay visible after
    // switching to the chord-rule mode, and they are mirrored into the classic engine.
    e->setHarmonizationMode (kModeThreeVoiced);
    e->setRootNote (5);
    e->setOutputScale (3);
    EXPECT_EQ (e->getRootNote(), 5);
    EXPECT_EQ (e->getClassicEngine().getRootNote(), 5);
    EXPECT_EQ (e->getOutputScale(), 3);
    e->setQuantizeOutput (0);
    EXPECT_EQ (e->getQuantizeOutput(), 0);
    EXPECT_EQ (e->getClassicEngine().getQuantizeOutput(), 0);
    e->setHarmonizationMode (kModeChordRules);
    EXPECT_EQ (e->getRootNote(), 5);
    EXPECT_EQ (e->getOutputScale(), 3);
}

TEST (ChordEngine, ModeParametersAreCopiedAndAppliedOnlyInChordRuleMode)
{
    Engine e;
    ModeParameters p;
    p.melodyRow = 1;
    p.ruleOption = 0;

    // Set while another mode is active: stored, never applied, even after switching to 7.
    e->setHarmonizationMode (kModeFourVoiced);
    ASSERT_EQ (e->setModeParameters (p), 0);
    e->setHarmonizationMode (kModeChordRules);
    EXPECT_EQ (e->getMelodyRow(), 3);
    EXPECT_EQ (e->getClassicEngine().getVoicesAbove(), 0);
    ModeParameters stored;
    e->getModeParameters (&stored);
    EXPECT_EQ (stored.melodyRow, 1);

    // In mode 7 it takes effect at once, and later changes to the caller's copy do not.
    ASSERT_EQ (e->setModeParameters (p), 0);
    p.melodyRow = 2;
    EXPECT_EQ (e->getMelodyRow(), 1);
    // Melody row 1 leaves two rows above it, so voicesAbove becomes 2, where the default row 3
    // gave 0.
    EXPECT_EQ (e->getClassicEngine().getVoicesAbove(), 2);

    // A melody row outside the four rows is refused in mode 7.
    p.melodyRow = 4;
    EXPECT_EQ (e->setModeParameters (p), 5000003);
    p.melodyRow = -1;
    EXPECT_EQ (e->setModeParameters (p), 5000003);
    // The refused calls keep the last accepted row, 1.
    EXPECT_EQ (e->getMelodyRow(), 1);
}

TEST (ChordEngine, RowAndNoteIndicesAreChecked)
{
    Engine e;
    e->setMelody (melodyOf ({ 60, 62, 64 }), 0);
    HarmonyNote note;
    note.pitch = 70;
    note.tag = 5;

    struct Case { int row, index; };
    // For this three-note melody, rows 0 to 3 and note indices 0 to 2 are valid; each case breaks
    // exactly one of these bounds.
    const Case bad[] = { { 4, 0 }, { -1, 0 }, { 0, 3 }, { 0, -1 }, { 3, 100 } };
    for (const Case& c : bad)
    {
        EXPECT_EQ (e->setVoiceNote (note, c.row, c.index), 5000003) << c.row << "/" << c.index;
        EXPECT_EQ (e->setVoiceNoteTag (9, c.row, c.index), 5000003) << c.row << "/" << c.index;
    }
    // setChord accepts only indices below getNumChords, which is 3 here.
    EXPECT_EQ (e->setChord (3, chordOf (0, 0, 16)), 5000003);
    EXPECT_EQ (e->setChord (-1, chordOf (0, 0, 16)), 5000003);
    // A negative count is refused, and the list keeps its 3 entries.
    EXPECT_EQ (e->setNumChords (-2), 5000003);
    EXPECT_EQ (e->getNumChords(), 3);

    // Row 3 is the melody row: the melody copy follows it, other rows leave it alone.
    ASSERT_EQ (e->setVoiceNote (note, 3, 1), 0);
    EXPECT_EQ (e->getMelody().notes[1].pitch, 70);
    ASSERT_EQ (e->setVoiceNoteTag (42, 3, 2), 0);
    EXPECT_EQ (e->getMelody().notes[2].tag, 42);
    // Writing to row 0 changes only that row: its first note takes pitch 70 while the melody keeps
    // 60.
    ASSERT_EQ (e->setVoiceNote (note, 0, 0), 0);
    EXPECT_EQ (e->getMelody().notes[0].pitch, 60);
    EXPECT_EQ (rowPitches (*e, 0), (std::vector<int> { 70, -1, -1 }));
}

TEST (ChordEngine, EmptyMelody)
{
    // For each mode from 0 to 8, an empty melody set after a two-note one clears the chord list
    // and the analysis to zero, and harmonize still succeeds with four empty rows.
    for (int mode = 0; mode <= 8; ++mode)
    {
        Engine e;
        e->setMelody (melodyOf ({ 60, 62 }), 0);
        e->setHarmonizationMode (mode);
        ASSERT_EQ (e->setMelody (HarmonyNoteList {}, 0), 0) << mode;
        EXPECT_EQ (e->getNumChords(), 0) << mode;
        EXPECT_EQ (e->getAnalysis().span, 0.0f);
        EXPECT_EQ (e->getAnalysis().meanInterOnset, 0.0f);
        EXPECT_EQ (e->harmonize(), 0) << mode;
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE (rowPitches (*e, row).empty()) << mode;
    }
}

TEST (ChordEngine, RefusedVariantLeavesRowsAlone)
{
    Engine e;
    e->setMelody (melodyOf ({ 60, 62 }), 0);
    // Variant 9 is refused for block chords, so harmonize returns the refusal value and the rows
    // keep the -1 pitches that setMelody prepared.
    useMode (*e, kModeBlockChords, subMode (9));
    EXPECT_EQ (e->harmonize(), 5000003);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (rowPitches (*e, row), (std::vector<int> { -1, -1 }));
}

TEST (ChordEngine, FreeBlockChordsRepeatForEnginesMadeAlike)
{
    const HarmonyNoteList list = melodyOf ({ 60, 62, 64, 65, 67, 69, 71, 72, 74, 76 });
    // For variants 6 to 8, two engines made alike and given the same melody must produce identical
    // rows, so the result depends only on construction and input.
    for (int variant = 6; variant <= 8; ++variant)
    {
        Engine a, b;
        // Both engines receive the same calls in the same order through their non-owning self
        // pointers.
        for (CQuorvaneV2* e : { a.self, b.self })
        {
            e->setMelody (list, 0);
            useMode (*e, kModeBlockChords, subMode (variant));
            ASSERT_EQ (e->harmonize(), 0);
        }
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ (rowPitches (*a, row), rowPitches (*b, row)) << variant << " row " << row;
    }
}
