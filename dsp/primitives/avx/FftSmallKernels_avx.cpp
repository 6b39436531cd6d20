// The small transforms are fully unrolled by the compiler: every loop bound is a template
// constant and every twiddle factor a single-precision constant, so no table is read. The
// 16-, 32- and 64-point complex kernels, which run before every real transform of orders 5 to
// 7, are vectorised; the rest are plain radix-2.
#include "dsp/primitives/avx/FftSmallKernels_avx.h"

#include "dsp/primitives/avx/VectorHelpers_avx.h"

#include <immintrin.h>

#include <cstddef>
#include <type_traits>

namespace fft_small_avx
{
namespace
{
// cos and sin of 2*pi*j/64, correctly rounded.
alignas (32) constexpr float kCos64[64] = {
    0x1p+0f, 0x1.fd88dap-1f, 0x1.f6297cp-1f, 0x1.e9f416p-1f,
    0x1.d906bcp-1f, 0x1.c38b3p-1f, 0x1.a9b662p-1f, 0x1.8bc806p-1f,
    0x1.6a09e6p-1f, 0x1.44cf32p-1f, 0x1.1c73b4p-1f, 0x1.e2b5d4p-2f,
    0x1.87de2ap-2f, 0x1.294062p-2f, 0x1.8f8b84p-3f, 0x1.917a6cp-4f,
    0x0p+0f, -0x1.917a6cp-4f, -0x1.8f8b84p-3f, -0x1.294062p-2f,
    -0x1.87de2ap-2f, -0x1.e2b5d4p-2f, -0x1.1c73b4p-1f, -0x1.44cf32p-1f,
    -0x1.6a09e6p-1f, -0x1.8bc806p-1f, -0x1.a9b662p-1f, -0x1.c38b3p-1f,
    -0x1.d906bcp-1f, -0x1.e9f416p-1f, -0x1.f6297cp-1f, -0x1.fd88dap-1f,
    -0x1p+0f, -0x1.fd88dap-1f, -0x1.f6297cp-1f, -0x1.e9f416p-1f,
    -0x1.d906bcp-1f, -0x1.c38b3p-1f, -0x1.a9b662p-1f, -0x1.8bc806p-1f,
    -0x1.6a09e6p-1f, -0x1.44cf32p-1f, -0x1.1c73b4p-1f, -0x1.e2b5d4p-2f,
    -0x1.87de2ap-2f, -0x1.294062p-2f, -0x1.8f8b84p-3f, -0x1.917a6cp-4f,
    0x0p+0f, 0x1.917a6cp-4f, 0x1.8f8b84p-3f, 0x1.294062p-2f,
    0x1.87de2ap-2f, 0x1.e2b5d4p-2f, 0x1.1c73b4p-1f, 0x1.44cf32p-1f,
    0x1.6a09e6p-1f, 0x1.8bc806p-1f, 0x1.a9b662p-1f, 0x1.c38b3p-1f,
    0x1.d906bcp-1f, 0x1.e9f416p-1f, 0x1.f6297cp-1f, 0x1.fd88dap-1f,
};

// Each entry equals kCos64[(j + 48) % 64], since sin x = cos(x - pi/2): entry 16 is 1 and entry 0
// is 0, so the radix stages can read either table with the same index.
alignas (32) constexpr float kSin64[64] = {
    0x0p+0f, 0x1.917a6cp-4f, 0x1.8f8b84p-3f, 0x1.294062p-2f,
    0x1.87de2ap-2f, 0x1.e2b5d4p-2f, 0x1.1c73b4p-1f, 0x1.44cf32p-1f,
    0x1.6a09e6p-1f, 0x1.8bc806p-1f, 0x1.a9b662p-1f, 0x1.c38b3p-1f,
    0x1.d906bcp-1f, 0x1.e9f416p-1f, 0x1.f6297cp-1f, 0x1.fd88dap-1f,
    0x1p+0f, 0x1.fd88dap-1f, 0x1.f6297cp-1f, 0x1.e9f416p-1f,
    0x1.d906bcp-1f, 0x1.c38b3p-1f, 0x1.a9b662p-1f, 0x1.8bc806p-1f,
    0x1.6a09e6p-1f, 0x1.44cf32p-1f, 0x1.1c73b4p-1f, 0x1.e2b5d4p-2f,
    0x1.87de2ap-2f, 0x1.294062p-2f, 0x1.8f8b84p-3f, 0x1.917a6cp-4f,
    0x0p+0f, -0x1.917a6cp-4f, -0x1.8f8b84p-3f, -0x1.294062p-2f,
    -0x1.87de2ap-2f, -0x1.e2b5d4p-2f, -0x1.1c73b4p-1f, -0x1.44cf32p-1f,
    -0x1.6a09e6p-1f, -0x1.8bc806p-1f, -0x1.a9b662p-1f, -0x1.c38b3p-1f,
    -0x1.d906bcp-1f, -0x1.e9f416p-1f, -0x1.f6297cp-1f, -0x1.fd88dap-1f,
    -0x1p+0f, -0x1.fd88dap-1f, -0x1.f6297cp-1f, -0x1.e9f416p-1f,
    -0x1.d906bcp-1f, -0x1.c38b3p-1f, -0x1.a9b662p-1f, -0x1.8bc806p-1f,
    -0x1.6a09e6p-1f, -0x1.44cf32p-1f, -0x1.1c73b4p-1f, -0x1.e2b5d4p-2f,
    -0x1.87de2ap-2f, -0x1.294062p-2f, -0x1.8f8b84p-3f, -0x1.917a6cp-4f,
};

// Reverses the low `bits` bits of value and drops any higher ones. For example, 6 = 110 with 3
// bits gives 011 = 3, and 1 gives 4.
constexpr std::size_t reverseBits (std::size_t value, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
    {
        r = (r << 1) | (value & 1);
        value >>= 1;
    }
    return r;
}

// Gives floor(log2 n), with 0 for both 0 and 1. For the power-of-two sizes used here it is exact:
// 32 gives 5.
constexpr int log2Of (std::size_t n)
{
    return n <= 1 ? 0 : 1 + log2Of (n / 2);
}

// Radix-2 decimation in time on split arrays already in bit-reversed order.
template <std::size_t M, bool Inverse>
inline void transformSplit (float (&re)[M], float (&im)[M])
{
    // Each stage doubles the butterfly span len. step = 64 / len makes kCos64[k * step] equal
    // cos(2*pi*k/len), so M must divide 64. For M = 8 and len = 8, step is 8 and k reaches index
    // 24.
    for (std::size_t len = 2; len <= M; len *= 2)
    {
        const std::size_t half = len / 2, step = 64 / len;
        for (std::size_t base = 0; base < M; base += len)
            for (std::size_t k = 0; k < half; ++k)
            {
                const float c = kCos64[k * step];
                // The forward direction negates the sine to get e^(-2*pi*i*k/len); the inverse
                // uses e^(+...).
                const float s = Inverse ? kSin64[k * step] : -kSin64[k * step];
                const std::size_t a = base + k, b = a + half;
                // (tr, ti) is the twiddle (c + i*s) times point b. Point b is written before point
                // a, and both reads of re[a] and im[a] still see the old values.
                const float tr = c * re[b] - s * im[b];
                const float ti = c * im[b] + s * re[b];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] = re[a] + tr;
                im[a] = im[a] + ti;
            }
    }
}

template <std::size_t M, bool Inverse, bool Scaled>
void complexKernel (const float* src, float* dst, float scale)
{
    // All of src is gathered into the local split arrays before dst is touched, so src and dst may
    // be the same array. Reading in bit-reversed order lets transformSplit leave its output in
    // natural order.
    constexpr int bits = log2Of (M);
    float re[M], im[M];
    for (std::size_t j = 0; j < M; ++j)
    {
        const std::size_t r = reverseBits (j, bits);
        re[j] = src[2 * r];
        im[j] = src[2 * r + 1];
    }
    transformSplit<M, Inverse> (re, im);
    for (std::size_t j = 0; j < M; ++j)
    {
        dst[2 * j] = Scaled ? re[j] * scale : re[j];
        dst[2 * j + 1] = Scaled ? im[j] * scale : im[j];
    }
}

// Vectorised 16-, 32- and 64-point kernels: M = R * L points as R vectors of L lanes
// (point L*a + b in lane b of vector a). An R-point DFT across the vectors, the twiddles
// W_M^(b*k1), a transpose, and an L-point DFT across the transposed vectors leave
// X[k1 + R*k2] in lane k1 of vector k2: natural order, no bit reversal.
// Complex vectors of 4 and 8 lanes (plain structs: vector types make poor template arguments).
struct Cx4
{
    // Four complex points, one per lane: the real parts in re and the imaginary parts in im.
    __m128 re, im;
};

using Cx8 = cantorel_avx::SplitComplex8;

// These overloads are chosen by vector type. In vSet the second argument only selects the
// overload, and its value is ignored.
inline __m128 vAdd (__m128 a, __m128 b) { return _mm_add_ps (a, b); }
inline __m128 vSub (__m128 a, __m128 b) { return _mm_sub_ps (a, b); }
inline __m128 vMul (__m128 a, __m128 b) { return _mm_mul_ps (a, b); }
inline __m128 vSet (float x, __m128) { return _mm_set1_ps (x); }
inline __m256 vAdd (__m256 a, __m256 b) { return _mm256_add_ps (a, b); }
inline __m256 vSub (__m256 a, __m256 b) { return _mm256_sub_ps (a, b); }
inline __m256 vMul (__m256 a, __m256 b) { return _mm256_mul_ps (a, b); }
inline __m256 vSet (float x, __m256) { return _mm256_set1_ps (x); }

// -i*d (forward) or +i*d (inverse) added to b.
template <bool Inverse, typename C>
inline C plusMinusI (C b, C d)
{
    // In the forward direction, -i*d = d.im - i*d.re, so b.re + d.im and b.im - d.re; the inverse
    // uses the conjugate signs.
    if (Inverse)
        return { vSub (b.re, d.im), vAdd (b.im, d.re) };
    return { vAdd (b.re, d.im), vSub (b.im, d.re) };
}

template <bool Inverse, typename C>
inline void dft4 (C* x)
{
    // Radix-2 split: a and c are the even and odd sums, b and d the differences. The outputs are
    // written back in natural order, with X1 = b -/+ i*d and X3 = b +/- i*d.
    const C a { vAdd (x[0].re, x[2].re), vAdd (x[0].im, x[2].im) };
    const C b { vSub (x[0].re, x[2].re), vSub (x[0].im, x[2].im) };
    const C c { vAdd (x[1].re, x[3].re), vAdd (x[1].im, x[3].im) };
    const C d { vSub (x[1].re, x[3].re), vSub (x[1].im, x[3].im) };
    x[0] = { vAdd (a.re, c.re), vAdd (a.im, c.im) };
    x[2] = { vSub (a.re, c.re), vSub (a.im, c.im) };
    x[1] = plusMinusI<Inverse> (b, d);
    x[3] = plusMinusI<! Inverse> (b, d);
}

template <bool Inverse, typename C>
inline void dft8 (C* x)
{
    // An 8-point DFT built from two 4-point DFTs of the even and odd inputs, combined as x[k] =
    // e[k] + W^k o[k] and x[k+4] = e[k] - W^k o[k].
    C e[4] = { x[0], x[2], x[4], x[6] }, o[4] = { x[1], x[3], x[5], x[7] };
    dft4<Inverse> (e);
    dft4<Inverse> (o);
    using V = decltype (x[0].re);
    // h is the float nearest 1/sqrt(2), so W8^1 = h(1 - i) forward. Then o1 * W8^1 = h((re + im) +
    // i(im - re)) = (s1*h, d1*h).
    const V h = vSet (0.70710677f, x[0].re);
    // o[k] times W8^k (forward) or W8^-k (inverse).
    const V s1 = vAdd (o[1].re, o[1].im), d1 = vSub (o[1].im, o[1].re);
    const V s3 = vAdd (o[3].re, o[3].im), d3 = vSub (o[3].im, o[3].re);
    const V zero = vSet (0.0f, x[0].re);
    C w1, w2, w3;
    if (Inverse)
    {
        w1 = { vMul (vSub (zero, d1), h), vMul (s1, h) };
        // W8^+-2 = +-i needs no multiply. Forward, -i*o2 = (o2.im, -o2.re); negation is done as
        // zero minus the value.
        w2 = { vSub (zero, o[2].im), o[2].re };
        w3 = { vMul (vSub (zero, s3), h), vMul (vSub (zero, d3), h) };
    }
    else
    {
        w1 = { vMul (s1, h), vMul (d1, h) };
        w2 = { o[2].im, vSub (zero, o[2].re) };
        // Forward, W8^3 = -h(1 + i), so o3 * W8^3 = h((im - re) - i(re + im)) = (d3*h, -s3*h).
        w3 = { vMul (d3, h), vMul (vSub (zero, s3), h) };
    }
    const C w[4] = { o[0], w1, w2, w3 };
    for (int k = 0; k < 4; ++k)
    {
        x[k] = { vAdd (e[k].re, w[k].re), vAdd (e[k].im, w[k].im) };
        x[k + 4] = { vSub (e[k].re, w[k].re), vSub (e[k].im, w[k].im) };
    }
}

// A plain if chooses the size: P = 4 runs dft4, and any other P runs dft8.
template <bool Inverse, std::size_t P, typename C>
inline void dft (C* x)
{
    if (P == 4)
        dft4<Inverse> (x);
    else
        dft8<Inverse> (x);
}

// cos and sin of 2*pi*b*k1/M for vector k1, lane b.
template <std::size_t M, std::size_t R, std::size_t L>
struct SmallTwiddles
{
    // Both arrays are 32-aligned so loadConst can use aligned loads on each row of L floats, which
    // is 16 or 32 bytes.
    alignas (32) float c[R][L];
    alignas (32) float s[R][L];
};

template <std::size_t M, std::size_t R, std::size_t L>
constexpr SmallTwiddles<M, R, L> makeSmallTwiddles()
{
    SmallTwiddles<M, R, L> t {};
    for (std::size_t k1 = 0; k1 < R; ++k1)
        for (std::size_t b = 0; b < L; ++b)
        {
            // The index is b*k1 scaled from the M-point circle to the 64-point tables, reduced mod
            // 64. For M = 32, k1 = 3 and b = 2, it gives 6*2 = 12, that is cos(2*pi*6/32).
            const std::size_t index = (b * k1 * (64 / M)) % 64;
            t.c[k1][b] = kCos64[index];
            t.s[k1][b] = kSin64[index];
        }
    return t;
}

// Built once at compile time for each (M, R, L) in use.
template <std::size_t M, std::size_t R, std::size_t L>
constexpr SmallTwiddles<M, R, L> kSmallTwiddles = makeSmallTwiddles<M, R, L>();

inline Cx4 loadPoints (const float* p, Cx4)
{
    // Unaligned loads of 4 interleaved points (8 floats). Shuffle 0x88 takes elements 0 and 2 of
    // each source, giving the real parts; 0xDD takes elements 1 and 3, giving the imaginary parts.
    const __m128 a = _mm_loadu_ps (p), b = _mm_loadu_ps (p + 4);
    return { _mm_shuffle_ps (a, b, 0x88), _mm_shuffle_ps (a, b, 0xDD) };
}

inline Cx8 loadPoints (const float* p, Cx8) { return cantorel_avx::loadInterleaved8 (p); }

inline void storePoints (float* p, Cx4 v)
{
    // unpacklo rebuilds re0, im0, re1, im1 and unpackhi the other two points, writing 8 floats.
    _mm_storeu_ps (p, _mm_unpacklo_ps (v.re, v.im));
    _mm_storeu_ps (p + 4, _mm_unpackhi_ps (v.re, v.im));
}

inline void storePoints (float* p, Cx8 v) { cantorel_avx::storeInterleaved8 (p, v); }

// Aligned loads: p must be 16-aligned for __m128 and 32-aligned for __m256, which the twiddle rows
// are.
inline __m128 loadConst (const float* p, __m128) { return _mm_load_ps (p); }
inline __m256 loadConst (const float* p, __m256) { return _mm256_load_ps (p); }

// Transposes 4 by 4 blocks (__m128) or 8 by 8 (__m256) in place.
inline void transpose (__m128* v)
{
    _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
}

inline void transpose (__m256* v) { cantorel_avx::transpose8x8 (v); }

// R vectors of L lanes (R = 8, L = 4 for 32 points: the transpose and the second DFT then run
// on two blocks of 4 vectors, block q giving the points 8*k2 + 4q to 8*k2 + 4q + 3).
template <std::size_t M, bool Inverse, bool Scaled, typename C>
void complexVectorKernel (const float* src, float* dst, float scale)
{
    using V = decltype (C::re);
    // L is 4 with Cx4 and 8 with Cx8, and R = M / L: 16 points give 4 by 4, 32 give 8 by 4, and 64
    // give 8 by 8. probe only selects the overloads.
    constexpr std::size_t L = sizeof (V) / sizeof (float);
    constexpr std::size_t R = M / L;
    const V probe = vSet (0.0f, V {});
    // Every load happens before any store, so src and dst may be the same array.
    C x[R];
    for (std::size_t a = 0; a < R; ++a)
        x[a] = loadPoints (src + 2 * L * a, C {});

    // After this step, lane b of vector k1 holds the R-point DFT over a of point L*a + b, at
    // output index k1.
    dft<Inverse, R> (x);

    const auto& tw = kSmallTwiddles<M, R, L>;
    // Row k1 = 0 is all ones, so it is skipped. The forward direction multiplies by c - i*s, the
    // conjugate twiddle, and the inverse by c + i*s.
    for (std::size_t k1 = 1; k1 < R; ++k1)
    {
        const V c = loadConst (tw.c[k1], probe), s = loadConst (tw.s[k1], probe);
        const V re = x[k1].re, im = x[k1].im;
        if (Inverse)
            x[k1] = { vSub (vMul (re, c), vMul (im, s)), vAdd (vMul (im, c), vMul (re, s)) };
        else
            x[k1] = { vAdd (vMul (re, c), vMul (im, s)), vSub (vMul (im, c), vMul (re, s)) };
    }

    // Blocks of L vectors: after the transpose, vector b of block q holds Y_(qL + lane)[b].
    constexpr std::size_t blocks = R / L;
    // blocks is 1 for 16 and 64 points and 2 for 32 points. The transpose turns the lanes into
    // vectors so the L-point DFT runs across vectors again.
    const V factor = vSet (scale, probe);
    for (std::size_t q = 0; q < blocks; ++q)
    {
        V re[L], im[L];
        for (std::size_t j = 0; j < L; ++j)
        {
            re[j] = x[q * L + j].re;
            im[j] = x[q * L + j].im;
        }
        transpose (re);
        transpose (im);
        C y[L];
        for (std::size_t j = 0; j < L; ++j)
            y[j] = { re[j], im[j] };
        dft<Inverse, L> (y);
        // y[k2] lane l: X[qL + l + R*k2].
        for (std::size_t k2 = 0; k2 < L; ++k2)
        {
            C out = y[k2];
            if (Scaled)
                out = { vMul (out.re, factor), vMul (out.im, factor) };
            // The L lanes are consecutive output points, so they are stored as one run. For 32
            // points, q = 1 and k2 = 2 write points 20 to 23.
            storePoints (dst + 2 * (q * L + R * k2), out);
        }
    }
}

// Packed spectrum of N real numbers through an N-point complex transform of the real input.
template <std::size_t N, bool Scaled>
void realForward (const float* src, float* dst, float scale)
{
    // The imaginary parts start at zero, so the N-point result is Hermitian. The imaginary parts
    // of X[0] and X[N/2] are zero and are not written; N must divide 64.
    constexpr int bits = log2Of (N);
    float re[N], im[N];
    for (std::size_t j = 0; j < N; ++j)
    {
        re[j] = src[reverseBits (j, bits)];
        im[j] = 0.0f;
    }
    transformSplit<N, false> (re, im);
    // Packed layout: X[0], then X[N/2] in slot 1, then Re and Im of X[1] to X[N/2 - 1].
    dst[0] = Scaled ? re[0] * scale : re[0];
    dst[1] = Scaled ? re[N / 2] * scale : re[N / 2];
    for (std::size_t k = 1; k < N / 2; ++k)
    {
        dst[2 * k] = Scaled ? re[k] * scale : re[k];
        dst[2 * k + 1] = Scaled ? im[k] * scale : im[k];
    }
}

// N times the inverse transform of a packed spectrum: the full Hermitian spectrum through an
// N-point complex inverse, keeping the real parts.
template <std::size_t N, bool Scaled>
void realInverse (const float* src, float* dst, float scale)
{
    constexpr int bits = log2Of (N);
    float specRe[N], specIm[N];
    // Slot 1 is X[N/2]. Both X[0] and X[N/2] get zero imaginary parts, and the upper half is
    // filled with X[N - k] = conj(X[k]).
    specRe[0] = src[0];
    specIm[0] = 0.0f;
    specRe[N / 2] = src[1];
    specIm[N / 2] = 0.0f;
    for (std::size_t k = 1; k < N / 2; ++k)
    {
        specRe[k] = src[2 * k];
        specIm[k] = src[2 * k + 1];
        specRe[N - k] = src[2 * k];
        specIm[N - k] = -src[2 * k + 1];
    }
    float re[N], im[N];
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t r = reverseBits (j, bits);
        re[j] = specRe[r];
        im[j] = specIm[r];
    }
    // No 1/N factor is applied. The imaginary parts of the result are discarded, since they are
    // zero for a Hermitian spectrum.
    transformSplit<N, true> (re, im);
    for (std::size_t j = 0; j < N; ++j)
        dst[j] = Scaled ? re[j] * scale : re[j];
}

