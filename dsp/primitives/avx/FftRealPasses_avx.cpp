// Real post and pre passes on 256-bit vectors: each step takes bins k to k + 7 from the front
// and their mirrors M - k - 7 to M - k from the back, lane l of both vectors holding the pair
// (k + l, M - k - l), so every step reads and writes its own 16 bins only and the passes work
// in place. Bin M/2 is met from both sides in the last step and gets the same value twice.
#include "dsp/primitives/avx/FftRealPasses_avx.h"

#include "dsp/primitives/avx/VectorHelpers_avx.h"

#include <immintrin.h>

#include <cstddef>

namespace fft_passes_avx
{
namespace
{
using Cv = cantorel_avx::SplitComplex8;
using cantorel_avx::loadInterleaved8;
using cantorel_avx::storeInterleaved8;

inline __m256 reverseLanes (__m256 x)
{
    return _mm256_permute_ps (_mm256_permute2f128_ps (x, x, 0x01), 0x1B);
}

inline Cv reverseLanes (Cv v)
{
    return { reverseLanes (v.re), reverseLanes (v.im) };
}

// 8 table pairs of the pair-swapped one-level table (bins 2, 1, 4, 3, ...), returned with
// lane l holding the pair of bin k + l.
inline Cv loadTablePairs (const float* t)
{
    const __m256 a = _mm256_load_ps (t), b = _mm256_load_ps (t + 8);
    const __m256 lo = _mm256_permute2f128_ps (a, b, 0x20), hi = _mm256_permute2f128_ps (a, b, 0x31);
    return { _mm256_shuffle_ps (lo, hi, 0x22), _mm256_shuffle_ps (lo, hi, 0x77) };
}

// e^(-i theta) of bins 1024 j + r, r = r0 + 1 to r0 + 8: fine entries times coarse entry j.
inline Cv twoLevelFactor (const float* fine, const float* coarse)
{
    const Cv f = loadTablePairs (fine);
    const __m256 cc = _mm256_broadcast_ss (coarse), cs = _mm256_broadcast_ss (coarse + 1);
    return { _mm256_sub_ps (_mm256_mul_ps (f.re, cc), _mm256_mul_ps (f.im, cs)),
             _mm256_add_ps (_mm256_mul_ps (f.re, cs), _mm256_mul_ps (f.im, cc)) };
}

constexpr std::int32_t kTwoLevelFrom = 1 << 18;
constexpr std::size_t kFineEntries = 1024;

// Front bins k..k+7 of data as A, the conjugated mirrors as B.
inline void loadPair (const float* front, const float* back, Cv& A, Cv& B)
{
    A = loadInterleaved8 (front);
    const Cv mirror = reverseLanes (loadInterleaved8 (back));
    B = { mirror.re, _mm256_xor_ps (mirror.im, _mm256_set1_ps (-0.0f)) };
}

inline void storePair (float* front, float* back, Cv atK, Cv atMirror)
{
    storeInterleaved8 (front, atK);
    storeInterleaved8 (back, reverseLanes (atMirror));
}
} // namespace
} // namespace fft_passes_avx

using namespace fft_passes_avx;

