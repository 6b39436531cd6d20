// The further element-wise and reduction kernels of both SSE levels in one table (kernel x
// level) against scalar references: lengths 1 to 70 and around the 65536-element block, every
// element offset within 16 bytes of each array, in place where the kernel is, guard bands
// around every array. Exact kernels bit for bit; the double standard deviation within a
// summation bound of a long double reference; the split phase within the phase bound of the
// interleaved kernel and bit for bit equal to it.
#include "dsp/primitives/sse2/FurtherKernels_sse2.h"
#include "dsp/primitives/sse2/TranscendentalKernels_sse2.h"
#include "dsp/primitives/sse4/FurtherKernels_sse4.h"
#include "dsp/primitives/sse4/TranscendentalKernels_sse4.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"
#include "support/core/Ulp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;

namespace
{
// Looks each row's level name up in the list of levels chosen to run on this processor, comparing
// by string content because the row holds a literal and the level its own name pointer.
bool levelRuns (const char* level)
{
    for (const PrimLevel* l : levelsToRun())
        if (std::string (level) == l->name)
            return true;
    return false;
}

// One case handed to a row's check: the length, one offset per array (unused entries are ignored),
// whether the output overwrites the first input, and the generator shared by all checks.
struct Params
{
    std::int64_t n;
    std::size_t off[3];  // byte offsets of the arrays from a 32-byte boundary
    bool inPlace;
    // Every check draws from this one generator in turn, so the data a row sees depends on the
    // rows run before it; the fixed seed in the test makes a run repeatable for a given set of
    // levels.
    std::mt19937* rng;
};

// Empty when the kernel agreed with the reference; otherwise what went wrong.
using Check = std::function<std::string (const Params&)>;

enum class Shape
{
    Free,     // any element offset, any length
    Blocks,   // 16-byte aligned start, a multiple of 16 elements
    Padded    // 16-byte aligned start, arrays padded to whole steps of 16
};

// One kernel at one level: elemBytes sets how many element offsets fit in 16 bytes, arrays sets
// how many arrays get their own offset, and inPlace allows a second, in-place pass of each case.
struct Row
{
    std::string name;
    const char* level;
    std::size_t elemBytes;
    int arrays;
    bool inPlace;
    Shape shape;
    Check check;
};

// Compares object representations, so -0 and +0 differ and two NaNs agree only with the same
// payload; the exact kernels must match to the bit, not just compare equal.
template <typename T>
bool sameBits (T a, T b) { return std::memcmp (&a, &b, sizeof a) == 0; }

template <typename T>
std::string firstDifference (const T* got, const std::vector<T>& want)
{
    for (std::size_t i = 0; i < want.size(); ++i)
        if (! sameBits (got[i], want[i]))
        {
            std::ostringstream s;
            s.precision (17);
            // Unary plus prints small integer types as numbers, and seventeen digits tell any two
            // doubles apart.
            s << "element " << i << ": got " << +got[i] << ", want " << +want[i];
            return s.str();
        }
    return {};
}

template <typename T>
std::string guards (const GuardedArray<T>& a, const char* which)
{
    // Empty when intact, so several calls can be concatenated and every touched band is reported
    // at once.
    return a.guardsIntact() ? std::string() : std::string ("guard band of ") + which + " touched";
}

// ---- Data -------------------------------------------------------------------------------------

double anyDouble (std::mt19937& rng)
{
    // One draw in sixteen each is -0, a negative NaN or negative infinity; the rest are ordinary
    // values in plus or minus a thousand.
    const unsigned pick = rng() % 16;
    if (pick == 0)
        return -0.0;
    if (pick == 1)
    {
        // The added payload is between 1 and 1000, never zero, so the mantissa is non-empty and
        // the bits are a NaN rather than infinity.
        const std::uint64_t bits = 0xFFF0000000000000ull | (rng() % 1000 + 1);  // negative NaN, payload
        double d;
        std::memcpy (&d, &bits, sizeof d);
        return d;
    }
    if (pick == 2)
        return -std::numeric_limits<double>::infinity();
    return std::uniform_real_distribution<double> (-1e3, 1e3) (rng);
}

// Values with many repeats and no zero, so extremes tie and no ordering of +-0 matters.
double tiedDouble (std::mt19937& rng) { return static_cast<double> (static_cast<int> (rng() % 41) - 20) + 0.25; }

std::int16_t anyInt16 (std::mt19937& rng)
{
    // One draw in ten is the most negative value, whose absolute value does not fit; otherwise the
    // low 16 bits of the draw.
    return rng() % 10 == 0 ? std::numeric_limits<std::int16_t>::min() : static_cast<std::int16_t> (rng());
}

std::int32_t anyInt32 (std::mt19937& rng)
{
    return rng() % 10 == 0 ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t> (rng());
}

float anyFloat (std::mt19937& rng)
{
    // Quiet NaN, -0 and +0 one in twelve each, the rest within plus or minus four.
    const unsigned pick = rng() % 12;
    if (pick == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (pick == 1)
        return -0.0f;
    if (pick == 2)
        return 0.0f;
    return std::uniform_real_distribution<float> (-4.0f, 4.0f) (rng);
}

template <typename T, typename Gen>
void fill (GuardedArray<T>& a, std::mt19937& rng, Gen gen)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = gen (rng);
}

// ---- Checks per family ----------------------------------------------------------------------

template <typename T, typename Gen, typename Ref>
Check unaryCheck (void (*kernel) (const T*, T*, std::int32_t), Gen gen, Ref ref)
{
    // The reference is taken from src before the kernel runs, since an in-place run overwrites it;
    // dst is allocated either way and its guards are checked too.
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<T> src (n, p.off[0]), dst (n, p.off[1]);
        fill (src, *p.rng, gen);
        std::vector<T> want (n);
        for (std::size_t i = 0; i < n; ++i)
            want[i] = ref (src[i]);
        T* out = p.inPlace ? src.data() : dst.data();
        kernel (src.data(), out, static_cast<std::int32_t> (n));
        std::string e = firstDifference (static_cast<const T*> (out), want);
        return e.empty() ? guards (src, "src") + guards (dst, "dst") : e;
    };
}

