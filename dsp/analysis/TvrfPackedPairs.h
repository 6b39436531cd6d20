// The processor levels' packed-spectrum magnitude and phase (entries 29 and 27) over a
// level's complex-pair primitive.
#pragma once

namespace tvrfpacked
{
// The complex-pair primitives see position 0 as the pair (DC, Nyquist): with the Nyquist
// value replaced for the call it gives what the packed layout wants there. The source's
// value is put back unless the result has overwritten it: in place with at least two
// positions written.
template <typename Primitive>
int overPackedPairs (Primitive primitive, float nyquistStandIn, float* dst, const float* src, int n)
{
    auto* source = const_cast<float*> (src);
    const float nyquist = source[1];
    source[1] = nyquistStandIn;
    const int status = primitive (source, dst, n);
    const bool overwritten = dst == src && n >= 2 && status >= 0;
    if (! overwritten)
        source[1] = nyquist;
    return status;
}

// dst[0] = |DC|, dst[k] = |bin k|.
template <typename Primitive>
int magnitudeSpectrum (Primitive magnitude, float* dst, const float* src, int n)
{
    return overPackedPairs (magnitude, 0.0f, dst, src, n);
}

// dst[0] = pi, dst[k] = the phase of bin k.
template <typename Primitive>
int phaseSpectrum (Primitive phase, float* dst, const float* src, int n)
{
    const int status = overPackedPairs (phase, 1.0f, dst, src, n);
    if (status >= 0)
        dst[0] = 3.1415927f;
    return status;
}
} // namespace tvrfpacked
