// One harness for every threshold kernel of every level: lengths 1 to 70 and beyond, arrays
// at every byte offset (SSE) or element offsets within 32 bytes (AVX), out of place, in place
// and with one array as source and destination, guard bands around every array, each element
// against the scalar reference of its rule: bit for bit, or for the complex float scale rule
// within the bound of its estimate. Then the levels against each other, and the kernels that
// store only what changes on a read-only page.
#include "primitives/ThresholdData.h"
#include "primitives/ThresholdKernels.h"
#include "primitives/ThresholdReference.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace primtest;
using testsupport::GuardedBuffer;

namespace
{
enum class Placement
{
    Separate,   // source and destination apart
    SameArray,  // an out-of-place kernel given one array as both
    InPlace
};

const char* placementName (Placement p)
{
    return p == Placement::Separate ? "separate" : p == Placement::SameArray ? "same array" : "in place";
}

std::string paramsText (const ThrParams& p)
{
    std::ostringstream s;
    s << "level " << p.level << " value " << p.value << " levelGreater " << p.levelGreater << " valueGreater " << p.valueGreater
      << " valueIm " << p.valueIm << " selector " << p.selector;
    return s.str();
}

std::string elementText (ThrElem e, const unsigned char* x)
{
    std::ostringstream s;
    s.precision (17);
    const auto f = [x] (auto v, std::size_t i) {
        std::memcpy (&v, x + i * sizeof v, sizeof v);
        return v;
    };
    switch (e)
    {
        case ThrElem::Int16: s << f (std::int16_t(), 0); break;
        case ThrElem::Int32: s << f (std::int32_t(), 0); break;
        case ThrElem::Float: s << f (float(), 0); break;
        case ThrElem::Double: s << f (double(), 0); break;
        case ThrElem::ComplexInt16: s << "(" << f (std::int16_t(), 0) << ", " << f (std::int16_t(), 1) << ")"; break;
        case ThrElem::ComplexFloat: s << "(" << f (float(), 0) << ", " << f (float(), 1) << ")"; break;
        case ThrElem::ComplexDouble: s << "(" << f (double(), 0) << ", " << f (double(), 1) << ")"; break;
    }
    return s.str();
}

// Whether got is the rule's result for x: the reference's bits, or for the complex float scale
// rule a repaired element within the bound (passing elements and lifted zeros keep exact bits).
bool matches (const ThrKernel& k, const ThrParams& p, const unsigned char* x, const unsigned char* got, const unsigned char* want)
{
    const std::size_t size = elementBytes (k.elem);
    if (std::memcmp (got, want, size) == 0)
        return true;
    if (k.elem != ThrElem::ComplexFloat || k.rule != ThrRule::ScaleToLevel)
        return false;
    float xf[2], g[2], w[2];
    std::memcpy (xf, x, sizeof xf);
    std::memcpy (g, got, sizeof g);
    std::memcpy (w, want, sizeof w);
    if (! complexFloatScaleChanges (p, xf))
        return false;
    const double level = std::fabs (static_cast<double> (static_cast<float> (p.level)));
    const double tol = complexFloatScaleBound() * level + 1e-44;
    for (int i = 0; i < 2; ++i)
        if (! (std::fabs (static_cast<double> (g[i]) - static_cast<double> (w[i])) <= tol))
            return false;
    return true;
}

GuardedBuffer bufferWith (const std::vector<unsigned char>& bytes, std::size_t offset)
{
    GuardedBuffer b (bytes.size(), 1, offset);
    std::memcpy (b.data(), bytes.data(), bytes.size());
    return b;
}

// Runs one call and checks every element, the guards and an untouched source.
void runCase (const ThrKernel& k, const ThrParams& p, std::size_t len, std::size_t srcOffset, std::size_t dstOffset, Placement placement,
              std::mt19937& rng)
{
    const std::size_t size = elementBytes (k.elem);
    const std::vector<unsigned char> data = thresholdData (k, p, len, rng);
    GuardedBuffer src = bufferWith (data, srcOffset);
    GuardedBuffer dst (data.size(), 1, dstOffset);
    dst.fillRegion (0xCD);
    void* target = dst.data();
    if (placement == Placement::InPlace || placement == Placement::SameArray)
    {
        std::memcpy (dst.data(), data.data(), data.size());
        k.call (placement == Placement::SameArray ? dst.data() : src.data(), target, static_cast<std::int32_t> (len), p);
    }
    else
        k.call (src.data(), target, static_cast<std::int32_t> (len), p);

    const std::string where = std::string (k.name) + " " + paramsText (p) + " len " + std::to_string (len) + " src +" + std::to_string (srcOffset) +
                              " dst +" + std::to_string (dstOffset) + " " + placementName (placement);
    ASSERT_TRUE (dst.guardsIntact()) << where;
    ASSERT_TRUE (src.guardsIntact()) << where;
    ASSERT_EQ (std::memcmp (src.data(), data.data(), data.size()), 0) << "source changed: " << where;
    std::vector<unsigned char> want (size);
    const auto* out = static_cast<const unsigned char*> (dst.data());
    for (std::size_t i = 0; i < len; ++i)
    {
        thresholdReference (k.rule, k.elem, p, data.data() + i * size, want.data());
        if (! matches (k, p, data.data() + i * size, out + i * size, want.data()))
        {
            ADD_FAILURE() << where << ": element " << i << " " << elementText (k.elem, data.data() + i * size) << " gave "
                          << elementText (k.elem, out + i * size) << ", expected " << elementText (k.elem, want.data());
            return;
        }
    }
}

std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> l;
    for (std::size_t n = 1; n <= 70; ++n)
        l.push_back (n);
    for (std::size_t n : { 127, 128, 129, 255, 256, 257, 1000 })
        l.push_back (n);
    return l;
}

