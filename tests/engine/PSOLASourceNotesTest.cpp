/*
 * Tests note editing on a PSOLA voice built over a fake analysis whose pitch marks lie 441 samples
 * apart across 88200 samples. Each test builds a Voice, which adds notes over ranges of mark
 * indices. It then edits the notes by bounds setters, splits, joins, ramps, resets and removals,
 * and checks sample positions, neighbour links and the settings that carry over. Later tests look
 * up notes, pitch and level by time under a playback offset, a head cut and a tempo stretch. The
 * last test checks the glide into a note from the previous note's offset.
 */
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using testsupport::FakeVoiceAnalysis;
using testsupport::TestPSOLAVoice;

namespace
{
// Shared by seconds() and every expected position: 44100 Hz with marks 441 samples apart gives 100
// marks per second.
constexpr double rate = 44100.0;
constexpr int spacing = 441; // one mark every 10 ms
// The marks are flat, so one pitch period equals one mark spacing, the shortest a sticky edit
// leaves a note.
constexpr int period = spacing;

// Sample position of a mark index; e.g. pos (55) = 24255, so mark ranges turn into positions in
// steps of 441.
int pos (int mark) { return mark * spacing; }

// A two-second voice with flat marks and notes over the given mark ranges.
struct Voice
{
    // The marks must exist before the voice, because TestPSOLAVoice is built from the fake; each
    // note then gets the same pitch the marks report.
    explicit Voice (std::initializer_list<std::pair<int, int>> ranges, float pitch = 60.0f)
    {
        // Marks from sample 0 to 88200 every spacing samples, each returning pitch whatever its
        // position, hence flat.
        fake.addMarks (0, 88200, spacing, [pitch] (int) { return pitch; });
        voice = std::make_unique<TestPSOLAVoice> (fake);
        for (auto r : ranges)
            voice->addNote (r.first, r.second, pitch);
    }

    // Dereferences the voice's note at index i without a check, so i must be in range.
    CtvrJPitchControllerObject& operator[] (int i) { return *voice->getPitchObject (i); }
    TestPSOLAVoice* operator->() { return voice.get(); }

    // Declared before voice, so the fake is built first and destroyed last, outliving the voice
    // made from it.
    FakeVoiceAnalysis fake;
    std::unique_ptr<TestPSOLAVoice> voice;
};

// The bounds setters take seconds; e.g. pos (55) gives 0.55 s.
double seconds (int samples) { return samples / rate; }

// Keeps the values of the last message: the float argument as the start, and the bits of the int
// argument read back as a float end.
class Recorder : public CtvrJMessageListener
{
public:
    void handleMessage (const juce::String&, void*, float value, int number) override
    {
        start = value;
        // memcpy reinterprets the int's bits as a float rather than converting the number, so the
        // end can be compared exactly.
        std::memcpy (&end, &number, sizeof (end));
        ++count;
    }
    float start = 0.0f, end = 0.0f;
    int count = 0;
};
} // namespace

// With resizing off, a sticky edit drags the edges of adjacent notes along.
TEST (PSOLASourceNotes, StickyEditsMoveTheAdjacentEdgesOfNeighbours)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    v->setAllowResizing (false);
    auto& a = v[0];
    auto& b = v[1];
    auto& c = v[2];

    // Only b's start moves, from mark 50 to 55; its end is passed unchanged.
    b.setBoundsSecondsSticky (seconds (pos (55)), b.getEndTime(), true);
    EXPECT_EQ (b.iCurStartSamplePos, pos (55));
    EXPECT_EQ (a.iCurEndSamplePos, pos (55) - 1);
    // b's end was not changed, yet c is still set to start one sample after it, so the sticky edit
    // adjusts both neighbours.
    EXPECT_EQ (c.iCurStartSamplePos, pos (90) + 1);

    // Shortening b lengthens a by the same amount.
    const int lengthA = a.getCurrentLength(), lengthB = b.getCurrentLength();
    b.setBoundsSecondsSticky (seconds (pos (62)), b.getEndTime(), true);
    // Moving from mark 55 to 62 shifts pos (62) − pos (55) = 3087 samples, gained by a and lost by
    // b.
    EXPECT_EQ (a.getCurrentLength() - lengthA, lengthB - b.getCurrentLength());
    EXPECT_EQ (a.getCurrentLength() - lengthA, pos (62) - pos (55));

    // Moving the start past the end keeps one pitch period.
    b.setBoundsSecondsSticky (b.getEndTime() + 1.0, b.getEndTime(), true);
    // A start one second past the end is not taken as given: b ends up exactly one period, 441
    // samples, long.
    EXPECT_EQ (b.iCurEndSamplePos - b.iCurStartSamplePos, period);
}

