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
    // The tiny offset keeps the state out of denormals in silence. Once |v| reaches 2^-40 the
    // offset is below half its ulp and the sum rounds back to v, so the addition is left out
    // there: the next output then waits on one rounding step less, with the same bits.
    constexpr float kOffset = 1e-24f, kOffsetAbsorbedFrom = 0x1p-40f;
    const float gain = g, pole = a;
    float state = y;
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float v = gain * x[i] + pole * state;
        state = std::fabs (v) >= kOffsetAbsorbedFrom ? v : v + kOffset;
        peak = std::max (peak, std::fabs (state));
    }
    y = state;
    return peak;
}
