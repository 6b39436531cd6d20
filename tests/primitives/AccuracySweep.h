// Error sweeps of the estimate-based operations against double-precision libm: the largest
// ulp distance to the correctly rounded result over a strided walk of the float grid.
#pragma once

#include "dsp/primitives/VectorArithmetic.h"
#include "primitives/ElementReference.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace primtest
{

// Walks the bit patterns first..last (inclusive) with the given stride, in batches.
inline void forEachBatch (std::uint32_t first, std::uint32_t last, std::uint32_t stride,
                          const std::function<void (std::vector<float>&)>& batch)
{
    std::vector<float> values;
    values.reserve (4096);
    for (std::uint64_t bits = first; bits <= last; bits += stride)
    {
        values.push_back (floatFromBits (static_cast<std::uint32_t> (bits)));
        if (values.size() == 4096)
        {
            batch (values);
            values.clear();
        }
    }
    if (! values.empty())
        batch (values);
}

struct SweepResult
{
    double worstUlp = 0;
    float worstInput = 0;
};

// Largest ulp distance of op's results (in place, batch by batch) to reference.
inline SweepResult sweepUnary (std::uint32_t first, std::uint32_t last, std::uint32_t stride,
                               PrimStatus (*op) (float*, std::int32_t), float (*reference) (float))
{
    SweepResult r;
    forEachBatch (first, last, stride, [&] (std::vector<float>& x) {
        std::vector<float> y = x;
        op (y.data(), static_cast<std::int32_t> (y.size()));
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double u = static_cast<double> (testsupport::ulpDistance (y[i], reference (x[i])));
            if (u > r.worstUlp)
            {
                r.worstUlp = u;
                r.worstInput = x[i];
            }
        }
    });
    return r;
}

// The same for a scalar model.
inline SweepResult sweepModel (std::uint32_t first, std::uint32_t last, std::uint32_t stride,
                               const std::function<float (float)>& model, float (*reference) (float))
{
    SweepResult r;
    forEachBatch (first, last, stride, [&] (std::vector<float>& x) {
        for (float v : x)
        {
            const double u = static_cast<double> (testsupport::ulpDistance (model (v), reference (v)));
            if (u > r.worstUlp)
            {
                r.worstUlp = u;
                r.worstInput = v;
            }
        }
    });
    return r;
}

// Dividends paired with every divisor: a spread of mantissas at exponents that keep the
// quotient normal.
inline std::vector<float> dividendsFor (float divisor)
{
    std::vector<float> n;
    const int e = std::ilogb (divisor);
    for (int k = 0; k < 16; ++k)
    {
        const float m = 1.0f + static_cast<float> (k) * 0.0622559f;
        const int target = std::max (-120, std::min (120, e + ((k * 37) % 200) - 100));
        n.push_back (std::ldexp (m, target));
    }
    return n;
}

// Estimate errors of the models: from the worst allowed estimate below to the worst above.
inline std::vector<double> modelEstimateErrors()
{
    return { -kEstimateLimit, -kEstimateLimit / 2, 0.0, kEstimateLimit / 2, kEstimateLimit };
}

// Bounds in ulps; each covers the scalar model with any allowed estimate (and the ln body,
// which uses no estimate).
constexpr double kDivideBoundUlp = 3;
constexpr double kSqrtBoundUlp = 6;
constexpr double kExpBoundUlp = 7;
constexpr double kLnBoundUlp = 5;

// Ranges whose results are normal numbers.
constexpr std::uint32_t kPositiveNormalFirst = 0x00800000u;
constexpr std::uint32_t kPositiveNormalLast = 0x7F7FFFFFu;

} // namespace primtest
