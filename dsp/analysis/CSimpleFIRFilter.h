// Two-tap filter y = (1 - |c|) x + c x_previous; with a negative c a high-pass, used for the
// onset measure of the mark finder.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CSimpleFIRFilter : public TvrfAllocated
{
public:
    // 1000001 when memory runs out.
    static int create (CSimpleFIRFilter** out, float coefficient);
    virtual ~CSimpleFIRFilter() = default;

    // The largest |y| over n samples; the previous input carries over between calls.
    float processPeak (const float* x, int n) noexcept;
    void reset() noexcept { previous = 0.0f; }

private:
    explicit CSimpleFIRFilter (float c);

    float previous = 0.0f;
    float b1;
    float b0;
};
