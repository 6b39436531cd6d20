// Division kernels for further data types (the level-independent names; the SSE2/SSE3 names
// are the same bodies) against a plain scalar loop of each operation - for the integer kernels
// a double division, rounding and saturation per element; for the float kernels a plain
// division, also as the compiler's auto-vectorized loop (compiled for AVX) - at 256, 4096,
// 65536 and 4M elements, with no zero divisors and with 1 % of them.
#include "dsp/primitives/sse/DivideFloatKernels.h"
#include "dsp/primitives/sse/DivideScaledKernels.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Baseline loops stay out of line, so each call is a real call the benchmark lambda cannot fold.
// SCALAR loops may not vectorize and handle one element per iteration; AUTOVEC loops may be
// vectorized for AVX whatever the build's target flags are.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
#define AUTOVEC __attribute__ ((noinline, target ("avx")))

using I16 = std::int16_t;
using I32 = std::int32_t;
using U8 = std::uint8_t;
using U16 = std::uint16_t;

// Scale factor passed to every scaled integer kernel. The scalar models apply it as 2^-kSf, so -3
// multiplies each quotient by 8 before rounding: 100 / 7 * 8 = 114.29, stored as 114.
constexpr int kSf = -3;

inline double sat (double v, double lo, double hi) { return std::min (std::max (v, lo), hi); }

// The scalar model of an integer quotient: n 2^-sf / d, rounded and saturated; a zero divisor by
// the dividend's sign.
inline double scalarQuotient (double n, double d, double scale, double lo, double hi)
{
    // A zero divisor saturates by the dividend's sign. For Int16, -5 / 0 gives -32768, 5 / 0 gives
    // 32767 and 0 / 0 gives 0.
    if (d == 0)
        return n > 0 ? hi : n < 0 ? lo : 0;
    // Clamping happens before rounding and in double, so 30000 * 8 / 2 = 120000 becomes 32767
    // without integer overflow. nearbyint rounds in the current mode, which is to nearest with
    // ties to even by default, so 1000 * 8 / 3 = 2666.67 becomes 2667.
    return std::nearbyint (sat (n * scale / d, lo, hi));
}

// ---- Scalar loops ------------------------------------------------------------------------

