// Element-wise primitives against a plain scalar loop and the compiler's auto-vectorized loop
// (compiled for AVX), at 256 to 4M elements; exp and ln also against glibc's expf and logf.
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
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
#define AUTOVEC __attribute__ ((noinline, target ("avx")))

struct Arrays
{
    float* a;
    float* b;
    float* x;
    float* pristine;
    int n;
};

using Body = std::function<void (Arrays&)>;

struct Op
{
    const char* name;
    float aValue, xLow, xHigh;
    Body lib, scalar, autovec;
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

std::vector<Op> operations()
{
    std::vector<Op> ops;
    auto add = [&] (const char* name, float aValue, float lo, float hi, Body lib,
                    void (*s) (const float*, const float*, float*, int), void (*v) (const float*, const float*, float*, int), bool restore = false) {
        ops.push_back ({ name, aValue, lo, hi, std::move (lib), [s] (Arrays& r) { s (r.a, r.b, r.x, r.n); },
                         [v] (Arrays& r) { v (r.a, r.b, r.x, r.n); }, restore });
    };
    add ("vecAdd", 1e-3f, -1, 1, [] (Arrays& r) { vecAdd_avx (r.a, r.x, r.n); }, addScalar, addAuto);
    add ("vecSubtract", 1e-3f, -1, 1, [] (Arrays& r) { vecSubtract_avx (r.a, r.x, r.n); }, subScalar, subAuto);
    add ("vecMultiply", -1.0f, -1, 1, [] (Arrays& r) { vecMultiply_avx (r.a, r.x, r.n); }, mulScalar, mulAuto);
    add ("vecAddProduct", 1e-3f, -1, 1, [] (Arrays& r) { vecAddProduct_avx (r.a, r.b, r.x, r.n); }, addProductScalar, addProductAuto);
    add ("vecAddConstant", 0, -1, 1, [] (Arrays& r) { vecAddConstant_avx (1e-3f, r.x, r.n); }, addConstScalar, addConstAuto);
    add ("vecMultiplyConstant", 0, -1, 1, [] (Arrays& r) { vecMultiplyConstant_avx (-1.0f, r.x, r.n); }, mulConstScalar, mulConstAuto);
    add ("vecAbs", 0, -1, 1, [] (Arrays& r) { vecAbs_avx (r.x, r.n); }, absScalar, absAuto);
    add ("vecThresholdLess", 0, -1, 1, [] (Arrays& r) { vecThresholdLess_avx (r.x, r.n, -0.25f, 9.0f); }, thrLessScalar, thrLessAuto);
    add ("vecThresholdGreater", 0, -1, 1, [] (Arrays& r) { vecThresholdGreater_avx (r.x, r.n, 0.5f, -7.0f); }, thrGreaterScalar, thrGreaterAuto);
    add ("vecMaxElementwise", 0.1f, -1, 1, [] (Arrays& r) { vecMaxElementwise_avx (r.a, r.x, r.n); }, maxScalar, maxAuto);
    add ("vecDivide", -1.0f, 0.5f, 2, [] (Arrays& r) { vecDivide_avx (r.a, r.x, r.n); }, divScalar, divAuto);
    add ("vecSqrt", 0, 0.5f, 2, [] (Arrays& r) { vecSqrt_avx (r.x, r.n); }, sqrtScalar, sqrtAuto);
    // exp reads a and writes x, so the input never drifts; libm is glibc's expf.
    add ("vecExp", 0.37f, -1, 1, [] (Arrays& r) { vecExpKernel_avx (r.a, r.x, r.n); }, expScalar, expAuto);
    add ("vecLn", 0, 0.5f, 8, [] (Arrays& r) { vecLn_avx (r.x, r.n); }, lnScalar, lnAuto, true);
    return ops;
}

void run (benchmark::State& state, const Op& op, int variant)
{
    const int n = static_cast<int> (state.range (0));
    const auto bytes = static_cast<std::int32_t> (sizeof (float) * static_cast<std::size_t> (n));
    Arrays r { static_cast<float*> (vecAlignedAlloc (bytes)), static_cast<float*> (vecAlignedAlloc (bytes)),
               static_cast<float*> (vecAlignedAlloc (bytes)), static_cast<float*> (vecAlignedAlloc (bytes)), n };
    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float> ((i * 7919) % 1000) / 1000.0f;
        r.a[i] = op.aValue != 0 ? op.aValue : t;
        r.b[i] = 1.0f;
        r.pristine[i] = op.xLow + (op.xHigh - op.xLow) * t;
        r.x[i] = r.pristine[i];
    }
    const Body& body = variant == 0 ? op.lib : variant == 1 ? op.scalar : op.autovec;
    for (auto _ : state)
    {
        if (op.restore)
            std::memcpy (r.x, r.pristine, static_cast<std::size_t> (bytes));
        body (r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);
    for (float* p : { r.a, r.b, r.x, r.pristine })
        vecAlignedFree (p);
}
} // namespace

int main (int argc, char** argv)
{
    static const std::vector<Op> ops = operations();
    const char* variants[] = { "library", "scalar", "autovec" };
    for (const Op& op : ops)
        for (int v = 0; v < 3; ++v)
        {
            const std::string name = std::string (op.name) + "/" + variants[v];
            auto* b = benchmark::RegisterBenchmark (name.c_str(), [&op, v] (benchmark::State& s) { run (s, op, v); });
            for (long n : { 256L, 1024L, 4096L, 65536L, 4L << 20 })
                b->Arg (n);
        }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