// Order 2 in closed form: X0 = (x0+x2)+(x1+x3), X2 = (x0+x2)-(x1+x3), X1 = (x0-x2) + i(x3-x1).
template <bool Scaled>
void realForward4 (const float* src, float* dst, float scale)
{
    const float a = src[0] + src[2], b = src[1] + src[3];
    const float re1 = src[0] - src[2], im1 = src[3] - src[1];
    const float x0 = a + b, x2 = a - b;
    dst[0] = Scaled ? x0 * scale : x0;
    dst[1] = Scaled ? x2 * scale : x2;
    dst[2] = Scaled ? re1 * scale : re1;
    dst[3] = Scaled ? im1 * scale : im1;
}

template <bool Scaled>
void realInverse4 (const float* src, float* dst, float scale)
{
    // c and d are 2*Re X1 and 2*Im X1. x_n = X0 + (-1)^n X2 + 2*Re(X1 * i^n), so x1 = b - d and x3
    // = b + d. The output is 4 times the signal unless scaled.
    const float a = src[0] + src[1], b = src[0] - src[1];
    const float c = src[2] + src[2], d = src[3] + src[3];
    const float x0 = a + c, x1 = b - d, x2 = a - c, x3 = b + d;
    dst[0] = Scaled ? x0 * scale : x0;
    dst[1] = Scaled ? x1 * scale : x1;
    dst[2] = Scaled ? x2 * scale : x2;
    dst[3] = Scaled ? x3 * scale : x3;
}

