/*
 * Provides a descriptor-based sound file layer over JUCE. Inputs are WAV or AIFF files read
 * through an AudioFormatReader. Outputs are written as WAV or AIFC, with a header built here, into
 * a temporary file that replaces the target only on a successful close. One process-wide registry
 * maps descriptors to open inputs and outputs; its mutex guards the maps and descriptor
 * allocation, while reading and writing happen outside it. Before a reader is made, chunk sizes
 * are checked, and the frame count is clamped to what the file can actually hold.
 */
#include "dsp/analysis/SoundFileLayer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace tvrsnd
{
namespace
{
struct InputFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    // The next frame that readFrames reads; seekFrame sets it without checking it against the
    // length.
    std::int64_t frame = 0;
};

struct OutputFile
{
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    int channels = 0;
    int bytesPerSample = 0;
    int headerType = 0;
    int dataFormat = 0;
    std::int64_t dataStart = 0;
    // Byte offsets of the size fields to patch at close.
    std::int64_t containerSizeAt = 0;
    std::int64_t dataSizeAt = 0;
    std::int64_t frameCountAt = -1;  // WAV fact chunk or AIFC COMM frames
};

struct Registry
{
    std::mutex lock;
    std::map<int, InputFile> inputs;
    std::map<int, OutputFile> outputs;
    // The next descriptor to try; allocateDescriptor advances it past each one it hands out.
    int next = 1;

    int allocateDescriptor()
    {
        // Skips any descriptor in use by either map, so inputs and outputs never share one. A
        // value below 1 restarts the search at 1, so descriptors stay positive and -1 is left free
        // as the error value.
        while (inputs.count (next) != 0 || outputs.count (next) != 0 || next < 1)
            next = next < 1 ? 1 : next + 1;
        return next++;
    }
};

Registry& registry()
{
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static Registry r;
    return r;
}

juce::File toFile (const std::string& path)
{
    const auto text = juce::String::fromUTF8 (path.c_str());
    // Relative paths and the empty path are resolved against the current working directory.
    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    return juce::File (text);
}

std::unique_ptr<juce::AudioFormatReader> makeReader (const std::string& path)
{
    const juce::File file = toFile (path);
    // The format is chosen from the file's own first 12 bytes rather than its extension; raw or
    // unopenable files give no reader.
    const int type = headerType (path);
    std::unique_ptr<juce::AudioFormat> format;
    if (type == headerRiffWave)
        format = std::make_unique<juce::WavAudioFormat>();
    else if (type == headerAiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream> (file);
    // A file whose whole-loaded chunks claim more bytes than the file holds is refused before any
    // reader sees it.
    if (! stream->openedOk() || ! hasPlausibleChunkSizes (*stream))
        return nullptr;
    // The reader takes ownership of the stream (second argument true), so the stream is released
    // from its unique_ptr first.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr || ! hasSupportedChannelCount (*reader) || ! hasReadableFrameSize (*reader) || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return nullptr;
    // lengthInSamples is replaced by the number of frames the file can actually hold, so frames()
    // and readFrames' end count use that number.
    reader->lengthInSamples = framesHeld (*reader);
    return reader;
}

// Where the sample data starts in a WAV or AIFF stream; -1 when no data chunk is found.
std::int64_t sampleDataStart (juce::InputStream& in, bool aiff)
{
    const std::int64_t total = in.getTotalLength();
    // Chunks start after the 12-byte RIFF or FORM header; each chunk begins with a 4-byte id and a
    // 32-bit size.
    std::int64_t at = 12;
    while (at + 8 <= total && in.setPosition (at))
    {
        char id[4];
        if (in.read (id, 4) != 4)
            return -1;
        const std::uint32_t size = static_cast<std::uint32_t> (aiff ? in.readIntBigEndian() : in.readInt());
        if (std::memcmp (id, aiff ? "SSND" : "data", 4) == 0)
        {
            if (! aiff)
                return at + 8;
            // SSND: offset and block size, then the data from the offset on.
            const auto offset = static_cast<std::uint32_t> (in.readIntBigEndian());
            // at + 16 skips the id, size, offset and block-size fields; a chunk at 36 with offset
            // 0 puts the data at 52.
            return at + 16 + offset;
        }
        // Chunk bodies are padded to an even length, so a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<std::int64_t> (size) + (size & 1);
    }
    return -1;
}

// Writing helpers; every write is checked by the caller through the stream's status.
void putLE16 (juce::OutputStream& s, int v) { s.writeShort (static_cast<short> (v)); }
void putLE32 (juce::OutputStream& s, std::uint32_t v) { s.writeInt (static_cast<int> (v)); }
void putBE16 (juce::OutputStream& s, int v) { s.writeShortBigEndian (static_cast<short> (v)); }
void putBE32 (juce::OutputStream& s, std::uint32_t v) { s.writeIntBigEndian (static_cast<int> (v)); }
void putTag (juce::OutputStream& s, const char* tag) { s.write (tag, 4); }

void putExtended (juce::OutputStream& s, int rate)
{
    // 80-bit IEEE extended for a positive whole number.
    unsigned char bytes[10] = {};
    auto value = static_cast<std::uint64_t> (rate);
    int exponent = 63;
    // Shifts until the top bit is set, giving the explicit leading one. createOutput guarantees
    // rate is at least 1, so the loop ends. For 44100, the loop shifts 48 times, the exponent ends
    // at 15, and the biased value is 16398.
    while ((value & (std::uint64_t (1) << 63)) == 0)
    {
        value <<= 1;
        --exponent;
    }
    const int biased = 16383 + exponent;
    // The sign is 0, so only the low 7 bits of the biased exponent's high byte are stored.
    bytes[0] = static_cast<unsigned char> ((biased >> 8) & 0x7f);
    bytes[1] = static_cast<unsigned char> (biased & 0xff);
    for (int i = 0; i < 8; ++i)
        bytes[2 + i] = static_cast<unsigned char> (value >> (56 - 8 * i));
    s.write (bytes, 10);
}

void writeHeader (OutputFile& f, int rate)
{
    auto& s = *f.stream;
    const int blockAlign = f.channels * f.bytesPerSample;
    if (f.headerType == headerRiffWave)
    {
        const bool isFloat = f.dataFormat == dataLittleEndianFloat;
        putTag (s, "RIFF");
        // Size fields are written as 0 and their positions recorded, so closeOutput can patch them
        // once the data length is known.
        f.containerSizeAt = s.getPosition();
        putLE32 (s, 0);
        putTag (s, "WAVE");
        putTag (s, "fmt ");
        // The float format uses an 18-byte fmt chunk with a zero extension size, followed by a
        // fact chunk for the frame count. PCM uses 16 bytes and has no fact chunk.
        putLE32 (s, isFloat ? 18 : 16);
        putLE16 (s, isFloat ? 3 : 1);
        putLE16 (s, f.channels);
        putLE32 (s, static_cast<std::uint32_t> (rate));
        putLE32 (s, static_cast<std::uint32_t> (rate) * static_cast<std::uint32_t> (blockAlign));
        putLE16 (s, blockAlign);
        putLE16 (s, f.bytesPerSample * 8);
        if (isFloat)
        {
            putLE16 (s, 0);
            putTag (s, "fact");
            putLE32 (s, 4);
            f.frameCountAt = s.getPosition();
            putLE32 (s, 0);
        }
        putTag (s, "data");
        f.dataSizeAt = s.getPosition();
        putLE32 (s, 0);
    }
    else
    {
        // Shorts are tagged sowt (little-endian), which matches writeFrames writing shorts
        // little-endian under both headers. Floats are tagged fl32 and written big-endian.
        const bool isFloat = f.dataFormat == dataLittleEndianFloat;
        putTag (s, "FORM");
        f.containerSizeAt = s.getPosition();
        putBE32 (s, 0);
        putTag (s, "AIFC");
        putTag (s, "FVER");
        putBE32 (s, 4);
        putBE32 (s, 0xA2805140u);
        putTag (s, "COMM");
        // The COMM body is 24 bytes: channels 2, frames 4, bits 2, rate 10, type 4, name 2.
        putBE32 (s, 24);
        putBE16 (s, f.channels);
        f.frameCountAt = s.getPosition();
        putBE32 (s, 0);
        putBE16 (s, f.bytesPerSample * 8);
        putExtended (s, rate);
        putTag (s, isFloat ? "fl32" : "sowt");
        putBE16 (s, 0);  // empty compression name, padded to an even length
        putTag (s, "SSND");
        f.dataSizeAt = s.getPosition();
        // The SSND size counts the offset and block-size fields as well, which is why closeOutput
        // adds 8.
        putBE32 (s, 0);
        putBE32 (s, 0);  // offset
        putBE32 (s, 0);  // block size
    }
    // Frames begin here; seekFrame and currentFrame convert between frames and bytes from this
    // point.
    f.dataStart = s.getPosition();
}

bool patchSize (juce::FileOutputStream& s, std::int64_t at, std::uint32_t value, bool bigEndian)
{
    if (! s.setPosition (at))
        return false;
    // Writes the 32-bit value in the header's byte order: big-endian for AIFC, little-endian for
    // WAV.
    return bigEndian ? s.writeIntBigEndian (static_cast<int> (value)) : s.writeInt (static_cast<int> (value));
}
} // namespace

int headerType (const std::string& path)
{
    juce::FileInputStream in (toFile (path));
    if (! in.openedOk())
        return -1;
    char head[12] = {};
    // A file shorter than 12 bytes counts as raw, while one that cannot be opened gives -1.
    if (in.read (head, 12) != 12)
        return headerRaw;
    if ((std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0)
        return headerRiffWave;
    if (std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
        return headerAiff;
    return headerRaw;
}

bool hasSupportedChannelCount (const juce::AudioFormatReader& reader)
{
    return reader.numChannels >= 1 && reader.numChannels <= static_cast<unsigned int> (maxChannels);
}

bool hasReadableFrameSize (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    // Formats other than WAV and AIFF are not limited here.
    if (name != juce::WavAudioFormat().getFormatName() && name != juce::AiffAudioFormat().getFormatName())
        return true;
    // A frame must take between 1 and 5760 bytes; for example, 8 channels of 24 bits is 24 bytes.
    constexpr std::int64_t readBufferBytes = 480 * 3 * 4;
    const std::int64_t bytesPerFrame = static_cast<std::int64_t> (reader.numChannels) * reader.bitsPerSample / 8;
    return bytesPerFrame >= 1 && bytesPerFrame <= readBufferBytes;
}

std::int64_t framesHeld (juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    const bool wav = name == juce::WavAudioFormat().getFormatName();
    const bool aiff = name == juce::AiffAudioFormat().getFormatName();
    const std::int64_t bytesPerFrame = static_cast<std::int64_t> (reader.numChannels) * reader.bitsPerSample / 8;
    if ((! wav && ! aiff) || reader.input == nullptr || bytesPerFrame < 1)
        return reader.lengthInSamples;

    auto& in = *reader.input;
    const std::int64_t total = in.getTotalLength();
    // The reader's stream position is saved and restored, so probing the chunks does not move the
    // reader's next read.
    const std::int64_t kept = in.getPosition();
    const std::int64_t start = total > 0 ? sampleDataStart (in, aiff) : -1;
    in.setPosition (kept);
    if (total <= 0)
        return reader.lengthInSamples;
    // Without a data chunk we can find (a chunk size that runs past the end hides it, yet the
    // framework's reader may still open the file), the samples still lie within the file.
    return std::clamp<std::int64_t> ((total - std::max<std::int64_t> (start, 0)) / bytesPerFrame, 0, reader.lengthInSamples);
}

bool hasPlausibleChunkSizes (juce::InputStream& in)
{
    const std::int64_t total = in.getTotalLength();
    char head[12];
    const bool read = in.setPosition (0) && in.read (head, 12) == 12;
    const bool wav = read && (std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0;
    const bool aiff = read && std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0);
    if (! wav && ! aiff)
    {
        in.setPosition (0);
        return true;
    }
    // The same walk as the readers': every chunk from byte 12, sizes padded to even.
    bool plausible = true;
    for (std::int64_t at = 12; plausible && at + 8 <= total && in.setPosition (at);)
    {
        char id[4];
        if (in.read (id, 4) != 4)
            break;
        const auto size = static_cast<std::uint32_t> (aiff ? in.readIntBigEndian() : in.readInt());
        const bool loadedWhole = aiff ? std::memcmp (id, "INST", 4) == 0
                                      : (std::memcmp (id, "bext", 4) == 0 || std::memcmp (id, "smpl", 4) == 0
                                         || std::memcmp (id, "inst", 4) == 0 || std::memcmp (id, "INST", 4) == 0
                                         || std::memcmp (id, "cue ", 4) == 0);
        // Only chunks in the loadedWhole set are held to the file size; any other oversized chunk
        // just ends the walk.
        plausible = ! loadedWhole || static_cast<std::int64_t> (size) <= total;
        at += 8 + static_cast<std::int64_t> (size) + (size & 1);
    }
    // The position returns to 0 either way, so a reader made from this stream starts at the
    // header.
    in.setPosition (0);
    return plausible;
}

juce::AudioFormatReader* createReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    juce::FileInputStream probe (file);
    // The probe is skipped when the file cannot be opened, leaving that failure to
    // formats.createReaderFor.
    if (probe.openedOk() && ! hasPlausibleChunkSizes (probe))
        return nullptr;
    return formats.createReaderFor (file);
}

int channels (const std::string& path)
{
    // Each query opens and discards its own reader, so the file is parsed again every time.
    const auto reader = makeReader (path);
    return reader != nullptr ? static_cast<int> (reader->numChannels) : -1;
}

int sampleRate (const std::string& path)
{
    const auto reader = makeReader (path);
    // Fractional sample rates are rounded to the nearest whole number.
    return reader != nullptr ? static_cast<int> (std::lround (reader->sampleRate)) : -1;
}

std::int64_t frames (const std::string& path)
{
    const auto reader = makeReader (path);
    return reader != nullptr ? reader->lengthInSamples : -1;
}

int openInput (const std::string& path)
{
    auto reader = makeReader (path);
    if (reader == nullptr)
        return -1;
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    const int fd = r.allocateDescriptor();
    // A new input starts at frame 0.
    r.inputs[fd].reader = std::move (reader);
    return fd;
}

int readFrames (int fd, int first, int last, int channelCount, float* const* arrays)
{
    if (arrays == nullptr || channelCount < 1 || last < first || first < 0)
        return -1;
    auto& r = registry();
    std::unique_lock<std::mutex> guard (r.lock);
    const auto it = r.inputs.find (fd);
    if (it == r.inputs.end())
        return -1;
    InputFile& f = it->second;
    // std::map references stay valid while other entries are added or erased, so f outlives the
    // unlock.
    guard.unlock();  // one descriptor is used by one thread at a time

    const int n = last - first + 1;
    // At most 64 channels are read; any further requested channels are zero-filled below.
    float* targets[64];
    const int usable = std::min ({ channelCount, static_cast<int> (f.reader->numChannels), 64 });
    for (int c = 0; c < usable; ++c)
        targets[c] = arrays[c] + first;
    if (! f.reader->read (targets, usable, f.frame, n))
        return -1;
    for (int c = usable; c < channelCount; ++c)
        std::fill (arrays[c] + first, arrays[c] + first + n, 0.0f);
    // With 100 frames left and n = 256, the call returns 100 and frame advances by 100.
    const std::int64_t available = std::max<std::int64_t> (0, f.reader->lengthInSamples - f.frame);
    const int delivered = static_cast<int> (std::min<std::int64_t> (n, available));
    f.frame += delivered;
    return delivered;
}

std::int64_t seekFrame (int fd, std::int64_t frame)
{
    if (frame < 0)
        return -1;
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    if (const auto in = r.inputs.find (fd); in != r.inputs.end())
    {
        // An input seek only sets the next read frame.
        in->second.frame = frame;
        return frame;
    }
    if (const auto out = r.outputs.find (fd); out != r.outputs.end())
    {
        OutputFile& f = out->second;
        // An output seek moves the byte position to dataStart plus frame times the frame size; 10
        // stereo short frames from dataStart 44 gives 84.
        const std::int64_t at = f.dataStart + frame * f.channels * f.bytesPerSample;
        return f.stream->setPosition (at) ? frame : -1;
    }
    return -1;
}

std::int64_t currentFrame (int fd)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    if (const auto in = r.inputs.find (fd); in != r.inputs.end())
        return in->second.frame;
    if (const auto out = r.outputs.find (fd); out != r.outputs.end())
    {
        const OutputFile& f = out->second;
        // The frame is derived from the stream position, so it reflects seeks and writes alike.
        return (f.stream->getPosition() - f.dataStart) / (f.channels * f.bytesPerSample);
    }
    return -1;
}

int closeInput (int fd)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    return r.inputs.erase (fd) == 1 ? 0 : -1;
}

