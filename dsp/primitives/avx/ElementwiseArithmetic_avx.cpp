/*
 * Applies one arithmetic, threshold or selection rule to each element of float arrays with AVX,
 * writing most results in place into srcDst. Each public entry point checks for null pointers and
 * a positive length. It then passes a scalar step and a vector step to a shared walk: scalar code
 * up to an alignment boundary of the destination, vector blocks after it, scalar code for the
 * tail. The walks differ in boundary and block sizes. The multiply-accumulate core adds masked
 * partial groups and software prefetch for large arrays. In every walk except multiply-accumulate,
 * a destination that is not 4-byte aligned is handled entirely by scalar code.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"
#include "dsp/primitives/avx/VectorHelpers_avx.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
using cantorel_prim::addressOf;

// Elements from p up to the next multiple of `alignment` bytes (p must be 4-byte aligned).
std::int32_t elementsToBoundary (const float* p, std::uintptr_t alignment)
{
    // For p at 20 mod 32 and alignment 32, (32-20) & 31 = 12 bytes, which is 3 elements. An
    // already aligned p gives 0.
    return static_cast<std::int32_t> (((alignment - (addressOf (p) & (alignment - 1))) & (alignment - 1)) / sizeof (float));
}

// Shared loop of the simple operations: one by one unless the destination can be brought to a
// 32-byte boundary with at least one block of 16 left; then head, blocks, tail. Every element
// is one IEEE operation, so the blocking does not change any result.
template <typename ScalarStep, typename BlockStep>
void elementLoop (float* dst, std::int32_t len, ScalarStep scalar, BlockStep block)
{
    std::int32_t i = 0;
    if ((addressOf (dst) & 3) == 0)
    {
        const std::int32_t head = elementsToBoundary (dst, 32);
        // Blocking is used only when a full 16-element block follows the head; shorter arrays stay
        // scalar throughout.
        if (len >= head + 16)
        {
            for (; i < head; ++i)
                scalar (i);
            for (; len - i >= 16; i += 16)
            {
                // block may use aligned loads and stores on dst, because the head guarantees a
                // 32-byte boundary here. src is read unaligned.
                block (i);
                block (i + 8);
            }
        }
    }
    for (; i < len; ++i)
        scalar (i);
}

__m256i laneMask (std::int32_t count)
{
    // No 256-bit integer compare at this level: compare lane numbers as floats.
    const __m256 lanes = _mm256_setr_ps (0, 1, 2, 3, 4, 5, 6, 7);
    // count = 3 sets lanes 0 to 2. Masked loads and stores leave the other lanes untouched and do
    // not access their memory.
    return _mm256_castps_si256 (_mm256_cmp_ps (lanes, _mm256_set1_ps (static_cast<float> (count)), _CMP_LT_OQ));
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

PrimStatus vecAdd_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    elementLoop (srcDst, len, [=] (std::int32_t i) { srcDst[i] = srcDst[i] + src[i]; },
                 [=] (std::int32_t i) { _mm256_store_ps (srcDst + i, _mm256_add_ps (_mm256_load_ps (srcDst + i), _mm256_loadu_ps (src + i))); });
    return kPrimOk;
}

PrimStatus vecSubtract_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    elementLoop (srcDst, len, [=] (std::int32_t i) { srcDst[i] = srcDst[i] - src[i]; },
                 [=] (std::int32_t i) { _mm256_store_ps (srcDst + i, _mm256_sub_ps (_mm256_load_ps (srcDst + i), _mm256_loadu_ps (src + i))); });
    return kPrimOk;
}

PrimStatus vecMultiply_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    elementLoop (srcDst, len, [=] (std::int32_t i) { srcDst[i] = srcDst[i] * src[i]; },
                 [=] (std::int32_t i) { _mm256_store_ps (srcDst + i, _mm256_mul_ps (_mm256_load_ps (srcDst + i), _mm256_loadu_ps (src + i))); });
    return kPrimOk;
}

PrimStatus vecAddConstant_avx (float c, float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    if (c == 0.0f)
        return kPrimOk;  // no addition at all: -0.0 elements stay -0.0
    const __m256 vc = _mm256_set1_ps (c);
    elementLoop (srcDst, len, [=] (std::int32_t i) { srcDst[i] = srcDst[i] + c; },
                 [=] (std::int32_t i) { _mm256_store_ps (srcDst + i, _mm256_add_ps (_mm256_load_ps (srcDst + i), vc)); });
    return kPrimOk;
}

PrimStatus vecMultiplyConstant_avx (float c, float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // The array is returned unchanged, with no pass over it.
    if (c == 1.0f)
        return kPrimOk;
    // Zero is delegated to vecZero_avx instead of multiplied, so the result is whatever that call
    // writes, not x*0 per element.
    if (c == 0.0f)
        return vecZero_avx (srcDst, len);
    const __m256 vc = _mm256_set1_ps (c);
    elementLoop (srcDst, len, [=] (std::int32_t i) { srcDst[i] = srcDst[i] * c; },
                 [=] (std::int32_t i) { _mm256_store_ps (srcDst + i, _mm256_mul_ps (_mm256_load_ps (srcDst + i), vc)); });
    return kPrimOk;
}

PrimStatus vecAbs_avx (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7FFFFFFF));
    elementLoop (srcDst, len,
                 [=] (std::int32_t i) {
                     std::uint32_t b;
                     // memcpy moves the bits without reading a float through an integer pointer.
                     // Clearing the sign bit applies to NaN and -0.0 as well.
                     std::memcpy (&b, srcDst + i, 4);
                     b &= 0x7FFFFFFFu;
                     std::memcpy (srcDst + i, &b, 4);
                 },
                 [=] (std::int32_t i) { _mm256_store_ps (srcDst + i, _mm256_and_ps (_mm256_load_ps (srcDst + i), magnitude)); });
    return kPrimOk;
}

PrimStatus vecThresholdGreater_avx (float* srcDst, std::int32_t len, float level, float value)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    const __m256 vLevel = _mm256_set1_ps (level);
    const __m256 vValue = _mm256_set1_ps (value);
    // Writes only the elements it replaces.
    elementLoop (srcDst, len,
                 [=] (std::int32_t i) {
                     // A NaN element fails >, and so does every element when level is NaN; those
                     // elements are kept.
                     if (srcDst[i] > level)
                         srcDst[i] = value;
                 },
                 [=] (std::int32_t i) {
                     const __m256 above = _mm256_cmp_ps (_mm256_load_ps (srcDst + i), vLevel, _CMP_GT_OQ);
                     // maskstore writes only the lanes above level, matching the scalar step,
                     // which leaves the other elements untouched.
                     _mm256_maskstore_ps (srcDst + i, _mm256_castps_si256 (above), vValue);
                 });
    return kPrimOk;
}

void vecThresholdLessKernel_avx (const float* src, float* dst, std::int32_t len, const float* level, const float* value)
{
    // level and value arrive by pointer and are each read once.
    const float lv = *level;
    const float val = *value;
    // NaN fails "level <= x" and is replaced too.
    auto one = [=] (std::int32_t i) { dst[i] = (lv <= src[i]) ? src[i] : val; };
    std::int32_t i = 0;
    if ((addressOf (dst) & 3) == 0)
    {
        // The head runs to a 16-byte boundary so the four-wide step below can store aligned; the
        // eight-wide loop stores unaligned.
        const std::int32_t head = std::min (len, elementsToBoundary (dst, 16));
        for (; i < head; ++i)
            one (i);
        const __m256 l8 = _mm256_set1_ps (lv), v8 = _mm256_set1_ps (val);
        for (; len - i >= 8; i += 8)
        {
            const __m256 x = _mm256_loadu_ps (src + i);
            // The operand order level <= x makes NaN lanes compare false and take value, as in the
            // scalar step.
            const __m256 keep = _mm256_cmp_ps (l8, x, _CMP_LE_OQ);
            _mm256_storeu_ps (dst + i, bitSelect (v8, x, keep));
        }
        if (len - i >= 4)
        {
            const __m128 x = _mm_loadu_ps (src + i);
            const __m128 keep = _mm_cmp_ps (_mm_set1_ps (lv), x, _CMP_LE_OQ);
            // dst + i is 16-byte aligned here, because the head reached the boundary and each
            // group of eight advanced 32 bytes.
            _mm_store_ps (dst + i, bitSelect4 (_mm_set1_ps (val), x, keep));
            i += 4;
        }
    }
    for (; i < len; ++i)
        one (i);
}

PrimStatus vecThresholdLess_avx (float* srcDst, std::int32_t len, float level, float value)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecThresholdLessKernel_avx (srcDst, srcDst, len, &level, &value);
    return kPrimOk;
}

namespace cantorel_avx
{
namespace
{
// Shared walk of the maximum and minimum kernels; pick(a, b) returns a where a wins over b.
template <typename Pick8, typename Pick4, typename Pick1>
void extremumWalk (const float* src, float* srcDst, std::int32_t len, Pick8 pick8, Pick4 pick4, Pick1 pick1)
{
    std::int32_t i = 0;
    if ((addressOf (srcDst) & 3) == 0)
    {
        const std::int32_t head = elementsToBoundary (srcDst, 16);
        // If the array ends before the 16-byte boundary, every element goes through the final
        // scalar loop.
        if (len >= head)
        {
            for (; i < head; ++i)
                srcDst[i] = pick1 (src[i], srcDst[i]);
            // The 32-element block repeats; 16 and 8 break after one pass, since fewer than 32
            // remain by then. With 61 elements left: 32, 16, 8, then four, then one scalar.
            for (std::int32_t block : { 32, 16, 8 })
                while (len - i >= block)
                {
                    for (std::int32_t k = 0; k < block; k += 8)
                        _mm256_storeu_ps (srcDst + i + k, pick8 (_mm256_loadu_ps (src + i + k), _mm256_loadu_ps (srcDst + i + k)));
                    i += block;
                    if (block != 32)
                        break;
                }
            if (len - i >= 4)
            {
                // Aligned load and store on srcDst: the head plus whole multiples of four keep i
                // on a 16-byte boundary.
                _mm_store_ps (srcDst + i, pick4 (_mm_loadu_ps (src + i), _mm_load_ps (srcDst + i)));
                i += 4;
            }
        }
    }
    for (; i < len; ++i)
        srcDst[i] = pick1 (src[i], srcDst[i]);
}
} // namespace
} // namespace cantorel_avx

void vecMaxElementwiseKernel_avx (const float* src, float* srcDst, std::int32_t len)
{
    // max_ps(a, b) is a > b ? a : b, which is exactly the rule for NaN on either side.
    extremumWalk (src, srcDst, len, [] (__m256 a, __m256 b) { return _mm256_max_ps (a, b); },
                  [] (__m128 a, __m128 b) { return _mm_max_ps (a, b); }, [] (float a, float b) { return a > b ? a : b; });
}

void vecMinElementwiseKernel_avx (const float* src, float* srcDst, std::int32_t len)
{
    // Ties, and NaN on either side, keep srcDst's value, since min_ps then returns its second
    // operand, as the scalar rule does.
    extremumWalk (src, srcDst, len, [] (__m256 a, __m256 b) { return _mm256_min_ps (a, b); },
                  [] (__m128 a, __m128 b) { return _mm_min_ps (a, b); }, [] (float a, float b) { return a < b ? a : b; });
}

PrimStatus vecMaxElementwise_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecMaxElementwiseKernel_avx (src, srcDst, len);
    return kPrimOk;
}

void vecAddProductCore_avx (const float* src1, const float* src2, float* srcDst, std::int32_t len, std::int32_t prefetchBytes)
{
    // step8 always reads srcDst unaligned; only the form of the store depends on alignment.
    auto step8 = [=] (std::int32_t i, bool alignedStore) {
        const __m256 p = _mm256_mul_ps (_mm256_loadu_ps (src1 + i), _mm256_loadu_ps (src2 + i));
        const __m256 r = _mm256_add_ps (_mm256_loadu_ps (srcDst + i), p);
        if (alignedStore)
            _mm256_store_ps (srcDst + i, r);
        else
            _mm256_storeu_ps (srcDst + i, r);
    };
    auto masked = [=] (std::int32_t i, std::int32_t count) {
        const __m256i m = laneMask (count);
        const __m256 p = _mm256_mul_ps (_mm256_maskload_ps (src1 + i, m), _mm256_maskload_ps (src2 + i, m));
        _mm256_maskstore_ps (srcDst + i, m, _mm256_add_ps (_mm256_maskload_ps (srcDst + i, m), p));
    };

    std::int32_t i = 0;
    if ((addressOf (srcDst) & 3) == 0)
    {
        // The head runs up to the next 64-byte boundary, at most 16 elements. dst at 8 mod 64
        // gives 14, handled as one unaligned group of eight and a masked group of six.
        std::int32_t head = std::min (len, elementsToBoundary (srcDst, 64));
        if (head >= 8)
        {
            step8 (0, false);
            i = 8;
            head -= 8;
        }
        if (head > 0)
        {
            masked (i, head);
            i += head;
        }
    }
    // If dst was not 4-byte aligned, i is still 0 and every group uses unaligned stores.
    const bool alignedStore = (addressOf (srcDst + i) & 31) == 0;
    const bool sourcesAligned = ((addressOf (src1 + i) | addressOf (src2 + i)) & 31) == 0;
    // Prefetching with 32-byte-aligned sources narrows the step to 16 elements; otherwise each
    // pass takes 32.
    const std::int32_t step = (prefetchBytes > 0 && sourcesAligned) ? 16 : 32;
    // 256 bytes ahead is 64 elements. One prefetch per array for every 16 floats means one every
    // 64 bytes.
    const std::int32_t ahead = prefetchBytes / static_cast<std::int32_t> (sizeof (float));
    for (; len - i >= step; i += step)
    {
        if (prefetchBytes > 0)
            for (std::int32_t k = 0; k < step; k += 16)
            {
                _mm_prefetch (reinterpret_cast<const char*> (src1 + i + k + ahead), _MM_HINT_T0);
                _mm_prefetch (reinterpret_cast<const char*> (src2 + i + k + ahead), _MM_HINT_T0);
                _mm_prefetch (reinterpret_cast<const char*> (srcDst + i + k + ahead), _MM_HINT_T0);
            }
        for (std::int32_t k = 0; k < step; k += 8)
            step8 (i + k, alignedStore);
    }
    // Up to 31 elements remain after the 32-step loop. They go as 16, then 8, then a masked
    // remainder of up to 7.
    if (len - i >= 16)
    {
        step8 (i, alignedStore);
        step8 (i + 8, alignedStore);
        i += 16;
    }
    if (len - i >= 8)
    {
        step8 (i, alignedStore);
        i += 8;
    }
    if (len > i)
        masked (i, len - i);
}

void vecAddProductKernel_avx (const float* src1, const float* src2, float* srcDst, std::int32_t len)
{
    // Prefetch once the three arrays together outgrow 32 KiB.
    const std::int32_t prefetch = 12 * static_cast<std::int64_t> (len) > 32768 ? 256 : 0;
    // At 12 bytes per element, prefetching starts at len = 2731 (32772 bytes) and looks 256 bytes
    // ahead. The 64-bit product keeps a large len from overflowing.
    vecAddProductCore_avx (src1, src2, srcDst, len, prefetch);
}

PrimStatus vecAddProduct_avx (const float* src1, const float* src2, float* srcDst, std::int32_t len)
{
    if (src1 == nullptr || src2 == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecAddProductKernel_avx (src1, src2, srcDst, len);
    return kPrimOk;
}