bool isAvx (const ThrKernel& k) { return std::string (k.level) == "avx"; }

class ThresholdHarness : public testing::TestWithParam<std::string>
{
};

TEST_P (ThresholdHarness, EveryLengthOffsetAndPlacementMatchesTheReference)
{
    const ThrKernel& k = thresholdKernelNamed (GetParam());
    if (! thresholdKernelRuns (k))
        GTEST_SKIP() << k.level << " does not run here";
    std::mt19937 rng (20261214u);
    // AVX: element multiples within 32 bytes (parts for complex data); SSE: any byte.
    const std::size_t step = isAvx (k) ? partBytes (k.elem) : 1;
    const std::size_t span = isAvx (k) ? 32 : 16;
    std::vector<Placement> placements { k.inPlace ? Placement::InPlace : Placement::Separate };
    if (! k.inPlace)
        placements.push_back (Placement::SameArray);

    const std::vector<ThrParams> sets = thresholdParamSets (k);
    for (std::size_t s = 0; s < sets.size(); ++s)
    {
        const ThrParams& p = sets[s];
        for (std::size_t len : lengths())
            for (Placement placement : placements)
            {
                const std::size_t srcOffset = ((len * 5 + s) * step) % span;
                const std::size_t dstOffset = ((len * 11 + 3 * s + 1) * step) % span;
                runCase (k, p, len, srcOffset, dstOffset, placement, rng);
                if (HasFailure())
                    return;
            }
        if (s != 0)
            continue;
        // Every pair of offsets for a short, a medium and a long-enough length.
        for (std::size_t len : { 1, 7, 33 })
            for (std::size_t so = 0; so < span; so += step)
                for (std::size_t d = 0; d < span; d += step)
                {
                    runCase (k, p, len, so, d, k.inPlace ? Placement::InPlace : Placement::Separate, rng);
                    if (HasFailure())
                        return;
                }
    }
}