int createOutput (const std::string& path, int rate, int channelCount, int dataFormat, int type)
{
    // 65535 is the largest count that the 16-bit channel fields of both headers can hold.
    if (rate < 1 || channelCount < 1 || channelCount > 65535)
        return -1;
    if (dataFormat != dataLittleEndianShort && dataFormat != dataLittleEndianFloat)
        return -1;
    if (type != headerRiffWave && type != headerAiff)
        return -1;
    const juce::File target = toFile (path);
    // The target's folder must exist, and the target itself must not be a directory.
    if (! target.getParentDirectory().isDirectory() || target.isDirectory())
        return -1;

    OutputFile f;
    // Samples go to a temporary file beside the target, which is replaced only when closeOutput
    // succeeds.
    f.temporary = std::make_unique<juce::TemporaryFile> (target);
    f.stream = std::make_unique<juce::FileOutputStream> (f.temporary->getFile());
    if (! f.stream->openedOk())
        return -1;
    f.channels = channelCount;
    f.bytesPerSample = dataFormat == dataLittleEndianShort ? 2 : 4;
    f.headerType = type;
    f.dataFormat = dataFormat;
    writeHeader (f, rate);
    if (f.stream->getStatus().failed())
        return -1;

    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    const int fd = r.allocateDescriptor();
    // The OutputFile moves into the map, and its unique_ptrs keep the stream and the temporary
    // file alive until close.
    r.outputs.emplace (fd, std::move (f));
    return fd;
}

