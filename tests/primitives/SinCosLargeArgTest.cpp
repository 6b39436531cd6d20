// The SSE levels' large-argument sine and cosine: its tables against an independent
// computation, the fixed values, special elements and the status cell, the reduction and the
// signaller, a strided sweep of the finite floats (every float under "slow"), and both levels
// bit for bit.
#include "primitives/BigUnsigned.h"
#include "primitives/SinCosLargeArgSweep.h"
#include "primitives/SseTranscendentalLevels.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <xmmintrin.h>

using namespace primtest;

namespace
{
struct SinCos
{
    float s, c;
    std::int32_t status;
};

SinCos largeArg (const SseTranscendentals& L, float x, std::int32_t cell = 0)
{
    float s = 0, c = 0;
    L.largeArg (0, &x, &s, &c, &cell);
    return { s, c, cell };
}

// The float nearest the double result (glibc's double sine and cosine are far more precise
// than a float).
float nearestSin (float x) { return static_cast<float> (std::sin (static_cast<double> (x))); }
float nearestCos (float x) { return static_cast<float> (std::cos (static_cast<double> (x))); }
} // namespace

// Chunks rebuilt into X = floor (4/pi 2^1224) and checked with an independently computed pi:
// pi X <= 2^1226 < pi (X + 1).
TEST (SinCosLargeArg, FourOverPiChunksAreTheBitsOfFourOverPi)
{
    EXPECT_EQ (kPrimFourOverPiChunks[0], 0.0);
    Big x;
    for (int i = 1; i < 50; ++i)
    {
        const double chunk = std::ldexp (kPrimFourOverPiChunks[i], 25 * i - 201);
        ASSERT_EQ (chunk, std::floor (chunk)) << "entry " << i;
        ASSERT_GE (chunk, 0.0);
        ASSERT_LT (chunk, 33554432.0) << "entry " << i;
        x = addBig (x, mulBig (Big { static_cast<std::uint32_t> (chunk) }, powerOfTwo (1225 - 25 * i)));
    }
    constexpr int kBits = 1300;
    const Big pi = piScaled (kBits);
    const Big target = powerOfTwo (1226 + kBits);
    const Big slack = powerOfTwo (10);  // pi above is short by at most a few hundred units
    EXPECT_LE (compareBig (mulBig (addBig (pi, slack), x), target), 0) << "X too large";
    EXPECT_GT (compareBig (mulBig (pi, addBig (x, Big { 1 })), target), 0) << "X too small";
}

// j pi/32 against long double: Shi the nearest double, Shi + Slo and Chi + Clo to the limit
// of long double, Chi the power of two of the list, the quarter turns exactly.
TEST (SinCosLargeArg, AngleTableAgainstLongDouble)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const double chiMagnitude[17] = { 1, 1, 1, 1, 1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.125, 0 };
    for (int j = 0; j < 64; ++j)
    {
        const double* e = kPrimSinCosTable[j];
        const int fold = j <= 16 ? j : j <= 32 ? 32 - j : j <= 48 ? j - 32 : 64 - j;
        const double chi = (j > 16 && j < 48) ? -chiMagnitude[fold] : chiMagnitude[fold];
        if (j % 16 == 0)
        {
            const double want[4][4] = { { 0, 0, 0, 1 }, { 0, 1, 0, -0.0 }, { 0, 0, 0, -1 }, { -0.0, -1, 0, -0.0 } };
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (testsupport::orderedBits (e[k]), testsupport::orderedBits (want[j / 16][k])) << "j " << j << " k " << k;
            EXPECT_EQ (std::signbit (e[0]), std::signbit (want[j / 16][0])) << "j " << j;
            EXPECT_EQ (std::signbit (e[3]), std::signbit (want[j / 16][3])) << "j " << j;
            continue;
        }
        const long double a = pi * j / 32;
        const long double s = std::sin (a), c = std::cos (a);
        EXPECT_EQ (e[3], chi) << "Chi j " << j;
        EXPECT_LE (std::fabs (static_cast<long double> (e[1]) - s), std::ldexp (std::fabs (s), -53) * 1.001L) << "Shi j " << j;
        EXPECT_LE (std::fabs (static_cast<long double> (e[1]) + e[2] - s), std::ldexp (1.0L, -61)) << "Slo j " << j;
        EXPECT_LE (std::fabs (static_cast<long double> (e[3]) + e[0] - c), std::ldexp (1.0L, -54)) << "Clo j " << j;
        EXPECT_LT (std::fabs (e[2]), std::ldexp (std::fabs (e[1]), -52)) << "Slo below an ulp of Shi, j " << j;
    }
}

