// Notes copied from an analysed recording and pasted later on another track: the processor
// renders exactly those notes there, at their pitches, and nothing before.
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/PitchTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// MIDI note numbers, 60 being middle C.
const std::vector<int> melody { 60, 62, 64, 65, 67 };
constexpr double noteSeconds = 0.4, gapSeconds = 0.1, firstStart = 0.2, rate = 44100.0, pasteTime = 10.0;
constexpr int blockSize = 512;

// Each note begins 0.5 s after the previous one: noteStart (4) = 0.2 + 4 × 0.5 = 2.2 s.
double noteStart (size_t i) { return firstStart + (double) i * (noteSeconds + gapSeconds); }

using testsupport::medianPitch;
using testsupport::trackPitches;

// RMS over [from, to) in seconds; an empty or inverted range returns 0.
double rms (const std::vector<float>& x, double from, double to)
{
    // Clamping keeps windows that run past the rendered audio inside the vector.
    const auto a = (size_t) juce::jlimit (0.0, (double) x.size(), from * rate);
    const auto b = (size_t) juce::jlimit (0.0, (double) x.size(), to * rate);
    double sum = 0.0;
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return b > a ? std::sqrt (sum / (double) (b - a)) : 0.0;
}
} // namespace

TEST (AudioClipboardEndToEnd, PastedNotesSoundOnTheirTrackAtThePasteTime)
{
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("melody.wav");
    // noteStart (5) + 0.3 = 2.7 + 0.3 = 3.0 s of recording.
    const double recordingSeconds = noteStart (melody.size()) + 0.3;
    ASSERT_TRUE (testsupport::writeAudioFile (
        wav, testsupport::noteSequence (testsupport::scaleNotes (melody, noteSeconds, gapSeconds, firstStart), rate, recordingSeconds), rate));

    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.setPlayHead (&head);

    auto* voice = new CtvrJPositionablePSOLASource (new CtvrJAudioFormatReaderProvider (wav), true, false, true,
                                                    std::make_unique<testsupport::SynchronousAnalysisRunner>());
    ASSERT_EQ (voice->getAnalysisState(), 1);
    // A lead-in, then one note per sung note: notes 2 and 5 are the second and fifth.
    ASSERT_EQ (voice->getNumNotes(), (int) melody.size() + 1);
    auto* arrangement = processor.getMixerManager().getMixer (0);
    arrangement->addSourceToTrack (voice, 0, false, true);

    auto& clipboard = processor.getAudioClipboard();
    // Index 0 is the lead-in, so indices 2 and 5 are the sung notes 62 and 67, melody[1] and
    // melody[4].
    clipboard.addPitchObjectToSelection (voice, 2);
    clipboard.addPitchObjectToSelection (voice, 5);
    clipboard.copySelection();
    // Pastes at 10 s onto track 1; no target mixer is given.
    const auto placed = clipboard.pasteAt (pasteTime, 1, nullptr);
    ASSERT_EQ (placed.size(), 1);
    EXPECT_EQ (arrangement->getTrackOfSource (placed[0]), 1);
    auto* copy = dynamic_cast<CtvrJPositionablePSOLASource*> (placed[0]);
    ASSERT_NE (copy, nullptr);
    ASSERT_EQ (copy->getNumNotes(), 2);
    // The copy reads through its own reader, not the original's.
    EXPECT_NE (copy->getReader(), voice->getReader());

    // Track 1 plays on output pair 4-5.
    const double seconds = pasteTime + recordingSeconds;
    std::vector<float> left, right;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    // Channels 4 and 5 are read below, so at least six outputs are needed.
    ASSERT_GE (buffer.getNumChannels(), 6);
    juce::MidiBuffer midi;
    // ceil (13.0 × 44100 / 512) = ceil (1119.7) = 1120 blocks.
    const int blocks = (int) std::ceil (seconds * rate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        head.seconds = (double) b * blockSize / rate;
        head.playing = true;
        // Cleared before each block, so the captured samples are only what the processor writes.
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (4), buffer.getReadPointer (4) + blockSize);
        right.insert (right.end(), buffer.getReadPointer (5), buffer.getReadPointer (5) + blockSize);
        // Every eighth block (b = 7, 15, 23, ...) drains the posted messages and expects success.
        if (b % 8 == 7)
        {
            EXPECT_TRUE (testsupport::drainPostedMessages());
        }
    }
    // The head is declared after the processor and so is destroyed first; clearing the pointer
    // stops the processor from keeping it.
    processor.setPlayHead (nullptr);

    const juce::File out = folder.file ("pasted.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (out, left, rate));
    // Only the left channel is pitch-tracked; the right channel is checked for level alone.
    const auto pitches = trackPitches (out);
    ASSERT_FALSE (pitches.empty()) << "aubiopitch (aubio-tools) must be installed";

    // The second and fifth sung notes, each where it sat in the recording, moved to the paste time.
    for (const size_t i : { (size_t) 1, (size_t) 4 })
    {
        // For i = 1, at = 10.0 + 0.7 = 10.7 s, so the pitch window runs from 10.78 s to 11.02 s.
        const double at = pasteTime + noteStart (i);
        // Allows 0.15 semitones around the sung MIDI pitch.
        EXPECT_NEAR (medianPitch (pitches, at + 0.08, at + noteSeconds - 0.08), melody[i], 0.15) << "note " << i;
        EXPECT_GT (rms (left, at + 0.05, at + noteSeconds - 0.05), 0.05) << "note " << i;
        EXPECT_GT (rms (right, at + 0.05, at + noteSeconds - 0.05), 0.05) << "note " << i;
    }

    // Nothing before the paste time, and nothing where the notes not copied sat.
    EXPECT_LT (rms (left, 0.0, pasteTime), 1.0e-6);
    // Silence before the paste time must hold on both channels.
    EXPECT_LT (rms (right, 0.0, pasteTime), 1.0e-6);
    // Notes 0, 2 and 3 would have sounded at 10.2 s, 11.2 s and 11.7 s; only the left channel is
    // checked there, with 0.1 s trimmed from each end.
    for (const size_t i : { (size_t) 0, (size_t) 2, (size_t) 3 })
    {
        const double at = pasteTime + noteStart (i);
        EXPECT_LT (rms (left, at + 0.1, at + noteSeconds - 0.1), 0.01) << "note " << i;
    }
}
