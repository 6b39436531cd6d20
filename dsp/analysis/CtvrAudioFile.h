// The analysis reads its recording through this small file interface. The class itself
// opens WAV and AIFF files by path (and writes them); CtvrJAudioFileWrapper feeds it from
// an already opened JUCE reader instead.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

class CtvrAudioFile
{
public:
    enum FormatCode
    {
        wav16 = 0x10002,
        wavFloat = 0x10006,
        aiff16 = 0x20002,   // AIFC 'sowt' (16-bit little-endian)
        aiffFloat = 0x20006 // AIFC 'fl32'
    };

    // getModificationTime when the file cannot be queried (or there is no path).
    static constexpr std::int64_t kNoModificationTime = std::numeric_limits<std::int64_t>::min();

    CtvrAudioFile() = default;
    virtual ~CtvrAudioFile();

    // 0 opened, 1 failed. start/end narrow the readable range (-1: none); a start is only
    // taken together with an end above it. A file of at most blockSize frames is held in
    // memory.
    virtual int openForReading (std::string path, int blockSize, int startFrame = -1, int endFrame = -1);
    // 0 created, 1 failed. The file appears at path when it is closed.
    virtual int openForWriting (std::string path, int channels, float sampleRate, int blockSize, int formatCode);
    virtual int close();
    // frame relative to the start frame; the absolute frame, or -1 for a frame before the
    // start of the file.
    virtual std::int64_t seek (int frame);
    virtual int getPosition();
    virtual int getLength();
    // Up to n frames into per-channel arrays, clipped at the end frame.
    virtual int readBlock (float* const* arrays, int n);
    // n frames interleaved into dst; -1 when closed, dst is null or n is above the block size.
    virtual int readInterleaved (float* dst, int n);
    virtual int write (const float* const* arrays, int n);
    virtual int getNumChannels();
    virtual int getBlockSize();
    virtual float getSampleRate();
    virtual std::string getPath();
    virtual bool isOpen();
    // Seconds since the epoch of the file at getPath(), kNoModificationTime when unknown.
    virtual std::int64_t getModificationTime();
    virtual bool isRangeLimited();

protected:
    void freeBuffers();

    int descriptor = 0;
    std::int64_t position = 0;  // absolute frame
    int blockSize = 0;
    int numChannels = 0;
    int length = 0;
    std::int64_t bytesWritten = 0;
    int bytesPerSample = 0;
    int startFrame = 0;
    int endFrame = 0;
    std::string path;
    float** cache = nullptr;
    float** blockBuffers = nullptr;
    float sampleRate = 0.0f;
    bool writing = false;
    bool rangeLimited = false;

private:
    CtvrAudioFile (const CtvrAudioFile&) = delete;
    CtvrAudioFile& operator= (const CtvrAudioFile&) = delete;
};
