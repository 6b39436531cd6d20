// The voice's synthesis over hand-made pitch marks: what comes out of getNextAudioBlock, the MIDI
// notes it posts, and how repositioning, a new provider and the tuning settings change them.
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/SharedBufferingAudioReader.h"
#include "support/engine/FunctionReader.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testsupport::FakeVoiceAnalysis;
using testsupport::FunctionProvider;
using testsupport::FunctionReader;
using testsupport::TestPSOLAVoice;

namespace
{
constexpr double rate = 44100.0;
constexpr int period = 200;
constexpr int block = 512;
constexpr double pi = 3.14159265358979323846;

float constantSignal (juce::int64) { return 0.5f; }
float sineSignal (juce::int64 p) { return 0.5f * (float) std::sin (2.0 * pi * (double) p / period); }

// A voice over a recording of the given length with a mark every period samples and notes over
// mark ranges; every note plays flat, without fades, vibrato or tremolo.
struct Voice
{
    Voice (std::initializer_list<std::pair<int, int>> ranges, FunctionReader::Function signal = constantSignal,
           double seconds = 2.0, float pitch = 60.0f)
    {
        const auto length = (juce::int64) std::llround (seconds * rate);
        fake.addMarks (0, (int) length, period, [pitch] (int) { return pitch; });
        voice = std::make_unique<TestPSOLAVoice> (fake, new FunctionProvider (rate, length, signal));
        for (auto r : ranges)
        {
            auto* note = voice->addNote (r.first, r.second, pitch);
            note->setFadeInTime (0.0f);
            note->setFadeOutTime (0.0f);
            note->setVibratoPeriod (0.0f);
            note->setTremoloDepth (0.0f);
        }
        voice->prepareToPlay (block, rate);
    }

    CtvrJPitchControllerObject& operator[] (int i) { return *voice->getPitchObject (i); }
    TestPSOLAVoice* operator->() { return voice.get(); }

    // Renders count blocks of n samples; returns the left channel.
    std::vector<float> render (int count, int n = block)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, n);
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            voice->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
        return out;
    }

    FakeVoiceAnalysis fake;
    std::unique_ptr<TestPSOLAVoice> voice;
};

struct MidiRecorder : public CtvrJMidiListener
{
    void handleMidiMessage (const juce::MidiMessage& message, void*) override { messages.push_back (message); }

    std::vector<juce::MidiMessage> notesOnly() const
    {
        std::vector<juce::MidiMessage> result;
        for (auto& m : messages)
            if (m.isNoteOnOrOff())
                result.push_back (m);
        return result;
    }

    int count (bool on) const
    {
        int c = 0;
        for (auto& m : messages)
            c += on ? (m.isNoteOn() ? 1 : 0) : (m.isNoteOff() ? 1 : 0);
        return c;
    }

    std::vector<juce::MidiMessage> messages;
};

// The lag in [from, to] where the signal best matches itself.
int strongestLag (const std::vector<float>& x, size_t start, size_t length, int from, int to)
{
    int best = from;
    double bestScore = -1.0e30;
    for (int lag = from; lag <= to; ++lag)
    {
        double sum = 0.0, energy = 0.0;
        for (size_t i = start; i < start + length; ++i)
        {
            sum += (double) x[i] * x[i + (size_t) lag];
            energy += (double) x[i + (size_t) lag] * x[i + (size_t) lag];
        }
        const double score = energy > 0.0 ? sum / std::sqrt (energy) : 0.0;
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}
} // namespace

TEST (PSOLAVoiceRender, TheFadeTableRisesFromZeroToOne)
{
    Voice v ({ { 0, 400 } });
    const auto& table = v->getFadeTable();
    ASSERT_EQ ((int) table.size(), 32768);
    EXPECT_EQ (table.front(), 0.0f);
    EXPECT_FLOAT_EQ (table.back(), 1.0f);
    for (size_t i = 1; i < table.size(); ++i)
        ASSERT_GE (table[i], table[i - 1]) << i;
    // Zero slope at both ends: the first steps are tiny.
    EXPECT_LT (table[100], 1.0e-6f);
    EXPECT_GT (table[32667], 1.0f - 1.0e-4f);
}

