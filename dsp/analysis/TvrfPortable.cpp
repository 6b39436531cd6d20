/*
 * Holds the portable (level 0) implementations behind the operation table: plain loops over float
 * arrays that each return 0. The element-wise binary operations test whether their arrays overlap
 * and then take either a restrict-qualified loop or a strictly sequential one. The spectrum
 * routines read the packed layout, with DC and Nyquist at [0] and [1] and (re, im) pairs after
 * them. Their n counts complex places, with that first pair counted as one. The double sums spread
 * terms over eight fixed lanes so that every level can match their bits.
 */
#include "dsp/analysis/TvrfPortable.h"

#include "dsp/analysis/TvrfLibrary.h"
#include "dsp/primitives/VectorHarmonicProduct.h"
#include "dsp/primitives/VectorSumDoubleLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tvrfportable
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kInvTwoPi = 0.15915494f;

// Compares the byte ranges of n floats. Ranges that only touch count as disjoint.
bool disjoint (const float* a, const float* b, int n) noexcept
{
    const auto pa = reinterpret_cast<std::uintptr_t> (a);
    const auto pb = reinterpret_cast<std::uintptr_t> (b);
    const auto bytes = static_cast<std::uintptr_t> (n) * sizeof (float);
    return pa + bytes <= pb || pb + bytes <= pa;
}

// Disjoint arrays go through restrict-qualified loops the compiler can vectorise; aliased
// ones (in place on the same array, or shifted) are done strictly element by element.
template <typename Op>
inline void binaryLoop (float* srcDst, const float* src, int n, Op op) noexcept
{
    // The restrict path is taken only without overlap. With src = srcDst - 1, the sequential loop
    // reads each element after the previous one was updated, and this order keeps that result.
    if (disjoint (srcDst, src, n))
    {
        float* __restrict d = srcDst;
        const float* __restrict s = src;
        for (int i = 0; i < n; ++i)
            d[i] = op (d[i], s[i]);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            srcDst[i] = op (srcDst[i], src[i]);
    }
}

template <typename Better>
inline void extremeIndex (const float* src, float* outValue, int* outIndex, int n, Better better) noexcept
{
    // With n < 1 neither output is written.
    if (n < 1)
        return;
    float best = src[0];
    int index = 0;
    for (int i = 1; i < n; ++i)
    {
        // The comparison is strict, so ties keep the first index: the maximum of {3, 5, 5} reports
        // index 1.
        if (better (src[i], best))
        {
            best = src[i];
            index = i;
        }
    }
    *outValue = best;
    // The index output is optional; the value output is always written.
    if (outIndex != nullptr)
        *outIndex = index;
}
} // namespace

// The byte count is formed in 64 bits so that an oversized n gives null rather than a wrapped
// size. Blocks are 8-byte aligned.
float* allocFloats (int n)
{
    const auto bytes = static_cast<std::int64_t> (n) * static_cast<std::int64_t> (sizeof (float));
    if (bytes > INT32_MAX)
        return nullptr;
    return static_cast<float*> (tvrfAllocate (static_cast<int> (bytes), 8));
}

// Nulling the caller's pointer makes a second call do nothing.
void freeAndClear (float** block)
{
    if (*block != nullptr)
    {
        tvrfFree (*block);
        *block = nullptr;
    }
}

int zero (float* dst, int n)
{
    if (n > 0)
        std::memset (dst, 0, static_cast<std::size_t> (n) * sizeof (float));
    return 0;
}

int maxIndex (const float* src, float* outValue, int* outIndex, int n)
{
    extremeIndex (src, outValue, outIndex, n, [] (float a, float b) { return a > b; });
    return 0;
}

int minIndex (const float* src, float* outValue, int* outIndex, int n)
{
    extremeIndex (src, outValue, outIndex, n, [] (float a, float b) { return a < b; });
    return 0;
}

int mean (const float* src, float* outValue, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += src[i];
    *outValue = sum / static_cast<float> (n);
    return 0;
}

int stdDev (const float* src, float* outValue, int n)
{
    float m = 0.0f;
    mean (src, &m, n);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float d = src[i] - m;
        sum += d * d;
    }
    *outValue = std::sqrt (sum / static_cast<float> (n - 1));
    return 0;
}

int maxElementwise (float* srcDst, const float* src, int n)
{
    // Keeps d when s is equal or NaN.
    binaryLoop (srcDst, src, n, [] (float d, float s) { return d < s ? s : d; });
    return 0;
}

int add (float* srcDst, const float* src, int n)
{
    binaryLoop (srcDst, src, n, [] (float d, float s) { return d + s; });
    return 0;
}

