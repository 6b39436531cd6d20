/*
 * Builds one table describing the threshold kernels under test and offers lookups over it. Each
 * ThrKernel entry holds a name, the instruction-set level as a string, the rule and element type
 * the scalar reference uses for it, two flags the harness reads as inPlace and elides, and a
 * captureless lambda. The lambda maps a uniform call (source, destination, count, ThrParams) onto
 * the kernel's own argument list. The SSE4 and SSE2 entries come from one macro, so they pair up
 * by rule, type and placement. thresholdKernelRuns decides from the levels to run whether an entry
 * may be called here, and elementBytes and partBytes give the byte sizes used to step through
 * data.
 */
#include "primitives/ThresholdKernels.h"

#include "dsp/primitives/avx/ThresholdKernels_avx.h"
#include "dsp/primitives/sse/ThresholdLevelFloat.h"
#include "dsp/primitives/sse2/ThresholdKernels_sse2.h"
#include "dsp/primitives/sse4/ThresholdKernels_sse4.h"
#include "primitives/PrimitiveLevels.h"

#include <cstdlib>

namespace primtest
{
namespace
{
using I16 = std::int16_t;
using I32 = std::int32_t;

// Views the untyped source as the kernel's element type; complex data is passed as a pointer to
// its parts, two per element.
template <typename T> const T* in (const void* p) { return static_cast<const T*> (p); }
// The writable counterpart, used for destinations and for in-place arrays.
template <typename T> T* out (void* p) { return static_cast<T*> (p); }
// Int16 levels and values go through int16Arg, which decides how the double in ThrParams becomes
// the I32 that the int16 kernels receive.
inline I32 i16 (double v) { return int16Arg (v); }
// Plain conversion, truncating toward zero: the -2147483647.0 - 1 of the parameter sets becomes
// -2147483648 and 2147483647.0 becomes 2147483647.
inline I32 i32 (double v) { return static_cast<I32> (v); }

using R = ThrRule;
using E = ThrElem;

// Declares locals for the float and double arguments of a call.
#define THR_F const float fl = static_cast<float> (p.level), fv = static_cast<float> (p.value), \
                          fgl = static_cast<float> (p.levelGreater), fgv = static_cast<float> (p.valueGreater); \
              const float fc[2] = { fv, static_cast<float> (p.valueIm) }; (void) fl; (void) fv; (void) fgl; (void) fgv; (void) fc
// The double counterpart of THR_F. The kernels take levels and values by pointer, so these are
// copied into locals that live until the lambda returns. dc pairs value and valueIm as the complex
// replacement. The (void) casts silence unused-variable warnings, because each call reads only
// some of the locals.
#define THR_D const double dl = p.level, dv = p.value, dgl = p.levelGreater, dgv = p.valueGreater; \
              const double dc[2] = { dv, p.valueIm }; (void) dl; (void) dv; (void) dgl; (void) dgv; (void) dc
// The complex int16 replacement as real and imaginary int16 parts, converted with static_cast
// rather than through i16.
#define THR_C16 const I16 c16[2] = { static_cast<I16> (p.value), static_cast<I16> (p.valueIm) }
// Wraps a kernel call in a captureless lambda with the uniform signature. The (void) on s covers
// the in-place bodies, which never read the source. n is the element count as the harness passes
// it, with a complex element counting once. In-place kernels receive only d, so the caller must
// put the input into the destination first, as the harness does by copying the data there.
#define THR_CALL(body) [] (const void* s, void* d, I32 n, const ThrParams& p) { (void) s; (void) p; body; }

// The SSE levels' kernels, with their suffix S.
#define THR_SSE_TABLE(S, LEVEL)                                                                                                  \
    { "vecThresholdToLevelInt16Kernel_" #S, LEVEL, R::ToLevel, E::Int16, false, false,                                           \
      THR_CALL (vecThresholdToLevelInt16Kernel_##S (i16 (p.level), in<I16> (s), out<I16> (d), n, p.selector)) },                \
    { "vecThresholdToLevelDoubleKernel_" #S, LEVEL, R::ToLevel, E::Double, false, false,                                         \
      THR_CALL (THR_D; vecThresholdToLevelDoubleKernel_##S (&dl, in<double> (s), out<double> (d), n, p.selector)) },            \
    { "vecThresholdToLevelDoubleInPlaceKernel_" #S, LEVEL, R::ToLevel, E::Double, true, false,                                   \
      THR_CALL (THR_D; vecThresholdToLevelDoubleInPlaceKernel_##S (&dl, out<double> (d), n, p.selector)) },                    \
    { "vecThresholdLessToLevelInt32Kernel_" #S, LEVEL, R::LessToLevel, E::Int32, false, false,                                   \
      THR_CALL (vecThresholdLessToLevelInt32Kernel_##S (in<I32> (s), out<I32> (d), n, i32 (p.level))) },                       \
    { "vecThresholdLessToLevelInt32InPlaceKernel_" #S, LEVEL, R::LessToLevel, E::Int32, true, true,                              \
      THR_CALL (vecThresholdLessToLevelInt32InPlaceKernel_##S (out<I32> (d), n, i32 (p.level))) },                              \
    { "vecThresholdGreaterToLevelInt32Kernel_" #S, LEVEL, R::GreaterToLevel, E::Int32, false, false,                             \
      THR_CALL (vecThresholdGreaterToLevelInt32Kernel_##S (in<I32> (s), out<I32> (d), n, i32 (p.level))) },                    \
    { "vecThresholdGreaterToLevelInt32InPlaceKernel_" #S, LEVEL, R::GreaterToLevel, E::Int32, true, true,                        \
      THR_CALL (vecThresholdGreaterToLevelInt32InPlaceKernel_##S (out<I32> (d), n, i32 (p.level))) },                           \
    { "vecThresholdGreaterAbsInt16Kernel_" #S, LEVEL, R::GreaterAbs, E::Int16, false, false,                                     \
      THR_CALL (vecThresholdGreaterAbsInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level))) },                        \
    { "vecThresholdGreaterAbsInt32Kernel_" #S, LEVEL, R::GreaterAbs, E::Int32, false, false,                                     \
      THR_CALL (vecThresholdGreaterAbsInt32Kernel_##S (in<I32> (s), out<I32> (d), n, i32 (p.level))) },                        \
    { "vecThresholdGreaterAbsFloatKernel_" #S, LEVEL, R::GreaterAbs, E::Float, false, false,                                     \
      THR_CALL (THR_F; vecThresholdGreaterAbsFloatKernel_##S (in<float> (s), out<float> (d), n, &fl)) },                        \
    { "vecThresholdGreaterAbsDoubleKernel_" #S, LEVEL, R::GreaterAbs, E::Double, false, false,                                   \
      THR_CALL (THR_D; vecThresholdGreaterAbsDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl)) },                     \
    { "vecThresholdLessAbsInt16Kernel_" #S, LEVEL, R::LessAbs, E::Int16, false, false,                                           \
      THR_CALL (vecThresholdLessAbsInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level))) },                            \
    { "vecThresholdLessAbsInt32Kernel_" #S, LEVEL, R::LessAbs, E::Int32, false, false,                                           \
      THR_CALL (vecThresholdLessAbsInt32Kernel_##S (in<I32> (s), out<I32> (d), n, i32 (p.level))) },                            \
    { "vecThresholdLessAbsFloatKernel_" #S, LEVEL, R::LessAbs, E::Float, false, false,                                           \
      THR_CALL (THR_F; vecThresholdLessAbsFloatKernel_##S (in<float> (s), out<float> (d), n, &fl)) },                           \
    { "vecThresholdLessAbsDoubleKernel_" #S, LEVEL, R::LessAbs, E::Double, false, false,                                         \
      THR_CALL (THR_D; vecThresholdLessAbsDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl)) },                        \
    { "vecThresholdLessValueDoubleKernel_" #S, LEVEL, R::LessValue, E::Double, false, false,                                     \
      THR_CALL (THR_D; vecThresholdLessValueDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl, &dv)) },                 \
    { "vecThresholdGreaterValueDoubleKernel_" #S, LEVEL, R::GreaterValue, E::Double, false, false,                               \
      THR_CALL (THR_D; vecThresholdGreaterValueDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl, &dv)) },              \
    { "vecThresholdLessValueDoubleInPlaceKernel_" #S, LEVEL, R::LessValue, E::Double, true, false,                               \
      THR_CALL (THR_D; vecThresholdLessValueDoubleInPlaceKernel_##S (out<double> (d), n, &dl, &dv)) },                          \
    { "vecThresholdGreaterValueDoubleInPlaceKernel_" #S, LEVEL, R::GreaterValue, E::Double, true, false,                         \
      THR_CALL (THR_D; vecThresholdGreaterValueDoubleInPlaceKernel_##S (out<double> (d), n, &dl, &dv)) },                       \
    { "vecThresholdLessValueInt16Kernel_" #S, LEVEL, R::LessValue, E::Int16, false, false,                                       \
      THR_CALL (vecThresholdLessValueInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level), i16 (p.value))) },         \
    { "vecThresholdGreaterValueInt16Kernel_" #S, LEVEL, R::GreaterValue, E::Int16, false, false,                                 \
      THR_CALL (vecThresholdGreaterValueInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level), i16 (p.value))) },      \
    { "vecThresholdLessGreaterValueFloatKernel_" #S, LEVEL, R::TwoSided, E::Float, false, false,                                 \
      THR_CALL (THR_F; vecThresholdLessGreaterValueFloatKernel_##S (in<float> (s), out<float> (d), n, &fl, &fv, &fgl, &fgv)) }, \
    { "vecThresholdLessGreaterValueFloatInPlaceKernel_" #S, LEVEL, R::TwoSided, E::Float, true, false,                           \
      THR_CALL (THR_F; vecThresholdLessGreaterValueFloatInPlaceKernel_##S (out<float> (d), n, &fl, &fv, &fgl, &fgv)) },        \
    { "vecThresholdLessGreaterValueDoubleKernel_" #S, LEVEL, R::TwoSided, E::Double, false, false,                               \
      THR_CALL (THR_D; vecThresholdLessGreaterValueDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl, &dv, &dgl, &dgv)) }, \
    { "vecThresholdLessGreaterValueDoubleInPlaceKernel_" #S, LEVEL, R::TwoSided, E::Double, true, false,                         \
      THR_CALL (THR_D; vecThresholdLessGreaterValueDoubleInPlaceKernel_##S (out<double> (d), n, &dl, &dv, &dgl, &dgv)) },     \
    { "vecThresholdLessGreaterValueInt16Kernel_" #S, LEVEL, R::TwoSided, E::Int16, false, false,                                 \
      THR_CALL (vecThresholdLessGreaterValueInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level), i16 (p.value),      \
                                                              i16 (p.levelGreater), i16 (p.valueGreater))) },                   \
    { "vecThresholdLessGreaterValueInt16InPlaceKernel_" #S, LEVEL, R::TwoSided, E::Int16, true, false,                           \
      THR_CALL (vecThresholdLessGreaterValueInt16InPlaceKernel_##S (out<I16> (d), n, i16 (p.level), i16 (p.value),             \
                                                                     i16 (p.levelGreater), i16 (p.valueGreater))) },            \
    { "vecThresholdLessGreaterValueInt32Kernel_" #S, LEVEL, R::TwoSided, E::Int32, false, false,                                 \
      THR_CALL (vecThresholdLessGreaterValueInt32Kernel_##S (in<I32> (s), out<I32> (d), n, i32 (p.level), i32 (p.value),      \
                                                              i32 (p.levelGreater), i32 (p.valueGreater))) },                   \
    { "vecThresholdLessGreaterValueInt32InPlaceKernel_" #S, LEVEL, R::TwoSided, E::Int32, true, true,                            \
      THR_CALL (vecThresholdLessGreaterValueInt32InPlaceKernel_##S (out<I32> (d), n, i32 (p.level), i32 (p.value),             \
                                                                     i32 (p.levelGreater), i32 (p.valueGreater))) },            \
    { "vecThresholdToLevelComplexInt16Kernel_" #S, LEVEL, R::ScaleToLevel, E::ComplexInt16, false, true,                         \
      THR_CALL (vecThresholdToLevelComplexInt16Kernel_##S (i16 (p.level), in<I16> (s), out<I16> (d), n, p.selector)) },       \
    { "vecThresholdToLevelComplexDoubleKernel_" #S, LEVEL, R::ScaleToLevel, E::ComplexDouble, false, true,                       \
      THR_CALL (THR_D; vecThresholdToLevelComplexDoubleKernel_##S (&dl, in<double> (s), out<double> (d), n, p.selector)) },    \
    { "vecThresholdToLevelComplexFloatKernel_" #S, LEVEL, R::ScaleToLevel, E::ComplexFloat, false, false,                        \
      THR_CALL (THR_F; vecThresholdToLevelComplexFloatKernel_##S (&fl, in<float> (s), out<float> (d), n, p.selector)) },       \
    { "vecThresholdToLevelComplexFloatInPlaceKernel_" #S, LEVEL, R::ScaleToLevel, E::ComplexFloat, true, true,                   \
      THR_CALL (THR_F; vecThresholdToLevelComplexFloatInPlaceKernel_##S (&fl, out<float> (d), n, p.selector)) },               \
    { "vecThresholdLessValueComplexInt16Kernel_" #S, LEVEL, R::LessValueComplex, E::ComplexInt16, false, false,                  \
      THR_CALL (THR_C16; vecThresholdLessValueComplexInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level), c16)) },   \
    { "vecThresholdGreaterValueComplexInt16Kernel_" #S, LEVEL, R::GreaterValueComplex, E::ComplexInt16, false, false,            \
      THR_CALL (THR_C16; vecThresholdGreaterValueComplexInt16Kernel_##S (in<I16> (s), out<I16> (d), n, i16 (p.level), c16)) },\
    { "vecThresholdLessValueComplexFloatKernel_" #S, LEVEL, R::LessValueComplex, E::ComplexFloat, false, false,                  \
      THR_CALL (THR_F; vecThresholdLessValueComplexFloatKernel_##S (in<float> (s), out<float> (d), n, &fl, fc)) },             \
    { "vecThresholdGreaterValueComplexFloatKernel_" #S, LEVEL, R::GreaterValueComplex, E::ComplexFloat, false, false,            \
      THR_CALL (THR_F; vecThresholdGreaterValueComplexFloatKernel_##S (in<float> (s), out<float> (d), n, &fl, fc)) },          \
    { "vecThresholdLessValueComplexDoubleKernel_" #S, LEVEL, R::LessValueComplex, E::ComplexDouble, false, false,                \
      THR_CALL (THR_D; vecThresholdLessValueComplexDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl, dc)) },          \
    { "vecThresholdGreaterValueComplexDoubleKernel_" #S, LEVEL, R::GreaterValueComplex, E::ComplexDouble, false, false,          \
      THR_CALL (THR_D; vecThresholdGreaterValueComplexDoubleKernel_##S (in<double> (s), out<double> (d), n, &dl, dc)) },       \
    { "vecThresholdLessValueComplexDoubleInPlaceKernel_" #S, LEVEL, R::LessValueComplex, E::ComplexDouble, true, true,           \
      THR_CALL (THR_D; vecThresholdLessValueComplexDoubleInPlaceKernel_##S (out<double> (d), n, &dl, dc)) },                   \
    { "vecThresholdGreaterValueComplexDoubleInPlaceKernel_" #S, LEVEL, R::GreaterValueComplex, E::ComplexDouble, true, true,     \
      THR_CALL (THR_D; vecThresholdGreaterValueComplexDoubleInPlaceKernel_##S (out<double> (d), n, &dl, dc)) },

// Built once on first use as a function-local static, so the vector and every reference handed out
// from it stay valid until the program exits. The SSE4 list comes first, then the same list for
// SSE2, then the two unsuffixed level-float kernels marked "sse". The AVX kernels come last and
// are written out one by one because their names follow another pattern.
const std::vector<ThrKernel>& table()
{
    // Each entry reads name, level, rule, element type, in-place flag, elides flag, call. Because
    // the SSE4 and SSE2 lines come from one macro, a kernel and its twin get identical argument
    // conversions, so any difference the levels test sees comes from the kernels themselves. The
    // level strings "sse4", "sse2", "sse" and "avx" are what thresholdKernelRuns and the harness
    // match against.
    static const std::vector<ThrKernel> kernels {
        THR_SSE_TABLE (sse4, "sse4")
        THR_SSE_TABLE (sse2, "sse2")

        { "vecThresholdLevelFloat", "sse", R::LevelFloat, E::Float, false, false,
          THR_CALL (THR_F; vecThresholdLevelFloat (&fl, in<float> (s), out<float> (d), n, p.selector)) },
        { "vecThresholdLevelFloatInPlace", "sse", R::LevelFloat, E::Float, true, false,
          THR_CALL (THR_F; vecThresholdLevelFloatInPlace (&fl, out<float> (d), n, p.selector)) },

        { "vecThresholdLevelInt16_avx", "avx", R::ToLevel, E::Int16, false, false,
          THR_CALL (vecThresholdLevelInt16_avx (i16 (p.level), in<I16> (s), out<I16> (d), n, p.selector)) },
        { "vecThresholdLevelDouble_avx", "avx", R::ToLevel, E::Double, false, false,
          THR_CALL (THR_D; vecThresholdLevelDouble_avx (&dl, in<double> (s), out<double> (d), n, p.selector)) },
        { "vecThresholdLevelDoubleInPlace_avx", "avx", R::ToLevel, E::Double, true, false,
          THR_CALL (THR_D; vecThresholdLevelDoubleInPlace_avx (&dl, out<double> (d), n, p.selector)) },
        { "vecThresholdLevelLessInt32InPlace_avx", "avx", R::LessToLevel, E::Int32, true, true,
          THR_CALL (vecThresholdLevelLessInt32InPlace_avx (out<I32> (d), n, i32 (p.level))) },
        { "vecThresholdLevelLessInt32_avx", "avx", R::LessToLevel, E::Int32, false, false,
          THR_CALL (vecThresholdLevelLessInt32_avx (in<I32> (s), out<I32> (d), n, i32 (p.level))) },
        { "vecThresholdLevelGreaterInt32InPlace_avx", "avx", R::GreaterToLevel, E::Int32, true, true,
          THR_CALL (vecThresholdLevelGreaterInt32InPlace_avx (out<I32> (d), n, i32 (p.level))) },
        { "vecThresholdLevelGreaterInt32_avx", "avx", R::GreaterToLevel, E::Int32, false, false,
          THR_CALL (vecThresholdLevelGreaterInt32_avx (in<I32> (s), out<I32> (d), n, i32 (p.level))) },
        { "vecThresholdLessInt16_avx", "avx", R::LessValue, E::Int16, false, false,
          THR_CALL (vecThresholdLessInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level), i16 (p.value))) },
        { "vecThresholdGreaterInt16_avx", "avx", R::GreaterValue, E::Int16, false, false,
          THR_CALL (vecThresholdGreaterInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level), i16 (p.value))) },
        { "vecThresholdLessDouble_avx", "avx", R::LessValue, E::Double, false, false,
          THR_CALL (THR_D; vecThresholdLessDouble_avx (in<double> (s), out<double> (d), n, &dl, &dv)) },
        { "vecThresholdGreaterDouble_avx", "avx", R::GreaterValue, E::Double, false, false,
          THR_CALL (THR_D; vecThresholdGreaterDouble_avx (in<double> (s), out<double> (d), n, &dl, &dv)) },
        { "vecThresholdLessDoubleInPlace_avx", "avx", R::LessValue, E::Double, true, false,
          THR_CALL (THR_D; vecThresholdLessDoubleInPlace_avx (out<double> (d), n, &dl, &dv)) },
        { "vecThresholdGreaterDoubleInPlace_avx", "avx", R::GreaterValue, E::Double, true, false,
          THR_CALL (THR_D; vecThresholdGreaterDoubleInPlace_avx (out<double> (d), n, &dl, &dv)) },
        { "vecThresholdLessGreaterInPlace_avx", "avx", R::TwoSided, E::Float, true, false,
          THR_CALL (THR_F; vecThresholdLessGreaterInPlace_avx (out<float> (d), n, &fl, &fv, &fgl, &fgv)) },
        { "vecThresholdLessGreater_avx", "avx", R::TwoSided, E::Float, false, false,
          THR_CALL (THR_F; vecThresholdLessGreater_avx (in<float> (s), out<float> (d), n, &fl, &fv, &fgl, &fgv)) },
        { "vecThresholdLessGreaterDoubleInPlace_avx", "avx", R::TwoSided, E::Double, true, false,
          THR_CALL (THR_D; vecThresholdLessGreaterDoubleInPlace_avx (out<double> (d), n, &dl, &dv, &dgl, &dgv)) },
        { "vecThresholdLessGreaterDouble_avx", "avx", R::TwoSided, E::Double, false, false,
          THR_CALL (THR_D; vecThresholdLessGreaterDouble_avx (in<double> (s), out<double> (d), n, &dl, &dv, &dgl, &dgv)) },
        { "vecThresholdLessGreaterInt16InPlace_avx", "avx", R::TwoSided, E::Int16, true, false,
          THR_CALL (vecThresholdLessGreaterInt16InPlace_avx (out<I16> (d), n, i16 (p.level), i16 (p.value), i16 (p.levelGreater), i16 (p.valueGreater))) },
        { "vecThresholdLessGreaterInt16_avx", "avx", R::TwoSided, E::Int16, false, false,
          THR_CALL (vecThresholdLessGreaterInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level), i16 (p.value), i16 (p.levelGreater),
                                                      i16 (p.valueGreater))) },
        { "vecThresholdLessGreaterInt32InPlace_avx", "avx", R::TwoSided, E::Int32, true, true,
          THR_CALL (vecThresholdLessGreaterInt32InPlace_avx (out<I32> (d), n, i32 (p.level), i32 (p.value), i32 (p.levelGreater), i32 (p.valueGreater))) },
        { "vecThresholdLessGreaterInt32_avx", "avx", R::TwoSided, E::Int32, false, false,
          THR_CALL (vecThresholdLessGreaterInt32_avx (in<I32> (s), out<I32> (d), n, i32 (p.level), i32 (p.value), i32 (p.levelGreater),
                                                      i32 (p.valueGreater))) },
        { "vecThresholdLessAbs_avx", "avx", R::LessAbs, E::Float, false, false,
          THR_CALL (THR_F; vecThresholdLessAbs_avx (in<float> (s), out<float> (d), n, &fl)) },
        { "vecThresholdLessAbsDouble_avx", "avx", R::LessAbs, E::Double, false, false,
          THR_CALL (THR_D; vecThresholdLessAbsDouble_avx (in<double> (s), out<double> (d), n, &dl)) },
        { "vecThresholdLessAbsInt16_avx", "avx", R::LessAbs, E::Int16, false, false,
          THR_CALL (vecThresholdLessAbsInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level))) },
        { "vecThresholdGreaterAbsInt16_avx", "avx", R::GreaterAbs, E::Int16, false, false,
          THR_CALL (vecThresholdGreaterAbsInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level))) },
        { "vecThresholdLessAbsInt32_avx", "avx", R::LessAbs, E::Int32, false, false,
          THR_CALL (vecThresholdLessAbsInt32_avx (in<I32> (s), out<I32> (d), n, i32 (p.level))) },
        { "vecThresholdGreaterAbsInt32_avx", "avx", R::GreaterAbs, E::Int32, false, false,
          THR_CALL (vecThresholdGreaterAbsInt32_avx (in<I32> (s), out<I32> (d), n, i32 (p.level))) },

        { "vecThresholdLevelComplexInt16_avx", "avx", R::ScaleToLevel, E::ComplexInt16, false, true,
          THR_CALL (vecThresholdLevelComplexInt16_avx (i16 (p.level), in<I16> (s), out<I16> (d), n, p.selector)) },
        { "vecThresholdLevelComplexFloatInPlace_avx", "avx", R::ScaleToLevel, E::ComplexFloat, true, true,
          THR_CALL (THR_F; vecThresholdLevelComplexFloatInPlace_avx (&fl, out<float> (d), n, p.selector)) },
        { "vecThresholdLevelComplexFloat_avx", "avx", R::ScaleToLevel, E::ComplexFloat, false, false,
          THR_CALL (THR_F; vecThresholdLevelComplexFloat_avx (&fl, in<float> (s), out<float> (d), n, p.selector)) },
        { "vecThresholdLevelComplexDouble_avx", "avx", R::ScaleToLevel, E::ComplexDouble, false, true,
          THR_CALL (THR_D; vecThresholdLevelComplexDouble_avx (&dl, in<double> (s), out<double> (d), n, p.selector)) },
        { "vecThresholdLessComplexInt16_avx", "avx", R::LessValueComplex, E::ComplexInt16, false, false,
          THR_CALL (THR_C16; vecThresholdLessComplexInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level), c16)) },
        { "vecThresholdGreaterComplexInt16_avx", "avx", R::GreaterValueComplex, E::ComplexInt16, false, false,
          THR_CALL (THR_C16; vecThresholdGreaterComplexInt16_avx (in<I16> (s), out<I16> (d), n, i16 (p.level), c16)) },
        { "vecThresholdLessComplexFloat_avx", "avx", R::LessValueComplex, E::ComplexFloat, false, false,
          THR_CALL (THR_F; vecThresholdLessComplexFloat_avx (in<float> (s), out<float> (d), n, &fl, fc)) },
        { "vecThresholdGreaterComplexFloat_avx", "avx", R::GreaterValueComplex, E::ComplexFloat, false, false,
          THR_CALL (THR_F; vecThresholdGreaterComplexFloat_avx (in<float> (s), out<float> (d), n, &fl, fc)) },
        { "vecThresholdLessComplexDoubleInPlace_avx", "avx", R::LessValueComplex, E::ComplexDouble, true, true,
          THR_CALL (THR_D; vecThresholdLessComplexDoubleInPlace_avx (out<double> (d), n, &dl, dc)) },
        { "vecThresholdGreaterComplexDoubleInPlace_avx", "avx", R::GreaterValueComplex, E::ComplexDouble, true, true,
          THR_CALL (THR_D; vecThresholdGreaterComplexDoubleInPlace_avx (out<double> (d), n, &dl, dc)) },
        { "vecThresholdLessComplexDouble_avx", "avx", R::LessValueComplex, E::ComplexDouble, false, false,
          THR_CALL (THR_D; vecThresholdLessComplexDouble_avx (in<double> (s), out<double> (d), n, &dl, dc)) },
        { "vecThresholdGreaterComplexDouble_avx", "avx", R::GreaterValueComplex, E::ComplexDouble, false, false,
          THR_CALL (THR_D; vecThresholdGreaterComplexDouble_avx (in<double> (s), out<double> (d), n, &dl, dc)) },
    };
    // Returned by reference to the static, so thresholdKernelNamed can hand out references into
    // it.
    return kernels;
}
} // namespace

// The harness builds its parameterised test names from these entries' names, so each name must be
// unique and consist only of characters googletest accepts in a test name.
const std::vector<ThrKernel>& thresholdKernels() { return table(); }

// Linear search by exact name; a duplicated name would resolve to its first entry.
const ThrKernel& thresholdKernelNamed (const std::string& name)
{
    for (const ThrKernel& k : table())
        if (name == k.name)
            return k;
    // No entry has that name and there is no kernel to return a reference to, so the process stops
    // here instead.
    std::abort();
}

// True when the entry's level is among the levels this run executes; callers skip entries for
// which it is false rather than calling them.
bool thresholdKernelRuns (const ThrKernel& k)
{
    // The unsuffixed kernels need what the SSE2/SSE3 level needs.
    const std::string level = std::string (k.level) == "sse" ? "sse2" : k.level;
    // Compares by name against each PrimLevel that levelsToRun returns, so "sse4", "sse2" and
    // "avx" must match those names exactly.
    for (const PrimLevel* l : levelsToRun())
        if (level == l->name)
            return true;
    // The level is not listed: the harness skips that kernel's test, and the cross-level and
    // read-only-page tests pass over the entry.
    return false;
}

// Bytes per element, with a complex element counting both parts, so ComplexInt16 takes as many
// bytes as Int32. Callers step through raw buffers by i × elementBytes.
std::size_t elementBytes (ThrElem e)
{
    switch (e)
    {
        case ThrElem::Int16: return 2;
        case ThrElem::Int32: return 4;
        case ThrElem::Float: return 4;
        case ThrElem::Double: return 8;
        case ThrElem::ComplexInt16: return 4;
        case ThrElem::ComplexFloat: return 8;
        case ThrElem::ComplexDouble: return 16;
    }
    // Reached only for a value outside the listed enumerators.
    return 0;
}

// Complex types store their real and imaginary parts next to each other.
bool isComplex (ThrElem e) { return e == ThrElem::ComplexInt16 || e == ThrElem::ComplexFloat || e == ThrElem::ComplexDouble; }

// Size of one real or imaginary part, or the whole element for real types: ComplexDouble gives 8
// and Int16 gives 2. The harness uses it as the AVX offset step, so ComplexFloat arrays start at
// multiples of 4 bytes within 32, which gives eight offsets.
std::size_t partBytes (ThrElem e) { return isComplex (e) ? elementBytes (e) / 2 : elementBytes (e); }

} // namespace primtest
