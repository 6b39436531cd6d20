// Writes synthesized audio to files through JUCE's formats, for tests that read recordings.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace testsupport
{

enum class AudioFileKind { wav, aiff, flac, ogg };

// Writes the channels (all of one length) to file; returns false on failure.
bool writeAudioFile (const juce::File& file, const std::vector<std::vector<float>>& channels,
                     double sampleRate, AudioFileKind kind = AudioFileKind::wav, int bitsPerSample = 24);

// Mono convenience.
bool writeAudioFile (const juce::File& file, const std::vector<float>& mono, double sampleRate,
                     AudioFileKind kind = AudioFileKind::wav, int bitsPerSample = 24);

// A temporary folder removed when the object dies.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const juce::File& get() const noexcept { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

} // namespace testsupport
