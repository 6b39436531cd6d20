// Sums of other element types per SSE level against a plain scalar loop and an
// auto-vectorized loop (compiled for AVX), at 256, 4096, 65536 and 4M elements; the dot
// products of the SSE2/SSE3 level against a scalar loop and, in the same run, the BLAS
// routines that do the same through CBLAS (one thread). Items are elements (complex elements
// for complex data).
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/sse2/DotProductKernels_sse2.h"
#include "dsp/primitives/sse2/SumKernels_sse2.h"
#include "dsp/primitives/sse4/SumKernels_sse4.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef CANTOREL_HAVE_CBLAS
#include <cblas.h>
// Declared by hand and called once in main before any benchmark runs, so every CBLAS variant runs
// on one thread and is compared like for like with the single-threaded kernels.
extern "C" void openblas_set_num_threads (int);
#endif

namespace
{
// Marks the scalar baselines: noinline keeps each one a real call behind the std::function, like
// the kernels, and the GCC optimize attribute turns off the tree vectorizer so the loop stays one
// element per step.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
// Marks the auto-vectorized baselines: noinline as above, and target ("avx") lets the compiler use
// AVX inside this one function whatever flags the rest of the file is built with.
#define AUTOVEC __attribute__ ((noinline, target ("avx")))

using I16 = std::int16_t;
using Body = std::function<double (const void* a, const void* b, int n)>;

// Generates a scalar and an AVX-targeted copy of the same loop over n elements of parts values
// each, with one double accumulator per part, so complex data adds p[2i] and p[2i+1] into separate
// sums; the returned value only feeds DoNotOptimize in run, so it just has to depend on the
// accumulators.
#define SUM_PAIR(name, T, parts)                                                         \
    SCALAR double name##Scalar (const void* s, const void*, int n)                      \
    {                                                                                 \
        const T* p = static_cast<const T*> (s);                                        \
        double acc[parts] = {};                                                        \
        for (int i = 0; i < n; ++i)                                                   \
            for (int k = 0; k < parts; ++k)                                           \
                acc[k] += static_cast<double> (p[parts * i + k]);                      \
        return acc[0] + acc[parts - 1];                                                \
    }                                                                                 \
    AUTOVEC double name##Auto (const void* s, const void*, int n)                       \
    {                                                                                 \
        const T* __restrict p = static_cast<const T*> (s);                             \
        double acc[parts] = {};                                                        \
        for (int i = 0; i < n; ++i)                                                   \
            for (int k = 0; k < parts; ++k)                                           \
                acc[k] += static_cast<double> (p[parts * i + k]);                      \
        return acc[0] + acc[parts - 1];                                                \
    }

// One element per step for double; two interleaved values (real, imaginary) per complex element
// for the other three.
SUM_PAIR (sumDouble, double, 1)
SUM_PAIR (sumComplexInt16, I16, 2)
SUM_PAIR (sumComplexFloat, float, 2)
SUM_PAIR (sumComplexDouble, double, 2)

// Integer sums exactly, as the kernels do: 64-bit accumulation.
SCALAR double sumInt16ExactScalar (const void* s, const void*, int n)
{
    const I16* p = static_cast<const I16*> (s);
    // 64-bit accumulation cannot overflow here: 4M elements of at most 32767 add up to about
    // 1.4e11, and a sum that size is still exact as a double.
    std::int64_t acc = 0;
    for (int i = 0; i < n; ++i)
        acc += p[i];
    return static_cast<double> (acc);
}
// Same loop as the scalar one; __restrict and the AVX target leave the compiler free to vectorize
// it.
AUTOVEC double sumInt16ExactAuto (const void* s, const void*, int n)
{
    const I16* __restrict p = static_cast<const I16*> (s);
    std::int64_t acc = 0;
    for (int i = 0; i < n; ++i)
        acc += p[i];
    return static_cast<double> (acc);
}

// Widens each factor to double before multiplying, so the products and the sum are in double, like
// the floatAsDouble kernel and cblas_dsdot.
SCALAR double dotFloatAsDoubleScalar (const void* a, const void* b, int n)
{
    const float* x = static_cast<const float*> (a);
    const float* y = static_cast<const float*> (b);
    double acc = 0;
    for (int i = 0; i < n; ++i)
        acc += static_cast<double> (x[i]) * static_cast<double> (y[i]);
    return acc;
}
SCALAR double dotDoubleScalar (const void* a, const void* b, int n)
{
    const double* x = static_cast<const double*> (a);
    const double* y = static_cast<const double*> (b);
    double acc = 0;
    for (int i = 0; i < n; ++i)
        acc += x[i] * y[i];
    return acc;
}
// Sums x*y over complex pairs without conjugating, accumulating in T, so the float version keeps a
// float sum; for x=(1,2), y=(3,4) one step adds 3-8=-5 to re and 4+6=10 to im; re+im is returned
// only to keep both sums observable.
template <typename T>
SCALAR double dotComplexScalar (const void* a, const void* b, int n)
{
    const T* x = static_cast<const T*> (a);
    const T* y = static_cast<const T*> (b);
    T re = 0, im = 0;
    for (int i = 0; i < n; ++i)
    {
        re += x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
        im += x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
    }
    return static_cast<double> (re + im);
}
// Each product is at most 2^30 in magnitude, so 4M of them stay below 2^53: the int64 sum cannot
// overflow and converts exactly to double.
SCALAR double dotInt16Scalar (const void* a, const void* b, int n)
{
    const I16* x = static_cast<const I16*> (a);
    const I16* y = static_cast<const I16*> (b);
    std::int64_t acc = 0;
    for (int i = 0; i < n; ++i)
        acc += static_cast<std::int64_t> (x[i]) * y[i];
    return static_cast<double> (acc);
}

struct Row
{
    std::string name;
    std::size_t bytes;  // per element, each source
    char fill;          // 'h' int16, 'f' float, 'd' double
    // Each pair is registered as its own benchmark named row name + "/" + first, all timed over
    // the same buffers sized by bytes.
    std::vector<std::pair<std::string, Body>> variants;
};

// Wraps every kernel in a lambda of the one Body signature, which absorbs the differing argument
// orders (the int16 sums take the output before n) and output types; sums ignore the second source
// and complex results report only the real part.
std::vector<Row> rows()
{
    std::vector<Row> r;
    r.push_back ({ "Sum/double", 8, 'd',
                   { { "sse4", [] (const void* s, const void*, int n) { double v; vecSumDoubleArrayKernel_sse4 (static_cast<const double*> (s), n, &v); return v; } },
                     { "sse2", [] (const void* s, const void*, int n) { double v; vecSumDoubleArrayKernel_sse2 (static_cast<const double*> (s), n, &v); return v; } },
                     { "scalar", sumDoubleScalar }, { "autovec", sumDoubleAuto } } });
    r.push_back ({ "Sum/int16", 2, 'h',
                   { { "sse4", [] (const void* s, const void*, int n) { double v; vecSumInt16Kernel_sse4 (static_cast<const I16*> (s), &v, n); return v; } },
                     { "sse2", [] (const void* s, const void*, int n) { double v; vecSumInt16Kernel_sse2 (static_cast<const I16*> (s), &v, n); return v; } },
                     { "scalar", sumInt16ExactScalar }, { "autovec", sumInt16ExactAuto } } });
    // n counts complex elements here, so each source holds 4n bytes: two int16 per element.
    r.push_back ({ "Sum/cint16", 4, 'h',
                   { { "sse4", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexInt16Kernel_sse4 (static_cast<const I16*> (s), v, n); return v[0]; } },
                     { "sse2", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexInt16Kernel_sse2 (static_cast<const I16*> (s), v, n); return v[0]; } },
                     { "scalar", sumComplexInt16Scalar }, { "autovec", sumComplexInt16Auto } } });
    // The fast and the accurate complex float kernels are set against the same scalar and
    // auto-vectorized loops, which accumulate in double.
    r.push_back ({ "Sum/cfloatFast", 8, 'f',
                   { { "sse4", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexFastKernel_sse4 (static_cast<const float*> (s), n, v); return v[0]; } },
                     { "sse2", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexFastKernel_sse2 (static_cast<const float*> (s), n, v); return v[0]; } },
                     { "scalar", sumComplexFloatScalar }, { "autovec", sumComplexFloatAuto } } });
    r.push_back ({ "Sum/cfloatAccurate", 8, 'f',
                   { { "sse4", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexAccurateKernel_sse4 (static_cast<const float*> (s), n, v); return v[0]; } },
                     { "sse2", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexAccurateKernel_sse2 (static_cast<const float*> (s), n, v); return v[0]; } },
                     { "scalar", sumComplexFloatScalar }, { "autovec", sumComplexFloatAuto } } });
    r.push_back ({ "Sum/cdouble", 16, 'd',
                   { { "sse4", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexDoubleKernel_sse4 (static_cast<const double*> (s), n, v); return v[0]; } },
                     { "sse2", [] (const void* s, const void*, int n) { double v[2]; vecSumComplexDoubleKernel_sse2 (static_cast<const double*> (s), n, v); return v[0]; } },
                     { "scalar", sumComplexDoubleScalar }, { "autovec", sumComplexDoubleAuto } } });

    // The dot rows are built as locals so the CBLAS variants can be appended before the rows are
    // copied into r.
    Row fd { "Dot/floatAsDouble", 4, 'f',
             { { "sse2", [] (const void* a, const void* b, int n) { double v; vecDotProductFloatAsDoubleKernel_sse2 (static_cast<const float*> (a), static_cast<const float*> (b), n, &v); return v; } },
               { "scalar", dotFloatAsDoubleScalar } } };
    Row dd { "Dot/double", 8, 'd',
             { { "sse2", [] (const void* a, const void* b, int n) { double v; vecDotProductDoubleKernel_sse2 (static_cast<const double*> (a), static_cast<const double*> (b), n, &v); return v; } },
               { "scalar", dotDoubleScalar } } };
    Row cf { "Dot/cfloat", 8, 'f',
             { { "sse2", [] (const void* a, const void* b, int n) { float v[2]; vecDotProductComplexKernel_sse2 (static_cast<const float*> (a), static_cast<const float*> (b), n, v); return static_cast<double> (v[0]); } },
               { "scalar", dotComplexScalar<float> } } };
    Row cd { "Dot/cdouble", 16, 'd',
             { { "sse2", [] (const void* a, const void* b, int n) { double v[2]; vecDotProductComplexDoubleKernel_sse2 (static_cast<const double*> (a), static_cast<const double*> (b), n, v); return v[0]; } },
               { "scalar", dotComplexScalar<double> } } };
    // Two SSE2 int16 kernels with the same signature and output are timed side by side against the
    // int64 scalar loop.
    Row ih { "Dot/int16ToInt64", 2, 'h',
             { { "sse2", [] (const void* a, const void* b, int n) { std::int64_t v; vecDotProductInt16ToInt64Kernel_sse2 (static_cast<const I16*> (a), static_cast<const I16*> (b), n, &v); return static_cast<double> (v); } },
               { "sse2Alt", [] (const void* a, const void* b, int n) { std::int64_t v; vecDotProductInt16ToInt64AltKernel_sse2 (static_cast<const I16*> (a), static_cast<const I16*> (b), n, &v); return static_cast<double> (v); } },
               { "scalar", dotInt16Scalar } } };
