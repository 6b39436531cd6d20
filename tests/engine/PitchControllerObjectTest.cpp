/*
 * Exercises the per-note pitch controller objects made by TestPSOLAVoice over FakeVoiceAnalysis
 * marks spaced 441 samples apart, so mark i sits at i × 441 samples and addNote takes a start and
 * stop mark index. The tests cover fade, glide and tremolo gain, pitch, drift, tune and formant
 * offsets, and the shape analysis run when a note is made. They also cover how a play position
 * snaps to marks, and XML save and restore, including values that come back mended. Recorder and
 * ChangeCounter capture the messages and change callbacks a note or voice sends.
 */
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using testsupport::FakeVoiceAnalysis;
using testsupport::TestPSOLAVoice;

namespace
{
constexpr double rate = 44100.0;
// 441 samples at 44100 Hz is 10 ms, so frame counts convert to seconds by × 0.01.
constexpr int spacing = 441; // one mark every 10 ms

// Marks over the whole two-second file at a constant pitch.
void addFlatMarks (FakeVoiceAnalysis& fake, float pitch, float level = 0.25f)
{
    // Marks span 0 to 88200 samples, which gives 200 marks at 441 spacing with the last at 87759.
    fake.addMarks (0, 88200, spacing, [pitch] (int) { return pitch; }, level);
}

class Recorder : public CtvrJMessageListener
{
public:
    // The end value travels in the int argument's bits, so memcpy reinterprets it as a float
    // rather than converting the number.
    void handleMessage (const juce::String& name, void*, float value, int number) override
    {
        float end = 0.0f;
        std::memcpy (&end, &number, sizeof (end));
        names.add (name);
        starts.push_back (value);
        ends.push_back (end);
    }

    juce::StringArray names;
    std::vector<float> starts, ends;
};

class ChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

// Notes run from mark 10 to mark 60, so the original length is 50 × 441 = 22050 samples.
TEST (PitchControllerObject, FreshNoteFadesAndGainsAndTheLimitsOfItsSetters)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 60, 60.0f);
    const int length = note->getOrigLength();
    ASSERT_EQ (length, 50 * spacing);

    // The default fades are 0.2 × length, which is 4410 samples or 0.1 s.
    EXPECT_NEAR (note->getFadeInTime(), 0.2 * length / rate, 1e-6);
    EXPECT_NEAR (note->getFadeOutTime(), 0.2 * length / rate, 1e-6);
    EXPECT_EQ (note->getFadeInGain(), 1.0f);
    EXPECT_EQ (note->getFadeOutGain(), 1.0f);

    note->setVolume (0.7f);
    for (double t = 0.0; t <= length; t += length / 16.0)
        EXPECT_FLOAT_EQ (note->getGainAt (t), 0.7f) << t;

    // A lowered fade gain shows only inside the fade.
    note->setFadeInGain (0.0f);
    EXPECT_NEAR (note->getGainAt (0.0), 0.0f, 1e-6);
    // The fade covers 0.2 × length. At 0.1 × length, halfway through it, the gain is half of 0.7.
    EXPECT_NEAR (note->getGainAt (0.1 * length), 0.35f, 1e-4);
    EXPECT_FLOAT_EQ (note->getGainAt (0.5 * length), 0.7f);

    note->setFadeInTime (100.0f);
    note->setFadeOutTime (100.0f);
    // Fade times beyond the note are held at its whole length, 22050 / 44100 = 0.5 s.
    EXPECT_NEAR (note->getFadeInTime(), length / rate, 1e-6);
    EXPECT_NEAR (note->getFadeOutTime(), length / rate, 1e-6);

    // With the voice stretched (s = 2), a glide is at most iCurLength × s samples.
    voice.setTempoAdaption (true);
    voice.setOwnTempo (120.0f, false);
    voice.setExternalTempo (60.0f);
    // Own tempo 120 against external tempo 60 gives a stretch factor of 2.
    ASSERT_FLOAT_EQ (voice.getStretchFactor(), 2.0f);
    note->setSmoothInTime (100.0f, false);
    note->setSmoothOutTime (100.0f, false);
    const double limit = note->getCurrentLength() * 2.0 / (0.5 * rate); // fPitchSmooth / ((1/s) k sr)
    // The limit works out to 4 × current length / 44100 seconds.
    EXPECT_NEAR (note->getSmoothInTime(), limit, 1e-4);
    EXPECT_NEAR (note->getSmoothOutTime(), limit, 1e-4);
}

