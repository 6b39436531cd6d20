// The two paths of the AVX sine and cosine, bare: no checks.
#pragma once

#include <cstdint>

// Eight elements by the fast path (|x| <= 10000 or NaN).
void vecSinCosFastBlock_avx (const float* src, float* sinDst, float* cosDst);
// One finite element by the large-argument path.
void vecSinCosLargeKernel_avx (float x, float* sinX, float* cosX);
