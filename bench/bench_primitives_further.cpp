// The further element-wise and reduction kernels per SSE level against a plain scalar loop and
// an auto-vectorized loop (compiled for AVX), at 256, 4096, 65536 and 4M elements; the byte
// look-up against a scalar byte loop. Items are elements (complex pairs for the product).
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/sse/LookupUint8.h"
#include "dsp/primitives/sse2/FurtherKernels_sse2.h"
#include "dsp/primitives/sse4/FurtherKernels_sse4.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Out-of-line loops: SCALAR ones may not vectorize, AUTOVEC ones are vectorized for AVX. The same
// loop text yields both through TWICE.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
#define AUTOVEC __attribute__ ((noinline, target ("avx")))

using I16 = std::int16_t;
using I32 = std::int32_t;
using U8 = std::uint8_t;
using Body = std::function<double (void* a, void* b, void* c, int n)>;

// One loop text, compiled twice: without vectorization and for AVX with it.
#define TWICE(name, ...)                                              \
    SCALAR double name##Scalar (void* a, void* b, void* c, int n)      \
    {                                                                 \
        (void) a, (void) b, (void) c;                                 \
        __VA_ARGS__                                                   \
    }                                                                 \
    AUTOVEC double name##Auto (void* a, void* b, void* c, int n)       \
    {                                                                 \
        (void) a, (void) b, (void) c;                                 \
        __VA_ARGS__                                                   \
    }

// Element-wise bodies return d[0] and reductions return their result, so every Body yields a
// double that DoNotOptimize can consume.
TWICE (absDouble, {
    const double* __restrict s = static_cast<const double*> (a);
    double* __restrict d = static_cast<double*> (b);
    for (int i = 0; i < n; ++i)
        d[i] = std::fabs (s[i]);
    return d[0];
})
TWICE (absInt16, {
    const I16* __restrict s = static_cast<const I16*> (a);
    I16* __restrict d = static_cast<I16*> (b);
    for (int i = 0; i < n; ++i)
    {
        // -32768 is first clamped to -32767, because its negation does not fit in 16 bits; -32768
        // therefore maps to 32767.
        const int x = s[i] < -32767 ? -32767 : s[i];
        d[i] = static_cast<I16> (x < 0 ? -x : x);
    }
    return d[0];
})
TWICE (absInt32, {
    const I32* __restrict s = static_cast<const I32*> (a);
    I32* __restrict d = static_cast<I32*> (b);
    for (int i = 0; i < n; ++i)
    {
        // The same clamp for 32-bit values, where negating -2147483648 would overflow.
        const I32 x = s[i] < -2147483647 ? -2147483647 : s[i];
        d[i] = x < 0 ? -x : x;
    }
    return d[0];
})
TWICE (minElementwise, {
    const float* __restrict s = static_cast<const float*> (a);
    float* __restrict d = static_cast<float*> (b);
    for (int i = 0; i < n; ++i)
        d[i] = s[i] < d[i] ? s[i] : d[i];
    return d[0];
})
TWICE (multiplyComplex, {
    const float* __restrict x = static_cast<const float*> (a);
    const float* __restrict y = static_cast<const float*> (b);
    float* __restrict d = static_cast<float*> (c);
    for (int i = 0; i < n; ++i)
    {
        // Pairs are interleaved and n counts complex numbers. (1+2i)(3+4i) gives real 3 - 8 = -5
        // and imaginary 6 + 4 = 10.
        d[2 * i] = x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
        d[2 * i + 1] = x[2 * i + 1] * y[2 * i] + x[2 * i] * y[2 * i + 1];
    }
    return d[0];
})
TWICE (phaseSplit, {
    const float* __restrict re = static_cast<const float*> (a);
    const float* __restrict im = static_cast<const float*> (b);
    float* __restrict d = static_cast<float*> (c);
    for (int i = 0; i < n; ++i)
        d[i] = std::atan2 (im[i], re[i]);
    return d[0];
})
TWICE (maxInt16, {
    const I16* __restrict s = static_cast<const I16*> (a);
    I16 m = s[0];
    for (int i = 1; i < n; ++i)
        m = s[i] > m ? s[i] : m;
    return m;
})
TWICE (findInt16, {
    const I16* __restrict s = static_cast<const I16*> (a);
    const I16 v = s[n - 1];
    int at = 0;
    while (s[at] != v)
        ++at;
    return at;
})
TWICE (maxIndexDouble, {
    const double* __restrict s = static_cast<const double*> (a);
    int at = 0;
    for (int i = 1; i < n; ++i)
        if (s[i] > s[at])
            at = i;
    return at;
})
TWICE (maxDouble, {
    const double* __restrict s = static_cast<const double*> (a);
    double m = s[0];
    for (int i = 1; i < n; ++i)
        m = s[i] > m ? s[i] : m;
    return m;
})
TWICE (stdDevDouble, {
    const double* __restrict s = static_cast<const double*> (a);
    double sum = 0, sq = 0;
    for (int i = 0; i < n; ++i)
    {
        // One pass keeps both the sum and the sum of squares. The return gives the sample standard
        // deviation sqrt((n Σx² - (Σx)²) / (n (n - 1))); for {1, 2, 3}, (3 · 14 - 36) / 6 = 1.
        sum += s[i];
        sq += s[i] * s[i];
    }
    return std::sqrt ((n * sq - sum * sum) / (n * (n - 1.0)));
})
TWICE (stdDevInt16, {
    const I16* __restrict s = static_cast<const I16*> (a);
    std::int64_t sum = 0, sq = 0;
    for (int i = 0; i < n; ++i)
    {
        // 64-bit sums suit long inputs. Each square is at most 2^30, computed in int and then
        // widened.
        sum += s[i];
        sq += s[i] * s[i];
    }
    const double dn = n;
    return std::sqrt ((dn * static_cast<double> (sq) - static_cast<double> (sum) * static_cast<double> (sum)) / (dn * (dn - 1.0)));
})

