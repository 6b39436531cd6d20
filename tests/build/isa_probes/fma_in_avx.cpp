// Compiled with the AVX flags: an FMA smuggled in through a target attribute.
#include <immintrin.h>
__attribute__ ((target ("avx,fma"))) void probeFma (float* d, const float* a, const float* b)
{
    __m256 x = _mm256_loadu_ps (a);
    _mm256_storeu_ps (d, _mm256_fmadd_ps (x, _mm256_loadu_ps (b), x));
}
