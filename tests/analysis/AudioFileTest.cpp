/*
 * Tests CtvrAudioFile, the file reader and writer, and CtvrJAudioFileWrapper, which serves the
 * same calls from a JUCE reader, against files written to a temporary folder. The test data comes
 * from sampleAt, a sine per channel. Float files must give it back exactly, 16-bit files to within
 * half a step, and 24-bit files to within 1e-6. The reading tests cover refusal of bad files, the
 * switch between cached and streamed reading by block size, range limits with relative positions,
 * interleaved reads, and clamping at the end. The writing tests cover the formats, rewriting after
 * a seek, when the file appears on disk, and the modification time.
 */
#include "dsp/analysis/CtvrAudioFile.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"

#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

using testsupport::AudioFileKind;
using testsupport::TemporaryFolder;

namespace
{
// Channel c, frame k: a value a 16-bit file keeps to within one step.
float sampleAt (int c, int k)
{
    // 0.01 * k changes slowly enough that 16-bit rounding stays within half a step (0.5 / 32768,
    // about 1.5e-5). Adding c shifts the phase, so channels differ and a swapped channel shows.
    // The factor 0.75 keeps every value below full scale.
    return static_cast<float> (std::sin (0.01 * k + c)) * 0.75f;
}

std::vector<std::vector<float>> ramp (int channels, int frames)
{
    std::vector<std::vector<float>> data (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (frames)));
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < frames; ++k)
            data[static_cast<std::size_t> (c)][static_cast<std::size_t> (k)] = sampleAt (c, k);
    return data;
}

std::string pathOf (const juce::File& f) { return f.getFullPathName().toStdString(); }

// 32 bits gives a float WAV, which keeps the values exactly; the tests that compare samples with
// == rely on that.
juce::File writeFloatWav (const TemporaryFolder& folder, const char* name, int channels, int frames)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (testsupport::writeAudioFile (file, ramp (channels, frames), 44100.0, AudioFileKind::wav, 32));
    return file;
}

struct Planar
{
    // Every sample starts at -7, outside the ±0.75 range of the data, so any sample the reader
    // leaves unwritten stands out.
    Planar (int channels, int frames)
        : data (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (frames), -7.0f))
    {
        for (auto& d : data)
            pointers.push_back (d.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
    // The per-channel pointer array that readBlock takes; it stays valid only while data is not
    // resized.
    float* const* get() { return pointers.data(); }
};
} // namespace

TEST (AudioFile, HeaderlessAndMissingFilesAreRefusedButKeepThePath)
{
    TemporaryFolder folder;
    const auto raw = folder.file ("raw.pcm");
    {
        std::ofstream out (pathOf (raw), std::ios::binary);
        // Arbitrary bytes with no audio header, so the open must fail as it would for unrecognised
        // data.
        for (int i = 0; i < 4000; ++i)
            out.put (static_cast<char> (i * 37));
    }
    // A header-less file and a path that does not exist must take the same failure route.
    for (const auto& file : { raw, folder.file ("missing.wav") })
    {
        CtvrAudioFile audio;
        // A failed open returns 1 but still records the path; the position and any read then
        // report -1.
        EXPECT_EQ (audio.openForReading (pathOf (file), 1024), 1);
        EXPECT_FALSE (audio.isOpen());
        EXPECT_EQ (audio.getPath(), pathOf (file));
        EXPECT_EQ (audio.getPosition(), -1);
        EXPECT_EQ (audio.readInterleaved (nullptr, 1), -1);
    }
}

TEST (AudioFile, ShortFilesAreHeldInMemory)
{
    // Truncating the file after opening shows where reads come from: a cached file still
    // reads its samples, a streamed one does not.
    TemporaryFolder folder;
    // 4096 is above the 3000-frame length and 1000 is below it, so the first file must read from
    // memory and the second from disk.
    for (const int blockSize : { 4096, 1000 })
    {
        const auto file = writeFloatWav (folder, blockSize == 4096 ? "cached.wav" : "streamed.wav", 2, 3000);
        CtvrAudioFile audio;
        ASSERT_EQ (audio.openForReading (pathOf (file), blockSize), 0);
        EXPECT_EQ (audio.getLength(), 3000);
        EXPECT_EQ (audio.getNumChannels(), 2);
        EXPECT_EQ (audio.getSampleRate(), 44100.0f);
        // Truncates the file to zero bytes while it is still open.
        std::ofstream (pathOf (file), std::ios::binary | std::ios::trunc).close();

        EXPECT_EQ (audio.seek (2000), 2000);
        Planar out (2, 500);
        const int got = audio.readBlock (out.get(), 500);
        // After truncation, a streamed read returns either fewer than 500 frames or different
        // values; in both cases intact is false.
        const bool intact = got == 500 && out.data[1][10] == sampleAt (1, 2010);
        EXPECT_EQ (intact, blockSize == 4096) << "block size " << blockSize;
    }
}

