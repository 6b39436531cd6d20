#include "dsp/analysis/CtvrfCcf_If.h"

#include "dsp/analysis/CtvrfFFT_If.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

int CtvrfCcf_If::create (CtvrfCcf_If** handle, int maxLength, int normalise)
{
    if (handle == nullptr)
        return tvrfErrBadArgument;
    *handle = nullptr;
    if (maxLength < 1)
        return tvrfErrBadArgument;

    // The smallest power of two of at least twice the maximum length keeps the
    // correlation linear over every lag written.
    std::int64_t n = 1;
    while (n < 2 * static_cast<std::int64_t> (maxLength))
        n <<= 1;
    if (n > INT32_MAX)
        return tvrfErrBadArgument;

    void* memory = tvrfAllocate (static_cast<int> (sizeof (CtvrfCcf_If)), static_cast<int> (alignof (CtvrfCcf_If)));
    if (memory == nullptr)
        return tvrfErrOutOfMemory;
    auto* object = new (memory) CtvrfCcf_If (maxLength, static_cast<int> (n), normalise);
    if (const int status = object->init())
    {
        object->~CtvrfCcf_If();
        tvrfFree (memory);
        return status;
    }
    *handle = object;
    return tvrfOk;
}

int CtvrfCcf_If::destroy (CtvrfCcf_If** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return tvrfErrBadArgument;
    CtvrfCcf_If* object = *handle;
    *handle = nullptr;
    object->~CtvrfCcf_If();
    tvrfFree (object);
    return tvrfOk;
}

CtvrfCcf_If::CtvrfCcf_If (int maxLength_, int transformLength_, int normalise_)
    : transformLength (transformLength_), maxLength (maxLength_), normalise (normalise_)
{
}

int CtvrfCcf_If::init()
{
    // A maximum length of 1 asks for a 2-point transform, which the FFT factory refuses.
    if (const int status = tvrfCreateFFT (&fft, transformLength, 1, 0))
        return status;
    bufferX = tvrfAllocFloats (transformLength);
    bufferY = tvrfAllocFloats (transformLength);
    lastY = tvrfAllocFloats (transformLength);
    if (bufferX == nullptr || bufferY == nullptr || lastY == nullptr)
        return tvrfErrOutOfMemory;
    return tvrfOk;
}

CtvrfCcf_If::~CtvrfCcf_If()
{
    // Through the FFT object's own class: the installed level may have changed since.
    if (fft != nullptr)
        CtvrfFFT_If::destroyOwn (&fft);
    tvrfFreeAndClear (&bufferX);
    tvrfFreeAndClear (&bufferY);
    tvrfFreeAndClear (&lastY);
}

void CtvrfCcf_If::compute (float* out, const float* x, const float* y, const int* lengths)
{
    correlate (out, x, y, lengths, true, false);
}

void CtvrfCcf_If::computeTimesTransformLength (float* out, const float* x, const float* y, const int* lengths,
                                               bool xIsLastY)
{
    correlate (out, x, y, lengths, false, xIsLastY);
}

void CtvrfCcf_If::correlate (float* out, const float* x, const float* y, const int* lengths, bool scaled, bool xIsLastY)
{
    if (x == nullptr || y == nullptr || lengths == nullptr)
        return;
    const int a = lengths[0], b = lengths[1];
    if (a < 1 || b < 1 || a > maxLength || b > maxLength)
        return;
    const int m = std::min (a, b);
    const int longest = std::max (a, b);
    const int n = transformLength;
    // The same values give the same transform, so x's may be the last call's y transform,
    // kept in lastY.
    const bool reuse = xIsLastY && lastYLength == a && normalise == 0;
    lastYLength = 0;

    if (reuse)
        std::swap (bufferX, lastY);
    else
    {
        std::memcpy (bufferX, x, static_cast<std::size_t> (a) * sizeof (float));
        tvrfZero (bufferX + a, n - a);
    }
    std::memcpy (bufferY, y, static_cast<std::size_t> (b) * sizeof (float));
    tvrfZero (bufferY + b, n - b);

    float sdX = 0.0f, sdY = 0.0f;
    if (normalise != 0)
    {
        tvrfStdDev (bufferX, &sdX, a);
        tvrfStdDev (bufferY, &sdY, b);
    }

    if (! reuse)
        fft->forward (bufferX, bufferX);
    fft->forward (bufferY, bufferY);
    tvrfMultiplyConjugateSpectrum (bufferX, bufferY, n / 2);
    // y's transform is still whole: keep it for the next call, bufferY becomes scratch.
    std::swap (lastY, bufferY);
    lastYLength = b;
    // Scaling by 1/n is a power of two: leaving it out gives exactly n times the values.
    if (scaled)
        tvrfMultiplyConstant (bufferX, 1.0f / static_cast<float> (n), n);
    if (normalise != 0)
        tvrfMultiplyConstant (bufferX, 1.0f / (static_cast<float> (m) * sdX * sdY), n);
    fft->inverse (bufferX, bufferX);

    if (out == nullptr)
        return;
    // Lags -(m-1) .. -1 sit at the end of the circular result.
    std::memcpy (out, bufferX + n - m + 1, static_cast<std::size_t> (m - 1) * sizeof (float));
    std::memcpy (out + m - 1, bufferX, static_cast<std::size_t> (longest) * sizeof (float));
}
