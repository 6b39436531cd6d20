// Compiled with the SSE4.2 flags: an AVX body smuggled in through a target attribute.
#include <immintrin.h>
__attribute__ ((target ("avx"))) void probeAddAvx (float* d, const float* a, const float* b)
{
    _mm256_storeu_ps (d, _mm256_add_ps (_mm256_loadu_ps (a), _mm256_loadu_ps (b)));
}