TEST (AudioFile, RangeRulesClipAndRelativePositions)
{
    TemporaryFolder folder;
    const auto file = writeFloatWav (folder, "range.wav", 1, 10000);
    const std::string path = pathOf (file);
    struct Case
    {
        int start, end;
        bool limited;
        int firstFrame, lastFrame;  // the readable range
    };
    // start and end are frames of the file, and -1 means none. firstFrame and lastFrame are what
    // the class must make of them: end clamped to the length, start clamped to 0, and start
    // dropped when there is no end or when it is not below the end.
    const Case cases[] = {
        { -1, -1, false, 0, 10000 },
        { 3000, -1, false, 0, 10000 },   // a start without an end is ignored
        { 3000, 6000, true, 3000, 6000 },
        { -1, 6000, true, 0, 6000 },
        { 7000, 6000, true, 0, 6000 },   // a start not below the end is ignored
        { 3000, 20000, true, 3000, 10000 },  // an end beyond the file is the length
        { -5, 6000, true, 0, 6000 },     // nothing before the file
    };
    for (const auto& c : cases)
    {
        for (const int blockSize : { 512, 16384 })  // streamed and cached
        {
            CtvrAudioFile audio;
            ASSERT_EQ (audio.openForReading (path, blockSize, c.start, c.end), 0);
            EXPECT_EQ (audio.isRangeLimited(), c.limited) << c.start << " " << c.end;
            // seek takes a position relative to the range start and returns the absolute frame;
            // with start 3000, seek (0) returns 3000.
            EXPECT_EQ (audio.seek (0), c.firstFrame);
            EXPECT_EQ (audio.getPosition(), 0);
            std::vector<float> all;
            Planar block (1, 512);
            // Reads until readBlock returns 0. When the range is not a multiple of 512, the last
            // block is short: the 3000 frames of 3000..6000 leave 440 after five full blocks.
            for (;;)
            {
                const int got = audio.readBlock (block.get(), 512);
                ASSERT_GE (got, 0);
                if (got == 0)
                    break;
                all.insert (all.end(), block.data[0].begin(), block.data[0].begin() + got);
            }
            ASSERT_EQ (static_cast<int> (all.size()), c.lastFrame - c.firstFrame) << c.start << " " << c.end << " " << blockSize;
            EXPECT_EQ (all.front(), sampleAt (0, c.firstFrame));
            EXPECT_EQ (all.back(), sampleAt (0, c.lastFrame - 1));
            // The position is relative as well: after all of 3000..6000 has been read, it is 3000.
            EXPECT_EQ (audio.getPosition(), c.lastFrame - c.firstFrame);

            EXPECT_EQ (audio.seek (100), c.firstFrame + 100);
            EXPECT_EQ (audio.getPosition(), 100);
            // -firstFrame - 1 is one frame before frame 0 of the file (seek (-3001) when the start
            // is 3000); it must fail without moving the position.
            EXPECT_EQ (audio.seek (-c.firstFrame - 1), -1);  // before the file: refused
            EXPECT_EQ (audio.getPosition(), 100);
        }
    }
}