SCALAR void constantByFloatScalar (const float* d, float c, float* q, int n)
{
    // Divides one constant by each divisor. With the constant in [1, 2), a zero divisor gives an
    // IEEE infinity.
    for (int i = 0; i < n; ++i)
        q[i] = c / d[i];
}
// __restrict promises that the arrays do not overlap, so the vectorizer needs no runtime overlap
// check.
AUTOVEC void constantByFloatAuto (const float* __restrict d, float c, float* __restrict q, int n)
{
    for (int i = 0; i < n; ++i)
        q[i] = c / d[i];
}
// Divisors come first and dividends second, in the order run passes d.a and d.b to the kernels.
SCALAR void doubleScalar (const double* d, const double* a, double* q, int n)
{
    for (int i = 0; i < n; ++i)
        q[i] = a[i] / d[i];
}
AUTOVEC void doubleAuto (const double* __restrict d, const double* __restrict a, double* __restrict q, int n)
{
    for (int i = 0; i < n; ++i)
        q[i] = a[i] / d[i];
}
// Complex numbers are interleaved, real then imaginary, and n counts pairs. a / d is a times the
// conjugate of d over |d|^2: for (1+2i)/(3+4i), m = 25, the real part is (3+8)/25 = 0.44 and the
// imaginary part is (6-4)/25 = 0.08.
template <typename T>
SCALAR void complexScalar (const T* d, const T* a, T* q, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // All four parts are read before either store, so the result stays right even when q is
        // the same array as a or d.
        const T dr = d[2 * i], di = d[2 * i + 1], nr = a[2 * i], ni = a[2 * i + 1];
        const T m = dr * dr + di * di;
        q[2 * i] = (nr * dr + ni * di) / m;
        q[2 * i + 1] = (ni * dr - nr * di) / m;
    }
}
template <typename T>
AUTOVEC void complexAuto (const T* __restrict d, const T* __restrict a, T* __restrict q, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const T dr = d[2 * i], di = d[2 * i + 1], nr = a[2 * i], ni = a[2 * i + 1];
        const T m = dr * dr + di * di;
        q[2 * i] = (nr * dr + ni * di) / m;
        q[2 * i + 1] = (ni * dr - nr * di) / m;
    }
}
// The dividend, divisor and quotient types may differ, as in Int32ByInt16. Every element is
// widened to double, so multiplying by 8 cannot overflow.
template <typename D, typename N, typename Q>
SCALAR void scaledScalar (const D* d, const N* a, Q* q, int n, double lo, double hi)
{
    const double scale = std::ldexp (1.0, -kSf);
    for (int i = 0; i < n; ++i)
        q[i] = static_cast<Q> (scalarQuotient (a[i], d[i], scale, lo, hi));
}
// Every element is divided by the same c. run passes 7, so the zero-divisor branch of
// scalarQuotient is not reached here.
template <typename T>
SCALAR void byConstantScalar (const T* a, T c, T* q, int n, double lo, double hi)
{
    const double scale = std::ldexp (1.0, -kSf);
    for (int i = 0; i < n; ++i)
        q[i] = static_cast<T> (scalarQuotient (a[i], c, scale, lo, hi));
}
// When constant is set, k stays 0 and only the first divisor pair is read. A zero magnitude gives
// 0 in both parts instead of the sign rule. With divisor 3+5i (m = 34), dividend 34+0i gives 24
// and -40.
SCALAR void complexInt16Scalar (const I16* d, const I16* a, I16* q, int n, bool constant)
{
    const double scale = std::ldexp (1.0, -kSf);
    for (int i = 0; i < n; ++i)
    {
        const int k = constant ? 0 : i;
        const double dr = d[2 * k], di = d[2 * k + 1], nr = a[2 * i], ni = a[2 * i + 1];
        const double m = dr * dr + di * di;
        q[2 * i] = static_cast<I16> (m == 0 ? 0 : std::nearbyint (sat ((nr * dr + ni * di) * scale / m, -32768, 32767)));
        q[2 * i + 1] = static_cast<I16> (m == 0 ? 0 : std::nearbyint (sat ((ni * dr - nr * di) * scale / m, -32768, 32767)));
    }
}
// Unscaled, rounded quotient of the constant by each divisor; a zero divisor gives 65535. 50000 /
// 3 = 16666.67 is stored as 16667. Because c fits in 16 bits, any divisor of at least 1 keeps the
// quotient in range.
SCALAR void constantByUint16Scalar (const U16* d, U16 c, U16* q, int n)
{
    for (int i = 0; i < n; ++i)
        q[i] = static_cast<U16> (d[i] == 0 ? 65535 : std::nearbyint (static_cast<double> (c) / d[i]));
}

// ---- Data --------------------------------------------------------------------------------

// Operands for one run: divisors in a, dividends in b (bytes enough for complex doubles), with
// zeroPercent of the divisors zero.
struct Data
{
    // Raw storage, reinterpreted per Op through as<T>: a holds divisors, b holds dividends or a
    // constant, and q holds the output.
    std::vector<double> a, b, q;
};

template <typename T>
void fill (std::vector<double>& store, std::size_t count, std::mt19937& rng, double lo, double hi, int zeroPercent)
{
    // The + 2 makes up for the truncating division and leaves slack. Three int16 values are 6
    // bytes, which divides to 0 doubles and becomes 2; 256 int16 values take 64 + 2 doubles.
    store.assign (count * sizeof (T) / sizeof (double) + 2, 0.0);
    T* p = reinterpret_cast<T*> (store.data());
    std::uniform_real_distribution<double> v (lo, hi);
    std::uniform_int_distribution<int> pct (0, 99);
    for (std::size_t i = 0; i < count; ++i)
    {
        double x = v (rng);
        // Draws inside (-1, 1) become 1, so a nonzero draw cast to an integer type never truncates
        // to 0. Zeros come only from the percentage draw.
        if (x > -1 && x < 1)
            x = 1;
        // pct is drawn for every element whatever zeroPercent is, so one seed gives the same
        // nonzero operands at 0 % and 1 %. At 1 %, about one value in a hundred is replaced by 0.
        p[i] = static_cast<T> (pct (rng) < zeroPercent ? 0 : x);
    }
}