SCALAR double lookupScalar (void* a, void* b, void* c, int n)
{
    // Each source byte indexes a 256-entry table in c, so c needs at least 256 bytes.
    const U8* s = static_cast<const U8*> (a);
    U8* d = static_cast<U8*> (b);
    const U8* t = static_cast<const U8*> (c);
    for (int i = 0; i < n; ++i)
        d[i] = t[s[i]];
    return d[0];
}

// One benchmark row. bytes sizes every array per element, fill picks the value pattern, and
// variants pairs each name suffix with its body.
struct Row
{
    std::string name;
    std::size_t bytes;  // per element of each array
    char fill;          // 'f' floats, 'd' doubles, else bytes
    std::vector<std::pair<std::string, Body>> variants;
};

template <typename T>
T* as (void* p) { return static_cast<T*> (p); }

// expr (L) pastes a level suffix into a kernel name; the (void) casts silence unused parameters.
#define LEVEL_VARIANTS(expr)                                                                        \
    { "sse4", [] (void* a, void* b, void* c, int n) { (void) a, (void) b, (void) c, (void) n; return static_cast<double> (expr (sse4)); } }, \
    { "sse2", [] (void* a, void* b, void* c, int n) { (void) a, (void) b, (void) c, (void) n; return static_cast<double> (expr (sse2)); } }

