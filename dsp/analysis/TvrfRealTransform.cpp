#include "dsp/analysis/TvrfRealTransform.h"

#include <cmath>
#include <utility>

namespace tvrfrealfft
{
namespace
{
// Complex FFT of m points over interleaved (re, im) floats. sign -1: forward kernel
// e^(-i...), +1: inverse kernel; no scaling. The trig table is for N = 2m points, so the
// m-point twiddle of index j is entry 2j.
void complexTransform (float* a, int m, const float* trig, const int* bitReverse, float sign) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const int j = bitReverse[i];
        if (i < j)
        {
            std::swap (a[2 * i], a[2 * j]);
            std::swap (a[2 * i + 1], a[2 * j + 1]);
        }
    }

    const float* cosT = trig;
    const float* sinT = trig + m;
    for (int len = 2; len <= m; len <<= 1)
    {
        const int half = len / 2;
        const int step = 2 * (m / len);
        for (int start = 0; start < m; start += len)
        {
            float* lo = a + 2 * start;
            float* hi = lo + 2 * half;
            for (int j = 0; j < half; ++j)
            {
                const float wr = cosT[j * step];
                const float wi = sign * sinT[j * step];
                const float hr = hi[2 * j], hiIm = hi[2 * j + 1];
                const float vr = hr * wr - hiIm * wi;
                const float vi = hr * wi + hiIm * wr;
                const float ur = lo[2 * j], ui = lo[2 * j + 1];
                lo[2 * j] = ur + vr;
                lo[2 * j + 1] = ui + vi;
                hi[2 * j] = ur - vr;
                hi[2 * j + 1] = ui - vi;
            }
        }
    }
}
} // namespace

void buildTables (int n, float* trig, int* bitReverse) noexcept
{
    const int m = n / 2;
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double> (n);
    for (int k = 0; k < m; ++k)
    {
        trig[k] = static_cast<float> (std::cos (step * k));
        trig[m + k] = static_cast<float> (std::sin (step * k));
    }

    int bits = 0;
    while ((1 << bits) < m)
        ++bits;
    for (int i = 0; i < m; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        bitReverse[i] = r;
    }
}

void forward (float* a, int n, const float* trig, const int* bitReverse) noexcept
{
    const int m = n / 2;
    complexTransform (a, m, trig, bitReverse, -1.0f);

    // Z = FFT of the even/odd pairs; X[k] = E[k] + W^k O[k] with W = e^(-2 pi i / N),
    // E[k] = (Z[k] + conj Z[m-k]) / 2, O[k] = (Z[k] - conj Z[m-k]) / 2i, and
    // X[m-k] = conj (E[k] - W^k O[k]).
    const float z0r = a[0], z0i = a[1];
    a[0] = z0r + z0i;
    a[1] = z0r - z0i;

    const float* cosT = trig;
    const float* sinT = trig + m;
    for (int k = 1; k <= m / 2; ++k)
    {
        const int mk = m - k;
        const float zr = a[2 * k], zi = a[2 * k + 1];
        const float mr = a[2 * mk], mi = a[2 * mk + 1];
        const float er = 0.5f * (zr + mr), ei = 0.5f * (zi - mi);
        const float orr = 0.5f * (zi + mi), oi = -0.5f * (zr - mr);
        const float c = cosT[k], s = sinT[k];  // W^k = c - i s
        const float tr = c * orr + s * oi;
        const float ti = c * oi - s * orr;
        a[2 * k] = er + tr;
        a[2 * k + 1] = ei + ti;
        a[2 * mk] = er - tr;
        a[2 * mk + 1] = -(ei - ti);
    }
}

void inverse (float* a, int n, const float* trig, const int* bitReverse) noexcept
{
    const int m = n / 2;

    // Rebuild Z'[k] = 2 E[k] + 2i O[k] with 2 E[k] = X[k] + conj X[m-k] and
    // 2 O[k] = (X[k] - conj X[m-k]) / W^k; the unscaled m-point inverse of Z' is then
    // N times the interleaved signal.
    const float x0 = a[0], xm = a[1];
    a[0] = x0 + xm;
    a[1] = x0 - xm;

    const float* cosT = trig;
    const float* sinT = trig + m;
    for (int k = 1; k <= m / 2; ++k)
    {
        const int mk = m - k;
        const float xr = a[2 * k], xi = a[2 * k + 1];
        const float yr = a[2 * mk], yi = a[2 * mk + 1];
        const float er = xr + yr, ei = xi - yi;
        const float dr = xr - yr, di = xi + yi;
        const float c = cosT[k], s = sinT[k];  // 1 / W^k = c + i s
        const float orr = dr * c - di * s;
        const float oi = dr * s + di * c;
        // Z'[k] = E + i O; Z'[m-k] = conj E + i conj O
        a[2 * k] = er - oi;
        a[2 * k + 1] = ei + orr;
        a[2 * mk] = er + oi;
        a[2 * mk + 1] = -ei + orr;
    }

    complexTransform (a, m, trig, bitReverse, 1.0f);
}
} // namespace tvrfrealfft