TEST (PSOLASourceNotes, TheEndTravelsBitForBit)
{
    Voice v ({ { 10, 50 }, { 50, 90 } });
    Recorder recorder;
    v[1].addListener (&recorder);
    // A time that lies on no mark, so any loss between double, float and int shows in the checks
    // below.
    const double b = 1.2345678;
    v[1].setBoundsSecondsSticky (seconds (pos (52)), b, true);
    ASSERT_EQ (recorder.count, 1);
    // b × rate is about 54444.44; the listener must receive that float exactly.
    EXPECT_EQ (recorder.end, (float) (b * rate));
    // The note keeps the same float truncated, about 54444 samples.
    EXPECT_EQ (v[1].iCurEndSamplePos, (int) (float) (b * rate));
}

// Without sticky edits a neighbour changes only when the new bounds overlap it.
TEST (PSOLASourceNotes, ChokeEditsKeepFiftyMillisecondsAndCutOnlyOverlappingNeighbours)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    auto& a = v[0];
    auto& b = v[1];
    auto& c = v[2];

    // Shortening b from the start: neither neighbour overlaps it, neither changes.
    b.setBoundsSeconds (seconds (pos (60)), b.getEndTime(), true);
    EXPECT_EQ (b.iCurStartSamplePos, pos (60));
    EXPECT_EQ (a.iCurEndSamplePos, pos (50));
    EXPECT_EQ (c.iCurStartSamplePos, pos (90));

    // A start past the end stops 0.05 s before it.
    b.setBoundsSeconds (b.getEndTime() + 1.0, b.getEndTime(), true);
    // 0.05 s at 44100 Hz is 2205 samples, so the start lands at pos (90) − 2205 = 37485.
    EXPECT_EQ (b.iCurStartSamplePos, pos (90) - 2205);

    // Growing b into c cuts c back.
    b.setBoundsSeconds (b.getStartTime(), seconds (pos (100)), true);
    // b's end now reaches mark 100, past c's start at 90, so c is cut to begin one sample after
    // it.
    EXPECT_EQ (c.iCurStartSamplePos, pos (100) + 1);

    // The start is raised to the voice's timeline start at most.
    v->setPlaybackOffset (1.0);
    a.setBoundsSeconds (-5.0, a.getEndTime(), true);
    // With a 1 s playback offset, timeline time 0 lies 44100 samples before the source start, so
    // −5 s is raised to −44100.
    EXPECT_EQ (a.iCurStartSamplePos, -44100);
}

TEST (PSOLASourceNotes, InnerNeighboursFollowOnlyWhenCloseTheOuterOnesChokeAlways)
{
    // Gaps of 0.1 s between the notes.
    Voice v ({ { 10, 50 }, { 60, 90 }, { 100, 130 } });
    v->setAllowResizing (false);
    auto& a = v[0];
    auto& b = v[1];
    auto& c = v[2];

    // b's end moves to mark 110, past c's start at 100, yet c stays put.
    b.setBoundsSecondsSticky (b.getStartTime(), seconds (pos (110)), true);
    EXPECT_EQ (c.iCurStartSamplePos, pos (100));
    // b's start moves back into a, to mark 45, and a's end still stays at mark 50.
    b.setBoundsSeconds (seconds (pos (45)), b.getEndTime(), true);
    EXPECT_EQ (a.iCurEndSamplePos, pos (50));

    // The first note's choke edit reaches its neighbour without the closeness test; so does the last's.
    Voice w ({ { 10, 50 }, { 60, 90 }, { 100, 130 } });
    // (Seconds back to samples truncate, so the edges land within a sample of the marks.)
    w[0].setBoundsSeconds (w[0].getStartTime(), seconds (pos (70)), true);
    // pos (70) is 0.7 s, and converting back truncates, so the edge may be a sample off.
    EXPECT_NEAR (w[0].iCurEndSamplePos, pos (70), 1);
    // The middle note now starts one sample after the first note's new end, although it lay 0.1 s
    // away.
    EXPECT_EQ (w[1].iCurStartSamplePos, w[0].iCurEndSamplePos + 1);
    w[2].setBoundsSeconds (seconds (pos (85)), w[2].getEndTime(), true);
    EXPECT_NEAR (w[2].iCurStartSamplePos, pos (85), 1);
    // The same holds for the last note: the middle note ends one sample before its new start.
    EXPECT_EQ (w[1].iCurEndSamplePos, w[2].iCurStartSamplePos - 1);
}