Check minElementwiseCheck (void (*kernel) (const float*, float*, std::uint32_t))
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<float> src (n, p.off[0]), srcDst (n, p.off[1]);
        fill (src, *p.rng, anyFloat);
        fill (srcDst, *p.rng, anyFloat);
        std::vector<float> want (n);
        for (std::size_t i = 0; i < n; ++i)
            want[i] = p.inPlace ? src[i] : (src[i] < srcDst[i] ? src[i] : srcDst[i]);
        kernel (src.data(), p.inPlace ? src.data() : srcDst.data(), static_cast<std::uint32_t> (n));
        std::string e = firstDifference (p.inPlace ? src.data() : srcDst.data(), want);
        return e.empty() ? guards (src, "src") + guards (srcDst, "srcDst") : e;
    };
}

Check multiplyComplexCheck (void (*kernel) (const float*, const float*, float*, std::uint32_t))
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        // n counts complex values, so each array holds 2n floats as real, imaginary pairs.
        GuardedArray<float> a (2 * n, p.off[0]), b (2 * n, p.off[1]), dst (2 * n, p.off[2]);
        auto part = [] (std::mt19937& r) { return std::uniform_real_distribution<float> (-4.0f, 4.0f) (r); };
        fill (a, *p.rng, part);
        fill (b, *p.rng, part);
        std::vector<float> want (2 * n);
        for (std::size_t k = 0; k < n; ++k)
        {
            const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            // All four products are rounded before the subtraction and addition, so a kernel that
            // fuses or reorders them fails the bit comparison. Example: (1+2i)(3+4i) gives rr 3,
            // ii 8, ir 6, ri 4, so -5 and 10.
            const float rr = ar * br, ii = ai * bi, ir = ai * br, ri = ar * bi;
            want[2 * k] = rr - ii;
            want[2 * k + 1] = ir + ri;
        }
        kernel (a.data(), b.data(), dst.data(), static_cast<std::uint32_t> (n));
        std::string e = firstDifference (dst.data(), want);
        return e.empty() ? guards (a, "src1") + guards (b, "src2") + guards (dst, "dst") : e;
    };
}

// Largest ulp distance allowed between a float phase and the double atan2 of the same inputs.
constexpr double kPhaseBoundUlp = 10;

