// A recorded melody harmonized as the editor's harmonize action does it: analysed by the real
// chain, three clones on tracks 1-3 under one region, harmonized, played by the processor for a
// host, and each track's output measured by an outside pitch tracker against the engine's rows.
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/PitchTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
// Nine MIDI pitches that step up and back down. The check at the end expects every one of them to
// be measured.
const std::vector<int> melodyPitches { 60, 62, 64, 65, 67, 65, 64, 62, 60 };
// Note k starts at 0.2 + 0.5k seconds and lasts 0.45 s. The last note (k = 8) therefore ends at
// 4.65 s.
constexpr double noteSeconds = 0.45, gapSeconds = 0.05, firstStart = 0.2, rate = 44100.0;
constexpr int blockSize = 512;

using testsupport::medianPitch;
using testsupport::trackPitches;

struct Played
{
    std::vector<std::vector<float>> tracks; // left channel of pairs 1-4
    std::vector<std::set<int>> noteOns;     // per MIDI channel 1-4
};

// Builds a fresh processor for each mode and transposition, harmonizes three clones of the
// analysed melody, plays it all as a host would, and checks each track's pitch and MIDI against
// the engine rows.
void harmonizeAndCheck (const juce::File& wav, double seconds, int mode, int transposition, const juce::File& folder)
{
    SCOPED_TRACE ("mode " + juce::String (mode) + ", T " + juce::String (transposition));
    ASSERT_TRUE (folder.createDirectory());
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.setPlayHead (&head);
    auto& manager = processor.getHarmonizationManager();
    auto* arrangement = processor.getMixerManager().getMixer (0);

    // The synchronous runner finishes the analysis inside the constructor, so the state can be
    // checked straight after.
    auto* melody = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (wav), true, false, true,
                                                      std::make_unique<testsupport::SynchronousAnalysisRunner>());
    ASSERT_EQ (melody->getAnalysisState(), 1);
    arrangement->addSourceToTrack (melody, 0, false, true);
    auto* controller = new CtvrJHarmonizerQuorvaneCtrl();
    manager.addMainController (controller);
    controller->setMelodySource (melody, true);
    melody->setHarmonizationManager (&manager);

    auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
    controller->addSubController (sub);
    std::vector<CtvrJHarmonizerPSOLASourceObj*> voices;
    // Each of tracks 1 to 3 gets a clone with tempo adaption off, which is added to the
    // sub-controller in track order.
    for (int track = 1; track <= 3; ++track)
    {
        auto* clone = melody->cloneAsVoice();
        ASSERT_NE (clone, nullptr);
        clone->setTempoAdaption (false);
        arrangement->addSourceToTrack (clone, track, true, true);
        sub->addVoice (clone);
        voices.push_back (clone);
    }
    sub->setInt (9, mode);
    // The value at index 5 is the value at index 0 plus the transposition, wrapped to 0-11. For
    // example, if index 0 held 10 and the transposition were 5, this would store (10 + 5) % 12 =
    // 3.
    sub->setInt (5, (sub->getInt (0) + transposition) % 12);
    sub->harmonize();

    // Which engine row each voice sings: the order the region hands valid rows out.
    const VoiceRows* rows = nullptr;
    // getVoices returns 0 on success and points rows at the engine's row table, which stays valid
    // for the reads below.
    ASSERT_EQ (controller->getEngine().getVoices (&rows), 0);
    std::vector<int> rowOf;
    for (int u = 0; u < 3; ++u)
    {
        static const int parallelRows[3] = { 1, 2, 0 };
        // In mode 3, voices 0, 1 and 2 take rows 1, 2 and 0. In any other mode they take rows 2, 1
        // and 0. A row counts only if it has notes and its first pitch is not below -1, so rowOf
        // lists only the rows that sound, in voice order.
        const int r = mode == 3 ? parallelRows[u] : 2 - u;
        if (! (*rows)[(size_t) r].notes.empty() && (*rows)[(size_t) r].notes.front().pitch > -1)
            rowOf.push_back (r);
    }
    // "Parallel" fills all three parts; "3 voiced intelligent" two.
    EXPECT_EQ ((int) rowOf.size(), mode == 3 ? 3 : 2);
    // This is the shift that takes each row pitch to the output key. In the example above it would
    // be 3 - 10 = -7.
    const float t = (float) (sub->getInt (5) - sub->getInt (0));

    // Play it all.
    Played played;
    played.tracks.resize (4);
    played.noteOns.resize (4);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // Here seconds is 0.2 + 9 * 0.5 + 0.3 = 5.0, so blocks = ceil(5.0 * 44100 / 512) = 431, which
    // covers the whole file.
    const int blocks = (int) std::ceil (seconds * rate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        head.seconds = (double) b * blockSize / rate;
        head.playing = true;
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        // Track n is read from channel 2 + 2n, the left channel of pair n + 1, and its samples are
        // appended in block order.
        for (int track = 0; track < 4; ++track)
            played.tracks[(size_t) track].insert (played.tracks[(size_t) track].end(), buffer.getReadPointer (2 + 2 * track),
                                                  buffer.getReadPointer (2 + 2 * track) + blockSize);
        // Note-ons on channels 1 to 4 are collected per channel, at index channel - 1, so each
        // track can be matched to its own channel.
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn() && meta.getMessage().getChannel() <= 4)
                played.noteOns[(size_t) meta.getMessage().getChannel() - 1].insert (meta.getMessage().getNoteNumber());
        // Posted messages are run every eighth block, at b = 7, 15 and so on, while playback goes
        // on.
        if (b % 8 == 7)
        {
            EXPECT_TRUE (testsupport::drainPostedMessages());
        }
    }
    // The play head is a local destroyed before the processor, so it is detached first.
    processor.setPlayHead (nullptr);

    for (int track = 0; track < 4; ++track)
    {
        SCOPED_TRACE ("track " + juce::String (track));
        auto* voice = track == 0 ? melody : voices[(size_t) track - 1];
        // Track 0, the melody, always sounds. Track n sounds only if voice n - 1 received a valid
        // row.
        const bool sounds = track == 0 || track - 1 < (int) rowOf.size();
        EXPECT_EQ (voice->isEnabled(), sounds);
        const auto& audio = played.tracks[(size_t) track];
        if (! sounds)
        {
            // A silent track must have a peak absolute sample of exactly zero and no note-ons on
            // its channel.
            EXPECT_EQ (*std::max_element (audio.begin(), audio.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }), 0.0f);
            EXPECT_TRUE (played.noteOns[(size_t) track].empty());
            continue;
        }

        const auto file = folder.getChildFile ("track" + juce::String (track) + ".wav");
        ASSERT_TRUE (testsupport::writeAudioFile (file, audio, rate));
        // The external tracker reads the written file. An empty result is taken to mean the tool
        // is not installed.
        const auto pitches = trackPitches (file);
        ASSERT_FALSE (pitches.empty()) << "aubiopitch (aubio-tools) must be installed";

        // The melody is compared with row 3, and each clone with the row assigned to it above.
        const auto& row = (*rows)[(size_t) (track == 0 ? 3 : rowOf[(size_t) track - 1])].notes;
        std::set<int> expectedOns;
        int measured = 0;
        for (int k = 0; k < melody->getNoteCount() && k < (int) row.size(); ++k)
        {
            auto* note = melody->getPitchObject (k);
            const double start = note->getStartTimeUnclamped(), end = note->getEndTimeUnclamped();
            // Notes shorter than 0.3 s, and notes with a negative pitch in the row, are skipped.
            if (end - start < 0.3 || row[(size_t) k].pitch < 0)
                continue; // the lead-in and notes without a part
            const double expected = row[(size_t) k].pitch + t;
            expectedOns.insert ((int) expected);
            // The median is taken from 0.1 s after the start to 0.08 s before the end, which is a
            // 0.27 s window on a 0.45 s note. It must lie within 0.15 semitones of the row pitch
            // plus t.
            EXPECT_NEAR (medianPitch (pitches, start + 0.1, end - 0.08), expected, 0.15) << "note " << k;
            ++measured;
        }
        // All nine melody notes must have been measured, no more and no fewer.
        EXPECT_EQ (measured, (int) melodyPitches.size());
        for (int n : expectedOns)
            EXPECT_EQ (played.noteOns[(size_t) track].count (n), 1u) << "channel " << track + 1 << " note " << n;
    }
}
} // namespace

TEST (HarmonizeEndToEnd, EveryTrackSingsItsEngineRowInTheOutputKey)
{
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("melody.wav");
    // 0.2 + 9 * 0.5 + 0.3 gives a 5.0 s file, so the last note ends 0.35 s before the file does.
    const double seconds = firstStart + (double) melodyPitches.size() * (noteSeconds + gapSeconds) + 0.3;
    ASSERT_TRUE (testsupport::writeAudioFile (
        wav, testsupport::noteSequence (testsupport::scaleNotes (melodyPitches, noteSeconds, gapSeconds, firstStart), rate, seconds), rate));

    // Each case gets its own folder and processor, so nothing carries over from one case to the
    // next.
    for (const auto& [mode, transposition] : { std::pair { 3, 0 }, std::pair { 1, 0 }, std::pair { 1, 5 } })
        harmonizeAndCheck (wav, seconds, mode, transposition, folder.file ("mode" + juce::String (mode) + "T" + juce::String (transposition)));
}
