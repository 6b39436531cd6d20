#include "FuzzRecording.h"

#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

namespace fuzzrecording
{
bool write (const juce::File& file)
{
    constexpr double rate = 8000.0;
    const auto notes = testsupport::scaleNotes ({ 64, 67, 65 }, 0.3, 0.05, 0.05, 0.5);
    return testsupport::writeAudioFile (file, testsupport::noteSequence (notes, rate, 1.2), rate);
}
} // namespace fuzzrecording