TEST (PitchControllerObject, ShrinkToBoundsOnlyShrinksAndSaysNothing)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 60, 60.0f);
    Recorder recorder;
    note->addListener (&recorder);
    const int start = note->iCurStartSamplePos, end = note->iCurEndSamplePos;

    // Bounds wider than the note leave it as is. Bounds inside the note move the start 1000 later
    // and the end 2000 earlier, so the length drops by 3000.
    note->shrinkToBounds (start / rate - 0.1, end / rate + 0.1);
    EXPECT_EQ (note->iCurStartSamplePos, start);
    EXPECT_EQ (note->iCurEndSamplePos, end);

    note->shrinkToBounds ((start + 1000) / rate, (end - 2000) / rate);
    EXPECT_EQ (note->iCurStartSamplePos, start + 1000);
    EXPECT_EQ (note->iCurEndSamplePos, end - 2000);
    EXPECT_EQ (note->getCurrentLength(), end - start - 3000);
    // The inverse stretch is the original length over the new current length.
    EXPECT_FLOAT_EQ (note->getInvStretchFactor(), (float) note->getOrigLength() / (float) (end - start - 3000));
    // Shrinking sends no message to the listener.
    EXPECT_EQ (recorder.names.size(), 0);
}

TEST (PitchControllerObject, TargetPitchOffsetsAndFormant)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.3f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 60, 60.3f);

    for (float p : { 60.3f, 64.0f, 55.25f })
    {
        note->setTargetPitch (p);
        // Each target pitch reads back unchanged, whichever side of the 60.3 original it lies.
        EXPECT_NEAR (note->getTargetMidiPitch(), p, 1e-5);
    }

    voice.setDisplayPitchOffset (0.3f);
    note->setAdditionalPitchOffset (2.0f);
    note->setTargetPitch (63.0f);
    EXPECT_NEAR (note->getTargetMidiPitch(), 63.0f, 1e-5);
    // With a display offset of 0.3 and an additional offset of 2, a target of 63 still reads back
    // as 63, both as the target and as the displayed pitch.
    EXPECT_NEAR (note->getDisplayedPitch(), 63.0f, 1e-5);

    // setPitchOffset returns the resulting pitch: 60.3 + 1.5 = 61.8.
    EXPECT_FLOAT_EQ (note->setPitchOffset (1.5f), 60.3f + 1.5f);
    EXPECT_FLOAT_EQ (note->fCurrentPitchOffset, 1.5f);

    note->setRootOffset (5.0f);
    note->setScaleOffset (-3.0f);
    // Root and scale offsets leave the additional offset at 2.
    EXPECT_FLOAT_EQ (note->getAdditionalPitchOffset(), 2.0f);

    note->setFormantShift (12.0f);
    // A formant shift of 12 semitones is a factor of 2, and it reads back as 12.
    EXPECT_FLOAT_EQ (note->getFormantFactor(), 2.0f);
    EXPECT_NEAR (note->getFormantShift(), 12.0f, 1e-5);
}

TEST (PitchControllerObject, BoundsInSamplesRescaleTheNote)
{
    MelodyNote record { 60.0f, 0.5f, 2000, 1000, 3000, 0, 0 };
    CtvrJPitchControllerObject note (nullptr, &record, 2500, nullptr, nullptr, 44100.0f);
    // Bounds 1000..5000 give a length of 4000. Against an original length of 2000 this makes the
    // inverse stretch 2000 / 4000 = 0.5.
    note.setBoundsSamples (1000, 5000, false);
    EXPECT_EQ (note.getCurrentLength(), 4000);
    EXPECT_FLOAT_EQ (note.getInvStretchFactor(), 0.5f);
    EXPECT_EQ (note.getCurrentValidNoteStart(), 4000);
}

