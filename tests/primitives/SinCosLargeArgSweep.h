// Sweep of the SSE levels' large-argument sine and cosine over the finite floats against
// double sin and cos: the worst distance in ulps and the share of correctly rounded results.
#pragma once

#include "primitives/SseTranscendentalLevels.h"
#include "support/core/Ulp.h"

#include <cmath>
#include <cstdio>

namespace primtest
{

struct LargeArgSweep
{
    std::uint64_t worstUlp = 0;
    float worstAt = 0;
    std::uint64_t count = 0;  // sines and cosines
    double correctlyRounded = 0;

    void print (const char* level) const
    {
        std::printf ("  vecSinCosLargeArg_%s: worst %llu ulp at %.9g; %.6f%% of %llu results correctly rounded\n", level,
                     static_cast<unsigned long long> (worstUlp), static_cast<double> (worstAt),
                     100.0 * correctlyRounded / static_cast<double> (count), static_cast<unsigned long long> (count));
    }
};

// Every stride-th bit pattern of the finite floats, both signs. "Correctly rounded" is
// judged against the double result rounded to float, which is the correctly rounded value
// except where the double lies within its own error of a rounding boundary.
inline LargeArgSweep sweepLargeArg (const SseTranscendentals& L, std::uint32_t stride, std::uint64_t first = 0,
                                    std::uint64_t last = 0x7F7FFFFFu)
{
    LargeArgSweep r;
    for (std::uint32_t sign : { 0u, 0x80000000u })
        for (std::uint64_t b = first; b <= last; b += stride)
        {
            const float x = floatFromBits (sign | static_cast<std::uint32_t> (b));
            float s = 0, c = 0;
            std::int32_t cell = 0;
            L.largeArg (0, &x, &s, &c, &cell);
            double sd, cd;
            ::sincos (static_cast<double> (x), &sd, &cd);
            for (auto [got, want] : { std::pair<float, double> { s, sd }, std::pair<float, double> { c, cd } })
            {
                const std::uint64_t u = testsupport::ulpDistance (got, static_cast<float> (want));
                if (u > r.worstUlp)
                {
                    r.worstUlp = u;
                    r.worstAt = x;
                }
                r.correctlyRounded += u == 0 ? 1 : 0;
                ++r.count;
            }
        }
    return r;
}

} // namespace primtest
