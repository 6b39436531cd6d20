/*
 * Tests the per-style harmony engine, created and destroyed through its factory. They cover fixed
 * voicings in C major for the block chord, organum, parallel, fauxbourdon and interval operations,
 * and melody quantization between scales. They check that bad arguments are refused with 5000003
 * and change nothing, and how a style change carries the count of voices above. They also check
 * the score cube bounds per style, chord identification and the determinism of the free block
 * chord variants. Most cases build a fresh engine so that settings from one case cannot leak into
 * the next.
 */
#include "dsp/harmony/Quorvane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

using namespace QuorvaneClassic;

namespace
{
// Lets unique_ptr release the engine through CQuorvane::destroy, pairing with CQuorvane::create,
// instead of plain delete.
struct EngineDeleter
{
    void operator() (CQuorvane* e) const { CQuorvane::destroy (e); }
};
using EnginePtr = std::unique_ptr<CQuorvane, EngineDeleter>;

// A nonzero code from create marks the test failed but does not stop it, so the pointer is
// returned as create left it; it starts as nullptr.
EnginePtr makeEngine()
{
    CQuorvane* e = nullptr;
    EXPECT_EQ (CQuorvane::create (e), 0);
    return EnginePtr (e);
}

// No voicing in these tests produces -99, unlike the -1 used for unused voices, so this sentinel
// shows whether a call wrote any slot at all.
constexpr ClassicVoicing kUntouched { { -99, -99, -99, -99 } };
} // namespace

// Each case sets only the quantize flags on a default engine, so scale, root and style stay at
// their defaults, then compares all four slots; slot 0 always holds the melody note.
TEST (PerStyleEngine, VoicingsInCMajor)
{
    struct Case
    {
        std::string name;
        int quantizeIn, quantizeOut;
        std::function<int (CQuorvane&, ClassicVoicing*)> voice;
        ClassicVoicing expected;
    };
    // These four codes fill slots 0 to 3. Traced on E4 (64) in C major, 0 keeps 64, 2 scale steps
    // up gives G4 (67), 2 down gives C4 (60) and 7 up gives E5 (76).
    const std::int32_t parallel[4] = { 0, 2, -2, 7 };
    const Case cases[] = {
        { "block 0 on C5", 0, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (72, 72, v, 0); }, { { 72, 69, 67, 64 } } },
        { "block 0 on D5", 0, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (74, 74, v, 0); }, { { 74, 71, 68, 65 } } },
        { "block 1 C5 to F", 0, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (72, 65, v, 1); }, { { 72, 70, 67, 64 } } },
        { "block 1 C5 held", 0, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (72, 72, v, 1); }, { { 72, 69, 67, 64 } } },
        { "block 3 B to C", 0, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (71, 72, v, 3); }, { { 71, 67, 65, 59 } } },
        { "block 4 on E", 0, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (64, 64, v, 4); }, { { 64, 57, 55, 48 } } },
        { "organum 4 off", 1, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceOrganum (60, v, 4); }, { { 60, 72, -1, -1 } } },
        { "organum 6 off", 1, 0, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceOrganum (61, v, 6); }, { { 61, 54, 66, -1 } } },
        { "organum 0 on", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceOrganum (64, v, 0); }, { { 64, 69, -1, -1 } } },
        { "organum 5 on", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceOrganum (64, v, 5); }, { { 64, 52, -1, -1 } } },
        { "parallel on E4", 1, 1, [&] (CQuorvane& e, ClassicVoicing* v) { return e.voiceParallel (64, v, parallel); }, { { 64, 67, 60, 76 } } },
        { "fauxbourdon 1 on F4", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceFauxbourdon (65, v, 1); }, { { 65, 70, 62, -1 } } },
        { "fauxbourdon 1 on E4", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceFauxbourdon (64, v, 1); }, { { 64, 69, 60, -1 } } },
        { "fauxbourdon 3 on F4", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceFauxbourdon (65, v, 3); }, { { 65, 60, 57, -1 } } },
        { "fauxbourdon 3 on B4", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceFauxbourdon (71, v, 3); }, { { 71, 66, 62, -1 } } },
        { "interval below", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceInterval (61, v, 4, kIntervalBelow); }, { { 61, 61, 61, 57 } } },
        { "interval above", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceInterval (60, v, 7, kIntervalAbove); }, { { 60, 60, 60, 67 } } },
        { "interval none", 1, 1, [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceInterval (60, v, 0, kIntervalNone); }, { { 60, 60, 60, 60 } } },
    };
    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        engine->setQuantizeInput (c.quantizeIn);
        engine->setQuantizeOutput (c.quantizeOut);
        // Starting from the sentinel, a slot the operation leaves alone would show -99 rather than
        // pass by chance against a zeroed voicing.
        ClassicVoicing v = kUntouched;
        EXPECT_EQ (c.voice (*engine, &v), 0) << c.name;
        EXPECT_EQ (v, c.expected) << c.name;
    }
}