TEST (PitchControllerObject, TuneDriftAndUnvoicedFrames)
{
    {
        // GlobalTune 1 draws a note sung at 60.3 to 60.
        FakeVoiceAnalysis fake;
        addFlatMarks (fake, 60.3f);
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (10, 60, 60.3f);
        EXPECT_NEAR (note->getPitchAtFrame (30), 60.3f, 1e-5);
        voice.setGlobalTune (1.0f);
        EXPECT_NEAR (note->getPitchAtFrame (30), 60.0f, 1e-5);
    }

    // Frames at 60.5 on a note of 60: the voice's drift keeps or flattens the deviation.
    struct Case { float globalDrift, noteDrift, expected; };
    // Frames sit at 60.5 on a note of 60. The expected pitch is 60 + globalDrift × noteDrift ×
    // 0.5: (0,1) gives 60, (1,1) gives 60.5, (0.5,1) gives 60.25 and (1,0) gives 60.
    for (auto c : { Case { 0.0f, 1.0f, 60.0f }, Case { 1.0f, 1.0f, 60.5f }, Case { 0.5f, 1.0f, 60.25f }, Case { 1.0f, 0.0f, 60.0f } })
    {
        FakeVoiceAnalysis fake;
        addFlatMarks (fake, 60.5f);
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (10, 60, 60.0f);
        voice.setGlobalDrift (c.globalDrift);
        note->setDrift (c.noteDrift);
        EXPECT_NEAR (note->getPitchAtFrame (30), c.expected, 1e-5) << c.globalDrift << " " << c.noteDrift;

        // The renderer's pitch factor carries the same drift.
        ASSERT_TRUE (note->updatePlayPosition (note->iCurStartSamplePos + 20.0 * spacing));
        note->updatePlayIndex();
        // The factor is 2^(-(expected - 60.5) / 12). With no drift, expected is 60 and the factor
        // is 2^(0.5/12), about 1.029.
        EXPECT_NEAR (note->getPitchFactor(), std::pow (2.0f, -(c.expected - 60.5f) / 12.0f), 1e-5);

        // The tuning offset moves the synthesis, not the displayed pitch.
        voice.setTuningPitchOffset (1.0f);
        // A tuning offset of 1 lowers the factor by a further semitone.
        EXPECT_NEAR (note->getPitchFactor(), std::pow (2.0f, -(c.expected - 60.5f + 1.0f) / 12.0f), 1e-5);
        EXPECT_NEAR (note->getPitchAtFrame (30), c.expected, 1e-5);
    }

    {
        // Unvoiced frames: no pitch for the views, no drift or vibrato in the pitch factor.
        FakeVoiceAnalysis fake;
        for (int i = 0; i < 100; ++i)
            fake.addMark (i * spacing, 61.0f, 0.25f, i < 20 || i >= 40);
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (10, 60, 60.0f);
        voice.setGlobalDrift (0.0f);
        note->setVibratoPeriod (0.05f);
        EXPECT_EQ (note->getPitchAtFrame (30), -1.0f);
        EXPECT_NE (note->getPitchAtFrame (50), -1.0f);

        // Adding 100 samples still maps to mark 30, because the marks are 441 apart.
        ASSERT_TRUE (note->updatePlayPosition (note->iCurStartSamplePos + 20.0 * spacing + 100));
        ASSERT_EQ (note->updatePlayIndex(), 30);
        // An unvoiced frame gives a factor of exactly 1, even with vibrato set.
        EXPECT_EQ (note->getPitchFactor(), 1.0f);

        note->setEnabled (false);
        // A disabled note reports no pitch and level 0, even on voiced frames.
        EXPECT_EQ (note->getPitchAtFrame (50), -1.0f);
        EXPECT_EQ (note->getLevelAt (note->iCurStartSamplePos + 100.0), 0.0f);
    }
}

