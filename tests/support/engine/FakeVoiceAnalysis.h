// A voice analysis made by hand: pitch marks appended through the mark store, one frame per
// mark, and a settable pitch for frame ranges. Add every mark before notes are made (the frame
// array moves while it grows).
#pragma once

#include "engine/CtvrJVoiceAnalysisSource.h"

#include <functional>
#include <utility>
#include <vector>

namespace testsupport
{

class FakeVoiceAnalysis : public CtvrJVoiceAnalysisSource
{
public:
    FakeVoiceAnalysis() { CPitchMarksIf::create (&marks); }
    ~FakeVoiceAnalysis() override { CPitchMarksIf::destroy (&marks); }

    // A mark at position whose frame has this pitch (0 or unvoiced: no pitch) and level.
    void addMark (int position, float pitch, float level = 0.25f, bool voiced = true)
    {
        const int previous = frames.empty() ? position : frames.back().position;
        marks->appendMark (position, voiced ? 30.0f : 0.0f, level, 0.0f, 0.0f, (float) (position - previous));
        frames.push_back ({ voiced ? pitch : 0.0f, level, voiced ? 1 : 0, position });
    }

    // Marks every period samples over [start, end), the pitch given by position.
    void addMarks (int start, int end, int period, const std::function<float (int)>& pitch, float level = 0.25f)
    {
        for (int p = start; p < end; p += period)
            addMark (p, pitch (p), level);
    }

    // A note record over the marks [first, stop].
    MelodyNote record (int first, int stop, float pitch, float level = 0.5f) const
    {
        const int start = frames[(size_t) first].position;
        const int end = frames[(size_t) stop].position;
        return MelodyNote { pitch, level, end - start, start, end, first, stop };
    }

    CPitchMarksIf* getPitchMarks() override { return marks; }
    const AnalysisFrame* getFrames() override { return frames.data(); }

    float getPitchOfFrameRange (int a, int b) override
    {
        rangeQueries.emplace_back (a, b);
        if (rangePitch)
            return rangePitch (a, b);

        double sum = 0.0;
        int count = 0;
        for (int i = a; i < b && i < (int) frames.size(); ++i)
            if (frames[(size_t) i].voiced != 0)
            {
                sum += frames[(size_t) i].pitch;
                ++count;
            }
        return count > 0 ? (float) (sum / count) : 0.0f;
    }

    std::vector<AnalysisFrame> frames;
    std::function<float (int, int)> rangePitch;
    std::vector<std::pair<int, int>> rangeQueries;

private:
    CPitchMarksIf* marks = nullptr;
};

} // namespace testsupport
