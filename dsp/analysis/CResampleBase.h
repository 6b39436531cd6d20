// Sample-rate conversion by bandlimited interpolation with a Kaiser-windowed sinc table
// (256 entries per zero crossing, linear interpolation between entries, a 15-bit fractional
// time, and the filter stretched by the conversion factor when the rate goes down).
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CResampleBase : public TvrfAllocated
{
public:
    enum Kind
    {
        floatSamples = 0,  // CResampleFloat: 32-bit float frames
        intSamples = 1     // CResampleInt: 16-bit signed frames
    };

    // Converts n interleaved frames (float or std::int16_t by kind) and returns the frames
    // written; input and output may be the same array, which must then hold the output.
    // Blocks above the maximum length are converted in pieces. Rates whose ratio the
    // history cannot cover (output below a thousandth of the input, or above a thousand
    // times it) produce nothing.
    virtual int process (const void* input, void* output, double inputRate, double outputRate,
                         int channels, int n) = 0;
    // Back to the state after init: the next process starts with the initial delay again.
    virtual void reset() = 0;
    virtual int init() = 0;
    virtual void freeBuffers() = 0;
    virtual ~CResampleBase() = default;
    virtual int buildFilterTable() = 0;

    // Input frames needed for outputCount more output frames.
    virtual int neededInput (int outputCount, double inputRate, double outputRate) const = 0;
    virtual int getTableLength() const = 0;

protected:
    CResampleBase() = default;
    CResampleBase (const CResampleBase&) = delete;
    CResampleBase& operator= (const CResampleBase&) = delete;
};

// quality: zero crossings per filter wing, 1 to 120; kind as above. 5000003 for a bad
// quality, kind, block length or channel count; 1000001 when memory runs out.
int createResampler (CResampleBase** out, int quality, int maxBlock, int channels, int kind);
int destroyResampler (CResampleBase** resampler);
