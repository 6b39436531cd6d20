// Frame-by-frame fundamental frequency and voicing of a mono signal. The caller asks how
// many samples the next result needs, hands them over and reads back the result.
#pragma once

#include "dsp/analysis/CPTAnalysisNew.h"
#include "dsp/analysis/TvrfAllocated.h"

#include <cstdint>

class CPTPreProcess;

class CPitchTrack : public TvrfAllocated
{
public:
    static constexpr int kMaxChunk = 16384;

    // mode 0: FFT 2048, hop 256, window 512; mode 1: FFT 8192, hop 128, window 1024 (at
    // 11025 Hz). 5000004 for a rate below 8000; 5000003 for another mode or a decimation
    // other than 1; 1000001 for memory.
    static int create (CPitchTrack** out, float sampleRate, int decimation, int mode);
    static int destroy (CPitchTrack** tracker);
    virtual ~CPitchTrack();

    // Input samples needed for the next hop of output.
    int need() const;
    // Takes count (at most kMaxChunk) samples; out receives the result of the last window
    // analysed and is left alone when none was. 5000003 for a larger chunk.
    int process (const float* input, int count, PitchTrackResult* out);
    void reset();

    void setVoicingThreshold (float db) noexcept;
    float getVoicingThreshold() const noexcept;

    int getFftSize() const noexcept { return fftSize; }
    int getHop() const noexcept { return hop; }
    int getWindowLength() const noexcept { return windowLength; }

private:
    CPitchTrack (int mode);
    int build (float sampleRate, int decimation);
    void analyseWindow();

    static constexpr int kRingSize = 16384;
    static constexpr int kRingMask = kRingSize - 1;

    CPTPreProcess* pre = nullptr;
    CPTAnalysisNew* analysis = nullptr;
    float* ring = nullptr;
    std::int64_t readIndex = 0;
    std::int64_t writeIndex = 0;
    float* window = nullptr;     // fftSize floats
    float* converted = nullptr;  // the pre-processor's output for one chunk
    int fftSize;
    int hop;
    int windowLength;
    PitchTrackResult result;
};
