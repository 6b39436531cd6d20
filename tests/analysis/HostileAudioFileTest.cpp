// Audio files whose headers lie, read through both file layers the analysis has: JUCE's readers
// behind CtvrJAudioFileWrapper (as the voices and tools/analyse read) and CtvrAudioFile's own
// open by path. Each is refused before anything is sized from it, or read no further than the
// file really holds; none crashes, none runs long.
#include "AnalyzerTestSupport.h"

#include "dsp/analysis/CtvrAudioFile.h"
#include "dsp/analysis/SoundFileLayer.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

void le (Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back (static_cast<unsigned char> (v >> (8 * i)));
}

void be (Bytes& b, std::uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        b.push_back (static_cast<unsigned char> (v >> (8 * i)));
}

void tag (Bytes& b, const char* t)
{
    for (int i = 0; i < 4; ++i)
        b.push_back (static_cast<unsigned char> (t[i]));
}

// A 16-bit PCM WAV of 48 bytes: the header, then 4 bytes of samples, whatever the header claims.
Bytes wav (std::uint32_t channels, std::uint32_t dataBytes)
{
    Bytes b;
    tag (b, "RIFF");
    le (b, 40, 4);
    tag (b, "WAVE");
    tag (b, "fmt ");
    le (b, 16, 4);
    le (b, 1, 2); // PCM
    le (b, channels, 2);
    le (b, 44100, 4);
    le (b, 44100 * 2 * channels, 4);
    le (b, 2 * channels, 2);
    le (b, 16, 2);
    tag (b, "data");
    le (b, dataBytes, 4);
    le (b, 0x40003000, 4); // two samples
    return b;
}

// wav (1, 4) followed by a chunk that claims `claimed` bytes and holds `present` of them, the
// first four a count of 0x00ffffff (a cue chunk's count of cue points).
Bytes wavWithTrailingChunk (const char* id, std::uint32_t claimed, int present)
{
    Bytes b = wav (1, 4);
    tag (b, id);
    le (b, claimed, 4);
    le (b, 0x00ffffff, 4);
    b.resize (b.size() + static_cast<size_t> (present - 4), 0);
    const auto riffBytes = static_cast<std::uint32_t> (b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<size_t> (i)] = static_cast<unsigned char> (riffBytes >> (8 * i));
    return b;
}

// A 16-bit AIFF with 4 bytes of samples.
Bytes aiff (std::uint32_t channels, std::uint32_t frames, std::uint32_t soundBytes)
{
    Bytes b;
    tag (b, "FORM");
    be (b, 4 + 26 + 20, 4);
    tag (b, "AIFF");
    tag (b, "COMM");
    be (b, 18, 4);
    be (b, channels, 2);
    be (b, frames, 4);
    be (b, 16, 2);
    const unsigned char rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    b.insert (b.end(), rate44100, rate44100 + 10);
    tag (b, "SSND");
    be (b, soundBytes, 4);
    be (b, 0, 4); // offset
    be (b, 0, 4); // block size
    be (b, 0x30004000, 4);
    return b;
}

// A sound AIFF followed by a chunk that claims `claimed` bytes and holds `present`.
Bytes aiffWithTrailingChunk (const char* id, std::uint32_t claimed, int present)
{
    Bytes b = aiff (1, 2, 12);
    tag (b, id);
    be (b, claimed, 4);
    b.resize (b.size() + static_cast<size_t> (present), 0);
    const auto formBytes = static_cast<std::uint32_t> (b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<size_t> (i)] = static_cast<unsigned char> (formBytes >> (8 * (3 - i)));
    return b;
}

// An AIFF claiming 2^31 - 1 frames whose sound chunk sits behind a chunk that claims to run far
// past the end of the file: no chunk walk reaches the samples, yet the file still opens.
Bytes aiffHidingItsSoundChunk()
{
    Bytes b;
    tag (b, "FORM");
    be (b, 4 + 26 + 8 + 16 + 4, 4);
    tag (b, "AIFF");
    tag (b, "COMM");
    be (b, 18, 4);
    be (b, 1, 2);
    be (b, 0x7fffffffu, 4);
    be (b, 16, 2);
    const unsigned char rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    b.insert (b.end(), rate44100, rate44100 + 10);
    tag (b, "JUNK");
    be (b, 0x7ffffff0u, 4);
    tag (b, "SSND");
    be (b, 12, 4);
    be (b, 0, 4);
    be (b, 0, 4);
    be (b, 0x30004000, 4);
    return b;
}