// The enumerator order must match the names table in opName, which is indexed by the underlying
// value.
enum class Op
{
    ConstantByFloat, ComplexFloat, Double, ComplexDouble, Int16, ComplexInt16, Int32ByInt16, Int32, Uint8,
    ByConstantInt16, ByConstantComplexInt16, ByConstantUint8, ConstantByUint16
};

const char* opName (Op op)
{
    static const char* names[] = { "ConstantByFloat", "ComplexFloat", "Double", "ComplexDouble", "Int16", "ComplexInt16", "Int32ByInt16", "Int32",
                                   "Uint8", "ByConstantInt16", "ByConstantComplexInt16", "ByConstantUint8", "ConstantByUint16" };
    return names[static_cast<int> (op)];
}

// A fresh generator with seed 7 gives the kernel, scalar and autovec runs of one op, size and zero
// percentage identical operands.
Data makeData (Op op, std::size_t n, int zeroPercent)
{
    std::mt19937 rng (7);
    Data d;
    switch (op)
    {
        // b holds one constant in [1, 2), which run reads as a single float.
        case Op::ConstantByFloat: fill<float> (d.a, n, rng, -100, 100, zeroPercent); fill<float> (d.b, 1, rng, 1, 2, 0); fill<float> (d.q, n, rng, 0, 0, 0); break;
        case Op::ComplexFloat: fill<float> (d.a, 2 * n, rng, -100, 100, zeroPercent); fill<float> (d.b, 2 * n, rng, -100, 100, 0); fill<float> (d.q, 2 * n, rng, 0, 0, 0); break;
        case Op::Double: fill<double> (d.a, n, rng, -100, 100, zeroPercent); fill<double> (d.b, n, rng, -100, 100, 0); fill<double> (d.q, n, rng, 0, 0, 0); break;
        case Op::ComplexDouble: fill<double> (d.a, 2 * n, rng, -100, 100, zeroPercent); fill<double> (d.b, 2 * n, rng, -100, 100, 0); fill<double> (d.q, 2 * n, rng, 0, 0, 0); break;
        case Op::Int16: fill<I16> (d.a, n, rng, -300, 300, zeroPercent); fill<I16> (d.b, n, rng, -32768, 32767, 0); fill<I16> (d.q, n, rng, 0, 0, 0); break;
        case Op::ComplexInt16: fill<I16> (d.a, 2 * n, rng, -300, 300, zeroPercent); fill<I16> (d.b, 2 * n, rng, -32768, 32767, 0); fill<I16> (d.q, 2 * n, rng, 0, 0, 0); break;
        case Op::Int32ByInt16: fill<I16> (d.a, n, rng, -300, 300, zeroPercent); fill<I32> (d.b, n, rng, -1e7, 1e7, 0); fill<I16> (d.q, n, rng, 0, 0, 0); break;
        case Op::Int32: fill<I32> (d.a, n, rng, -1e5, 1e5, zeroPercent); fill<I32> (d.b, n, rng, -2e9, 2e9, 0); fill<I32> (d.q, n, rng, 0, 0, 0); break;
        case Op::Uint8: fill<U8> (d.a, n, rng, 1, 255, zeroPercent); fill<U8> (d.b, n, rng, 0, 255, 0); fill<U8> (d.q, n, rng, 0, 0, 0); break;
        case Op::ByConstantInt16: fill<I16> (d.a, n, rng, -32768, 32767, 0); fill<I16> (d.q, n, rng, 0, 0, 0); break;
        case Op::ByConstantComplexInt16: fill<I16> (d.a, 2 * n, rng, -32768, 32767, 0); fill<I16> (d.b, 2, rng, 3, 7, 0); fill<I16> (d.q, 2 * n, rng, 0, 0, 0); break;
        case Op::ByConstantUint8: fill<U8> (d.a, n, rng, 0, 255, 0); fill<U8> (d.q, n, rng, 0, 0, 0); break;
        case Op::ConstantByUint16: fill<U16> (d.a, n, rng, 1, 65535, zeroPercent); fill<U16> (d.q, n, rng, 0, 0, 0); break;
    }
    return d;
}