// The comma expression turns a void kernel call into the value 0.
#define ABS_D(L) (vecAbsDoubleKernel_##L (as<double> (a), as<double> (b), n), 0)
#define ABS_H(L) (vecAbsInt16Kernel_##L (as<I16> (a), as<I16> (b), n), 0)
#define ABS_I(L) (vecAbsInt32Kernel_##L (as<I32> (a), as<I32> (b), n), 0)
#define MIN_E(L) (vecMinElementwiseKernel_##L (as<float> (a), as<float> (b), static_cast<std::uint32_t> (n)), 0)
#define MUL_C(L) (vecMultiplyComplexKernel_##L (as<float> (a), as<float> (b), as<float> (c), static_cast<std::uint32_t> (n)), 0)
#define PHASE(L) (vecPhaseSplitKernel_##L (as<float> (a), as<float> (b), as<float> (c), n), 0)
// The block kernels' own results are returned.
#define MAXBLK(L) vecMaxBlockInt16Kernel_##L (as<I16> (a), static_cast<std::uint32_t> (n))
#define MINBLK(L) vecMinBlockInt16Kernel_##L (as<I16> (a), static_cast<std::uint32_t> (n))
// Searches for the array's last element, which run makes the only match.
#define FIND(L) vecFindValueIndexInt16_##L (as<I16> (a), as<I16> (a)[n - 1])
// Only the index is returned; the value output is discarded.
#define MAXIDX(L) [&] { double v; I32 k; vecMaxIndexDoubleKernel_##L (as<double> (a), static_cast<std::uint32_t> (n), &v, &k); return k; }()
#define MINIDX(L) [&] { double v; I32 k; vecMinIndexDoubleKernel_##L (as<double> (a), static_cast<std::uint32_t> (n), &v, &k); return k; }()
#define MAXV_D(L) [&] { double v; vecMaxValueDoubleKernel_##L (as<double> (a), n, &v); return v; }()
#define MINV_D(L) [&] { double v; vecMinValueDoubleKernel_##L (as<double> (a), n, &v); return v; }()
// Returns the kernel's return value; the output through v is not read.
#define MAXV_H(L) [&] { I16 v; return vecMaxValueInt16Kernel_##L (as<I16> (a), n, &v); }()
#define MINV_H(L) [&] { I16 v; return vecMinValueInt16Kernel_##L (as<I16> (a), n, &v); }()
#define SD_D(L) [&] { double v; vecStdDevDoubleKernel_##L (as<double> (a), n, &v); return v; }()
// The kernel's return value is the result, and v is not read.
#define SD_H(L) [&] { I32 v; return vecStdDevInt16ScaledKernel_##L (as<I16> (a), n, &v, 0); }()

// The Min rows have no scalar or autovec baseline. MaxValueInt16 reuses the MaxBlockInt16 loops,
// and LookupUint8 pairs the library call with the byte loop only.
std::vector<Row> rows()
{
    return {
        { "AbsDouble", 8, 'd', { LEVEL_VARIANTS (ABS_D), { "scalar", absDoubleScalar }, { "autovec", absDoubleAuto } } },
        { "AbsInt16", 2, 'b', { LEVEL_VARIANTS (ABS_H), { "scalar", absInt16Scalar }, { "autovec", absInt16Auto } } },
        { "AbsInt32", 4, 'b', { LEVEL_VARIANTS (ABS_I), { "scalar", absInt32Scalar }, { "autovec", absInt32Auto } } },
        { "MinElementwise", 4, 'f', { LEVEL_VARIANTS (MIN_E), { "scalar", minElementwiseScalar }, { "autovec", minElementwiseAuto } } },
        { "MultiplyComplex", 8, 'f', { LEVEL_VARIANTS (MUL_C), { "scalar", multiplyComplexScalar }, { "autovec", multiplyComplexAuto } } },
        { "PhaseSplit", 4, 'f', { LEVEL_VARIANTS (PHASE), { "scalar", phaseSplitScalar }, { "autovec", phaseSplitAuto } } },
        { "MaxBlockInt16", 2, 'b', { LEVEL_VARIANTS (MAXBLK), { "scalar", maxInt16Scalar }, { "autovec", maxInt16Auto } } },
        { "MinBlockInt16", 2, 'b', { LEVEL_VARIANTS (MINBLK) } },
        { "FindValueIndexInt16", 2, 'b', { LEVEL_VARIANTS (FIND), { "scalar", findInt16Scalar }, { "autovec", findInt16Auto } } },
        { "MaxIndexDouble", 8, 'd', { LEVEL_VARIANTS (MAXIDX), { "scalar", maxIndexDoubleScalar }, { "autovec", maxIndexDoubleAuto } } },
        { "MinIndexDouble", 8, 'd', { LEVEL_VARIANTS (MINIDX) } },
        { "MaxValueDouble", 8, 'd', { LEVEL_VARIANTS (MAXV_D), { "scalar", maxDoubleScalar }, { "autovec", maxDoubleAuto } } },
        { "MinValueDouble", 8, 'd', { LEVEL_VARIANTS (MINV_D) } },
        { "MaxValueInt16", 2, 'b', { LEVEL_VARIANTS (MAXV_H), { "scalar", maxInt16Scalar }, { "autovec", maxInt16Auto } } },
        { "MinValueInt16", 2, 'b', { LEVEL_VARIANTS (MINV_H) } },
        { "StdDevDouble", 8, 'd', { LEVEL_VARIANTS (SD_D), { "scalar", stdDevDoubleScalar }, { "autovec", stdDevDoubleAuto } } },
        { "StdDevInt16Scaled", 2, 'b', { LEVEL_VARIANTS (SD_H), { "scalar", stdDevInt16Scalar }, { "autovec", stdDevInt16Auto } } },
        { "LookupUint8", 1, 'b',
          { { "vecLookupUint8", [] (void* a, void* b, void* c, int n) { vecLookupUint8 (as<U8> (a), as<U8> (b), n, as<U8> (c)); return 0.0; } },
            { "scalar", lookupScalar } } },
    };
}

