// The 16-bit scaled magnitudes exactly against the integer reference for every scale factor
// from -20 to 20: the full square [-300, 300]², the axes and diagonals, and 10^7 random pairs.
#include "primitives/OtherTypesLevels.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace primtest;

TEST (OtherTypesSlow, ScaledInt16MagnitudeExactForEveryScaleFactor)
{
    std::vector<std::int16_t> re, im;
    for (int r = -300; r <= 300; ++r)
        for (int i = -300; i <= 300; ++i)
            re.push_back (static_cast<std::int16_t> (r)), im.push_back (static_cast<std::int16_t> (i));
    for (int v = -32768; v <= 32767; ++v)
    {
        const auto x = static_cast<std::int16_t> (v);
        re.insert (re.end(), { x, 0, x, x });
        im.insert (im.end(), { 0, x, x, static_cast<std::int16_t> (v == -32768 ? 32767 : -v) });
    }
    std::vector<std::int16_t> rndRe (10000000), rndIm (10000000);
    std::mt19937 rng (9116);
    for (std::size_t i = 0; i < rndRe.size(); ++i)
        rndRe[i] = static_cast<std::int16_t> (rng()), rndIm[i] = static_cast<std::int16_t> (rng());
    // This executable has no level table: every level this processor runs.
    std::vector<const OtherTypesLevel*> levels;
    if (__builtin_cpu_supports ("avx"))
        levels.push_back (&otherTypesLevel ("avx"));
    if (__builtin_cpu_supports ("sse4.1"))
        levels.push_back (&otherTypesLevel ("sse4"));
    if (__builtin_cpu_supports ("sse3"))
        levels.push_back (&otherTypesLevel ("sse2"));
    for (const OtherTypesLevel* L : levels)
        for (int s = -20; s <= 20; ++s)
        {
            checkScaledMagnitudes (*L, re, im, s);
            checkScaledMagnitudes (*L, rndRe, rndIm, s);
        }
}

} // namespace