// Orders 0 and 1 do not depend on the direction.
void real1 (const float* src, float* dst) { dst[0] = src[0]; }
void real1Scaled (const float* src, float* dst, float scale) { dst[0] = src[0] * scale; }

// For N = 2 the packed layout is just X[0] then X[1] = X[N/2]. Both inputs are read before dst is
// written, so the kernel runs in place.
void real2 (const float* src, float* dst)
{
    const float s = src[0] + src[1], d = src[0] - src[1];
    dst[0] = s;
    dst[1] = d;
}

void real2Scaled (const float* src, float* dst, float scale)
{
    const float s = src[0] + src[1], d = src[0] - src[1];
    dst[0] = s * scale;
    dst[1] = d * scale;
}

void complex1 (const float* src, float* dst)
{
    dst[0] = src[0];
    dst[1] = src[1];
}

void complex1Scaled (const float* src, float* dst, float scale)
{
    dst[0] = src[0] * scale;
    dst[1] = src[1] * scale;
}

// A 2-point butterfly. All four inputs are read into locals first, so src may equal dst. It serves
// both directions.
void complex2 (const float* src, float* dst)
{
    const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    dst[0] = r0 + r1;
    dst[1] = i0 + i1;
    dst[2] = r0 - r1;
    dst[3] = i0 - i1;
}

