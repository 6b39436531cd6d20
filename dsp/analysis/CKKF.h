// Period estimator of the mark finder: the cross-correlation of two stretches of the signal
// laid out by lag around the middle of a buffer of N values, and a quantised peak search.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CtvrfCcf_If;

namespace tvrSPAdapter
{

class CKKF : public TvrfAllocated
{
public:
    // Builds an estimator of length n (a power of two of at least 4); 1000001 for memory,
    // 5000003 for a bad length.
    static int create (CKKF** out, int n);
    static int destroy (CKKF** estimator);
    virtual ~CKKF();

    int setLength (int n);
    int getLength() const noexcept { return length; }

    // Correlates x and y (count values each, at most N/2): afterwards the value for lag k,
    // N * sum x[n+k] y[n], sits at index N/2 + k for |k| < count, every other index 0.
    // xIsLastY: x holds the values y held in the call just before, with the same count; the
    // transform of those values is then not taken again.
    void correlate (const float* x, const float* y, int count, bool xIsLastY = false);

    // Correlates as correlate does, but only result indices from to last (inclusive), each as
    // one sum over the overlapping values; every other index keeps what it held. The sums run
    // in another order than the transform's, so the values may differ in their last bits.
    void correlateWindow (const float* x, const float* y, int count, int from, int last);

    // The result indices findPeak searches for these arguments: previousLag +- range, moved as
    // a whole into -limit-1 .. limit-1 and cut to the result.
    void peakWindow (int limit, int previousLag, int range, int& from, int& last) const;

    // The lag of the largest floor(10000 * value) within peakWindow; the first of equal
    // maxima, only values of at least 1; previousLag when none qualifies.
    int findPeak (int limit, int previousLag, int range) const;

    const float* getResult() const noexcept { return result; }

private:
    CKKF() = default;
    void release();

    int length = 0;
    CtvrfCcf_If* ccf = nullptr;
    float* result = nullptr;
};

} // namespace tvrSPAdapter