// With resizing, the first and last notes' sticky edits move the cuts, from the bounds the note
// had before the edit: the cut lags one edit behind.
TEST (PSOLASourceNotes, ResizingEditsSetTheCutsFromThePreviousBounds)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    // Resizing is on by default, which these checks rely on.
    ASSERT_TRUE (v->getAllowResizing());
    auto& first = v[0];
    auto& last = v[2];

    first.setBoundsSecondsSticky (seconds (pos (20)), first.getEndTime(), true);
    // After the first edit the head cut is the first note's old start, mark 10, not the new mark
    // 20.
    EXPECT_EQ (v->getHeadCutSamples(), pos (10));
    EXPECT_EQ (first.iCurStartSamplePos, pos (20));
    first.setBoundsSecondsSticky (seconds (pos (25)), first.getEndTime(), true);
    // The second edit moves the cut to mark 20, the start set by the edit before it.
    EXPECT_EQ (v->getHeadCutSamples(), pos (20));

    last.setBoundsSecondsSticky (last.getStartTime(), seconds (pos (120)), true);
    // The tail cut counts from the end of the file: 88200 − pos (130) = 30870.
    EXPECT_EQ (v->getTailCutSamples(), 88200 - pos (130));
    last.setBoundsSecondsSticky (last.getStartTime(), seconds (pos (115)), true);
    // After the second edit: 88200 − pos (120) = 35280.
    EXPECT_EQ (v->getTailCutSamples(), 88200 - pos (120));
}

TEST (PSOLASourceNotes, SplitAtTheMiddle)
{
    Voice v ({ { 10, 110 } });
    // The analysis gives 61 only for a range starting at mark 10 and 0 otherwise. The first half
    // takes 61 from it and the second half keeps 60.
    v.fake.rangePitch = [] (int a, int) { return a == 10 ? 61.0f : 0.0f; };
    auto* n = v->getPitchObject (0);
    // These settings are made before the split; the loop at the end shows which ones each half
    // drops.
    n->setEnabled (false);
    n->setFadeInGain (0.2f);
    n->setFadeOutGain (0.3f);
    n->setVibratoPeriod (0.2f);
    n->setTremoloDepth (0.4f);
    const int length = n->getCurrentLength();
    const double duration = n->getDuration();

    // Too close to either end: nothing happens.
    EXPECT_EQ (v->splitPitchObject (n, 0.004f), 0);
    EXPECT_EQ (v->splitPitchObject (n, (float) duration - 0.004f), 0);
    ASSERT_EQ (v->getNumPitchObjects(), 1);

    // The note spans marks 10 to 110, so half its duration falls on mark 60.
    ASSERT_EQ (v->splitPitchObject (n, (float) (duration / 2)), 1);
    ASSERT_EQ (v->getNumPitchObjects(), 2);
    auto& a = v[0];
    auto& b = v[1];

    EXPECT_EQ (a.getStopIndex(), 60);
    EXPECT_EQ (b.getStartIndex(), 60);
    EXPECT_EQ (a.getCurrentLength() + b.getCurrentLength(), length - 1);
    EXPECT_FLOAT_EQ (a.getVibratoEndDepth(), b.getVibratoStartDepth());
    // Both halves meet at a vibrato depth of 0.25, so the depth runs on across the cut.
    EXPECT_FLOAT_EQ (a.getVibratoEndDepth(), 0.25f);
    EXPECT_FLOAT_EQ (a.getOrigPitch(), 61.0f);
    EXPECT_FLOAT_EQ (b.getOrigPitch(), 60.0f);
    EXPECT_FLOAT_EQ (a.getVibratoPeriod(), 0.2f);
    // No fade at the cut on either side.
    EXPECT_EQ (a.getFadeOutTime(), 0.0f);
    EXPECT_EQ (b.getFadeInTime(), 0.0f);
    EXPECT_EQ (a.getNextNote(), &b);
    EXPECT_EQ (b.getPreviousNote(), &a);

    for (auto* half : { &a, &b })
    {
        EXPECT_TRUE (half->isEnabled());
        EXPECT_EQ (half->getFadeInGain(), 1.0f);
        EXPECT_EQ (half->getFadeOutGain(), 1.0f);
        EXPECT_EQ (half->getTremoloDepth(), 0.0f);
    }
}

