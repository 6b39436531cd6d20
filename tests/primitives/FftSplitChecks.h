// Shared by the tests of the FFT kernels on separate real and imaginary arrays: aligned
// buffers at a chosen offset, the tables of a complex order built by a level's builders, and
// the error bounds of a complex result against FFTW in double precision.
#pragma once

#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "FftRealReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace fftsplittest
{
using namespace fftrealtest;

// A 32-byte-aligned float array, optionally offset by some floats.
struct Floats
{
    float* block = nullptr;
    float* data = nullptr;

    explicit Floats (std::size_t count, std::size_t offsetFloats = 0)
    {
        block = static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> ((count + offsetFloats + 8) * 4)));
        data = block + offsetFloats;
    }
    ~Floats() { vecAlignedFree (block); }
    Floats (const Floats&) = delete;
    Floats& operator= (const Floats&) = delete;
};

using SineBuilder = float* (*) (std::int32_t, float*);
using TwiddleBuilder = float* (*) (std::int32_t, const float*, std::int32_t, float*);

// The radix twiddle table of complex order m from a level's builders, and the bit-reverse table
// of order reverseM (the same order unless a caller needs another).
struct OrderTables
{
    Floats sine, twiddles, bitReverse;

    OrderTables (SineBuilder buildSine, TwiddleBuilder buildTwiddles, int m, int reverseM = -1)
        : sine ((std::size_t { 1 } << (m + 1)) / 4 + 8),
          twiddles ((std::size_t { 2 } << m) + 8),
          bitReverse ((std::size_t { 1 } << std::max (0, (reverseM < 0 ? m : reverseM) - 2)) + 8)
    {
        const float* s = kFftStaticSineTable;
        int a = 10;
        if (m + 1 > 10)
        {
            buildSine (m + 1, sine.data);
            s = sine.data;
            a = m + 1;
        }
        buildTwiddles (m, s, a, twiddles.data);
        fftBuildBitReverseTable (reverseM < 0 ? m : reverseM, reinterpret_cast<std::int32_t*> (bitReverse.data));
    }

    const std::int32_t* reverse() const { return reinterpret_cast<const std::int32_t*> (bitReverse.data); }
};

inline std::size_t reverseBits (std::size_t v, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b, v >>= 1)
        r = (r << 1) | (v & 1);
    return r;
}

inline std::vector<float> interleave (const float* re, const float* im, std::size_t n)
{
    std::vector<float> x (2 * n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x[2 * i] = re[i];
        x[2 * i + 1] = im[i];
    }
    return x;
}

// The bounds of the FFT harness: relative RMS at most 1e-6, every error at most 2e-6 max |ref|.
inline ::testing::AssertionResult withinBounds (const float* interleaved, const std::vector<std::complex<double>>& want)
{
    double peak = 0, worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        peak = std::max (peak, std::abs (want[i]));
        worst = std::max (worst, std::abs (std::complex<double> (interleaved[2 * i], interleaved[2 * i + 1]) - want[i]));
    }
    const double rms = relativeRms (interleaved, want);
    if (rms <= 1e-6 && worst <= 2e-6 * peak)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "relative rms " << rms << ", max error " << worst << " of peak " << peak;
}

inline ::testing::AssertionResult splitWithinBounds (const float* re, const float* im,
                                                     const std::vector<std::complex<double>>& want)
{
    const auto x = interleave (re, im, want.size());
    return withinBounds (x.data(), want);
}

// n times x, as the reference of an inverse after a forward.
inline std::vector<std::complex<double>> scaled (const std::vector<float>& x, std::size_t n)
{
    std::vector<std::complex<double>> r (n);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = { static_cast<double> (n) * x[2 * i], static_cast<double> (n) * x[2 * i + 1] };
    return r;
}

} // namespace fftsplittest
