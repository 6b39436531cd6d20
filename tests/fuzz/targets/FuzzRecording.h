// The small recording the cache target plants its caches next to, and whose cache is the
// target's seed: three short notes at 8 kHz.
#pragma once

#include <juce_core/juce_core.h>

namespace fuzzrecording
{
bool write (const juce::File& file);

// Analyses a written recording and leaves its side-car cache next to it; returns the cache
// file, or a missing file when the recording would not open or analyse.
juce::File writeCache (const juce::File& recording);
}
