// What a MIDI voice sends: note messages at the notes' times from the voice itself, through the
// arrangement mixer to the host on its track's channel, and, harmonized, the engine's rows on
// channels 1-4. Its audio is always silence.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/MidiFixtures.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::FileNote;
using testsupport::midiVoice;
using testsupport::noteTrack;

namespace
{
constexpr double rate = 44100.0;

// The synthesis step of a note at this pitch, without bend: never below a sample.
int stepOf (int pitch) { return juce::jmax (1, (int) std::floor (128.0 * std::pow (2.0, -pitch / 12.0) + 0.5)); }

struct Render
{
    testsupport::MidiRecorder midi;
    float loudest = 0.0f;
};

// Plays the voice from 0 for the given time in blocks of blockSize, over buffers full of 1.
void play (CtvrJHarmonizerMIDISource& v, Render& r, double seconds, int blockSize)
{
    v.CtvrJMidiBroadcaster::addListener (&r.midi);
    v.prepareToPlay (blockSize, rate);
    v.setNextReadPosition (0);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int done = 0; done < (int) (seconds * rate); done += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);
        v.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize));
        r.loudest = juce::jmax (r.loudest, buffer.getMagnitude (0, blockSize));
    }
    EXPECT_TRUE (testsupport::drainPostedMessages());
    v.CtvrJMidiBroadcaster::removeListener (&r.midi);
}

std::vector<testsupport::RecordedMidi> noteOns (const Render& r)
{
    std::vector<testsupport::RecordedMidi> out;
    for (const auto& e : r.midi.events)
        if (e.message.isNoteOn())
            out.push_back (e);
    return out;
}
} // namespace

TEST (MidiVoiceOutput, NoteOnsFollowTheNoteStartsWithinOneStepAtEveryPitch)
{
    // Long rests between the notes, and pitches up to the top, where the step would round to
    // 0 samples and the block would never end. A note after a rest is found by the first block
    // that starts inside it, so the starts sit on block boundaries (100 blocks a second).
    const std::vector<FileNote> written { { 48, 0.0, 0.5 }, { 60, 2.5, 2.7 }, { 72, 2.7, 3.0 },
                                           { 100, 3.5, 3.6 }, { 127, 4.0, 4.2 }, { 64, 6.0, 6.5 } };
    auto v = midiVoice ({ noteTrack (written) });
    ASSERT_EQ (v->getNoteCount(), (int) written.size());
    Render r;
    play (*v, r, 7.0, 441);

    EXPECT_EQ (r.loudest, 0.0f);
    const auto ons = noteOns (r);
    ASSERT_EQ (ons.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        SCOPED_TRACE ("note " + juce::String (written[i].pitch));
        EXPECT_EQ (ons[i].message.getNoteNumber(), written[i].pitch);
        EXPECT_EQ (ons[i].message.getChannel(), 1);
        EXPECT_EQ (ons[i].message.getVelocity(), 99); // 100 / 128 of full scale
        const double late = ons[i].seconds * rate - written[i].start * rate;
        // After a legato neighbour the search crosses into the note at the neighbour's step, and
        // the fill carried over from the last block adds up to one more of them.
        const bool legato = i > 0 && written[i - 1].end == written[i].start;
        const int bound = legato ? 2 * stepOf (written[i - 1].pitch) + 1 : stepOf (written[i].pitch) + 1;
        EXPECT_GE (late, 1.0 - 1e-6);
        EXPECT_LE (late, bound + 1e-6);
    }
}

TEST (MidiVoiceOutput, RunningOutOfNotesEndsTheNoteThenSendsAllNotesOffAtTheBlockStart)
{
    auto v = midiVoice ({ noteTrack ({ { 60, 0.0, 0.5 }, { 62, 1.0, 1.5 } }) });
    Render r;
    play (*v, r, 1.0, 512);

    // The note-off of 60 near its end, then all-notes-off at the start of the next block, each
    // block of the rest.
    const auto& events = r.midi.events;
    ASSERT_GE (events.size(), 3u);
    EXPECT_TRUE (events[0].message.isNoteOn());
    EXPECT_TRUE (events[1].message.isNoteOff());
    EXPECT_EQ (events[1].message.getNoteNumber(), 60);
    const double offAt = events[1].seconds * rate;
    EXPECT_GE (offAt, 22050.0);
    EXPECT_LE (offAt, 22050.0 + 2 * stepOf (60) + 1);
    ASSERT_TRUE (events[2].message.isAllNotesOff());
    const double firstBlockAfter = std::ceil (offAt / 512.0) * 512.0;
    EXPECT_NEAR (events[2].seconds * rate, firstBlockAfter, 1e-6);
    for (size_t i = 2; i < events.size(); ++i)
    {
        EXPECT_TRUE (events[i].message.isAllNotesOff());
        const double at = events[i].seconds * rate;
        EXPECT_NEAR (at, std::round (at / 512.0) * 512.0, 1e-6);
    }
}

