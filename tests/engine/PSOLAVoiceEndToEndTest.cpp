// A sung melody through the whole chain: recorded, analysed, shifted note by note, rendered by
// the processor for a playing host, written out and measured by an outside pitch tracker.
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The sung notes as MIDI numbers, one per slot; each rendered slot is checked against its entry
// plus the case's shift.
const std::vector<int> melody { 60, 62, 64, 65, 67 };
constexpr double noteSeconds = 0.4, gapSeconds = 0.1, firstStart = 0.2;
constexpr int blockSize = 512;

// Slot i starts after the 0.2 s lead-in plus i note-and-gap spans of 0.5 s: slot 4 starts at 0.2 +
// 4 × 0.5 = 2.2 s.
double noteStart (size_t i) { return firstStart + (double) i * (noteSeconds + gapSeconds); }

// What the outside tools reported, parsed from their text output.
struct Measured
{
    std::vector<std::pair<double, double>> pitches; // time, MIDI pitch
    std::vector<double> onsets;
};

// Returns the command's standard output, or an empty string if it cannot start; an empty result
// leaves the measurement empty, which the test's assertion catches.
juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return output;
}

Measured measure (const juce::File& wav)
{
    Measured m;
    // "-u midi" asks for pitches in MIDI units, so they compare directly with the melody numbers.
    const auto pitchText = runTool ({ "aubiopitch", "-i", wav.getFullPathName(), "-u", "midi", "-s", "-50" });
    for (const auto& line : juce::StringArray::fromLines (pitchText))
    {
        const auto fields = juce::StringArray::fromTokens (line, " \t", "");
        // Frames with no positive pitch are dropped, so silent or unvoiced frames cannot drag the
        // median toward zero.
        if (fields.size() >= 2 && fields[1].getDoubleValue() > 0.0)
            m.pitches.emplace_back (fields[0].getDoubleValue(), fields[1].getDoubleValue());
    }
    // Each non-blank line of this output is read as one onset time in seconds.
    const auto onsetText = runTool ({ "aubioonset", "-i", wav.getFullPathName() });
    for (const auto& line : juce::StringArray::fromLines (onsetText))
        if (line.trim().isNotEmpty())
            m.onsets.push_back (line.trim().getDoubleValue());
    return m;
}

// The median of the pitches timed inside [from, to]; nth_element places only the middle value, and
// with an even count it takes the upper middle (four values give index 2).
double medianPitch (const Measured& m, double from, double to)
{
    std::vector<double> values;
    for (auto& [t, p] : m.pitches)
        if (t >= from && t <= to)
            values.push_back (p);
    // A value far outside any tolerance, so a window with no pitch fails its note instead of
    // passing by chance.
    if (values.empty())
        return -1000.0;
    std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
    return values[values.size() / 2];
}

// What the host received: the samples of output channel 2 and the note-on numbers in block order.
struct Rendering
{
    std::vector<float> audio;
    std::vector<int> noteOns;
};

// Imports the recording as the voice of track 0 in mixer 0, applies the edit, and lets a
// playing host run the processor over the whole recording.
Rendering render (const juce::File& wav, double rate, double seconds,
                  const std::function<void (CtvrJPositionablePSOLASource&)>& edit)
{
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    // The rate and block size are set before prepareToPlay, and the play head before any block is
    // processed.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.setPlayHead (&head);

    auto* voice = new CtvrJPositionablePSOLASource (new CtvrJAudioFormatReaderProvider (wav), true, false, true,
                                                    std::make_unique<testsupport::SynchronousAnalysisRunner>());
    // The analysis runner works synchronously, so the state can be checked at once and the edit
    // sees the analysed notes.
    EXPECT_EQ (voice->getAnalysisState(), 1);
    edit (*voice);
    processor.getMixerManager().getMixer (0)->addSourceToTrack (voice, 0, false, true);

    Rendering result;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // Rounds up so the last partial block is rendered too: 3.0 s at 44100 Hz is 132300 samples,
    // 258.4 blocks, so 259.
    const int blocks = (int) std::ceil (seconds * rate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        // Host time moves one block per pass, as a transport playing from zero would report.
        head.seconds = (double) b * blockSize / rate;
        head.playing = true;
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        // Only channel 2 is kept; it is the signal written to the file and measured.
        result.audio.insert (result.audio.end(), buffer.getReadPointer (2), buffer.getReadPointer (2) + blockSize);
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn())
                result.noteOns.push_back (meta.getMessage().getNoteNumber());
        // The voice's notes reach the output collector on the message thread; late ones go out
        // at the start of the next block.
        if (b % 8 == 7)
        {
            EXPECT_TRUE (testsupport::drainPostedMessages());
        }
    }
    // Detached before the stack-held play head goes out of scope, so the processor keeps no
    // pointer to it.
    processor.setPlayHead (nullptr);
    return result;
}
} // namespace

