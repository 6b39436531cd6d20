// Stands between libFLAC and the framework's FLAC reader. The reader copies as many channels
// out of every decoded frame as the stream header promised, without looking at the frame: a
// corrupt file whose frame decodes to fewer channels hands it pointers that are not there (after
// a seek into such a frame, uninitialised ones). The link wraps the decoder's set-up and
// deletion (--wrap), so that every frame is checked against the stream header before the
// reader sees it; a frame that does not match ends the decoding, and the reader delivers
// silence from there on, as for a truncated file.
#include <FLAC/stream_decoder.h>

#include <mutex>
#include <unordered_map>

extern "C" {
FLAC__StreamDecoderInitStatus __real_FLAC__stream_decoder_init_stream (
    FLAC__StreamDecoder*, FLAC__StreamDecoderReadCallback, FLAC__StreamDecoderSeekCallback, FLAC__StreamDecoderTellCallback,
    FLAC__StreamDecoderLengthCallback, FLAC__StreamDecoderEofCallback, FLAC__StreamDecoderWriteCallback,
    FLAC__StreamDecoderMetadataCallback, FLAC__StreamDecoderErrorCallback, void*);
void __real_FLAC__stream_decoder_delete (FLAC__StreamDecoder*);
}

namespace
{
struct Guarded
{
    FLAC__StreamDecoderWriteCallback write = nullptr;
    FLAC__StreamDecoderMetadataCallback metadata = nullptr;
    unsigned channels = 0; // from the stream header; 0 until it was read
    unsigned bitsPerSample = 0;
};

std::mutex guardLock;

std::unordered_map<const FLAC__StreamDecoder*, Guarded>& guards()
{
    static std::unordered_map<const FLAC__StreamDecoder*, Guarded> map;
    return map;
}

bool lookUp (const FLAC__StreamDecoder* decoder, Guarded& out)
{
    const std::lock_guard<std::mutex> hold (guardLock);
    const auto it = guards().find (decoder);
    if (it == guards().end())
        return false;
    out = it->second;
    return true;
}

void guardedMetadata (const FLAC__StreamDecoder* decoder, const FLAC__StreamMetadata* metadata, void* client)
{
    Guarded g;
    if (! lookUp (decoder, g))
        return;
    if (metadata != nullptr && metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
    {
        const std::lock_guard<std::mutex> hold (guardLock);
        auto& stored = guards()[decoder];
        stored.channels = metadata->data.stream_info.channels;
        stored.bitsPerSample = metadata->data.stream_info.bits_per_sample;
    }
    if (g.metadata != nullptr)
        g.metadata (decoder, metadata, client);
}

FLAC__StreamDecoderWriteStatus guardedWrite (const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame,
                                             const FLAC__int32* const buffer[], void* client)
{
    Guarded g;
    if (! lookUp (decoder, g) || g.write == nullptr)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    if (g.channels != 0 && (frame->header.channels != g.channels || frame->header.bits_per_sample != g.bitsPerSample))
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    for (unsigned c = 0; c < frame->header.channels; ++c)
        if (buffer[c] == nullptr)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    return g.write (decoder, frame, buffer, client);
}
} // namespace

extern "C" FLAC__StreamDecoderInitStatus __wrap_FLAC__stream_decoder_init_stream (
    FLAC__StreamDecoder* decoder, FLAC__StreamDecoderReadCallback read, FLAC__StreamDecoderSeekCallback seek,
    FLAC__StreamDecoderTellCallback tell, FLAC__StreamDecoderLengthCallback length, FLAC__StreamDecoderEofCallback eof,
    FLAC__StreamDecoderWriteCallback write, FLAC__StreamDecoderMetadataCallback metadata,
    FLAC__StreamDecoderErrorCallback error, void* client)
{
    {
        const std::lock_guard<std::mutex> hold (guardLock);
        Guarded g;
        g.write = write;
        g.metadata = metadata;
        guards()[decoder] = g;
    }
    // The stream header arrives through the metadata callback, so ours always runs (the
    // caller's still sees only what it asked for: the stream header is always delivered).
    return __real_FLAC__stream_decoder_init_stream (decoder, read, seek, tell, length, eof,
                                                    write != nullptr ? guardedWrite : nullptr, guardedMetadata, error, client);
}

extern "C" void __wrap_FLAC__stream_decoder_delete (FLAC__StreamDecoder* decoder)
{
    {
        const std::lock_guard<std::mutex> hold (guardLock);
        guards().erase (decoder);
    }
    __real_FLAC__stream_decoder_delete (decoder);
}