// A sound AIFF whose COMM chunk claims the given sample size in bits.
Bytes aiffWithSampleBits (std::uint16_t bits)
{
    Bytes b = aiff (1, 2, 12);
    b[26] = static_cast<unsigned char> (bits >> 8);
    b[27] = static_cast<unsigned char> (bits);
    return b;
}

constexpr int flacFrames = 3 * 4096;

// A FLAC of one or two channels whose stream header says three (one flipped bit away for a mono
// file). After a seek into a frame, the decoder hands over as many channel pointers as the frame
// has; the rest are whatever lies on its stack.
Bytes flacClaimingThreeChannels (const juce::File& scratch, int channelsInFrames)
{
    std::vector<std::vector<float>> channels ((size_t) channelsInFrames, std::vector<float> (flacFrames));
    for (size_t ch = 0; ch < channels.size(); ++ch)
        for (int i = 0; i < flacFrames; ++i)
            channels[ch][(size_t) i] = 0.5f * std::sin (0.01f * (float) ((int) (ch + 1) * i));
    EXPECT_TRUE (testsupport::writeAudioFile (scratch, channels, 44100.0, testsupport::AudioFileKind::flac, 16));
    juce::MemoryBlock block;
    scratch.loadFileAsData (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    Bytes b (data, data + block.getSize());

    // "fLaC", the stream header's block header, then its fields: channels - 1 in bits 3..1 of
    // byte 12.
    EXPECT_TRUE (b.size() > 42 && std::memcmp (b.data(), "fLaC", 4) == 0 && (b[4] & 0x7f) == 0);
    b[8 + 12] = (unsigned char) ((b[8 + 12] & ~0x0e) | (2 << 1));
    return b;
}

constexpr int refused = -1;

struct Case
{
    const char* name;
    const char* fileName;
    Bytes bytes;
    int frames;    // what the file holds through JUCE's readers, or refused
    int ownFrames; // through the file class's own open (WAV and AIFF only)
};
} // namespace

