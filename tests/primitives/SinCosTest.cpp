// Sine and cosine: the tables against an independent computation, the path choice per block,
// special elements and statuses, in-place use, and a strided accuracy sweep of every finite
// float on each path (every float under "slow").
#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/avx/SinCosKernels_avx.h"
#include "primitives/AccuracySweep.h"
#include "primitives/BigUnsigned.h"
#include "primitives/SinCosSweep.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>
#include <xmmintrin.h>

using namespace primtest;

namespace
{
// Uses the GCC and Clang builtin, so the tests that call the AVX entry points directly skip on
// processors without AVX.
bool cpuHasAvx() { return __builtin_cpu_supports ("avx"); }

// 96 bits of a from bit `shift` up, most significant word first.
std::array<std::uint32_t, 3> window96 (const Big& a, int shift)
{
    // Reads bit k of a, whose limbs are stored least significant first; a negative k or one past
    // the last limb reads as zero, so a window reaching below bit 0 or above the top of a is
    // padded with zero bits.
    auto bit = [&a] (int k) {
        const auto limb = static_cast<std::size_t> (k / 32);
        return k >= 0 && limb < a.size() && ((a[limb] >> (k % 32)) & 1u) != 0;
    };
    std::array<std::uint32_t, 3> w {};
    // Bit k of the window goes into word 2 - k / 32, so bits 0 to 31 land in w[2] and w[0] holds
    // the top 32: for shift 96, bit 96 of a becomes bit 0 of w[2].
    for (int k = 0; k < 96; ++k)
        if (bit (shift + k))
            w[static_cast<std::size_t> (2 - k / 32)] |= 1u << (k % 32);
    return w;
}

} // namespace

// The windows: X = floor (2^201 / (2 pi)) is rebuilt from three of them and checked with an
// independently computed pi (2 pi X <= 2^201 < 2 pi (X + 1)); every window must be its slice.
TEST (SinCos, InverseTwoPiWindowsAreTheBitsOfOneOverTwoPi)
{
    constexpr int kBits = 320;
    const Big pi = piScaled (kBits);
    Big x;
    for (int e : { 63, 159, 255 })
    {
        // Windows 63, 159 and 255 start at bits 192, 96 and 0, so together they give 288
        // contiguous bits of X, more than enough since X < 2^201 / 4 = 2^199.
        const int shift = 255 - e;
        // The table lists each window's most significant word first while Big keeps its least
        // significant limb first, hence the reversed order.
        Big part { kPrimInvTwoPiWindows[e][2], kPrimInvTwoPiWindows[e][1], kPrimInvTwoPiWindows[e][0] };
        x = addBig (x, mulBig (part, powerOfTwo (shift)));
    }
    // pi is short by at most a few hundred units of 2^-320; a margin of 2^230 covers that.
    const Big twoPi = mulBig (pi, Big { 2 });
    // Both sides are scaled by 2^320 like pi, so the first check reads 2 pi X + margin < 2^201 and
    // the second 2 pi (X + 1) > 2^201 + margin; the margin 2^230 is far below 2 pi 2^320 (about
    // 2^322.65), the step from X to X + 1, so a wrong X cannot pass both.
    const Big target = powerOfTwo (201 + kBits);
    const Big margin = powerOfTwo (230);
    EXPECT_LT (compareBig (addBig (mulBig (twoPi, x), margin), target), 0) << "X too large";
    EXPECT_GT (compareBig (mulBig (twoPi, addBig (x, Big { 1 })), addBig (target, margin)), 0) << "X too small";

    // Window e is the slice of X from bit 255 - e up; for e up to 56 it starts at bit 199 or
    // higher and so must be all zeros.
    for (int e = 0; e < 256; ++e)
    {
        const auto want = window96 (x, 255 - e);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ (kPrimInvTwoPiWindows[e][k], want[static_cast<std::size_t> (k)]) << "E " << e << " word " << k;
    }
    // One window pinned by its literal words, which do not depend on piScaled or the Big
    // arithmetic above.
    EXPECT_EQ (kPrimInvTwoPiWindows[150][0], 0x28BE60DBu);
    EXPECT_EQ (kPrimInvTwoPiWindows[150][1], 0x9391054Au);
    EXPECT_EQ (kPrimInvTwoPiWindows[150][2], 0x7F09D5F4u);
}

