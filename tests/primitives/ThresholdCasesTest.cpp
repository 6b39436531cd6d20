// Named cases of the threshold rules, each run through every kernel of its rule and element
// type at every level: the selectors, ties, NaNs, signed zeros, the int16 extremes, the
// complex int16 repair in double precision, zero elements, levels of zero, and elements whose
// squared magnitude overflows or is subnormal.
#include "primitives/ThresholdKernels.h"
#include "primitives/ThresholdReference.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedBuffer;

namespace
{
using R = ThrRule;
using E = ThrElem;

// A quiet NaN. Cases negate it for -nan, which changes only the sign bit.
const double nan = std::numeric_limits<double>::quiet_NaN();

// One named case: a rule and element type, its parameters, the input parts, and the parts expected
// after the kernel runs.
struct ThrCase
{
    const char* what;
    R rule;
    E elem;
    ThrParams p;
    std::vector<double> in;   // parts: one per real element, two per complex element
    std::vector<double> out;
    double tolerance = 0;     // absolute, for elements that change; 0: bit for bit
    // Set for cases whose expectation holds only for the SSE levels; kernels whose level is "avx"
    // skip them.
    bool sseOnly = false;
};

// Parameters for the one-level rules. Any field not named here keeps the ThrParams default.
ThrParams lv (double level, std::int32_t selector = 0, double value = 0, double valueIm = 0)
{
    ThrParams p;
    p.level = level;
    p.selector = selector;
    p.value = value;
    p.valueIm = valueIm;
    return p;
}

// Parameters for the two-sided rule: the lower level and its value, then the upper level and its
// value.
ThrParams two (double ll, double lvv, double gl, double gv)
{
    ThrParams p;
    p.level = ll;
    p.value = lvv;
    p.levelGreater = gl;
    p.valueGreater = gv;
    return p;
}

// Converts each part with static_cast to the element type and appends its bytes. Inputs and
// expectations take the same path, so a float case compares float-rounded values; 0.7, for
// example, becomes the nearest float on both sides.
std::vector<unsigned char> bytesOf (E e, const std::vector<double>& parts)
{
    std::vector<unsigned char> b;
    // Generic over the part type: sizeof v picks 2, 4 or 8 bytes.
    const auto add = [&b] (auto v) {
        const std::size_t at = b.size();
        b.resize (at + sizeof v);
        std::memcpy (b.data() + at, &v, sizeof v);
    };
    for (double v : parts)
        switch (e)
        {
            case E::Int16:
            case E::ComplexInt16: add (static_cast<std::int16_t> (v)); break;
            case E::Int32: add (static_cast<std::int32_t> (v)); break;
            case E::Float:
            case E::ComplexFloat: add (static_cast<float> (v)); break;
            case E::Double:
            case E::ComplexDouble: add (v); break;
        }
    return b;
}

// Reads part i by memcpy, so the offset buffers need no alignment. The value is widened to double
// for comparison and printing.
double partAt (E e, const unsigned char* b, std::size_t i)
{
    switch (e)
    {
        case E::Int16:
        case E::ComplexInt16: { std::int16_t v; std::memcpy (&v, b + 2 * i, 2); return v; }
        case E::Int32: { std::int32_t v; std::memcpy (&v, b + 4 * i, 4); return v; }
        case E::Float:
        case E::ComplexFloat: { float v; std::memcpy (&v, b + 4 * i, 4); return v; }
        default: { double v; std::memcpy (&v, b + 8 * i, 8); return v; }
    }
}

// Nine significant digits separate any two distinct floats in failure messages.
std::string partsText (E e, const unsigned char* b, std::size_t parts)
{
    std::ostringstream s;
    s.precision (9);
    for (std::size_t i = 0; i < parts; ++i)
        s << (i ? " " : "") << partAt (e, b, i);
    return s.str();
}

// Built once on first use; bound is captured only by that first construction.
const std::vector<ThrCase>& cases()
{
    const double bound = complexFloatScaleBound();
    // In these expectations, ScaleToLevel on int16 rounds greater cases toward zero: (-32768,
    // -32768) at level 100 scales to -70.71 and gives -70. Less cases round away from zero: (1, 1)
    // at level 2 scales to 1.414 and gives 2. Either way the result lands on the intended side of
    // the level. The "m = 2^31" cases have a squared magnitude of 2 · 32768² = 2^31, one past
    // int32's maximum. The "m overflows" and "m subnormal" cases square past double's or float's
    // range: 3e200² overflows double and 3e-21² is below float's smallest normal.
    static const std::vector<ThrCase> all {
        // Real data
        { "float level, greater", R::LevelFloat, E::Float, lv (0.5, 1), { 0.7, 0.3, nan, 0.5 }, { 0.5, 0.3, 0.5, 0.5 } },
        { "float level, less", R::LevelFloat, E::Float, lv (0.5, 0), { 0.3, 0.7, nan }, { 0.5, 0.7, 0.5 } },
        { "float level, selector 2 is less", R::LevelFloat, E::Float, lv (0.5, 2), { 0.3, 0.7 }, { 0.5, 0.7 } },
        { "float level, -0 at +0 takes the level's bits", R::LevelFloat, E::Float, lv (0.0, 1), { -0.0 }, { 0.0 } },
        { "float level, -0 at +0 takes the level's bits (less)", R::LevelFloat, E::Float, lv (0.0, 0), { -0.0 }, { 0.0 } },
        { "double to level: ties keep their bits, NaN becomes the level", R::ToLevel, E::Double, lv (0.0, 1), { -0.0, 0.0, nan, 1 }, { -0.0, 0.0, 0.0, 0.0 } },
        { "double to level, less", R::ToLevel, E::Double, lv (0.5, 0), { 0.3, 0.5, 0.7, nan }, { 0.5, 0.5, 0.7, 0.5 } },
        { "int16 greater to level -32768", R::ToLevel, E::Int16, lv (-32768, 1), { 5, -32768, 32767, 0 }, { -32768, -32768, -32768, -32768 } },
        { "int16 to level, selector -1 is greater", R::ToLevel, E::Int16, lv (10, -1), { 9, 10, 11 }, { 9, 10, 10 } },
        { "int32 less to level", R::LessToLevel, E::Int32, lv (-5), { -6, -5, 4, -2147483648.0 }, { -5, -5, 4, -5 } },
        { "int32 greater to level", R::GreaterToLevel, E::Int32, lv (-5), { -6, -5, 4, 2147483647.0 }, { -6, -5, -5, -5 } },
        { "int16 raise level 5", R::LessAbs, E::Int16, lv (5), { 0, -3, -7, 7, 5, -5 }, { 5, -5, -7, 7, 5, -5 } },
        { "int32 raise level 5", R::LessAbs, E::Int32, lv (5), { 0, -3, -7, 7, -2147483648.0 }, { 5, -5, -7, 7, -2147483648.0 } },
        { "float raise level 5", R::LessAbs, E::Float, lv (5), { -0.0, 0.0, -3, 7, -7, nan, -nan }, { -5, 5, -5, 7, -7, 5, -5 } },
        { "double raise level 5", R::LessAbs, E::Double, lv (5), { -0.0, 0.0, -3, 7, -7, nan }, { -5, 5, -5, 7, -7, 5 } },
        { "int16 raise level 1000", R::LessAbs, E::Int16, lv (1000), { -1, 0, 999, 1000, -1000, -32768 }, { -1000, 1000, 1000, 1000, -1000, -32768 } },
        { "int16 raise level 0 changes nothing", R::LessAbs, E::Int16, lv (0), { -3, 0, 5, -32768, 32767 }, { -3, 0, 5, -32768, 32767 } },
        { "int32 raise level 0 changes nothing", R::LessAbs, E::Int32, lv (0), { -3, 0, 5 }, { -3, 0, 5 } },
        { "float raise level 0 changes nothing", R::LessAbs, E::Float, lv (0), { -0.0, 3, -2 }, { -0.0, 3, -2 } },
        { "int16 clip level 32767", R::GreaterAbs, E::Int16, lv (32767), { -32768, 32767, 0 }, { -32767, 32767, 0 } },
        { "int32 clip level 5", R::GreaterAbs, E::Int32, lv (5), { 7, -9, 3, -5 }, { 5, -5, 3, -5 } },
        { "int16 clip level 0 zeroes", R::GreaterAbs, E::Int16, lv (0), { 7, -9 }, { 0, 0 } },
        { "float clip: NaN becomes +level", R::GreaterAbs, E::Float, lv (0.5), { nan, -nan, 0.7, -0.7, -0.5 }, { 0.5, 0.5, 0.5, -0.5, -0.5 } },
        { "double clip: NaN becomes +level", R::GreaterAbs, E::Double, lv (0.5), { nan, 0.7, -0.7, 0.2 }, { 0.5, 0.5, -0.5, 0.2 } },
        { "double value, less: NaN becomes the value", R::LessValue, E::Double, lv (0.5, 0, 9), { nan, 0.4, 0.5 }, { 9, 9, 0.5 } },
        { "double value, greater: NaN stays", R::GreaterValue, E::Double, lv (0.5, 0, 9), { nan, 0.6, 0.5 }, { nan, 9, 0.5 } },
        { "int16 value, less level 0 value -1", R::LessValue, E::Int16, lv (0, 0, -1), { -5, -32768, 0, 7 }, { -1, -1, 0, 7 } },
        { "int16 value, greater", R::GreaterValue, E::Int16, lv (100, 0, -3), { 101, 100, 32767 }, { -3, 100, -3 } },
        { "int32 two-sided", R::TwoSided, E::Int32, two (-10, -100, 10, 100), { -11, -10, 10, 11 }, { -100, -10, 10, 100 } },
        { "int16 two-sided", R::TwoSided, E::Int16, two (-10, -100, 10, 100), { -11, -10, 10, 11 }, { -100, -10, 10, 100 } },
        { "float two-sided: NaN becomes the lower value", R::TwoSided, E::Float, two (-0.5, -9, 0.5, 9), { nan, -0.6, 0.6, 0.5 }, { -9, -9, 9, 0.5 } },
        { "double two-sided: NaN becomes the lower value", R::TwoSided, E::Double, two (-0.5, -9, 0.5, 9), { nan, -0.5, 0.6 }, { -9, -0.5, 9 } },
        { "int16 two-sided at one level", R::TwoSided, E::Int16, two (3, -1, 3, 1), { 2, 4, 3 }, { -1, 1, 3 } },
        { "float two-sided at one level", R::TwoSided, E::Float, two (3, -1, 3, 1), { 2, 4, 3 }, { -1, 1, 3 } },

        // Complex int16 scaled to the level
        { "cint16 greater level 4", R::ScaleToLevel, E::ComplexInt16, lv (4, 1), { 3, 4, -3, 4 }, { 2, 3, -2, 3 } },
        { "cint16 greater level 5", R::ScaleToLevel, E::ComplexInt16, lv (5, 1), { 6, 8, -6, 8, 100, 0, 3, 4 }, { 3, 4, -3, 4, 5, 0, 3, 4 } },
        { "cint16 greater level 100, m = 2^31", R::ScaleToLevel, E::ComplexInt16, lv (100, 1), { -32768, -32768 }, { -70, -70 } },
        { "cint16 greater level 32767, m = 2^31", R::ScaleToLevel, E::ComplexInt16, lv (32767, 1), { -32768, -32768 }, { -23169, -23169 } },
        { "cint16 less level 2", R::ScaleToLevel, E::ComplexInt16, lv (2, 0), { 1, 1 }, { 2, 2 } },
        { "cint16 less level 5", R::ScaleToLevel, E::ComplexInt16, lv (5, 0), { 3, 0, 0, 0, 1, 1, 3, 4 }, { 5, 0, 5, 0, 4, 4, 3, 4 } },
        { "cint16 less level -32768 saturates", R::ScaleToLevel, E::ComplexInt16, lv (-32768, 0), { 1, 0 }, { 32767, 0 }, 0, true },
        { "cint16 less level 0 keeps m = 2^31", R::ScaleToLevel, E::ComplexInt16, lv (0, 0), { -32768, -32768, 3, 4 }, { -32768, -32768, 3, 4 } },
        { "cint16 greater level 0 zeroes", R::ScaleToLevel, E::ComplexInt16, lv (0, 1), { -32768, -32768, 0, 0, -1, 2 }, { 0, 0, 0, 0, 0, 0 } },
        { "cint16 selector 2 is greater", R::ScaleToLevel, E::ComplexInt16, lv (5, 2), { 6, 8 }, { 3, 4 } },

        // Complex double and float scaled to the level
        { "cdouble less level 2", R::ScaleToLevel, E::ComplexDouble, lv (2, 0), { 0, 0, 0, 1 }, { 2, 0, 0, 2 } },
        { "cdouble selector 2 is greater", R::ScaleToLevel, E::ComplexDouble, lv (5, 2), { 6, 8, 3, 4 }, { 3, 4, 3, 4 } },
        { "cdouble level 0: less changes nothing", R::ScaleToLevel, E::ComplexDouble, lv (0, 0), { 3, 4, 0, 0 }, { 3, 4, 0, 0 } },
        { "cdouble level 0: greater zeroes", R::ScaleToLevel, E::ComplexDouble, lv (0, 1), { 3, 4, 0, 0, -1, 2 }, { 0, 0, 0, 0, -0.0, 0 } },
        { "cdouble NaN part stays", R::ScaleToLevel, E::ComplexDouble, lv (1, 1), { nan, 5 }, { nan, 5 } },
        { "cdouble greater, m overflows", R::ScaleToLevel, E::ComplexDouble, lv (1, 1), { 3e200, -4e200 }, { 0.6, -0.8 }, 1e-15 },
        { "cdouble less, m subnormal", R::ScaleToLevel, E::ComplexDouble, lv (1, 0), { 3e-160, 4e-160 }, { 0.6, 0.8 }, 1e-15 },
        { "cfloat greater level 1", R::ScaleToLevel, E::ComplexFloat, lv (1, 1), { 3, 4, 0.1, 0.2, 0.5, -0.5, 0, 0.9 }, { 0.6, 0.8, 0.1, 0.2, 0.5, -0.5, 0, 0.9 }, bound },
        { "cfloat selector 2 is less", R::ScaleToLevel, E::ComplexFloat, lv (1, 2), { 0.3, 0.4, 3, 4 }, { 0.6, 0.8, 3, 4 }, bound },
        { "cfloat less lifts zero to exactly (level, 0)", R::ScaleToLevel, E::ComplexFloat, lv (2.5, 0), { 0, 0, -0.0, 0, 3, 0 }, { 2.5, 0, 2.5, 0, 3, 0 } },
        { "cfloat level 0: less changes nothing", R::ScaleToLevel, E::ComplexFloat, lv (0, 0), { 3, 4, 0, 0 }, { 3, 4, 0, 0 } },
        { "cfloat level 0: greater zeroes", R::ScaleToLevel, E::ComplexFloat, lv (0, 1), { 3, 4, 0, 0, -1, 2 }, { 0, 0, 0, 0, -0.0, 0 } },
        { "cfloat NaN part stays", R::ScaleToLevel, E::ComplexFloat, lv (1, 1), { nan, 5, 1, nan }, { nan, 5, 1, nan } },
        { "cfloat greater, m overflows", R::ScaleToLevel, E::ComplexFloat, lv (1, 1), { 3e30, -4e30 }, { 0.6, -0.8 }, bound },
        { "cfloat less, m subnormal", R::ScaleToLevel, E::ComplexFloat, lv (1, 0), { 3e-21, 4e-21 }, { 0.6, 0.8 }, bound },

        // Complex values
        { "cint16 value, less", R::LessValueComplex, E::ComplexInt16, lv (5, 0, 7, 7), { 3, 3, 0, 0, 3, 4 }, { 7, 7, 7, 7, 3, 4 } },
        { "cint16 value, greater, m = 2^31", R::GreaterValueComplex, E::ComplexInt16, lv (32767, 0, 0, 0), { -32768, -32768, 23169, 23169 }, { 0, 0, 23169, 23169 } },
        { "cint16 value, less level 0 keeps m = 2^31", R::LessValueComplex, E::ComplexInt16, lv (0, 0, 1, 1), { -32768, -32768, 0, 0 }, { -32768, -32768, 0, 0 } },
        { "cdouble value, less: neighbours decided alone", R::LessValueComplex, E::ComplexDouble, lv (1, 0, 9, 9), { 0.5, 0, 2, 0 }, { 9, 9, 2, 0 } },
        { "cdouble value, less: NaN part stays", R::LessValueComplex, E::ComplexDouble, lv (1, 0, 9, 9), { nan, 0 }, { nan, 0 } },
        { "cdouble value, greater: NaN part replaced", R::GreaterValueComplex, E::ComplexDouble, lv (1, 0, 9, 9), { nan, 0, 0.5, 0 }, { 9, 9, 0.5, 0 } },
        { "cfloat value, less: NaN part stays", R::LessValueComplex, E::ComplexFloat, lv (1, 0, 9, 9), { 0, nan, 0.5, 0 }, { 0, nan, 9, 9 } },
        { "cfloat value, greater: NaN part replaced", R::GreaterValueComplex, E::ComplexFloat, lv (1, 0, 9, 9), { 0, nan, 2, 0, 1, 0 }, { 9, 9, 9, 9, 1, 0 } },
        { "cfloat value, level 0", R::GreaterValueComplex, E::ComplexFloat, lv (0, 0, 9, 9), { 0, 0, 1e-3, 0 }, { 0, 0, 9, 9 } },
        { "cdouble value, level 0 less changes nothing", R::LessValueComplex, E::ComplexDouble, lv (0, 0, 9, 9), { 0, 0, 1e-3, 0 }, { 0, 0, 1e-3, 0 } },
    };
    return all;
}

// The case through one kernel, with its array at the given byte offset.
void runCase (const ThrCase& c, const ThrKernel& k, std::size_t offset)
{
    // Input and expected values in the kernel's element type, as contiguous bytes.
    const std::vector<unsigned char> in = bytesOf (c.elem, c.in);
    const std::vector<unsigned char> want = bytesOf (c.elem, c.out);
    // Bytes per element; a complex element counts both of its parts.
    const std::size_t size = elementBytes (c.elem);
    const std::size_t count = in.size() / size;
    // Source and destination use the same byte offset, so both are misaligned together.
    GuardedBuffer src (in.size(), 1, offset);
    GuardedBuffer dst (in.size(), 1, offset);
    std::memcpy (src.data(), in.data(), in.size());
    std::memcpy (dst.data(), in.data(), in.size());
    // The count is in elements, not parts: for example, 8 parts of complex int16 make a count of
    // 4.
    k.call (src.data(), dst.data(), static_cast<std::int32_t> (count), c.p);
    ASSERT_TRUE (dst.guardsIntact()) << c.what << " " << k.name;
    const auto* got = static_cast<const unsigned char*> (dst.data());
    const std::size_t parts = c.in.size();
    const std::size_t perElement = isComplex (c.elem) ? 2 : 1;
    for (std::size_t e = 0; e < count; ++e)
    {
        // An element is compared bit for bit when the case has no tolerance, or when its expected
        // bytes equal its input bytes. Unchanged elements must keep their exact bits even in
        // tolerance cases; in "cfloat greater level 1", for example, (0.1, 0.2) must come back
        // untouched while (3, 4) only needs to be near (0.6, 0.8).
        const bool exact = c.tolerance == 0 || std::memcmp (in.data() + e * size, want.data() + e * size, size) == 0;
        bool ok = true;
        for (std::size_t i = e * perElement; i < (e + 1) * perElement; ++i)
        {
            const double g = partAt (c.elem, got, i), w = partAt (c.elem, want.data(), i);
            // The exact test compares the whole element's bytes, so NaNs match and -0 differs from
            // +0, where == would get both wrong. The tolerance test compares each widened part.
            ok = ok && (exact ? std::memcmp (got + e * size, want.data() + e * size, size) == 0 : std::fabs (g - w) <= c.tolerance);
        }
        // The message shows every part of both arrays, not just the failing element.
        EXPECT_TRUE (ok) << c.what << " through " << k.name << " at offset " << offset << ": got " << partsText (c.elem, got, parts) << ", want "
                         << partsText (c.elem, want.data(), parts);
    }
}

TEST (ThresholdCases, EveryKernelOfARuleGivesTheCasesResults)
{
    int runs = 0;
    for (const ThrCase& c : cases())
    {
        // Unequal lengths would give the input and expectation different element counts.
        ASSERT_EQ (c.in.size(), c.out.size()) << c.what;
        for (const ThrKernel& k : thresholdKernels())
        {
            // Only kernels of the case's rule and element type, at a level that runs here.
            if (k.rule != c.rule || k.elem != c.elem || ! thresholdKernelRuns (k))
                continue;
            if (c.sseOnly && std::string (k.level) == "avx")
                continue;
            // Aligned, and one part past a 16-byte boundary (an element boundary for AVX).
            for (std::size_t offset : { std::size_t (0), partBytes (c.elem) })
                runCase (c, k, offset);
            // Counts case-kernel pairs that ran, so the test can be skipped when none did.
            ++runs;
        }
    }
    // No kernel of any rule matched a level that runs on this machine.
    if (runs == 0)
        GTEST_SKIP() << "no level runs here";
}
} // namespace
