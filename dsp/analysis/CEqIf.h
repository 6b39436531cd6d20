// A second-order filter for one or more channels, set by frequency, gain and quality.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

namespace tTRELLAN
{

class CEqIf : public TvrfAllocated
{
public:
    enum Type
    {
        lowShelf = 0,
        highShelf = 1,
        peak = 2,
        lowPass = 3,
        highPass = 4,
        notchPeak = 5,
        onePoleLowPass = 6
    };

    // A filter of the given type (0 to 6) in pass-through; 1000001 when memory runs out,
    // 5000003 for a null handle, no channel, a rate not above 0 or an unknown type.
    static int create (CEqIf** filter, float sampleRate, int channels, int type);
    // Destroys and nulls; 5000003 for null.
    static int destroy (CEqIf** filter);

    // Per-channel arrays; output may be the input.
    virtual void processChannels (const float* const* input, float* const* output, int frames) = 0;
    // Interleaved frames (channel c of frame k at c + k * channels); output may be input.
    virtual void processMono (const float* input, float* output, int frames) = 0;
    // Pending until the next process call.
    virtual int setParameters (float frequencyHz, float gainDb, float quality) = 0;
    virtual void getParameters (float* frequencyHz, float* gainDb, float* quality) const = 0;
    virtual int getFilterType() const = 0;
    virtual void reset() = 0;
    virtual ~CEqIf() = default;

protected:
    CEqIf() = default;
    CEqIf (const CEqIf&) = delete;
    CEqIf& operator= (const CEqIf&) = delete;
};

} // namespace tTRELLAN
