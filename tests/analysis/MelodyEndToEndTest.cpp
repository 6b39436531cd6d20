// Synthesized recordings with known notes, written to files and analysed through JUCE's
// readers as an imported recording is.
#include "AnalyzerTestSupport.h"

#include "dsp/analysis/CPitchMarksIf.h"
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
using namespace analysistest;
using testsupport::AudioFileKind;

// Eight ascending MIDI pitches, a C major scale from middle C; each found note is compared with
// the entry at its own index, and the key estimate is expected to come out as 0.
const std::vector<int> kScale { 60, 62, 64, 65, 67, 69, 71, 72 };

// Turns each note's sample positions into seconds by dividing by the file's rate, so a failure
// message lists the found notes on the time axis of the spec.
std::string describe (const std::vector<MelodyNote>& notes, double rate)
{
    std::ostringstream out;
    for (const auto& n : notes)
        out << "  pitch " << n.pitch << " start " << n.startPosition / rate << " s end " << n.endPosition / rate
            << " s level " << n.meanLevel << "\n";
    return out.str();
}

// One recording format per instance; name becomes the test's suffix through the lambda given to
// the instantiation, and cents shifts every note and is the tuning offset expected back.
struct ScaleCase
{
    const char* name;
    double rate;
    int channels;
    AudioFileKind kind;
    double cents;
};

class ScaleEndToEnd : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P (ScaleEndToEnd, FindsTheEightNotesKeyAndTuning)
{
    const ScaleCase c = GetParam();
    // By the convention used across these tests: 0.4 s notes with 50 ms gaps from 0.1 s, so the
    // eighth note starts at 0.1 + 7 × 0.45 = 3.25 s and ends at 3.65 s, inside the 3.8 s rendered
    // below.
    const auto spec = testsupport::scaleNotes (kScale, 0.4, 0.05, 0.1);
    // Only the copy is detuned (30 cents adds 0.3 to each midiPitch); spec keeps the start times
    // and nominal pitches used in the checks.
    auto shifted = spec;
    for (auto& note : shifted)
        note.midiPitch += c.cents / 100.0;
    const std::vector<float> mono = testsupport::noteSequence (shifted, c.rate, 3.8);
    // Every channel starts as a copy of the mono signal; for stereo the second is then halved.
    std::vector<std::vector<float>> channels (static_cast<std::size_t> (c.channels), mono);
    if (c.channels == 2)
        for (auto& s : channels[1])
            s *= 0.5f;  // a different balance on the second channel

    testsupport::TemporaryFolder folder;
    const char* extension = c.kind == AudioFileKind::flac ? "scale.flac" : c.kind == AudioFileKind::ogg ? "scale.ogg" : "scale.wav";
    const juce::File file = folder.file (extension);
    // The ogg case is written at 16 bits and the others at 24.
    ASSERT_TRUE (testsupport::writeAudioFile (file, channels, c.rate, c.kind, c.kind == AudioFileKind::ogg ? 16 : 24));

    OpenRecording r;
    ASSERT_TRUE (open (r, file));
    const StepCounts steps = runToEnd (*r.analyzer);
    // Exactly one finished step, as runToEnd counts them.
    ASSERT_EQ (steps.finished, 1);
    r.analyzer->writeCacheFile (true);

    const auto notes = notesOf (*r.analyzer);
    ASSERT_EQ (notes.size(), kScale.size()) << describe (notes, c.rate);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        // 0.15 semitone around the scale note plus the detune, e.g. 60.3 for the first note of the
        // sharp30cents case.
        EXPECT_NEAR (notes[i].pitch, kScale[i] + c.cents / 100.0, 0.15) << "note " << i << "\n" << describe (notes, c.rate);
        EXPECT_NEAR (notes[i].startPosition / c.rate, spec[i].startSeconds, 0.03) << "note " << i << "\n" << describe (notes, c.rate);
    }
    EXPECT_EQ (r.analyzer->estimateKey (0), 0);
    EXPECT_NEAR (r.analyzer->getTuningOffset(), c.cents / 100.0, 0.02);
    // 440 Hz moved by the detune: 30 cents gives 440 × 2^(30/1200) ≈ 447.7 Hz, checked within 0.5
    // Hz.
    EXPECT_NEAR (r.analyzer->getReferenceFrequency(), 440.0 * std::pow (2.0, c.cents / 1200.0), 0.5);
}

INSTANTIATE_TEST_SUITE_P (Recordings, ScaleEndToEnd,
    ::testing::Values (ScaleCase { "mono44k", 44100.0, 1, AudioFileKind::wav, 0.0 },
                       ScaleCase { "mono48k", 48000.0, 1, AudioFileKind::wav, 0.0 },
                       ScaleCase { "mono96k", 96000.0, 1, AudioFileKind::wav, 0.0 },
                       ScaleCase { "stereo44k", 44100.0, 2, AudioFileKind::wav, 0.0 },
                       ScaleCase { "flac", 44100.0, 1, AudioFileKind::flac, 0.0 },
                       ScaleCase { "ogg", 44100.0, 1, AudioFileKind::ogg, 0.0 },
                       ScaleCase { "sharp30cents", 44100.0, 1, AudioFileKind::wav, 30.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Not a requirement: shows what slow vibrato gives (the flattening stage reacts only to
// faster vibrato); printed for the record.
TEST (VibratoEndToEnd, ReportsWhatSlowVibratoGives)
{
    testsupport::ToneSpec tone;
    tone.frequencyHz = 440.0;
    tone.vibratoCents = 50.0;
    tone.vibratoHz = 5.5;
    testsupport::TemporaryFolder folder;
    const juce::File file = folder.file ("vibrato.wav");
    // Three seconds of one 440 Hz tone whose pitch swings ±50 cents five and a half times a
    // second.
    ASSERT_TRUE (testsupport::writeAudioFile (file, testsupport::harmonicTone (tone, 44100.0, 3 * 44100), 44100.0));
    OpenRecording r;
    ASSERT_TRUE (open (r, file));
    ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
    r.analyzer->writeCacheFile (false);
    const auto notes = notesOf (*r.analyzer);
    ASSERT_GE (notes.size(), 1u);
    // Nothing is asserted on the count or the offset; they are only printed beside the note list.
    std::printf ("vibrato 440 Hz +-50 cents at 5.5 Hz: %d notes, tuning offset %.3f\n%s", static_cast<int> (notes.size()),
                 r.analyzer->getTuningOffset(), describe (notes, 44100.0).c_str());
}
} // namespace