TEST (PSOLAVoiceEndToEnd, ShiftedNotesSoundAtTheirNewPitchesAndOnTime)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        testsupport::TemporaryFolder folder;
        const juce::File wav = folder.file ("melody.wav");
        // Five slots end at 2.7 s; the extra 0.3 s gives a 3.0 s file.
        const double seconds = noteStart (melody.size()) + 0.3;
        ASSERT_TRUE (testsupport::writeAudioFile (
            wav, testsupport::noteSequence (testsupport::scaleNotes (melody, noteSeconds, gapSeconds, firstStart), rate, seconds), rate));

        struct Case { const char* what; float shift; float formant; };
        for (const Case c : { Case { "+4", 4.0f, 0.0f }, Case { "-5", -5.0f, 0.0f }, Case { "formant +12", 0.0f, 12.0f } })
        {
            const auto rendering = render (wav, rate, seconds, [&] (CtvrJPositionablePSOLASource& voice)
            {
                for (int i = 0; i < voice.getNumNotes(); ++i)
                    voice.getPitchObject (i)->setPitchOffset (c.shift);
                voice.setGlobalFormantShift (c.formant);
            });

            // Rate and shift in the name keep each case's file apart; the three shifts (4, -5, 0)
            // differ.
            const juce::File out = folder.file (juce::String ("rendered-") + juce::String ((int) rate) + "-" + juce::String (c.shift) + ".wav");
            ASSERT_TRUE (testsupport::writeAudioFile (out, rendering.audio, rate));
            const auto m = measure (out);
            ASSERT_FALSE (m.pitches.empty()) << "aubiopitch (aubio-tools) must be installed";

            for (size_t i = 0; i < melody.size(); ++i)
            {
                const double expected = melody[i] + c.shift;
                // 80 ms are left off each end of the note so onset and release glides stay out of
                // the median.
                const double got = medianPitch (m, noteStart (i) + 0.08, noteStart (i) + noteSeconds - 0.08);
                EXPECT_NEAR (got, expected, 0.15) << c.what << " at " << rate << " Hz, note " << i;

                // With no onsets at all the nearest stays at 1e9 and the 20 ms check fails.
                double nearest = 1.0e9;
                for (double onset : m.onsets)
                    if (std::abs (onset - noteStart (i)) < std::abs (nearest - noteStart (i)))
                        nearest = onset;
                EXPECT_NEAR (nearest, noteStart (i), 0.02) << c.what << " at " << rate << " Hz, note " << i;
            }

            // The note-ons that reached the host carry the shifted numbers (the lead-in repeats
            // the first).
            std::vector<int> expectedOns;
            for (int p : melody)
                expectedOns.push_back (p + (int) c.shift);
            std::vector<int> ons = rendering.noteOns;
            // std::unique drops only adjacent repeats, so repeated note-ons of one note count once
            // while each melody step stays.
            ons.erase (std::unique (ons.begin(), ons.end()), ons.end());
            EXPECT_EQ (ons, expectedOns) << c.what << " at " << rate << " Hz";
        }
    }
}
