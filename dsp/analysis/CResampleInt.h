/*
 * The shared resampler body instantiated for 16-bit samples and 16-bit filter coefficients.
 */
#pragma once

#include "dsp/analysis/CResampleImpl.h"

#include <cstdint>

class CResampleInt final : public CResampleImpl<std::int16_t>
{
public:
    using CResampleImpl<std::int16_t>::CResampleImpl;
};