// Joins merge only adjacent notes. They average drift and vibrato period and take the pitch from
// the analysis of the joined range when it has one.
TEST (PSOLASourceNotes, JoinNeighboursOnly)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    v[0].setDrift (0.2f);
    v[1].setDrift (0.6f);
    v[0].setVibratoPeriod (0.1f);
    v[1].setVibratoPeriod (0.3f);
    v[0].setPitchOffset (1.0f);
    v[0].setFadeInTime (0.05f);
    v[1].setFadeOutTime (0.07f);

    // The first and third notes are not adjacent, so nothing is joined.
    v->joinPitchObjects (&v[0], &v[2]);
    ASSERT_EQ (v->getNumPitchObjects(), 3);

    v.fake.rangePitch = [] (int, int) { return 61.5f; };
    // The later note is passed first, and the join still yields one note from mark 10 to 90.
    v->joinPitchObjects (&v[1], &v[0]);
    ASSERT_EQ (v->getNumPitchObjects(), 2);
    auto& j = v[0];
    EXPECT_EQ (j.getStartIndex(), 10);
    EXPECT_EQ (j.getStopIndex(), 90);
    EXPECT_EQ (j.iCurStartSamplePos, pos (10));
    EXPECT_EQ (j.iCurEndSamplePos, pos (90));
    // Original and current pitch both become the analysis pitch, and the +1 offset of the first
    // note is dropped.
    EXPECT_FLOAT_EQ (j.getOrigPitch(), 61.5f);
    EXPECT_FLOAT_EQ (j.getCurPitch(), 61.5f);
    EXPECT_EQ (j.fCurrentPitchOffset, 0.0f);
    // Drift (0.2 + 0.6) / 2 = 0.4 and vibrato period (0.1 + 0.3) / 2 = 0.2.
    EXPECT_FLOAT_EQ (j.getDrift(), 0.4f);
    EXPECT_FLOAT_EQ (j.getVibratoPeriod(), 0.2f);
    // The fade-in comes from the earlier note and the fade-out from the later one.
    EXPECT_NEAR (j.getFadeInTime(), 0.05, 1e-6);
    EXPECT_NEAR (j.getFadeOutTime(), 0.07, 1e-6);
    // The old third note, now at index 1, follows the joined note.
    EXPECT_EQ (j.getNextNote(), &v[1]);

    // No pitch from the analysis: the earlier note's pitch stays.
    v.fake.rangePitch = [] (int, int) { return 0.0f; };
    v->joinPitchObjects (&v[0], &v[1]);
    EXPECT_FLOAT_EQ (v[0].getOrigPitch(), 61.5f);
}

TEST (PSOLASourceNotes, RampsKeepTheirSumAndResetFollowsTheNeighbours)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } }, 60.3f);
    v->setAllowResizing (false);
    auto& a = v[0];
    auto& b = v[1];
    auto& c = v[2];

    // With true, b's ramp-in of 1.5 sets a's ramp-out to −1.5.
    b.setRampIn (1.5f, true);
    EXPECT_FLOAT_EQ (a.getRampOut() + b.getRampIn(), 0.0f);
    b.setRampOut (0.7f, true);
    EXPECT_FLOAT_EQ (b.getRampOut() + c.getRampIn(), 0.0f);
    // With false only b changes, and a keeps −1.5.
    b.setRampIn (0.5f, false);
    EXPECT_FLOAT_EQ (a.getRampOut(), -1.5f);

    b.setBoundsSecondsSticky (seconds (pos (60)), b.getEndTime(), true);
    b.setTargetPitch (64.0f);
    // The start was moved to mark 60 and the target pitch set to 64. Reset brings back marks 50 to
    // 90 and the analysed pitch 60.3.
    b.resetToAnalysis();
    EXPECT_EQ (b.iCurStartSamplePos, pos (50));
    EXPECT_EQ (b.iCurEndSamplePos, pos (90));
    EXPECT_FLOAT_EQ (b.getCurPitch(), 60.3f);
    EXPECT_EQ (b.fCurrentPitchOffset, 0.0f);
    // a's end was dragged to pos (60) − 1 by the sticky edit; reset puts it back next to b's
    // start.
    EXPECT_EQ (a.iCurEndSamplePos, pos (50) - 1);
}

