// Element-wise primitives of every processor level (avx, sse4, sse2) against a plain scalar
// loop and the compiler's auto-vectorized loop (compiled for AVX), at 256 to 4M elements,
// aligned and 4 bytes off; exp and ln also against glibc's expf and logf; the zero fill
// against memset.
// Inputs are chosen so that repeating an in-place operation does not drift into special
// values; ln cannot avoid it and restores its input every iteration in all three variants.
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Out-of-line loops: SCALAR ones may not vectorize, AUTOVEC ones are vectorized for AVX.
// variantRuns checks for AVX before an autovec run.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
#define AUTOVEC __attribute__ ((noinline, target ("avx")))

// All four arrays share one length and one offset. x is both operand and result; pristine keeps
// x's first values for ops that restore them.
struct Arrays
{
    float* a;
    float* b;
    float* x;
    float* pristine;
    int n;
};

using Body = std::function<void (Arrays&)>;

// A nonzero aValue fills every a[i]; 0 selects the ramp t. x starts spread over [xLow, xHigh]. A
// null sse4 or sse2 body means that level is not registered.
struct Op
{
    const char* name;
    float aValue, xLow, xHigh;
    Body avx, sse4, sse2, scalar, autovec;
    bool restore = false;
};

// Plain loops, each written twice: once kept scalar, once for the auto-vectorizer.
#define LOOP_PAIR(name, stmt)                                                         \
    SCALAR void name##Scalar (const float* a, const float* b, float* x, int n)        \
    {                                                                                 \
        (void) a; (void) b;                                                           \
        for (int i = 0; i < n; ++i)                                                   \
            stmt;                                                                     \
    }                                                                                 \
    AUTOVEC void name##Auto (const float* __restrict a, const float* __restrict b, float* __restrict x, int n) \
    {                                                                                 \
        (void) a; (void) b;                                                           \
        for (int i = 0; i < n; ++i)                                                   \
            stmt;                                                                     \
    }

// Each loop works in place, so one iteration's output is the next one's input. Multiplying or
// dividing by -1 only flips signs, and abs and max against 0.1 settle after one pass. The
// thresholds turn values below -0.25 into 9 and above 0.5 into -7, which then stay. Adding 1e-3
// grows only slowly.
LOOP_PAIR (add, x[i] += a[i])
LOOP_PAIR (sub, x[i] -= a[i])
LOOP_PAIR (mul, x[i] *= a[i])
LOOP_PAIR (addProduct, x[i] += a[i] * b[i])
LOOP_PAIR (addConst, x[i] += 1e-3f)
LOOP_PAIR (mulConst, x[i] *= -1.0f)
LOOP_PAIR (abs, x[i] = std::fabs (x[i]))
LOOP_PAIR (thrLess, x[i] = (-0.25f <= x[i]) ? x[i] : 9.0f)
LOOP_PAIR (thrGreater, x[i] = x[i] > 0.5f ? -7.0f : x[i])
LOOP_PAIR (max, x[i] = a[i] > x[i] ? a[i] : x[i])
LOOP_PAIR (div, x[i] /= a[i])
LOOP_PAIR (sqrt, x[i] = std::sqrt (x[i]))
LOOP_PAIR (exp, x[i] = std::exp (a[i]))
LOOP_PAIR (ln, x[i] = std::log (x[i]))

SCALAR void zeroMemset (const float*, const float*, float* x, int n) { std::memset (x, 0, sizeof (float) * static_cast<std::size_t> (n)); }

