// Compiled with the SSE2/SSE3 flags: an SSE4.1 blend smuggled in through a target attribute.
#include <immintrin.h>
__attribute__ ((target ("sse4.1"))) void probeBlend (float* d, const float* a, const float* b)
{
    _mm_storeu_ps (d, _mm_blend_ps (_mm_loadu_ps (a), _mm_loadu_ps (b), 5));
}
