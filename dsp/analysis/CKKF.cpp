#include "dsp/analysis/CKKF.h"

#include "dsp/analysis/CtvrfCcf_If.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tvrSPAdapter
{
namespace
{
// N times the sums x[n + k] y[n] for the lags k0 .. k0 + kLags - 1, each over its own
// overlap 0 <= n, n + k < count: first the n that all of them share, in one pass that takes
// each y[n] once for every lag (independent sums the compiler keeps in vector registers),
// then the ends that the others lack.
template <int kLags>
void lagSums (const float* x, const float* y, int count, int k0, float scale, float* out)
{
    float acc[kLags] = {};
    const int from = std::max (0, -k0);
    const int to = std::max (from, count - std::max (0, k0 + kLags - 1));
    for (int n = from; n < to; ++n)
    {
        const float yn = y[n];
        const float* const xs = x + n + k0;
        for (int j = 0; j < kLags; ++j)
            acc[j] += xs[j] * yn;
    }
    for (int j = 0; j < kLags; ++j)
    {
        const int k = k0 + j;
        const int first = std::max (0, -k), end = count - std::max (0, k);
        float sum = acc[j];
        for (int n = first; n < std::min (from, end); ++n)
            sum += x[n + k] * y[n];
        for (int n = std::max (to, first); n < end; ++n)
            sum += x[n + k] * y[n];
        out[j] = sum * scale;
    }
}
} // namespace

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
    // The transform's values carry the factor N; a power of two, so exact here too.
    const float scale = static_cast<float> (length);
    int i = from;
    // Fewer lags at once wait on their own additions; those go one by one.
    for (; last + 1 - i >= 32; i += 32)
        lagSums<32> (x, y, count, i - half, scale, result + i);
    // The rest through the toolkit's dot product, each lag summed as a single call would sum
    // it: the negative lags (y moves back one value per lag, the overlap grows), then the
    // others (x moves on, the overlap shrinks). Lags without overlap are 0.
    const int end = last + 1;
    const int firstOverlap = std::max (i, half - (count - 1));
    const int endOverlap = std::min (end, half + count);
    for (int j = i; j < std::min (end, firstOverlap); ++j)
        result[j] = 0.0f;
    for (int j = std::max (i, endOverlap); j < end; ++j)
        result[j] = 0.0f;
    const int endNegative = std::min (endOverlap, half);
    if (firstOverlap < endNegative)
    {
        const int k = firstOverlap - half;
        tvrfDotProductLags (x, y - k, result + firstOverlap, count + k, endNegative - firstOverlap, 0, -1, -1);
    }
    const int firstOther = std::max (firstOverlap, half);
    if (firstOther < endOverlap)
    {
        const int k = firstOther - half;
        tvrfDotProductLags (x + k, y, result + firstOther, count - k, endOverlap - firstOther, 1, 0, 1);
    }
    for (int j = firstOverlap; j < endOverlap; ++j)
        result[j] *= scale;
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

    // floor is monotonic: the largest quantised value is that of the largest scaled value, and
    // its first index is the first whose scaled value reaches it. NaNs reach nothing.
    float highest = -std::numeric_limits<float>::infinity();
    for (int i = lo; i <= hi; ++i)
    {
        const float v = 10000.0f * result[i];
        if (v > highest)
            highest = v;
    }
    const float top = std::floor (highest);
    if (! (top >= 1.0f))
        return previousLag;
    int best = lo;
    while (! (10000.0f * result[best] >= top))
        ++best;
    return best - half;
}

} // namespace tvrSPAdapter
