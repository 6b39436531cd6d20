#include "dsp/analysis/CSimpleFIRFilter.h"

#include "dsp/analysis/TvrfLibrary.h"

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
    // The outputs of a chunk are worked out side by side and the toolkit's vector scan finds
    // their largest; the running peak goes first so that the scan skips a NaN output as the
    // one-sample loop did.
    constexpr int kChunk = 256;
    float magnitudes[kChunk + 1];
    float peak = 0.0f;
    for (int from = 0; from < n; from += kChunk)
    {
        const int count = std::min (kChunk, n - from);
        const float* const in = x + from;
        magnitudes[0] = peak;
        magnitudes[1] = std::fabs (b0 * in[0] + b1 * previous);
        for (int i = 1; i < count; ++i)
            magnitudes[i + 1] = std::fabs (b0 * in[i] + b1 * in[i - 1]);
        previous = in[count - 1];
        tvrfMaxIndex (magnitudes, &peak, nullptr, count + 1);
    }
    return peak;
}
