#include "dsp/analysis/CtvrfFFTAVX.h"

#include "dsp/analysis/TvrfFFTSupport.h"
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"

#include <cstring>

namespace
{
constexpr std::int32_t kFastAlgorithmHint = 1;

std::int32_t orderOf (int transformLength) noexcept
{
    std::int32_t order = 0;
    while ((std::int64_t { 1 } << order) < transformLength)
        ++order;
    return order;
}
} // namespace

int CtvrfFFTAVX::create (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType)
{
    return tvrffft::create<CtvrfFFTAVX> (handle, windowLength, zeroPadding, windowType);
}

int CtvrfFFTAVX::destroy (CtvrfFFT_If** handle)
{
    return tvrffft::destroy<CtvrfFFTAVX> (handle);
}

CtvrfFFTAVX::CtvrfFFTAVX (int windowLength_, int transformLength_, int windowType_)
    : transformLength (transformLength_),
      windowLength (windowLength_),
      windowType (static_cast<std::uint32_t> (windowType_))
{
    window = tvrfAllocFloats (windowLength);
    buffer = tvrfAllocFloats (transformLength);
    if (window == nullptr || buffer == nullptr)
    {
        status = tvrfErrOutOfMemory;
        return;
    }
    tvrffft::fillWindow (window, windowLength, windowType_);
    tvrfZero (buffer, transformLength);
    status = buildBackend();
}

CtvrfFFTAVX::~CtvrfFFTAVX()
{
    freeBackend();
    tvrfFreeAndClear (&window);
    tvrfFreeAndClear (&buffer);
}

int CtvrfFFTAVX::buildBackend() noexcept
{
    if (fftRealInitSpec_avx (&spec, orderOf (transformLength), kFftNoScale, kFastAlgorithmHint) != kPrimOk)
    {
        spec = nullptr;
        return tvrfErrOutOfMemory;
    }
    std::int32_t workBytes = 0;
    if (fftRealGetWorkSize (spec, &workBytes) != kPrimOk)
    {
        freeBackend();
        return tvrfErrOutOfMemory;
    }
    if (workBytes > 0 && (work = vecAlignedAlloc (workBytes)) == nullptr)
    {
        freeBackend();
        return tvrfErrOutOfMemory;
    }
    // The spec can be built for orders the transforms do not serve; find out now rather than
    // hand back untouched buffers later. The buffer is rewritten by every transform anyway.
    if (fftRealForward_avx (buffer, buffer, spec, work) != kPrimOk)
    {
        freeBackend();
        return tvrfErrOutOfMemory;
    }
    return tvrfOk;
}

void CtvrfFFTAVX::freeBackend() noexcept
{
    vecAlignedFree (work);
    work = nullptr;
    if (spec != nullptr)
        fftRealFreeSpec (spec);
    spec = nullptr;
}

int CtvrfFFTAVX::initBackend()
{
    freeBackend();
    return buildBackend();
}

int CtvrfFFTAVX::releaseBackend()
{
    freeBackend();
    return tvrfOk;
}

void CtvrfFFTAVX::forward (float* dst, const float* src)
{
    // In place the caller's array is the transform's: no need to stage it.
    if (dst == src)
    {
        if (transformLength > windowLength)
            tvrfZero (dst + windowLength, transformLength - windowLength);
        if (windowType != 0)
            tvrfMultiply (dst, window, windowLength);
        fftRealForward_avx (dst, dst, spec, work);
        return;
    }
    std::memcpy (buffer, src, static_cast<std::size_t> (windowLength) * sizeof (float));
    if (transformLength > windowLength)
        tvrfZero (buffer + windowLength, transformLength - windowLength);
    if (windowType != 0)
        tvrfMultiply (buffer, window, windowLength);
    fftRealForward_avx (buffer, dst, spec, work);
}

void CtvrfFFTAVX::inverse (float* dst, const float* src)
{
    // The whole signal is wanted: the transform writes it straight into dst.
    if (windowLength == transformLength)
    {
        fftRealInverse_avx (src, dst, spec, work);
        return;
    }
    if (fftRealInverse_avx (src, buffer, spec, work) == kPrimOk)
        std::memcpy (dst, buffer, static_cast<std::size_t> (windowLength) * sizeof (float));
}
