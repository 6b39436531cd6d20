// The pitch analysis' interface, its state block and the stages, on hand-made marks.
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CTRELLANPitchAnalysisIf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Every analysis here is created at this rate with one channel, so a mark spacing of 441 samples
// is 10 ms, and periodOf and the expected pitches all derive from it.
constexpr float kRate = 44100.0f;

// Owns one mark store and one analysis bound to it for a test's lifetime; a failed create in the
// constructor is reported through EXPECT_EQ but does not stop the test.
struct Analysis
{
    CPitchMarksIf* marks = nullptr;
    CTRELLANPitchAnalysisIf* analysis = nullptr;

    Analysis()
    {
        CPitchMarksIf::create (&marks);
        EXPECT_EQ (CTRELLANPitchAnalysisIf::create (&analysis, marks, kRate, 1), 0);
    }
    ~Analysis()
    {
        // The analysis goes first because it was created with a pointer to the store.
        CTRELLANPitchAnalysisIf::destroy (&analysis);
        CPitchMarksIf::destroy (&marks);
    }

    // Reserving room for one mark first lets setMarks take any count, as the store tests show;
    // ASSERT_EQ in a void helper returns from the helper only, not from the calling test.
    void setMarks (const std::vector<PitchMark>& m)
    {
        marks->allocate (1);
        ASSERT_EQ (marks->setMarks (m.data(), static_cast<int> (m.size())), 0);
    }

    // Copies the note array into a vector, so the result does not alias the analysis' own array; n
    // is the count getNotes returns.
    std::vector<MelodyNote> notes()
    {
        MelodyNote* p = nullptr;
        const int n = analysis->getNotes (&p);
        return std::vector<MelodyNote> (p, p + n);
    }
};

// Period in samples of an equal-tempered MIDI pitch with 69 at 440 Hz; pitch 69 gives 44100 / 440
// ≈ 100.23 samples, pitch 57 about 200.45.
float periodOf (float pitch)
{
    return kRate / (440.0f * std::pow (2.0f, (pitch - 69.0f) / 12.0f));
}

// Marks 10 ms apart; pitch 0 means unvoiced.
std::vector<PitchMark> marksFor (const std::vector<float>& pitches, const std::vector<float>& levels)
{
    // levels must hold at least as many entries as pitches. Voiced marks get voicing 13 and the
    // fractional period from periodOf, unvoiced ones voicing 0 and period 441.
    std::vector<PitchMark> m (pitches.size());
    for (std::size_t i = 0; i < m.size(); ++i)
    {
        m[i].position = static_cast<std::int32_t> (i * 441);
        m[i].level = levels[i];
        m[i].voicing = pitches[i] > 0.0f ? 13.0f : 0.0f;
        m[i].period = pitches[i] > 0.0f ? periodOf (pitches[i]) : 441.0f;
    }
    return m;
}

// Frames map to 441 samples each, matching marksFor, with end exclusive; noteOf (10, 60, 55.0f)
// covers samples 4410 to 26460, a length of 22050.
MelodyNote noteOf (int first, int end, float pitch, float level = 0.5f)
{
    MelodyNote n {};
    n.pitch = pitch;
    n.meanLevel = level;
    n.firstFrame = first;
    n.endFrame = end;
    n.startPosition = first * 441;
    n.endPosition = end * 441;
    n.length = n.endPosition - n.startPosition;
    return n;
}

TEST (PitchAnalysis, CreateAcceptsRatesAndChannelsWithinTheLimits)
{
    CPitchMarksIf* marks = nullptr;
    ASSERT_EQ (CPitchMarksIf::create (&marks), 0);
    struct Case { float rate; int channels; int expected; };
    // Each limit is pinned on both sides: 8000 and 255999 Hz and 47 channels are accepted, while
    // 7999 and 256000 Hz and 0 or 48 channels return 5000003.
    const Case cases[] = {
        { 8000.0f, 1, 0 }, { 255999.0f, 1, 0 }, { 44100.0f, 47, 0 },
        { 7999.0f, 1, 5000003 }, { 256000.0f, 1, 5000003 }, { 44100.0f, 0, 5000003 }, { 44100.0f, 48, 5000003 },
    };
    for (const auto& c : cases)
    {
        CTRELLANPitchAnalysisIf* analysis = nullptr;
        EXPECT_EQ (CTRELLANPitchAnalysisIf::create (&analysis, marks, c.rate, c.channels), c.expected) << c.rate << " Hz, " << c.channels;
        // A refused create must leave the output pointer null, and a successful one must set it.
        EXPECT_EQ (analysis != nullptr, c.expected == 0);
        if (analysis != nullptr)
            CTRELLANPitchAnalysisIf::destroy (&analysis);
    }
    CTRELLANPitchAnalysisIf* analysis = nullptr;
    // A null mark store is refused with the same code, and destroying the pointer that stayed null
    // returns it as well.
    EXPECT_EQ (CTRELLANPitchAnalysisIf::create (&analysis, nullptr, kRate, 1), 5000003);
    EXPECT_EQ (CTRELLANPitchAnalysisIf::destroy (&analysis), 5000003);
    CPitchMarksIf::destroy (&marks);
}

