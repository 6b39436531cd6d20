// Scalar references of the threshold rules, one element at a time, written from the rules
// (comparisons, magnitudes, the complex int16 double formula) rather than from the kernels.
#pragma once

#include "primitives/ThresholdKernels.h"

namespace primtest
{

// Writes the result for the element at x (elementBytes (elem) bytes) to r. For the complex
// float scale rule, the exact double-precision result rounded to float; the kernels' estimate
// is compared within complexFloatScaleBound().
void thresholdReference (ThrRule rule, ThrElem elem, const ThrParams& p, const void* x, void* r);

// Whether the complex float scale rule changes the element (x: two floats).
bool complexFloatScaleChanges (const ThrParams& p, const float* x);

// The largest relative error of a factor level / |z| formed from a reciprocal-square-root
// estimate off by up to 1.5 * 2^-12 and one Newton step in single precision, and the products
// with the parts, found by running that step over a sweep of squared magnitudes.
double complexFloatScaleBound();

} // namespace primtest