TEST (PerStyleEngine, MelodyQuantization)
{
    // Scale indices as the comments below use them: 0 major, 1 dorian, 10 whole tone, 11 major
    // pentatonic, 12 minor pentatonic, 13 chromatic.
    struct Case { int inScale, outScale, quantizeIn, quantizeOut, pitch, expected; };
    const Case cases[] = {
        // C major into C major pentatonic: F has no F# to go to and falls to E; B rises to C.
        { 0, 11, 1, 1, 65, 64 }, { 0, 11, 1, 1, 71, 72 }, { 0, 11, 1, 1, 77, 76 },
        { 0, 11, 1, 1, 60, 60 }, { 0, 11, 1, 1, 62, 62 }, { 0, 11, 1, 1, 64, 64 },
        { 0, 11, 1, 1, 67, 67 }, { 0, 11, 1, 1, 69, 69 },
        // Between two output notes at the same distance the one above wins: C major into
        // whole tone raises F, G, A and B; into C minor pentatonic E goes to F, not E flat,
        // and B to C, not B flat.
        { 0, 10, 1, 1, 65, 66 }, { 0, 10, 1, 1, 67, 68 }, { 0, 10, 1, 1, 69, 70 }, { 0, 10, 1, 1, 71, 72 },
        { 0, 12, 1, 1, 64, 65 }, { 0, 12, 1, 1, 71, 72 }, { 0, 12, 1, 1, 62, 63 },
        // Equal note counts map degree to degree: major into dorian lowers E and B.
        { 0, 1, 1, 1, 64, 63 }, { 0, 1, 1, 1, 71, 70 }, { 0, 1, 1, 1, 62, 62 },
        // A note outside the input scale goes to the nearer neighbour, down on a tie.
        { 0, 0, 1, 0, 61, 60 }, { 0, 0, 1, 0, 66, 65 }, { 7, 7, 1, 0, 70, 71 },
        // Nothing moves with both flags off, and a chromatic output maps nothing.
        { 0, 11, 0, 0, 65, 65 }, { 0, 13, 1, 1, 65, 65 },
    };
    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        engine->setInputScale (c.inScale);
        engine->setOutputScale (c.outScale);
        engine->setQuantizeInput (c.quantizeIn);
        engine->setQuantizeOutput (c.quantizeOut);
        // Each case uses a fresh engine, so root stays 0 and only the two scales and two flags
        // vary.
        EXPECT_EQ (engine->quantizeMelody (c.pitch), c.expected)
            << c.inScale << "->" << c.outScale << " pitch " << c.pitch;
    }

    // The map follows the root: D major into D major pentatonic moves G to F#.
    auto engine = makeEngine();
    // Input scale stays at 0, now read from root D. C#5 (73) lies 1 semitone below D and 3 above
    // B, the pentatonic neighbours, so it rises to 74.
    engine->setRootNote (2);
    engine->setOutputScale (11);
    EXPECT_EQ (engine->quantizeMelody (67), 66);
    EXPECT_EQ (engine->quantizeMelody (73), 74);
}