TEST (SinCosLargeArg, FixedValuesCorrectlyRounded)
{
    struct Row
    {
        float x, s, c;
    };
    const Row rows[] = {
        { 131072.0f, -0.9991138f, 0.04209081f }, { 8388608.0f, 0.4322482f, -0.9017547f },
        { 1073741824.0f, -0.6173264f, 0.7867071f }, { 1e22f, -0.7340815f, 0.6790614f },
        { 3.4028235e38f, -0.5218765f, 0.8530210f }, { 10001.0f, -0.9663353f, -0.2572861f },
    };
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        for (const Row& r : rows)
            for (float sign : { 1.0f, -1.0f })
            {
                const float x = sign * r.x;
                const SinCos got = largeArg (*L, x);
                EXPECT_EQ (bitsOf (got.s), bitsOf (nearestSin (x))) << L->name << " sin " << x;
                EXPECT_EQ (bitsOf (got.c), bitsOf (nearestCos (x))) << L->name << " cos " << x;
                EXPECT_NEAR (got.s, sign * r.s, 1e-7f) << L->name << " " << x;
                EXPECT_NEAR (got.c, r.c, 1e-7f) << L->name << " " << x;
            }
        for (float zero : { 0.0f, -0.0f })
        {
            const SinCos got = largeArg (*L, zero);
            EXPECT_EQ (bitsOf (got.s), bitsOf (zero)) << L->name;
            EXPECT_EQ (got.c, 1.0f) << L->name;
        }
        // Small arguments too: the routine serves whole blocks that hold one large element.
        for (float x : { 1e-30f, 0.5f, 1.0f, 3.14159274f, 1.5707964f, 100.0f, -7.25f })
        {
            const SinCos got = largeArg (*L, x);
            EXPECT_EQ (bitsOf (got.s), bitsOf (nearestSin (x))) << L->name << " " << x;
            EXPECT_EQ (bitsOf (got.c), bitsOf (nearestCos (x))) << L->name << " " << x;
        }
    }
}

TEST (SinCosLargeArg, InfinityNaNAndTheStatusCell)
{
    const unsigned original = _mm_getcsr();
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        for (float inf : { INFINITY, -INFINITY })
        {
            _mm_setcsr (kDefaultCsr);
            const SinCos got = largeArg (*L, inf, 5);
            const unsigned csr = _mm_getcsr();
            _mm_setcsr (original);
            EXPECT_EQ (bitsOf (got.s), 0xFFC00000u) << L->name;
            EXPECT_EQ (bitsOf (got.c), 0xFFC00000u) << L->name;
            EXPECT_EQ (got.status, kPrimWarnDomain) << L->name;
            EXPECT_EQ (csr & 0x1u, 0x1u) << L->name << ": invalid raised";
        }
        for (std::uint32_t nan : { 0x7FC00000u, 0xFFC12345u, 0x7F800001u })
        {
            const SinCos got = largeArg (*L, floatFromBits (nan), 5);
            EXPECT_EQ (got.status, 5) << L->name;
            EXPECT_EQ (bitsOf (got.s), nan | 0x00400000u) << L->name;
            EXPECT_EQ (bitsOf (got.c), nan | 0x00400000u) << L->name;
        }
        for (float x : { 20000.0f, -3e30f, 0.0f })
            EXPECT_EQ (largeArg (*L, x, 5).status, 5) << L->name;
        // Index, not the first element: only that element's results are written.
        const float src[3] = { 1.0f, 131072.0f, 2.0f };
        float s[3] = { 7, 7, 7 }, c[3] = { 7, 7, 7 };
        std::int32_t cell = 0;
        L->largeArg (1, src, s, c, &cell);
        EXPECT_EQ (s[0], 7.0f);
        EXPECT_EQ (s[2], 7.0f);
        EXPECT_EQ (c[2], 7.0f);
        EXPECT_EQ (bitsOf (s[1]), bitsOf (nearestSin (131072.0f)));
    }
}

