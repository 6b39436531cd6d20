/*
 * Reads RIFF WAVE and AIFF files by path in blocks of per-channel float arrays, or creates such a
 * file and writes blocks to it. A nonzero descriptor marks the object as open, and the open calls
 * refuse while it is set. `close` returns every field to its closed state, so the same object can
 * be opened again. `position` is always an absolute frame, and `seek` and `getPosition` convert it
 * to and from frames counted from `startFrame`. A file of at most one block is read whole into
 * `cache`, and later reads copy from memory instead of the descriptor.
 */
#include "dsp/analysis/CtvrAudioFile.h"

#include "dsp/analysis/SoundFileLayer.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace
{
float** allocateChannels (int channels, int frames)
{
    // Allocates the table of channel pointers first, with 16-byte alignment, and then one float
    // array of `frames` per channel.
    auto** arrays = static_cast<float**> (tvrfAllocate (channels * static_cast<int> (sizeof (float*)), 16));
    if (arrays == nullptr)
        return nullptr;
    for (int c = 0; c < channels; ++c)
        arrays[c] = nullptr;
    for (int c = 0; c < channels; ++c)
    {
        arrays[c] = tvrfAllocFloats (frames);
        if (arrays[c] == nullptr)
        {
            // Only channels 0..c-1 hold arrays at this point, so exactly those are freed before
            // the table.
            for (int k = 0; k < c; ++k)
                tvrfFree (arrays[k]);
            tvrfFree (arrays);
            return nullptr;
        }
    }
    return arrays;
}

// Takes the pointer by reference and nulls it, so a second call finds null and returns;
// `freeBuffers` relies on this when `close` runs again.
void freeChannels (float**& arrays, int channels)
{
    if (arrays == nullptr)
        return;
    for (int c = 0; c < channels; ++c)
        tvrfFree (arrays[c]);
    tvrfFree (arrays);
    arrays = nullptr;
}
} // namespace

CtvrAudioFile::~CtvrAudioFile()
{
    CtvrAudioFile::close();
}

void CtvrAudioFile::freeBuffers()
{
    freeChannels (blockBuffers, numChannels);
    freeChannels (cache, numChannels);
}

int CtvrAudioFile::openForReading (std::string filePath, int blocks, int start, int end)
{
    if (descriptor != 0)
        return 1;
    path = std::move (filePath);
    if (blocks < 1)
        return 1;
    // Only RIFF WAVE and AIFF headers are accepted; every other header type fails before anything
    // is opened.
    if (tvrsnd::headerType (path) != tvrsnd::headerRiffWave && tvrsnd::headerType (path) != tvrsnd::headerAiff)
        return 1;  // headerless or unknown
    const int fd = tvrsnd::openInput (path);
    if (fd < 0)
        return 1;
    // `length`, `startFrame` and `endFrame` are ints, so a frame count above INT_MAX is rejected.
    const std::int64_t frames = tvrsnd::frames (path);
    const int channels = tvrsnd::channels (path);
    const int rate = tvrsnd::sampleRate (path);
    // Positions are 32-bit frame counts.
    if (frames < 0 || frames > std::numeric_limits<int>::max() || channels < 1 || rate < 1)
    {
        tvrsnd::closeInput (fd);
        return 1;
    }
    numChannels = channels;
    length = static_cast<int> (frames);
    sampleRate = static_cast<float> (rate);
    blockSize = blocks;
    blockBuffers = allocateChannels (numChannels, blockSize);
    if (blockBuffers == nullptr)
    {
        tvrsnd::closeInput (fd);
        numChannels = length = blockSize = 0;
        sampleRate = 0.0f;
        return 1;
    }
    descriptor = fd;

    rangeLimited = false;
    startFrame = 0;
    endFrame = length;
    // A start is used only below `end`, so with `end` -1 it is ignored. For example, length 1000,
    // start 100 and end 500 give the range 100..500.
    if (start >= 0 && start < length && start < end)
    {
        startFrame = start;
        rangeLimited = true;
    }
    if (end != -1 && end <= length && end > startFrame)
    {
        endFrame = end;
        rangeLimited = true;
    }

    // When a single block covers the whole file, the file is read into memory once.
    if (blockSize >= length && length > 0)
    {
        cache = allocateChannels (numChannels, length);
        if (cache != nullptr)
        {
            tvrsnd::seekFrame (descriptor, 0);
            // On a short read the cache is dropped, and `readBlock` falls back to reading through
            // the descriptor.
            if (tvrsnd::readFrames (descriptor, 0, length - 1, numChannels, cache) != length)
                freeChannels (cache, numChannels);  // read block by block instead
            tvrsnd::seekFrame (descriptor, 0);
        }
    }
    position = startFrame;
    tvrsnd::seekFrame (descriptor, position);
    writing = false;
    return 0;
}

