// One-pole low-pass, y <- (1 + c) x - c y, used for the onset measure of the mark finder.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CSimpleIIRFilter : public TvrfAllocated
{
public:
    // 1000001 when memory runs out.
    static int create (CSimpleIIRFilter** out, float coefficient);
    virtual ~CSimpleIIRFilter() = default;

    // The largest |y| over n samples; the state carries over between calls.
    float processPeak (const float* x, int n) noexcept;
    void reset() noexcept { y = 0.0f; }

private:
    explicit CSimpleIIRFilter (float c) : a (-c), g (1.0f + c) {}

    float y = 0.0f;
    float a;
    float g;
};
