// What the SSE levels' radix kernels and their set-up share about a pass plan: the twiddled
// passes after the first radix-4 pass, as a list of radices (4 or 8) in the order they run.
#pragma once

#include <cstdint>

// At most five twiddled passes are needed up to 2^17 points; the bound leaves room.
constexpr int kFftMaxRadixPasses = 9;
