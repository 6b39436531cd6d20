// Runs an integer division kernel's two names over whole arrays of operand pairs and checks
// every element against the exact quotient; shared by the sweeps and the slow sweeps.
#pragma once

#include "primitives/DivideKernels.h"
#include "primitives/DivideReference.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace primtest
{

// a: divisors (or the source), b: dividends (empty for constant kernels), len elements.
inline void sweepIntegerKernel (DivOp op, const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, std::size_t len, std::int32_t sf,
                                std::uint32_t constant, const std::string& what)
{
    const DivKernel& k = divideKernel (op);
    std::vector<unsigned char> out[2];
    std::int32_t indicator[2] = { 0, 0 };
    for (int n = 0; n < 2; ++n)
    {
        out[n].assign (len * k.dstBytes, 0x5C);
        indicator[n] = k.names[n].call (a.data(), b.empty() ? nullptr : b.data(), out[n].data(), static_cast<std::int32_t> (len), sf, constant);
    }
    ASSERT_EQ (out[0], out[1]) << what << ": " << k.names[1].name << " differs from " << k.names[0].name;
    ASSERT_EQ (indicator[0], indicator[1]) << what;
    bool anyZero = false;
    std::size_t wrong = 0, firstWrong = 0;
    for (std::size_t i = 0; i < len; ++i)
    {
        unsigned char want[8];
        bool zero = false;
        integerReference (op, a.data(), b.data(), i, sf, constant, want, zero);
        anyZero = anyZero || zero;
        if (std::memcmp (want, out[0].data() + i * k.dstBytes, k.dstBytes) != 0 && wrong++ == 0)
            firstWrong = i;
    }
    EXPECT_EQ (wrong, 0u) << what << " sf " << sf << ": " << wrong << " quotients differ from the exact ones, the first at element " << firstWrong;
    if (k.hasIndicator)
    {
        EXPECT_EQ (indicator[0] != 0, anyZero) << what << " sf " << sf;
    }
}

template <typename T> inline void putAt (std::vector<unsigned char>& v, std::size_t i, T x) { std::memcpy (v.data() + i * sizeof (T), &x, sizeof x); }

} // namespace primtest