Check phaseSplitCheck (void (*kernel) (const float*, const float*, float*, std::int64_t), void (*interleaved) (const float*, float*, std::int32_t))
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<float> re (n, p.off[0]), im (n, p.off[1]), dst (n, p.off[2]);
        auto part = [] (std::mt19937& r) {
            // Magnitudes from 2^-30 to 2^29, since the draw modulo 60 less 30 spans -30 to 29, so
            // the ratios of real to imaginary parts cover a wide range.
            const float mag = std::ldexp (1.0f, static_cast<int> (r() % 60) - 30);
            return std::uniform_real_distribution<float> (-mag, mag) (r);
        };
        fill (re, *p.rng, part);
        fill (im, *p.rng, part);
        std::vector<float> pairs (2 * n), want (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            pairs[2 * i] = re[i];
            pairs[2 * i + 1] = im[i];
        }
        // The interleaved kernel of the same level run on the same values in pairs is the
        // bit-for-bit reference for the split kernel.
        interleaved (pairs.data(), want.data(), static_cast<std::int32_t> (n));
        float* out = p.inPlace ? re.data() : dst.data();
        // Copied before the kernel runs, because an in-place run overwrites re with phases and the
        // atan2 check needs the original real parts.
        const std::vector<float> reCopy (re.data(), re.data() + n);
        kernel (re.data(), im.data(), out, p.n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double r = std::atan2 (static_cast<double> (im[i]), static_cast<double> (reCopy[i]));
            if (testsupport::ulpError (out[i], r) > kPhaseBoundUlp)
                return "element " + std::to_string (i) + " beyond the phase bound";
        }
        std::string e = firstDifference (static_cast<const float*> (out), want);
        return e.empty() ? guards (re, "re") + guards (im, "im") + guards (dst, "dst") : e;
    };
}

Check blockInt16Check (std::int32_t (*kernel) (const std::int16_t*, std::uint32_t), bool max)
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<std::int16_t> src (n, p.off[0]);
        fill (src, *p.rng, anyInt16);
        // The reference runs in 32 bits as the kernel returns; Blocks lengths are at least 16, so
        // src[0] exists.
        std::int32_t want = src[0];
        for (std::size_t i = 1; i < n; ++i)
            want = max ? std::max<std::int32_t> (want, src[i]) : std::min<std::int32_t> (want, src[i]);
        const std::int32_t got = kernel (src.data(), static_cast<std::uint32_t> (n));
        return got == want ? std::string() : "got " + std::to_string (got) + ", want " + std::to_string (want);
    };
}

Check findInt16Check (std::int32_t (*kernel) (const std::int16_t*, std::int16_t))
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        // Rounded up to a multiple of 16 because the kernel takes no length and the array must
        // reach the end of the block holding the match; for n 5 the array has 16 elements and the
        // match sits at index 4.
        const std::size_t padded = (n + 15) / 16 * 16;
        GuardedArray<std::int16_t> src (padded, p.off[0]);
        // Few distinct values, so the sought one repeats after its first place.
        fill (src, *p.rng, [] (std::mt19937& r) { return static_cast<std::int16_t> (r() % 8); });
        // Every element before this index is below 8, so the first 100 is here whatever copies
        // follow it in the padding.
        const std::size_t at = n - 1;
        src[at] = 100;
        for (std::size_t i = 0; i < padded; ++i)
            if (i > at && (*p.rng)() % 4 == 0)
                src[i] = 100;
        // The result must be the first match, not a later copy.
        const std::int32_t got = kernel (src.data(), 100);
        if (got != static_cast<std::int32_t> (at))
            return "got " + std::to_string (got) + ", want " + std::to_string (at);
        // A value that is everywhere is found at 0.
        const std::int32_t first = kernel (src.data(), src[0]);
        return first == 0 ? std::string() : "a value at index 0 found at " + std::to_string (first);
    };
}

Check indexDoubleCheck (void (*kernel) (const double*, std::uint32_t, double*, std::int32_t*), bool max)
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<double> src (n, p.off[0]);
        fill (src, *p.rng, tiedDouble);
        // The strict comparison keeps the earliest of tied extremes, so the kernel must report the
        // first index of the value; tiedDouble makes such ties common.
        std::size_t at = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (max ? src[i] > src[at] : src[i] < src[at])
                at = i;
        double value = 0;
        // Starts at -1, which no correct result holds, so a kernel that never writes it fails.
        std::int32_t index = -1;
        kernel (src.data(), static_cast<std::uint32_t> (n), &value, &index);
        if (! sameBits (value, src[at]) || index != static_cast<std::int32_t> (at))
            return "got " + std::to_string (value) + " at " + std::to_string (index) + ", want " + std::to_string (src[at]) + " at " + std::to_string (at);
        return guards (src, "src");
    };
}

