// The public entries: each one calls whatever implementation the table holds now.
#include "dsp/analysis/TvrfOperationTable.h"

namespace
{
// Loads a slot with acquire ordering, so a caller that sees a pointer stored with release ordering
// also sees every write made before that store. Each call loads the slot again, so a change to the
// table takes effect on the next call, while a call already running finishes in the implementation
// it loaded.
template <typename T>
inline T entry (const std::atomic<T>& e) noexcept
{
    return e.load (std::memory_order_acquire);
}
} // namespace

// clang-format off
float* tvrfAllocFloats (int n) { return entry (tvrfTable().allocFloats) (n); }
// Every entry loads its own slot afresh and forwards its arguments in the same order; the AVX
// level shows such reordering done in its adapters instead. Two consecutive entries may therefore
// run different levels if the table changes between them.
void tvrfFreeAndClear (float** block) { entry (tvrfTable().freeAndClear) (block); }
// The result is whatever the current slot returns. The entries add no checks of their own, so a
// refused length comes back as the level's status.
int tvrfZero (float* dst, int n) { return entry (tvrfTable().zero) (dst, n); }
int tvrfMaxIndex (const float* src, float* outValue, int* outIndex, int n) { return entry (tvrfTable().maxIndex) (src, outValue, outIndex, n); }
int tvrfMinIndex (const float* src, float* outValue, int* outIndex, int n) { return entry (tvrfTable().minIndex) (src, outValue, outIndex, n); }
int tvrfMean (const float* src, float* outValue, int n) { return entry (tvrfTable().mean) (src, outValue, n); }
int tvrfStdDev (const float* src, float* outValue, int n) { return entry (tvrfTable().stdDev) (src, outValue, n); }
int tvrfMaxElementwise (float* srcDst, const float* src, int n) { return entry (tvrfTable().maxElementwise) (srcDst, src, n); }
int tvrfAdd (float* srcDst, const float* src, int n) { return entry (tvrfTable().add) (srcDst, src, n); }
int tvrfAddConstant (float* srcDst, float c, int n) { return entry (tvrfTable().addConstant) (srcDst, c, n); }
int tvrfSubtract (float* srcDst, const float* src, int n) { return entry (tvrfTable().subtract) (srcDst, src, n); }
int tvrfMultiply (float* srcDst, const float* src, int n) { return entry (tvrfTable().multiply) (srcDst, src, n); }
int tvrfMultiplyConstant (float* srcDst, float c, int n) { return entry (tvrfTable().multiplyConstant) (srcDst, c, n); }
int tvrfDivide (float* srcDst, const float* src, int n) { return entry (tvrfTable().divide) (srcDst, src, n); }
int tvrfAddProduct (float* srcDst, const float* src1, const float* src2, int n) { return entry (tvrfTable().addProduct) (srcDst, src1, src2, n); }
int tvrfAbs (float* srcDst, int n) { return entry (tvrfTable().abs) (srcDst, n); }
int tvrfExp (float* srcDst, int n) { return entry (tvrfTable().exp) (srcDst, n); }
int tvrfSqrt (float* srcDst, int n) { return entry (tvrfTable().sqrt) (srcDst, n); }
int tvrfThresholdLessLn (float* srcDst, float level, float value, int n) { return entry (tvrfTable().thresholdLessLn) (srcDst, level, value, n); }
int tvrfDotProduct (const float* src1, const float* src2, float* outValue, int n) { return entry (tvrfTable().dotProduct) (src1, src2, outValue, n); }
int tvrfDotProductLags (const float* src1, const float* src2, float* outValues, int n, int lags, int step1, int step2, int shrink) { return entry (tvrfTable().dotProductLags) (src1, src2, outValues, n, lags, step1, step2, shrink); }
int tvrfThresholdLess (float* srcDst, float level, float value, int n) { return entry (tvrfTable().thresholdLess) (srcDst, level, value, n); }
int tvrfThresholdGreater (float* srcDst, float level, float value, int n) { return entry (tvrfTable().thresholdGreater) (srcDst, level, value, n); }
// Pack, unpack and addComplex name their counts numFloats or numComplex; the entries pass them on
// as given, so the implementation in the slot decides what the count means.
int tvrfPackSpectrum (float* dst, const float* re, const float* im, int numFloats) { return entry (tvrfTable().packSpectrum) (dst, re, im, numFloats); }
int tvrfUnpackSpectrum (float* re, float* im, const float* src, int numFloats) { return entry (tvrfTable().unpackSpectrum) (re, im, src, numFloats); }
int tvrfAddComplex (float* srcDst, const float* src, int numComplex) { return entry (tvrfTable().addComplex) (srcDst, src, numComplex); }
int tvrfMultiplySpectrum (float* srcDst, const float* src, int n) { return entry (tvrfTable().multiplySpectrum) (srcDst, src, n); }
// Takes no arguments and returns nothing, yet still goes through the table like the other entries.
void tvrfReserved() { entry (tvrfTable().reserved)(); }
int tvrfPhaseSpectrum (float* dst, const float* src, int n) { return entry (tvrfTable().phaseSpectrum) (dst, src, n); }
int tvrfAddProductSpectrum (float* acc, const float* a, const float* b, int n) { return entry (tvrfTable().addProductSpectrum) (acc, a, b, n); }
int tvrfMagnitudeSpectrum (float* dst, const float* src, int n) { return entry (tvrfTable().magnitudeSpectrum) (dst, src, n); }
int tvrfConjugateSpectrum (float* srcDst, int numFloats) { return entry (tvrfTable().conjugateSpectrum) (srcDst, numFloats); }
int tvrfWrapPhase (float* dst, const float* src, int n) { return entry (tvrfTable().wrapPhase) (dst, src, n); }
int tvrfSinCos (float* sinDst, float* cosDst, const float* src, int n) { return entry (tvrfTable().sinCos) (sinDst, cosDst, src, n); }
// The handle is written by whichever createFFT is current. Destroying it later loads destroyFFT
// again, so the destroy used is the one current at that time, not necessarily the one that created
// the handle.
int tvrfCreateFFT (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType) { return entry (tvrfTable().createFFT) (handle, windowLength, zeroPadding, windowType); }
int tvrfDestroyFFT (CtvrfFFT_If** handle) { return entry (tvrfTable().destroyFFT) (handle); }
// The Ccf pair follows the same pattern, with its own handle type and the maxLength and normalise
// arguments.
int tvrfCreateCcf (CtvrfCcf_If** handle, int maxLength, int normalise) { return entry (tvrfTable().createCcf) (handle, maxLength, normalise); }
int tvrfDestroyCcf (CtvrfCcf_If** handle) { return entry (tvrfTable().destroyCcf) (handle); }
int tvrfMultiplyConjugateSpectrum (float* srcDst, const float* src, int n) { return entry (tvrfTable().multiplyConjugateSpectrum) (srcDst, src, n); }
// Both buffers and the three float factors are forwarded in table order; the AVX adapter reorders
// them so that scaled comes first.
int tvrfScaleMix (float* srcDst, float* scaled, float scale, float weight, float divisor, int n) { return entry (tvrfTable().scaleMix) (srcDst, scaled, scale, weight, divisor, n); }
int tvrfSumDoubleLanes (const float* src, double* outValue, int n) { return entry (tvrfTable().sumDoubleLanes) (src, outValue, n); }
int tvrfSumSquaresAboveDoubleLanes (const float* src, float floor, double floorTerm, double* outValue, int n) { return entry (tvrfTable().sumSquaresAboveDoubleLanes) (src, floor, floorTerm, outValue, n); }
// Here n counts floats; the AVX level turns it into a byte count and refuses lengths whose bytes
// would not fit an int.
int tvrfCopy (float* dst, const float* src, int n) { return entry (tvrfTable().copy) (dst, src, n); }
int tvrfSquareToComplex (float* dst, const float* src, int n) { return entry (tvrfTable().squareToComplex) (dst, src, n); }
// s and offset are forwarded unchanged; the AVX level passes them ahead of dst.
int tvrfHarmonicProduct (float* dst, const float* s, float offset, int n) { return entry (tvrfTable().harmonicProduct) (dst, s, offset, n); }
// clang-format on
