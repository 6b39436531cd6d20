/*
 * Checks the sizes that every FFT factory accepts, fills the analysis window of each type, and
 * tears down an FFT object that was built in memory from the toolkit's allocator.
 */
#include "dsp/analysis/TvrfFFTSupport.h"

#include <cmath>
#include <cstdint>

namespace
{
bool isPowerOfTwo (int v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

// The caller's handle is cleared before the object goes, so it never points at freed memory. The
// object was placement-constructed in tvrfAllocate memory, so its destructor is run explicitly and
// the block is handed back to tvrfFree.
int CtvrfFFT_If::destroyOwn (CtvrfFFT_If** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return tvrfErrBadArgument;
    CtvrfFFT_If* object = *handle;
    *handle = nullptr;
    object->~CtvrfFFT_If();
    tvrfFree (object);
    return tvrfOk;
}

namespace tvrffft
{
int checkSizes (int windowLength, int zeroPadding, int windowType, int& transformLength) noexcept
{
    // Together with the power-of-two test below, this accepts window lengths of 4, 8, 16 and so
    // on, so 1 and 2 are refused. The zero-padding factor may be any power of two, including 1.
    if (zeroPadding < 1 || windowLength < 1 || windowLength % 4 != 0)
        return tvrfErrBadArgument;
    if (! isPowerOfTwo (zeroPadding) || ! isPowerOfTwo (windowLength))
        return tvrfErrBadArgument;
    if (windowType < 0 || windowType > kMaxWindowType)
        return tvrfErrBadArgument;
    // The product is formed in 64 bits, so 2^20 * 2^12 = 2^32 is refused here instead of wrapping.
    const auto n = static_cast<std::int64_t> (windowLength) * zeroPadding;
    if (n > INT32_MAX)
        return tvrfErrBadArgument;
    transformLength = static_cast<int> (n);
    return tvrfOk;
}

void fillWindow (float* w, int L, int windowType) noexcept
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    const auto fL = static_cast<float> (L);

    switch (windowType)
    {
        case 0:
            for (int i = 0; i < L; ++i)
                w[i] = 1.0f;
            break;
        // Dividing by L + 1 and starting at i + 1 keeps both ends nonzero. For L = 4 the first
        // value is sin(pi/5).
        case 1:  // sine, without the zero end points
            for (int i = 0; i < L; ++i)
                w[i] = std::sin (static_cast<float> (i + 1) * pi / (fL + 1.0f));
            break;
        case 2:  // Hann, without the zero end points
            for (int i = 0; i < L; ++i)
                w[i] = 0.5f * (1.0f - std::cos (static_cast<float> (i + 1) * twoPi / (fL + 1.0f)));
            break;
        // Hamming and Blackman divide by L - 1, which checkSizes keeps at 3 or more.
        case 3:  // Hamming
            for (int i = 0; i < L; ++i)
                w[i] = 0.54f - 0.46f * std::cos (static_cast<float> (i) * twoPi / (fL - 1.0f));
            break;
        case 4:  // Blackman
            for (int i = 0; i < L; ++i)
            {
                const float fi = static_cast<float> (i);
                w[i] = 0.42f - 0.5f * std::cos (fi * twoPi / (fL - 1.0f))
                       + 0.08f * std::cos (2.0f * fi * twoPi / (fL - 1.0f));
            }
            break;
        case 5:  // triangle
        case 6:  // squared triangle
        {
            // Here v works out to i / a. For L = 4, a = 1.5, which gives {0, 0.667, 0.667, 0}.
            // Because L is even, the mirrored halves cover every entry.
            const float a = (fL - 1.0f) / 2.0f;
            for (int i = 0; i < L / 2; ++i)
            {
                float v = 1.0f - (a - static_cast<float> (i)) / a;
                if (windowType == 6)
                    v *= v;
                w[i] = v;
                w[L - 1 - i] = v;
            }
            break;
        }
        // This branch takes type 7 and any other value; checkSizes admits only 0 to 7.
        default:  // 7: all zeros
            tvrfZero (w, L);
            break;
    }
}
} // namespace tvrffft
