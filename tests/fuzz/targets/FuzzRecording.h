// The small recording the cache target plants its caches next to, and whose cache is the
// target's seed: three short notes at 8 kHz.
#pragma once

#include <juce_core/juce_core.h>

namespace fuzzrecording
{
bool write (const juce::File& file);
}
