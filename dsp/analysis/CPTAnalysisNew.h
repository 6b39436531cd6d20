// The pitch tracker's frame analysis: from one window of the 11025 Hz signal to frequency,
// voicing, level and the shape of the spectral peak, through the spectrum's autocorrelation
// over frequency and harmonic product and sum candidates.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CtvrfFFT_If;

struct PitchTrackResult
{
    float frequency = 0.0f;    // Hz; 0 when no peak was found
    float voicing = 0.0f;      // dB; 0 = unvoiced
    float level = 0.0f;
    float levelChange = 0.0f;  // (level - previous) / (level + 1e-32)
    float peakSpread = 0.0f;
};

class CPTAnalysisNew : public TvrfAllocated
{
public:
    // fftSize a power of two of at least 16, windowLength from 2 to fftSize.
    static int create (CPTAnalysisNew** out, float sampleRate, int fftSize, int windowLength);
    static int destroy (CPTAnalysisNew** analysis);
    virtual ~CPTAnalysisNew();

    // Analyses window (windowLength samples, multiplied by the Hann window in place).
    // result carries the previous frequency in and the new result out.
    void analyse (float* window, PitchTrackResult& result);
    // Clears the history, the levels and the voicing threshold.
    void reset();

    void setVoicingThreshold (float db) noexcept { voicingThreshold = db; }
    float getVoicingThreshold() const noexcept { return voicingThreshold; }

private:
    CPTAnalysisNew (float sampleRate, int fftSize, int windowLength);
    int build();
    float refinePeak (int bin) const;
    // The first bin of the largest harmonic sum over the combined array: the octave check's
    // alternative to the product candidate.
    void findSumCandidate();
    // Width and flatness of the harmonic product's peak at bin a.
    float peakSpreadAt (int a) const;
    // Mean magnitude at the harmonics of bin a below N/4 against the mean from a up.
    float harmonicityAt (int a) const;

    float sampleRate;
    int fftSize;
    int windowLength;
    int octaveBin;
    int sumBin;
    int bin25Hz;
    float* hann = nullptr;
    CtvrfFFT_If* spectrumFft = nullptr;  // of the window length, zero-padded, when that is a power of two
    bool paddedSpectrum = false;
    CtvrfFFT_If* correlationFft = nullptr;
    // The correlation's forward: its input is zero from N/2 on, which this object's transform skips.
    CtvrfFFT_If* correlationForwardFft = nullptr;
    float* spectrum = nullptr;  // N; magnitudes in the first N/2
    float* product = nullptr;   // N/2
    float* sum = nullptr;       // N
    float* combined = nullptr;  // N
    float* harmonicCount = nullptr;  // N/2: the harmonics the sum takes at each bin
    int* thirdBin = nullptr;          // N/2: the bins a third and two thirds of each bin's
    int* twoThirdsBin = nullptr;      // frequency, as the sum's correction rounds them
    int productCandidate = 0;
    int sumCandidate = 0;
    float harmonicity = 0.0f;
    float peakSpread = 0.0f;
    float level = 0.0f;
    float previousLevel = 0.0f;
    float levelChange = 0.0f;
    float voicingThreshold = 0.0f;
    bool octaveFlag = false;
    float beforeLast = 0.0f;    // F1: the frequency reported before the last
    float lastVoicedPrevious = 0.0f;  // F2
    float history[10] = {};
};