std::vector<Op> operations()
{
    std::vector<Op> ops;
    using F = void (*) (const float*, const float*, float*, int);
    // Wraps the two plain loops into Body lambdas that pass a, b, x and n; restore defaults to
    // off.
    auto add = [&] (const char* name, float aValue, float lo, float hi, Body avx, Body sse4, Body sse2, F s, F v, bool restore = false) {
        ops.push_back ({ name, aValue, lo, hi, std::move (avx), std::move (sse4), std::move (sse2), [s] (Arrays& r) { s (r.a, r.b, r.x, r.n); },
                         [v] (Arrays& r) { v (r.a, r.b, r.x, r.n); }, restore });
    };
#define LEVELS(call) [] (Arrays& r) { call (avx); }, [] (Arrays& r) { call (sse4); }, [] (Arrays& r) { call (sse2); }
// One _sse function fills both the sse4 slot and the sse2 slot.
#define SHARED(fn, args) [] (Arrays& r) { fn##_avx args; }, [] (Arrays& r) { fn##_sse args; }, [] (Arrays& r) { fn##_sse args; }
// A separate function for each level.
#define OWN(fn, args) [] (Arrays& r) { fn##_avx args; }, [] (Arrays& r) { fn##_sse4 args; }, [] (Arrays& r) { fn##_sse2 args; }
    // The zero fill has no plain loop, so memset serves as both the scalar and the autovec
    // variant.
    add ("vecZero", 0, -1, 1, OWN (vecZero, (r.x, r.n)), zeroMemset, zeroMemset);
    add ("vecAdd", 1e-3f, -1, 1, SHARED (vecAdd, (r.a, r.x, r.n)), addScalar, addAuto);
    add ("vecSubtract", 1e-3f, -1, 1, SHARED (vecSubtract, (r.a, r.x, r.n)), subScalar, subAuto);
    add ("vecMultiply", -1.0f, -1, 1, SHARED (vecMultiply, (r.a, r.x, r.n)), mulScalar, mulAuto);
    add ("vecAddProduct", 1e-3f, -1, 1, SHARED (vecAddProduct, (r.a, r.b, r.x, r.n)), addProductScalar, addProductAuto);
    add ("vecAddConstant", 0, -1, 1, SHARED (vecAddConstant, (1e-3f, r.x, r.n)), addConstScalar, addConstAuto);
    add ("vecMultiplyConstant", 0, -1, 1, OWN (vecMultiplyConstant, (-1.0f, r.x, r.n)), mulConstScalar, mulConstAuto);
    add ("vecAbs", 0, -1, 1, OWN (vecAbs, (r.x, r.n)), absScalar, absAuto);
    add ("vecThresholdLess", 0, -1, 1, OWN (vecThresholdLess, (r.x, r.n, -0.25f, 9.0f)), thrLessScalar, thrLessAuto);
    add ("vecThresholdGreater", 0, -1, 1, OWN (vecThresholdGreater, (r.x, r.n, 0.5f, -7.0f)), thrGreaterScalar, thrGreaterAuto);
    add ("vecMaxElementwise", 0.1f, -1, 1, OWN (vecMaxElementwise, (r.a, r.x, r.n)), maxScalar, maxAuto);
    // A divisor of -1 on x in [0.5, 2] keeps every magnitude, so the values never leave that
    // range.
    add ("vecDivide", -1.0f, 0.5f, 2, OWN (vecDivide, (r.a, r.x, r.n)), divScalar, divAuto);
    // Repeated square roots of [0.5, 2] move toward 1 and stay positive.
    add ("vecSqrt", 0, 0.5f, 2, OWN (vecSqrt, (r.x, r.n)), sqrtScalar, sqrtAuto);
    // exp reads a and writes x, so the input never drifts; libm is glibc's expf. No SSE level yet.
    add ("vecExp", 0.37f, -1, 1, [] (Arrays& r) { vecExpKernel_avx (r.a, r.x, r.n); }, nullptr, nullptr, expScalar, expAuto);
    // ln of [0.5, 8] reaches about -0.69, and a second pass over negative values would give NaN.
    add ("vecLn", 0, 0.5f, 8, [] (Arrays& r) { vecLn_avx (r.x, r.n); }, nullptr, nullptr, lnScalar, lnAuto, true);
#undef LEVELS
#undef SHARED
#undef OWN
    return ops;
}

// The index follows the bodies array in run: 0 avx, 1 sse4, 2 sse2 (checked through the sse3
// flag), 3 scalar (always available), 4 autovec (needs AVX).
bool variantRuns (int variant)
{
    switch (variant)
    {
        case 0: return __builtin_cpu_supports ("avx");
        case 1: return __builtin_cpu_supports ("sse4.1");
        case 2: return __builtin_cpu_supports ("sse3");
        case 4: return __builtin_cpu_supports ("avx");
        default: return true;
    }
}

// range(0) n, range(1) offset of every array in floats.
void run (benchmark::State& state, const Op& op, int variant)
{
    if (! variantRuns (variant))
    {
        state.SkipWithError ("not available on this processor");
        return;
    }
    const int n = static_cast<int> (state.range (0));
    const int offset = static_cast<int> (state.range (1));
    // Each block holds n + offset floats, so the shifted start still leaves n of them. At 4M
    // elements plus one that is 16 MiB + 4 bytes.
    const auto bytes = static_cast<std::int32_t> (sizeof (float) * static_cast<std::size_t> (n + offset));
    float* blocks[4];
    for (float*& p : blocks)
        p = static_cast<float*> (vecAlignedAlloc (bytes));
    // An offset of 1 moves every array 4 bytes away from the allocator's alignment.
    Arrays r { blocks[0] + offset, blocks[1] + offset, blocks[2] + offset, blocks[3] + offset, n };
    for (int i = 0; i < n; ++i)
    {
        // A scrambled ramp in [0, 1): for i = 1, 7919 % 1000 = 919 gives 0.919.
        const float t = static_cast<float> ((i * 7919) % 1000) / 1000.0f;
        r.a[i] = op.aValue != 0 ? op.aValue : t;
        r.b[i] = 1.0f;
        r.pristine[i] = op.xLow + (op.xHigh - op.xLow) * t;
        r.x[i] = r.pristine[i];
    }
    // The order matches the variant index used by main and variantRuns.
    const Body* bodies[] = { &op.avx, &op.sse4, &op.sse2, &op.scalar, &op.autovec };
    const Body& body = *bodies[variant];
    for (auto _ : state)
    {
        // The copy sits inside the timed loop, so its cost is part of every ln timing.
        if (op.restore)
            std::memcpy (r.x, r.pristine, static_cast<std::size_t> (bytes));
        body (r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);
    for (float* p : blocks)
        vecAlignedFree (p);
}
} // namespace

int main (int argc, char** argv)
{
    // Static storage keeps each Op at a fixed address for the reference its lambda captures.
    static const std::vector<Op> ops = operations();
    const char* variants[] = { "avx", "sse4", "sse2", "scalar", "autovec" };
    for (const Op& op : ops)
        for (int v = 0; v < 5; ++v)
        {
            // Ops without SSE levels skip those names. avx entries are always registered and are
            // skipped at run time where unsupported.
            if ((v == 1 && ! op.sse4) || (v == 2 && ! op.sse2))
                continue;
            const std::string name = std::string (op.name) + "/" + variants[v];
            auto* b = benchmark::RegisterBenchmark (name.c_str(), [&op, v] (benchmark::State& s) { run (s, op, v); });
            // Five sizes, each run aligned and offset, for every registered variant.
            for (long n : { 256L, 1024L, 4096L, 65536L, 4L << 20 })
                for (long offset : { 0L, 1L })
                    b->Args ({ n, offset });
        }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