template <typename T> const T* as (const std::vector<double>& v) { return reinterpret_cast<const T*> (v.data()); }
template <typename T> T* as (std::vector<double>& v) { return reinterpret_cast<T*> (v.data()); }

enum class Variant { Kernel, Scalar, Auto };

// Integer ops have only a kernel branch and a scalar branch, so an Auto call would fall into the
// scalar loop; registerAll never creates one.
void run (Op op, Variant variant, Data& d, int n)
{
    // Packs 3 into the low 16 bits and 5 into the high 16 bits: the same pair the scalar branch
    // passes as { 3, 5 }.
    const std::uint32_t cc = 3u | (5u << 16);
    switch (op)
    {
        case Op::ConstantByFloat:
            if (variant == Variant::Kernel) vecDivideConstantByVector (as<float> (d.a), as<float> (d.b), as<float> (d.q), n);
            else if (variant == Variant::Scalar) constantByFloatScalar (as<float> (d.a), *as<float> (d.b), as<float> (d.q), n);
            else constantByFloatAuto (as<float> (d.a), *as<float> (d.b), as<float> (d.q), n);
            break;
        case Op::ComplexFloat:
            if (variant == Variant::Kernel) vecDivideComplexFloat (as<float> (d.a), as<float> (d.b), as<float> (d.q), n);
            else if (variant == Variant::Scalar) complexScalar<float> (as<float> (d.a), as<float> (d.b), as<float> (d.q), n);
            else complexAuto<float> (as<float> (d.a), as<float> (d.b), as<float> (d.q), n);
            break;
        case Op::Double:
            if (variant == Variant::Kernel) vecDivideDouble (as<double> (d.a), as<double> (d.b), as<double> (d.q), n);
            else if (variant == Variant::Scalar) doubleScalar (as<double> (d.a), as<double> (d.b), as<double> (d.q), n);
            else doubleAuto (as<double> (d.a), as<double> (d.b), as<double> (d.q), n);
            break;
        case Op::ComplexDouble:
            if (variant == Variant::Kernel) vecDivideComplexDouble (as<double> (d.a), as<double> (d.b), as<double> (d.q), n);
            else if (variant == Variant::Scalar) complexScalar<double> (as<double> (d.a), as<double> (d.b), as<double> (d.q), n);
            else complexAuto<double> (as<double> (d.a), as<double> (d.b), as<double> (d.q), n);
            break;
        case Op::Int16:
            // Only the kernel takes kSf as an argument; the scalar models reach the same constant
            // through their scale, so changing kSf moves both.
            if (variant == Variant::Kernel) vecDivideScaledInt16 (as<I16> (d.a), as<I16> (d.b), as<I16> (d.q), n, kSf);
            else scaledScalar<I16, I16, I16> (as<I16> (d.a), as<I16> (d.b), as<I16> (d.q), n, -32768, 32767);
            break;
        case Op::ComplexInt16:
            if (variant == Variant::Kernel) vecDivideScaledComplexInt16 (as<I16> (d.a), as<I16> (d.b), as<I16> (d.q), n, kSf);
            else complexInt16Scalar (as<I16> (d.a), as<I16> (d.b), as<I16> (d.q), n, false);
            break;
        case Op::Int32ByInt16:
            if (variant == Variant::Kernel) vecDivideScaledInt32ByInt16 (as<I16> (d.a), as<I32> (d.b), as<I16> (d.q), n, kSf);
            else scaledScalar<I16, I32, I16> (as<I16> (d.a), as<I32> (d.b), as<I16> (d.q), n, -32768, 32767);
            break;
        case Op::Int32:
            if (variant == Variant::Kernel) vecDivideScaledInt32 (as<I32> (d.a), as<I32> (d.b), as<I32> (d.q), n, kSf);
            else scaledScalar<I32, I32, I32> (as<I32> (d.a), as<I32> (d.b), as<I32> (d.q), n, -2147483648.0, 2147483647.0);
            break;
        case Op::Uint8:
            if (variant == Variant::Kernel) vecDivideScaledUint8 (as<U8> (d.a), as<U8> (d.b), as<U8> (d.q), n, kSf);
            else scaledScalar<U8, U8, U8> (as<U8> (d.a), as<U8> (d.b), as<U8> (d.q), n, 0, 255);
            break;
        case Op::ByConstantInt16:
            if (variant == Variant::Kernel) vecDivideConstantScaledInt16 (as<I16> (d.a), 7, as<I16> (d.q), n, kSf);
            else byConstantScalar<I16> (as<I16> (d.a), 7, as<I16> (d.q), n, -32768, 32767);
            break;
        case Op::ByConstantComplexInt16:
            if (variant == Variant::Kernel) vecDivideConstantScaledComplexInt16 (as<I16> (d.a), cc, as<I16> (d.q), n, kSf);
            else
            {
                const I16 c[2] = { 3, 5 };
                // With constant true only c[0] and c[1] are read, so two elements suffice for any
                // n.
                complexInt16Scalar (c, as<I16> (d.a), as<I16> (d.q), n, true);
            }
            break;
        case Op::ByConstantUint8:
            if (variant == Variant::Kernel) vecDivideConstantScaledUint8 (as<U8> (d.a), 7, as<U8> (d.q), n, kSf);
            else byConstantScalar<U8> (as<U8> (d.a), 7, as<U8> (d.q), n, 0, 255);
            break;
        case Op::ConstantByUint16:
            if (variant == Variant::Kernel) vecDivideConstantByVectorUint16 (as<U16> (d.a), 50000, as<U16> (d.q), n);
            else constantByUint16Scalar (as<U16> (d.a), 50000, as<U16> (d.q), n);
            break;
    }
}

