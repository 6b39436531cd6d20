// The real FFT object of a processor level: an adapter over that level's real-FFT primitives,
// one class per level as an instantiation of this template over the level's entry points
// (Backend: initSpec, forward, inverse, and where the level has it forwardPadded, a forward
// told how many leading samples can be nonzero). Each instantiation derives directly from
// CtvrfFFT_If, so a level's destroyer recognises exactly its own objects.
#pragma once

#include "dsp/analysis/CtvrfFFT_If.h"
#include "dsp/analysis/TvrfFFTSupport.h"
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

template <class Backend>
class CtvrfFFTLevel final : public CtvrfFFT_If
{
public:
    // The level's factory and destroyer (table entries 33 and 34).
    static int create (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType)
    {
        return tvrffft::create<CtvrfFFTLevel> (handle, windowLength, zeroPadding, windowType);
    }
    static int destroy (CtvrfFFT_If** handle) { return tvrffft::destroy<CtvrfFFTLevel> (handle); }

    // Use create(); sizes are checked there.
    CtvrfFFTLevel (int windowLength, int transformLength, int windowType);
    ~CtvrfFFTLevel() override;

    void forward (float* dst, const float* src) override;
    // Writes L floats.
    void inverse (float* dst, const float* src) override;
    // Builds a fresh spec and work area (releasing any held); 0, or 1000001 when the
    // primitives refuse. Between releaseBackend() and initBackend() transforms write nothing.
    int initBackend() override;
    int releaseBackend() override;

    int getStatus() const noexcept { return status; }

private:
    int buildBackend() noexcept;
    void freeBackend() noexcept;

    int transformLength;
    int windowLength;
    float* window = nullptr;
    int status = 0;
    std::uint32_t windowType;
    FftRealSpec* spec = nullptr;
    void* work = nullptr;
    float* buffer = nullptr;  // N floats: the windowed, zero-padded input or the inverse's output
    // The transforms out of place leave buffer as they read it, so its padding stays zero
    // until the inverse or a spec rebuild writes there.
    bool paddingClear = false;
};

namespace tvrffft
{
constexpr std::int32_t kFastAlgorithmHint = 1;

inline std::int32_t orderOf (int transformLength) noexcept
{
    std::int32_t order = 0;
    while ((std::int64_t { 1 } << order) < transformLength)
        ++order;
    return order;
}

template <class Backend, class = void>
struct HasPaddedForward : std::false_type
{
};

template <class Backend>
struct HasPaddedForward<Backend, std::void_t<decltype (Backend::forwardPadded (std::declval<const float*>(), std::declval<float*>(),
                                                                               std::declval<const FftRealSpec*>(),
                                                                               std::declval<void*>(), 0))>>
    : std::true_type
{
};

// The transform of a buffer whose samples from windowLength on are zero.
template <class Backend>
inline void forwardPadded (const float* src, float* dst, const FftRealSpec* spec, void* work, int windowLength)
{
    if constexpr (HasPaddedForward<Backend>::value)
        Backend::forwardPadded (src, dst, spec, work, windowLength);
    else
        Backend::forward (src, dst, spec, work);
}
} // namespace tvrffft

template <class Backend>
CtvrfFFTLevel<Backend>::CtvrfFFTLevel (int windowLength_, int transformLength_, int windowType_)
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

template <class Backend>
CtvrfFFTLevel<Backend>::~CtvrfFFTLevel()
{
    freeBackend();
    tvrfFreeAndClear (&window);
    tvrfFreeAndClear (&buffer);
}

template <class Backend>
int CtvrfFFTLevel<Backend>::buildBackend() noexcept
{
    if (Backend::initSpec (&spec, tvrffft::orderOf (transformLength), kFftNoScale, tvrffft::kFastAlgorithmHint) != kPrimOk)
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
    paddingClear = false;
    if (Backend::forward (buffer, buffer, spec, work) != kPrimOk)
    {
        freeBackend();
        return tvrfErrOutOfMemory;
    }
    return tvrfOk;
}

template <class Backend>
void CtvrfFFTLevel<Backend>::freeBackend() noexcept
{
    vecAlignedFree (work);
    work = nullptr;
    if (spec != nullptr)
        fftRealFreeSpec (spec);
    spec = nullptr;
}

template <class Backend>
int CtvrfFFTLevel<Backend>::initBackend()
{
    freeBackend();
    return buildBackend();
}

template <class Backend>
int CtvrfFFTLevel<Backend>::releaseBackend()
{
    freeBackend();
    return tvrfOk;
}

template <class Backend>
void CtvrfFFTLevel<Backend>::forward (float* dst, const float* src)
{
    // In place the caller's array is the transform's: no need to stage it.
    if (dst == src)
    {
        if (transformLength > windowLength)
            tvrfZero (dst + windowLength, transformLength - windowLength);
        if (windowType != 0)
            tvrfMultiply (dst, window, windowLength);
        tvrffft::forwardPadded<Backend> (dst, dst, spec, work, windowLength);
        return;
    }
    std::memcpy (buffer, src, static_cast<std::size_t> (windowLength) * sizeof (float));
    if (transformLength > windowLength && ! paddingClear)
        tvrfZero (buffer + windowLength, transformLength - windowLength);
    paddingClear = true;
    if (windowType != 0)
        tvrfMultiply (buffer, window, windowLength);
    tvrffft::forwardPadded<Backend> (buffer, dst, spec, work, windowLength);
}

template <class Backend>
void CtvrfFFTLevel<Backend>::inverse (float* dst, const float* src)
{
    // The whole signal is wanted: the transform writes it straight into dst.
    if (windowLength == transformLength)
    {
        Backend::inverse (src, dst, spec, work);
        return;
    }
    paddingClear = false;
    if (Backend::inverse (src, buffer, spec, work) == kPrimOk)
        std::memcpy (dst, buffer, static_cast<std::size_t> (windowLength) * sizeof (float));
}
