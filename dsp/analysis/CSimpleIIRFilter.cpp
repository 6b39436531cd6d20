#include "dsp/analysis/CSimpleIIRFilter.h"

#include <algorithm>
#include <cmath>

int CSimpleIIRFilter::create (CSimpleIIRFilter** out, float coefficient)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = new CSimpleIIRFilter (coefficient);
    return *out != nullptr ? tvrfOk : tvrfErrOutOfMemory;
}

float CSimpleIIRFilter::processPeak (const float* x, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // The tiny offset keeps the state out of denormals in silence.
        y = g * x[i] + a * y + 1e-24f;
        peak = std::max (peak, std::fabs (y));
    }
    return peak;
}