#ifdef CANTOREL_HAVE_CBLAS
    // Unit strides on both sources; dsdot takes float inputs and accumulates in double, the same
    // work as floatAsDouble.
    fd.variants.push_back ({ "cblas_dsdot", [] (const void* a, const void* b, int n) { return cblas_dsdot (n, static_cast<const float*> (a), 1, static_cast<const float*> (b), 1); } });
    dd.variants.push_back ({ "cblas_ddot", [] (const void* a, const void* b, int n) { return cblas_ddot (n, static_cast<const double*> (a), 1, static_cast<const double*> (b), 1); } });
    // The cdotu/zdotu routines are the unconjugated products, matching dotComplexScalar; the
    // result comes back through v and the real part is returned.
    cf.variants.push_back ({ "cblas_cdotu_sub", [] (const void* a, const void* b, int n) { float v[2]; cblas_cdotu_sub (n, a, 1, b, 1, v); return static_cast<double> (v[0]); } });
    cd.variants.push_back ({ "cblas_zdotu_sub", [] (const void* a, const void* b, int n) { double v[2]; cblas_zdotu_sub (n, a, 1, b, 1, v); return v[0]; } });
#endif
    // Appended after the sums, so the dot products are registered and run after them.
    for (Row* row : { &fd, &dd, &cf, &cd, &ih })
        r.push_back (*row);
    return r;
}