TEST (PSOLAVoiceRender, AConstantRecordingRendersConstantAtEveryPitchFactor)
{
    struct Case { float semitones; float factor; };
    for (const Case c : { Case { 0.0f, 1.0f }, Case { 12.0f, 0.5f }, Case { -3.8631371f, 1.25f } })
    {
        Voice v ({ { 0, 400 } });
        v[0].fCurrentPitchOffset = c.semitones;
        v->setNextReadPosition (0);
        const auto out = v.render (120);
        ASSERT_NEAR (v[0].getPitchFactor(), c.factor, 1.0e-5f);

        // After the first grain up to shortly before the note ends (at mark 400, 80000 samples).
        const float level = out[2000];
        EXPECT_GT (level, 0.1f) << c.factor;
        int bad = 0;
        for (size_t i = 2 * period; i < 60000; ++i)
            if (std::abs (out[i] - level) > 1.0e-4f && bad++ < 3)
                ADD_FAILURE() << "factor " << c.factor << " sample " << i << ": " << out[i] << " vs " << level;
    }
}

TEST (PSOLAVoiceRender, HalfWindowsFollowPitchAndFormant)
{
    struct Case { const char* what; int hop, nextHop; float pitchFactor, bend, formant; int left, right; };
    const float down = 2.0f, up = 0.5f;
    for (const Case c : { Case { "no shift", 200, 200, 1.0f, 1.0f, 1.0f, 200, 200 },
                          Case { "+12: period 100", 100, 100, up, 1.0f, 1.0f, 100, 100 },
                          Case { "-12: 1.5 analysis periods", 400, 400, down, 1.0f, 1.0f, 300, 300 },
                          Case { "formant +12", 200, 200, 1.0f, 1.0f, 2.0f, 100, 100 },
                          Case { "bend -12 as pitch", 400, 400, 1.0f, down, 1.0f, 300, 300 } })
    {
        int left = 0, right = 0;
        CtvrJPositionablePSOLASource::getHalfWindows (c.hop, c.nextHop, c.pitchFactor, c.bend, c.formant, left, right);
        EXPECT_EQ (left, c.left) << c.what;
        EXPECT_EQ (right, c.right) << c.what;
    }
}

TEST (PSOLAVoiceRender, AFormantShiftReadsFasterAndKeepsThePeriod)
{
    // A sine of period 200 read at step 2 with half windows of 100: each grain holds two cycles
    // of period 100 placed 200 apart, so the output repeats every 200 samples but its strongest
    // component sits an octave up.
    Voice v ({ { 0, 400 } }, sineSignal);
    v->setGlobalFormantShift (12.0f);
    EXPECT_NEAR (v->getGlobalFormantShift(), 2.0f, 1.0e-6f);
    v->setNextReadPosition (0);
    const auto out = v.render (60);
    EXPECT_EQ (strongestLag (out, 10000, 4000, 150, 250), 200);
    EXPECT_EQ (strongestLag (out, 10000, 4000, 60, 140), 100);
}

TEST (PSOLAVoiceRender, PitchBendByAnOctaveHalvesThePeriod)
{
    Voice v ({ { 0, 400 } }, sineSignal);
    v->setPitchBend (12.0f);
    EXPECT_NEAR (v->getPitchBendFactor(), 0.5f, 1.0e-6f);
    v->setNextReadPosition (0);
    const auto bent = v.render (60);
    EXPECT_EQ (strongestLag (bent, 10000, 4000, 60, 300), 100);

    Voice plain ({ { 0, 400 } }, sineSignal);
    plain->setNextReadPosition (0);
    const auto out = plain.render (60);
    EXPECT_EQ (strongestLag (out, 10000, 4000, 60, 300), 200);
}

TEST (PSOLAVoiceRender, PreparationSizesTheBuffersAndTheRingFollowsTheRecordingRate)
{
    for (const int b : { 64, 512, 8192, 20000 })
    {
        Voice v ({ { 0, 400 } });
        v->prepareToPlay (b, rate);
        EXPECT_EQ (v->getGrainBufferLength(), std::max (65536, 2 * b)) << b;
        EXPECT_GE (v->getAccumulatorLength(), std::max (65536, 8 * b)) << b;
        // The largest grain and a block fit in the accumulator.
        EXPECT_GE (v->getAccumulatorLength(), b + 2 * v->getMaxHop() + 1) << b;
    }

    struct Case { double rate; int ring; };
    for (const Case c : { Case { 44100.0, 8192 }, Case { 48000.0, 8916 }, Case { 96000.0, 17832 } })
    {
        FakeVoiceAnalysis fake;
        TestPSOLAVoice voice (fake, new FunctionProvider (c.rate, (juce::int64) c.rate, constantSignal));
        ASSERT_NE (voice.getRing(), nullptr);
        EXPECT_EQ (voice.getRing()->getRingLength(), c.ring) << c.rate;
    }
}

