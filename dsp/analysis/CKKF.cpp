#include "dsp/analysis/CKKF.h"

#include "dsp/analysis/CtvrfCcf_If.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tvrSPAdapter
{

int CKKF::create (CKKF** out, int n)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = new CKKF();
    if (*out == nullptr)
        return tvrfErrOutOfMemory;
    if (const int status = (*out)->setLength (n))
    {
        delete *out;
        *out = nullptr;
        return status;
    }
    return tvrfOk;
}

int CKKF::destroy (CKKF** estimator)
{
    if (estimator == nullptr || *estimator == nullptr)
        return tvrfErrBadArgument;
    delete *estimator;
    *estimator = nullptr;
    return tvrfOk;
}

CKKF::~CKKF()
{
    release();
}

void CKKF::release()
{
    if (ccf != nullptr)
        tvrfDestroyCcf (&ccf);
    tvrfFreeAndClear (&bufferX);
    tvrfFreeAndClear (&bufferY);
    tvrfFreeAndClear (&result);
    length = 0;
}

int CKKF::setLength (int n)
{
    if (n < 4 || (n & (n - 1)) != 0)
        return tvrfErrBadArgument;
    release();
    if (const int status = tvrfCreateCcf (&ccf, n / 2, 0))
        return status == tvrfErrBadArgument ? status : tvrfErrOutOfMemory;
    bufferX = tvrfAllocFloats (n);
    bufferY = tvrfAllocFloats (n);
    result = tvrfAllocFloats (n);
    if (bufferX == nullptr || bufferY == nullptr || result == nullptr)
    {
        release();
        return tvrfErrOutOfMemory;
    }
    length = n;
    tvrfZero (result, n);
    return tvrfOk;
}

void CKKF::correlate (const float* x, const float* y, int count)
{
    const int half = length / 2;
    count = std::clamp (count, 1, half);
    std::memcpy (bufferX, x, static_cast<std::size_t> (count) * sizeof (float));
    std::memcpy (bufferY, y, static_cast<std::size_t> (count) * sizeof (float));
    tvrfZero (result, length);
    const int lengths[2] = { count, count };
    // Lags -(count-1) .. count-1 land centred on the middle of the result.
    ccf->compute (result + half - (count - 1), bufferX, bufferY, lengths);
    tvrfMultiplyConstant (result, static_cast<float> (length), length);
}

int CKKF::findPeak (int limit, int previousLag, int range) const
{
    const int half = length / 2;
    const int lowest = std::max (0, half - limit - 1);
    const int highest = std::min (length - 1, half + limit - 1);
    int lo = half + previousLag - range, hi = half + previousLag + range;
    if (lo < lowest)
        hi += lowest - lo, lo = lowest;
    if (hi > highest)
        lo -= hi - highest, hi = highest;
    lo = std::max (lo, lowest);

    int best = -1;
    float bestValue = 0.0f;
    for (int i = lo; i <= hi; ++i)
    {
        const float q = std::floor (10000.0f * result[i]);
        if (q >= 1.0f && (best < 0 || q > bestValue))
            best = i, bestValue = q;
    }
    return best < 0 ? previousLag : best - half;
}

} // namespace tvrSPAdapter
