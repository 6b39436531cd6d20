// The codelets of both SSE levels and their two tables. The members of the SSE2/SSE3 table
// that carry the _sse2 suffix compute exactly what their _sse4 twins compute (the same body,
// SSE and SSE2 instructions only), so both levels give the same bits for orders 0 to 6.
#pragma once

#include "dsp/primitives/FftCodelets.h"

// Forward slots 0 to 23, then inverse slots 24 to 47.
extern const FftCodelet fftCodeletTable_sse4[2 * kFftCodeletSlots];
// Laid out like the sse4 table: in each half, slots 0 to 5 are real orders 0 to 5, 6 to 11 their
// scaled forms, 12 to 17 complex orders 0 to 5 and 18 to 23 their scaled forms.
extern const FftCodelet fftCodeletTable_sse2[2 * kFftCodeletSlots];

// Members of orders 0 to 2 that both tables hold.
void fftRealCodelet1_sse (const float* src, float* dst);
// 4 real points to the packed spectrum X0, X2, Re X1, Im X1: 1, 2, 3, 4 gives 10, -2, -2, 2.
void fftRealForwardCodelet2_sse (const float* src, float* dst);
// Packed 4-point spectrum to 4 times the signal; src and dst may be the same array.
void fftRealInverseCodelet2_sse (const float* src, float* dst);
// One real value times scale, used in both directions.
void fftRealScaledCodelet0_sse (const float* src, float* dst, float scale);
void fftRealScaledCodelet1_sse (const float* src, float* dst, float scale);
void fftRealForwardScaledCodelet2_sse (const float* src, float* dst, float scale);
void fftRealInverseScaledCodelet2_sse (const float* src, float* dst, float scale);
// 2 interleaved complex points to x0 + x1, x0 - x1; forward and inverse are the same sums.
void fftComplexCodelet1_sse (const float* src, float* dst);
// One complex value times scale.
void fftComplexScaledCodelet0_sse (const float* src, float* dst, float scale);
void fftComplexScaledCodelet1_sse (const float* src, float* dst, float scale);

// The level's own members of the higher orders.
#define FFT_CODELET_LEVEL_DECLARATIONS(L)                                                           \
    void fftRealForwardCodelet3_##L (const float*, float*);                                         \
    void fftRealForwardCodelet4_##L (const float*, float*);                                         \
    void fftRealForwardCodelet5_##L (const float*, float*);                                         \
    void fftRealInverseCodelet3_##L (const float*, float*);                                         \
    void fftRealInverseCodelet4_##L (const float*, float*);                                         \
    void fftRealInverseCodelet5_##L (const float*, float*);                                         \
    void fftRealForwardScaledCodelet3_##L (const float*, float*, float);                            \
    void fftRealForwardScaledCodelet4_##L (const float*, float*, float);                            \
    void fftRealForwardScaledCodelet5_##L (const float*, float*, float);                            \
    void fftRealInverseScaledCodelet3_##L (const float*, float*, float);                            \
    void fftRealInverseScaledCodelet4_##L (const float*, float*, float);                            \
    void fftRealInverseScaledCodelet5_##L (const float*, float*, float);                            \
    void fftComplexForwardCodelet2_##L (const float*, float*);                                      \
    void fftComplexForwardCodelet3_##L (const float*, float*);                                      \
    void fftComplexForwardCodelet4_##L (const float*, float*);                                      \
    void fftComplexForwardCodelet5_##L (const float*, float*);                                      \
    void fftComplexInverseCodelet2_##L (const float*, float*);                                      \
    void fftComplexInverseCodelet3_##L (const float*, float*);                                      \
    void fftComplexInverseCodelet4_##L (const float*, float*);                                      \
    void fftComplexInverseCodelet5_##L (const float*, float*);                                      \
    void fftComplexForwardScaledCodelet2_##L (const float*, float*, float);                         \
    void fftComplexForwardScaledCodelet3_##L (const float*, float*, float);                         \
    void fftComplexForwardScaledCodelet4_##L (const float*, float*, float);                         \
    void fftComplexForwardScaledCodelet5_##L (const float*, float*, float);                         \
    void fftComplexInverseScaledCodelet2_##L (const float*, float*, float);                         \
    void fftComplexInverseScaledCodelet3_##L (const float*, float*, float);                         \
    void fftComplexInverseScaledCodelet4_##L (const float*, float*, float);                         \
    void fftComplexInverseScaledCodelet5_##L (const float*, float*, float);

// Declares for each level the 28 members that the matching macro of FftCodelets_sse.cpp defines;
// the trailing float of a scaled member is its scale.
FFT_CODELET_LEVEL_DECLARATIONS (sse4)
FFT_CODELET_LEVEL_DECLARATIONS (sse2)
#undef FFT_CODELET_LEVEL_DECLARATIONS
