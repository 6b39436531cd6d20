// Size query and set-up of the AVX-level real FFT record.
#include "dsp/primitives/avx/FftRealSetup_avx.h"

#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <immintrin.h>


namespace fft_setup_avx
{
namespace
{
// Rounds a byte count up to the next multiple of 32, so each table size is a whole number of
// 32-byte blocks: 33 becomes 64, while 32 and 0 stay as they are.
std::int64_t roundUp32 (std::int64_t bytes)
{
    return (bytes + 31) & ~std::int64_t { 31 };
}


bool isKnownFlag (std::int32_t flag)
{
    return flag == kFftNoScale || flag == kFftScaleSqrt || flag == kFftScaleForward || flag == kFftScaleInverse;
}

// 1/sqrt(n) from the processor's estimate and one Newton step, all in single precision.
float reciprocalSqrt (float n)
{
    const float r = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (n)));
    // The Newton step r(3 - n r^2)/2, with its sign folded into the -0.5 factor, sharpens the
    // coarse hardware estimate r.
    return r * ((n * r) * r - 3.0f) * -0.5f;
}

// The three sizes of a valid order 0 to 29; the work size as fftRealGetWorkSize reports it.
void sizesFor (std::int32_t order, std::int64_t& spec, std::int64_t& init, std::int64_t& work)
{
    // Orders 0 to 4 report a fixed 168 spec bytes and no init or work bytes.
    if (order <= 4)
    {
        spec = 168;
        init = 0;
        work = 0;
        return;
    }

    const std::int64_t n = std::int64_t { 1 } << order;
    const std::int64_t m = n / 2;
    // Up to order 18, the post and pre tables each take 8 bytes per four points. From order 19 (M
    // = 2^18) they take the two-level form: 1024 fine pairs (8192 bytes) plus one coarse pair per
    // 4096 points, which is how the real passes index them.
    const std::int64_t realTables = order < 19 ? roundUp32 (8 * n / 4) : 8 * (n / 4096) + 8192;

    std::int64_t complexTables = 0;
    std::int64_t workArea = 0;
    // Orders 8 to 19 add two complex-kernel tables and 8 bytes of work per complex point. Example,
    // order 8: n = 256 and m = 128 give tables of 1056 + 160 bytes and work of 1024. With 2 * 512
    // real-table bytes and 192 more, that makes a spec of 2432 bytes and a reported work of 1056.
    if (order >= 8 && order <= 19)
    {
        complexTables = roundUp32 (8 * m + 8) + roundUp32 (4 * (m / 4) + 4);
        workArea = roundUp32 (8 * m);
    }
    else if (order >= 20)
    {
        // Orders 20 and up size their complex part with the large-order scheme for order - 1; its
        // init count is dropped.
        std::int64_t unusedInit = 0;
        fftLargeOrderSizes_avx (order - 1, &complexTables, &unusedInit, &workArea);
    }

    spec = complexTables + 2 * realTables + 192;
    // Init space is reported only above order 10, where a sine table for the order is built. The
    // extra 32 bytes cover the shift to a 32-byte boundary in fftRealInitTables_avx.
    init = order <= 10 ? 0 : roundUp32 (n + 4) + 32;
    work = workArea > 0 ? workArea + 32 : 0;
}
} // namespace
} // namespace fft_setup_avx

void fftLargeOrderSizesLevel_avx (std::int32_t m, std::int32_t depth, std::int64_t* specBytes,
                                  std::int64_t* initBytes, std::int64_t* workBytes)
{
    const std::int32_t q = m - kFftLargeRowBits[m];
    // At the innermost level q is at most 18, and it writes the work size first. Every outer
    // level, on the way back, adds 8 bytes per point of 2^(m - 1) and only raises the work size,
    // to 8 bytes per point of 2^kFftLargeBlockBits[m].
    if (q <= 18)
    {
        *specBytes += fft_setup_avx::roundUp32 ((std::int64_t { 8 } << q) + 8);
        *workBytes = fft_setup_avx::roundUp32 (std::int64_t { 8 } << q);
    }
    else
    {
        fftLargeOrderSizesLevel_avx (q, depth + 1, specBytes, initBytes, workBytes);
    }
    *specBytes += std::int64_t { 8 } << (m - 1);
    const std::int64_t blockWork = std::int64_t { 8 } << kFftLargeBlockBits[m];
    if (*workBytes < blockWork)
        *workBytes = blockWork;
}

