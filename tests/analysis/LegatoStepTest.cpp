// Legato lines: one phase-continuous tone whose pitch steps from note to note with no gap
// and no new attack. Only the glide split can separate such notes, so every step must
// survive the stages before it.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "support/core/Signals.h"
#include "support/juce/MemoryAudioReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace
{
struct Result
{
    std::vector<MelodyNote> notes;
    int key = -1;
    float tuning = 0.0f;
};

Result analyse (std::vector<float> samples, double rate)
{
    testsupport::MemoryAudioReader reader (std::move (samples), rate);
    CtvrJAudioFileWrapper audio;
    audio.setReader (&reader);
    CMelodyAnalyzer analyzer;
    Result r;
    if (analyzer.setAudioFile (&audio) != 0)
        return r;
    int step = CMelodyAnalyzer::stepReading;
    while (step > 0)
        step = analyzer.processNextBlock();
    if (step != CMelodyAnalyzer::stepFinished)
        return r;
    MelodyNote* notes = nullptr;
    const int n = analyzer.getNotes (&notes);
    r.notes.assign (notes, notes + n);
    r.key = analyzer.estimateKey (0);
    r.tuning = analyzer.getTuningOffset();
    return r;
}

std::string describe (const std::vector<MelodyNote>& notes, double rate)
{
    std::ostringstream out;
    for (const auto& n : notes)
        out << "  " << n.pitch << " from " << n.startPosition / rate << " s to " << n.endPosition / rate << " s\n";
    return out.str();
}

struct LegatoCase
{
    double rate;
    double startSeconds;
    std::vector<int> pitches;
};

TEST (LegatoSteps, EveryStepOfALegatoLineSplitsTheNotes)
{
    // The line that came out as 67, 69, 71.47, 74 in G minor, 0.19 semitone sharp.
    {
        const std::vector<int> line { 67, 69, 71, 72, 74 };
        const Result r = analyse (testsupport::legatoLine (line, 0.4, 0.3, 44100.0), 44100.0);
        EXPECT_EQ (r.notes.size(), line.size()) << describe (r.notes, 44100.0);
        for (std::size_t k = 0; k < line.size() && r.notes.size() == line.size(); ++k)
        {
            EXPECT_NEAR (r.notes[k].pitch, line[k], 0.05) << k << "\n" << describe (r.notes, 44100.0);
            EXPECT_NEAR (r.notes[k].startPosition / 44100.0, 0.3 + 0.4 * static_cast<double> (k), 0.04) << k;
        }
        EXPECT_EQ (r.key, 7);
        EXPECT_NEAR (r.tuning, 0.0f, 0.02f);
    }

    // Lines whose steps (up and down, semitones and tones) were fused where the windows fell
    // badly: the start times move the windows against the steps.
    const std::vector<LegatoCase> cases {
        { 44100.0, 0.311, { 70, 72, 71, 70, 69, 67 } }, { 48000.0, 0.316, { 69, 67, 65, 64, 63, 62 } },
        { 44100.0, 0.334, { 61, 60, 58, 57, 58, 57 } }, { 48000.0, 0.332, { 69, 71, 73, 72, 74, 73 } },
        { 48000.0, 0.335, { 70, 68, 70, 69, 67, 66 } }, { 44100.0, 0.340, { 55, 53, 55, 57, 55, 53 } },
        { 48000.0, 0.338, { 74, 76, 77, 75, 77, 78 } }, { 44100.0, 0.341, { 66, 68, 66, 68, 66, 68 } },
        { 48000.0, 0.312, { 55, 54, 55, 57, 59, 61 } }, { 44100.0, 0.304, { 67, 68, 70, 69, 67, 65 } },
    };
    for (const auto& c : cases)
    {
        const Result r = analyse (testsupport::legatoLine (c.pitches, 0.4, c.startSeconds, c.rate), c.rate);
        std::ostringstream label;
        label << c.rate << " Hz from " << c.startSeconds << " s\n" << describe (r.notes, c.rate);
        EXPECT_EQ (r.notes.size(), c.pitches.size()) << label.str();
        if (r.notes.size() != c.pitches.size())
            continue;
        for (std::size_t k = 0; k < c.pitches.size(); ++k)
            EXPECT_NEAR (r.notes[k].pitch, c.pitches[k], 0.05) << "note " << k << " of " << label.str();
    }
}

} // namespace
