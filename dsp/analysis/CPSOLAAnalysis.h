// Finds pitch marks while the signal streams in: one mark a period after the previous one,
// where the signal's correlation with itself says the next period starts and, for voiced
// sound, near the strongest sample. The pitch tracker's frequency sets the analysis length.
#pragma once

#include "dsp/analysis/CPSOLAAnalysisIf.h"
#include "dsp/analysis/CPTAnalysisNew.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <cstdint>

class CPitchTrack;
class CSimpleFIRFilter;
class CSimpleIIRFilter;
namespace tvrSPAdapter { class CKKF; }

class CPSOLAAnalysis : public CPSOLAAnalysisEnhIf
{
public:
    // blockLength: 2048 for the analysis (0 and -1 select the fixed small set-ups without
    // tracker); bufferLength 0 selects the default for the rate. 1000001 when any part
    // cannot be made, 5000003 for bad arguments.
    static int create (CPSOLAAnalysis** out, CPitchMarksIf* marks, float sampleRate, int channels,
                       int blockLength, bool useTracker, int bufferLength = 0);
    static int destroy (CPSOLAAnalysis** analysis);
    ~CPSOLAAnalysis() override;

    int reset() override;
    int process (const float* const* arrays, int n) override;
    int skipHop() override;
    int finish() override;
    int getFreeRoom() const override { return bufferLength - fill; }

    int getBlockLength() const noexcept { return blockLength; }
    int getHop() const noexcept { return hop; }
    int getMinimumPeriod() const noexcept { return minPeriod; }
    int getFlushLength() const noexcept { return flushLength; }
    int getBufferLength() const noexcept { return bufferLength; }
    int getAnalysisLength() const noexcept { return analysisLength; }

    void setTrackerThreshold (float db) noexcept;
    float getTrackerThreshold() const noexcept;

protected:
    CPSOLAAnalysis (CPitchMarksIf* marks, float sampleRate, int channels);

    // The factories' shared steps: argument checks, level selection, construction through make
    // (called only once the arguments passed) and build.
    template <typename Analysis, typename Make>
    static int createChecked (Analysis** out, CPitchMarksIf* marks, float sampleRate, int channels,
                              int blockLength, bool useTracker, int bufferLength, Make&& make)
    {
        if (out == nullptr)
            return tvrfErrBadArgument;
        *out = nullptr;
        if (marks == nullptr || channels < 1 || ! (sampleRate >= 8000.0f) || blockLength < -1
            || blockLength > 65536 || bufferLength < 0)
            return tvrfErrBadArgument;
        tvrfSelectProcessorLevel (-1);
        Analysis* analysis = make();
        if (analysis == nullptr)
            return tvrfErrOutOfMemory;
        if (const int status = analysis->build (blockLength, useTracker, bufferLength))
        {
            delete analysis;
            return status;
        }
        *out = analysis;
        return tvrfOk;
    }
    int build (int requestedBlockLength, bool wantTracker, int requestedBufferLength);
    int restart (bool restartStore);

    // A, H, Q, R and the previous lag from an expected period.
    void applyPeriod (float period, float rangeFromPeriod);
    void selectCorrelator();
    // Removes n samples from the front of the input buffer; the room beyond the fill stays 0.
    void consume (int n);
    // Empties the input buffer.
    void clearBuffer();
    // The streaming loop over the buffered signal.
    void findMarks();
    // The lag of the next period from the buffer start (step of the correlation). Also keeps
    // the fraction of a sample by which the true lag lies off it, for measuredPeriod.
    int findLag();
    // Whether summing the searched lags one by one costs less than the transforms.
    static bool directIsCheaper (int lags, int count, int transformLength);
    // Where between whole lags the period really lies, for lag k of the correlation.
    float fractionOfLag (int k) const;
    // The period a mark records for lag k of the last findLag: to a fraction of a sample, as
    // pitch is read from it; marks themselves are placed on whole lags.
    float measuredPeriod (int k) const noexcept { return static_cast<float> (halfLength - k) - lagFraction; }
    // As measuredPeriod, but a short voiced period takes the tracker's when the two agree.
    float periodOfMark (int k, float voicing) const noexcept;
    // Moves a voiced candidate towards the strongest nearby sample.
    int moveTowardsPeak (int lag, int distance, bool limitBelowOnly) const;
    float onsetStrength (int periodLength);
    float meanSquare (int n) const;

    CPitchMarksIf* marks;
    tvrSPAdapter::CKKF* correlators[5] = {};
    int numCorrelators = 0;
    tvrSPAdapter::CKKF* selected = nullptr;
    CSimpleIIRFilter* lowPass = nullptr;
    CSimpleFIRFilter* highPass = nullptr;

    int blockLength = 0;
    int bufferLength = 0;
    int analysisLength = 0, halfLength = 0, quarterLength = 0, searchRange = 0;
    int initialAnalysisLength = 0, initialHalfLength = 0, initialQuarterLength = 0, initialSearchRange = 0;

    int numChannels;
    float sampleRate;

    std::int64_t lastMark = 0;     // absolute position of buffer[0]
    int fill = 0;
    int previousLag = 0;
    float lagFraction = 0.0f;  // sub-sample part of the last lag found
    // The correlator of the last correlation, its count and the absolute position of its
    // second stretch (-1 when that stretch cannot be taken again).
    tvrSPAdapter::CKKF* lastCorrelated = nullptr;
    int lastCorrelatedCount = 0;
    std::int64_t lastCorrelatedStart = -1;
    std::int64_t periodsProcessed = 0;
    int minPeriod = 0;
    int previousPeriodLength = 0;
    int flushLength = 0;
    int hop = 0;
    int periodLength = 0;

    // The buffered signal starts at buffer, which slides forward through storage (twice the
    // buffer length) as periods are consumed, so consuming one does not move the rest.
    // Everything in storage from buffer + fill on is 0.
    float* storage = nullptr;
    float* buffer = nullptr;

    float highPassPeak = 0.0f, lowPassPeak = 0.0f;
    float previousHighPassPeak = 0.0f, previousLowPassPeak = 0.0f;

    float expectedPeriod = 0.0f;
    bool useTracker = false;
    bool finishing = false;
    CPitchTrack* tracker = nullptr;
    float* trackerBuffer = nullptr;
    int trackerStart = 0;  // the tracker's pending samples: trackerFill from trackerBuffer[trackerStart]
    int trackerFill = 0;
    std::int64_t trackerReadPosition = 0;  // absolute position of trackerBuffer[0]
    PitchTrackResult trackerResult;

    bool onsetCurrent = false;
    bool onsetPrevious = false;
};
