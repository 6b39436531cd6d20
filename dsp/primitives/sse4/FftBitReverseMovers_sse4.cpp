// Bit-reversal movers of the sse4 level, over the body every level shares.
#include "dsp/primitives/sse4/FftBitReverseMovers_sse4.h"

#include <cstring>
#include <immintrin.h>

#define CANTOREL_MOVERS_NAMESPACE fft_movers_sse4
#define CANTOREL_MOVERS_NAME(name) name##_sse4
#include "dsp/primitives/detail/FftBitReverseMoversSse.inl"