TEST (PitchAnalysis, StageZeroReadsPitchFromTheFractionalPeriod)
{
    Analysis a;
    std::vector<PitchMark> m (5);
    // Initialisers follow PitchMark's field order: position, level, a field left at 0, voicing,
    // another field left at 0, period.
    m[0] = { 0, 0.1f, 0.0f, 13.0f, 0.0f, 100.7f };
    m[1] = { 100, 0.2f, 0.0f, 0.0f, 0.0f, 100.7f };  // unvoiced
    m[2] = { 200, 0.3f, 0.0f, 13.0f, 0.0f, 0.9f };   // below one sample
    m[3] = { 300, 0.4f, 0.0f, 13.0f, 0.0f, 1.0f };
    m[4] = { 400, 0.4f, 0.0f, 13.0f, 0.0f, 100.0f }; // a whole period, as older caches hold
    a.setMarks (m);
    ASSERT_EQ (a.analysis->runStage (0), 0);
    AnalysisFrame* f = nullptr;
    ASSERT_EQ (a.analysis->getFrames (&f), 5);
    // Pitch is 69 + 12 log2 (rate / (period * 440)); a period of 100.7 samples gives about 68.92,
    // just below 69.
    EXPECT_FLOAT_EQ (f[0].pitch, 69.0f + 12.0f * std::log2 (kRate / (100.7f * 440.0f)));
    // The unvoiced frame still carries the pitch of its period, the same as frame 0's, and differs
    // only in voiced being 0.
    EXPECT_FLOAT_EQ (f[1].pitch, f[0].pitch);
    // A period under one sample gives pitch 0, while the next frame's period of exactly 1 is still
    // converted.
    EXPECT_EQ (f[2].pitch, 0.0f);
    EXPECT_FLOAT_EQ (f[3].pitch, 69.0f + 12.0f * std::log2 (kRate / 440.0f));
    // A whole period goes through the same formula: 100 samples give about 69.04.
    EXPECT_FLOAT_EQ (f[4].pitch, 69.0f + 12.0f * std::log2 (kRate / (100.0f * 440.0f)));
    EXPECT_EQ (f[0].voiced, 1);
    EXPECT_EQ (f[1].voiced, 0);
    EXPECT_EQ (f[3].position, 300);
    EXPECT_FLOAT_EQ (f[2].level, 0.3f);

    // Stage 1 scales the loudest frame to 1.
    ASSERT_EQ (a.analysis->runStage (1), 0);
    // The loudest level is 0.4, so frame 3 becomes 1 and frame 0's 0.1 becomes 0.1 / 0.4 = 0.25.
    EXPECT_FLOAT_EQ (f[3].level, 1.0f);
    EXPECT_FLOAT_EQ (f[0].level, 0.25f);

    // An empty store has no frames to build.
    Analysis empty;
    empty.marks->clear();
    EXPECT_EQ (empty.analysis->runStage (0), 5000002);
}