// The angle table against long double (64-bit significand): sinHi and cosHi exactly, the
// low parts within one of their own ulps (long double alone cannot settle every rounding of
// a 48-bit tail), the quarter turns exactly.
TEST (SinCos, AngleTableAgainstLongDouble)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int j = 0; j < 256; ++j)
    {
        // Each entry holds the angle pi j / 128 as { cosLo, sinHi, sinLo, cosHi }, the order in
        // which the checks below read it.
        const float* e = kPrimSinCosTable256[j];
        // At j = 0, 64, 128 and 192 (angles 0, pi / 2, pi and 3 pi / 2) the value sits wholly in
        // sinHi or cosHi as +-1 and every low part is zero.
        if (j % 64 == 0)
        {
            const float want[4][4] = { { 0, 0, 0, 1 }, { 0, 1, 0, 0 }, { 0, 0, 0, -1 }, { 0, -1, 0, 0 } };
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (e[k], want[j / 64][k]) << "j " << j;
            continue;
        }
        const long double a = pi * j / 128;
        const long double s = std::sin (a), c = std::cos (a);
        const auto sinHi = static_cast<float> (s);
        EXPECT_EQ (bitsOf (e[1]), bitsOf (sinHi)) << "sinHi j " << j;
        // sinLo is the remainder s - sinHi rounded to float.
        EXPECT_LE (testsupport::ulpDistance (e[2], static_cast<float> (s - sinHi)), 1u) << "sinLo j " << j;
        // cosHi: +-2^k with k the integer nearest log2 |cos| (at sqrt (2) / 2 exactly, k = 0).
        const long double l = std::log2 (std::fabs (c));
        // Example: j = 48 (3 pi / 8) has cos about 0.383 and log2 about -1.39, so k = -1 and cosHi
        // = 0.5; j = 16 gives k = 0 and cosHi = 1. At j % 64 == 32 the exact log2 is -0.5, and its
        // long double rounding could push floor (l + 0.5) either way.
        const long double k = (j % 64 == 32) ? 0 : std::floor (l + 0.5L);
        // copysign gives cosHi the sign of cos, so cosHi is negative for j from 65 to 191.
        const auto cosHi = static_cast<float> (std::copysign (std::ldexp (1.0L, static_cast<int> (k)), c));
        EXPECT_EQ (e[3], cosHi) << "cosHi j " << j;
        EXPECT_LE (testsupport::ulpDistance (e[0], static_cast<float> (c - cosHi)), 1u) << "cosLo j " << j;
    }
}

TEST (SinCos, FixedValues)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    float s = 0, c = 0;
    // 3e9 is far above the fast path's limit of 10000, so this single element goes through the
    // large-argument reduction; its expected values are given to float precision and checked
    // within one ulp.
    const float big = 3.0e9f;
    ASSERT_EQ (vecSinCos_avx (&big, &s, &c, 1), kPrimOk);
    EXPECT_LE (testsupport::ulpDistance (s, 0.98700488f), 1u) << s;
    EXPECT_LE (testsupport::ulpDistance (c, -0.16069025f), 1u) << c;

    // Zeros and tiny values on both paths: a block of small values and one with 2e4.
    for (float other : { 0.5f, 2e4f })
    {
        // Six zeros and tiny values down to the smallest subnormal, then other, which decides the
        // block's path (0.5 fast, 2e4 large), and 1.0; only the first six are checked.
        const float x[8] = { 0.0f, -0.0f, 0x1p-20f, -0x1p-21f, 1e-30f, -0x1p-149f, other, 1.0f };
        float sv[8], cv[8];
        ASSERT_EQ (vecSinCos_avx (x, sv, cv, 8), kPrimOk);
        EXPECT_EQ (bitsOf (sv[0]), 0u);
        EXPECT_EQ (bitsOf (sv[1]), 0u) << "sin (-0) is +0";
        for (int k = 0; k < 6; ++k)
        {
            // For all six the cosine must be exactly 1, and from element 2 on the sine within one
            // ulp of the input itself, on either path.
            EXPECT_EQ (cv[k], 1.0f) << "cos of tiny element " << k << ", other " << other;
            if (k >= 2)
            {
                EXPECT_LE (testsupport::ulpDistance (sv[k], x[k]), 1u) << "sin of tiny element " << k << ", other " << other;
            }
        }
    }
}

