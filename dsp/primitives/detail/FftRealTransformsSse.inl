// Real FFT entry points of the SSE levels. Orders 0 to 4 run a real codelet; above, the signal
// is read as h = N/2 complex points, transformed by a complex codelet (orders 5 and 6) or the
// level's radix kernels, and the real pass turns the half-length spectrum into the packed one
// (the inverse runs the same steps backwards).
//
// No include guard on purpose: each SSE level includes this file inside its own namespace,
// with a struct Level naming its codelet table, passes, kernels and order split.

// The caller's work area from its first multiple of 32 on, or one of our own for the call.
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

inline PrimStatus check (const float* src, const float* dst, const FftRealSpec* spec)
{
    if (spec == nullptr)
        return kPrimErrNullPointer;
    if (spec->kind != kFftSpecKind)
        return kPrimErrWrongSpec;
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    return kPrimOk;
}

inline void runCodelet (bool inverse, int slot, bool scaled, float scale, const float* src, float* dst)
{
    const FftCodelet& c = Level::codelets()[(inverse ? kFftCodeletSlots : 0) + slot + (scaled ? 6 : 0)];
    if (scaled)
        c.scaled (src, dst, scale);
    else
        c.plain (src, dst);
}

// The half-length complex transform (h points) into dst, scaled when asked. The forward reads
// src; the inverse works in place in dst.
template <bool Inverse>
void complexStep (const float* src, float* dst, const FftRealSpec& spec, bool scaled, float* work)
{
    const std::int32_t order = spec.order;
    const auto h = std::size_t { 1 } << (order - 1);
    if (order <= 6)
    {
        runCodelet (Inverse, kFftCodeletComplex + order - 1, scaled, spec.scale, src, dst);
        return;
    }
    if (order > Level::kLargestRadixOrder)
    {
        // The large method scales its innermost rows itself.
        (Inverse ? Level::largeInverse : Level::largeForward) (&spec, src, dst, order - 1, work);
        return;
    }
    const auto* rev = static_cast<const std::int32_t*> (spec.bitReverseTable);
    if (order <= Level::kLargestNaturalOrder)
    {
        if (Inverse)
            Level::radixInverse (src, dst, h, spec.radixTwiddles, rev, work);
        else
            Level::radixForward (src, dst, h, spec.radixTwiddles, rev, work);
    }
    else
    {
        // Above the natural-order kernels' range: permute explicitly, then the permuted kernel.
        if (src == dst)
            Level::permuteInPlace (dst, h, rev);
        else
            Level::permuteCopy (src, dst, h, rev);
        if (Inverse)
            Level::radixInversePermuted (dst, h, spec.radixTwiddles, work, 1);
        else
            Level::radixForwardPermuted (dst, h, spec.radixTwiddles, work, 1);
    }
    if (scaled)
        Level::multiplyConstant (spec.scale, dst, static_cast<std::int32_t> (2 * h));
}

inline PrimStatus forward (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    const PrimStatus status = check (src, dst, spec);
    if (status != kPrimOk)
        return status;
    const std::int32_t order = spec->order;
    const bool scaled = spec->scaleForward != 0;
    if (order <= 4)
    {
        runCodelet (false, order, scaled, spec->scale, src, dst);
        return kPrimOk;
    }
    WorkArea area (*spec, work);
    if (area.failed)
        return kPrimErrNoMemory;

    complexStep<false> (src, dst, *spec, scaled, area.area);
    // Bin 0 of the half-length spectrum holds the sums of the even and of the odd samples.
    const float a = dst[0], b = dst[1];
    dst[0] = a + b;
    dst[1] = a - b;
    Level::post (dst, std::int32_t { 1 } << (order - 1), 1, spec->postTable);
    return kPrimOk;
}

inline PrimStatus inverse (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    const PrimStatus status = check (src, dst, spec);
    if (status != kPrimOk)
        return status;
    const std::int32_t order = spec->order;
    const bool scaled = spec->scaleInverse != 0;
    if (order <= 4)
    {
        runCodelet (true, order, scaled, spec->scale, src, dst);
        return kPrimOk;
    }
    WorkArea area (*spec, work);
    if (area.failed)
        return kPrimErrNoMemory;

    // Both read before either is written: src may be dst. No factor 1/2 here or in the pre
    // pass, which is why the unscaled inverse returns N times the signal.
    const float dc = src[0], nyquist = src[1];
    Level::pre (src, dst, std::int32_t { 1 } << (order - 1), -1, spec->preTable);
    dst[0] = dc + nyquist;
    dst[1] = dc - nyquist;
    complexStep<true> (dst, dst, *spec, scaled, area.area);
    return kPrimOk;
}
