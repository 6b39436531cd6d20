#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"

#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
#include "dsp/primitives/detail/ExpLnLanes.inl"

namespace
{
constexpr std::int32_t kLnChunk = 256;
constexpr std::size_t kLnScratchBytes = 2048;

// Scratch layout per block of eight: exponents of halves A and B, then s of A and B.
struct LnScratchBlock
{
    std::int32_t eA[4];
    std::int32_t eB[4];
    float sA[4];
    float sB[4];
};
static_assert (sizeof (LnScratchBlock) == 64, "64 bytes per block of eight");

// Pass 1: decompose both halves and share one division: k = 1 / (pA pB).
void lnBodyPass1 (const float* x, std::int32_t blocks, LnScratchBlock* scratch)
{
    const __m128 one = _mm_set1_ps (1.0f);
    for (std::int32_t b = 0; b < blocks; ++b)
    {
        __m128i eA, eB;
        __m128 mA, mB;
        lnDecompose (_mm_load_ps (x + 8 * b), eA, mA);
        lnDecompose (_mm_load_ps (x + 8 * b + 4), eB, mB);
        const __m128 pA = _mm_add_ps (mA, one);
        const __m128 pB = _mm_add_ps (mB, one);
        const __m128 k = _mm_div_ps (one, _mm_mul_ps (pA, pB));
        const __m128 sA = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mA, one), pB), k);
        const __m128 sB = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (mB, one), pA), k);
        _mm_store_si128 (reinterpret_cast<__m128i*> (scratch[b].eA), eA);
        _mm_store_si128 (reinterpret_cast<__m128i*> (scratch[b].eB), eB);
        _mm_store_ps (scratch[b].sA, sA);
        _mm_store_ps (scratch[b].sB, sB);
    }
}

// Pass 2: the series for all eight lanes; lanes outside the exponent window (saturated to
// 16 bits) go through the special-lane rule in element order.
void lnBodyPass2 (float* x, std::int32_t blocks, const LnScratchBlock* scratch, std::int32_t& flag)
{
    using namespace explnconst;
    for (std::int32_t b = 0; b < blocks; ++b)
    {
        const __m128i eA = _mm_load_si128 (reinterpret_cast<const __m128i*> (scratch[b].eA));
        const __m128i eB = _mm_load_si128 (reinterpret_cast<const __m128i*> (scratch[b].eB));
        const __m128i e16 = _mm_packs_epi32 (eA, eB);
        const __m128i outside = _mm_or_si128 (_mm_cmplt_epi16 (e16, _mm_set1_epi16 (kLnWindowLow)),
                                              _mm_cmpgt_epi16 (e16, _mm_set1_epi16 (kLnWindowHigh)));
        const __m128 rA = lnSeriesLanes (_mm_load_ps (scratch[b].sA), eA);
        const __m128 rB = lnSeriesLanes (_mm_load_ps (scratch[b].sB), eB);
        float* out = x + 8 * b;
        if (_mm_movemask_epi8 (outside) == 0)
        {
            _mm_store_ps (out, rA);
            _mm_store_ps (out + 4, rB);
            continue;
        }
        alignas (16) float rs[8];
        alignas (16) std::int16_t special[8];
        _mm_store_ps (rs, rA);
        _mm_store_ps (rs + 4, rB);
        _mm_store_si128 (reinterpret_cast<__m128i*> (special), outside);
        for (int i = 0; i < 8; ++i)
            out[i] = special[i] != 0 ? lnSpecialLane (lanesFloatToBits (out[i]), rs[i], flag) : rs[i];
    }
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

void vecExpKernel_avx (const float* src, float* dst, std::int32_t len)
{
    expLanesLoop (src, dst, len);
    // Special lanes raise flags of their own; leave the five exception flags clear.
    const unsigned csr = _mm_getcsr();
    if ((csr & 0x1Fu) != 0)
        _mm_setcsr (csr & 0xFFE0u);
}

std::int32_t vecLnKernel_avx (float* srcDst, std::int32_t len, void* scratch)
{
    std::int32_t flag = 0;
    const auto address = reinterpret_cast<std::uintptr_t> (srcDst);
    if (len < 32 || (address & 3) != 0)
    {
        lnLanesLoop (srcDst, len, flag);
        return flag;
    }
    std::int32_t head = 0;
    if ((address & 15) != 0)
    {
        head = static_cast<std::int32_t> ((16 - (address & 15)) / 4);
        lnLanesLoop (srcDst, head, flag);
    }
    const std::int32_t blocks = (len - head) / 8;
    auto* blocksScratch = static_cast<LnScratchBlock*> (scratch);
    lnBodyPass1 (srcDst + head, blocks, blocksScratch);
    lnBodyPass2 (srcDst + head, blocks, blocksScratch, flag);
    const std::int32_t done = head + 8 * blocks;
    if (len > done)
        lnLanesLoop (srcDst + done, len - done, flag);
    return flag;
}

PrimStatus vecExp_avx (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecExpKernel_avx (srcDst, srcDst, len);
    return kPrimOk;
}

PrimStatus vecLn_avx (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    alignas (16) unsigned char scratch[kLnScratchBytes];
    std::int32_t kept = 0;
    for (std::int32_t start = 0; start < len; start += kLnChunk)
    {
        const std::int32_t count = len - start < kLnChunk ? len - start : kLnChunk;
        const std::int32_t flag = vecLnKernel_avx (srcDst + start, count, scratch);
        if (kept == 0)
            kept = flag;
    }
    if (kept == 0)
        return kPrimOk;
    return kept == kPrimLnFlagZero ? kPrimWarnLnOfZero : kPrimWarnLnOfNegative;
}