void complex2Scaled (const float* src, float* dst, float scale)
{
    const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    dst[0] = (r0 + r1) * scale;
    dst[1] = (i0 + i1) * scale;
    dst[2] = (r0 - r1) * scale;
    dst[3] = (i0 - i1) * scale;
}

// These wrappers give each template the plain (src, dst) or scaled (src, dst, scale) signature the
// table stores. The unscaled ones pass 1.0f, which their instantiation never reads.
template <std::size_t N>
void realF (const float* s, float* d) { realForward<N, false> (s, d, 1.0f); }
template <std::size_t N>
void realFs (const float* s, float* d, float k) { realForward<N, true> (s, d, k); }
template <std::size_t N>
void realI (const float* s, float* d) { realInverse<N, false> (s, d, 1.0f); }
template <std::size_t N>
void realIs (const float* s, float* d, float k) { realInverse<N, true> (s, d, k); }
template <std::size_t M, bool Inverse>
void cplx (const float* s, float* d) { complexKernel<M, Inverse, false> (s, d, 1.0f); }
template <std::size_t M, bool Inverse>
void cplxS (const float* s, float* d, float k) { complexKernel<M, Inverse, true> (s, d, k); }
// 64 points use the 8-lane Cx8, and 16 and 32 points use the 4-lane Cx4; Inverse does not affect
// the choice.
template <std::size_t M, bool Inverse>
using Lanes = typename std::conditional<M == 64, Cx8, Cx4>::type;
template <std::size_t M, bool Inverse>
void cplxV (const float* s, float* d) { complexVectorKernel<M, Inverse, false, Lanes<M, Inverse>> (s, d, 1.0f); }
template <std::size_t M, bool Inverse>
void cplxVS (const float* s, float* d, float k) { complexVectorKernel<M, Inverse, true, Lanes<M, Inverse>> (s, d, k); }

