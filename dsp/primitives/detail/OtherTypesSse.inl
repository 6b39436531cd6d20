// Logarithms and complex magnitudes of other element types of an SSE level: the kernels over
// the shared bodies (LnOtherTypesLanes.inl, MagnitudeOtherTypesLanes.inl).
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included the bodies inside that namespace. Both SSE
// levels compile this same text, so they agree bit for bit.

std::int64_t PRIM_LEVEL (vecLnOutOfPlaceKernel) (const float* src, float* dst, std::int64_t n, void* /*scratch*/)
{
    return PRIM_LEVEL_NS::lnOutOfPlaceBody (src, dst, n);
}

std::int64_t PRIM_LEVEL (vecLnDoubleKernel) (const double* src, double* dst, std::int64_t n)
{
    return PRIM_LEVEL_NS::lnDoubleBody (src, dst, n);
}

std::int64_t PRIM_LEVEL (vecLnDoubleToFloatKernel) (const double* src, float* dst, std::int64_t n)
{
    return PRIM_LEVEL_NS::lnDoubleToFloatBody (src, dst, n);
}

std::int64_t PRIM_LEVEL (vecLnInt32ScaledKernel) (const std::int32_t* src, std::int32_t* dst, std::int64_t n, const float* m,
                                                   void* scratch)
{
    return PRIM_LEVEL_NS::lnInt32ScaledBody (src, dst, n, *m, scratch);
}

std::int64_t PRIM_LEVEL (vecLnInt32ScaledInPlaceKernel) (std::int32_t* data, std::int64_t n, const float* m, void* scratch)
{
    const auto a = PRIM_LEVEL_NS::lnAddress (data);
    return PRIM_LEVEL_NS::lnIntBody (data, data, n, *m, scratch, (a & 3) == 0, static_cast<std::int64_t> (((16 - (a & 15)) & 15) / 4));
}

std::int64_t PRIM_LEVEL (vecLnInt32ToInt16ScaledKernel) (const std::int32_t* src, std::int16_t* dst, std::int64_t n, std::int32_t s,
                                                          void* scratch)
{
    return PRIM_LEVEL_NS::lnInt32ToInt16ScaledBody (src, dst, n, PRIM_LEVEL_NS::scaleFactorMultiplier (s), scratch);
}

std::int64_t PRIM_LEVEL (vecLnInt16ScaledKernel) (const std::int16_t* src, std::int16_t* dst, std::int64_t n, std::int32_t s,
                                                   void* scratch)
{
    return PRIM_LEVEL_NS::lnInt16ScaledBody (src, dst, n, PRIM_LEVEL_NS::scaleFactorMultiplier (s), scratch);
}

std::int64_t PRIM_LEVEL (vecLnInt16ScaledInPlaceKernel) (std::int16_t* data, std::int64_t n, std::int32_t s, void* scratch)
{
    const auto a = PRIM_LEVEL_NS::lnAddress (data);
    return PRIM_LEVEL_NS::lnIntBody (data, data, n, PRIM_LEVEL_NS::scaleFactorMultiplier (s), scratch, (a & 1) == 0,
                                     static_cast<std::int64_t> (((16 - (a & 15)) & 15) / 2));
}

void PRIM_LEVEL (vecScaleFactorToFloat) (std::int32_t s, std::uint32_t* out)
{
    *out = 0x3F800000u - (static_cast<std::uint32_t> (s) << 23);
}

void PRIM_LEVEL (vecMagnitudeSplitKernel) (const float* re, const float* im, float* dst, std::int32_t n)
{
    PRIM_LEVEL_NS::magnitudeSplitBody (re, im, dst, n);
}

void PRIM_LEVEL (vecMagnitudeComplexDoubleKernel) (const double* src, double* dst, std::int32_t n)
{
    PRIM_LEVEL_NS::magnitudeComplexDoubleBody (src, dst, n);
}

void PRIM_LEVEL (vecMagnitudeSplitDoubleKernel) (const double* re, const double* im, double* dst, std::int32_t n)
{
    PRIM_LEVEL_NS::magnitudeSplitDoubleBody (re, im, dst, n);
}

void PRIM_LEVEL (vecMagnitudeComplexInt16ToFloatKernel) (const std::int16_t* src, float* dst, std::int32_t n)
{
    PRIM_LEVEL_NS::magnitudeComplexInt16ToFloatBody (src, dst, n);
}

void PRIM_LEVEL (vecMagnitudeComplexInt16ScaledKernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    PRIM_LEVEL_NS::magnitudeComplexInt16ScaledBody (src, dst, n, s);
}

void PRIM_LEVEL (vecMagnitudeSplitInt16ScaledKernel) (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n,
                                                       std::int32_t s)
{
    PRIM_LEVEL_NS::magnitudeSplitInt16ScaledBody (re, im, dst, n, s);
}

void PRIM_LEVEL (vecMagnitudeComplexInt32ScaledKernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t n, std::int32_t s)
{
    PRIM_LEVEL_NS::magnitudeComplexInt32ScaledBody (src, dst, n, s);
}