void fftRealPostProcess_avx (float* data, std::int32_t M, const float* postTable)
{
    const std::size_t m = static_cast<std::size_t> (M);
    const std::size_t steps = m / 16;
    for (std::size_t s = 0; s < steps; ++s)
    {
        const std::size_t k = 1 + 8 * s;
        float* front = data + 2 * k;
        float* back = data + 2 * (m - k - 7);
        Cv A, B;
        loadPair (front, back, A, B);

        Cv atK, atMirror;
        if (M < kTwoLevelFrom)
        {
            // (a, b) = (cos/2, 1/2 - sin/2): D = (b - i a)(A - B), X[k] = B + D,
            // X[M - k] = conj(A - D).
            const Cv t = loadTablePairs (postTable + 16 * s);
            const __m256 hr = _mm256_sub_ps (A.re, B.re), hi = _mm256_sub_ps (A.im, B.im);
            const __m256 dr = _mm256_add_ps (_mm256_mul_ps (t.im, hr), _mm256_mul_ps (t.re, hi));
            const __m256 di = _mm256_sub_ps (_mm256_mul_ps (t.im, hi), _mm256_mul_ps (t.re, hr));
            atK = { _mm256_add_ps (B.re, dr), _mm256_add_ps (B.im, di) };
            atMirror = { _mm256_sub_ps (A.re, dr), _mm256_sub_ps (di, A.im) };
        }
        else
        {
            // w = e^(-i theta) from the two levels; with A and B halved first, E = w (A - B),
            // X[k] = (A + B) - i E and X[M - k] = conj((A + B) + i E).
            const std::size_t j = s / (kFineEntries / 8), r0 = s % (kFineEntries / 8);
            const Cv w = twoLevelFactor (postTable + 16 * r0, postTable + 2 * kFineEntries + 2 * j);
            const __m256 half = _mm256_set1_ps (0.5f);
            const Cv a { _mm256_mul_ps (A.re, half), _mm256_mul_ps (A.im, half) };
            const Cv b { _mm256_mul_ps (B.re, half), _mm256_mul_ps (B.im, half) };
            const __m256 hr = _mm256_sub_ps (a.re, b.re), hi = _mm256_sub_ps (a.im, b.im);
            const __m256 sr = _mm256_add_ps (a.re, b.re), si = _mm256_add_ps (a.im, b.im);
            const __m256 er = _mm256_sub_ps (_mm256_mul_ps (w.re, hr), _mm256_mul_ps (w.im, hi));
            const __m256 ei = _mm256_add_ps (_mm256_mul_ps (w.re, hi), _mm256_mul_ps (w.im, hr));
            atK = { _mm256_add_ps (sr, ei), _mm256_sub_ps (si, er) };
            atMirror = { _mm256_sub_ps (sr, ei), _mm256_xor_ps (_mm256_add_ps (si, er), _mm256_set1_ps (-0.0f)) };
        }
        storePair (front, back, atK, atMirror);
    }
}

void fftRealPreProcess_avx (const float* src, float* dst, std::int32_t M, const float* preTable)
{
    const std::size_t m = static_cast<std::size_t> (M);
    const std::size_t steps = m / 16;
    for (std::size_t s = 0; s < steps; ++s)
    {
        const std::size_t k = 1 + 8 * s;
        Cv A, B;
        loadPair (src + 2 * k, src + 2 * (m - k - 7), A, B);

        // (c, t) = (cos, -sin) of bin k: F = e^(+i theta)(A - B), dst[k] = (A + B) + i F,
        // dst[M - k] = conj((A + B) - i F).
        Cv w;
        if (M < kTwoLevelFrom)
        {
            w = loadTablePairs (preTable + 16 * s);
        }
        else
        {
            const std::size_t j = s / (kFineEntries / 8), r0 = s % (kFineEntries / 8);
            w = twoLevelFactor (preTable + 16 * r0, preTable + 2 * kFineEntries + 2 * j);
        }
        const __m256 hr = _mm256_sub_ps (A.re, B.re), hi = _mm256_sub_ps (A.im, B.im);
        const __m256 sr = _mm256_add_ps (A.re, B.re), si = _mm256_add_ps (A.im, B.im);
        const __m256 fr = _mm256_add_ps (_mm256_mul_ps (w.re, hr), _mm256_mul_ps (w.im, hi));
        const __m256 fi = _mm256_sub_ps (_mm256_mul_ps (w.re, hi), _mm256_mul_ps (w.im, hr));
        const Cv atK { _mm256_sub_ps (sr, fi), _mm256_add_ps (si, fr) };
        const Cv atMirror { _mm256_add_ps (sr, fi), _mm256_sub_ps (fr, si) };
        storePair (dst + 2 * k, dst + 2 * (m - k - 7), atK, atMirror);
    }
}
