/*
 * Checks the real FFT objects that tvrfCreateFFT builds for the installed processor level. It
 * covers which arguments the factory refuses, that each class's destroyer takes only its own
 * objects, and the transforms themselves, checked against FFTW in double precision, against the
 * portable level and against signals with known spectra. The helpers wrap objects in a unique_ptr,
 * draw seeded random signals, and repack FFTW's output into the layout the objects write: X[0] is
 * the DC real part, X[1] the Nyquist real part, then the real and imaginary parts of bins 1 to
 * N/2-1. The transform length N is the window length L times the padding P. The parameterised
 * suites run once per installed level, while the factory tests select levels themselves and end by
 * selecting -1.
 */
#include "InstalledLevels.h"

#ifndef CANTOREL_NO_AVX_LEVEL
#include "dsp/analysis/CtvrfFFTAVX.h"
#endif
#include "dsp/analysis/CtvrfFFTGen.h"
#include "dsp/analysis/CtvrfFFTSSE2.h"
#include "dsp/analysis/CtvrfFFTSSE3.h"
#include "dsp/analysis/CtvrfFFTSSE4.h"
#include "dsp/analysis/CtvrfFFT_If.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <algorithm>
#include <random>
#include <typeinfo>
#include <vector>

using analysistest::InstalledLevelTest;

