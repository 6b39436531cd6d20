// Sweep of sine and cosine over the finite floats against double sin and cos, through the
// entry point (batches of consecutive sweep values, so each block takes its own path) and
// through each path on its own.
#pragma once

#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/avx/SinCosKernels_avx.h"
#include "primitives/AccuracySweep.h"

#include <cmath>
#include <cstdio>

namespace primtest
{

// Holds the worst ulp distance on each of three routes, with the argument that gave it. entry is
// vecSinCos_avx over a batch, fast is the eight-element fast block, and large is the large kernel
// called on one element at a time.
struct SinCosSweep
{
    double entry = 0, fast = 0, large = 0;
    float entryAt = 0, fastAt = 0, largeAt = 0;

    void print() const
    {
        std::printf ("  vecSinCos entry %.0f ulp at %.9g, fast path %.0f at %.9g, large path %.0f at %.9g\n", entry,
                     static_cast<double> (entryAt), fast, static_cast<double> (fastAt), large, static_cast<double> (largeAt));
    }
};

// Only a strictly larger distance replaces the worst, so the first argument to reach it is the one
// reported. Sine and cosine feed the same worst value for each route.
inline void worse (double& worst, float& at, float got, float want, float x)
{
    const auto u = static_cast<double> (testsupport::ulpDistance (got, want));
    if (u > worst)
    {
        worst = u;
        at = x;
    }
}

// Every stride-th bit pattern of the finite floats, both signs.
inline SinCosSweep sweepSinCos (std::uint32_t stride)
{
    SinCosSweep r;
    for (std::uint32_t sign : { 0u, 0x80000000u })
        forEachBatch (sign, sign | 0x7F7FFFFFu, stride, [&] (std::vector<float>& x) {
            const auto n = x.size();
            std::vector<float> s (n), c (n), ws (n), wc (n);
            for (std::size_t i = 0; i < n; ++i)
            {
                double sd, cd;
                ::sincos (static_cast<double> (x[i]), &sd, &cd);
                ws[i] = static_cast<float> (sd);
                wc[i] = static_cast<float> (cd);
            }
            // The entry point chooses a path for each block itself, so this measures what callers
            // see.
            vecSinCos_avx (x.data(), s.data(), c.data(), static_cast<std::int32_t> (n));
            for (std::size_t i = 0; i < n; ++i)
            {
                worse (r.entry, r.entryAt, s[i], ws[i], x[i]);
                worse (r.entry, r.entryAt, c[i], wc[i], x[i]);
            }
            for (std::size_t i = 0; i < n; ++i)
            {
                float ls, lc;
                // The large kernel is called on every element, small ones included, so it is
                // checked across the whole range.
                vecSinCosLargeKernel_avx (x[i], &ls, &lc);
                worse (r.large, r.largeAt, ls, ws[i], x[i]);
                worse (r.large, r.largeAt, lc, wc[i], x[i]);
            }
            // Only whole blocks of 8 go through the fast block, so the last n mod 8 elements of a
            // batch never reach it.
            for (std::size_t i = 0; i + 8 <= n; i += 8)
            {
                // Only the ends are tested. That bounds the whole block when the magnitudes rise
                // or fall monotonically, as consecutive bit patterns of one sign do.
                if (! (std::fabs (x[i]) <= 10000.0f && std::fabs (x[i + 7]) <= 10000.0f))
                    continue;
                float fs[8], fc[8];
                vecSinCosFastBlock_avx (x.data() + i, fs, fc);
                for (std::size_t k = 0; k < 8; ++k)
                {
                    worse (r.fast, r.fastAt, fs[k], ws[i + k], x[i + k]);
                    worse (r.fast, r.fastAt, fc[k], wc[i + k], x[i + k]);
                }
            }
        });
    return r;
}

} // namespace primtest
