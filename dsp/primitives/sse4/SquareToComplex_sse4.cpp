/*
 * Instantiates the shared square-to-complex body for the sse4 level, with the common SSE helpers
 * kept file-local in an anonymous namespace.
 */
#include "dsp/primitives/VectorSquareToComplex.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse4
#define PRIM_LEVEL(name) name##_sse4

namespace cantorel_sse4
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse4

#include "dsp/primitives/detail/SquareToComplexSse.inl"