Check valueDoubleCheck (void (*kernel) (const double*, std::int64_t, double*), bool max)
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<double> src (n, p.off[0]);
        // No NaN, infinity or signed zero here, so the max and min in the reference have one
        // bit-exact answer.
        fill (src, *p.rng, [] (std::mt19937& r) { return std::uniform_real_distribution<double> (-1e6, 1e6) (r); });
        double want = src[0];
        for (std::size_t i = 1; i < n; ++i)
            want = max ? std::max (want, src[i]) : std::min (want, src[i]);
        double got = 0;
        kernel (src.data(), p.n, &got);
        return sameBits (got, want) ? guards (src, "src") : "got " + std::to_string (got) + ", want " + std::to_string (want);
    };
}

Check valueInt16Check (std::int16_t (*kernel) (const std::int16_t*, std::int64_t, std::int16_t*), bool max)
{
    return [=] (const Params& p) {
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<std::int16_t> src (n, p.off[0]);
        fill (src, *p.rng, anyInt16);
        std::int16_t want = src[0];
        for (std::size_t i = 1; i < n; ++i)
            want = max ? std::max (want, src[i]) : std::min (want, src[i]);
        std::int16_t stored = 0;
        // The kernel both returns the extreme and stores it; both must equal the reference.
        const std::int16_t got = kernel (src.data(), p.n, &stored);
        if (got != want || stored != want)
            return "returned " + std::to_string (got) + ", stored " + std::to_string (stored) + ", want " + std::to_string (want);
        return guards (src, "src");
    };
}

Check stdDevDoubleCheck (void (*kernel) (const double*, std::int32_t, double*))
{
    return [=] (const Params& p) {
        if (p.n < 2)
            return std::string();  // the deviation wants two elements
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<double> src (n, p.off[0]);
        // An offset mean, so the sums cancel partly.
        fill (src, *p.rng, [] (std::mt19937& r) { return 3.0 + std::uniform_real_distribution<double> (-1.0, 1.0) (r); });
        long double s = 0, q = 0, a = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            s += src[i];
            q += static_cast<long double> (src[i]) * src[i];
            a += std::fabs (src[i]);
        }
        const long double count = n;
        // Sample deviation with n - 1 in the divisor. Example: 3 and 3.5 give s 6.5, q 21.25, 2 *
        // 21.25 - 42.25 = 0.25, over 2 is 0.125, root about 0.354.
        const long double want = std::sqrt ((count * q - s * s) / (count * (count - 1)));
        double got = 0;
        kernel (src.data(), static_cast<std::int32_t> (n), &got);
        // Each sum is off by at most n eps times its magnitude (a sum of absolute values).
        const long double eps = std::numeric_limits<double>::epsilon();
        const long double numeratorError = 4 * count * eps * (count * q + a * a);
        // The numerator's error divided by n(n - 1) bounds the error in the variance; a square
        // root scales an absolute error dx by about dx / (2 sigma), and the final term allows a
        // few roundings in the last steps.
        const long double bound = numeratorError / (count * (count - 1)) / (2 * want) + 4 * eps * want;
        if (std::fabs (got - want) > bound)
            return "got " + std::to_string (got) + ", beyond the bound of the reference";
        return guards (src, "src");
    };
}

// The kernel's formula from exact integer sums; the blocking must not change a bit.
std::int32_t stdDevInt16Reference (const std::int16_t* src, std::size_t n, std::int32_t scale)
{
    // 64-bit sums are exact here: even 131079 squares of 2^30 stay far below 2^53, so the
    // conversion of each to double is exact too.
    std::int64_t s = 0, q = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        s += src[i];
        q += static_cast<std::int64_t> (src[i]) * src[i];
    }
    const double count = static_cast<double> (n);
    // The product count * q may still round in double, so a clamp at zero keeps a tiny negative
    // numerator from reaching the square root.
    const double numerator = std::max (count * static_cast<double> (q) - static_cast<double> (s) * static_cast<double> (s), 0.0);
    const double sigma = std::sqrt (numerator / (count * (count - 1.0)));
    // Scales by 2^-scale and caps at the largest 32-bit value before rounding to nearest. Example:
    // 0 and 2 give a numerator of 4, a variance of 2, sigma about 1.414, and scale -1 gives 2.83,
    // rounded to 3.
    const double r = std::min (std::ldexp (sigma, -scale), 2147483647.0);
    return static_cast<std::int32_t> (std::nearbyint (r));
}