int CtvrAudioFile::openForWriting (std::string filePath, int channels, float rate, int blocks, int formatCode)
{
    if (descriptor != 0)
        return 1;
    int header = 0, format = 0, bytes = 0;
    switch (formatCode)
    {
        case wav16: header = tvrsnd::headerRiffWave; format = tvrsnd::dataLittleEndianShort; bytes = 2; break;
        case wavFloat: header = tvrsnd::headerRiffWave; format = tvrsnd::dataLittleEndianFloat; bytes = 4; break;
        case aiff16: header = tvrsnd::headerAiff; format = tvrsnd::dataLittleEndianShort; bytes = 2; break;
        case aiffFloat: header = tvrsnd::headerAiff; format = tvrsnd::dataLittleEndianFloat; bytes = 4; break;
        default: return 1;
    }
    // The negated comparison also rejects a NaN rate.
    if (channels < 1 || blocks < 1 || ! (rate >= 1.0f))
        return 1;
    sampleRate = rate;
    numChannels = channels;
    blockSize = blocks;
    startFrame = 0;
    // The rate is truncated to an int for the header.
    const int fd = tvrsnd::createOutput (filePath, static_cast<int> (rate), channels, format, header);
    if (fd < 0)
    {
        sampleRate = 0.0f;
        blockSize = numChannels = 0;
        return 1;
    }
    blockBuffers = allocateChannels (numChannels, blockSize);
    if (blockBuffers == nullptr)
    {
        tvrsnd::closeOutput (fd, -1);
        sampleRate = 0.0f;
        blockSize = numChannels = 0;
        return 1;
    }
    descriptor = fd;
    path = std::move (filePath);
    bytesPerSample = bytes;
    writing = true;
    rangeLimited = false;
    bytesWritten = 0;
    position = 0;
    // `length` stays 0 while writing; `write` only advances `position`.
    length = endFrame = 0;
    return 0;
}

int CtvrAudioFile::close()
{
    if (descriptor != 0)
    {
        // Passes `closeOutput` the byte count kept by `write` and `seek`.
        if (writing)
            tvrsnd::closeOutput (descriptor, bytesWritten);
        else
            tvrsnd::closeInput (descriptor);
    }
    freeBuffers();
    path.clear();
    descriptor = 0;
    position = 0;
    numChannels = 0;
    sampleRate = 0.0f;
    length = startFrame = endFrame = blockSize = 0;
    writing = rangeLimited = false;
    bytesWritten = 0;
    return 0;
}

std::int64_t CtvrAudioFile::seek (int frame)
{
    // Frames are counted from `startFrame`. With start 100, `seek(50)` moves to absolute frame
    // 150.
    const std::int64_t absolute = static_cast<std::int64_t> (startFrame) + frame;
    // Before the file there is nothing to read, and a cached read would leave its array.
    if (absolute < 0)
        return -1;
    position = absolute;
    if (writing)
        bytesWritten = static_cast<std::int64_t> (bytesPerSample) * numChannels * frame;
    // A cached file only moves `position`; the descriptor is not touched.
    if (cache != nullptr)
        return absolute;
    if (descriptor == 0)
        return -1;
    return tvrsnd::seekFrame (descriptor, absolute);
}

int CtvrAudioFile::getPosition()
{
    if (descriptor == 0)
        return -1;
    // Without a cache, the descriptor's own frame is authoritative.
    if (cache == nullptr)
        position = tvrsnd::currentFrame (descriptor);
    return static_cast<int> (position - startFrame);
}

int CtvrAudioFile::getLength() { return length; }

int CtvrAudioFile::readBlock (float* const* arrays, int n)
{
    if (arrays == nullptr)
        return -1;
    // A count below 1 is returned unchanged.
    if (n < 1)
        return n;
    if (descriptor == 0 || writing)
        return 0;
    // Clips to the frames left before `endFrame`. At position 150, end 500 and n 512, n becomes
    // 350.
    n = static_cast<int> (std::clamp<std::int64_t> (endFrame - position, 0, n));
    if (n == 0)
        return 0;
    if (cache != nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (arrays[c], cache[c] + position, static_cast<std::size_t> (n) * sizeof (float));
    }
    else
    {
        // The descriptor may deliver fewer than n frames; only the frames delivered advance
        // `position`.
        n = tvrsnd::readFrames (descriptor, 0, n - 1, numChannels, arrays);
        if (n < 0)
            return -1;
    }
    position += n;
    return n;
}

int CtvrAudioFile::readInterleaved (float* dst, int n)
{
    // `blockBuffers` holds `blockSize` frames per channel, so a larger n is refused.
    if (descriptor == 0 || dst == nullptr || n > blockSize)
        return -1;
    const int got = readBlock (blockBuffers, n);
    for (int k = 0; k < got; ++k)
        for (int c = 0; c < numChannels; ++c)
            dst[static_cast<std::size_t> (k) * static_cast<std::size_t> (numChannels) + static_cast<std::size_t> (c)] = blockBuffers[c][k];
    return got;
}

int CtvrAudioFile::write (const float* const* arrays, int n)
{
    if (descriptor == 0 || arrays == nullptr || ! writing)
        return -1;
    if (n < 1)
        return 0;
    // `bytesWritten` and `position` advance by n frames only when the result is positive.
    const int result = tvrsnd::writeFrames (descriptor, 0, n - 1, numChannels, arrays);
    if (result > 0)
    {
        bytesWritten += static_cast<std::int64_t> (bytesPerSample) * numChannels * n;
        position += n;
    }
    return result;
}

int CtvrAudioFile::getNumChannels() { return numChannels; }
int CtvrAudioFile::getBlockSize() { return blockSize; }
float CtvrAudioFile::getSampleRate() { return sampleRate; }
std::string CtvrAudioFile::getPath() { return path; }
bool CtvrAudioFile::isOpen() { return descriptor != 0; }
bool CtvrAudioFile::isRangeLimited() { return rangeLimited; }

std::int64_t CtvrAudioFile::getModificationTime()
{
    // Uses the virtual `getPath`, so a subclass's path is queried. An empty path or a failed
    // `stat` gives `kNoModificationTime`.
    const std::string p = getPath();
    struct stat info {};
    if (p.empty() || ::stat (p.c_str(), &info) != 0)
        return kNoModificationTime;
    return static_cast<std::int64_t> (info.st_mtime);
}
