// The rules of the pitch analysis' stages, each on a small pitch curve made here: marks every
// 5 ms (a period of a low voice) whose pitch and level are given frame by frame, run through
// the stages as the analysis runs them. Notes are what the rules leave standing.
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CTRELLANPitchAnalysisIf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kSpacing = 220;  // samples between marks, 5 ms

struct Frame
{
    float pitch;  // 0: unvoiced
    float level;
};

using Curve = std::vector<Frame>;

Curve silence (int n) { return Curve (static_cast<std::size_t> (n), Frame { 0.0f, 0.001f }); }
Curve held (float pitch, int n, float level = 0.5f) { return Curve (static_cast<std::size_t> (n), Frame { pitch, level }); }

Curve operator+ (Curve a, const Curve& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A pitch curve around centre with a sinusoidal vibrato of the given depth (semitones).
Curve vibrato (float centre, float depth, double hz, int n)
{
    Curve c;
    for (int i = 0; i < n; ++i)
        c.push_back ({ centre + depth * static_cast<float> (std::sin (2.0 * M_PI * hz * i * kSpacing / kRate)), 0.5f });
    return c;
}

class Stages
{
public:
    explicit Stages (const Curve& curve)
    {
        CPitchMarksIf::create (&marks);
        EXPECT_EQ (CTRELLANPitchAnalysisIf::create (&analysis, marks, kRate, 1), 0);
        std::vector<PitchMark> m (curve.size());
        for (std::size_t i = 0; i < m.size(); ++i)
        {
            const float pitch = curve[i].pitch;
            m[i].position = static_cast<std::int32_t> (i) * kSpacing;
            m[i].level = curve[i].level;
            m[i].voicing = pitch > 0.0f ? 13.0f : 0.0f;
            m[i].period = pitch > 0.0f ? kRate / (440.0f * std::pow (2.0f, (pitch - 69.0f) / 12.0f)) : 441.0f;
        }
        marks->allocate (1);
        EXPECT_EQ (marks->setMarks (m.data(), static_cast<int> (m.size())), 0);
    }
    ~Stages()
    {
        CTRELLANPitchAnalysisIf::destroy (&analysis);
        CPitchMarksIf::destroy (&marks);
    }
    Stages (const Stages&) = delete;
    Stages& operator= (const Stages&) = delete;

    std::vector<MelodyNote> all()
    {
        EXPECT_EQ (analysis->runAllStages(), 0);
        return notes();
    }

    // Stage 8 alone on the given notes, over frames built by stages 0 and 1.
    std::vector<MelodyNote> cleanUp (const std::vector<MelodyNote>& given)
    {
        EXPECT_EQ (analysis->runStage (0), 0);
        EXPECT_EQ (analysis->runStage (1), 0);
        EXPECT_EQ (analysis->setNotes (given.data(), static_cast<int> (given.size())), 0);
        EXPECT_EQ (analysis->runStage (8), 0);
        return notes();
    }

private:
    std::vector<MelodyNote> notes()
    {
        MelodyNote* p = nullptr;
        const int n = analysis->getNotes (&p);
        return std::vector<MelodyNote> (p, p + n);
    }

    CPitchMarksIf* marks = nullptr;
    CTRELLANPitchAnalysisIf* analysis = nullptr;
};

std::string describe (const std::vector<MelodyNote>& notes)
{
    std::ostringstream out;
    for (const auto& n : notes)
        out << "  " << n.pitch << " over frames " << n.firstFrame << " to " << n.endFrame << "\n";
    return out.str();
}

MelodyNote noteOver (int first, int end, float pitch)
{
    MelodyNote n {};
    n.pitch = pitch;
    n.meanLevel = 0.5f;
    n.firstFrame = first;
    n.endFrame = end;
    n.startPosition = first * kSpacing;
    n.endPosition = end * kSpacing;
    n.length = n.endPosition - n.startPosition;
    return n;
}

// One voiced run of 60 at level 0.5 from frame 20 to frame 121, in silence.
void expectOneNote (const std::vector<MelodyNote>& notes, float pitch, int first, int end, const std::string& label)
{
    ASSERT_EQ (notes.size(), 1u) << label << "\n" << describe (notes);
    EXPECT_NEAR (notes[0].pitch, pitch, 0.1f) << label;
    EXPECT_LE (notes[0].firstFrame, first) << label;
    EXPECT_GE (notes[0].endFrame, end) << label;
}
} // namespace