int writeFrames (int fd, int first, int last, int channelCount, const float* const* arrays)
{
    if (arrays == nullptr || last < first || first < 0)
        return -1;
    auto& r = registry();
    std::unique_lock<std::mutex> guard (r.lock);
    const auto it = r.outputs.find (fd);
    if (it == r.outputs.end())
        return -1;
    OutputFile& f = it->second;
    guard.unlock();
    // The channel count must match the file's exactly, unlike readFrames, which zero-fills extra
    // channels.
    if (channelCount != f.channels)
        return -1;
    for (int c = 0; c < channelCount; ++c)
        if (arrays[c] == nullptr)
            return -1;

    const bool aifc = f.headerType == headerAiff;
    // Frames are interleaved into memory first, so the file gets a single write call.
    juce::MemoryOutputStream bytes;
    for (int k = first; k <= last; ++k)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            const float x = arrays[c][k];
            if (f.dataFormat == dataLittleEndianShort)
            {
                // Shorts are scaled by 32768 and clamped: 1.0 becomes 32768, which is clamped to
                // 32767; -1.0 gives -32768; NaN writes 0.
                const float scaled = std::round (x * 32768.0f);
                bytes.writeShort (static_cast<short> (std::isnan (scaled) ? 0.0f : std::clamp (scaled, -32768.0f, 32767.0f)));
            }
            else if (aifc)
            {
                bytes.writeFloatBigEndian (x);
            }
            else
            {
                bytes.writeFloat (x);
            }
        }
    }
    if (! f.stream->write (bytes.getData(), bytes.getDataSize()) || f.stream->getStatus().failed())
        return -1;
    // Returns the number of frames written. The total data byte count that closeOutput needs is
    // the caller's to track.
    return last - first + 1;
}