// 10000.0 keeps its block on the fast path; 10000.001 (and an infinity) send the whole block
// to the large-argument path. Values whose two paths differ in the last bit show which path ran.
TEST (SinCos, PathIsChosenPerBlockAtTenThousand)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    std::vector<float> probes;
    // Steps from 0.01 by 0.0137 and keeps the first seven values whose fast-block and large-kernel
    // results differ in any bit of sine or cosine; the fast block takes eight lanes, so v fills
    // all of them and lane 0 is read.
    for (float v = 0.01f; v < 20.0f && probes.size() < 7; v += 0.0137f)
    {
        float x[8] = { v, v, v, v, v, v, v, v }, fs[8], fc[8], ls = 0, lc = 0;
        vecSinCosFastBlock_avx (x, fs, fc);
        vecSinCosLargeKernel_avx (v, &ls, &lc);
        if (bitsOf (fs[0]) != bitsOf (ls) || bitsOf (fc[0]) != bitsOf (lc))
            probes.push_back (v);
    }
    // Seven probes plus one trigger make exactly one block of eight.
    ASSERT_EQ (probes.size(), 7u) << "no values whose two paths differ";

    // The trigger goes to each of the eight lanes in turn, shifting the probes behind it.
    for (std::size_t at = 0; at < 8; ++at)
        for (float trigger : { 10000.0f, -10000.0f, 10000.001f, -10000.001f, 3e38f, NAN })
        {
            std::vector<float> x (probes);
            x.insert (x.begin() + static_cast<std::ptrdiff_t> (at), trigger);
            float s[8], c[8];
            ASSERT_EQ (vecSinCos_avx (x.data(), s, c, 8), kPrimOk);
            // Only magnitudes strictly above 10000 count: 10000 itself keeps the fast path, and a
            // NaN, for which the comparison is false, is expected to keep it too.
            const bool large = std::fabs (trigger) > 10000.0f;
            for (std::size_t k = 0; k < 8; ++k)
            {
                if (k == at)
                    continue;
                float ws, wc;
                // Each other lane must equal bit for bit what the chosen path gives for that value
                // alone, so a lane computed by the wrong path shows through the probes' differing
                // bits.
                if (large)
                    vecSinCosLargeKernel_avx (x[k], &ws, &wc);
                else
                {
                    float xs[8] = { x[k], x[k], x[k], x[k], x[k], x[k], x[k], x[k] }, fs[8], fc[8];
                    vecSinCosFastBlock_avx (xs, fs, fc);
                    ws = fs[0];
                    wc = fc[0];
                }
                ASSERT_EQ (bitsOf (s[k]), bitsOf (ws)) << "trigger " << trigger << " at " << at << " element " << k;
                ASSERT_EQ (bitsOf (c[k]), bitsOf (wc)) << "trigger " << trigger << " at " << at << " element " << k;
            }
        }

    // After the last full block each element chooses alone.
    std::vector<float> x (8, 1.0f);
    // Elements 0 to 7 fill the last full block with 1.0; the tail holds probes[0], 10000.001 and
    // probes[1].
    x.push_back (probes[0]);
    x.push_back (10000.001f);
    x.push_back (probes[1]);
    std::vector<float> s (x.size()), c (x.size());
    vecSinCos_avx (x.data(), s.data(), c.data(), static_cast<std::int32_t> (x.size()));
    float xs[8] = { probes[0], probes[1], 0, 0, 0, 0, 0, 0 }, fs[8], fc[8];
    vecSinCosFastBlock_avx (xs, fs, fc);
    // Both tail probes keep their fast-path results despite the large value between them.
    EXPECT_EQ (bitsOf (s[8]), bitsOf (fs[0]));
    EXPECT_EQ (bitsOf (c[10]), bitsOf (fc[1]));
}