TEST (MidiVoiceOutput, SilentEnabledOrNotAndQuietWithoutSendMidi)
{
    const auto track = noteTrack ({ { 60, 0.0, 0.3 }, { 64, 0.3, 0.6 } });
    {
        auto v = midiVoice ({ track });
        v->setSendMidi (false);
        Render r;
        play (*v, r, 1.0, 256);
        EXPECT_EQ (r.loudest, 0.0f);
        EXPECT_EQ (r.midi.count (testsupport::isNoteOnMessage), 0);
        EXPECT_EQ (r.midi.count (testsupport::isAllNotesOffMessage), 0);
    }
    {
        auto v = midiVoice ({ track });
        v->setEnabled (false);
        Render r;
        play (*v, r, 1.0, 256);
        EXPECT_EQ (r.loudest, 0.0f);
        EXPECT_EQ (r.midi.count (testsupport::isNoteOnMessage), 0);
        // It keeps its place.
        EXPECT_EQ (v->getNextReadPosition(), 256 * (juce::int64) std::ceil (rate / 256.0));
    }
}

TEST (MidiVoiceOutput, TheArrangementSendsTrackTwoOnChannelThreeToTheHost)
{
    CtvrJCantorelAudioProcessor processor;
    constexpr int blockSize = 512;
    testsupport::FakePlayHead head { rate };
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.setPlayHead (&head);

    const std::vector<FileNote> written { { 60, 0.1, 0.4 }, { 67, 0.6, 0.9 }, { 64, 0.9, 1.2 } };
    auto* voice = midiVoice ({ testsupport::tempoTrack(), noteTrack (written) }).release();
    processor.getMixerManager().getMixer (0)->addSourceToTrack (voice, 2, false, true);

    std::vector<std::pair<juce::MidiMessage, juce::int64>> out;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < (int) (1.5 * rate / blockSize); ++b)
    {
        head.seconds = (double) b * blockSize / rate;
        head.playing = true;
        midi.clear();
        processor.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
        for (const auto meta : midi)
            out.emplace_back (meta.getMessage(), (juce::int64) b * blockSize + meta.samplePosition);
        // The voice's notes reach the collector on the message thread.
        ASSERT_TRUE (testsupport::drainPostedMessages());
    }
    processor.setPlayHead (nullptr);

    std::vector<std::pair<juce::MidiMessage, juce::int64>> ons, offs;
    for (const auto& e : out)
    {
        if (e.first.isNoteOn())
            ons.push_back (e);
        else if (e.first.isNoteOff())
            offs.push_back (e);
    }
    ASSERT_EQ (ons.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_EQ (ons[i].first.getChannel(), 3);
        EXPECT_EQ (ons[i].first.getNoteNumber(), written[i].pitch);
        EXPECT_EQ (ons[i].first.getVelocity(), 99);
        // The host hears a note no later than the block after the one it starts in.
        const double start = written[i].start * rate;
        EXPECT_GE ((double) ons[i].second, start);
        EXPECT_LT ((double) ons[i].second, start + 2 * blockSize);
    }
    // The notes' own note-offs leave on the track's channel too.
    int trackOffs = 0;
    for (const auto& e : offs)
        trackOffs += e.first.getChannel() == 3 ? 1 : 0;
    EXPECT_GE (trackOffs, 2);
}

