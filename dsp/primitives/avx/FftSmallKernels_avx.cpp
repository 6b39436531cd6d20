// The small transforms are fully unrolled by the compiler: every loop bound is a template
// constant and every twiddle factor a single-precision constant, so no table is read.
#include "dsp/primitives/avx/FftSmallKernels_avx.h"

#include <cstddef>

namespace fft_small_avx
{
namespace
{
// cos and sin of 2*pi*j/64, correctly rounded.
alignas (32) const float kCos64[64] = {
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

alignas (32) const float kSin64[64] = {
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

constexpr int log2Of (std::size_t n)
{
    return n <= 1 ? 0 : 1 + log2Of (n / 2);
}

// Radix-2 decimation in time on split arrays already in bit-reversed order.
template <std::size_t M, bool Inverse>
inline void transformSplit (float (&re)[M], float (&im)[M])
{
    for (std::size_t len = 2; len <= M; len *= 2)
    {
        const std::size_t half = len / 2, step = 64 / len;
        for (std::size_t base = 0; base < M; base += len)
            for (std::size_t k = 0; k < half; ++k)
            {
                const float c = kCos64[k * step];
                const float s = Inverse ? kSin64[k * step] : -kSin64[k * step];
                const std::size_t a = base + k, b = a + half;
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

// Packed spectrum of N real numbers through an N-point complex transform of the real input.
template <std::size_t N, bool Scaled>
void realForward (const float* src, float* dst, float scale)
{
    constexpr int bits = log2Of (N);
    float re[N], im[N];
    for (std::size_t j = 0; j < N; ++j)
    {
        re[j] = src[reverseBits (j, bits)];
        im[j] = 0.0f;
    }
    transformSplit<N, false> (re, im);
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

void realF4 (const float* s, float* d) { realForward4<false> (s, d, 1.0f); }
void realF4s (const float* s, float* d, float k) { realForward4<true> (s, d, k); }
void realI4 (const float* s, float* d) { realInverse4<false> (s, d, 1.0f); }
void realI4s (const float* s, float* d, float k) { realInverse4<true> (s, d, k); }
} // namespace
} // namespace fft_small_avx

namespace
{
using namespace fft_small_avx;
constexpr FftSmallKernel P (FftSmallKernelFn f) { return { f, nullptr }; }
constexpr FftSmallKernel S (FftSmallScaledKernelFn f) { return { nullptr, f }; }
} // namespace

const FftSmallKernel fftSmallKernels_avx[kFftSmallKernelCount] = {
    // Forward: real orders 0..5, scaled, complex orders 0..6, scaled.
    P (real1), P (real2), P (realF4), P (realF<8>), P (realF<16>), P (realF<32>),
    S (real1Scaled), S (real2Scaled), S (realF4s), S (realFs<8>), S (realFs<16>), S (realFs<32>),
    P (complex1), P (complex2), P (cplx<4, false>), P (cplx<8, false>), P (cplx<16, false>), P (cplx<32, false>), P (cplx<64, false>),
    S (complex1Scaled), S (complex2Scaled), S (cplxS<4, false>), S (cplxS<8, false>), S (cplxS<16, false>), S (cplxS<32, false>), S (cplxS<64, false>),
    // Inverse: the same layout.
    P (real1), P (real2), P (realI4), P (realI<8>), P (realI<16>), P (realI<32>),
    S (real1Scaled), S (real2Scaled), S (realI4s), S (realIs<8>), S (realIs<16>), S (realIs<32>),
    P (complex1), P (complex2), P (cplx<4, true>), P (cplx<8, true>), P (cplx<16, true>), P (cplx<32, true>), P (cplx<64, true>),
    S (complex1Scaled), S (complex2Scaled), S (cplxS<4, true>), S (cplxS<8, true>), S (cplxS<16, true>), S (cplxS<32, true>), S (cplxS<64, true>),
};
