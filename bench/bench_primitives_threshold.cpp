// Threshold kernels of every level (avx, sse4, sse2) against a plain scalar loop and the
// compiler's auto-vectorized loop (compiled for AVX) of the same rule, at 256, 4096, 65536 and
// 4M elements; the in-place int32 kernel with nothing to change against every block changing
// (both restore their input every iteration, and a copy alone is the baseline); the complex
// kernels with 0 %, 1 % and 100 % of the elements beyond the level.
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/ThresholdKernels_avx.h"
#include "dsp/primitives/sse/ThresholdLevelFloat.h"
#include "dsp/primitives/sse2/ThresholdKernels_sse2.h"
#include "dsp/primitives/sse4/ThresholdKernels_sse4.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Scalar baselines: noinline keeps each a real call behind the std::function like the kernels, and
// no-tree-vectorize keeps GCC from vectorizing the loop.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
// Auto-vectorized baselines: noinline as above, and AVX allowed inside this function only; run
// gates these on the processor having AVX.
#define AUTOVEC __attribute__ ((noinline, target ("avx")))

using I16 = std::int16_t;
using I32 = std::int32_t;
using Body = std::function<void (const void* src, void* dst, int n)>;

// Plain loops over a rule given as an expression of x, each written twice.
#define RULE_PAIR(name, T, expr)                                                        \
    SCALAR void name##Scalar (const void* s, void* d, int n)                           \
    {                                                                                 \
        const T* src = static_cast<const T*> (s);                                      \
        T* dst = static_cast<T*> (d);                                                  \
        for (int i = 0; i < n; ++i)                                                   \
        {                                                                             \
            const T x = src[i];                                                       \
            dst[i] = (expr);                                                          \
        }                                                                             \
    }                                                                                 \
    AUTOVEC void name##Auto (const void* s, void* d, int n)                            \
    {                                                                                 \
        const T* __restrict src = static_cast<const T*> (s);                           \
        T* __restrict dst = static_cast<T*> (d);                                       \
        for (int i = 0; i < n; ++i)                                                   \
        {                                                                             \
            const T x = src[i];                                                       \
            dst[i] = (expr);                                                          \
        }                                                                             \
    }

// The rule constants match the kernel calls in rows (1000 for int16, 5 for int32, 0.5 for float
// and double). The form !(x <= L) also sends NaN to the level. Examples: toLevelF64 maps 0.7 to
// 0.5 and leaves 0.3; greaterAbs clamps into [-L, L]; lessAbs raises the magnitude to at least L
// and keeps the sign, so 0.2 becomes 0.5 and -0.2 becomes -0.5, while int32 0 becomes 5 through
// the x >= 0 branch; lessValue puts a fixed value below the level; twoSided puts one value below
// the low level and another above the high one.
RULE_PAIR (toLevelI16, I16, static_cast<I16> (x > 1000 ? 1000 : x))
RULE_PAIR (toLevelF64, double, ! (x <= 0.5) ? 0.5 : x)
RULE_PAIR (lessToLevelI32, I32, x < 5 ? 5 : x)
RULE_PAIR (greaterAbsI16, I16, static_cast<I16> (x > 1000 ? 1000 : x < -1000 ? -1000 : x))
RULE_PAIR (greaterAbsI32, I32, x > 5 ? 5 : x < -5 ? -5 : x)
RULE_PAIR (greaterAbsF32, float, ! (x <= 0.5f) ? 0.5f : x < -0.5f ? -0.5f : x)
RULE_PAIR (greaterAbsF64, double, ! (x <= 0.5) ? 0.5 : x < -0.5 ? -0.5 : x)
RULE_PAIR (lessAbsI16, I16, static_cast<I16> (x >= 0 ? (x < 1000 ? 1000 : x) : (x > -1000 ? -1000 : x)))
RULE_PAIR (lessAbsI32, I32, x >= 0 ? (x < 5 ? 5 : x) : (x > -5 ? -5 : x))
RULE_PAIR (lessAbsF32, float, std::copysign (std::fabs (x) > 0.5f ? std::fabs (x) : 0.5f, x))
RULE_PAIR (lessAbsF64, double, std::copysign (std::fabs (x) > 0.5 ? std::fabs (x) : 0.5, x))
RULE_PAIR (lessValueF64, double, ! (0.5 <= x) ? 9.0 : x)
RULE_PAIR (lessValueI16, I16, static_cast<I16> (x < 1000 ? -7 : x))
RULE_PAIR (twoSidedF32, float, ! (-0.5f <= x) ? -9.0f : x > 0.5f ? 9.0f : x)
RULE_PAIR (twoSidedF64, double, ! (-0.5 <= x) ? -9.0 : x > 0.5 ? 9.0 : x)
RULE_PAIR (twoSidedI16, I16, static_cast<I16> (x < -1000 ? -100 : x > 1000 ? 100 : x))
RULE_PAIR (twoSidedI32, I32, x < -5 ? -100 : x > 5 ? 100 : x)
RULE_PAIR (levelF32, float, x < 0.5f ? x : 0.5f)