TEST (PitchAnalysis, WithoutVoicedFramesTheDefaultNoteCoversTheRecording)
{
    Analysis a;
    a.setMarks (marksFor (std::vector<float> (50, 0.0f), std::vector<float> (50, 0.0f)));
    ASSERT_EQ (a.analysis->runAllStages(), 0);
    const auto notes = a.notes();
    ASSERT_EQ (notes.size(), 1u);
    // Fifty unvoiced marks at level 0 give one note from frame 0 to 49, the last mark's index,
    // with pitch 60, level 0.5 and length 0, though its positions span 49 * 441 samples.
    EXPECT_EQ (notes[0].pitch, 60.0f);
    EXPECT_EQ (notes[0].meanLevel, 0.5f);
    EXPECT_EQ (notes[0].length, 0);
    EXPECT_EQ (notes[0].firstFrame, 0);
    EXPECT_EQ (notes[0].endFrame, 49);
    EXPECT_EQ (notes[0].startPosition, 0);
    EXPECT_EQ (notes[0].endPosition, 49 * 441);
    // With no voiced frame the key estimate is -1 and the tuning offset 0.
    EXPECT_EQ (a.analysis->estimateKey (0), -1);
    EXPECT_EQ (a.analysis->estimateTuningOffset(), 0.0f);
}

TEST (PitchAnalysis, StagesSegmentSteadyNotes)
{
    // Three notes with silent gaps: three notes come out, with their pitches and bounds
    // (each of the three widenings of the clean-up takes in one quiet frame on each side).
    std::vector<float> pitch (200, 0.0f), level (200, 0.0f);
    const float sung[3] = { 60.0f, 64.0f, 67.0f };
    for (int k = 0; k < 3; ++k)
        for (int i = 10 + 60 * k; i < 55 + 60 * k; ++i)
            pitch[static_cast<std::size_t> (i)] = sung[k], level[static_cast<std::size_t> (i)] = 0.5f;
    Analysis a;
    a.setMarks (marksFor (pitch, level));
    ASSERT_EQ (a.analysis->runAllStages(), 0);
    const auto notes = a.notes();
    ASSERT_EQ (notes.size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR (notes[static_cast<std::size_t> (k)].pitch, sung[k], 0.15f);  // whole-sample periods
        // Voicing covers frames 10 + 60k up to 55 + 60k exclusive, so 7 + 60k and 58 + 60k are
        // those bounds moved out by three frames on each side.
        EXPECT_EQ (notes[static_cast<std::size_t> (k)].firstFrame, 7 + 60 * k);
        EXPECT_EQ (notes[static_cast<std::size_t> (k)].endFrame, 58 + 60 * k);
    }
}

// Stage 8 on four notes with 50 ms gaps; the second and third are the inner pair under test.
struct MergeCase
{
    const char* name;
    float secondPitch, thirdPitch;
    float attack;  // level at the third note's first frame, against 0.3 in the gap
    // Whether stage 8 is expected to join the inner pair, leaving three notes instead of four.
    bool merged;
};

class NoteMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P (NoteMerge, InnerNeighboursMergeUnlessANewAttackOrASemitoneApart)
{
    const MergeCase c = GetParam();
    std::vector<float> pitch (300, 0.0f), level (300, 0.001f);
    // Bounds are end-exclusive, leaving gaps of 20, 5 and 25 frames; only the 5-frame gap between
    // the inner pair is raised to 0.3 below, the others stay at 0.001.
    const int bounds[4][2] = { { 10, 60 }, { 80, 130 }, { 135, 185 }, { 210, 260 } };
    const float pitches[4] = { 55.0f, c.secondPitch, c.thirdPitch, 50.0f };
    for (int k = 0; k < 4; ++k)
        for (int i = bounds[k][0]; i < bounds[k][1]; ++i)
            pitch[static_cast<std::size_t> (i)] = pitches[k], level[static_cast<std::size_t> (i)] = 0.5f;
    // An unvoiced dip between the inner pair, loud enough for the second note to widen over
    // it up to the third; the third note's attack is measured against the dip.
    for (int i = 130; i < 135; ++i)
        level[static_cast<std::size_t> (i)] = 0.3f;
    // Overwrites the third note's first frame, so its attack is this level against the dip's 0.3:
    // 0.582 is a rise of 94 percent, 0.6 a doubling.
    level[135] = c.attack;

    Analysis a;
    a.setMarks (marksFor (pitch, level));
    // Stages 0 and 1 build and scale the frames whose levels stage 8 reads; the notes are then set
    // by hand, so stage 8 runs on known bounds without the segmenting stages.
    ASSERT_EQ (a.analysis->runStage (0), 0);
    ASSERT_EQ (a.analysis->runStage (1), 0);
    std::vector<MelodyNote> notes;
    for (int k = 0; k < 4; ++k)
        notes.push_back (noteOf (bounds[k][0], bounds[k][1], pitches[k]));
    ASSERT_EQ (a.analysis->setNotes (notes.data(), 4), 0);
    ASSERT_EQ (a.analysis->runStage (8), 0);