void run (benchmark::State& state, const Row& row, const Body& body)
{
    const int n = static_cast<int> (state.range (0));
    // Complex pairs and the table need room beyond n elements.
    const auto bytes = static_cast<std::int32_t> (std::max<std::size_t> (row.bytes * static_cast<std::size_t> (n), 256));
    // All three buffers get the same size of at least 256 bytes. LookupUint8 at 256 elements gets
    // exactly 256; AbsInt16 at 256 gets 512.
    auto* a = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    auto* b = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    auto* c = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    // Every row first gets byte patterns; float and double rows overwrite them below.
    for (std::int32_t i = 0; i < bytes; ++i)
    {
        // Bytes below 0x40: no NaN or infinity in float or double data.
        a[i] = static_cast<unsigned char> ((i * 7919) & 0x3F);
        b[i] = static_cast<unsigned char> ((i * 104729) & 0x3F);
        // As a lookup table, c maps byte v to 255 - v, so c[10] = 245.
        c[i] = static_cast<unsigned char> (255 - (i & 0xFF));
    }
    // Floats and doubles in [-1, 1): no NaN, no subnormal products.
    if (row.fill == 'f')
        for (int i = 0; i < bytes / 4; ++i)
        {
            // (k % 2001 - 1000) / 1000 lies in [-1, 1]. For i = 1, 7919 % 2001 = 1916 gives 0.916,
            // and 104729 % 2001 = 677 gives -0.323.
            reinterpret_cast<float*> (a)[i] = static_cast<float> ((i * 7919) % 2001 - 1000) * 0.001f;
            reinterpret_cast<float*> (b)[i] = static_cast<float> ((i * 104729) % 2001 - 1000) * 0.001f;
        }
    // Double rows rewrite only a; b keeps its byte pattern.
    if (row.fill == 'd')
        for (int i = 0; i < bytes / 8; ++i)
            reinterpret_cast<double*> (a)[i] = static_cast<double> ((i * 7919) % 2001 - 1000) * 0.001;
    // The sought value occurs only at the end.
    if (row.name == "FindValueIndexInt16")
    {
        // i & 0x3FFF is 0 to 16383 and never -1, so the search runs to the last element.
        for (int i = 0; i < n - 1; ++i)
            reinterpret_cast<I16*> (a)[i] = static_cast<I16> (i & 0x3FFF);
        reinterpret_cast<I16*> (a)[n - 1] = -1;
    }
    // The body's result goes through DoNotOptimize so reductions are not dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize (body (a, b, c, n));
    state.SetItemsProcessed (state.iterations() * n);
    vecAlignedFree (a);
    vecAlignedFree (b);
    vecAlignedFree (c);
}
} // namespace

int main (int argc, char** argv)
{
    // Static storage keeps each row and variant at the address its lambda captures by reference.
    static const std::vector<Row> all = rows();
    for (const Row& row : all)
        for (const auto& variant : row.variants)
        {
            const std::string name = row.name + "/" + variant.first;
            auto* bm = benchmark::RegisterBenchmark (name.c_str(), [&row, &variant] (benchmark::State& s) { run (s, row, variant.second); });
            // Four sizes for every registered variant, from 256 to 4194304 elements.
            for (long n : { 256L, 4096L, 65536L, 4L << 20 })
                bm->Arg (n);
        }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