// Complex rules over interleaved pairs.
#define COMPLEX_PAIR(name, T, body)                                                     \
    SCALAR void name##Scalar (const void* s, void* d, int n)                           \
    {                                                                                 \
        const T* src = static_cast<const T*> (s);                                      \
        T* dst = static_cast<T*> (d);                                                  \
        for (int i = 0; i < n; ++i)                                                   \
        {                                                                             \
            const T re = src[2 * i], im = src[2 * i + 1];                              \
            T* out = dst + 2 * i;                                                      \
            body;                                                                     \
        }                                                                             \
    }                                                                                 \
    AUTOVEC void name##Auto (const void* s, void* d, int n)                            \
    {                                                                                 \
        const T* __restrict src = static_cast<const T*> (s);                           \
        T* __restrict dst = static_cast<T*> (d);                                       \
        for (int i = 0; i < n; ++i)                                                   \
        {                                                                             \
            const T re = src[2 * i], im = src[2 * i + 1];                              \
            T* out = dst + 2 * i;                                                      \
            body;                                                                     \
        }                                                                             \
    }

COMPLEX_PAIR (scaleCF32, float, {
    const float m = re * re + im * im;
    const float k = m > 1.0f ? 1.0f / std::sqrt (m) : 1.0f;
    out[0] = re * k;
    out[1] = im * k;
})
COMPLEX_PAIR (scaleCF64, double, {
    const double m = re * re + im * im;
    const double k = m > 1.0 ? std::sqrt (1.0 / m) : 1.0;
    out[0] = re * k;
    out[1] = im * k;
})
COMPLEX_PAIR (scaleCI16, I16, {
    const std::int64_t m = std::int64_t (re) * re + std::int64_t (im) * im;
    if (m > 10000)
    {
        // Squared magnitude against 10000 is magnitude against 100; k scales the pair down to
        // magnitude 100, for example (300, 400): m = 250000, k = sqrt (0.04) = 0.2, giving (60,
        // 80).
        const double k = std::sqrt (10000.0 / static_cast<double> (m));
        // Truncates toward zero on the magnitude, so negative parts are handled like positive
        // ones; the 1.25e-11 added first lets a product that lands a rounding error under a whole
        // number, such as 59.9999999999, truncate to that number.
        out[0] = static_cast<I16> (re < 0 ? -std::trunc (-re * k + 1.25e-11) : std::trunc (re * k + 1.25e-11));
        out[1] = static_cast<I16> (im < 0 ? -std::trunc (-im * k + 1.25e-11) : std::trunc (im * k + 1.25e-11));
    }
    else
    {
        // Pairs within the level are copied unchanged.
        out[0] = re;
        out[1] = im;
    }
})
COMPLEX_PAIR (valueCF32, float, {
    const bool r = ! (re * re + im * im <= 1.0f);
    out[0] = r ? 9.0f : re;
    out[1] = r ? 9.0f : im;
})
COMPLEX_PAIR (valueCF64, double, {
    const bool r = ! (re * re + im * im <= 1.0);
    out[0] = r ? 9.0 : re;
    out[1] = r ? 9.0 : im;
})
COMPLEX_PAIR (valueCI16, I16, {
    const bool r = std::int32_t (re) * re + std::int32_t (im) * im > 10000;
    out[0] = r ? I16 (7) : re;
    out[1] = r ? I16 (7) : im;
})