// Registers kernel and scalar runs for every op, and autovec runs for the four float ops only.
// Names look like Divide/Int16/kernel, giving 4 × 3 + 9 × 2 = 30 benchmarks.
void registerAll()
{
    const Op ops[] = { Op::ConstantByFloat, Op::ComplexFloat, Op::Double, Op::ComplexDouble, Op::Int16, Op::ComplexInt16, Op::Int32ByInt16,
                       Op::Int32, Op::Uint8, Op::ByConstantInt16, Op::ByConstantComplexInt16, Op::ByConstantUint8, Op::ConstantByUint16 };
    for (Op op : ops)
    {
        const bool isFloat = op == Op::ConstantByFloat || op == Op::ComplexFloat || op == Op::Double || op == Op::ComplexDouble;
        const bool byConstant = op == Op::ByConstantInt16 || op == Op::ByConstantComplexInt16 || op == Op::ByConstantUint8;
        for (Variant v : { Variant::Kernel, Variant::Scalar, Variant::Auto })
        {
            if (v == Variant::Auto && ! isFloat)
                continue;
            const std::string name = std::string ("Divide/") + opName (op) + (v == Variant::Kernel ? "/kernel" : v == Variant::Scalar ? "/scalar" : "/autovec");
            // The lambda captures op and v by value, because the loop variables no longer exist
            // when the benchmarks run.
            auto* b = benchmark::RegisterBenchmark (name.c_str(), [op, v] (benchmark::State& state) {
                const int n = static_cast<int> (state.range (0));
                // Operands are built once, outside the timed loop. No op reads its own output, so
                // every iteration repeats the same work.
                Data d = makeData (op, static_cast<std::size_t> (n), static_cast<int> (state.range (1)));
                for (auto _ : state)
                {
                    run (op, v, d, n);
                    // These two calls make the stores into q observable, so the call is not
                    // removed as dead code.
                    benchmark::DoNotOptimize (d.q.data());
                    benchmark::ClobberMemory();
                }
                state.SetItemsProcessed (state.iterations() * n);
            });
            // 4 << 20 is 4194304 elements, which is 64 MiB per complex-double array. A fixed
            // divisor is never zero, so by-constant ops run only with zeroPct 0.
            for (int n : { 256, 4096, 65536, 4 << 20 })
                for (int zeros : { 0, 1 })
                    if (! (byConstant && zeros != 0))
                        b->Args ({ n, zeros });
            b->ArgNames ({ "n", "zeroPct" });
        }
    }
}

} // namespace

int main (int argc, char** argv)
{
    registerAll();
    // Benchmarks are registered before Initialize parses the flags; an argument it does not
    // recognize ends the program with status 1.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