int closeOutput (int fd, std::int64_t dataBytes)
{
    OutputFile f;
    {
        auto& r = registry();
        const std::lock_guard<std::mutex> guard (r.lock);
        const auto it = r.outputs.find (fd);
        if (it == r.outputs.end())
            return -1;
        // The entry is moved out and erased under the lock, so the descriptor is gone before any
        // file work begins, even when the close fails.
        f = std::move (it->second);
        r.outputs.erase (it);
    }
    if (dataBytes < 0)
        return -1;  // abandoned: the temporary file goes with f
    auto& s = *f.stream;
    const std::int64_t frameBytes = f.channels * f.bytesPerSample;
    // end is where the data stops; 1000 bytes from dataStart 44 gives an end of 1044.
    const std::int64_t end = f.dataStart + std::max<std::int64_t> (0, dataBytes);
    const bool aifc = f.headerType == headerAiff;
    // AIFC's SSND size also counts the 8 bytes of offset and block size.
    const std::int64_t dataChunk = std::max<std::int64_t> (0, dataBytes) + (aifc ? 8 : 0);
    // An odd end gets one pad byte to keep chunks even, and the container size includes that byte.
    const std::int64_t pad = (end & 1) != 0 ? 1 : 0;
    // The container size excludes its own id and size field and must fit in 32 bits; 1000 data
    // bytes from dataStart 44 gives 1036.
    if (end + pad - 8 > 0xffffffffLL)
        return -1;

    // Truncating at end drops anything written past dataBytes, such as frames left beyond it after
    // a seek back.
    bool ok = s.setPosition (end) && s.truncate().wasOk();
    if (ok && pad != 0)
        ok = s.writeByte (0);
    ok = ok && patchSize (s, f.containerSizeAt, static_cast<std::uint32_t> (end + pad - 8), aifc);
    ok = ok && patchSize (s, f.dataSizeAt, static_cast<std::uint32_t> (dataChunk), aifc);
    if (ok && f.frameCountAt >= 0)
        ok = patchSize (s, f.frameCountAt, static_cast<std::uint32_t> (std::max<std::int64_t> (0, dataBytes) / frameBytes), aifc);
    s.flush();
    ok = ok && ! s.getStatus().failed();
    // The stream is closed before the temporary file replaces the target.
    f.stream.reset();
    if (! ok)
        return -1;  // the temporary file goes with f
    // Moves the finished file over the target and returns 0 on success, -1 if the move fails.
    return f.temporary->overwriteTargetFileWithTemporary() ? 0 : -1;
}

} // namespace tvrsnd
