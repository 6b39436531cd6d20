// The dispatch and entry points of one SSE level's block copy. The including file defines
// CANTOREL_COPY_NAMESPACE and CANTOREL_COPY_NAME(name), its level's names, and in that
// namespace's anonymous namespace kProbeFrom, kStreamBlock, kTouchStride, copySmall, cacheSize,
// copyAligned and copyUnalignedSource.
namespace CANTOREL_COPY_NAMESPACE
{
namespace
{
// Destination aligned. Each block is read into the cache one byte per kTouchStride first,
// then written around it.
void stream (const Byte* s, Byte* d, std::size_t len)
{
    while (len >= kStreamBlock)
    {
        for (std::size_t i = 0; i < kStreamBlock; i += kTouchStride)
            touch (s + i);
        for (std::size_t i = 0; i < kStreamBlock; i += 16)
            _mm_stream_si128 (reinterpret_cast<__m128i*> (d + i), loadu (s + i));
        s += kStreamBlock;
        d += kStreamBlock;
        len -= kStreamBlock;
    }
    const std::size_t pieces = len & ~std::size_t { 15 };
    for (std::size_t i = pieces; i >= kTouchStride; i -= kTouchStride)
        touch (s + i - kTouchStride);
    for (std::size_t i = 0; i < pieces; i += 16)
        _mm_stream_si128 (reinterpret_cast<__m128i*> (d + i), loadu (s + i));
    _mm_sfence();
    copySmall (s + pieces, d + pieces, len - pieces);
}

void throughCache (const Byte* s, Byte* d, std::size_t len)
{
    if (isAligned (s))
        copyAligned (s, d, len);
    else
        copyUnalignedSource (s, d, len);
}

// Whether a block of len bytes (from the probe threshold on) is at least half the cache.
bool streams (std::size_t len)
{
    const std::int64_t cache = cacheSize();
    return cache >= 0 && static_cast<std::int64_t> (len) >= cache / 2;
}

void copy (const Byte* s, Byte* d, std::size_t len)
{
    if (len < 64)
    {
        copySmall (s, d, len);
        return;
    }
    if (! isAligned (d))
    {
        storeu (d, loadu (s));
        const std::size_t step = 16 - (reinterpret_cast<std::uintptr_t> (d) & 15);
        s += step;
        d += step;
        len -= step;
        if (len < 64)
        {
            copySmall (s, d, len);
            return;
        }
        if (isAligned (s))
        {
            copyAligned (s, d, len);
            return;
        }
        if (len < kProbeFrom)
        {
            copyUnalignedSource (s, d, len);
            return;
        }
    }
    else if (len < kProbeFrom)
    {
        throughCache (s, d, len);
        return;
    }
    if (streams (len))
        stream (s, d, len);
    else
        throughCache (s, d, len);
}
} // namespace
} // namespace CANTOREL_COPY_NAMESPACE

void* CANTOREL_COPY_NAME (vecCopyStreaming) (const void* src, void* dst, std::int32_t bytes)
{
    CANTOREL_COPY_NAMESPACE::copy (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst),
                                   static_cast<std::size_t> (static_cast<std::int64_t> (bytes)));
    return dst;
}

PrimStatus CANTOREL_COPY_NAME (vecCopy) (const void* src, void* dst, std::int32_t bytes)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (bytes < 1)
        return kPrimErrBadLength;
    CANTOREL_COPY_NAME (vecCopyStreaming) (src, dst, bytes);
    return kPrimOk;
}

int CANTOREL_COPY_NAME (vecCopyStreamsForTesting) (std::int32_t bytes)
{
    const auto len = static_cast<std::size_t> (bytes);
    return len >= CANTOREL_COPY_NAMESPACE::kProbeFrom && CANTOREL_COPY_NAMESPACE::streams (len) ? 1 : 0;
}
