#include "dsp/analysis/CSimpleFIRFilter.h"

#include <algorithm>
#include <cmath>

int CSimpleFIRFilter::create (CSimpleFIRFilter** out, float coefficient)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = new CSimpleFIRFilter (coefficient);
    return *out != nullptr ? tvrfOk : tvrfErrOutOfMemory;
}

CSimpleFIRFilter::CSimpleFIRFilter (float c) : b1 (c), b0 (1.0f - std::fabs (c)) {}

float CSimpleFIRFilter::processPeak (const float* x, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float y = b0 * x[i] + b1 * previous;
        previous = x[i];
        peak = std::max (peak, std::fabs (y));
    }
    return peak;
}
