#include "dsp/analysis/sse/TvrfKernels_sse.h"

#include <climits>
#include <emmintrin.h>

namespace tvrfsse
{
int conjugateSpectrum (float* srcDst, int numFloats)
{
    // Bins 1 on start at float 2: their imaginary parts sit at the odd places, so four floats
    // at a time take a fixed pattern of sign flips.
    const __m128 oddSigns = _mm_castsi128_ps (_mm_set_epi32 (INT_MIN, 0, INT_MIN, 0));
    int i = 2;
    for (; i + 4 <= numFloats; i += 4)
        _mm_storeu_ps (srcDst + i, _mm_xor_ps (_mm_loadu_ps (srcDst + i), oddSigns));
    for (i += 1; i < numFloats; i += 2)
        srcDst[i] = -srcDst[i];
    return 0;
}
} // namespace tvrfsse
