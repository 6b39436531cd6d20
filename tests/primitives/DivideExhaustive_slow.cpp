// The int16 division kernels over every dividend and every divisor with |d| <= 64 at each scale
// factor from -20 to 20 (about half a minute); the default run sweeps the regime edges only.
#include "primitives/DivideSweep.h"

// The slow executable is built from the _slow files alone: it compiles the kernel table and
// the reference itself.
#include "primitives/DivideKernels.cpp"
#include "primitives/DivideReference.cpp"

using namespace primtest;

namespace
{
TEST (DivideExhaustiveSlow, Int16SmallDivisorsAtEveryScaleFromMinus20To20)
{
    const std::size_t len = 65536 * 129;
    std::vector<unsigned char> a (len * 2), b (len * 2);
    std::size_t i = 0;
    for (int d = -64; d <= 64; ++d)
        for (int n = -32768; n <= 32767; ++n, ++i)
        {
            putAt<std::int16_t> (a, i, static_cast<std::int16_t> (d));
            putAt<std::int16_t> (b, i, static_cast<std::int16_t> (n));
        }
    for (std::int32_t sf = -20; sf <= 20; ++sf)
        sweepIntegerKernel (DivOp::Int16, a, b, len, sf, 0, "int16 every pair with |d| <= 64");
}

} // namespace
