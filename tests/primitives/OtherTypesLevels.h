// The logarithm and magnitude kernels of other element types as rows, one per level this run
// covers, in one shape: the AVX members (which return a 32-bit flag and have no float
// out-of-place logarithm, no float or 32-bit magnitudes) are wrapped, and absent members are
// null.
#pragma once

#include "dsp/primitives/avx/OtherTypesKernels_avx.h"
#include "dsp/primitives/detail/WideInt.h"
#include "dsp/primitives/sse2/OtherTypesKernels_sse2.h"
#include "dsp/primitives/sse4/OtherTypesKernels_sse4.h"
#include "primitives/PrimitiveLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace primtest
{

// One row per level holds the kernels behind shared signatures, so tests loop over levels alike.
// Callers test lnFloat or magSplit for null before using the members the AVX row lacks.
struct OtherTypesLevel
{
    const char* name;
    // Logarithm members return a 64-bit flag, 0 when every input was valid; the trailing void* is
    // the kernel's scratch area.
    std::int64_t (*lnFloat) (const float*, float*, std::int64_t, void*);
    std::int64_t (*lnDouble) (const double*, double*, std::int64_t);
    std::int64_t (*lnDoubleToFloat) (const double*, float*, std::int64_t);
    std::int64_t (*lnInt32) (const std::int32_t*, std::int32_t*, std::int64_t, const float*, void*);
    std::int64_t (*lnInt32InPlace) (std::int32_t*, std::int64_t, const float*, void*);
    // The int16-output logarithms take a scale factor instead of a float multiplier pointer.
    std::int64_t (*lnInt32ToInt16) (const std::int32_t*, std::int16_t*, std::int64_t, std::int32_t, void*);
    std::int64_t (*lnInt16) (const std::int16_t*, std::int16_t*, std::int64_t, std::int32_t, void*);
    std::int64_t (*lnInt16InPlace) (std::int16_t*, std::int64_t, std::int32_t, void*);
    // Turns a scale factor into its float multiplier; the tests expect 2^-s, e.g. 3 → 0.125 and -4
    // → 16.
    float (*multiplier) (std::int32_t);

    void (*magSplit) (const float*, const float*, float*, std::int32_t);
    void (*magComplexDouble) (const double*, double*, std::int32_t);
    void (*magSplitDouble) (const double*, const double*, double*, std::int32_t);
    void (*magInt16ToFloat) (const std::int16_t*, float*, std::int32_t);
    // Scaled magnitudes take the element count, then the scale factor.
    void (*magInt16Scaled) (const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);
    void (*magSplitInt16Scaled) (const std::int16_t*, const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);
    void (*magInt32Scaled) (const std::int32_t*, std::int32_t*, std::int32_t, std::int32_t);
};

// The SSE4 kernel returns the multiplier as a 32-bit pattern; memcpy turns it into the float
// without breaking aliasing rules.
inline float sseMultiplier4 (std::int32_t s)
{
    std::uint32_t bits;
    vecScaleFactorToFloat_sse4 (s, &bits);
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// The same conversion for the SSE2 kernel.
inline float sseMultiplier2 (std::int32_t s)
{
    std::uint32_t bits;
    vecScaleFactorToFloat_sse2 (s, &bits);
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// Each row is built once as a function-local static, so the returned reference stays valid for the
// program's life. Any name other than "avx" and "sse4" gets the SSE2 row.
inline const OtherTypesLevel& otherTypesLevel (const std::string& name)
{
    // The AVX kernels take a 32-bit count and return a 32-bit flag. Captureless lambdas, which
    // convert to plain function pointers, narrow the count and widen the flag to fit the row.
    static const OtherTypesLevel avx {
        "avx",
        nullptr,
        [] (const double* s, double* d, std::int64_t n) -> std::int64_t { return vecLnDouble_avx (s, d, static_cast<std::int32_t> (n)); },
        [] (const double* s, float* d, std::int64_t n) -> std::int64_t { return vecLnDoubleToFloat_avx (s, d, static_cast<std::int32_t> (n)); },
        [] (const std::int32_t* s, std::int32_t* d, std::int64_t n, const float* m, void* w) -> std::int64_t {
            return vecLnScaledInt32_avx (s, d, static_cast<std::int32_t> (n), m, w);
        },
        [] (std::int32_t* d, std::int64_t n, const float* m, void* w) -> std::int64_t {
            return vecLnScaledInt32InPlace_avx (d, static_cast<std::int32_t> (n), m, w);
        },
        [] (const std::int32_t* s, std::int16_t* d, std::int64_t n, std::int32_t sf, void* w) -> std::int64_t {
            return vecLnScaledInt32ToInt16_avx (s, d, static_cast<std::int32_t> (n), sf, w);
        },
        [] (const std::int16_t* s, std::int16_t* d, std::int64_t n, std::int32_t sf, void* w) -> std::int64_t {
            return vecLnScaledInt16_avx (s, d, static_cast<std::int32_t> (n), sf, w);
        },
        [] (std::int16_t* d, std::int64_t n, std::int32_t sf, void* w) -> std::int64_t {
            return vecLnScaledInt16InPlace_avx (d, static_cast<std::int32_t> (n), sf, w);
        },
        [] (std::int32_t sf) {
            float f;
            primScaleFactorMultiplier_avx (sf, &f);
            return f;
        },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        vecMagnitudeScaledComplexInt16_avx,
        vecMagnitudeScaledSplitInt16_avx,
        nullptr,
    };
    static const OtherTypesLevel sse4 { "sse4",
                                        vecLnOutOfPlaceKernel_sse4,
                                        vecLnDoubleKernel_sse4,
                                        vecLnDoubleToFloatKernel_sse4,
                                        vecLnInt32ScaledKernel_sse4,
                                        vecLnInt32ScaledInPlaceKernel_sse4,
                                        vecLnInt32ToInt16ScaledKernel_sse4,
                                        vecLnInt16ScaledKernel_sse4,
                                        vecLnInt16ScaledInPlaceKernel_sse4,
                                        sseMultiplier4,
                                        vecMagnitudeSplitKernel_sse4,
                                        vecMagnitudeComplexDoubleKernel_sse4,
                                        vecMagnitudeSplitDoubleKernel_sse4,
                                        vecMagnitudeComplexInt16ToFloatKernel_sse4,
                                        vecMagnitudeComplexInt16ScaledKernel_sse4,
                                        vecMagnitudeSplitInt16ScaledKernel_sse4,
                                        vecMagnitudeComplexInt32ScaledKernel_sse4 };
    static const OtherTypesLevel sse2 { "sse2",
                                        vecLnOutOfPlaceKernel_sse2,
                                        vecLnDoubleKernel_sse2,
                                        vecLnDoubleToFloatKernel_sse2,
                                        vecLnInt32ScaledKernel_sse2,
                                        vecLnInt32ScaledInPlaceKernel_sse2,
                                        vecLnInt32ToInt16ScaledKernel_sse2,
                                        vecLnInt16ScaledKernel_sse2,
                                        vecLnInt16ScaledInPlaceKernel_sse2,
                                        sseMultiplier2,
                                        vecMagnitudeSplitKernel_sse2,
                                        vecMagnitudeComplexDoubleKernel_sse2,
                                        vecMagnitudeSplitDoubleKernel_sse2,
                                        vecMagnitudeComplexInt16ToFloatKernel_sse2,
                                        vecMagnitudeComplexInt16ScaledKernel_sse2,
                                        vecMagnitudeSplitInt16ScaledKernel_sse2,
                                        vecMagnitudeComplexInt32ScaledKernel_sse2 };
    // A name other than the two tested falls through to the SSE2 row.
    return name == "avx" ? avx : name == "sse4" ? sse4 : sse2;
}

// One row for each level of levelsToRun, in the same order.
inline std::vector<const OtherTypesLevel*> otherTypesLevelsToRun()
{
    std::vector<const OtherTypesLevel*> run;
    for (const PrimLevel* L : levelsToRun())
        run.push_back (&otherTypesLevel (L->name));
    return run;
}

// The exact 16-bit scaled magnitude: √p·2^-s rounded to nearest, ties to even, saturated.
inline std::int32_t exactScaledMagnitude (std::int64_t re, std::int64_t im, int s)
{
    // With 16-bit inputs p ≤ 2·32768² = 2^31, so the sum fits. Zero gives zero at every scale.
    const std::uint64_t p = static_cast<std::uint64_t> (re * re + im * im);
    if (p == 0)
        return 0;
    // For s ≤ -16 any p ≥ 1 gives at least 2^16, past 32767. For s ≥ 18 the largest magnitude,
    // about 46341, times 2^-18 is under 0.18 and rounds to 0.
    if (s <= -16)
        return 32767;
    if (s >= 18)
        return 0;
    // v = √(p·4^-s); compare 4·p·4^-s with (2q + 1)² over a common power of four.
    const int shiftP = s < 0 ? -2 * s : 0, shiftQ = s > 0 ? 2 * s : 0;
    const cantorel_prim::UInt128 P = static_cast<cantorel_prim::UInt128> (p) << (shiftP + 2);
    // A start from extended precision, then exact steps to floor(v).
    auto fits = [&] (std::uint64_t c) { return ((static_cast<cantorel_prim::UInt128> (c) * c) << (shiftQ + 2)) <= P; };
    // The long double estimate can miss floor(v) by one either way; the two loops walk it onto
    // floor(v).
    auto q = static_cast<std::uint64_t> (std::sqrt (static_cast<long double> (p)) * std::ldexp (1.0L, -s));
    while (q > 0 && ! fits (q))
        --q;
    while (fits (q + 1))
        ++q;
    // q = floor(v); round up when v > q + ½, or equal and q odd.
    const cantorel_prim::UInt128 odd = 2 * static_cast<cantorel_prim::UInt128> (q) + 1;
    const cantorel_prim::UInt128 rhs = (odd * odd) << shiftQ;
    // Example re 3, im 4, s 1: p = 25, v = 2.5, q = 2; P = 100 and rhs = 25·4 = 100 tie, and q is
    // even, so the result is 2. For (7, 0) at s 1, v = 3.5 and q = 3 is odd, so the tie rounds up
    // to 4.
    if (P > rhs || (P == rhs && (q & 1) != 0))
        ++q;
    return q > 32767 ? 32767 : static_cast<std::int32_t> (q);
}

// Checks one kernel over a list of pairs and scale factors against the integer reference.
inline void checkScaledMagnitudes (const OtherTypesLevel& L, const std::vector<std::int16_t>& re, const std::vector<std::int16_t>& im, int s)
{
    // The same pairs in interleaved and split layouts, so both kernels see identical input.
    std::vector<std::int16_t> inter (2 * re.size()), a (re.size()), b (re.size());
    for (std::size_t i = 0; i < re.size(); ++i)
        inter[2 * i] = re[i], inter[2 * i + 1] = im[i];
    const auto n = static_cast<std::int32_t> (re.size());
    L.magInt16Scaled (inter.data(), a.data(), n, s);
    L.magSplitInt16Scaled (re.data(), im.data(), b.data(), n, s);
    for (std::size_t i = 0; i < re.size(); ++i)
    {
        const std::int32_t ref = exactScaledMagnitude (re[i], im[i], s);
        // A fatal assertion in this helper only returns from it; the caller goes on to the next
        // list or scale factor, and the failure still counts.
        ASSERT_EQ (ref, a[i]) << L.name << " s " << s << " (" << re[i] << ", " << im[i] << ")";
        ASSERT_EQ (ref, b[i]) << L.name << " split s " << s << " (" << re[i] << ", " << im[i] << ")";
    }
}

} // namespace primtest