void fftLargeOrderSizes_avx (std::int32_t m, std::int64_t* specBytes, std::int64_t* initBytes, std::int64_t* workBytes)
{
    *specBytes += 4 * (std::int64_t { 1 } << (m - 12)) + 4128;
    // Before the levels, a fixed 4 * 2^(m - 12) + 4128 bytes is added; for example, m = 19 adds
    // 4640.
    fftLargeOrderSizesLevel_avx (m, 0, specBytes, initBytes, workBytes);
    // Whatever the levels need, large orders report at least 65536 work bytes.
    if (*workBytes < 65536)
        *workBytes = 65536;
}

PrimStatus fftRealGetSizes_avx (std::int32_t order, std::int32_t flag, std::int32_t /*hint*/,
                                std::int32_t* specBytes, std::int32_t* initBytes, std::int32_t* workBytes)
{
    // Order kFftMaxOrder + 1 passes this first test, so a null pointer or an unknown flag is
    // reported for it before the order error below.
    if (order < 0 || order > kFftMaxOrder + 1)
        return kPrimErrFftOrder;
    if (specBytes == nullptr || initBytes == nullptr || workBytes == nullptr)
        return kPrimErrNullPointer;
    if (! fft_setup_avx::isKnownFlag (flag))
        return kPrimErrFftFlag;
    if (order == kFftMaxOrder + 1)
        return kPrimErrFftOrder;

    std::int64_t spec = 0, init = 0, work = 0;
    fft_setup_avx::sizesFor (order, spec, init, work);
    *specBytes = static_cast<std::int32_t> (spec);
    *initBytes = static_cast<std::int32_t> (init);
    *workBytes = static_cast<std::int32_t> (work);
    return kPrimOk;
}

PrimStatus vecZeroBytes_avx (void* ptr, std::int32_t bytes)
{
    if (ptr == nullptr)
        return kPrimErrNullPointer;
    if (bytes < 1)
        return kPrimErrBadLength;
    const auto count = static_cast<std::size_t> (bytes);
    // Counts above 2097152 bytes go to the streaming routine and smaller ones to the plain
    // routine; both receive the full count.
    if (count > 2097152)
        vecZeroStreaming_avx (ptr, count);
    else
        vecZeroPlain_avx (ptr, count);
    return kPrimOk;
}

