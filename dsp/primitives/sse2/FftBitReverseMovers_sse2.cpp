// Bit-reversal movers of the sse2 level, over the body every level shares.
#include "dsp/primitives/sse2/FftBitReverseMovers_sse2.h"

#include <cstring>
#include <immintrin.h>

#define CANTOREL_MOVERS_NAMESPACE fft_movers_sse2
#define CANTOREL_MOVERS_NAME(name) name##_sse2
#include "dsp/primitives/detail/FftBitReverseMoversSse.inl"
