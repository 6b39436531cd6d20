/*
 * Writes float channel vectors to WAV, AIFF, FLAC or Ogg files through JUCE's format writers, with
 * a mono overload that wraps one vector. Also makes a uniquely named temporary folder with mkdtemp
 * and deletes its whole tree when the object is destroyed.
 */
#include "support/juce/AudioFiles.h"

#include <memory>
#include <string>

#include <stdlib.h>

namespace testsupport
{

bool writeAudioFile (const juce::File& file, const std::vector<std::vector<float>>& channels,
                     double sampleRate, AudioFileKind kind, int bitsPerSample)
{
    // No channels means nothing to write, and the file is left untouched.
    if (channels.empty())
        return false;
    std::unique_ptr<juce::AudioFormat> format;
    switch (kind)
    {
        case AudioFileKind::wav:  format = std::make_unique<juce::WavAudioFormat>(); break;
        case AudioFileKind::aiff: format = std::make_unique<juce::AiffAudioFormat>(); break;
        case AudioFileKind::flac: format = std::make_unique<juce::FlacAudioFormat>(); break;
        case AudioFileKind::ogg:  format = std::make_unique<juce::OggVorbisAudioFormat>(); break;
    }
    // JUCE's file output stream appends to an existing file, so the old file is removed first;
    // otherwise the new data would follow the old contents.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;
    // Quality option index 8 is used for Ogg and 0 for the other formats.
    const int quality = kind == AudioFileKind::ogg ? 8 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (channels.size()),
        kind == AudioFileKind::ogg ? 16 : bitsPerSample, {}, quality));
    // On failure the unique_ptr still owns the stream and frees it.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    // The length is taken from the first channel. A channel of any other length makes the call
    // return false after the writer has already created the file.
    const auto n = channels.front().size();
    std::vector<const float*> ptrs;
    for (const auto& c : channels)
    {
        if (c.size() != n)
            return false;
        ptrs.push_back (c.data());
    }
    // The buffer refers to the vectors' memory without copying it. The const_cast only satisfies
    // the constructor, and the buffer is only read.
    juce::AudioBuffer<float> buffer (const_cast<float**> (ptrs.data()), static_cast<int> (ptrs.size()),
                                     static_cast<int> (n));
    return writer->writeFromAudioSampleBuffer (buffer, 0, static_cast<int> (n));
}

bool writeAudioFile (const juce::File& file, const std::vector<float>& mono, double sampleRate,
                     AudioFileKind kind, int bitsPerSample)
{
    // Copies the samples into a one-channel vector.
    return writeAudioFile (file, std::vector<std::vector<float>> { mono }, sampleRate, kind, bitsPerSample);
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp picks and creates the name in one step, so test processes running in parallel
    // never share (and delete) each other's folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("cantorel-test-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    // mkdtemp replaces the XXXXXX in place in the string's buffer, so pattern then holds the
    // created path. On failure folder stays a default File.
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String (pattern));
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

} // namespace testsupport