TEST (PSOLASourceNotes, RemoveOnlyOwnNotes)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    Voice other ({ { 10, 50 } });
    // A note of another voice is ignored, and the count stays 3.
    v->removePitchObject (&other[0]);
    EXPECT_EQ (v->getNumPitchObjects(), 3);
    v->removePitchObject (&v[1]);
    ASSERT_EQ (v->getNumPitchObjects(), 2);
    // Removing the middle note links the remaining two directly.
    EXPECT_EQ (v[0].getNextNote(), &v[1]);
    EXPECT_EQ (v[1].getPreviousNote(), &v[0]);
}

TEST (PSOLASourceNotes, TimeQueries)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    // Every query below takes timeline seconds, shifted by this 1 s offset unless noted.
    v->setPlaybackOffset (1.0);
    auto& a = v[0];
    auto& b = v[1];

    // Strict at both ends.
    const double boundary = 1.0 + seconds (pos (50));
    // Exactly on the a–b boundary neither note is returned, since the lookup excludes both ends.
    EXPECT_EQ (v->getNoteAtTime (boundary), nullptr);
    EXPECT_EQ (v->getNoteAtTime (boundary + 0.001), &b);
    EXPECT_EQ (v->getNoteAtTime (boundary - 0.001), &a);
    // The same holds at a's own start.
    EXPECT_EQ (v->getNoteAtTime (1.0 + seconds (pos (10))), nullptr);

    // On clamped times: the head cut hides the start of the first note.
    v->setHeadCut (0.3);
    // A 0.3 s head cut raises a's reported start from 1.1 s to 1.3 s; the unclamped start stays
    // 1.1 s.
    EXPECT_DOUBLE_EQ (a.getStartTime(), 1.3);
    EXPECT_DOUBLE_EQ (a.getStartTimeUnclamped(), 1.0 + seconds (pos (10)));
    EXPECT_EQ (v->getNoteAtTime (1.2), nullptr);
    EXPECT_EQ (v->getNoteAtTime (1.31), &a);
    // Cleared, so the following queries see the full first note.
    v->setHeadCut (0.0);

    // p = seconds × rate − PlaybackOffset × s; containsTime includes both ends.
    EXPECT_EQ (v->findPitchObjectAt (0, boundary), 0);
    EXPECT_EQ (v->findPitchObjectAt (1, boundary), 1);
    EXPECT_EQ (v->findPitchObjectAt (0, 1.0 + seconds (pos (70))), 1);
    // Mark 140 lies past the last note, which ends at 130: −1.
    EXPECT_EQ (v->findPitchObjectAt (0, 1.0 + seconds (pos (140))), -1);
    // 0.5 s is before any note, so the first note not before it is note 0.
    EXPECT_EQ (v->findPitchObjectNotBefore (0, 0.5), 0);
    EXPECT_EQ (v->findPitchObjectNotBefore (0, 1.0 + seconds (pos (70))), 1);
    EXPECT_EQ (v->findPitchObjectNotBefore (0, 1.0 + seconds (pos (140))), -1);

    // Sampled late to early, as the views redraw: every note is found again.
    const double late = 1.0 + seconds (pos (120));
    const double early = 1.0 + seconds (pos (20));
    EXPECT_NEAR (v->getPitchAtTime (late), 60.0f, 1e-5);
    EXPECT_NEAR (v->getPitchAtTime (early), 60.0f, 1e-5);
    // Outside every note the pitch query gives −1.
    EXPECT_EQ (v->getPitchAtTime (0.5), -1.0f);

    // The level query takes seconds from the source start.
    EXPECT_NEAR (v->getLevelAtTime (seconds (pos (120))), 0.5f, 1e-5);
    EXPECT_NEAR (v->getLevelAtTime (seconds (pos (30))), 0.5f, 1e-5);
    EXPECT_EQ (v->getLevelAtTime (seconds (pos (150))), 0.0f);

    // The renderer's search plays the note from a mark.
    EXPECT_EQ (v->findNoteFrom (0, pos (70) + 100), 1);
    EXPECT_TRUE (b.wasActive());
    EXPECT_EQ (b.getInternalPlayPos(), (double) pos (70));
}

