// The SSE levels' large orders that need minutes or gigabytes: the FFTW comparison from order 22 to
// 26, the first recursion (SSE4.2 order 27, SSE2/SSE3 order 26) whole, and orders 28 and 29
// by round trip and direct sums. Order 29 needs about 2 GiB of record and 6 GiB of test data.
#include "FftSseLargeChecks.h"

#include <gtest/gtest.h>

#include <string>

using namespace fftrealtest;

namespace
{
bool isSse4 (const FftLevel& level)
{
    return std::string (level.name) == "sse4";
}

// Both SSE levels, the SSE4.2 one where the processor has it.
std::vector<const FftLevel*> sseLevelsHere()
{
    std::vector<const FftLevel*> run;
    if (__builtin_cpu_supports ("sse4.2"))
        run.push_back (&fftLevelNamed ("sse4"));
    run.push_back (&fftLevelNamed ("sse2"));
    return run;
}
} // namespace

TEST (FftSseLargeOrdersSlow, TransformsMatchTheReference)
{
    for (const FftLevel* level : sseLevelsHere())
        for (int order : isSse4 (*level) ? std::vector<int> { 22, 23, 24, 26 } : std::vector<int> { 22, 25 })
            checkSseAgainstReference (*level, order);
}

TEST (FftSseLargeOrdersSlow, FirstRecursionAndScaling)
{
    for (const FftLevel* level : sseLevelsHere())
    {
        const int order = isSse4 (*level) ? 27 : 26;
        checkSseColumnTables (*level, order, 2);
        checkSseScaling (*level, order);
        checkSseBinsAndRoundTrip (*level, order);
    }
}

TEST (FftSseLargeOrdersSlow, LargestOrders)
{
    for (const FftLevel* level : sseLevelsHere())
        for (int order : { 28, 29 })
            checkSseBinsAndRoundTrip (*level, order);
}
