// The driver scales the recording by its peak before the analysis: the peak must be found
// wherever it lies in the blocks the driver reads, negative or positive.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "support/juce/MemoryAudioReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kLength = 88200;

// The levels of the marks of the first second: a tone whose analysis the spike does not reach.
std::vector<float> toneMarkLevels (int spikeAt, float spike)
{
    std::vector<float> samples (kLength, 0.0f);
    for (int i = 0; i < 44100; ++i)
        samples[static_cast<std::size_t> (i)] = static_cast<float> (0.25 * std::sin (2.0 * M_PI * 220.0 * i / kRate));
    samples[static_cast<std::size_t> (spikeAt)] = spike;
    testsupport::MemoryAudioReader reader (samples, kRate);
    CtvrJAudioFileWrapper audio;
    audio.setReader (&reader);
    CMelodyAnalyzer analyzer;
    EXPECT_EQ (analyzer.setAudioFile (&audio), 0);
    int step = CMelodyAnalyzer::stepReading;
    while (step > 0)
        step = analyzer.processNextBlock();
    EXPECT_EQ (step, CMelodyAnalyzer::stepFinished);
    PitchMark* marks = nullptr;
    const int count = analyzer.getPitchMarks() != nullptr ? analyzer.getPitchMarks()->getMarks (&marks) : 0;
    std::vector<float> levels;
    for (int i = 0; i < count && marks[i].position < 40000; ++i)
        levels.push_back (marks[i].level);
    return levels;
}

TEST (AnalyzerPeak, ThePeakIsFoundAnywhereInTheReadBlocks)
{
    // Mid-block, the first sample of a block, the very last sample: the same peak each time.
    const auto reference = toneMarkLevels (70000, 0.9f);
    ASSERT_GT (reference.size(), 100u);
    struct Case
    {
        int at;
        float spike;
    };
    const Case cases[] = { { 70000, -0.9f }, { 65 * CMelodyAnalyzer::kBlockSize, -0.9f },
                           { 65 * CMelodyAnalyzer::kBlockSize - 1, 0.9f }, { kLength - 1, -0.9f } };
    for (const auto& c : cases)
        EXPECT_EQ (toneMarkLevels (c.at, c.spike), reference) << "spike at " << c.at;
    // A louder spike scales the tone down: the test sees the peak at all.
    EXPECT_NE (toneMarkLevels (70000, 0.95f), reference);
}
} // namespace