void run (benchmark::State& state, const Row& row, const Body& body)
{
    const int n = static_cast<int> (state.range (0));
    // Fits int32 at every size used: the largest, Sum/cdouble at 4194304 elements, needs 16 *
    // 4194304 = 67108864 bytes.
    const auto bytes = static_cast<std::int32_t> (row.bytes * static_cast<std::size_t> (n));
    auto* a = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    auto* b = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    // Every byte is at most 0x3F, so the top byte of any float or double has its sign bit clear
    // and its exponent bits never all ones: no NaN or infinity enters the float sums.
    for (std::int32_t i = 0; i < bytes; ++i)
    {
        a[i] = static_cast<unsigned char> ((i * 7919) & 0x3F);
        b[i] = static_cast<unsigned char> ((i * 104729) & 0x3F);
    }
    // DoNotOptimize keeps the result, so the compiler cannot drop the call even though nothing
    // reads the value.
    for (auto _ : state)
        benchmark::DoNotOptimize (body (a, b, n));
    // Items are elements per iteration, so throughput is comparable across variants and sizes of
    // the same row.
    state.SetItemsProcessed (state.iterations() * n);
    // Freed only after the timing loop; the buffers belong to this one benchmark run.
    vecAlignedFree (a);
    vecAlignedFree (b);
}
} // namespace

int main (int argc, char** argv)
{
#ifdef CANTOREL_HAVE_CBLAS
    // Must come before the first BLAS call in any benchmark.
    openblas_set_num_threads (1);
#endif
    // Static so the rows outlive main's loop: each registered lambda keeps references to a row and
    // its variant, and they are called later in RunSpecifiedBenchmarks.
    static const std::vector<Row> all = rows();
    for (const Row& row : all)
        for (const auto& variant : row.variants)
        {
            const std::string name = row.name + "/" + variant.first;
            auto* bm = benchmark::RegisterBenchmark (name.c_str(), [&row, &variant] (benchmark::State& s) { run (s, row, variant.second); });
            // The four sizes, 4L << 20 being 4194304 elements, become separate runs of each
            // registered benchmark.
            for (long n : { 256L, 4096L, 65536L, 4L << 20 })
                bm->Arg (n);
        }
    // Runs after registration so command-line flags, such as a name filter, apply to the
    // benchmarks registered above.
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
