// Argument sets and data for the threshold kernels: per rule and element type a few levels
// (with the edge levels of each type), and arrays mixing random values with values on, just
// beside and far from the levels, zeros, NaNs and the types' extremes.
#pragma once

#include "primitives/ThresholdKernels.h"

#include <random>
#include <vector>

namespace primtest
{

std::vector<ThrParams> thresholdParamSets (const ThrKernel& k);

// count elements of the kernel's type as bytes.
std::vector<unsigned char> thresholdData (const ThrKernel& k, const ThrParams& p, std::size_t count, std::mt19937& rng);

// Data that the kernel leaves as they are, for the write-elision cases.
std::vector<unsigned char> thresholdStayingData (const ThrKernel& k, const ThrParams& p, std::size_t count, std::mt19937& rng);

} // namespace primtest