    const auto result = a.notes();
    ASSERT_EQ (result.size(), c.merged ? 3u : 4u) << c.name;
    if (c.merged)
    {
        // A merged note must reach back to the second note's start and forward to the third note's
        // end.
        EXPECT_LE (result[1].firstFrame, 80);
        EXPECT_GE (result[1].endFrame, 185);
    }
}

INSTANTIATE_TEST_SUITE_P (Stage8, NoteMerge,
    ::testing::Values (MergeCase { "half a semitone, gentle rise", 62.0f, 62.5f, 0.4f, true },
                       MergeCase { "half a semitone, rise of 94 percent", 62.0f, 62.5f, 0.582f, true },
                       MergeCase { "half a semitone, level doubled", 62.0f, 62.5f, 0.6f, false },
                       MergeCase { "half a semitone, strong attack", 62.0f, 62.5f, 0.9f, false },
                       MergeCase { "a semitone apart", 62.0f, 63.0f, 0.4f, false }),
    [] (const auto& info)
    {
        std::string name = info.param.name;
        for (auto& ch : name)
            if (! std::isalnum (static_cast<unsigned char> (ch)))
                ch = '_';
        return name;
    });

// With only two notes there are no outer neighbours around the pair, and stage 8 is expected to
// keep both, although they lie just 0.3 semitone and 5 frames apart.
TEST (PitchAnalysis, TwoNotesAloneAreNeverMerged)
{
    std::vector<float> pitch (150, 0.0f), level (150, 0.001f);
    for (int i = 10; i < 60; ++i)
        pitch[static_cast<std::size_t> (i)] = 62.0f, level[static_cast<std::size_t> (i)] = 0.5f;
    for (int i = 65; i < 115; ++i)
        pitch[static_cast<std::size_t> (i)] = 62.3f, level[static_cast<std::size_t> (i)] = 0.5f;
    Analysis a;
    a.setMarks (marksFor (pitch, level));
    // Return codes of these stages and of setNotes are not checked here.
    a.analysis->runStage (0);
    a.analysis->runStage (1);
    const MelodyNote notes[2] = { noteOf (10, 60, 62.0f), noteOf (65, 115, 62.3f) };
    a.analysis->setNotes (notes, 2);
    a.analysis->runStage (8);
    EXPECT_EQ (a.notes().size(), 2u);
}

TEST (PitchAnalysis, RangeStatisticsRefuseBadRangesAndGiveZeroWithoutVoicedFrames)
{
    std::vector<float> pitch (100, 0.0f), level (100, 0.25f);
    for (int i = 20; i < 60; ++i)
        pitch[static_cast<std::size_t> (i)] = 64.0f;
    Analysis a;
    a.setMarks (marksFor (pitch, level));
    a.analysis->runStage (0);

    float p = -7.0f, l = -7.0f;
    // A negative start, an end before the start, and an end at 100 are refused with 5000003 and
    // leave both outputs as they were; since 100 frames end at index 99, the end index is
    // inclusive.
    for (const auto& range : { std::pair { -1, 5 }, std::pair { 5, 4 }, std::pair { 0, 100 } })
    {
        EXPECT_EQ (a.analysis->getFrameRangeStats (&p, &l, range.first, range.second), 5000003);
        EXPECT_EQ (p, -7.0f);
        EXPECT_EQ (l, -7.0f);
    }
    ASSERT_EQ (a.analysis->getFrameRangeStats (&p, &l, 0, 10), 0);
    EXPECT_EQ (p, 0.0f);  // no voiced frame: no pitch
    // Every frame is at 0.25, so the mean level over frames 0 to 10 is 0.25 even with no voiced
    // frame.
    EXPECT_FLOAT_EQ (l, 0.25f);
    ASSERT_EQ (a.analysis->getFrameRangeStats (&p, &l, 10, 10), 0);
    // The one-frame range 10 to 10 gives 0 for level as well as for pitch.
    EXPECT_EQ (p, 0.0f);
    EXPECT_EQ (l, 0.0f);
    ASSERT_EQ (a.analysis->getFrameRangeStats (&p, &l, 10, 70), 0);
    EXPECT_NEAR (p, 64.0f, 0.15f);
}

