// The SSE control and status register and the x87 control and status words. The library's
// own kernels save and restore what they change themselves; these are for callers.
#pragma once

#include <cstdint>

// Loads 0x1F80 (all exceptions masked, round to nearest, flags clear); returns the previous value.
std::uint32_t fpResetMxcsr();
std::uint32_t fpGetMxcsr();
void fpLoadMxcsr (std::uint32_t value);
// Replaces the bits selected by mask with those of value; returns the previous register.
std::uint32_t fpSetMxcsr (std::uint32_t value, std::uint32_t mask);
// mode in the register's own rounding bits 13 and 14; writes only when the field differs.
void fpSetMxcsrRounding (std::uint32_t mode);
// 1 when the processor's MXCSR mask has the denormals-are-zero bit.
int fpHasDenormalsAreZero();

std::uint16_t fpGetX87Control();
void fpLoadX87Control (std::uint16_t value);
std::uint16_t fpSetX87Control (std::uint16_t value, std::uint16_t mask);
void fpUpdateX87Control (std::uint16_t value, std::uint16_t mask);
std::uint16_t fpGetX87Status();
std::uint16_t fpGetAndClearX87Status();

// Abstract encoding: exception masks invalid 0x10, zero divide 0x8, overflow 0x4, underflow
// 0x2, inexact 0x1, denormal 0x80000; rounding 0x300; precision 0x30000 (0x20000 24-bit,
// 0x10000 53-bit, 0 64-bit); infinity control 0x40000.
std::uint32_t fpControlX87Abstract (std::uint32_t value, std::uint32_t mask);
std::uint32_t fpGetX87StatusAbstract();
std::uint32_t fpGetAndClearX87StatusAbstract();

int fpIsNanDouble (double x);
int fpIsFiniteDouble (double x);