TEST (SinCosLargeArg, ReductionAndSignaller)
{
    const long double halfPi = 1.570796326794896619231321691639751442L;
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        // Each path of the reduction: 2^17 to 2^23, 2^23 to 2^30, the table method.
        for (double x : { 131072.0, 200000.5, 8388608.0, 123456789.0, 1073741823.0, 1073741824.0, 3e12, 1e22, 3.4028234663852886e38 })
            for (double sign : { 1.0, -1.0 })
            {
                ReducedAngle r {};
                const std::int32_t q = L->reduce (sign * x, &r);
                ASSERT_GE (q, 0);
                ASSERT_LE (q, 3);
                EXPECT_LE (std::fabs (r.hi), 0.7854) << x;
                EXPECT_LE (std::fabs (r.lo), std::ldexp (std::fabs (r.hi), -52)) << x;
                // sin x from the quadrant and the reduced angle against glibc's double sine.
                const double s = std::sin (r.hi), c = std::cos (r.hi);
                const double want = std::sin (sign * x);
                const double got = q == 0 ? s : q == 1 ? c : q == 2 ? -s : -c;
                EXPECT_NEAR (got, want, 1e-15) << L->name << " x " << sign * x;
                if (x < 1e9)
                {
                    // Small enough for long double: the remainder itself.
                    const long double n = std::nearbyint (static_cast<long double> (sign * x) / halfPi);
                    EXPECT_EQ (static_cast<std::int32_t> (static_cast<long long> (n) & 3), q) << x;
                    EXPECT_NEAR (static_cast<double> (static_cast<long double> (sign * x) - n * halfPi), r.hi, 1e-9) << x;
                }
            }

        const unsigned original = _mm_getcsr();
        const std::pair<std::int32_t, unsigned> codes[] = { { 12, 0x8u }, { 17, 0x10u }, { 18, 0x4u }, { 19, 0x1u }, { 0, 0u }, { 13, 0u } };
        for (auto [code, flag] : codes)
        {
            _mm_setcsr (kDefaultCsr);
            L->signal (code);
            const unsigned csr = _mm_getcsr();
            _mm_setcsr (original);
            EXPECT_EQ (csr & 0x1Du, flag) << L->name << " code " << code;  // precision may come along
        }
    }
}

TEST (SinCosLargeArg, StridedSweepWithinOneUlpAndBothLevelsAgree)
{
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        const LargeArgSweep r = sweepLargeArg (*L, 4099);
        r.print (L->name);
        EXPECT_LE (r.worstUlp, 1u) << L->name << " at " << r.worstAt;
        EXPECT_GT (r.correctlyRounded, 0.999 * static_cast<double> (r.count));
    }
    if (! bothSseLevelsRun())
        return;
    // Both levels bit for bit, status cell and flags included.
    const unsigned original = _mm_getcsr();
    std::vector<float> x;
    for (std::uint64_t b = 0; b <= 0xFFFFFFFFu; b += 65537)
        x.push_back (floatFromBits (static_cast<std::uint32_t> (b)));
    for (float v : { INFINITY, -INFINITY, floatFromBits (0x7F800001u), -0.0f, 0.0f })
        x.push_back (v);
    for (float v : x)
    {
        _mm_setcsr (kDefaultCsr);
        const SinCos a = largeArg (sseTranscendentals ("sse4"), v, 3);
        const unsigned csrA = _mm_getcsr();
        _mm_setcsr (kDefaultCsr);
        const SinCos b = largeArg (sseTranscendentals ("sse2"), v, 3);
        const unsigned csrB = _mm_getcsr();
        ASSERT_EQ (bitsOf (a.s), bitsOf (b.s)) << v;
        ASSERT_EQ (bitsOf (a.c), bitsOf (b.c)) << v;
        ASSERT_EQ (a.status, b.status) << v;
        ASSERT_EQ (csrA, csrB) << v;
    }
    _mm_setcsr (original);
}
