/*
 * Builds the sse2 level's elementwise arithmetic from shared bodies: the macros set the level's
 * namespace and a _sse2 name suffix before the inline files are included, and the common helpers
 * are included privately inside that namespace.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse.h"
#include "dsp/primitives/sse2/ArithmeticKernels_sse2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>

#define PRIM_LEVEL_NS cantorel_sse2
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse2

#include "dsp/primitives/detail/ElementwiseSse.inl"