Check stdDevInt16Check (std::int32_t (*kernel) (const std::int16_t*, std::int32_t, std::int32_t*, std::int32_t))
{
    return [=] (const Params& p) {
        if (p.n < 2)
            return std::string();
        const auto n = static_cast<std::size_t> (p.n);
        GuardedArray<std::int16_t> src (n, p.off[0]);
        // Long runs of -32768 now and then, so pair sums of 2^31 occur.
        fill (src, *p.rng, [] (std::mt19937& r) { return r() % 3 == 0 ? std::numeric_limits<std::int16_t>::min() : static_cast<std::int16_t> (r()); });
        // Scales from -10 to 10, so results are both shifted up and shifted down.
        const std::int32_t scale = static_cast<std::int32_t> ((*p.rng)() % 21) - 10;
        const std::int32_t want = stdDevInt16Reference (src.data(), n, scale);
        std::int32_t stored = 0;
        // Both the return value and the stored value must match the reference exactly.
        const std::int32_t got = kernel (src.data(), static_cast<std::int32_t> (n), &stored, scale);
        if (got != want || stored != want)
            return "scale " + std::to_string (scale) + ": returned " + std::to_string (got) + ", stored " + std::to_string (stored) + ", want " + std::to_string (want);
        return guards (src, "src");
    };
}

double absDoubleRef (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    // Clearing the sign bit only: -0 becomes +0, negative infinity positive, and a NaN keeps its
    // payload.
    b &= 0x7FFFFFFFFFFFFFFFull;
    std::memcpy (&x, &b, sizeof b);
    return x;
}
// The most negative value saturates to the largest instead of overflowing; same rule for 32 bits
// below.
std::int16_t absInt16Ref (std::int16_t x) { return x == -32768 ? 32767 : static_cast<std::int16_t> (std::abs (x)); }
std::int32_t absInt32Ref (std::int32_t x) { return x == std::numeric_limits<std::int32_t>::min() ? 2147483647 : std::abs (x); }