// From the last mark findNearest finds nothing (-1): that reads as an unvoiced frame of level 0.
TEST (PitchControllerObject, NoMarkFoundReadsAsUnvoicedSilence)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f);
    TestPSOLAVoice voice (fake);
    // The note starts on the last mark, index 199 at 87759 samples, and runs 2000 samples past it,
    // so no later mark exists.
    const int last = (int) fake.frames.size() - 1;
    const int start = fake.frames[(size_t) last].position;
    MelodyNote record { 60.0f, 0.5f, 2000, start, start + 2000, last, last };
    auto* note = new CtvrJPitchControllerObject (&voice, &record, start + 2000, voice.getPitchMarks(),
                                                 voice.getFrames(), 44100.0f);
    voice.appendNote (note);

    ASSERT_EQ (voice.getPitchMarks()->findNearest (last, start + 500), -1);
    EXPECT_EQ (note->getPitchAt (start + 500.0, -1), -1.0f);
    EXPECT_EQ (note->getLevelAt (start + 500.0), 0.0f);
    EXPECT_FLOAT_EQ (note->getGainAt (500.0), 1.0f);

    // The tremolo's level lookup: level 0 silences.
    note->setVibratoPeriod (0.1f);
    note->setTremoloDepth (0.5f);
    // A tremolo multiplies by the looked-up level. Level 0 therefore makes the gain 0, while
    // without tremolo the gain stays 1.
    EXPECT_EQ (note->getGainAt (500.0), 0.0f);
}

TEST (PitchControllerObject, TremoloFollowsTheVibratoEnvelopeAndKeepsItsDepthWithoutOne)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f, 0.25f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 110, 60.0f);
    note->setFadeInTime (0.0f);
    note->setFadeOutTime (0.0f);
    note->setVibratoPeriod (0.1f);
    note->setTremoloDepth (0.5f);
    note->setDrift (1.0f); // level gain 1

    // A quarter period in, the sine is 1: gain = 1 + depth × envelope.
    const double quarter = 0.025 * rate;
    note->setVibratoStartDepth (0.0f);
    note->setVibratoEndDepth (1.0f);
    // The envelope runs linearly from depth 0 to depth 1 over the note. Over 100 marks (44100
    // samples) this is 0.025, so the gain is 1.0125.
    const double envelope = quarter / note->getCurrentLength();
    EXPECT_NEAR (note->getGainAt (quarter), 1.0 + 0.5 * envelope, 1e-4);

    // Both depths 0: the envelope is flat at 1 rather than a division by zero.
    note->setVibratoEndDepth (0.0f);
    EXPECT_NEAR (note->getGainAt (quarter), 1.5, 1e-4);
}