TEST (HostileAudioFile, HeadersThatLieAreRefusedOrReadOnlyAsFarAsTheFileGoes)
{
    testsupport::TemporaryFolder folder;
    const Case cases[] = {
        { "a sound WAV", "sound.wav", wav (1, 4), 2, 2 },
        { "WAV claiming 32768 channels", "ch32768.wav", wav (32768, 4), refused, refused },
        { "WAV claiming 65535 channels", "ch65535.wav", wav (65535, 4), refused, refused },
        { "AIFF claiming 32768 channels", "ch32768.aiff", aiff (32768, 2, 12), refused, refused },
        { "WAV data chunk of 0x7fffffff bytes", "d7fffffff.wav", wav (1, 0x7fffffffu), 2, 2 },
        { "WAV data chunk of 0x80000000 bytes", "d80000000.wav", wav (1, 0x80000000u), 2, 2 },
        { "WAV data chunk of 0xffffffff bytes", "dffffffff.wav", wav (1, 0xffffffffu), 2, 2 },
        { "stereo WAV data chunk of 0x80000000 bytes", "stereo.wav", wav (2, 0x80000000u), 1, 1 },
        { "a sound AIFF", "sound.aiff", aiff (1, 2, 12), 2, 2 },
        { "AIFF claiming 0x7fffffff frames and a sound chunk of 0xfffffff0 bytes", "huge.aiff",
          aiff (1, 0x7fffffffu, 0xfffffff0u), 2, 2 },
        // Found by fuzzing: the claimed length was trusted and the analysis ran for hours. The
        // samples can be no more than the file's 66 bytes hold.
        // Found by fuzzing: frames wider than the framework's 5760-byte read buffer made every read
        // spin forever.
        { "WAV of 3000 channels of 16 bits", "ch3000.wav", wav (3000, 4), refused, refused },
        { "AIFF of 64272-bit samples", "bits64272.aiff", aiffWithSampleBits (64272), refused, refused },
        // Found by fuzzing: the framework's WAV reader allocates what a cue chunk claims and walks
        // it (a 492-byte file took minutes and ran out of memory).
        { "WAV whose cue chunk claims 0x64000000 bytes", "cue.wav", wavWithTrailingChunk ("cue ", 0x64000000u, 24), refused, refused },
        { "WAV whose smpl chunk claims 0x10000000 bytes", "smpl.wav", wavWithTrailingChunk ("smpl", 0x10000000u, 60), refused, refused },
        { "WAV cut short inside its cue chunk", "cut.wav", wavWithTrailingChunk ("cue ", 52, 28), 2, 2 },
        // Found by fuzzing: the framework's AIFF reader allocates and clears what an INST chunk
        // claims (a 388-byte file took 8 s for a gigabyte).
        { "AIFF whose INST chunk claims 0x434f4d05 bytes", "inst.aiff", aiffWithTrailingChunk ("INST", 0x434f4d05u, 20), refused, refused },
        { "AIFF cut short inside its INST chunk", "cutinst.aiff", aiffWithTrailingChunk ("INST", 40, 20), 2, 2 },
        { "AIFF claiming 0x7fffffff frames, its sound chunk out of reach", "hidden.aiff", aiffHidingItsSoundChunk(), 33, 33 },
        { "mono FLAC whose stream header claims 3 channels", "mono3.flac",
          flacClaimingThreeChannels (folder.file ("scratch1.flac"), 1), flacFrames, refused },
        { "stereo FLAC whose stream header claims 3 channels", "stereo3.flac",
          flacClaimingThreeChannels (folder.file ("scratch2.flac"), 2), flacFrames, refused },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto start = std::chrono::steady_clock::now();

        // Through JUCE's readers, as the voices and tools/analyse read.
        std::unique_ptr<juce::AudioFormatReader> reader (tvrsnd::createReader (formats, file));
        CtvrJAudioFileWrapper wrapped;
        const bool bound = reader != nullptr && wrapped.setReader (reader.get()) == 0;
        EXPECT_EQ (bound, c.frames != refused);
        if (bound)
        {
            EXPECT_EQ (wrapped.getLength(), c.frames);
            // A read from the middle makes the reader seek (into the odd frame, for the FLAC).
            std::vector<std::vector<float>> middle ((size_t) wrapped.getNumChannels(), std::vector<float> (1024));
            std::vector<float*> arrays;
            for (auto& channel : middle)
                arrays.push_back (channel.data());
            wrapped.seek (c.frames / 2 + 512);
            wrapped.readBlock (arrays.data(), 1024);

            CMelodyAnalyzer analyzer;
            ASSERT_EQ (analyzer.setAudioFile (&wrapped), 0);
            EXPECT_EQ (analysistest::runToEnd (analyzer).finished, 1);
        }

        // Through the file class's own open by path.
        CtvrAudioFile own;
        const int opened = own.openForReading (file.getFullPathName().toStdString(), 1024);
        EXPECT_EQ (opened, c.ownFrames == refused ? 1 : 0);
        if (opened == 0)
        {
            EXPECT_EQ (own.getLength(), c.ownFrames);
            std::vector<float> samples (1024 * (size_t) own.getNumChannels());
            std::vector<float*> arrays;
            for (int ch = 0; ch < own.getNumChannels(); ++ch)
                arrays.push_back (samples.data() + 1024 * ch);
            EXPECT_EQ (own.readBlock (arrays.data(), 1024), c.ownFrames);
        }

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // A guard against the hangs (they ran for over a minute), not a speed test: a loaded
        // machine or the sanitizer build may take seconds; each case checks the bounds themselves.
        EXPECT_LT (elapsed.count(), 30.0) << "a claimed length must not be read as if it were there";
    }
}
