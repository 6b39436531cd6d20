// The body shared by the float and the 16-bit resamplers; only the filter table's number
// type and the multiply-accumulate differ.
#pragma once

#include "dsp/analysis/CResampleBase.h"

#include <cstdint>
#include <type_traits>
#include <vector>

template <typename Sample>
class CResampleImpl : public CResampleBase
{
public:
    CResampleImpl (int quality, int maxBlock, int channels);
    ~CResampleImpl() override;

    int process (const void* input, void* output, double inputRate, double outputRate,
                 int channels, int n) override;
    void reset() override;
    int init() override;
    void freeBuffers() override;
    int buildFilterTable() override;
    int neededInput (int outputCount, double inputRate, double outputRate) const override;
    int getTableLength() const override { return tableLength; }

protected:
    using Coefficient = std::conditional_t<std::is_same_v<Sample, float>, float, std::int16_t>;

    int processPiece (const Sample* input, Sample* output, double factor, int n);
    Sample filterOne (const Sample* x, double time, int dh, double gain) const;
    // Outputs eight at a time while all eight fit before limit, then four, each as filterOne
    // works it out, with the sums interleaved; advances time, returns how many were made.
    int filterFours (Sample* output, double step, int dh, double gain, double limit);
    // One group of Lanes outputs if it fits before limit; returns Lanes or 0.
    template <int Lanes>
    int filterLanes (Sample* output, double step, int dh, double gain, double limit);
    // The filter's taps for one phase and step (the left wing, outermost tap first, then the
    // right wing, with their counts), kept for the phases met most recently.
    const float* tapsFor (std::int64_t phase, int dh, int& left, int& right) const;
    void forgetTaps() const
    {
        tapsStep = 0;
        lastPhase = -1;
        taps.clear();
        tapCounts.clear();
        tapPhases.clear();
    }
    void growHistory (int length);

    int quality;
    int maxBlock;
    int channels;
    int tableLength;
    double cutoff;
    double kaiserBeta = 9.0;
    int historyCapacity;
    int historyLength = 0;
    int channelCapacity = 0;
    Coefficient* table = nullptr;
    Coefficient* difference = nullptr;
    Sample* buffer = nullptr;  // one run of channelCapacity samples per channel
    int fill = 0;              // samples per channel in the buffer
    double time = 0.0;         // in input samples, as an index into the buffer
    std::int64_t takenIn = 0;
    bool firstCall = true;
    mutable std::vector<float> taps;            // per slot: tapsStride floats
    mutable std::vector<int> tapCounts;         // per slot: left and right
    mutable std::vector<std::int64_t> tapPhases;  // per slot: the phase held, or -1
    mutable int tapsStride = 0;
    mutable int tapsStep = 0;
    mutable std::int64_t lastPhase = -1;  // the phase of the last taps handed out
    mutable const float* lastTaps = nullptr;
    mutable int lastLeft = 0;
    mutable int lastRight = 0;
    std::vector<float> laneTaps;  // filterFours: copies of lanes' taps, laid out as the slots
};

