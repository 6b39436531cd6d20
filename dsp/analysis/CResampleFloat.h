#pragma once

#include "dsp/analysis/CResampleImpl.h"

class CResampleFloat final : public CResampleImpl<float>
{
public:
    using CResampleImpl<float>::CResampleImpl;
    // The filter table entry i (entry 0 is the cutoff).
    float getTableEntry (int i) const { return table[i]; }
};
