// The toolkit's own implementations of the table's operations (the portable level).
// Straight loops in index order; they check nothing and return 0.
#pragma once

namespace tvrfportable
{
// Declared in the order the SSE levels fill the operation table's slots, except for the FFT create
// and destroy slots: each level fills those from its own class, and they are not declared here.
float* allocFloats (int n);
// Takes the address of the block pointer rather than the pointer itself. The SSE levels install
// this portable entry beside their own allocFloats.
void freeAndClear (float** block);
int zero (float* dst, int n);
int maxIndex (const float* src, float* outValue, int* outIndex, int n);
int minIndex (const float* src, float* outValue, int* outIndex, int n);
int mean (const float* src, float* outValue, int n);
int stdDev (const float* src, float* outValue, int n);
int maxElementwise (float* srcDst, const float* src, int n);
// Every slot puts the destination first. The SSE adapters reorder these arguments for primitives
// that take the source first.
int add (float* srcDst, const float* src, int n);
int addConstant (float* srcDst, float c, int n);
int subtract (float* srcDst, const float* src, int n);
int multiply (float* srcDst, const float* src, int n);
int multiplyConstant (float* srcDst, float c, int n);
int divide (float* srcDst, const float* src, int n);
int addProduct (float* srcDst, const float* src1, const float* src2, int n);
int abs (float* srcDst, int n);
int exp (float* srcDst, int n);
int sqrt (float* srcDst, int n);
// At the SSE levels this is thresholdLess followed by an in-place natural log, so values are
// floored before the log is taken.
int thresholdLessLn (float* srcDst, float level, float value, int n);
int dotProduct (const float* src1, const float* src2, float* outValue, int n);
int dotProductLags (const float* src1, const float* src2, float* outValues, int n, int lags, int step1, int step2, int shrink);
int thresholdLess (float* srcDst, float level, float value, int n);
int thresholdGreater (float* srcDst, float level, float value, int n);
// The SSE levels install this entry and the next two unchanged. The counts here are in floats,
// while addComplex counts complex positions.
int packSpectrum (float* dst, const float* re, const float* im, int numFloats);
int unpackSpectrum (float* re, float* im, const float* src, int numFloats);
int addComplex (float* srcDst, const float* src, int numComplex);
// The SSE adapters pass 2 * n to their primitive, so n here is half the float count.
int multiplySpectrum (float* srcDst, const float* src, int n);
void reserved();
int phaseSpectrum (float* dst, const float* src, int n);
int addProductSpectrum (float* acc, const float* a, const float* b, int n);
int magnitudeSpectrum (float* dst, const float* src, int n);
int conjugateSpectrum (float* srcDst, int numFloats);
int wrapPhase (float* dst, const float* src, int n);
int sinCos (float* sinDst, float* cosDst, const float* src, int n);
int multiplyConjugateSpectrum (float* srcDst, const float* src, int n);
int scaleMix (float* srcDst, float* scaled, float scale, float weight, float divisor, int n);
int sumDoubleLanes (const float* src, double* outValue, int n);
int sumSquaresAboveDoubleLanes (const float* src, float floor, double floorTerm, double* outValue, int n);
int copy (float* dst, const float* src, int n);
int squareToComplex (float* dst, const float* src, int n);
int harmonicProduct (float* dst, const float* s, float offset, int n);
} // namespace tvrfportable