// The getters are read before any refused call, and defaults are checked by value afterwards, so a
// setter that changed state and then failed would be caught.
TEST (PerStyleEngine, RefusedArgumentsChangeNothing)
{
    auto engine = makeEngine();
    const int voices = engine->getHarmonyVoices();
    const int above = engine->getVoicesAbove();
    const int capacity = engine->getCapacity();

    EXPECT_EQ (engine->setVoicesAbove (4), 5000003);
    EXPECT_EQ (engine->setVoicesAbove (-1), 5000003);
    EXPECT_EQ (engine->setSpread (1.5f), 5000003);
    EXPECT_EQ (engine->setSpread (-0.1f), 5000003);
    // NaN fails every ordered comparison, so the range check must refuse it explicitly rather than
    // only reject values outside 0 to 1.
    EXPECT_EQ (engine->setSpread (std::numeric_limits<float>::quiet_NaN()), 5000003);
    EXPECT_EQ (engine->setStyle (4), 5000003);
    EXPECT_EQ (engine->setStyle (-1), 5000003);
    // 14 is refused while 13 serves as the chromatic scale elsewhere, so 13 is the highest scale
    // index accepted.
    EXPECT_EQ (engine->setInputScale (14), 5000003);
    EXPECT_EQ (engine->setOutputScale (-1), 5000003);

    EXPECT_EQ (engine->getHarmonyVoices(), voices);
    EXPECT_EQ (engine->getVoicesAbove(), above);
    EXPECT_EQ (engine->getCapacity(), capacity);
    EXPECT_FLOAT_EQ (engine->getSpread(), 0.5f);
    EXPECT_EQ (engine->getStyle(), kStyleFourVoices);
    EXPECT_EQ (engine->getInputScale(), 0);
    EXPECT_EQ (engine->getOutputScale(), 0);

    const std::int32_t codes[4] = { 0, 2, 4, 7 };
    struct Call { std::string name; std::function<int (CQuorvane&, ClassicVoicing*)> call; };
    const Call calls[] = {
        { "block 9", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (60, 60, v, 9); } },
        { "block -1", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceBlockChord (60, 60, v, -1); } },
        { "fauxbourdon 4", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceFauxbourdon (60, v, 4); } },
        { "fauxbourdon -1", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceFauxbourdon (60, v, -1); } },
        { "organum 7", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceOrganum (60, v, 7); } },
        { "organum -1", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceOrganum (60, v, -1); } },
        { "interval without direction", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceInterval (60, v, 3, kIntervalNone); } },
        { "interval direction 3", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceInterval (60, v, 3, 3); } },
        { "parallel without codes", [] (CQuorvane& e, ClassicVoicing* v) { return e.voiceParallel (60, v, nullptr); } },
    };
    // The sentinel surviving each refused call shows that arguments are checked before any slot is
    // written.
    for (const Call& c : calls)
    {
        ClassicVoicing v = kUntouched;
        EXPECT_EQ (c.call (*engine, &v), 5000003) << c.name;
        EXPECT_EQ (v, kUntouched) << c.name;
    }

    // A null voicing is refused by every operation.
    EXPECT_EQ (engine->voiceBlockChord (60, 60, nullptr, 0), 5000003);
    EXPECT_EQ (engine->voiceFauxbourdon (60, nullptr, 0), 5000003);
    EXPECT_EQ (engine->voiceOrganum (60, nullptr, 0), 5000003);
    EXPECT_EQ (engine->voiceInterval (60, nullptr, 0, 0), 5000003);
    EXPECT_EQ (engine->voiceParallel (60, nullptr, codes), 5000003);
    EXPECT_EQ (engine->voiceIntelligent (60, nullptr, ClassicChord {}), 5000003);

    // Organum refuses a variant past 6 whether or not the output is quantized.
    engine->setQuantizeOutput (0);
    // Fresh sentinel, since the earlier v was scoped to the loop body.
    ClassicVoicing v = kUntouched;
    EXPECT_EQ (engine->voiceOrganum (60, &v, 7), 5000003);
    EXPECT_EQ (v, kUntouched);
}