TEST (PitchStageRules, AFrameBeforeAStrongAttackEndsTheNote)
{
    // One pitch throughout; the level steps up in the middle. A rise of more than 95 % from
    // one voiced frame to the next unvoices the frame before it, so the attack starts a note.
    struct Case
    {
        const char* name;
        float after;
        std::size_t notes;
    };
    const Case cases[] = { { "level doubled", 0.6f, 2 }, { "level up 90 percent", 0.57f, 1 } };
    for (const Case& c : cases)
    {
        Stages s (silence (20) + held (60.0f, 60, 0.3f) + held (60.0f, 60, c.after) + silence (20));
        const auto notes = s.all();
        ASSERT_EQ (notes.size(), c.notes) << c.name << "\n" << describe (notes);
        if (c.notes == 2)
        {
            EXPECT_NEAR (notes[1].firstFrame, 80, 1) << c.name;
            EXPECT_NEAR (notes[0].pitch, 60.0f, 0.1f);
            EXPECT_NEAR (notes[1].pitch, 60.0f, 0.1f);
        }
    }
}

TEST (PitchStageRules, AJumpOfMoreThanSixSemitonesSplitsTheNote)
{
    // A steady 60 with one frame elsewhere. Beyond six semitones the frame past the
    // window's midpoint is unvoiced, which splits the note there; up to six nothing is cut
    // and the slip is smoothed over by the later stages.
    struct Case
    {
        const char* name;
        float slip;
        std::size_t notes;
    };
    const Case cases[] = { { "6.5 up", 66.5f, 2 }, { "6.5 down", 53.5f, 2 }, { "5.5 up", 65.5f, 1 } };
    for (const Case& c : cases)
    {
        Stages s (silence (20) + held (60.0f, 50) + held (c.slip, 1) + held (60.0f, 50) + silence (20));
        const auto notes = s.all();
        ASSERT_EQ (notes.size(), c.notes) << c.name << "\n" << describe (notes);
        for (const auto& n : notes)
            EXPECT_NEAR (n.pitch, 60.0f, 0.1f) << c.name;
        if (c.notes == 2)
        {
            EXPECT_NEAR (notes[0].endFrame, 70, 2) << c.name;
            EXPECT_NEAR (notes[1].firstFrame, 71, 2) << c.name;
        }
    }
}

TEST (PitchStageRules, DeviationsShorterThan75MillisecondsAreBridged)
{
    // A steady 60 leaves for 60 ms (12 frames) and comes back within half a semitone: the
    // frames between, more than a semitone off the mean of the two ends, take that mean,
    // and the note stays whole. A 100 ms excursion is longer than any bridge: a note of its
    // own between two of 60.
    {
        Stages s (silence (20) + held (60.0f, 50) + held (63.0f, 12) + held (60.0f, 50) + silence (20));
        expectOneNote (s.all(), 60.0f, 20, 131, "60 ms excursion");
    }
    {
        Stages s (silence (20) + held (60.0f, 50) + held (62.0f, 13) + held (60.2f, 50) + silence (20));
        expectOneNote (s.all(), 60.1f, 20, 132, "65 ms excursion, ends 0.2 apart");
    }
    Stages s (silence (20) + held (60.0f, 50) + held (63.0f, 20) + held (60.0f, 50) + silence (20));
    const auto notes = s.all();
    ASSERT_EQ (notes.size(), 3u) << describe (notes);
    EXPECT_NEAR (notes[1].pitch, 63.0f, 0.1f);
}

TEST (PitchStageRules, FastVibratoStaysOneNoteAtItsCentre)
{
    // Two seconds of vibrato around 62, fast enough for two maxima and two minima in every
    // 200 ms window, its slow pairs of turning points, crossings of the centre and a mean that
    // holds: the whole curve is flattened to its centre before the glide split looks at it,
    // and one note covers it to its last frame.
    struct Case
    {
        double hz;
        float depth;
    };
    const Case cases[] = { { 11.0, 0.9f }, { 12.0, 0.8f }, { 13.0, 1.0f } };
    for (const Case& c : cases)
    {
        Stages s (silence (20) + vibrato (62.0f, c.depth, c.hz, 400) + silence (20));
        std::ostringstream label;
        label << c.hz << " Hz, +-" << c.depth;
        expectOneNote (s.all(), 62.0f, 20, 419, label.str());
    }
}

