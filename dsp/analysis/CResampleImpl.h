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
    // The filter's taps for one phase and step, kept while outputs keep falling on that phase
    // (a whole-number rate ratio puts every output there).
    void makeTaps (std::int64_t phase, int dh) const;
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
    mutable std::vector<Coefficient> taps;  // left of the output time, then right of it
    mutable int leftTaps = 0;
    mutable int rightTaps = 0;
    mutable std::int64_t tapsPhase = -1;
    mutable std::int64_t lastPhase = -1;
    mutable int tapsStep = 0;
};