TEST (SinCos, InfinityNaNAndStatus)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    const unsigned saved = _mm_getcsr();
    // A signaling NaN and a quiet one with the sign bit set; both must come out with the quiet bit
    // 0x00400000 set.
    const float sNaN = floatFromBits (0x7FA00001u), qNaN = floatFromBits (0xFFC54321u);
    // Lengths 1 and 5 stay within a tail, 8 and 16 are whole blocks and 13 is a block plus a tail;
    // every position of the special element is tried.
    for (std::size_t len : { 1u, 5u, 8u, 13u, 16u })
        for (std::size_t at = 0; at < len; ++at)
            for (float special : { INFINITY, -INFINITY, sNaN, qNaN })
            {
                std::vector<float> x (len, 0.75f), s (len), c (len);
                x[at] = special;
                if (len > 1 && at == 0)
                    x[len - 1] = 20000.0f;  // also a NaN next to a large element
                // Default MXCSR: all exceptions masked, round to nearest and no flags, so the
                // flags read after the call are the call's own.
                _mm_setcsr (0x1F80u);
                const PrimStatus status = vecSinCos_avx (x.data(), s.data(), c.data(), static_cast<std::int32_t> (len));
                // The low six bits are the sticky exception flags; bit 0 is invalid.
                const unsigned flags = _mm_getcsr() & 0x3Fu;
                if (std::isinf (special))
                {
                    EXPECT_EQ (status, kPrimMathErrDomain);
                    // An infinity gives the default NaN 0xFFC00000 in both outputs and the domain
                    // status.
                    EXPECT_EQ (bitsOf (s[at]), 0xFFC00000u);
                    EXPECT_EQ (bitsOf (c[at]), 0xFFC00000u);
                    EXPECT_NE (flags & 0x1u, 0u) << "invalid raised";
                }
                else
                {
                    EXPECT_EQ (status, kPrimOk) << "a NaN leaves the status alone";
                    EXPECT_TRUE (std::isnan (s[at]) && std::isnan (c[at]));
                    EXPECT_NE (bitsOf (s[at]) & 0x00400000u, 0u) << "quiet";
                    EXPECT_NE (bitsOf (c[at]) & 0x00400000u, 0u) << "quiet";
                }
                // Only elements still holding 0.75 are compared, which skips the 20000 placed in
                // the last lane; std::sin (0.75f) takes the float overload.
                for (std::size_t k = 0; k < len; ++k)
                    if (k != at && x[k] == 0.75f)
                    {
                        EXPECT_LE (testsupport::ulpDistance (s[k], std::sin (0.75f)), 1u);
                        EXPECT_LE (testsupport::ulpDistance (c[k], std::cos (0.75f)), 1u);
                    }
            }
    _mm_setcsr (saved);
}

