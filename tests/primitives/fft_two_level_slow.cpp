// The SSE4.2 two-level complex FFT at the largest sizes, c = 32768 to 131072 (up to 2^20 points).
#include "FftTwoLevelChecks.h"

#include <gtest/gtest.h>

TEST (FftTwoLevelSseHuge, LargestSizesEqualTheDft)
{
    if (! __builtin_cpu_supports ("sse4.1")) // what the SSE4.2 level's code needs
        GTEST_SKIP() << "no SSE4.2 here";
    fftsplittest::checkTwoLevelOrders (15, 17);
}