int addConstant (float* srcDst, float c, int n)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] += c;
    return 0;
}

int subtract (float* srcDst, const float* src, int n)
{
    binaryLoop (srcDst, src, n, [] (float d, float s) { return d - s; });
    return 0;
}

int multiply (float* srcDst, const float* src, int n)
{
    binaryLoop (srcDst, src, n, [] (float d, float s) { return d * s; });
    return 0;
}

int multiplyConstant (float* srcDst, float c, int n)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] *= c;
    return 0;
}

int divide (float* srcDst, const float* src, int n)
{
    binaryLoop (srcDst, src, n, [] (float d, float s) { return d / s; });
    return 0;
}

int addProduct (float* srcDst, const float* src1, const float* src2, int n)
{
    if (disjoint (srcDst, src1, n) && disjoint (srcDst, src2, n))
    {
        float* __restrict d = srcDst;
        const float* __restrict a = src1;
        const float* __restrict b = src2;
        for (int i = 0; i < n; ++i)
            d[i] += a[i] * b[i];
    }
    else
    {
        for (int i = 0; i < n; ++i)
            srcDst[i] += src1[i] * src2[i];
    }
    return 0;
}

int abs (float* srcDst, int n)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] = std::fabs (srcDst[i]);
    return 0;
}

int exp (float* srcDst, int n)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] = std::exp (srcDst[i]);
    return 0;
}

int sqrt (float* srcDst, int n)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] = std::sqrt (srcDst[i]);
    return 0;
}

int thresholdLessLn (float* srcDst, float level, float value, int n)
{
    // The clamp runs over the whole array before any logarithm, so values below level reach the
    // log as value.
    thresholdLess (srcDst, level, value, n);
    for (int i = 0; i < n; ++i)
        srcDst[i] = std::log (srcDst[i]);
    return 0;
}

int dotProduct (const float* src1, const float* src2, float* outValue, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += src1[i] * src2[i];
    *outValue = sum;
    return 0;
}

int dotProductLags (const float* src1, const float* src2, float* outValues, int n, int lags, int step1, int step2, int shrink)
{
    for (int j = 0; j < lags; ++j)
    {
        // Lag j shifts each source by j steps and shortens the length by j * shrink. With n = 8,
        // shrink = 1 and lags = 3, the lengths are 8, 7 and 6. The offset is ptrdiff_t so that j *
        // step is not formed in int.
        const std::ptrdiff_t at = j;
        dotProduct (src1 + at * step1, src2 + at * step2, outValues + j, n - j * shrink);
    }
    return 0;
}

int thresholdLess (float* srcDst, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        if (srcDst[i] < level)
            srcDst[i] = value;
    return 0;
}

int thresholdGreater (float* srcDst, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        if (srcDst[i] > level)
            srcDst[i] = value;
    return 0;
}

int packSpectrum (float* dst, const float* re, const float* im, int numFloats)
{
    // re holds half + 1 values and im holds half - 1, for bins 1..half-1. For numFloats = 8 the
    // output is re0, re4, re1, im0, re2, im1, re3, im2.
    const int half = numFloats / 2;
    dst[0] = re[0];
    dst[1] = re[half];
    for (int k = 1; k < half; ++k)
    {
        dst[2 * k] = re[k];
        dst[2 * k + 1] = im[k - 1];
    }
    return 0;
}

int unpackSpectrum (float* re, float* im, const float* src, int numFloats)
{
    // This is the exact inverse of packSpectrum's layout.
    const int half = numFloats / 2;
    re[0] = src[0];
    re[half] = src[1];
    for (int k = 1; k < half; ++k)
    {
        re[k] = src[2 * k];
        im[k - 1] = src[2 * k + 1];
    }
    return 0;
}

// numComplex complex values are 2 * numComplex floats.
int addComplex (float* srcDst, const float* src, int numComplex)
{
    // Through the table, so an installed level serves it too.
    return tvrfAdd (srcDst, src, 2 * numComplex);
}

int multiplySpectrum (float* srcDst, const float* src, int n)
{
    // DC and Nyquist are real and are multiplied alone; the loop then covers bins 1..n-1.
    srcDst[0] *= src[0];
    srcDst[1] *= src[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = srcDst[2 * k], ai = srcDst[2 * k + 1];
        const float br = src[2 * k], bi = src[2 * k + 1];
        srcDst[2 * k] = ar * br - ai * bi;
        srcDst[2 * k + 1] = ar * bi + ai * br;
    }
    return 0;
}