TEST (PitchStageRules, LegatoStepsOfASemitoneOrMoreSplitTheNotes)
{
    // One voiced run whose pitch steps without a gap: the glide split cuts at each step of a
    // semitone or more, up or down; a step of 0.4 semitone is no step.
    {
        const float line[] = { 60.0f, 62.0f, 64.0f, 63.0f, 62.0f };
        Curve curve = silence (20);
        for (float p : line)
            curve = curve + held (p, 60);
        Stages s (curve + silence (20));
        const auto notes = s.all();
        ASSERT_EQ (notes.size(), 5u) << describe (notes);
        for (std::size_t k = 0; k < 5; ++k)
        {
            EXPECT_NEAR (notes[k].pitch, line[k], 0.1f) << k;
            if (k > 0)
            {
                EXPECT_NEAR (notes[k].firstFrame, 20 + 60 * static_cast<int> (k), 6) << k;
            }
        }
    }
    Stages s (silence (20) + held (60.0f, 60) + held (60.4f, 60) + silence (20));
    expectOneNote (s.all(), 60.2f, 20, 139, "0.4 semitone step");
}

TEST (PitchStageRules, ShortGlidesBetweenNotesAreDropped)
{
    // Three notes apart by 50 ms of silence; the middle one is 70 ms long and slides two
    // semitones at an even rate: its ends lie within the medium time, the curve crosses its
    // centre once and half of it lies below. A glide, not a note. Held at one pitch it stays.
    for (const bool slides : { true, false })
    {
        Curve glide;
        for (int i = 0; i < 14; ++i)
            glide.push_back ({ slides ? 62.0f + 2.0f * static_cast<float> (i) / 13.0f : 63.0f, 0.5f });
        Stages s (silence (10) + held (60.0f, 60) + silence (10) + glide + silence (10) + held (67.0f, 60) + silence (10));
        const auto notes = s.cleanUp ({ noteOver (10, 70, 60.0f), noteOver (80, 94, 63.0f), noteOver (104, 164, 67.0f) });
        ASSERT_EQ (notes.size(), slides ? 2u : 3u) << (slides ? "glide" : "held") << "\n" << describe (notes);
        EXPECT_NEAR (notes.front().pitch, 60.0f, 0.1f);
        EXPECT_NEAR (notes.back().pitch, 67.0f, 0.1f);
    }
}

TEST (PitchStageRules, AMergedPairCarriesTheAbsorbedNotesPitchTwiceOverItsLength)
{
    // Five notes of 50 frames, 10 frames apart; the gaps are unvoiced but loud, so the first
    // widening takes each note up to the frame before the next (59 frames each). The second
    // (62.0) absorbs the third (62.5): in frames, (2 x 59 x 62.5 + 0.5 x 119 x 62.0) /
    // (2 x 59 + 0.5 x 119) = 62.33, the merged note running 119 frames. The fourth joins only
    // within 0.75 of that: 63.0 (0.67 above) and 61.6 (0.73 below) both do; with the plain
    // mean (62.25), the absorbed pitch (62.5) or the kept one (62.0), one of them would not.
    for (const float fourth : { 63.0f, 61.6f })
    {
        const float pitches[5] = { 55.0f, 62.0f, 62.5f, fourth, 50.0f };
        Curve curve = silence (10);
        std::vector<MelodyNote> given;
        for (int k = 0; k < 5; ++k)
        {
            given.push_back (noteOver (static_cast<int> (curve.size()), static_cast<int> (curve.size()) + 50, pitches[k]));
            curve = curve + held (pitches[k], 50) + Curve (10, Frame { 0.0f, 0.45f });
        }
        Stages s (curve + silence (10));
        const auto notes = s.cleanUp (given);
        ASSERT_EQ (notes.size(), 3u) << "fourth note at " << fourth << "\n" << describe (notes);
        EXPECT_LE (notes[1].firstFrame, given[1].firstFrame);
        EXPECT_GE (notes[1].endFrame, given[3].endFrame);
    }
}
