// Compiled with the SSE2/SSE3 flags and using only SSE3: must pass the check.
#include <pmmintrin.h>
void probeHadd (float* d, const float* a, const float* b)
{
    _mm_storeu_ps (d, _mm_hadd_ps (_mm_loadu_ps (a), _mm_loadu_ps (b)));
}