enum class Data
{
    Mixed,       // real: about half the elements change
    // Used only by the in-place int32 row: x = 1 + t gives int32 values 10..19, all at or above
    // the level 5.
    NoChange,
    // x = -1 - t gives int32 values -10..-19, all below 5, so every element is raised.
    AllChange,
    Complex0,    // complex: 0 %, 1 %, 100 % of the elements beyond the level
    Complex1,
    Complex100
};

// One threshold rule for one element type, with its five timed bodies and the byte and type data
// fill needs.
struct Row
{
    std::string name;
    // Bytes per element; for complex rows a whole pair, so buffers hold n pairs.
    std::size_t elementBytes;
    bool complex;
    char type;  // 'h' int16, 'i' int32, 'f' float, 'd' double
    // Column order is avx, sse4, sse2, scalar, autovec, the index used by run, variantRuns and the
    // variant names in main; an empty avx means that column is never registered.
    Body avx, sse4, sse2, scalar, autovec;
    // When set, run copies src into dst before each call and the bodies work on dst alone.
    bool inPlace = false;
};

// Levels and replacement values are passed to the kernels by pointer, so they live at namespace
// scope; their values are the same ones written into the scalar rules.
const double dl = 0.5, dv = 9.0, dll = -0.5, dlv = -9.0, dgl = 0.5, dgv = 9.0, dcl = 1.0;
const double dcv[2] = { 9.0, 9.0 };
const float fl = 0.5f, fll = -0.5f, flv = -9.0f, fgl = 0.5f, fgv = 9.0f, fcl = 1.0f;
const float fcv[2] = { 9.0f, 9.0f };
// Replacement pair for the complex int16 GreaterValue kernels.
const I16 c16v[2] = { 7, 7 };

