// Shared by the tests of the SSE4.2 two-level kernels: the tables of c and 8c, and one complete
// transform of 8c points with interleaved or split input and output.
#pragma once

#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "dsp/primitives/sse4/FftTwoLevelKernels_sse4.h"
#include "FftSplitChecks.h"

#include <string>
#include <vector>

namespace fftsplittest
{

// The twiddle table of 8c (its start serves stage 1) and the bit-reverse table of c.
struct TwoLevelTables : OrderTables
{
    std::size_t c;
    explicit TwoLevelTables (int m)
        : OrderTables (fftBuildSineTable_sse4, fftBuildRadixTwiddles_sse4, m + 3, m), c (std::size_t { 1 } << m)
    {
    }
    const float* combineTwiddles() const { return twiddles.data + 2 * c - 8; }
};

// 8c values through two decimated calls and one combine; the result interleaved.
inline std::vector<float> twoLevelTransform (const TwoLevelTables& t, const std::vector<float>& x, bool inverse,
                                             bool splitIn, bool splitOut)
{
    const std::size_t c = t.c, n = 8 * c;
    Floats spectra (2 * n), work (8 * c), re (n), im (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        re.data[i] = x[2 * i];
        im.data[i] = x[2 * i + 1];
    }
    for (std::size_t half = 0; half < 2; ++half)
    {
        float* out = spectra.data + half * 8 * c;
        if (splitIn)
            (inverse ? fftComplexDecimatedInverseSplit_sse4 : fftComplexDecimatedForwardSplit_sse4) (
                re.data + 4 * half, im.data + 4 * half, out, c, t.twiddles.data, t.reverse());
        else
            (inverse ? fftComplexDecimatedInverse_sse4 : fftComplexDecimatedForward_sse4) (
                x.data() + 8 * half, out, c, t.twiddles.data, t.reverse(), work.data);
    }
    if (splitOut)
    {
        (inverse ? fftComplexCombineRadix8InverseSplit_sse4 : fftComplexCombineRadix8ForwardSplit_sse4) (
            spectra.data, re.data, im.data, c, static_cast<std::int32_t> (c), t.combineTwiddles());
        return interleave (re.data, im.data, n);
    }
    (inverse ? fftComplexCombineRadix8Inverse_sse4 : fftComplexCombineRadix8Forward_sse4) (spectra.data, spectra.data, c, c,
                                                                                           t.combineTwiddles());
    return std::vector<float> (spectra.data, spectra.data + 2 * n);
}

// Every c of the range: each combination of input and output form against the DFT of 8c, and
// the inverse of the forward.
inline void checkTwoLevelOrders (int mFrom, int mTo)
{
    for (int m = mFrom; m <= mTo; ++m)
    {
        SCOPED_TRACE ("c = 2^" + std::to_string (m));
        const TwoLevelTables t (m);
        const std::size_t n = 8 * t.c;
        const auto x = randomSignal (2 * n, 70u + static_cast<unsigned> (m));
        for (bool inverse : { false, true })
        {
            const auto want = referenceDft (x.data(), n, inverse);
            for (int form = 0; form < 4; ++form)
            {
                const auto got = twoLevelTransform (t, x, inverse, form & 1, form & 2);
                EXPECT_TRUE (withinBounds (got.data(), want)) << (inverse ? "inverse" : "forward") << " form " << form;
                if (! inverse && form == 0)
                {
                    const auto back = twoLevelTransform (t, got, true, false, false);
                    EXPECT_TRUE (withinBounds (back.data(), scaled (x, n))) << "round trip";
                }
            }
        }
    }
}

} // namespace fftsplittest