TEST (PitchAnalysis, RangePitchOfMoreThanSixtyFiveThousandVoicedFrames)
{
    // A sustained note of 100000 frames, alternating between two pitches: the central half
    // of the sorted values is half 60s and half 61s.
    const int n = 100000;
    std::vector<AnalysisFrame> frames (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        frames[static_cast<std::size_t> (i)] = { i % 2 == 0 ? 60.0f : 61.0f, 1.0f, 1, i * 100 };
    Analysis a;
    ASSERT_EQ (a.analysis->setFrames (frames.data(), n), 0);
    float p = 0.0f;
    // A null level output is accepted when only pitch is wanted; frames 25000 to 74999 of the
    // sorted values straddle the switch at 50000, so their mean is 60.5.
    ASSERT_EQ (a.analysis->getFrameRangeStats (&p, nullptr, 0, n - 1), 0);
    EXPECT_NEAR (p, 60.5f, 1e-3f);
    // The sub-range 0 to 70000 alternates the same way, so its central half is also about half 60s
    // and half 61s.
    EXPECT_NEAR (a.analysis->getRangePitch (frames.data(), 0, 70000), 60.5f, 1e-3f);
}

std::vector<unsigned char> stateOf (Analysis& a)
{
    // The block is sized by getStateSize and filled by writeState; a failed write is only
    // reported, and the block is returned anyway.
    std::vector<unsigned char> block (static_cast<std::size_t> (a.analysis->getStateSize()));
    EXPECT_EQ (a.analysis->writeState (block.data()), 0);
    return block;
}

TEST (PitchAnalysis, StateBlockRoundTripsAndRefusesForeignOrShortBlocks)
{
    std::vector<float> pitch (40, 0.0f), level (40, 0.3f);
    for (int i = 5; i < 30; ++i)
        pitch[static_cast<std::size_t> (i)] = 57.0f;
    Analysis a;
    a.setMarks (marksFor (pitch, level));
    a.analysis->runAllStages();
    const auto block = stateOf (a);
    // A 16-byte header, 24 bytes per frame and 28 per note; with 40 marks and one note that is 16
    // + 960 + 28 = 1004 bytes.
    ASSERT_EQ (block.size(), 16u + 24u * 40u + 28u * a.notes().size());
    const unsigned char head[8] = { 0x00, 0x72, 0x76, 0x74, 0x00, 0x00, 0x4E, 0xEB };  // magic, version 20203
    EXPECT_TRUE (std::equal (head, head + 8, block.begin()));
    // The byte at offset 11 must equal the frame count, 40.
    EXPECT_EQ (block[11], 40);

    Analysis b;
    // readState answers with a bool rather than a numeric code; the restored analysis must then
    // write back a block equal byte for byte.
    ASSERT_TRUE (b.analysis->readState (block.data(), static_cast<int> (block.size())));
    EXPECT_EQ (stateOf (b), block);
    AnalysisFrame* fa = nullptr;
    AnalysisFrame* fb = nullptr;
    // Equal frame counts come first, so the memcmp over 40 frames stays within both arrays.
    ASSERT_EQ (a.analysis->getFrames (&fa), b.analysis->getFrames (&fb));
    EXPECT_EQ (std::memcmp (fa, fb, 40 * sizeof (AnalysisFrame)), 0) << "frames rebuilt by stages 0 and 1";

    Analysis c;
    // The same fresh analysis c sees all three refusals in turn: short, foreign and out of range.
    EXPECT_FALSE (c.analysis->readState (block.data(), static_cast<int> (block.size()) - 4));
    auto foreign = block;
    foreign[0] = 't';
    EXPECT_FALSE (c.analysis->readState (foreign.data(), static_cast<int> (foreign.size())));
    auto outOfRange = block;
    outOfRange[block.size() - 1] = 0x7F;  // the last note's end frame far beyond the marks
    EXPECT_FALSE (c.analysis->readState (outOfRange.data(), static_cast<int> (outOfRange.size())));
    EXPECT_EQ (c.marks->getNumMarks(), 1) << "a refused block changes nothing";
}
} // namespace
