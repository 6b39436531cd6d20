// A long float sum taken in double through eight running sums, so that the additions do not
// wait on one another: value i goes to lane i mod 8, each lane adds its values in order, and
// the lanes are combined as ((l0 + l4) + (l2 + l6)) + ((l1 + l5) + (l3 + l7)). Every level
// keeps exactly these lanes and this order, so the double comes out the same bit for bit.
// The second form sums squares with a floor: a value above `floor` adds its square (the
// product of the two doubles), any other value (NaN included) adds `floorTerm`.
// Pointers are tested first (-8), then the length (-6, below 1).
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

PrimStatus vecSumDoubleLanes_avx (const float* src, std::int32_t len, double* dst);
PrimStatus vecSumDoubleLanes_sse4 (const float* src, std::int32_t len, double* dst);
PrimStatus vecSumDoubleLanes_sse2 (const float* src, std::int32_t len, double* dst);

PrimStatus vecSumSquaresAboveDoubleLanes_avx (const float* src, std::int32_t len, float floor, double floorTerm, double* dst);
PrimStatus vecSumSquaresAboveDoubleLanes_sse4 (const float* src, std::int32_t len, float floor, double floorTerm, double* dst);
PrimStatus vecSumSquaresAboveDoubleLanes_sse2 (const float* src, std::int32_t len, float floor, double floorTerm, double* dst);

// The lanes' combination, shared so that no level can combine them differently.
static inline double combineDoubleLanes (const double* lane) noexcept
{
    return ((lane[0] + lane[4]) + (lane[2] + lane[6])) + ((lane[1] + lane[5]) + (lane[3] + lane[7]));
}