// Styles 0, 1 and 2 have 3, 2 and 1 harmony voices. Traced from style 0 with 2 above to style 2,
// one voice stays above; with 1 above it becomes 0. The other cases give the carrying rule for
// each pair of styles.
TEST (PerStyleEngine, StyleChangesCarryVoicesAbove)
{
    struct Case { int from, aboveBefore, to, aboveAfter; };
    const Case cases[] = {
        { 0, 0, 2, 0 }, { 0, 1, 2, 0 }, { 0, 2, 2, 1 }, { 0, 3, 2, 1 },
        { 1, 0, 2, 0 }, { 1, 1, 2, 1 }, { 1, 2, 2, 1 },
        { 2, 0, 1, 0 }, { 2, 1, 1, 2 },
        { 0, 0, 1, 1 }, { 0, 1, 1, 1 }, { 0, 2, 1, 1 }, { 0, 3, 1, 2 },
        { 2, 0, 0, 1 }, { 2, 1, 0, 2 },
        { 1, 0, 0, 1 }, { 1, 1, 0, 1 }, { 1, 2, 0, 2 },
        { 0, 2, 0, 2 }, { 1, 1, 1, 1 },
    };
    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        // The order matters: setVoicesAbove is checked against the voices of the style set just
        // before.
        ASSERT_EQ (engine->setStyle (c.from), 0);
        ASSERT_EQ (engine->setVoicesAbove (c.aboveBefore), 0);
        ASSERT_EQ (engine->setStyle (c.to), 0);
        EXPECT_EQ (engine->getVoicesAbove(), c.aboveAfter) << c.from << "/" << c.aboveBefore << "->" << c.to;
        EXPECT_EQ (engine->getHarmonyVoices(), 3 - c.to);
    }

    // The parallel style keeps the voices as they are.
    auto engine = makeEngine();
    // Style 1 with 2 above leaves both harmony voices above the melody, which the parallel style
    // then keeps unchanged.
    engine->setStyle (1);
    engine->setVoicesAbove (2);
    EXPECT_EQ (engine->setStyle (kStyleParallel), 0);
    EXPECT_EQ (engine->getStyle(), kStyleParallel);
    EXPECT_EQ (engine->getHarmonyVoices(), 2);
    EXPECT_EQ (engine->getVoicesAbove(), 2);
}

TEST (PerStyleEngine, ScoreCubeFollowsVoicesAndRange)
{
    // lowest and highest are semitone offsets from the melody; capacity is the cube's size per
    // axis, indexed as (i1 * capacity + i2) * capacity + i3.
    struct Case { int style, above, lowest, highest, capacity; };
    // Capacity follows the span of the range: 12 semitones give 5, 16 give 7, 24 give 9 and 28
    // give 11. Voices all below or all above shift the range to one side of 0.
    const Case cases[] = {
        { 0, 1, -16, 12, 11 }, { 0, 0, -16, 0, 7 },  { 1, 1, -12, 12, 9 }, { 2, 0, -12, 0, 5 },
        { 0, 2, -12, 16, 11 }, { 0, 3, 0, 16, 7 },   { 2, 1, 0, 12, 5 },   { 1, 2, 0, 16, 7 },
        { 1, 0, -16, 0, 7 },
    };
    for (const Case& c : cases)
    {
        auto engine = makeEngine();
        ASSERT_EQ (engine->setStyle (c.style), 0);
        ASSERT_EQ (engine->setVoicesAbove (c.above), 0);
        EXPECT_EQ (engine->getLowestOffset(), c.lowest) << c.style << "/" << c.above;
        EXPECT_EQ (engine->getHighestOffset(), c.highest) << c.style << "/" << c.above;
        EXPECT_EQ (engine->getCapacity(), c.capacity) << c.style << "/" << c.above;
    }
}

