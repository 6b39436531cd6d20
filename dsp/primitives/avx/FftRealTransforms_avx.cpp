// Real FFT entry points of the AVX level. A real signal of N points is read as M = N/2
// complex points; a complex FFT of M points and a linear pass over the spectrum turn it into
// the packed real spectrum (and the reverse for the inverse). Orders 0 to 4 use the small real
// kernels directly; orders 20 to 29 the large-order complex method.
#include "dsp/primitives/avx/FftRealTransforms_avx.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/avx/FftLargeOrder_avx.h"
#include "dsp/primitives/avx/FftRadixKernels_avx.h"
#include "dsp/primitives/avx/FftRealPasses_avx.h"
#include "dsp/primitives/avx/FftSmallKernels_avx.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <cstddef>
#include <cstdint>

namespace fft_real_avx
{
namespace
{
constexpr std::int32_t kLargestRealKernel = 4;
constexpr std::int32_t kLargestSmallComplex = 7;
constexpr std::int32_t kLargestRadix = 19;

// The caller's work area from its first multiple of 32 on, or one of our own.
class WorkArea
{
public:
    WorkArea (const FftRealSpec& spec, void* callerWork)
    {
        if (spec.workBytes <= 0)
            return;
        if (callerWork != nullptr)
        {
            area = cantorel_prim::alignUp32 (static_cast<float*> (callerWork));
            return;
        }
        owned = fftAllocateBlock (spec.workBytes);
        area = static_cast<float*> (owned);
        failed = owned == nullptr;
    }
    ~WorkArea()
    {
        if (owned != nullptr)
            fftReleaseBlock (owned);
    }
    WorkArea (const WorkArea&) = delete;
    WorkArea& operator= (const WorkArea&) = delete;

    bool failed = false;
    float* area = nullptr;

private:
    void* owned = nullptr;
};

PrimStatus check (const float* src, const float* dst, const FftRealSpec* spec)
{
    if (spec == nullptr)
        return kPrimErrNullPointer;
    if (spec->kind != kFftSpecKind)
        return kPrimErrWrongSpec;
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    return kPrimOk;
}

const FftSmallKernel& smallKernel (bool inverse, std::int32_t index)
{
    return fftSmallKernels_avx[(inverse ? kFftSmallHalf : 0) + index];
}

void runSmall (const FftSmallKernel& kernel, const float* src, float* dst, bool scaled, float scale)
{
    if (scaled)
        kernel.scaled (src, dst, scale);
    else
        kernel.plain (src, dst);
}

// The complex transform of m = 2^(order - 1) points between the real passes, scaled when asked.
// A forward transform whose points from nonzeroPoints on are zero skips work on them where the
// radix kernels can.
void complexStep (bool inverse, const float* src, float* dst, const FftRealSpec& spec, bool scaled, float* work,
                  std::int32_t nonzeroPoints)
{
    const std::int32_t order = spec.order;
    const std::int32_t n = std::int32_t { 1 } << order;
    const std::int32_t m = n / 2;
    if (order <= kLargestSmallComplex)
    {
        const std::int32_t index = (scaled ? kFftSmallComplexScaled : kFftSmallComplex) + order - 1;
        runSmall (smallKernel (inverse, index), src, dst, scaled, spec.scale);
        return;
    }
    if (order > kLargestRadix)
    {
        // The large-order method scales by itself.
        const auto large = inverse ? fftComplexLargeInverse_avx : fftComplexLargeForward_avx;
        large (&spec, src, dst, order - 1, work);
        return;
    }
    const auto* const bitReverse = static_cast<const std::int32_t*> (spec.bitReverseTable);
    if (inverse)
        fftComplexRadixInverse_avx (src, dst, static_cast<std::size_t> (m), spec.radixTwiddles, bitReverse, work);
    else if (nonzeroPoints < m)
        fftComplexRadixForwardPruned_avx (src, dst, static_cast<std::size_t> (m), spec.radixTwiddles, bitReverse, work,
                                          static_cast<std::size_t> (nonzeroPoints));
    else
        fftComplexRadixForward_avx (src, dst, static_cast<std::size_t> (m), spec.radixTwiddles, bitReverse, work);
    if (scaled)
        vecMultiplyConstant_avx (spec.scale, dst, n);
}

PrimStatus forward (const float* src, float* dst, const FftRealSpec* spec, void* work, std::int32_t nonzeroLength)
{
    const PrimStatus status = check (src, dst, spec);
    if (status != kPrimOk)
        return status;
    if (nonzeroLength < 0)
        return kPrimErrBadLength;

    const std::int32_t order = spec->order;
    const bool scaled = spec->scaleForward != 0;
    if (order <= kLargestRealKernel)
    {
        runSmall (smallKernel (false, scaled ? kFftSmallRealScaled + order : order), src, dst, scaled, spec->scale);
        return kPrimOk;
    }

    WorkArea workArea (*spec, work);
    if (workArea.failed)
        return kPrimErrNoMemory;

    // Complex point k holds samples 2k and 2k + 1.
    complexStep (false, src, dst, *spec, scaled, workArea.area, nonzeroLength / 2 + nonzeroLength % 2);

    // Z[0] = (r, i) holds the sums of the even and of the odd samples.
    const float r = dst[0], i = dst[1];
    dst[0] = i + r;
    dst[1] = r - i;
    fftRealPostProcess_avx (dst, std::int32_t { 1 } << (order - 1), spec->postTable);
    return kPrimOk;
}
} // namespace
} // namespace fft_real_avx

using namespace fft_real_avx;

PrimStatus fftRealForward_avx (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return forward (src, dst, spec, work, INT32_MAX);
}

PrimStatus fftRealForwardPadded_avx (const float* src, float* dst, const FftRealSpec* spec, void* work,
                                     std::int32_t nonzeroLength)
{
    return forward (src, dst, spec, work, nonzeroLength);
}

PrimStatus fftRealInverse_avx (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    const PrimStatus status = check (src, dst, spec);
    if (status != kPrimOk)
        return status;

    const std::int32_t order = spec->order;
    const bool scaled = spec->scaleInverse != 0;
    if (order <= kLargestRealKernel)
    {
        runSmall (smallKernel (true, scaled ? kFftSmallRealScaled + order : order), src, dst, scaled, spec->scale);
        return kPrimOk;
    }

    WorkArea workArea (*spec, work);
    if (workArea.failed)
        return kPrimErrNoMemory;

    const std::int32_t m = std::int32_t { 1 } << (order - 1);
    // Both read before either is written: src may be dst.
    const float dc = src[0], nyquist = src[1];
    fftRealPreProcess_avx (src, dst, m, spec->preTable);
    dst[0] = dc + nyquist;
    dst[1] = dc - nyquist;

    complexStep (true, dst, dst, *spec, scaled, workArea.area, INT32_MAX);
    return kPrimOk;
}
