// Every finite float through sine and cosine, on the path its block takes and on each path
// alone, against double sin and cos.
#include "primitives/SinCosSweep.h"

#include <gtest/gtest.h>

using namespace primtest;

TEST (SinCosExhaustive, EveryFiniteFloatWithinOneUlp)
{
    if (! __builtin_cpu_supports ("avx"))
        GTEST_SKIP();
    const SinCosSweep r = sweepSinCos (1);
    r.print();
    EXPECT_LE (r.entry, 1.0);
    EXPECT_LE (r.fast, 1.0);
    EXPECT_LE (r.large, 1.0);
}
