// The DSP toolkit's front: processor-level selection, the aligned allocator and the
// operation table that the analysis components call. Callers never name a processor level;
// they call the entries below, which forward to whatever level is installed.
#pragma once

#include <cstdint>

class CtvrfFFT_If;
class CtvrfCcf_If;

// Error codes of the DSP components.
enum : int
{
    tvrfOk = 0,
    tvrfErrOutOfMemory = 1000001,
    tvrfErrWrongState = 5000002,
    tvrfErrBadArgument = 5000003,
    tvrfErrSampleRateTooLow = 5000004
};

// Processor levels, as recorded in the table.
enum : int
{
    tvrfLevelUnset = -1,
    tvrfLevelPortable = 0,
    tvrfLevelSSE2 = 3,
    tvrfLevelSSE3 = 4,
    tvrfLevelSSE42 = 5,
    tvrfLevelAVX = 6
};

// Bits of the feature mask from tvrfDetectProcessor.
enum : int
{
    tvrfFeatureSSE = 1,
    tvrfFeatureSSE2 = 2,
    tvrfFeatureSSE3 = 4,
    tvrfFeatureSSE42 = 8,
    tvrfFeatureAVX = 16
};

// Installs the best level available up to the request (negative: the best there is).
// Thread-safe; a request that resolves to the level already installed changes nothing.
void tvrfSelectProcessorLevel (int level);

// The processor's feature mask (bits above).
int tvrfDetectProcessor();

// The level the table holds now; tvrfLevelUnset before the first selection.
int tvrfGetInstalledLevel();

// Aligned allocation for the toolkit and its users. alignment must be a power of two;
// a size below 1 or a failed allocation gives null. tvrfReallocate keeps the contents up to
// the smaller size and, on failure, leaves the old block alone. tvrfFree ignores null.
void* tvrfAllocate (int bytes, int alignment);
void* tvrfReallocate (void* block, int bytes, int alignment);
void tvrfFree (void* block);

// ---- The operation table ------------------------------------------------------------------
// Arrays changed in place come first, the length last. Processor-level entries return the
// status of the primitive they call; the portable ones return 0.
// Packed real spectrum of N floats: [0] DC, [1] Nyquist, then (re, im) of bins 1..N/2-1.

float* tvrfAllocFloats (int n);                                                     //  0
void tvrfFreeAndClear (float** block);                                              //  1
int tvrfZero (float* dst, int n);                                                   //  2
int tvrfMaxIndex (const float* src, float* outValue, int* outIndex, int n);         //  3
int tvrfMinIndex (const float* src, float* outValue, int* outIndex, int n);         //  4
int tvrfMean (const float* src, float* outValue, int n);                            //  5
int tvrfStdDev (const float* src, float* outValue, int n);                          //  6
int tvrfMaxElementwise (float* srcDst, const float* src, int n);                    //  7
int tvrfAdd (float* srcDst, const float* src, int n);                               //  8
int tvrfAddConstant (float* srcDst, float c, int n);                                //  9
int tvrfSubtract (float* srcDst, const float* src, int n);                          // 10
int tvrfMultiply (float* srcDst, const float* src, int n);                          // 11
int tvrfMultiplyConstant (float* srcDst, float c, int n);                           // 12
int tvrfDivide (float* srcDst, const float* src, int n);                            // 13
int tvrfAddProduct (float* srcDst, const float* src1, const float* src2, int n);    // 14
int tvrfAbs (float* srcDst, int n);                                                 // 15
int tvrfExp (float* srcDst, int n);                                                 // 16
int tvrfSqrt (float* srcDst, int n);                                                // 17
int tvrfThresholdLessLn (float* srcDst, float level, float value, int n);           // 18
int tvrfDotProduct (const float* src1, const float* src2, float* outValue, int n);  // 19
// Entry 19 at lags j = 0 .. lags-1 in one call: outValues[j] is, bitwise, the dot product of
// src1 + j*step1 and src2 + j*step2 over n - j*shrink values, as entry 19 gives it.
int tvrfDotProductLags (const float* src1, const float* src2, float* outValues, int n, int lags, int step1,
                        int step2, int shrink);
int tvrfThresholdLess (float* srcDst, float level, float value, int n);             // 20
int tvrfThresholdGreater (float* srcDst, float level, float value, int n);          // 21
int tvrfPackSpectrum (float* dst, const float* re, const float* im, int numFloats);  // 22
int tvrfUnpackSpectrum (float* re, float* im, const float* src, int numFloats);     // 23
int tvrfAddComplex (float* srcDst, const float* src, int numComplex);               // 24
int tvrfMultiplySpectrum (float* srcDst, const float* src, int n);                  // 25
void tvrfReserved();                                                                // 26
int tvrfPhaseSpectrum (float* dst, const float* src, int n);                        // 27
int tvrfAddProductSpectrum (float* acc, const float* a, const float* b, int n);     // 28
int tvrfMagnitudeSpectrum (float* dst, const float* src, int n);                    // 29
int tvrfConjugateSpectrum (float* srcDst, int numFloats);                           // 30
int tvrfWrapPhase (float* dst, const float* src, int n);                            // 31
int tvrfSinCos (float* sinDst, float* cosDst, const float* src, int n);             // 32
int tvrfCreateFFT (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType); // 33
int tvrfDestroyFFT (CtvrfFFT_If** handle);                                          // 34
int tvrfCreateCcf (CtvrfCcf_If** handle, int maxLength, int normalise);             // 35
int tvrfDestroyCcf (CtvrfCcf_If** handle);                                          // 36

// Past the numbered table, for the toolkit's own components.
// srcDst = srcDst * conj(src) as packed spectra of n complex places (as entry 25), src left
// alone; bit for bit what tvrfConjugateSpectrum on src and then tvrfMultiplySpectrum give.
int tvrfMultiplyConjugateSpectrum (float* srcDst, const float* src, int n);
// scaled[i] *= scale, then srcDst[i] = weight * scaled[i] + srcDst[i] / divisor, for i < n;
// bit for bit tvrfMultiplyConstant on scaled followed by that loop. No overlap.
int tvrfScaleMix (float* srcDst, float* scaled, float scale, float weight, float divisor, int n);
// The sum of src[0 .. n-1] in double through eight running sums (value i to sum i mod 8,
// combined as ((s0 + s4) + (s2 + s6)) + ((s1 + s5) + (s3 + s7))), the same bits at every level.
int tvrfSumDoubleLanes (const float* src, double* outValue, int n);
// As tvrfSumDoubleLanes over the terms: the square of src[i] in double where src[i] > floor,
// else floorTerm.
int tvrfSumSquaresAboveDoubleLanes (const float* src, float floor, double floorTerm, double* outValue, int n);
// dst[i] = src[i] for i < n; the arrays must not overlap.
int tvrfCopy (float* dst, const float* src, int n);
// dst[2i] = src[i] * src[i], dst[2i + 1] = 0 for i < n: squares as complex values (a packed
// spectrum's DC and Nyquist become the first square and 0). No overlap.
int tvrfSquareToComplex (float* dst, const float* src, int n);
// dst[m] = ((2 s[m]) * ((s[2m] + offset) / 2)) * ((s[3m] + offset) / 3) for m < n, each
// operation rounded in that order, s[2m] taken as 0 from m = n / 2 on and s[3m] from m = n / 3
// on; only s[0 .. n-1] is read. No overlap.
int tvrfHarmonicProduct (float* dst, const float* s, float offset, int n);