void realF4 (const float* s, float* d) { realForward4<false> (s, d, 1.0f); }
void realF4s (const float* s, float* d, float k) { realForward4<true> (s, d, k); }
void realI4 (const float* s, float* d) { realInverse4<false> (s, d, 1.0f); }
void realI4s (const float* s, float* d, float k) { realInverse4<true> (s, d, k); }
} // namespace
} // namespace fft_small_avx

namespace
{
using namespace fft_small_avx;
// P fills only the plain slot and S only the scaled slot. An entry must be called through the slot
// matching its row: runSmall calls scaled only when scaling is on.
constexpr FftSmallKernel P (FftSmallKernelFn f) { return { f, nullptr }; }
constexpr FftSmallKernel S (FftSmallScaledKernelFn f) { return { nullptr, f }; }
} // namespace

// Each half holds 26 entries: real orders 0 to 5 plain then scaled, then complex orders 0 to 6
// plain then scaled. The inverse half starts at kFftSmallHalf, and an entry is found as half +
// group offset + order.
const FftSmallKernel fftSmallKernels_avx[kFftSmallKernelCount] = {
    // Forward: real orders 0..5, scaled, complex orders 0..6, scaled.
    P (real1), P (real2), P (realF4), P (realF<8>), P (realF<16>), P (realF<32>),
    S (real1Scaled), S (real2Scaled), S (realF4s), S (realFs<8>), S (realFs<16>), S (realFs<32>),
    P (complex1), P (complex2), P (cplx<4, false>), P (cplx<8, false>), P (cplxV<16, false>), P (cplxV<32, false>), P (cplxV<64, false>),
    S (complex1Scaled), S (complex2Scaled), S (cplxS<4, false>), S (cplxS<8, false>), S (cplxVS<16, false>), S (cplxVS<32, false>), S (cplxVS<64, false>),
    // Inverse: the same layout.
    P (real1), P (real2), P (realI4), P (realI<8>), P (realI<16>), P (realI<32>),
    S (real1Scaled), S (real2Scaled), S (realI4s), S (realIs<8>), S (realIs<16>), S (realIs<32>),
    P (complex1), P (complex2), P (cplx<4, true>), P (cplx<8, true>), P (cplxV<16, true>), P (cplxV<32, true>), P (cplxV<64, true>),
    S (complex1Scaled), S (complex2Scaled), S (cplxS<4, true>), S (cplxS<8, true>), S (cplxVS<16, true>), S (cplxVS<32, true>), S (cplxVS<64, true>),
};