std::vector<std::string> kernelNames()
{
    std::vector<std::string> names;
    for (const ThrKernel& k : thresholdKernels())
        names.push_back (k.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P (ThresholdKernels, ThresholdHarness, testing::ValuesIn (kernelNames()),
                          [] (const testing::TestParamInfo<std::string>& info) { return info.param; });

// Every SSE4.2 kernel against its SSE2/SSE3 copy (bit for bit, the complex float scale rule
// included) and, for the exact rules, against the AVX kernel of the same rule, type and
// placement.
TEST (ThresholdLevels, TheLevelsAgreeBitForBit)
{
    std::mt19937 rng (7u);
    int compared = 0;
    for (const ThrKernel& a : thresholdKernels())
    {
        if (std::string (a.level) != "sse4" || ! thresholdKernelRuns (a))
            continue;
        std::vector<const ThrKernel*> twins;
        for (const ThrKernel& b : thresholdKernels())
        {
            if (b.rule != a.rule || b.elem != a.elem || b.inPlace != a.inPlace || ! thresholdKernelRuns (b))
                continue;
            const std::string level = b.level;
            const bool floatEstimate = b.elem == ThrElem::ComplexFloat && b.rule == ThrRule::ScaleToLevel;
            if (level == "sse2" || (level == "avx" && ! floatEstimate))
                twins.push_back (&b);
        }
        for (const ThrParams& p : thresholdParamSets (a))
            for (std::size_t len : { 1, 2, 3, 5, 8, 13, 31, 64, 70, 301 })
            {
                const std::vector<unsigned char> data = thresholdData (a, p, len, rng);
                std::vector<unsigned char> want (data);
                a.call (data.data(), want.data(), static_cast<std::int32_t> (len), p);
                for (const ThrKernel* b : twins)
                {
                    std::vector<unsigned char> got (data);
                    b->call (data.data(), got.data(), static_cast<std::int32_t> (len), p);
                    ASSERT_EQ (got, want) << a.name << " and " << b->name << " " << paramsText (p) << " len " << len;
                    ++compared;
                }
            }
    }
    if (compared == 0)
        GTEST_SKIP() << "no two levels run here";
}

// An array that needs no change, on a read-only page, through each kernel that stores only
// what changes (the complex ones with source = destination): no fault.
TEST (ThresholdLevels, KernelsThatStoreOnlyChangesLeaveAnUnchangedReadOnlyArrayAlone)
{
    const std::size_t page = static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
    std::mt19937 rng (11u);
    for (const ThrKernel& k : thresholdKernels())
    {
        if (! k.elides || ! thresholdKernelRuns (k))
            continue;
        for (const ThrParams& p : thresholdParamSets (k))
        {
            const std::size_t count = 256;
            const std::vector<unsigned char> data = thresholdStayingData (k, p, count, rng);
            if (data.empty())
                continue;
            ASSERT_LE (data.size(), page);
            void* mem = mmap (nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            ASSERT_NE (mem, MAP_FAILED);
            std::memcpy (mem, data.data(), data.size());
            ASSERT_EQ (mprotect (mem, page, PROT_READ), 0);
            // A fault here ends the test process with a crash report naming this kernel.
            SCOPED_TRACE (k.name);
            k.call (mem, mem, static_cast<std::int32_t> (count), p);
            EXPECT_EQ (std::memcmp (mem, data.data(), data.size()), 0) << k.name << " " << paramsText (p);
            munmap (mem, page);
        }
    }
}

TEST (ThresholdLevels, ComplexFloatBoundComesFromTheEstimateModel)
{
    const double bound = complexFloatScaleBound();
    std::cout << "complex float scale: relative bound " << bound << " (" << bound / std::ldexp (1.0, -24) << " x 2^-24)\n";
    RecordProperty ("complexFloatScaleBound", std::to_string (bound));
    // The Newton step squares the estimate's error: far below the estimate's own 1.5 * 2^-12.
    EXPECT_LT (bound, std::ldexp (1.0, -18));
    EXPECT_GT (bound, std::ldexp (1.0, -24));
}
} // namespace