// multiplySpectrum's arithmetic with src's imaginary parts negated as they are read.
int multiplyConjugateSpectrum (float* srcDst, const float* src, int n)
{
    srcDst[0] *= src[0];
    srcDst[1] *= src[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = srcDst[2 * k], ai = srcDst[2 * k + 1];
        // Negating bi as it is read leaves src unchanged.
        const float br = src[2 * k], bi = -src[2 * k + 1];
        srcDst[2 * k] = ar * br - ai * bi;
        srcDst[2 * k + 1] = ar * bi + ai * br;
    }
    return 0;
}

void reserved() {}

int phaseSpectrum (float* dst, const float* src, int n)
{
    // Ascending order keeps this right in place: dst[k] lies at or below src[2k].
    for (int k = 1; k < n; ++k)
    {
        const float re = src[2 * k], im = src[2 * k + 1];
        // A zero bin gives 0 rather than atan2(0, 0). The Nyquist value has no output slot.
        dst[k] = (re == 0.0f && im == 0.0f) ? 0.0f : std::atan2 (im, re);
    }
    // dst[0] is pi whatever the DC value or its sign.
    dst[0] = kPi;
    return 0;
}

int addProductSpectrum (float* acc, const float* a, const float* b, int n)
{
    acc[0] += a[0] * b[0];
    acc[1] += a[1] * b[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
    return 0;
}

int magnitudeSpectrum (float* dst, const float* src, int n)
{
    // In place this works for the same reason as phaseSpectrum: dst[k] lies at or below src[2k].
    // Nyquist is dropped.
    dst[0] = std::fabs (src[0]);
    for (int k = 1; k < n; ++k)
    {
        const float re = src[2 * k], im = src[2 * k + 1];
        dst[k] = std::sqrt (re * re + im * im);
    }
    return 0;
}

int conjugateSpectrum (float* srcDst, int numFloats)
{
    // Starts at 3, the imaginary part of bin 1, so the Nyquist value at [1] keeps its sign.
    for (int i = 3; i < numFloats; i += 2)
        srcDst[i] = -srcDst[i];
    return 0;
}

int wrapPhase (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = src[i];
        // The interval is open, so both +pi and -pi go through the formula, and both come out at
        // pi (-pi: y = 0, floor 0, result 0 + pi).
        if (x > -kPi && x < kPi)
        {
            dst[i] = x;  // the formula below would round values already in range
            continue;
        }
        const float y = x + kPi;
        // Traced for x = 4: y = 7.1416, -y / 2pi = -1.137, floor -2, result -2.283, which is 4 -
        // 2pi.
        dst[i] = y + kPi + kTwoPi * std::floor (-y * kInvTwoPi);
    }
    return 0;
}

int sinCos (float* sinDst, float* cosDst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = src[i];
        sinDst[i] = std::sin (x);
        cosDst[i] = std::cos (x);
    }
    return 0;
}

int scaleMix (float* srcDst, float* scaled, float scale, float weight, float divisor, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // scaled is updated in place and then used, in that order, element by element.
        scaled[i] *= scale;
        srcDst[i] = weight * scaled[i] + srcDst[i] / divisor;
    }
    return 0;
}

namespace
{
template <class Term>
double sumInLanes (int n, Term term)
{
    double lane[8] = {};
    for (int k = 0; k < n; ++k)
        lane[k & 7] += term (k);
    return combineDoubleLanes (lane);
}
} // namespace

int sumDoubleLanes (const float* src, double* outValue, int n)
{
    *outValue = sumInLanes (n, [src] (int k) { return static_cast<double> (src[k]); });
    return 0;
}

int sumSquaresAboveDoubleLanes (const float* src, float floor, double floorTerm, double* outValue, int n)
{
    *outValue = sumInLanes (n, [=] (int k) { return src[k] > floor ? static_cast<double> (src[k]) * src[k] : floorTerm; });
    return 0;
}

int copy (float* dst, const float* src, int n)
{
    if (n > 0)
        std::memcpy (dst, src, static_cast<std::size_t> (n) * sizeof (float));
    return 0;
}

int squareToComplex (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // n inputs give 2n outputs, so dst must hold 2n floats.
        dst[2 * i] = src[i] * src[i];
        dst[2 * i + 1] = 0.0f;
    }
    return 0;
}

int harmonicProduct (float* dst, const float* s, float offset, int n)
{
    // These limits keep reads inside s[0..n-1]. For n = 7, s[2m] is read up to m = 2 (s[4]) and
    // s[3m] up to m = 1 (s[3]).
    const int limit3 = n / 3, limit2 = n / 2;
    for (int m = 0; m < n; ++m)
        dst[m] = harmonicProductOne (s[m], m < limit2 ? s[2 * m] : 0.0f, m < limit3 ? s[3 * m] : 0.0f, offset);
    return 0;
}
} // namespace tvrfportable