// Relies on the lambda parameters being named s, d and n, and expands to the typed source,
// destination and count.
#define D(T) static_cast<const T*> (s), static_cast<T*> (d), n
// Builds a row with avx left empty (filled later by name); call is a C_ macro given the level
// token, so one macro produces both the _sse4 and the _sse2 kernel name, and scalarName picks the
// RULE_PAIR or COMPLEX_PAIR twins.
#define SSE_ROW(name, bytes, cplx, type, call, scalarName)                                                       \
    Row { name, bytes, cplx, type, Body(), [] (const void* s, void* d, int n) { call (sse4); },                   \
          [] (const void* s, void* d, int n) { call (sse2); }, scalarName##Scalar, scalarName##Auto }

std::vector<Row> rows()
{
// Each kernel family takes its arguments in its own order, so each gets a macro that pastes the
// level suffix onto the name.
#define C_TOLEVEL_I16(L) vecThresholdToLevelInt16Kernel_##L (1000, D (I16), 1)
#define C_TOLEVEL_F64(L) vecThresholdToLevelDoubleKernel_##L (&dl, D (double), 1)
#define C_LESSTOLEVEL_I32(L) vecThresholdLessToLevelInt32Kernel_##L (D (I32), 5)
#define C_GABS_I16(L) vecThresholdGreaterAbsInt16Kernel_##L (D (I16), 1000)
#define C_GABS_I32(L) vecThresholdGreaterAbsInt32Kernel_##L (D (I32), 5)
#define C_GABS_F32(L) vecThresholdGreaterAbsFloatKernel_##L (D (float), &fl)
#define C_GABS_F64(L) vecThresholdGreaterAbsDoubleKernel_##L (D (double), &dl)
#define C_LABS_I16(L) vecThresholdLessAbsInt16Kernel_##L (D (I16), 1000)
#define C_LABS_I32(L) vecThresholdLessAbsInt32Kernel_##L (D (I32), 5)
#define C_LABS_F32(L) vecThresholdLessAbsFloatKernel_##L (D (float), &fl)
#define C_LABS_F64(L) vecThresholdLessAbsDoubleKernel_##L (D (double), &dl)
#define C_LVAL_F64(L) vecThresholdLessValueDoubleKernel_##L (D (double), &dl, &dv)
#define C_LVAL_I16(L) vecThresholdLessValueInt16Kernel_##L (D (I16), 1000, -7)
#define C_TWO_F32(L) vecThresholdLessGreaterValueFloatKernel_##L (D (float), &fll, &flv, &fgl, &fgv)
#define C_TWO_F64(L) vecThresholdLessGreaterValueDoubleKernel_##L (D (double), &dll, &dlv, &dgl, &dgv)
#define C_TWO_I16(L) vecThresholdLessGreaterValueInt16Kernel_##L (D (I16), -1000, -100, 1000, 100)
#define C_TWO_I32(L) vecThresholdLessGreaterValueInt32Kernel_##L (D (I32), -5, -100, 5, 100)
// The complex int16 level is passed as 100, the magnitude whose square, 10000, scaleCI16 and
// valueCI16 compare against.
#define C_SCALE_CI16(L) vecThresholdToLevelComplexInt16Kernel_##L (100, D (I16), 1)
#define C_SCALE_CF32(L) vecThresholdToLevelComplexFloatKernel_##L (&fcl, D (float), 1)
#define C_SCALE_CF64(L) vecThresholdToLevelComplexDoubleKernel_##L (&dcl, D (double), 1)
#define C_VAL_CI16(L) vecThresholdGreaterValueComplexInt16Kernel_##L (D (I16), 100, c16v)
#define C_VAL_CF32(L) vecThresholdGreaterValueComplexFloatKernel_##L (D (float), &fcl, fcv)
#define C_VAL_CF64(L) vecThresholdGreaterValueComplexDoubleKernel_##L (D (double), &dcl, dcv)

    std::vector<Row> r {
        SSE_ROW ("ToLevel/int16", 2, false, 'h', C_TOLEVEL_I16, toLevelI16),
        SSE_ROW ("ToLevel/double", 8, false, 'd', C_TOLEVEL_F64, toLevelF64),
        SSE_ROW ("LessToLevel/int32", 4, false, 'i', C_LESSTOLEVEL_I32, lessToLevelI32),
        SSE_ROW ("GreaterAbs/int16", 2, false, 'h', C_GABS_I16, greaterAbsI16),
        SSE_ROW ("GreaterAbs/int32", 4, false, 'i', C_GABS_I32, greaterAbsI32),
        SSE_ROW ("GreaterAbs/float", 4, false, 'f', C_GABS_F32, greaterAbsF32),
        SSE_ROW ("GreaterAbs/double", 8, false, 'd', C_GABS_F64, greaterAbsF64),
        SSE_ROW ("LessAbs/int16", 2, false, 'h', C_LABS_I16, lessAbsI16),
        SSE_ROW ("LessAbs/int32", 4, false, 'i', C_LABS_I32, lessAbsI32),
        SSE_ROW ("LessAbs/float", 4, false, 'f', C_LABS_F32, lessAbsF32),
        SSE_ROW ("LessAbs/double", 8, false, 'd', C_LABS_F64, lessAbsF64),
        SSE_ROW ("LessValue/double", 8, false, 'd', C_LVAL_F64, lessValueF64),
        SSE_ROW ("LessValue/int16", 2, false, 'h', C_LVAL_I16, lessValueI16),
        SSE_ROW ("TwoSided/float", 4, false, 'f', C_TWO_F32, twoSidedF32),
        SSE_ROW ("TwoSided/double", 8, false, 'd', C_TWO_F64, twoSidedF64),
        SSE_ROW ("TwoSided/int16", 2, false, 'h', C_TWO_I16, twoSidedI16),
        SSE_ROW ("TwoSided/int32", 4, false, 'i', C_TWO_I32, twoSidedI32),
        SSE_ROW ("ScaleToLevel/cint16", 4, true, 'h', C_SCALE_CI16, scaleCI16),
        SSE_ROW ("ScaleToLevel/cfloat", 8, true, 'f', C_SCALE_CF32, scaleCF32),
        SSE_ROW ("ScaleToLevel/cdouble", 16, true, 'd', C_SCALE_CF64, scaleCF64),
        SSE_ROW ("GreaterValue/cint16", 4, true, 'h', C_VAL_CI16, valueCI16),
        SSE_ROW ("GreaterValue/cfloat", 8, true, 'f', C_VAL_CF32, valueCF32),
        SSE_ROW ("GreaterValue/cdouble", 16, true, 'd', C_VAL_CF64, valueCF64),
    };
    // The AVX kernels of the same rules (the SSE GreaterAbs float/double have no AVX twin).
    const std::vector<std::pair<const char*, Body>> avx {
        { "ToLevel/int16", [] (const void* s, void* d, int n) { vecThresholdLevelInt16_avx (1000, D (I16), 1); } },
        { "ToLevel/double", [] (const void* s, void* d, int n) { vecThresholdLevelDouble_avx (&dl, D (double), 1); } },
        { "LessToLevel/int32", [] (const void* s, void* d, int n) { vecThresholdLevelLessInt32_avx (D (I32), 5); } },
        { "GreaterAbs/int16", [] (const void* s, void* d, int n) { vecThresholdGreaterAbsInt16_avx (D (I16), 1000); } },
        { "GreaterAbs/int32", [] (const void* s, void* d, int n) { vecThresholdGreaterAbsInt32_avx (D (I32), 5); } },
        { "LessAbs/int16", [] (const void* s, void* d, int n) { vecThresholdLessAbsInt16_avx (D (I16), 1000); } },
        { "LessAbs/int32", [] (const void* s, void* d, int n) { vecThresholdLessAbsInt32_avx (D (I32), 5); } },
        { "LessAbs/float", [] (const void* s, void* d, int n) { vecThresholdLessAbs_avx (D (float), &fl); } },
        { "LessAbs/double", [] (const void* s, void* d, int n) { vecThresholdLessAbsDouble_avx (D (double), &dl); } },
        { "LessValue/double", [] (const void* s, void* d, int n) { vecThresholdLessDouble_avx (D (double), &dl, &dv); } },
        { "LessValue/int16", [] (const void* s, void* d, int n) { vecThresholdLessInt16_avx (D (I16), 1000, -7); } },
        { "TwoSided/float", [] (const void* s, void* d, int n) { vecThresholdLessGreater_avx (D (float), &fll, &flv, &fgl, &fgv); } },
        { "TwoSided/double", [] (const void* s, void* d, int n) { vecThresholdLessGreaterDouble_avx (D (double), &dll, &dlv, &dgl, &dgv); } },
        { "TwoSided/int16", [] (const void* s, void* d, int n) { vecThresholdLessGreaterInt16_avx (D (I16), -1000, -100, 1000, 100); } },
        { "TwoSided/int32", [] (const void* s, void* d, int n) { vecThresholdLessGreaterInt32_avx (D (I32), -5, -100, 5, 100); } },
        { "ScaleToLevel/cint16", [] (const void* s, void* d, int n) { vecThresholdLevelComplexInt16_avx (100, D (I16), 1); } },
        { "ScaleToLevel/cfloat", [] (const void* s, void* d, int n) { vecThresholdLevelComplexFloat_avx (&fcl, D (float), 1); } },
        { "ScaleToLevel/cdouble", [] (const void* s, void* d, int n) { vecThresholdLevelComplexDouble_avx (&dcl, D (double), 1); } },
        { "GreaterValue/cint16", [] (const void* s, void* d, int n) { vecThresholdGreaterComplexInt16_avx (D (I16), 100, c16v); } },
        { "GreaterValue/cfloat", [] (const void* s, void* d, int n) { vecThresholdGreaterComplexFloat_avx (D (float), &fcl, fcv); } },
        { "GreaterValue/cdouble", [] (const void* s, void* d, int n) { vecThresholdGreaterComplexDouble_avx (D (double), &dcl, dcv); } },
    };
    // Attaches an AVX body by exact name match; rows with no match keep an empty avx and main
    // skips their avx column.
    for (Row& row : r)
        for (const auto& a : avx)
            if (row.name == a.first)
                row.avx = a.second;
    // The float level kernel belongs to no level: it stands in every level's column.
    const Body level = [] (const void* s, void* d, int n) { vecThresholdLevelFloat (&fl, D (float), 1); };
    // The same body fills the avx, sse4 and sse2 columns, yet each column is still gated by its
    // own processor check in variantRuns.
    r.push_back (Row { "LevelFloat/float", 4, false, 'f', level, level, level, levelF32Scalar, levelF32Auto });
    // In place, int32, restoring the input before every call.
    const Body less = [] (const void*, void* d, int n) { vecThresholdLessToLevelInt32InPlaceKernel_sse4 (static_cast<I32*> (d), n, 5); };
    // The in-place kernels ignore src and rewrite dst, which run refills from src before every
    // call.
    const Body less2 = [] (const void*, void* d, int n) { vecThresholdLessToLevelInt32InPlaceKernel_sse2 (static_cast<I32*> (d), n, 5); };
    const Body lessAvx = [] (const void*, void* d, int n) { vecThresholdLevelLessInt32InPlace_avx (static_cast<I32*> (d), n, 5); };
    // Does nothing, so its columns time only the memcpy that run does for in-place rows, the
    // baseline to subtract.
    const Body copyOnly = [] (const void*, void*, int) {};
    // avx, sse4 and sse2 get the three kernels; both the scalar and autovec columns are the
    // copy-only baseline, of which main registers one.
    Row inPlace { "LessToLevelInPlace/int32", 4, false, 'i', lessAvx, less, less2, copyOnly, copyOnly };
    inPlace.inPlace = true;
    r.push_back (inPlace);
    return r;
}

// Writes n elements of the row's type into p, laid out as the kernels read them; t spreads the
// elements over [0, 1), for example i = 1 gives 7919 % 1000 = 919, so t = 0.919.
void fill (const Row& row, Data data, unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double> ((i * 7919) % 1000) / 1000.0;  // 0 .. 1
        if (row.complex)
        {
            // Complex1 marks only the elements with i % 100 == 37, one in every hundred.
            bool beyond = data == Data::Complex100 || (data == Data::Complex1 && i % 100 == 37);
            // Level 1 (float, double) or 100 (int16), greater direction.
            const double r = beyond ? 1.5 + t : 0.2 + 0.6 * t;
            // The angle of 6t radians spreads the pairs around the circle, so both signs of both
            // parts occur.
            const double re = r * std::cos (6.0 * t), im = r * std::sin (6.0 * t);
            if (row.type == 'h')
            {
                // Scaling by 100 puts int16 magnitudes near 20..80 within and 150..250 beyond,
                // around the level 100 whose square is 10000.
                const I16 v[2] = { static_cast<I16> (re * 100), static_cast<I16> (im * 100) };
                std::memcpy (p + 4 * i, v, 4);
            }
            else if (row.type == 'f')
            {
                const float v[2] = { static_cast<float> (re), static_cast<float> (im) };
                // A complex float element takes 8 bytes, a complex double 16, matching the
                // elementBytes of those rows.
                std::memcpy (p + 8 * i, v, 8);
            }
            else
            {
                const double v[2] = { re, im };
                std::memcpy (p + 16 * i, v, 16);
            }
            continue;
        }
        double x = 2.0 * t - 1.0;  // -1 .. 1 against levels of +-0.5 (about half change)
        if (data == Data::NoChange)
            x = 1.0 + t;
        else if (data == Data::AllChange)
            x = -1.0 - t;
        switch (row.type)
        {
            // Scaled so about half land beyond each type's level: int16 x * 2000 spans -2000..2000
            // against 1000, int32 x * 10 spans -10..10 against 5, float and double keep x against
            // 0.5; t = 0.919 gives x = 0.838, so 1676, 8 and 0.838.
            case 'h': { const I16 v = static_cast<I16> (x * 2000); std::memcpy (p + 2 * i, &v, 2); break; }
            case 'i': { const I32 v = static_cast<I32> (x * 10); std::memcpy (p + 4 * i, &v, 4); break; }
            case 'f': { const float v = static_cast<float> (x); std::memcpy (p + 4 * i, &v, 4); break; }
            default: { std::memcpy (p + 8 * i, &x, 8); break; }
        }
    }
}

