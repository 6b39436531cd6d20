/*
 * Builds the sse4 element-wise arithmetic from the shared body, next to the kernels that both SSE
 * levels declare.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>

// Defined before the include, so the body's names get the _sse4 suffix.
#define PRIM_LEVEL_NS cantorel_sse4
#define PRIM_LEVEL(name) name##_sse4

namespace cantorel_sse4
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse4

#include "dsp/primitives/detail/ElementwiseSse.inl"