PrimStatus fftRealInitTables_avx (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint,
                                  void* specBuffer, void* initBuffer)
{
    if (specOut == nullptr)
        return kPrimErrNullPointer;
    if (order < 0 || order > kFftMaxOrder)
        return kPrimErrFftOrder;
    if (specBuffer == nullptr)
        return kPrimErrNullPointer;

    // The record starts at the first 32-byte boundary inside specBuffer. Its header is zeroed, so
    // every header field not set below starts at 0, kind included.
    auto* spec = cantorel_prim::alignUp32 (static_cast<FftRealSpec*> (specBuffer));
    vecZeroBytes_avx (spec, static_cast<std::int32_t> (kFftSpecHeaderBytes));
    spec->order = order;
    spec->hint = hint;
    // A value of 0 marks a record in caller memory; fftRealInitSpec_avx sets it to 1 once its own
    // allocation has succeeded.
    spec->ownedByLibrary = 0;

    // kind stays 0 until every table is built: a record whose build failed must never look
    // live to a transform.
    const float n = static_cast<float> (std::int64_t { 1 } << order);
    switch (flag)
    {
        case kFftScaleForward: spec->scaleForward = 1; spec->scale = 1.0f / n; break;
        case kFftScaleInverse: spec->scaleInverse = 1; spec->scale = 1.0f / n; break;
        // Sqrt scaling applies 1/sqrt(n) in both directions, so a forward and inverse pair scales
        // by 1/n in total; for order 10 that is 1/32 each way.
        case kFftScaleSqrt:
            spec->scaleForward = 1;
            spec->scaleInverse = 1;
            spec->scale = fft_setup_avx::reciprocalSqrt (n);
            break;
        case kFftNoScale: break;
        default: return kPrimErrFftFlag;
    }

    if (order <= 4)
    {
        spec->workBytes = 0;
        spec->kind = kFftSpecKind;
        *specOut = spec;
        return kPrimOk;
    }

    const float* sine = kFftStaticSineTable;
    std::int32_t baseOrder = 10;
    // Up to order 10, the static sine table is read at base order 10. Above that, a table for this
    // order is built at the first 32-byte boundary of initBuffer, which is required only then.
    if (order > 10)
    {
        if (initBuffer == nullptr)
            return kPrimErrNullPointer;
        auto* table = cantorel_prim::alignUp32 (static_cast<float*> (initBuffer));
        fftBuildSineTable_avx (order, table);
        sine = table;
        baseOrder = order;
    }

    auto* behindHeader = reinterpret_cast<unsigned char*> (spec) + kFftSpecHeaderBytes;
    void* reached = nullptr;
    const std::int32_t m = order - 1;
    // Orders 5 to 7 have no complex tables, so the post table starts at the first 32-byte boundary
    // behind the header.
    if (order <= 7)
    {
        spec->workBytes = 0;
        reached = cantorel_prim::alignUp32 (behindHeader);
    }
    else if (order <= 19)
    {
        // Each builder returns the end of what it wrote, and the next table starts there:
        // bit-reverse table, twiddles, then the real post and pre tables.
        auto* bitReverse = reinterpret_cast<std::int32_t*> (behindHeader);
        spec->bitReverseTable = bitReverse;
        auto* twiddles = reinterpret_cast<float*> (fftBuildBitReverseTable (m, bitReverse));
        spec->radixTwiddles = twiddles;
        reached = fftBuildRadixTwiddles_avx (m, sine, baseOrder, twiddles);
        // The work size is 8 bytes per complex point of the 2^m transform; for order 10 that is 8
        // << 9 = 4096 bytes.
        spec->workBytes = static_cast<std::int32_t> (fft_setup_avx::roundUp32 (std::int64_t { 8 } << m));
    }
    else
    {
        // Orders 20 and up place their large-order tables right behind the header, and that start
        // is kept in bitReverseTable.
        spec->bitReverseTable = behindHeader;
        reached = fftBuildLargeOrderTables_avx (spec, m, sine, baseOrder, behindHeader);
    }

    spec->postTable = static_cast<float*> (reached);
    // Both real tables are built from the same sine table and base order, and the pre table begins
    // where the post builder's output ends.
    spec->preTable = fftBuildRealPostTable_avx (order, sine, baseOrder, spec->postTable);
    fftBuildRealPreTable_avx (order, sine, baseOrder, spec->preTable);

    spec->kind = kFftSpecKind;
    *specOut = spec;
    return kPrimOk;
}

PrimStatus fftRealInitSpec_avx (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    if (specOut == nullptr)
        return kPrimErrNullPointer;

    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    const PrimStatus sizeStatus = fftRealGetSizes_avx (order, flag, hint, &specBytes, &initBytes, &workBytes);
    if (sizeStatus != kPrimOk)
        return sizeStatus;

    void* block = fftAllocateBlock (specBytes);
    if (block == nullptr)
        return kPrimErrNoMemory;

    void* init = nullptr;
    // Init space is allocated only when the size query reports it, that is, above order 10.
    if (initBytes > 0)
    {
        init = fftAllocateBlock (initBytes);
        if (init == nullptr)
        {
            fftReleaseBlock (block);
            return kPrimErrNoMemory;
        }
    }

    FftRealSpec* spec = nullptr;
    const PrimStatus status = fftRealInitTables_avx (&spec, order, flag, hint, block, init);
    // The init buffer is released as soon as the build returns, whether it succeeded or not; on
    // failure the spec block is released too, so no record is handed out.
    if (init != nullptr)
        fftReleaseBlock (init);
    if (status != kPrimOk)
    {
        fftReleaseBlock (block);
        return status;
    }

    spec->ownedByLibrary = 1;
    *specOut = spec;
    return kPrimOk;
}
