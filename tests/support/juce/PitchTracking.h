// Pitches of a rendered file measured by an outside tracker (aubiopitch, from aubio-tools), so
// end-to-end tests do not judge the engine by its own analysis.
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace testsupport
{
// (time, MIDI pitch) of the voiced frames; empty when the tool is missing or hears nothing.
inline std::vector<std::pair<double, double>> trackPitches (const juce::File& wav)
{
    juce::ChildProcess process;
    std::vector<std::pair<double, double>> pitches;
    if (! process.start (juce::StringArray { "aubiopitch", "-i", wav.getFullPathName(), "-u", "midi", "-s", "-50" },
                         juce::ChildProcess::wantStdOut))
        return pitches;
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, " \t", "");
        if (fields.size() >= 2 && fields[1].getDoubleValue() > 0.0)
            pitches.emplace_back (fields[0].getDoubleValue(), fields[1].getDoubleValue());
    }
    return pitches;
}

// The median pitch between two times, or -1000 when nothing was heard there.
inline double medianPitch (const std::vector<std::pair<double, double>>& pitches, double from, double to)
{
    std::vector<double> values;
    for (const auto& [t, p] : pitches)
        if (t >= from && t <= to)
            values.push_back (p);
    if (values.empty())
        return -1000.0;
    std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace testsupport