TEST (MidiVoiceOutput, AHarmonizedMidiMelodySendsTheEngineRowsOnChannelsOneToFour)
{
    const std::vector<int> pitches { 60, 62, 64, 65, 67, 65, 64, 62, 60 };
    std::vector<FileNote> written;
    for (size_t i = 0; i < pitches.size(); ++i)
        written.push_back ({ pitches[i], 0.2 + 0.5 * (double) i, 0.2 + 0.5 * (double) i + 0.45 });

    CtvrJCantorelAudioProcessor processor;
    constexpr int blockSize = 512;
    testsupport::FakePlayHead head { rate };
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.setPlayHead (&head);
    auto& manager = processor.getHarmonizationManager();
    auto* arrangement = processor.getMixerManager().getMixer (0);

    auto* melody = midiVoice ({ testsupport::tempoTrack(), noteTrack (written) }).release();
    arrangement->addSourceToTrack (melody, 0, false, true);
    auto* controller = new CtvrJHarmonizerQuorvaneCtrl();
    manager.addMainController (controller);
    controller->setMelodySource (melody, true);
    melody->setHarmonizationManager (&manager);

    auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
    controller->addSubController (sub);
    std::vector<CtvrJHarmonizerMIDISource*> voices;
    for (int track = 1; track <= 3; ++track)
    {
        auto* clone = dynamic_cast<CtvrJHarmonizerMIDISource*> (melody->clone());
        ASSERT_NE (clone, nullptr);
        arrangement->addSourceToTrack (clone, track, true, true);
        sub->addVoice (clone);
        voices.push_back (clone);
    }
    sub->setInt (9, 3);
    sub->harmonize();

    const VoiceRows* rows = nullptr;
    ASSERT_EQ (controller->getEngine().getVoices (&rows), 0);
    // The order the region hands the parallel rows out.
    const int rowOfTrack[4] = { 3, 1, 2, 0 };
    const float t = (float) (sub->getInt (5) - sub->getInt (0));

    std::vector<std::vector<int>> heard (4);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    const int blocks = (int) std::ceil ((written.back().end + 0.3) * rate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        head.seconds = (double) b * blockSize / rate;
        head.playing = true;
        midi.clear();
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            EXPECT_EQ (buffer.getMagnitude (ch, 0, blockSize), 0.0f);
        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            if (m.isNoteOn())
            {
                ASSERT_GE (m.getChannel(), 1);
                ASSERT_LE (m.getChannel(), 4);
                heard[(size_t) m.getChannel() - 1].push_back (m.getNoteNumber());
            }
        }
        ASSERT_TRUE (testsupport::drainPostedMessages());
    }
    processor.setPlayHead (nullptr);

    for (int track = 0; track < 4; ++track)
    {
        SCOPED_TRACE ("channel " + juce::String (track + 1));
        auto* voice = track == 0 ? melody : voices[(size_t) track - 1];
        EXPECT_TRUE (voice->isEnabled());
        const auto& row = (*rows)[(size_t) rowOfTrack[track]].notes;
        std::vector<int> expected;
        for (size_t k = 0; k < pitches.size() && k < row.size(); ++k)
        {
            ASSERT_GE (row[k].pitch, 0) << "note " << k;
            expected.push_back ((int) std::lround (row[k].pitch + (track == 0 ? 0.0f : t)));
        }
        EXPECT_EQ ((int) expected.size(), (int) pitches.size());
        EXPECT_EQ (heard[(size_t) track], expected);
    }
    // The melody's own channel plays the file.
    EXPECT_EQ (heard[0], pitches);
}

TEST (MidiVoiceOutput, RenderedFasterThanRealTimeEachNoteLeavesWithinABlockOfItsStart)
{
    // A host rendering offline calls for blocks as fast as they come: nothing waits for the
    // message thread, which here never runs during the render.
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    const std::vector<FileNote> written { { 60, 0.1, 0.4 }, { 67, 0.6, 0.9 }, { 64, 0.9, 1.2 }, { 72, 1.5, 1.6 } };

    for (const int blockSize : { 64, 512, 4096 })
    {
        SCOPED_TRACE ("block " + juce::String (blockSize));
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setNonRealtime (true);
        processor.setPlayHead (&head);
        auto* mixer = processor.getMixerManager().getMixer (0);
        auto* voice = midiVoice ({ testsupport::tempoTrack(), noteTrack (written) }).release();
        mixer->addSourceToTrack (voice, 2, false, true);

        std::vector<std::pair<juce::MidiMessage, juce::int64>> ons;
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        auto play = [&] (int fromBlock, int blocks) {
            for (int b = fromBlock; b < fromBlock + blocks; ++b)
            {
                head.seconds = (double) b * blockSize / rate;
                head.playing = true;
                midi.clear();
                processor.processBlock (buffer, midi);
                for (const auto meta : midi)
                    if (meta.getMessage().isNoteOn())
                        ons.emplace_back (meta.getMessage(), (juce::int64) b * blockSize + meta.samplePosition);
            }
        };

        const int blocks = (int) std::ceil (1.8 * rate / blockSize);
        play (0, blocks);
        ASSERT_EQ (ons.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i)
        {
            EXPECT_EQ (ons[i].first.getChannel(), 3);
            EXPECT_EQ (ons[i].first.getNoteNumber(), written[i].pitch);
            const double start = written[i].start * rate;
            EXPECT_GE ((double) ons[i].second, start - 1.0) << i;
            EXPECT_LE ((double) ons[i].second, start + blockSize) << i;
        }

        // They were taken once: the message thread has none of them to deliver later.
        ASSERT_TRUE (testsupport::drainPostedMessages());
        play (blocks, 4);
        EXPECT_EQ (ons.size(), written.size());

        processor.setPlayHead (nullptr);
        mixer->removeSource (voice, true);
    }
}