TEST (PSOLAVoiceRender, AVoiceWithoutAReaderHasNothingAndRendersNothing)
{
    struct NoReader : public CtvrJAudioFormatReaderProviderBase
    {
        CtvrJAudioFormatReaderProviderBase* clone() override { return new NoReader(); }
    };
    FakeVoiceAnalysis fake;
    TestPSOLAVoice voice (fake, new NoReader());
    EXPECT_EQ (voice.getRing(), nullptr);
    EXPECT_TRUE (voice.getFadeTable().empty());
    voice.prepareToPlay (block, rate);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.applyGain (0.0f);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, block);
    voice.setNextReadPosition (0);
    voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
    EXPECT_EQ (buffer.getSample (0, 0), 7.0f);
    EXPECT_EQ (buffer.getSample (1, block - 1), 7.0f);
}

TEST (PSOLAVoiceRender, EmptyBlocksAndVoicesWithoutNotesLeaveTheDestinationAndPositionAlone)
{
    Voice withNotes ({ { 0, 400 } });
    Voice without ({});
    juce::AudioBuffer<float> buffer (2, block);
    for (auto* v : { &withNotes, &without })
    {
        (*v)->setNextReadPosition (1000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, block);
        const int n = v == &withNotes ? 0 : block;
        (*v)->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
        EXPECT_EQ ((*v)->getNextReadPosition(), 1000);
        EXPECT_EQ (buffer.getSample (0, 0), 7.0f);
        EXPECT_EQ (buffer.getSample (1, block - 1), 7.0f);
    }
}

TEST (PSOLAVoiceRender, HeadAndTailCutsRampAndSilence)
{
    // Head cut of 1000 samples: the block that crosses the audible start ramps up from 0.
    Voice head ({ { 0, 400 } });
    head->setHeadCutSamples (1000);
    head->setNextReadPosition (0);
    const auto a = head.render (4);
    for (int i = 0; i < block; ++i)
        EXPECT_EQ (a[(size_t) i], 0.0f) << i; // wholly before the audible start: cleared
    EXPECT_EQ (a[block], 0.0f);               // the ramp starts at 0
    EXPECT_GT (a[block + 23], 0.0f);
    EXPECT_LT (a[block + 10], a[block + 20]);

    // Tail cut: the voice ends 1.5 s in (66150 samples), faded out over the last block part.
    Voice tail ({ { 0, 400 } });
    tail->setTailCut (0.5);
    const int used = tail->getUsedLength();
    ASSERT_EQ (used, 66150);
    tail->setNextReadPosition (0);
    const auto b = tail.render (used / block + 3);
    const int lastStart = (used / block) * block;
    EXPECT_GT (b[(size_t) lastStart], 0.1f);
    EXPECT_GT (b[(size_t) lastStart], b[(size_t) used - 10]);
    for (size_t i = (size_t) used; i < b.size(); ++i)
        ASSERT_EQ (b[i], 0.0f) << i;
}

TEST (PSOLAVoiceRender, LeavingTheVoiceWithANoteCurrentSendsOneNoteOffEvenWithoutSendMidi)
{
    Voice v ({ { 0, 400 } });
    MidiRecorder midi;
    v->addListener (&midi);
    v->setSendMidi (false);
    v->setTailCut (1.0);
    const int used = v->getUsedLength();
    v->setNextReadPosition (0);
    std::vector<float> out = v.render (used / block + 1);
    EXPECT_GE (v->getCurrentNoteIndex(), 0);
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < 3; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, block);
        v->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
        EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
        EXPECT_EQ (buffer.getSample (1, block - 1), 0.0f);
    }
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (midi.count (true), 0);
    ASSERT_EQ (midi.count (false), 1);
    EXPECT_EQ (midi.messages.back().getNoteNumber(), 60);
    v->removeListener (&midi);
}

