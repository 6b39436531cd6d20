#include "dsp/primitives/FftCodelets.h"

void fftRealCodelet0 (const float* src, float* dst)
{
    dst[0] = src[0];
}

void fftComplexCodelet0 (const float* src, float* dst)
{
    // Both read before either is written: src may be dst.
    const float re = src[0], im = src[1];
    dst[0] = re;
    dst[1] = im;
}