TEST (SinCos, MathErrorHookRaisesTheMatchingFlag)
{
    // Runs without the AVX check and restores the caller's MXCSR at the end.
    const unsigned saved = _mm_getcsr();
    // Singularity maps to the zero-divide flag and domain to invalid; 0, 7 and 20 are codes that
    // must raise no flag.
    const std::pair<std::int32_t, unsigned> codes[] = { { kPrimMathErrOverflow, 0x08u }, { kPrimMathErrUnderflow, 0x10u },
                                                        { kPrimMathErrSingularity, 0x04u }, { kPrimMathErrDomain, 0x01u },
                                                        { 0, 0u }, { 7, 0u }, { 20, 0u } };
    for (const auto& [code, flag] : codes)
    {
        _mm_setcsr (0x1F80u);
        primMathErrorHook_avx (code, 3, nullptr, nullptr, nullptr, nullptr, "");
        // The mask 0x1D leaves out the denormal and precision flags, so only the four mapped flags
        // are compared.
        EXPECT_EQ (_mm_getcsr() & 0x1Du, flag) << "code " << code;
    }
    _mm_setcsr (saved);
}

TEST (SinCos, ChecksTestTheLengthFirst)
{
    float x = 1, s = 5, c = 5;
    // A length of zero or below wins over null pointers, so the length is checked first; with a
    // valid length any one null pointer is reported.
    EXPECT_EQ (vecSinCos_avx (nullptr, nullptr, nullptr, 0), kPrimErrBadLength);
    EXPECT_EQ (vecSinCos_avx (nullptr, nullptr, nullptr, -3), kPrimErrBadLength);
    EXPECT_EQ (vecSinCos_avx (nullptr, &s, &c, 1), kPrimErrNullPointer);
    EXPECT_EQ (vecSinCos_avx (&x, nullptr, &c, 1), kPrimErrNullPointer);
    EXPECT_EQ (vecSinCos_avx (&x, &s, nullptr, 1), kPrimErrNullPointer);
    // The rejected calls leave the outputs untouched.
    EXPECT_EQ (s, 5.0f);
    EXPECT_EQ (c, 5.0f);
}

TEST (SinCos, InPlaceThroughEitherDestinationGivesTheSameResults)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    std::vector<float> x;
    // Alternating-sign values (1 + 0.113 (i % 9)) 2^((7 i) % 40 - 10) span 2^-10 to about 2^30, so
    // blocks mix fast and large elements; i = 5 gives -1.565 2^25, about -5.25e7.
    for (int i = 0; i < 45; ++i)
        x.push_back (std::ldexp (1.0f + 0.113f * static_cast<float> (i % 9), (i * 7) % 40 - 10) * ((i & 1) ? -1.0f : 1.0f));
    // 45 elements are five full blocks and a tail of five; the infinities sit in the second block
    // and in the tail, the NaN in the third.
    x[11] = INFINITY;
    x[20] = NAN;
    x[42] = -INFINITY;
    const auto n = static_cast<std::int32_t> (x.size());
    std::vector<float> s (x.size()), c (x.size());
    const PrimStatus want = vecSinCos_avx (x.data(), s.data(), c.data(), n);
    EXPECT_EQ (want, kPrimMathErrDomain);

    std::vector<float> a = x, other (x.size());
    // Sine written over the input: every result, compared with sameResult, and the status must
    // match the out-of-place run.
    EXPECT_EQ (vecSinCos_avx (a.data(), a.data(), other.data(), n), want);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_PRED2 (sameResult, a[i], s[i]) << i;
        EXPECT_PRED2 (sameResult, other[i], c[i]) << i;
    }
    std::vector<float> b = x;
    // Then cosine written over the input, sine to the separate buffer.
    EXPECT_EQ (vecSinCos_avx (b.data(), other.data(), b.data(), n), want);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_PRED2 (sameResult, other[i], s[i]) << i;
        EXPECT_PRED2 (sameResult, b[i], c[i]) << i;
    }
}

TEST (SinCos, WithinOneUlpOverAStridedSweepOfEveryFiniteFloat)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    // 4099 is the stride passed to sweepSinCos; the errors it reports for the entry point and for
    // the fast and large paths must each stay within one ulp.
    const SinCosSweep r = sweepSinCos (4099);
    r.print();
    EXPECT_LE (r.entry, 1.0);
    EXPECT_LE (r.fast, 1.0);
    EXPECT_LE (r.large, 1.0);
}