TEST (PSOLASourceNotes, StretchedVoicePlacesQueriesOnTheStretchedTimeline)
{
    Voice v ({ { 10, 50 }, { 50, 90 } });
    v->setPlaybackOffset (1.0);
    v->setTempoAdaption (true);
    v->setOwnTempo (120.0f, false);
    v->setExternalTempo (60.0f);
    // Own tempo 120 against external tempo 60 gives a stretch of 2, which also doubles the 1 s
    // offset.
    ASSERT_FLOAT_EQ (v->getStretchFactor(), 2.0f);
    ASSERT_NEAR (v->getPlaybackOffset(), 2.0, 1e-9);

    // The second note spans [2 + 2 × 0.5, 2 + 2 × 0.9] s on the stretched timeline.
    EXPECT_EQ (v->findPitchObjectAt (0, 3.5), 1);
    EXPECT_EQ (v->getNoteAtTime (3.5), &v[1]);
    EXPECT_NEAR (v[1].getStartTime(), 3.0, 1e-9);
    EXPECT_NEAR (v[1].getEndTime(), 3.8, 1e-9);
}

// The in-glide starts at the ramp plus the transition from the previous note, weighted by how far
// the first frame still sits towards the previous pitch.
TEST (PSOLASourceNotes, TransitionGlideFromThePreviousNote)
{
    // Each case sets drift, transition factor and ramp-in, and expects b's pitch at its first
    // frame to be 62 plus expected.
    struct Case { float globalDrift, transitionFactor, rampIn, expected; };
    // e = |61 - 62| / (|61 - 60| + |61 - 62|) = 0.5; offsets: previous +1, this 0; pitches 61 and 62.
    for (auto c : { Case { 1.0f, 1.0f, 0.0f, 0.5f }, Case { 0.0f, 1.0f, 0.0f, -0.5f }, Case { 1.0f, 2.0f, 0.0f, 1.0f },
                    Case { 1.0f, 0.0f, 0.3f, 0.3f } })
    {
        FakeVoiceAnalysis fake;
        // Marks read 60 before mark 50, 61 exactly on it and 62 after it, which gives the e = 0.5
        // above.
        fake.addMarks (0, 88200, spacing, [] (int p) { return p < pos (50) ? 60.0f : p == pos (50) ? 61.0f : 62.0f; });
        TestPSOLAVoice voice (fake);
        auto* a = voice.addNote (10, 50, 60.0f);
        auto* b = voice.addNote (50, 90, 62.0f);
        // The previous note's +1 offset is what the transition glides from.
        a->setPitchOffset (1.0f);
        // 0.05 s of smoothing: the glide is half gone at 0.025 s and gone by 0.06 s.
        b->setSmoothInTime (0.05f, false);
        b->setRampIn (c.rampIn, false);
        voice.setGlobalDrift (c.globalDrift);
        voice.setGlobalTransitionFactor (c.transitionFactor);

        const double start = b->iCurStartSamplePos;
        // Factor 2 doubles the 0.5 of the first case. Factor 0 drops the transition, leaving only
        // the 0.3 ramp.
        EXPECT_NEAR (b->getPitchAt (start, 70), 62.0f + c.expected, 1e-5) << c.globalDrift << " " << c.transitionFactor;
        EXPECT_NEAR (b->getPitchAt (start + 0.025 * rate, 70), 62.0f + 0.5f * c.expected, 1e-5);
        EXPECT_NEAR (b->getPitchAt (start + 0.06 * rate, 70), 62.0f, 1e-5);
    }
}
