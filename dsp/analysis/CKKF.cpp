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
    result = tvrfAllocFloats (n);
    if (result == nullptr)
    {
        release();
        return tvrfErrOutOfMemory;
    }
    length = n;
    tvrfZero (result, n);
    return tvrfOk;
}

void CKKF::correlate (const float* x, const float* y, int count, bool xIsLastY)
{
    const int half = length / 2;
    count = std::clamp (count, 1, half);
    const int lengths[2] = { count, count };
    // Lags -(count-1) .. count-1 land centred on the middle of the result (count is within
    // the correlator's length, so it writes them all); the rest is 0. The correlator copies
    // its inputs before it writes anything.
    const int from = half - (count - 1);
    const int written = 2 * count - 1;
    if (from > 0)
        tvrfZero (result, from);
    if (length - from - written > 0)
        tvrfZero (result + from + written, length - from - written);
    if (ccf->getTransformLength() == length)
    {
        ccf->computeTimesTransformLength (result + from, x, y, lengths, xIsLastY);
        return;
    }
    ccf->compute (result + from, x, y, lengths);
    tvrfMultiplyConstant (result + from, static_cast<float> (length), written);
}

void CKKF::correlateWindow (const float* x, const float* y, int count, int from, int last)
{
    const int half = length / 2;
    count = std::clamp (count, 1, half);
    from = std::max (from, 0);
    last = std::min (last, length - 1);
    const float scale = static_cast<float> (length);
    for (int i = from; i <= last; ++i)
    {
        const int k = i - half;
        const int overlap = count - std::abs (k);
        float sum = 0.0f;
        if (overlap > 0)
            tvrfDotProduct (x + std::max (0, k), y + std::max (0, -k), &sum, overlap);
        // The transform's values carry the factor N; a power of two, so exact here too.
        result[i] = overlap > 0 ? sum * scale : 0.0f;
    }
}

void CKKF::peakWindow (int limit, int previousLag, int range, int& from, int& last) const
{
    const int half = length / 2;
    const int lowest = std::max (0, half - limit - 1);
    const int highest = std::min (length - 1, half + limit - 1);
    int lo = half + previousLag - range, hi = half + previousLag + range;
    if (lo < lowest)
        hi += lowest - lo, lo = lowest;
    if (hi > highest)
        lo -= hi - highest, hi = highest;
    from = std::max (lo, lowest);
    last = hi;
}

int CKKF::findPeak (int limit, int previousLag, int range) const
{
    const int half = length / 2;
    int lo = 0, hi = -1;
    peakWindow (limit, previousLag, range, lo, hi);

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