TEST (PitchControllerObject, AnalyseShapeFindsGlidesVelocityAndVibrato)
{
    // Attack settling at 30 ms on a 200 ms note (window 50 ms): the glide ends at the frame before.
    struct Case { int frames; double settleSeconds; double expectedSeconds; };
    // Traces: 20 frames gives a window of min(2205, 3307.5) = 2205 samples, ceil 5 frames. A 30 ms
    // settle is 3 frames, so the stop is at 3 and the glide is 2 × 441 = 20 ms. 100 frames gives a
    // window of 3307.5, ceil 8 frames: a 30 ms settle gives 20 ms, a 120 ms settle (12 frames) is
    // cut to 8 and gives 70 ms. 8 frames gives a window of 882 samples, 2 frames, so 10 ms.
    for (auto c : { Case { 20, 0.030, 0.020 + 0.0 }, Case { 100, 0.030, 0.020 }, Case { 100, 0.120, 0.070 }, Case { 8, 0.030, 0.010 } })
    {
        FakeVoiceAnalysis fake;
        const int noteStart = 10 * spacing;
        fake.addMarks (0, 88200, spacing, [&] (int p) {
            return (p >= noteStart && p < noteStart + (int) std::lround (c.settleSeconds * rate)) ? 62.0f : 60.0f;
        });
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (10, 10 + c.frames, 60.0f);
        // W = min(length / 4, 75 ms); the glide ends at the last frame before settling or the window.
        const double window = std::min (c.frames * spacing * 0.25, rate * 0.075);
        // The -1e-9 keeps a quotient that should be exactly 3.0 from rounding up to 4 through
        // floating-point error.
        const int settleFrame = (int) std::ceil (c.settleSeconds * rate / spacing - 1e-9);
        const int windowFrame = (int) std::ceil (window / spacing - 1e-9);
        const int stop = std::min (settleFrame, windowFrame);
        EXPECT_NEAR (note->getSmoothInTime(), (stop - 1) * spacing / rate, 1e-6) << c.frames << " " << c.settleSeconds;
        // A flat end walks the whole window: the glide time is the window less one frame.
        const int windowFrames = (int) std::ceil (window / spacing - 1e-9);
        EXPECT_NEAR (note->getSmoothOutTime(), (windowFrames - 1) * spacing / rate, 1e-6);
    }

    {
        // A release: the last 40 ms glide down.
        FakeVoiceAnalysis fake;
        fake.addMarks (0, 88200, spacing, [] (int p) { return p >= 70 * spacing ? 58.0f : 60.0f; });
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (10, 74, 60.0f);
        // Marks 70 to 73 are at 58, so the last 4 frames glide and the glide out lasts 4 × 441
        // samples, about 40 ms.
        EXPECT_NEAR (note->getSmoothOutTime(), 4 * spacing / rate, 1e-6);
    }

    {
        // fOrigVelocity: mean square root of the levels from the first frame to the one before the stop.
        FakeVoiceAnalysis fake;
        for (int i = 0; i < 50; ++i)
            fake.addMark (i * spacing, 60.0f, 0.01f * (float) (i % 5 + 1));
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (5, 25, 60.0f);
        double sum = 0.0;
        for (int i = 5; i < 25; ++i)
            sum += std::sqrt (0.01 * (i % 5 + 1));
        // Frames 5 to 24 are 20 frames. Their levels cycle 0.01..0.05, and fOrigVelocity is the
        // mean of the square roots of those levels.
        EXPECT_NEAR (note->fOrigVelocity, sum / 20.0, 1e-6);
    }

    {
        // A 0.18 s vibrato.
        FakeVoiceAnalysis fake;
        fake.addMarks (0, 88200, spacing, [] (int p) { return 60.0f + 0.5f * (float) std::sin (6.283185307 * (p - 4410) / (0.18 * rate)); });
        TestPSOLAVoice voice (fake);
        auto* note = voice.addNote (10, 110, 60.0f);
        // The best period is found to within one mark spacing (10 ms). Finding it does not switch
        // the vibrato on, so the vibrato period stays 0.
        EXPECT_NEAR (note->getBestVibratoPeriod(), 0.18, spacing / rate + 1e-6);
        EXPECT_EQ (note->getVibratoPeriod(), 0.0f);
    }
}

TEST (PitchControllerObject, PlayPositionStartsOnAMark)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 60, 60.0f);
    const double start = note->iCurStartSamplePos;

    // One sample before the note's start, which is 10 × 441 = 4410, is outside the note.
    EXPECT_FALSE (note->updatePlayPosition (start - 1));
    ASSERT_TRUE (note->updatePlayPosition (start + 3 * spacing + 100));
    EXPECT_TRUE (note->wasActive());
    // Start + 3 × 441 + 100 snaps down to mark 13, which is 5733 samples.
    EXPECT_EQ (note->getInternalPlayPos(), 13.0 * spacing);
    EXPECT_EQ (note->getCurrentPlayIndex(), 13);

    // Staying inside keeps the analysis position; leaving clears the play state.
    note->advanceInternalPlayPos (10.0);
    ASSERT_TRUE (note->updatePlayPosition (start + 4 * spacing));
    // The 10-sample advance survives a position still inside the note.
    EXPECT_EQ (note->getInternalPlayPos(), 13.0 * spacing + 10.0);
    EXPECT_FALSE (note->updatePlayPosition (note->iCurEndSamplePos + 1.0));
    EXPECT_FALSE (note->wasActive());

    EXPECT_TRUE (note->containsTime (start));
    EXPECT_TRUE (note->containsTime (note->iCurEndSamplePos));
    // containsTime includes the end sample itself and excludes anything past it.
    EXPECT_FALSE (note->containsTime (note->iCurEndSamplePos + 0.5));
}

