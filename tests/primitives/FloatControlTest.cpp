/*
 * Checks the MXCSR read, reset, masked-set and rounding calls, the abstract x87 control call and
 * the double NaN and finiteness tests, restoring each control word it changes before going on.
 */
#include "dsp/primitives/FloatControl.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST (FloatControl, MxcsrFieldsAndAbstractX87Encoding)
{
    const std::uint32_t original = fpGetMxcsr();
    // fpResetMxcsr returns the word it replaced and leaves 0x1F80; fpSetMxcsr returns the prior
    // word and changes only the bits under its mask, giving 0x1F80 | 0x6000.
    EXPECT_EQ (fpResetMxcsr(), original);
    EXPECT_EQ (fpGetMxcsr(), 0x1F80u);
    EXPECT_EQ (fpSetMxcsr (0x6000u, 0x6000u), 0x1F80u);
    EXPECT_EQ (fpGetMxcsr(), 0x7F80u);
    fpSetMxcsrRounding (0x2000u);
    // The rounding call replaces the 0x6000 field with 0x2000 and keeps the other bits.
    EXPECT_EQ (fpGetMxcsr(), 0x3F80u);
    fpLoadMxcsr (original);

    const std::uint16_t cw = fpGetX87Control();
    // Round down, 53-bit precision, zero-divide unmasked; read back in the same encoding.
    const std::uint32_t got = fpControlX87Abstract (0x100u | 0x10000u, 0x300u | 0x30000u | 0x8u);
    EXPECT_EQ (got & 0x300u, 0x100u);
    EXPECT_EQ (got & 0x30000u, 0x10000u);
    EXPECT_EQ (got & 0x8u, 0u);
    EXPECT_EQ (fpGetX87Control() & 0xF3Fu, 0x63Bu);
    fpLoadX87Control (cw);
    EXPECT_EQ (fpGetX87Control(), cw);

    EXPECT_EQ (fpIsNanDouble (std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ (fpIsNanDouble (INFINITY), 0);
    EXPECT_EQ (fpIsFiniteDouble (INFINITY), 0);
    EXPECT_EQ (fpIsFiniteDouble (1e308), 1);
}