namespace
{
struct FftDeleter
{
    // Release goes through destroyOwn, so one pointer type holds objects from the factory and from
    // CtvrfFFTGen::create alike.
    void operator() (CtvrfFFT_If* p) const { CtvrfFFT_If::destroyOwn (&p); }
};
using FftPtr = std::unique_ptr<CtvrfFFT_If, FftDeleter>;

// Builds at whatever level is installed at the time of the call; type picks the window (0 to 7,
// see WindowsFollowTheirFormulas), and a failed creation is recorded with its arguments.
FftPtr makeFft (int L, int P, int type = 0)
{
    CtvrfFFT_If* fft = nullptr;
    EXPECT_EQ (tvrfCreateFFT (&fft, L, P, type), tvrfOk) << "L=" << L << " P=" << P << " type=" << type;
    return FftPtr (fft);
}

// Goes straight to the portable class, ignoring the level selection, so it can serve as the
// reference in the agreement test.
FftPtr makePortableFft (int L, int P, int type = 0)
{
    CtvrfFFT_If* fft = nullptr;
    EXPECT_EQ (CtvrfFFTGen::create (&fft, L, P, type), tvrfOk);
    return FftPtr (fft);
}

// Uniform in [-1, 1) and fixed by the seed, so every run of a test sees the same data.
std::vector<float> randomSignal (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (static_cast<std::size_t> (n));
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// The packed spectrum of x by FFTW in double precision, with X[k] = sum x[n] e^(-2 pi i nk/N).
std::vector<double> referenceSpectrum (const std::vector<float>& x)
{
    const int n = static_cast<int> (x.size());
    std::vector<double> in (x.begin(), x.end());
    // A real-to-complex transform of n points has n/2 + 1 complex bins, DC through Nyquist.
    auto* out = static_cast<fftw_complex*> (fftw_malloc (sizeof (fftw_complex) * static_cast<std::size_t> (n / 2 + 1)));
    fftw_plan plan = fftw_plan_dft_r2c_1d (n, in.data(), out, FFTW_ESTIMATE);
    fftw_execute (plan);
    std::vector<double> packed (static_cast<std::size_t> (n));
    // The DC and Nyquist bins of a real signal have no imaginary part, so their two real parts
    // share the first pair of slots. For n = 8 the layout is {Re0, Re4, Re1, Im1, Re2, Im2, Re3,
    // Im3}.
    packed[0] = out[0][0];
    packed[1] = out[n / 2][0];
    for (int k = 1; k < n / 2; ++k)
    {
        packed[static_cast<std::size_t> (2 * k)] = out[k][0];
        packed[static_cast<std::size_t> (2 * k + 1)] = out[k][1];
    }
    fftw_destroy_plan (plan);
    fftw_free (out);
    return packed;
}

double maxAbs (const std::vector<double>& v)
{
    // Sets the scale for relative tolerances, since errors grow with the size of the spectrum.
    double m = 0;
    for (double x : v)
        m = std::max (m, std::fabs (x));
    return m;
}
} // namespace

// ---- Factory and destroyer ---------------------------------------------------------------

TEST (RealFftFactory, AcceptsOnlyPowerOfTwoWindowsFromFourAndPowerOfTwoPadding)
{
    struct Case
    {
        int L, P, type, expected;
    };
    // L must be a power of two from 4 up, P a power of two from 1 up, and type 0 to 7. 65536 x
    // 65536 is 2^32, too large for an int N. 4 x 2^28 is 2^30 floats, 4 GiB, which is a valid size
    // that no block can hold.
    const Case cases[] = {
        { 4, 1, 0, tvrfOk },  { 8, 2, 3, tvrfOk },  { 1024, 4, 7, tvrfOk },
        { 2, 1, 0, tvrfErrBadArgument },  { 6, 1, 0, tvrfErrBadArgument },  { 12, 1, 0, tvrfErrBadArgument },
        { 8, 3, 0, tvrfErrBadArgument },  { 0, 1, 0, tvrfErrBadArgument },  { -4, 1, 0, tvrfErrBadArgument },
        { 4, 0, 0, tvrfErrBadArgument },  { 4, -2, 0, tvrfErrBadArgument }, { 1, 1, 0, tvrfErrBadArgument },
        { 4, 1, 8, tvrfErrBadArgument },  { 4, 1, -1, tvrfErrBadArgument },
        { 65536, 65536, 0, tvrfErrBadArgument },   // N does not fit
        { 4, 1 << 28, 0, tvrfErrOutOfMemory },     // N floats do not fit a block
    };
    // The same table must give the same answers at every candidate level.
    for (int request : analysistest::kCandidateLevels)
    {
        tvrfSelectProcessorLevel (request);
        for (const auto& c : cases)
        {
            // Starting from a non-null junk value proves the factory itself writes null on
            // refusal, and that the destroyer nulls the handle after success.
            CtvrfFFT_If* fft = reinterpret_cast<CtvrfFFT_If*> (&request);  // must be overwritten
            EXPECT_EQ (tvrfCreateFFT (&fft, c.L, c.P, c.type), c.expected)
                << "level " << tvrfGetInstalledLevel() << " L=" << c.L << " P=" << c.P << " type=" << c.type;
            if (c.expected == tvrfOk)
            {
                EXPECT_EQ (tvrfDestroyFFT (&fft), tvrfOk);
            }
            EXPECT_EQ (fft, nullptr);
        }
    }
    tvrfSelectProcessorLevel (-1);
    // A null place for the handle is refused before any level work.
    EXPECT_EQ (tvrfCreateFFT (nullptr, 4, 1, 0), tvrfErrBadArgument);
}

TEST (RealFftFactory, DestroyRefusesNullAndForeignObjects)
{
    CtvrfFFT_If* none = nullptr;
    EXPECT_EQ (tvrfDestroyFFT (&none), tvrfErrBadArgument);
    EXPECT_EQ (tvrfDestroyFFT (nullptr), tvrfErrBadArgument);
    EXPECT_EQ (CtvrfFFT_If::destroyOwn (&none), tvrfErrBadArgument);

    // Implements the interface but comes from no factory, so no destroyer should recognise it.
    struct Foreign final : CtvrfFFT_If
    {
        void forward (float*, const float*) override {}
        void inverse (float*, const float*) override {}
        int initBackend() override { return 0; }
        int releaseBackend() override { return 0; }
    };
    Foreign foreign;
    CtvrfFFT_If* handle = &foreign;
    EXPECT_EQ (tvrfDestroyFFT (&handle), tvrfErrBadArgument);
    // A refused destroy must neither free nor null the handle.
    EXPECT_EQ (handle, &foreign);  // left alone
}

// Each level makes objects of its own class, and its destroyer takes only those: an object
// handed to another level's destroyer (SSE3 and SSE2 included, which share their primitives)
// is refused and stays alive.
TEST (RealFftFactory, EachLevelMakesItsOwnClassAndDestroysOnlyThat)
{
    // Pairs a level with the class its factory must produce and that class's own destroyer.
    struct Row
    {
        int level;
        const std::type_info& type;
        int (*destroy) (CtvrfFFT_If**);
    };
    const Row rows[] = {
        { tvrfLevelPortable, typeid (CtvrfFFTGen), &CtvrfFFTGen::destroy },
        { tvrfLevelSSE2, typeid (CtvrfFFTSSE2), &CtvrfFFTSSE2::destroy },
        { tvrfLevelSSE3, typeid (CtvrfFFTSSE3), &CtvrfFFTSSE3::destroy },
        { tvrfLevelSSE42, typeid (CtvrfFFTSSE4), &CtvrfFFTSSE4::destroy },
#ifndef CANTOREL_NO_AVX_LEVEL
        { tvrfLevelAVX, typeid (CtvrfFFTAVX), &CtvrfFFTAVX::destroy },
#endif
    };
    const auto installable = analysistest::installableLevels();
    for (const Row& row : rows)
    {
        // Levels this machine cannot install are skipped rather than failed.
        if (std::find (installable.begin(), installable.end(), row.level) == installable.end())
            continue;
        tvrfSelectProcessorLevel (row.level);
        ASSERT_EQ (tvrfGetInstalledLevel(), row.level);
        CtvrfFFT_If* fft = nullptr;
        ASSERT_EQ (tvrfCreateFFT (&fft, 16, 1, 0), tvrfOk);
        EXPECT_TRUE (typeid (*fft) == row.type) << "level " << row.level;

        for (const Row& other : rows)
        {
            if (&other == &row)
                continue;
            // A copy of the handle, so a destroyer that wrongly accepted the object would null the
            // copy and be caught at the next check.
            CtvrfFFT_If* handle = fft;
            EXPECT_EQ (other.destroy (&handle), tvrfErrBadArgument) << "level " << row.level << " object, level " << other.level;
            EXPECT_EQ (handle, fft);
        }
        std::vector<float> x (16, 0.0f), X (16, -1.0f);
        x[0] = 1.0f;
        fft->forward (X.data(), x.data());
        // Slot 4 holds the real part of bin 2, which is 1 for an impulse. Reading it back shows
        // the object survived every foreign destroyer.
        EXPECT_EQ (X[4], 1.0f) << "still alive, level " << row.level;
        EXPECT_EQ (row.destroy (&fft), tvrfOk);
        EXPECT_EQ (fft, nullptr);
    }
    tvrfSelectProcessorLevel (-1);
}

// ---- Transforms at every level -----------------------------------------------------------

class RealFft : public InstalledLevelTest
{
};

// An impulse has a spectrum of 1 + 0i in every bin. So slots 0 and 1 and every even slot (real
// parts) read 1, and odd slots from 3 on (imaginary parts) read 0. For L = 4 that is {1, 1, 1, 0}.
TEST_P (RealFft, ImpulseGivesOneInEveryBin)
{
    for (int L : { 4, 8, 64 })
    {
        auto fft = makeFft (L, 1);
        std::vector<float> x (static_cast<std::size_t> (L), 0.0f), X (static_cast<std::size_t> (L));
        x[0] = 1.0f;
        fft->forward (X.data(), x.data());
        for (int k = 0; k < L; ++k)
            EXPECT_NEAR (X[static_cast<std::size_t> (k)], (k == 0 || k == 1 || k % 2 == 0) ? 1.0f : 0.0f, 1e-6) << "L=" << L << " k=" << k;
    }
}

TEST_P (RealFft, MatchesDoublePrecisionDftForEveryLength)
{
    // Fourteen lengths, from 4 to 32768, each with its own seed.
    for (int n = 4; n <= 32768; n *= 2)
    {
        auto fft = makeFft (n, 1);
        const auto x = randomSignal (n, static_cast<unsigned> (n));
        const auto source = x;
        std::vector<float> X (static_cast<std::size_t> (n));
        fft->forward (X.data(), x.data());
        // Out of place, forward must leave its input untouched.
        EXPECT_EQ (x, source);

        const auto ref = referenceSpectrum (x);
        // Relative to the largest reference magnitude, since absolute float error grows with N.
        const double tol = 1e-5 * maxAbs (ref);
        double worst = 0;
        int worstAt = -1;
        for (int i = 0; i < n; ++i)
        {
            const double err = std::fabs (X[static_cast<std::size_t> (i)] - ref[static_cast<std::size_t> (i)]);
            if (err > worst)
            {
                worst = err;
                worstAt = i;
            }
        }
        EXPECT_LE (worst, tol) << "N=" << n << " worst element " << worstAt;
    }
}

// The inverse is unnormalised, so a round trip scales by N; the tolerance grows with N for the
// same reason.
TEST_P (RealFft, InverseOfForwardIsNTimesTheInput)
{
    for (int n : { 4, 8, 16, 256, 4096 })
    {
        auto fft = makeFft (n, 1);
        const auto x = randomSignal (n, 77u + static_cast<unsigned> (n));
        std::vector<float> X (static_cast<std::size_t> (n)), y (static_cast<std::size_t> (n));
        fft->forward (X.data(), x.data());
        fft->inverse (y.data(), X.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (y[static_cast<std::size_t> (i)], n * x[static_cast<std::size_t> (i)], 1e-5 * n) << "N=" << n << " i=" << i;
    }
}

TEST_P (RealFft, ZeroPaddingEqualsTransformOfPaddedSignal)
{
    const int L = 32;
    // With P = 2 the object transforms L samples as if followed by L zeros, so it must match a
    // plain 2L-point transform of the explicitly padded signal.
    auto padded = makeFft (L, 2);
    auto plain = makeFft (2 * L, 1);
    const auto x = randomSignal (L, 3);
    auto xz = x;
    xz.resize (2 * L, 0.0f);

    std::vector<float> a (2 * L), b (2 * L);
    padded->forward (a.data(), x.data());
    plain->forward (b.data(), xz.data());
    for (int i = 0; i < 2 * L; ++i)
        EXPECT_NEAR (a[static_cast<std::size_t> (i)], b[static_cast<std::size_t> (i)], 1e-5);

    std::vector<float> back (2 * L, 0.0f);  // the portable inverse works in all N floats
    padded->inverse (back.data(), a.data());
    for (int i = 0; i < L; ++i)
        EXPECT_NEAR (back[static_cast<std::size_t> (i)], 2 * L * x[static_cast<std::size_t> (i)], 1e-4);

    // The object keeps its padding between forward transforms; an inverse of an arbitrary
    // spectrum and a backend rebuild fill its own buffer beyond L, and the padding must be
    // zero again for the next forward one.
    std::vector<float> again (2 * L);
    padded->forward (again.data(), x.data());
    EXPECT_EQ (again, a) << "second transform";
    const auto noise = randomSignal (2 * L, 5);
    padded->inverse (back.data(), noise.data());
    padded->forward (again.data(), x.data());
    EXPECT_EQ (again, a) << "after an inverse";
    ASSERT_EQ (padded->releaseBackend(), tvrfOk);
    ASSERT_EQ (padded->initBackend(), tvrfOk);
    padded->forward (again.data(), x.data());
    EXPECT_EQ (again, a) << "after a rebuild";
}

// A padded object may leave out the arithmetic on its zeros, but it must give the unpadded
// transform's bits; zeros of either sign in the window may at most change sign.
TEST_P (RealFft, PaddedForwardGivesTheUnpaddedBits)
{
    // N runs from 256 to 65536. With P up to 16 the window shrinks to N/16, as small as 16
    // samples.
    for (int order = 8; order <= 16; ++order)
    {
        const int n = 1 << order;
        auto plain = makeFft (n, 1);
        for (int P : { 2, 4, 8, 16 })
        {
            const int L = n / P;
            SCOPED_TRACE (testing::Message() << "N=" << n << " P=" << P);
            auto padded = makeFft (L, P);
            auto x = randomSignal (L, static_cast<unsigned> (n + P));
            // The second pass keeps the same x but sets every fifth sample to -0 or +0 in turn.
            // Those values persist, so the in-place copy below sees them too.
            for (bool signedZeros : { false, true })
            {
                if (signedZeros)
                    for (int i = 0; i < L; i += 5)
                        x[static_cast<std::size_t> (i)] = (i / 5) % 2 == 0 ? -0.0f : 0.0f;
                auto xz = x;
                xz.resize (static_cast<std::size_t> (n), 0.0f);
                std::vector<float> want (static_cast<std::size_t> (n)), got (static_cast<std::size_t> (n));
                plain->forward (want.data(), xz.data());
                padded->forward (got.data(), x.data());
                // In place the array beyond L holds anything; the object clears it.
                auto inPlace = x;
                inPlace.resize (static_cast<std::size_t> (n), 3.0f);
                padded->forward (inPlace.data(), inPlace.data());
                if (! signedZeros)
                {
                    // Without signed zeros the results must match to the bit, so memcmp and not a
                    // tolerance.
                    EXPECT_EQ (std::memcmp (got.data(), want.data(), got.size() * sizeof (float)), 0) << "out of place";
                    EXPECT_EQ (std::memcmp (inPlace.data(), want.data(), got.size() * sizeof (float)), 0) << "in place";
                    continue;
                }
                for (int i = 0; i < n; ++i)
                {
                    // Float equality treats -0 and +0 as equal, so this pass allows exactly a
                    // change of sign on zero results and nothing more.
                    ASSERT_EQ (got[static_cast<std::size_t> (i)], want[static_cast<std::size_t> (i)]) << "element " << i;
                    ASSERT_EQ (inPlace[static_cast<std::size_t> (i)], want[static_cast<std::size_t> (i)]) << "in place, element " << i;
                }
            }
        }
    }
}

TEST_P (RealFft, InPlaceEqualsOutOfPlace)
{
    for (int P : { 1, 4 })
    {
        const int L = 64, n = L * P;
        // Window type 2 is used so the in-place path must also apply a non-trivial window to the
        // data it overwrites.
        auto fft = makeFft (L, P, 2);
        const auto x = randomSignal (L, 9);
        std::vector<float> out (static_cast<std::size_t> (n)), inPlace (x);
        // In place, the array must be N long to hold the whole spectrum; the tail beyond L starts
        // as zeros here.
        inPlace.resize (static_cast<std::size_t> (n));
        fft->forward (out.data(), x.data());
        fft->forward (inPlace.data(), inPlace.data());
        EXPECT_EQ (inPlace, out) << "P=" << P;

        std::vector<float> back (static_cast<std::size_t> (n)), backInPlace (out);
        fft->inverse (back.data(), out.data());
        fft->inverse (backInPlace.data(), backInPlace.data());
        // Only the first L samples are compared, the part that carries the windowed signal.
        for (int i = 0; i < L; ++i)
            EXPECT_EQ (backInPlace[static_cast<std::size_t> (i)], back[static_cast<std::size_t> (i)]);
    }
}

TEST_P (RealFft, WindowsFollowTheirFormulas)
{
    const double pi = 3.14159265358979323846;
    const int L = 16;
    for (int type = 0; type <= 7; ++type)
    {
        // Here N = L, so the round trip of ones gives L times the window, hence the division by L
        // below.
        auto fft = makeFft (L, 1, type);
        // forward of ones then inverse gives N times the window itself.
        std::vector<float> ones (L, 1.0f), X (L), w (L);
        fft->forward (X.data(), ones.data());
        fft->inverse (w.data(), X.data());
        const double a = (L - 1) / 2.0;
        for (int i = 0; i < L; ++i)
        {
            // m mirrors the index about the centre, so the triangle rises and falls symmetrically.
            // For L = 16, a = 7.5: i = 0 gives 0, while i = 7 and i = 8 both give m = 7 and 1 -
            // 0.5/7.5 = 0.933.
            const int m = i < L / 2 ? i : L - 1 - i;
            const double tri = 1.0 - (a - m) / a;
            // Type 0 is flat. Types 1 and 2 are sine and Hann shapes over L + 1 points, so they
            // never reach zero at the ends. Types 3 and 4 follow the Hamming and Blackman formulas
            // over L - 1. Types 5 and 6 are the triangle and its square, and type 7 is all zero.
            const double expected[] = {
                1.0,
                std::sin ((i + 1) * pi / (L + 1)),
                0.5 * (1.0 - std::cos ((i + 1) * 2 * pi / (L + 1))),
                0.54 - 0.46 * std::cos (i * 2 * pi / (L - 1)),
                0.42 - 0.5 * std::cos (i * 2 * pi / (L - 1)) + 0.08 * std::cos (2 * i * 2 * pi / (L - 1)),
                tri,
                tri * tri,
                0.0,
            };
            EXPECT_NEAR (w[static_cast<std::size_t> (i)] / L, expected[type], 2e-6) << "type " << type << " i=" << i;
        }
        // A zero window must give an exactly zero spectrum, not just a small one.
        if (type == 7)
        {
            for (float v : X)
                EXPECT_EQ (v, 0.0f);
        }
    }
}

TEST_P (RealFft, BackendCanBeReleasedAndRebuilt)
{
    const int n = 64;
    auto fft = makeFft (n, 1);
    std::vector<float> x (n, 0.0f), X (n, -1.0f);
    x[0] = 1.0f;
    EXPECT_EQ (fft->releaseBackend(), 0);
    EXPECT_EQ (fft->initBackend(), 0);
    // A second init with no release in between must still leave a working backend.
    EXPECT_EQ (fft->initBackend(), 0);  // again without a release: the old one is not stranded
    fft->forward (X.data(), x.data());
    // Checks for the impulse spectrum, so the rebuilt backend really transforms.
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR (X[static_cast<std::size_t> (k)], (k < 2 || k % 2 == 0) ? 1.0f : 0.0f, 1e-6) << "k=" << k;
}

// An object is refused rather than made for a length its level cannot transform: whatever
// the factory hands back must really transform.
// Nothing in the product asks for transforms of 2^20 points and more, but the toolkit offers
// them. A level whose primitives have the large-order method (AVX, SSE4.2, SSE3, SSE2) must
// serve them; the refusal (the adapter's trial transform failing) stays allowed only at
// levels that do not have it.
namespace
{
bool mayRefuseLargeTransforms (int level)
{
    // True for every level outside these four, the portable level among them.
    return level != tvrfLevelAVX && level != tvrfLevelSSE42 && level != tvrfLevelSSE3 && level != tvrfLevelSSE2;
}
} // namespace

TEST_P (RealFft, LargeTransformsWorkOrAreRefused)
{
    struct Size
    {
        int L, P;
    };
    // These give N = 2^20, 2^20 and 2^21, with two of the cases padded.
    for (const Size sz : { Size { 1 << 20, 1 }, Size { 1 << 19, 2 }, Size { 1 << 20, 2 } })
    {
        const int n = sz.L * sz.P;
        CtvrfFFT_If* raw = nullptr;
        const int status = tvrfCreateFFT (&raw, sz.L, sz.P, 0);
        if (status != tvrfOk && mayRefuseLargeTransforms (GetParam()))
        {
            // The only refusal allowed is out of memory, and it must leave the handle null.
            EXPECT_EQ (status, tvrfErrOutOfMemory);
            EXPECT_EQ (raw, nullptr);
            continue;
        }
        ASSERT_EQ (status, tvrfOk) << "L=" << sz.L << " P=" << sz.P;
        FftPtr fft (raw);
        std::vector<float> x (static_cast<std::size_t> (sz.L), 0.0f), X (static_cast<std::size_t> (n), -1.0f);
        // The Nyquist bin is e^(-i pi) = -1, which lands in slot 1, and DC is 1 in slot 0.
        x[1] = 1.0f;  // X[k] = e^(-2 pi i k / N)
        fft->forward (X.data(), x.data());
        EXPECT_NEAR (X[0], 1.0f, 1e-5);
        EXPECT_NEAR (X[1], -1.0f, 1e-5);
        for (int k = 1; k < n / 2; ++k)
        {
            const double a = 2 * M_PI * k / n;
            ASSERT_NEAR (X[static_cast<std::size_t> (2 * k)], std::cos (a), 1e-5) << "N=" << n << " k=" << k;
            ASSERT_NEAR (X[static_cast<std::size_t> (2 * k + 1)], -std::sin (a), 1e-5) << "N=" << n << " k=" << k;
        }
    }
}

TEST_P (RealFft, LargeInverseOfForwardIsNTimesTheInput)
{
    const int n = 1 << 21;
    CtvrfFFT_If* raw = nullptr;
    const int status = tvrfCreateFFT (&raw, n, 1, 0);
    // At levels allowed to refuse, a refusal ends the test without failing it.
    if (status != tvrfOk && mayRefuseLargeTransforms (GetParam()))
        return;
    ASSERT_EQ (status, tvrfOk);
    FftPtr fft (raw);
    const auto x = randomSignal (n, 2121);
    std::vector<float> X (static_cast<std::size_t> (n)), y (static_cast<std::size_t> (n));
    fft->forward (X.data(), x.data());
    fft->inverse (y.data(), X.data());
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (y[static_cast<std::size_t> (i)], static_cast<double> (n) * x[static_cast<std::size_t> (i)], 1e-5 * n)
            << "i=" << i;
}

// Runs every RealFft test once for each level installed on this machine.
INSTANTIATE_FOR_EVERY_LEVEL (RealFft);

// Every level's objects give the portable level's spectra and signals.
class RealFftLevelAgreement : public InstalledLevelTest
{
};

TEST_P (RealFftLevelAgreement, SpectraAndInversesMatchThePortableLevel)
{
    for (int L : { 4, 16, 512, 8192 })
        for (int P : { 1, 2 })
            for (int type : { 0, 3 })
            {
                const int n = L * P;
                auto level = makeFft (L, P, type);
                auto portable = makePortableFft (L, P, type);
                const auto x = randomSignal (L, static_cast<unsigned> (L + P + type));
                std::vector<float> a (static_cast<std::size_t> (n)), b (static_cast<std::size_t> (n));
                level->forward (a.data(), x.data());
                portable->forward (b.data(), x.data());
                // The tolerance scales with the portable spectrum's largest magnitude.
                double scale = 0;
                for (float v : b)
                    scale = std::max (scale, static_cast<double> (std::fabs (v)));
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (a[static_cast<std::size_t> (i)], b[static_cast<std::size_t> (i)], 1e-5 * scale)
                        << "L=" << L << " P=" << P << " type=" << type << " i=" << i;

                std::vector<float> ya (static_cast<std::size_t> (n)), yb (static_cast<std::size_t> (n));
                // Both inverses get the portable spectrum, so only differences in the inverse
                // itself can show up. Only the first L samples are compared.
                level->inverse (ya.data(), b.data());
                portable->inverse (yb.data(), b.data());
                for (int i = 0; i < L; ++i)
                    ASSERT_NEAR (ya[static_cast<std::size_t> (i)], yb[static_cast<std::size_t> (i)], 1e-5 * n);
            }
}

// Runs the agreement test once for each installed level, the portable one included.
INSTANTIATE_FOR_EVERY_LEVEL (RealFftLevelAgreement);