TEST (AudioFile, ReadInterleaved)
{
    TemporaryFolder folder;
    const auto file = writeFloatWav (folder, "inter.wav", 3, 5000);
    CtvrAudioFile audio;
    ASSERT_EQ (audio.openForReading (pathOf (file), 256), 0);
    std::vector<float> dst (3 * 300, -1.0f);
    // 257 frames is one more than the block size of 256 given at open, and the read is refused
    // without moving the position.
    EXPECT_EQ (audio.readInterleaved (dst.data(), 257), -1);
    EXPECT_EQ (audio.getPosition(), 0);
    EXPECT_EQ (audio.readInterleaved (nullptr, 10), -1);
    audio.seek (4900);
    // From 4900, only 100 of the 5000 frames remain, so asking for 256 delivers 100, laid out as
    // dst[3 * k + c].
    ASSERT_EQ (audio.readInterleaved (dst.data(), 256), 100);  // clipped at the end
    for (int k = 0; k < 100; ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ (dst[static_cast<std::size_t> (3 * k + c)], sampleAt (c, 4900 + k));
    EXPECT_EQ (audio.readBlock (nullptr, 10), -1);
}

TEST (AudioFile, WrittenFilesReadBackWithinTheirPrecision)
{
    TemporaryFolder folder;
    struct Case
    {
        int code;
        const char* name;
        float tolerance;
    };
    // A 16-bit format may be off by half a step; a float format must round-trip exactly.
    const Case cases[] = {
        { CtvrAudioFile::wav16, "a.wav", 0.5f / 32768.0f },
        { CtvrAudioFile::wavFloat, "b.wav", 0.0f },
        { CtvrAudioFile::aiff16, "c.aif", 0.5f / 32768.0f },
        { CtvrAudioFile::aiffFloat, "d.aif", 0.0f },
    };
    const int frames = 2500;
    const auto data = ramp (2, frames);
    for (const auto& c : cases)
    {
        const auto file = folder.file (c.name);
        {
            CtvrAudioFile out;
            // With a block size of 1000, the 2500 frames are written as chunks of 1000, 1000 and
            // 500.
            ASSERT_EQ (out.openForWriting (pathOf (file), 2, 48000.0f, 1000, c.code), 0) << c.name;
            EXPECT_EQ (out.openForWriting (pathOf (file), 2, 48000.0f, 1000, c.code), 1);  // already open
            for (int at = 0; at < frames; at += 1000)
            {
                const float* chunk[] = { data[0].data() + at, data[1].data() + at };
                ASSERT_EQ (out.write (chunk, std::min (1000, frames - at)), std::min (1000, frames - at));
            }
            EXPECT_FALSE (file.exists());  // appears whole, at close
            EXPECT_EQ (out.close(), 0);
        }
        ASSERT_TRUE (file.existsAsFile());

        // Our own reader and JUCE's readers both see the same samples.
        CtvrAudioFile in;
        ASSERT_EQ (in.openForReading (pathOf (file), 4096), 0) << c.name;
        EXPECT_EQ (in.getLength(), frames);
        EXPECT_EQ (in.getSampleRate(), 48000.0f);
        Planar back (2, frames);
        ASSERT_EQ (in.readBlock (back.get(), frames), frames);

        // Reading the same file through JUCE's basic formats checks that the written header is
        // readable by a standard reader, not just by CtvrAudioFile.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->lengthInSamples, frames);
        juce::AudioBuffer<float> viaJuce (2, frames);
        reader->read (&viaJuce, 0, frames, 0, true, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < frames; ++k)
            {
                const float expected = data[static_cast<std::size_t> (ch)][static_cast<std::size_t> (k)];
                ASSERT_NEAR (back.data[static_cast<std::size_t> (ch)][static_cast<std::size_t> (k)], expected, c.tolerance) << c.name;
                ASSERT_NEAR (viaJuce.getSample (ch, k), expected, c.tolerance) << c.name;
            }
    }

    CtvrAudioFile bad;
    // An unknown format code and a path in a folder that does not exist both fail with 1 and leave
    // the object closed, so write returns -1.
    EXPECT_EQ (bad.openForWriting (pathOf (folder.file ("x.wav")), 1, 44100.0f, 100, 0x30002), 1);
    EXPECT_EQ (bad.openForWriting (pathOf (folder.file ("no/such/folder/x.wav")), 1, 44100.0f, 100, CtvrAudioFile::wav16), 1);
    EXPECT_FALSE (bad.isOpen());
    const float* nothing[] = { nullptr };
    EXPECT_EQ (bad.write (nothing, 1), -1);
}

TEST (AudioFile, SeekWhileWritingRewritesAndCutsTheData)
{
    TemporaryFolder folder;
    const auto file = folder.file ("rewrite.wav");
    const auto data = ramp (1, 1000);
    CtvrAudioFile out;
    ASSERT_EQ (out.openForWriting (pathOf (file), 1, 22050.0f, 1000, CtvrAudioFile::wavFloat), 0);
    const float* all[] = { data[0].data() };
    out.write (all, 1000);
    EXPECT_EQ (out.getPosition(), 1000);
    // Seeking back while writing makes the next write start at 400 and end the file after it. The
    // 400 kept frames plus the 100 new ones give 500, and frame 400 then holds what frame 900
    // held.
    out.seek (400);
    const float* tail[] = { data[0].data() + 900 };
    out.write (tail, 100);
    out.close();

    CtvrAudioFile in;
    ASSERT_EQ (in.openForReading (pathOf (file), 4096), 0);
    ASSERT_EQ (in.getLength(), 500);
    Planar back (1, 500);
    ASSERT_EQ (in.readBlock (back.get(), 500), 500);
    EXPECT_EQ (back.data[0][399], data[0][399]);
    EXPECT_EQ (back.data[0][400], data[0][900]);
}

TEST (AudioFile, ModificationTime)
{
    TemporaryFolder folder;
    const auto file = writeFloatWav (folder, "time.wav", 1, 100);
    CtvrAudioFile audio;
    // Before any open, the time is the kNoModificationTime sentinel.
    EXPECT_EQ (audio.getModificationTime(), CtvrAudioFile::kNoModificationTime);
    ASSERT_EQ (audio.openForReading (pathOf (file), 1024), 0);
    struct stat info {};
    ASSERT_EQ (::stat (pathOf (file).c_str(), &info), 0);
    // After opening, the time matches the file's st_mtime in whole seconds.
    EXPECT_EQ (audio.getModificationTime(), static_cast<std::int64_t> (info.st_mtime));
}

TEST (AudioFileWrapper, ReadsThroughTheReaderAndClampsAtTheEnd)
{
    TemporaryFolder folder;
    const auto file = folder.file ("voice.aif");
    // 24-bit AIFF is close to float but not exact, hence the 1e-6 tolerance below.
    ASSERT_TRUE (testsupport::writeAudioFile (file, ramp (2, 1000), 44100.0, AudioFileKind::aiff, 24));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);

    CtvrJAudioFileWrapper wrapper;
    EXPECT_FALSE (wrapper.isOpen());
    // A null reader is refused with 1, and the wrapper stays closed.
    EXPECT_EQ (wrapper.setReader (nullptr), 1);
    ASSERT_EQ (wrapper.setReader (reader.get()), 0);
    EXPECT_TRUE (wrapper.isOpen());
    EXPECT_EQ (wrapper.getLength(), 1000);
    EXPECT_EQ (wrapper.getNumChannels(), 2);
    EXPECT_EQ (wrapper.getSampleRate(), 44100.0f);
    EXPECT_EQ (wrapper.getPath(), pathOf (file));
    // A wrapper has no block size of its own and reports 0; readInterleaved then refuses even a
    // single frame.
    EXPECT_EQ (wrapper.getBlockSize(), 0);
    EXPECT_FALSE (wrapper.isRangeLimited());
    std::vector<float> inter (10);
    EXPECT_EQ (wrapper.readInterleaved (inter.data(), 1), -1);

    // The last block is short and zero-filled.
    EXPECT_EQ (wrapper.seek (900), 900);
    Planar block (2, 256);
    // From 900 of 1000 frames, a 256-frame read delivers 100 and fills frames 100 to 255 with
    // zeros.
    ASSERT_EQ (wrapper.readBlock (block.get(), 256), 100);
    EXPECT_NEAR (block.data[1][99], sampleAt (1, 999), 1e-6f);  // 24-bit
    for (int k = 100; k < 256; ++k)
        ASSERT_EQ (block.data[0][static_cast<std::size_t> (k)], 0.0f);
    // The position moves by the full 256 asked for, not by the 100 delivered: 900 + 256 = 1156.
    EXPECT_EQ (wrapper.getPosition(), 1156);
    // Starting past the end delivers nothing rather than a negative count.
    EXPECT_EQ (wrapper.readBlock (block.get(), 256), 0);
    EXPECT_EQ (wrapper.readBlock (nullptr, 256), -1);

    // Nothing can be written through a reader.
    const float* chunk[] = { block.data[0].data(), block.data[1].data() };
    EXPECT_EQ (wrapper.write (chunk, 10), -1);
    // 1412 is 1156 + 256: the calls after the short read moved the position by one block of 256 in
    // all.
    EXPECT_EQ (wrapper.getPosition(), 1412);

    wrapper.close();
    EXPECT_FALSE (wrapper.isOpen());
    // Closing returns the wrapper to its unopened values: position -1 and no channels.
    EXPECT_EQ (wrapper.getPosition(), -1);
    EXPECT_EQ (wrapper.getNumChannels(), 0);
}

TEST (AudioFileWrapper, ReaderWithoutAFileHasNoPath)
{
    TemporaryFolder folder;
    const auto file = writeFloatWav (folder, "mem.wav", 1, 100);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    juce::WavAudioFormat wav;
    // The reader reads from a memory stream, so it has no file, no path and no modification time.
    // Passing true lets the format delete the stream if opening fails; on success, the reader owns
    // it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    CtvrJAudioFileWrapper wrapper;
    ASSERT_EQ (wrapper.setReader (reader.get()), 0);
    EXPECT_EQ (wrapper.getPath(), "");
    EXPECT_EQ (wrapper.getModificationTime(), CtvrAudioFile::kNoModificationTime);
    Planar block (1, 100);
    EXPECT_EQ (wrapper.readBlock (block.get(), 100), 100);
    // Read from memory, the float file still gives the sample exactly.
    EXPECT_EQ (block.data[0][50], sampleAt (0, 50));
}