TEST (PerStyleEngine, IdentifyChordOfNotes)
{
    struct Case { std::array<std::int32_t, 4> pitches; ClassicChord expected; };
    const Case cases[] = {
        { { { 67, 71, 62, 65 } }, { 7, 4, kClassicNoTriad, kClassicDominantSeventh } },
        { { { 64, 60, 67, -1 } }, { 0, 3, kClassicMajor, kClassicNoFourNote } },
        { { { 60, 72, -1, -1 } }, { 0, 1, kClassicNoTriad, kClassicNoFourNote } },
        { { { 69, 72, 76, 81 } }, { 9, 3, kClassicMinor, kClassicNoFourNote } },
        { { { 71, 62, 65, 69 } }, { 11, 4, kClassicNoTriad, kClassicHalfDiminished } },
        { { { 59, 62, 65, 68 } }, { 2, 4, kClassicNoTriad, kClassicDiminishedSeventh } },  // stacks from D
        { { { 60, 64, 67, 71 } }, { 0, 4, kClassicNoTriad, kClassicMajorSeventh } },
        { { { 60, 62, 67, -1 } }, { 0, 3, kClassicOtherTriad, kClassicNoFourNote } },  // C-D-G
    };
    // One engine serves every case, so identification must not depend on earlier calls.
    auto engine = makeEngine();
    for (const Case& c : cases)
    {
        ClassicChord chord;
        // Root is preset to -5, a value no case expects, so a call that left root alone would
        // fail.
        chord.root = -5;
        // Four pitches are always passed; -1 marks an unused slot. Octaves fold, so 60 with 72
        // counts as one note, and 69 72 76 81 counts as three.
        ASSERT_EQ (engine->identifyChordOfNotes (&chord, c.pitches.data()), 0);
        EXPECT_EQ (chord.root, c.expected.root) << c.pitches[0];
        EXPECT_EQ (chord.noteCount, c.expected.noteCount) << c.pitches[0];
        EXPECT_EQ (chord.triadCode, c.expected.triadCode) << c.pitches[0];
        EXPECT_EQ (chord.fourNoteCode, c.expected.fourNoteCode) << c.pitches[0];
    }
}

// Variants 6 to 8 each pick one of two shapes per call; two engines stepping in lockstep must
// agree on all 32 calls, so any choice sequence starts alike in each engine.
TEST (PerStyleEngine, FreeBlockChordsAreDeterministicPerEngine)
{
    for (int variant = 6; variant <= 8; ++variant)
    {
        auto a = makeEngine();
        auto b = makeEngine();
        std::set<ClassicVoicing> shapes;
        for (int k = 0; k < 32; ++k)
        {
            ClassicVoicing va {}, vb {};
            ASSERT_EQ (a->voiceBlockChord (72, 72, &va, variant), 0);
            ASSERT_EQ (b->voiceBlockChord (72, 72, &vb, variant), 0);
            EXPECT_EQ (va, vb) << variant << " call " << k;
            // Collecting shapes shows the variant really alternates within 32 calls, not just that
            // both engines repeat one shape.
            shapes.insert (va);
        }
        // Both shapes of the variant turn up.
        EXPECT_EQ (shapes.size(), 2u) << variant;
    }

    // Drawing in one engine leaves another's sequence alone.
    auto a = makeEngine();
    auto b = makeEngine();
    ClassicVoicing first {}, other {}, again {};
    // Engine a draws six times in all before b draws once; b's first shape still equals a's first,
    // so the sequence is held per engine, not shared.
    a->voiceBlockChord (72, 72, &first, 6);
    for (int k = 0; k < 5; ++k)
        a->voiceBlockChord (72, 72, &other, 6);
    b->voiceBlockChord (72, 72, &again, 6);
    EXPECT_EQ (first, again);
}
