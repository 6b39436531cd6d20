/*
 * Checks that the processor publishes the host's play-head answers once per processed block, using
 * 120 bpm and 4/4 for whatever the host leaves out, and that a reader never gets fields from two
 * different publishes. The fixture prepares the processor at 44.1 kHz with 441-sample blocks.
 * block() runs one processBlock and then reads the record, so only a processed block changes what
 * getHostPosition returns.
 */
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHostPositionRecord.h"
#include "support/engine/FakePlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 441;

struct HostPositionRecordProcessor : public ::testing::Test
{
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    juce::AudioBuffer<float> buffer { 10, blockSize };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    // The head member is destroyed before processor, since members go in reverse order, so the
    // processor has to let go of its pointer to head first.
    void TearDown() override { processor.setPlayHead (nullptr); }

    CtvrJHostPositionRecord::Position block()
    {
        processor.processBlock (buffer, midi);
        return processor.getHostPosition();
    }
};

void expectPosition (const CtvrJHostPositionRecord::Position& p, bool hasPlayHead, double bpm, int numerator, int denominator)
{
    EXPECT_EQ (p.hasPlayHead, hasPlayHead);
    EXPECT_DOUBLE_EQ (p.bpm, bpm);
    EXPECT_EQ (p.numerator, numerator);
    EXPECT_EQ (p.denominator, denominator);
}
} // namespace

TEST_F (HostPositionRecordProcessor, BlocksPublishWhatTheHostSaysWithDefaultsForWhatItLeavesOut)
{
    SCOPED_TRACE ("before the first block");
    processor.setPlayHead (&head);
    // Setting the play head alone publishes nothing: the record still holds its defaults,
    // hasPlayHead included.
    expectPosition (processor.getHostPosition(), false, 120.0, 4, 4);

    head.bpm = 130.0;
    head.timeSignature = juce::AudioPlayHead::TimeSignature { 3, 8 };
    expectPosition (block(), true, 130.0, 3, 8);

    // The host changes, but processes nothing: the record keeps the last block's values.
    head.bpm = 90.0;
    expectPosition (processor.getHostPosition(), true, 130.0, 3, 8);

    head.hasBpm = false;
    head.timeSignature = {};
    expectPosition (block(), true, 120.0, 4, 4);

    // A play head that answers nothing is still a play head.
    head.answers = false;
    expectPosition (block(), true, 120.0, 4, 4);

    // 0/0 is passed on as the host said it; the timer decides what to keep.
    head.answers = true;
    head.timeSignature = juce::AudioPlayHead::TimeSignature { 0, 0 };
    expectPosition (block(), true, 120.0, 0, 0);

    processor.setPlayHead (nullptr);
    expectPosition (block(), false, 120.0, 4, 4);
}

TEST (HostPositionRecord, AReaderNeverSeesHalfAPublish)
{
    // The writer publishes values that belong together; a torn read would mix two publishes.
    CtvrJHostPositionRecord record;
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 1; i <= 200000; ++i)
        {
            CtvrJHostPositionRecord::Position p;
            p.hasPlayHead = (i & 1) != 0;
            p.bpm = i;
            p.numerator = i;
            p.denominator = -i;
            record.publish (p);
        }
        done = true;
    });

    int torn = 0;
    int reads = 0;
    // Reading goes on until the writer has finished and at least 1000 reads were counted, so reads
    // also happen after the last publish.
    while (! done.load() || reads < 1000)
    {
        const auto p = record.read();
        const int i = p.numerator;
        // The untouched record is 120 bpm in 4/4, and no publish matches it: publish 4, for
        // example, carries bpm 4 and denominator -4.
        if (i == 4 && p.denominator == 4 && p.bpm == 120.0)
        {
            ++reads;
            continue; // nothing published yet
        }
        // Each publish i sets bpm i, denominator -i and hasPlayHead to i's lowest bit; a read with
        // numerator 7 must therefore show bpm 7, denominator -7 and a play head.
        if (p.bpm != i || p.denominator != -i || p.hasPlayHead != ((i & 1) != 0))
            ++torn;
        ++reads;
    }
    writer.join();
    EXPECT_EQ (torn, 0);
    const auto last = record.read();
    EXPECT_EQ (last.numerator, 200000);
}