// Expands to the rows of one level in field order name, level, element bytes, arrays, in-place,
// shape, check; the phase row pairs the split kernel with the interleaved one of the same level.
#define FURTHER_ROWS(L)                                                                                                                 \
    { "vecAbsDoubleKernel_" #L, #L, 8, 2, false, Shape::Free, unaryCheck<double> (vecAbsDoubleKernel_##L, anyDouble, absDoubleRef) },  \
    { "vecAbsInt16Kernel_" #L, #L, 2, 2, false, Shape::Free, unaryCheck<std::int16_t> (vecAbsInt16Kernel_##L, anyInt16, absInt16Ref) }, \
    { "vecAbsInt32Kernel_" #L, #L, 4, 2, false, Shape::Free, unaryCheck<std::int32_t> (vecAbsInt32Kernel_##L, anyInt32, absInt32Ref) }, \
    { "vecMinElementwiseKernel_" #L, #L, 4, 2, true, Shape::Free, minElementwiseCheck (vecMinElementwiseKernel_##L) },                  \
    { "vecMultiplyComplexKernel_" #L, #L, 4, 3, false, Shape::Free, multiplyComplexCheck (vecMultiplyComplexKernel_##L) },             \
    { "vecPhaseSplitKernel_" #L, #L, 4, 3, true, Shape::Free, phaseSplitCheck (vecPhaseSplitKernel_##L, vecPhaseComplexKernel_##L) },   \
    { "vecMinBlockInt16Kernel_" #L, #L, 2, 1, false, Shape::Blocks, blockInt16Check (vecMinBlockInt16Kernel_##L, false) },              \
    { "vecMaxBlockInt16Kernel_" #L, #L, 2, 1, false, Shape::Blocks, blockInt16Check (vecMaxBlockInt16Kernel_##L, true) },               \
    { "vecFindValueIndexInt16_" #L, #L, 2, 1, false, Shape::Padded, findInt16Check (vecFindValueIndexInt16_##L) },                      \
    { "vecMinIndexDoubleKernel_" #L, #L, 8, 1, false, Shape::Free, indexDoubleCheck (vecMinIndexDoubleKernel_##L, false) },             \
    { "vecMaxIndexDoubleKernel_" #L, #L, 8, 1, false, Shape::Free, indexDoubleCheck (vecMaxIndexDoubleKernel_##L, true) },              \
    { "vecMaxValueDoubleKernel_" #L, #L, 8, 1, false, Shape::Free, valueDoubleCheck (vecMaxValueDoubleKernel_##L, true) },              \
    { "vecMinValueDoubleKernel_" #L, #L, 8, 1, false, Shape::Free, valueDoubleCheck (vecMinValueDoubleKernel_##L, false) },             \
    { "vecMaxValueInt16Kernel_" #L, #L, 2, 1, false, Shape::Free, valueInt16Check (vecMaxValueInt16Kernel_##L, true) },                 \
    { "vecMinValueInt16Kernel_" #L, #L, 2, 1, false, Shape::Free, valueInt16Check (vecMinValueInt16Kernel_##L, false) },                \
    { "vecStdDevDoubleKernel_" #L, #L, 8, 1, false, Shape::Free, stdDevDoubleCheck (vecStdDevDoubleKernel_##L) },                       \
    { "vecStdDevInt16ScaledKernel_" #L, #L, 2, 1, false, Shape::Free, stdDevInt16Check (vecStdDevInt16ScaledKernel_##L) },

const std::vector<Row>& rows()
{
    // Built once on first use, the SSE4 rows first and then the SSE2 rows.
    static const std::vector<Row> r { FURTHER_ROWS (sse4) FURTHER_ROWS (sse2) };
    return r;
}

std::vector<std::int64_t> lengthsFor (Shape shape)
{
    std::vector<std::int64_t> n;
    if (shape == Shape::Blocks)
    {
        // Block kernels get multiples of 16 only: ten short lengths, then exactly one and just
        // past one 65536-element block.
        for (std::int64_t k = 16; k <= 160; k += 16)
            n.push_back (k);
        for (std::int64_t k : { 65536, 65536 + 16 })
            n.push_back (k);
        return n;
    }
    // Every length from 1 to 70 covers each tail after whole vectors; the long lengths sit one
    // below and one above 65536 and just past two such blocks.
    for (std::int64_t k = 1; k <= 70; ++k)
        n.push_back (k);
    for (std::int64_t k : { 65535, 65537, 131072 + 7 })
        n.push_back (k);
    return n;
}
} // namespace

TEST (FurtherKernelsHarness, EveryKernelAtEveryLengthAndOffsetAgainstItsReference)
{
    std::mt19937 rng (0x5eed);
    // Counts rows whose level runs, so zero means no level ran at all.
    int levelsRun = 0;
    for (const Row& row : rows())
    {
        if (! levelRuns (row.level))
            continue;
        ++levelsRun;
        // Free shapes try each element offset inside 16 bytes: two for doubles, four for 4-byte
        // types, eight for int16; the other shapes keep offset zero.
        const std::size_t elemOffsets = row.shape == Shape::Free ? 16 / row.elemBytes : 1;
        for (std::int64_t n : lengthsFor (row.shape))
        {
            const bool big = n > 70;
            // Long arrays at one offset only, the last (every array off its boundary), to keep
            // the run short.
            std::vector<std::size_t> offs;
            for (std::size_t k = 0; k < elemOffsets; ++k)
                if (! big || k == elemOffsets - 1)
                    offs.push_back (k * row.elemBytes);
            // One offset per array in every combination, offs.size() raised to the number of
            // arrays.
            const std::size_t combos = row.arrays == 1 ? offs.size() : row.arrays == 2 ? offs.size() * offs.size() : offs.size() * offs.size() * offs.size();
            for (std::size_t c = 0; c < combos; ++c)
            {
                // c is read as digits in base offs.size(), one per array. Example: four offsets
                // and three arrays give 64 combinations, and c 27 gives offs[3], offs[2], offs[1];
                // arrays beyond the row's count get digit zero.
                Params p { n, { offs[c % offs.size()], offs[(c / offs.size()) % offs.size()], offs[(c / offs.size() / offs.size()) % offs.size()] }, false, &rng };
                for (bool inPlace : { false, true })
                {
                    // The out-of-place pass always runs; the in-place pass only for rows that
                    // allow it.
                    if (inPlace && ! row.inPlace)
                        continue;
                    p.inPlace = inPlace;
                    const std::string e = row.check (p);
                    // Stops the test at the first failing case, naming the row, length, offsets
                    // and pass.
                    ASSERT_TRUE (e.empty()) << row.name << " n=" << n << " offsets " << p.off[0] << "," << p.off[1] << "," << p.off[2]
                                            << (inPlace ? " in place" : "") << ": " << e;
                }
            }
        }
    }
    // Skips rather than passes when the processor runs no SSE level, so a silent empty run is
    // visible.
    if (levelsRun == 0)
        GTEST_SKIP() << "no SSE level runs on this processor";
}