TEST (PSOLAVoiceRender, RunningOutOfNotesMidBlockLeavesTheTailOfTheLastGrain)
{
    // One note over marks [10, 50]: 2000 to 10000 samples.
    Voice v ({ { 10, 50 } });
    MidiRecorder midi;
    v->addListener (&midi);
    v->setNextReadPosition (0);
    const auto out = v.render (40);
    EXPECT_GT (std::abs (out[6000]), 0.1f);
    for (size_t i = 10000 + 2 * period; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    ASSERT_TRUE (testsupport::drainPostedMessages());
    const auto notes = midi.notesOnly();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_TRUE (notes[1].isNoteOff());
    EXPECT_NEAR (notes[1].getTimeStamp(), 10000.0 / rate, 2.0 * period / rate);
    v->removeListener (&midi);
}

TEST (PSOLAVoiceRender, NoteOnsCarryVelocityRoundedNumbersAndStampsAndFollowANoteOff)
{
    // Pitches that round half to even: 60.5 -> 60, 61.5 -> 62.
    Voice v ({ { 10, 50 }, { 50, 90 } });
    v[0].fOrigVelocity = 0.8f;
    v[0].setVolume (0.5f);
    v[0].fCurrentPitchOffset = 0.5f;
    v[1].fCurrentPitchOffset = 1.5f;
    v[1].setCurPitch (61.5f);
    v[0].setCurPitch (60.5f);
    MidiRecorder midi;
    v->addListener (&midi);
    v->setNextReadPosition (0);
    v.render (50);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    const auto notes = midi.notesOnly();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_EQ (notes[0].getNoteNumber(), 60);
    EXPECT_EQ (notes[0].getVelocity(), juce::MidiMessage::floatValueToMidiByte (0.4f));
    EXPECT_NEAR (notes[0].getTimeStamp(), 2000.0 / rate, 2.0 * period / rate);
    EXPECT_TRUE (notes[1].isNoteOff());
    EXPECT_EQ (notes[1].getNoteNumber(), 60);
    EXPECT_TRUE (notes[2].isNoteOn());
    EXPECT_EQ (notes[2].getNoteNumber(), 62);
    // The note-off is stamped one sample before the note-on that follows it.
    EXPECT_NEAR (notes[2].getTimeStamp() - notes[1].getTimeStamp(), 1.0 / rate, 1.0e-9);
    EXPECT_NEAR (notes[2].getTimeStamp(), 10000.0 / rate, 2.0 * period / rate);
    EXPECT_TRUE (notes[3].isNoteOff());
    EXPECT_EQ (notes[3].getNoteNumber(), 62);
    for (auto& m : notes)
        EXPECT_EQ (m.getChannel(), 1);
    v->removeListener (&midi);

    // SendMIDI off: no note-on at all.
    Voice quiet ({ { 10, 50 }, { 50, 90 } });
    MidiRecorder none;
    quiet->addListener (&none);
    quiet->setSendMidi (false);
    quiet->setNextReadPosition (0);
    quiet.render (50);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (none.count (true), 0);
    quiet->removeListener (&none);
}

TEST (PSOLAVoiceRender, ADisabledNoteIsSilentOverItsGrainsAndItsCrossfade)
{
    Voice v ({ { 0, 50 }, { 50, 100 } });
    v[0].setEnabled (false);
    v->setNextReadPosition (0);
    const auto out = v.render (40);
    for (size_t i = 0; i < 10000 - period; ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    EXPECT_GT (out[15000], 0.1f);
}

TEST (PSOLAVoiceRender, ScrubbingRepeatsTheGrainWithoutMidiThenPlaybackResumes)
{
    Voice v ({ { 0, 400 } }, sineSignal);
    MidiRecorder midi;
    v->addListener (&midi);
    // Settle: a first reposition, then more than two blocks.
    v->setNextReadPosition (0);
    v.render (4);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    midi.messages.clear();

    // A reposition before every block: after the first (a jump: more than two blocks had
    // passed) the run factor stays 0, the same grain repeats and no note starts.
    std::vector<float> scrubbed;
    for (int b = 0; b < 6; ++b)
    {
        v->setNextReadPosition (20000);
        EXPECT_EQ (v->getRunFactor(), b == 0 ? 1.0f : 0.0f) << b;
        const auto out = v.render (1);
        if (b == 0)
        {
            ASSERT_TRUE (testsupport::drainPostedMessages());
            midi.messages.clear();
        }
        else
        {
            scrubbed.insert (scrubbed.end(), out.begin(), out.end());
        }
    }
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (midi.count (true), 0);
    // Grains of the sine at the same mark, period after period.
    for (size_t i = 0; i + period < scrubbed.size(); ++i)
        ASSERT_NEAR (scrubbed[i], scrubbed[i + period], 1.0e-4f) << i;

    // Three blocks without a reposition: the voice plays on.
    v.render (3);
    EXPECT_EQ (v->getRunFactor(), 1.0f);

    // A real jump starts afresh: nothing pending from before, so the voice sounds exactly as
    // one that starts there.
    v->setNextReadPosition (60000);
    EXPECT_EQ (v->getRunFactor(), 1.0f);
    const auto jumped = v.render (6);
    Voice fresh ({ { 0, 400 } }, sineSignal);
    fresh->setNextReadPosition (60000);
    const auto expected = fresh.render (6);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (jumped[i], expected[i]) << i;
    v->removeListener (&midi);
}

TEST (PSOLAVoiceRender, StretchAndPlaybackOffsetFindTheNotesAgain)
{
    Voice v ({ { 0, 100 }, { 100, 400 } });
    v->setNextReadPosition (30000);
    EXPECT_EQ (v->getCurrentNoteIndex(), 1);
    v->setStretchFactor (1.5f);
    EXPECT_EQ (v->getCurrentNoteIndex(), -1);
    v->setStretchFactor (1.0f);
    v->setNextReadPosition (30000);
    v.render (4);
    // Moving the voice 0.5 s later puts the same timeline position into the first note.
    v->setPlaybackOffset (0.5);
    EXPECT_EQ (v->getCurrentNoteIndex(), 0);
}

TEST (PSOLAVoiceRender, ExtremePeriodsAreClampedAndTheOutputStillAdvances)
{
    for (const float semitones : { 130.0f, -110.0f })
    {
        Voice v ({ { 0, 400 } }, sineSignal);
        v[0].fCurrentPitchOffset = semitones;
        v->setNextReadPosition (0);
        const auto out = v.render (40);
        EXPECT_EQ (v->getNextReadPosition(), 40 * block) << semitones;
        EXPECT_GT (v->getNumClampedHops(), 0) << semitones;
        for (float x : out)
            ASSERT_TRUE (std::isfinite (x));
    }

    Voice normal ({ { 0, 400 } }, sineSignal);
    normal->setNextReadPosition (0);
    normal.render (40);
    EXPECT_EQ (normal->getNumClampedHops(), 0);
}

TEST (PSOLAVoiceRender, ANewProviderForTheSameFileChangesNothingHeard)
{
    const auto length = (juce::int64) (2.0 * rate);
    Voice reference ({ { 0, 400 } }, sineSignal);
    Voice swapped ({ { 0, 400 } }, sineSignal);
    reference->setNextReadPosition (10000);
    swapped->setNextReadPosition (10000);
    const auto expected = reference.render (30);
    auto first = swapped.render (10);

    // As the loader collects: every voice gets its new provider, then the old ones go.
    std::unique_ptr<CtvrJAudioFormatReaderProviderBase> old (swapped->getProvider());
    swapped->setProvider (new FunctionProvider (rate, length, sineSignal));
    old.reset();
    ASSERT_NE (swapped->getRing(), nullptr);
    EXPECT_GT (swapped->getRing()->getValidRange().getLength(), 0) << "the new ring was prepared";
    const auto rest = swapped.render (20);
    first.insert (first.end(), rest.begin(), rest.end());
    ASSERT_EQ (first.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (first[i], expected[i]) << i;
}

TEST (PSOLAVoiceRender, TuningCompensationSetsTheDisplayAndSynthesisOffsets)
{
    struct Case { bool on; float original, target, display, synthesis; };
    for (const Case c : { Case { true, 432.0f, 440.0f, 0.3177f, 0.3177f }, Case { true, 440.0f, 442.0f, 0.0f, 0.0785f },
                          Case { false, 432.0f, 440.0f, 0.0f, 0.0f } })
    {
        Voice v ({ { 0, 400 } });
        v->setOriginalTuningFreq (c.original);
        v->setTargetTuningFreq (c.target);
        v->setTuningCompensation (c.on);
        EXPECT_NEAR (v->getDisplayPitchOffset(), c.display, 1.0e-4f);
        EXPECT_NEAR (v->getTuningPitchOffset(), c.synthesis, 1.0e-4f);
    }

    // The same through the mixer manager, for a voice there and one added later.
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::red);
    manager.addMixer (mixer);
    Voice early ({ { 0, 400 } }), late ({ { 0, 400 } });
    early->setOriginalTuningFreq (440.0f);
    late->setOriginalTuningFreq (440.0f);
    mixer->addSourceToTrack (early.voice.get(), 0, false, false);
    manager.setTargetTuningFreq (442.0f);
    manager.setTargetTuningFreqCompensationEnabled (true);
    EXPECT_NEAR (early->getTuningPitchOffset(), 0.0785f, 1.0e-4f);
    mixer->addSourceToTrack (late.voice.get(), 1, false, false);
    EXPECT_NEAR (late->getTuningPitchOffset(), 0.0785f, 1.0e-4f);
    EXPECT_NEAR (late->getDisplayPitchOffset(), 0.0f, 1.0e-6f);
    manager.setTargetTuningFreqCompensationEnabled (false);
    EXPECT_EQ (early->getTuningPitchOffset(), 0.0f);
    EXPECT_EQ (late->getTuningPitchOffset(), 0.0f);
    mixer->removeAllSources();
}