// Maps a column index to the processor feature it is checked against: avx and autovec (built with
// target avx) need AVX, sse4 needs SSE4.1, the sse2 column is checked for SSE3, and scalar always
// runs.
bool variantRuns (int variant)
{
    if (variant == 0 || variant == 4)
        return __builtin_cpu_supports ("avx");
    if (variant == 1)
        return __builtin_cpu_supports ("sse4.1");
    if (variant == 2)
        return __builtin_cpu_supports ("sse3");
    return true;
}

// Times one column of one row on one data set: allocates and fills both buffers, picks the body by
// column index and calls it once per iteration.
void run (benchmark::State& state, const Row& row, int variant, Data data)
{
    if (! variantRuns (variant))
    {
        // Reported in the results instead of executing instructions the processor lacks.
        state.SkipWithError ("not available on this processor");
        return;
    }
    const int n = static_cast<int> (state.range (0));
    const auto bytes = static_cast<std::int32_t> (row.elementBytes * static_cast<std::size_t> (n));
    auto* src = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    auto* dst = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    fill (row, data, src, n);
    std::memset (dst, 0, static_cast<std::size_t> (bytes));  // first touch outside the timing
    // Must stay in the same order as the variants names in main and the indices in variantRuns.
    const Body* bodies[] = { &row.avx, &row.sse4, &row.sse2, &row.scalar, &row.autovec };
    const Body& body = *bodies[variant];
    for (auto _ : state)
    {
        // Restoring the input matters: after one call on AllChange data every element already sits
        // at the level, and later calls would measure the nothing-changes case instead.
        if (row.inPlace)
            std::memcpy (dst, src, static_cast<std::size_t> (bytes));
        body (src, dst, n);
        // Makes the writes to dst count as observable, so the compiler cannot treat the call's
        // stores as dead.
        benchmark::ClobberMemory();
    }
    // Items are elements, or complex pairs on complex rows, per call.
    state.SetItemsProcessed (state.iterations() * n);
    vecAlignedFree (src);
    vecAlignedFree (dst);
}
} // namespace

