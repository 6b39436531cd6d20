// Our own small sound-file layer under CtvrAudioFile: descriptors for reading WAV and AIFF
// (through JUCE's readers) and for writing RIFF WAVE or AIFC files. Descriptors start at 1;
// -1 reports a failure. Output is written to a temporary file next to the target and
// renamed over it when closed, so a file is written whole or not at all.
#pragma once

#include <cstdint>
#include <string>

namespace juce
{
class AudioFormatManager;
class AudioFormatReader;
class File;
class InputStream;
}

namespace tvrsnd
{

enum HeaderType
{
    headerRiffWave = 3,
    headerRaw = 12,   // anything without a header we know
    headerAiff = 49   // AIFF or AIFC
};

enum DataFormat
{
    dataLittleEndianShort = 10,
    dataLittleEndianFloat = 12
};

// The most channels a reader may report: WAV and AIFF keep the count in 16 bits, which the
// framework's readers take as signed, so a larger field comes back as a huge count.
constexpr int maxChannels = 32767;

int headerType (const std::string& path);
int channels (const std::string& path);
int sampleRate (const std::string& path);
std::int64_t frames (const std::string& path);

// Whether a reader's channel count is one the readers can have read right.
bool hasSupportedChannelCount (const juce::AudioFormatReader& reader);
// Whether a WAV or AIFF reader's frames fit the framework's read buffer (5760 bytes): it moves
// whole frames through it and never finishes a read of wider ones. Other formats pass.
bool hasReadableFrameSize (const juce::AudioFormatReader& reader);
// The frames a WAV or AIFF reader can really deliver: its length, clipped to the sample data
// its stream holds (a header may claim a data chunk of up to 4 GiB in a file of 48 bytes).
// Other formats keep their length.
std::int64_t framesHeld (juce::AudioFormatReader& reader);

// Whether the framework's WAV or AIFF reader may be given this stream: it allocates and walks
// the sizes that WAV "bext", "smpl", "inst" and "cue " chunks and the AIFF "INST" chunk claim,
// so a cue chunk claiming 1.6 GB in a file of 500 bytes takes minutes and gigabytes. A chunk
// of those kinds may claim at most the whole file (a file cut short inside one still opens).
// Anything not RIFF or RF64 WAVE, or FORM AIFF or AIFC, passes. The stream is left at its start.
bool hasPlausibleChunkSizes (juce::InputStream& in);
// formats.createReaderFor (file) for a file that passes the check above; null otherwise.
juce::AudioFormatReader* createReader (juce::AudioFormatManager& formats, const juce::File& file);

int openInput (const std::string& path);
// Reads frames first..last (inclusive) per channel from the descriptor's position; slots
// past the end of the data are zeroed. Returns the frames read, -1 for a bad descriptor.
int readFrames (int fd, int first, int last, int channels, float* const* arrays);
// Positions the descriptor (input or output) at a frame of the sample data; returns the
// frame or -1.
std::int64_t seekFrame (int fd, std::int64_t frame);
std::int64_t currentFrame (int fd);
int closeInput (int fd);

// 16-bit data is written little-endian; in an AIFF container that makes an AIFC file of
// compression type 'sowt'. Float data in AIFF is AIFC 'fl32' (big-endian by definition).
int createOutput (const std::string& path, int sampleRate, int channels, int dataFormat, int headerType);
// Writes frames first..last (inclusive) at the descriptor's position; returns the frames
// written or -1.
int writeFrames (int fd, int first, int last, int channels, const float* const* arrays);
// The header's data size becomes dataBytes (data beyond it is cut off), then the file
// replaces the target. 0 on success, -1 on failure (the target is then left alone). A
// negative dataBytes abandons the file.
int closeOutput (int fd, std::int64_t dataBytes);

} // namespace tvrsnd
