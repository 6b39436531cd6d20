/*
 * Implements the portable level's real FFT. The constructor allocates the window and the trig and
 * bit-reverse tables, then fills them once. Forward copies L samples into dst, zero-pads them to
 * N, applies the window if one is set, and transforms in place. Inverse copies N floats and
 * transforms them in place. A failed allocation does not throw; it leaves status at out-of-memory.
 */
#include "dsp/analysis/CtvrfFFTGen.h"

#include "dsp/analysis/TvrfFFTSupport.h"
#include "dsp/analysis/TvrfRealTransform.h"

#include <cstdint>
#include <cstring>

namespace
{
template <typename T>
T* allocateArray (int count)
{
    // Multiplies in 64 bits so that count times element size cannot wrap. Anything above INT32_MAX
    // bytes returns null, since the byte count is passed on as an int.
    const auto bytes = static_cast<std::int64_t> (count) * static_cast<std::int64_t> (sizeof (T));
    if (bytes > INT32_MAX)
        return nullptr;
    return static_cast<T*> (tvrfAllocate (static_cast<int> (bytes), 8));
}
} // namespace

int CtvrfFFTGen::create (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType)
{
    return tvrffft::create<CtvrfFFTGen> (handle, windowLength, zeroPadding, windowType);
}

int CtvrfFFTGen::destroy (CtvrfFFT_If** handle)
{
    return tvrffft::destroy<CtvrfFFTGen> (handle);
}

CtvrfFFTGen::CtvrfFFTGen (int windowLength_, int transformLength_, int windowType_)
    : transformLength (transformLength_),
      windowLength (windowLength_),
      windowType (static_cast<std::uint32_t> (windowType_))
{
    window = tvrfAllocFloats (windowLength);
    trig = allocateArray<float> (tvrfrealfft::trigFloats (transformLength));
    bitReverse = allocateArray<int> (tvrfrealfft::bitReverseInts (transformLength));
    if (window == nullptr || trig == nullptr || bitReverse == nullptr)
    {
        status = tvrfErrOutOfMemory;
        return;
    }
    tvrffft::fillWindow (window, windowLength, windowType_);
    // Built here rather than at the first transform, so transforms never do set-up work.
    tvrfrealfft::buildTables (transformLength, trig, bitReverse);
}

CtvrfFFTGen::~CtvrfFFTGen()
{
    tvrfFreeAndClear (&window);
    tvrfFree (trig);
    tvrfFree (bitReverse);
}

void CtvrfFFTGen::forward (float* dst, const float* src)
{
    // dst and src may overlap here, which is why memmove is used; when they are the same array,
    // nothing is copied.
    if (dst != src)
        std::memmove (dst, src, static_cast<std::size_t> (windowLength) * sizeof (float));
    // The padding is cleared on every call because dst is the caller's array and may hold anything
    // past L. When N equals L, the count is zero.
    tvrfZero (dst + windowLength, transformLength - windowLength);
    if (windowType != 0)
        tvrfMultiply (dst, window, windowLength);
    tvrfrealfft::forward (dst, transformLength, trig, bitReverse);
}

void CtvrfFFTGen::inverse (float* dst, const float* src)
{
    if (dst != src)
        std::memmove (dst, src, static_cast<std::size_t> (transformLength) * sizeof (float));
    tvrfrealfft::inverse (dst, transformLength, trig, bitReverse);
}