TEST (PitchControllerObject, ElementHas44AttributesInOrderAndRoundTrips)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 60, 60.0f);
    note->setVibratoPeriod (0.2f);
    note->setTremoloDepth (0.3f);
    note->setRootOffset (2.0f);
    note->setRampIn (0.5f, false);
    note->setEnabled (false);
    note->setBoundsSamples (5000, 30000, false);

    std::unique_ptr<juce::XmlElement> element (note->createXml ("Pitch_0", 1));
    EXPECT_EQ (element->getIntAttribute ("iCurPlayIdx"), 10) << "a fresh note saves a play index its restore keeps";
    const char* names[] = { "bWasActive", "bIsEnabled", "dCurrentPlayPos", "dInternalPlayPos", "dExternalPlayPos",
                            "fPitchSmoothInTime", "fPitchSmoothOutTime", "fOrigPitchSmoothInTime", "fOrigPitchSmoothOutTime",
                            "fVolumeFadeInTime", "fVolumeFadeOutTime", "fVolumeFadeInGain", "fVolumeFadeOutGain", "fVibFreq",
                            "fVibAmpEnd", "fVibAmpStart", "fTremAmp", "fBestVibFreq", "fDrift", "iCurPlayIdx", "fOrigPitch",
                            "fOrigVelocity", "iOrigLength", "iOrigStartSamplePos", "iOrigEndSamplePos", "iOrigValidNoteEnd",
                            "iCurValidNoteStart", "fCurPitch", "iCurLength", "iCurStartSamplePos", "iCurEndSamplePos",
                            "iStartIdx", "iStopIdx", "fCurrentPitchOffset", "fAdditionalPitchOffset", "fRootOffset",
                            "fScaleOffset", "fCurInvPitchFactor", "fCurInvStretchFactor", "fCurVolume", "fRampIn", "fRampOut",
                            "fCurFormantFactor", "fTimeVariationOffset" };
    ASSERT_EQ (element->getNumAttributes(), 44);
    for (int i = 0; i < 44; ++i)
    {
        EXPECT_EQ (element->getAttributeName (i), juce::String (names[i])) << i;
        const auto value = element->getAttributeValue (i);
        // Names starting with i or b hold integers. All other attributes are floats and must
        // contain something besides digits and a minus sign.
        const bool integral = names[i][0] == 'i' || names[i][0] == 'b';
        EXPECT_EQ (value.containsOnly ("-0123456789"), integral) << names[i] << " = " << value;
    }

    auto* copy = new CtvrJPitchControllerObject (&voice, nullptr, 0, voice.getPitchMarks(), voice.getFrames(), 44100.0f);
    voice.appendNote (copy);
    // Playing, and restored from an element that says it was playing: inactive afterwards.
    copy->setBoundsSamples (0, 20000, false);
    ASSERT_TRUE (copy->updatePlayPosition (100.0));
    element->setAttribute ("bWasActive", 1);
    element->setAttribute ("iCurPlayIdx", 0);
    ChangeCounter changes;
    voice.addChangeListener (&changes);
    // restoreFromXml returns 1 here. The note is playing, and the element says it was active with
    // play index 0.
    EXPECT_EQ (copy->restoreFromXml (element.get(), 1), 1);
    std::unique_ptr<juce::XmlElement> again (copy->createXml ("Pitch_0", 1));
    for (int i = 0; i < 44; ++i)
    {
        if (juce::String (names[i]) != "iCurPlayIdx" && juce::String (names[i]) != "bWasActive")
        {
            EXPECT_EQ (again->getAttributeValue (i), element->getAttributeValue (i)) << names[i];
        }
    }
    // The stored play index (0, before the note's first mark) is brought inside the note.
    EXPECT_EQ (again->getIntAttribute ("iCurPlayIdx"), 10);
    EXPECT_FALSE (copy->wasActive());
    EXPECT_EQ (again->getIntAttribute ("bWasActive"), 0);
    // The change notification arrives through the message loop, so the test waits for it with a
    // limit of 20000.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return changes.count > 0; }, 20000));
    voice.removeChangeListener (&changes);

    // A missing attribute keeps the field.
    juce::XmlElement partial ("Pitch_1");
    partial.setAttribute ("fCurVolume", 0.25);
    copy->restoreFromXml (&partial, 1);
    EXPECT_FLOAT_EQ (copy->getVolume(), 0.25f);
    EXPECT_FLOAT_EQ (copy->getTremoloDepth(), 0.3f);
    // The length kept is 30000 - 5000 from the earlier setBoundsSamples.
    EXPECT_EQ (copy->getCurrentLength(), 25000);
}

