// How close the analysed note pitches and the tuning offset come to the truth: clean harmonic
// tones from 82 Hz to 988 Hz, exactly in tune or detuned as a whole, written to files and
// analysed through the driver as an imported recording is.
#include "AnalyzerTestSupport.h"

#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{
using namespace analysistest;

// Steps of 3 and 4 semitones give periods with all kinds of fractions at every rate.
const std::vector<int> kPitches { 40, 43, 47, 50, 54, 57, 61, 64, 68, 71, 73, 76, 80, 83 };

struct AccuracyCase
{
    const char* name;
    double rate;
    double cents;  // detuning of the whole recording
    // Cents the analysis was off while pitch came from periods cut to whole samples: median
    // and worst note, and the tuning offset (for the record; the bounds below hold now).
    double todayMedian, todayWorst, todayOffset;
};

void PrintTo (const AccuracyCase& c, std::ostream* out)
{
    *out << c.name;
}

class PitchAccuracy : public ::testing::TestWithParam<AccuracyCase>
{
};

TEST_P (PitchAccuracy, NotesAndTuningOffsetLieWithinCentsOfTheTruth)
{
    const AccuracyCase c = GetParam();
    auto spec = testsupport::scaleNotes (kPitches, 0.4, 0.1, 0.1);
    for (auto& note : spec)
        note.midiPitch += c.cents / 100.0;
    const double seconds = spec.back().startSeconds + spec.back().lengthSeconds + 0.2;

    testsupport::TemporaryFolder folder;
    const juce::File file = folder.file ("tones.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (file, testsupport::noteSequence (spec, c.rate, seconds), c.rate,
                                              testsupport::AudioFileKind::wav, 32));
    OpenRecording r;
    ASSERT_TRUE (open (r, file));
    ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
    const auto notes = notesOf (*r.analyzer);

    std::vector<double> errors;
    std::ostringstream seen;
    for (const auto& truth : spec)
    {
        const auto middle = static_cast<std::int32_t> ((truth.startSeconds + 0.5 * truth.lengthSeconds) * c.rate);
        const auto found = std::find_if (notes.begin(), notes.end(), [&] (const MelodyNote& n)
                                         { return n.startPosition <= middle && middle < n.endPosition; });
        ASSERT_NE (found, notes.end()) << "no note over " << truth.midiPitch;
        const double error = 100.0 * (found->pitch - truth.midiPitch);
        errors.push_back (error);
        seen << " " << truth.midiPitch << ":" << error;
    }
    std::vector<double> sorted = errors;
    std::sort (sorted.begin(), sorted.end());
    const double median = 0.5 * (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]);
    const double worst = std::max (std::fabs (sorted.front()), std::fabs (sorted.back()));
    const double offset = 100.0 * r.analyzer->getTuningOffset() - c.cents;
    std::printf ("%-12s median %+6.2f worst %5.2f offset %+6.2f cents (whole-sample periods: %+6.2f %5.2f %+6.2f)\n",
                 c.name, median, worst, offset, c.todayMedian, c.todayWorst, c.todayOffset);

    EXPECT_LE (std::fabs (median), 2.0) << seen.str();
    EXPECT_LE (worst, 5.0) << seen.str();
    EXPECT_LE (std::fabs (offset), 2.0) << seen.str();
}

// name, rate, detuning; then median, worst and offset in cents with whole-sample periods.
INSTANTIATE_TEST_SUITE_P (Tones, PitchAccuracy,
    ::testing::Values (AccuracyCase { "in8k", 8000.0, 0.0, 16.42, 65.01, 17.13 },
                       AccuracyCase { "in16k", 16000.0, 0.0, 13.57, 23.80, 10.83 },
                       AccuracyCase { "in22k", 22050.0, 0.0, 2.38, 25.22, 3.43 },
                       AccuracyCase { "in44k", 44100.0, 0.0, 2.38, 10.22, 2.67 },
                       AccuracyCase { "in48k", 48000.0, 0.0, 2.27, 7.37, 1.32 },
                       AccuracyCase { "in96k", 96000.0, 0.0, 1.43, 3.37, 1.64 },
                       AccuracyCase { "sharp8k", 8000.0, 20.0, -0.35, 85.01, -3.23 },
                       AccuracyCase { "sharp16k", 16000.0, 20.0, 1.31, 11.55, 2.30 },
                       AccuracyCase { "sharp22k", 22050.0, 20.0, 5.23, 16.03, 7.01 },
                       AccuracyCase { "sharp44k", 44100.0, 20.0, 3.14, 16.03, 3.40 },
                       AccuracyCase { "sharp48k", 48000.0, 20.0, 1.58, 11.42, 2.51 },
                       AccuracyCase { "sharp96k", 96000.0, 20.0, 1.36, 5.37, 1.89 },
                       AccuracyCase { "flat8k", 8000.0, -30.0, 0.63, 51.30, -18.95 },
                       AccuracyCase { "flat16k", 16000.0, -30.0, 3.06, 51.30, -1.82 },
                       AccuracyCase { "flat22k", 22050.0, -30.0, 1.60, 20.24, 4.35 },
                       AccuracyCase { "flat44k", 44100.0, -30.0, 1.79, 16.33, 3.41 },
                       AccuracyCase { "flat48k", 48000.0, -30.0, 1.93, 15.62, 2.61 },
                       AccuracyCase { "flat96k", 96000.0, -30.0, 1.35, 3.87, 0.95 }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