int main (int argc, char** argv)
{
    // Static because every registered lambda captures a row by reference and runs after main's
    // loop has finished.
    static const std::vector<Row> all = rows();
    const char* variants[] = { "avx", "sse4", "sse2", "scalar", "autovec" };
    for (const Row& row : all)
    {
        // Real rows get one data set with no name suffix; complex and in-place rows replace it
        // with their own.
        std::vector<std::pair<const char*, Data>> datas { { "", Data::Mixed } };
        if (row.complex)
            datas = { { "/beyond0", Data::Complex0 }, { "/beyond1", Data::Complex1 }, { "/beyond100", Data::Complex100 } };
        if (row.inPlace)
            datas = { { "/nothingChanges", Data::NoChange }, { "/everyBlockChanges", Data::AllChange } };
        for (const auto& dd : datas)
            for (int v = 0; v < 5; ++v)
            {
                // A row without an AVX kernel registers no avx benchmark.
                if (v == 0 && ! row.avx)
                    continue;
                // For in-place rows columns 3 and 4 are both named copyOnly, so only column 3 is
                // registered and column 4 is skipped below; names read
                // Threshold/<rule>/<type><data suffix>/<column>.
                const std::string name = "Threshold/" + row.name + dd.first + "/" + (row.inPlace && v >= 3 ? "copyOnly" : variants[v]);
                if (row.inPlace && v == 4)
                    continue;
                const Data data = dd.second;
                // v and data are copied into the lambda, the row is referenced in the static all.
                auto* b = benchmark::RegisterBenchmark (name.c_str(), [&row, v, data] (benchmark::State& s) { run (s, row, v, data); });
                // 4L << 20 is 4194304 elements, the largest of the four sizes.
                for (long n : { 256L, 4096L, 65536L, 4L << 20 })
                    b->Arg (n);
            }
    }
    // Called after all registrations so command-line filters and options apply to them.
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