// Stored numbers reach the audio thread: broken ones come back mended.
TEST (PitchControllerObject, CorruptElementValuesComeBackMended)
{
    FakeVoiceAnalysis fake;
    addFlatMarks (fake, 60.0f);
    TestPSOLAVoice voice (fake);
    auto* note = voice.addNote (10, 60, 60.0f);
    const int marks = (int) fake.frames.size();

    struct Case { int start, stop, play, expectStart, expectStop, expectPlay; };
    // Traces with 200 marks: start -5 becomes 0; stop 9999 and play 70000 become 199; stop 20
    // below start 50 is raised to 50; play -3 is raised to 50. The in-range case (10, 60, 30) is
    // kept as is.
    for (auto c : { Case { -5, 9999, 70000, 0, marks - 1, marks - 1 }, Case { 50, 20, -3, 50, 50, 50 },
                    Case { 10, 60, 30, 10, 60, 30 } })
    {
        juce::XmlElement e ("Pitch_0");
        e.setAttribute ("iStartIdx", c.start);
        e.setAttribute ("iStopIdx", c.stop);
        e.setAttribute ("iCurPlayIdx", c.play);
        e.setAttribute ("fVibAmpEnd", "nan");
        e.setAttribute ("fCurVolume", "inf");
        e.setAttribute ("fOrigPitch", "1e60");
        note->restoreFromXml (&e, 1);
        EXPECT_EQ (note->getStartIndex(), c.expectStart);
        EXPECT_EQ (note->getStopIndex(), c.expectStop);
        EXPECT_EQ (note->getCurrentPlayIndex(), c.expectPlay);
        EXPECT_FLOAT_EQ (note->getVibratoEndDepth(), 0.5f);
        EXPECT_FLOAT_EQ (note->getVolume(), 1.0f);
        // The nan, inf and 1e60 values come back as 0.5, 1 and 60.
        EXPECT_FLOAT_EQ (note->getOrigPitch(), 60.0f);
    }

    // A note of no length is silent, and its controls stay finite.
    juce::XmlElement e ("Pitch_0");
    e.setAttribute ("iCurLength", 0);
    e.setAttribute ("fVibFreq", 0.2);
    e.setAttribute ("fTremAmp", 0.5);
    note->restoreFromXml (&e, 1);
    EXPECT_EQ (note->getGainAt (100.0), 0.0f);
    ASSERT_TRUE (note->updatePlayPosition (note->iCurStartSamplePos + 100.0));
    note->updatePlayIndex();
    EXPECT_TRUE (std::isfinite (note->getPitchFactor()));
    const float k = note->getInvStretchFactor();
    note->setBoundsSamples (100, 100, false);
    // Zero-length bounds leave the inverse stretch where it was instead of dividing by the length.
    EXPECT_EQ (note->getInvStretchFactor(), k);

    // Without marks (a note of a voice with no analysis) the indices stay as stored.
    CtvrJPitchControllerObject bare (nullptr, nullptr, 0, nullptr, nullptr, 44100.0f);
    juce::XmlElement m ("Pitch_0");
    m.setAttribute ("iStartIdx", 7);
    m.setAttribute ("iStopIdx", 3);
    bare.restoreFromXml (&m, 1);
    EXPECT_EQ (bare.getStartIndex(), 7);
    EXPECT_EQ (bare.getStopIndex(), 3);
}
