/*
 * Passes the input through the pre-processor to 11025 Hz and collects the converted samples in a
 * 16384-float ring. Each windowLength-sample window, one hop apart, goes to the analysis.
 * readIndex and writeIndex count samples since reset and are masked into the ring, so they never
 * wrap. build ends with reset, which needs both stages to exist.
 */
#include "dsp/analysis/CPitchTrack.h"

#include "dsp/analysis/CPTPreProcess.h"

#include <algorithm>
#include <cstring>

int CPitchTrack::create (CPitchTrack** out, float sampleRate, int decimation, int mode)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = nullptr;
    if (! (sampleRate >= 8000.0f))
        return tvrfErrSampleRateTooLow;
    if ((mode != 0 && mode != 1) || decimation != 1)
        return tvrfErrBadArgument;
    tvrfSelectProcessorLevel (-1);
    auto* made = new CPitchTrack (mode);
    if (made == nullptr)
        return tvrfErrOutOfMemory;
    // After a failed build, the destructor skips the stages that were never created.
    if (const int status = made->build (sampleRate, decimation))
    {
        delete made;
        return status;
    }
    *out = made;
    return tvrfOk;
}

int CPitchTrack::destroy (CPitchTrack** tracker)
{
    if (tracker == nullptr || *tracker == nullptr)
        return tvrfErrBadArgument;
    delete *tracker;
    *tracker = nullptr;
    return tvrfOk;
}

CPitchTrack::CPitchTrack (int mode)
    : fftSize (mode == 0 ? 2048 : 8192), hop (mode == 0 ? 256 : 128), windowLength (mode == 0 ? 512 : 1024)
{
}

CPitchTrack::~CPitchTrack()
{
    if (pre != nullptr)
        CPTPreProcess::destroy (&pre);
    if (analysis != nullptr)
        CPTAnalysisNew::destroy (&analysis);
    tvrfFreeAndClear (&ring);
    tvrfFreeAndClear (&window);
    tvrfFreeAndClear (&converted);
}

int CPitchTrack::build (float sampleRate, int decimation)
{
    if (const int status = CPTPreProcess::create (&pre, sampleRate, decimation))
        return status;
    if (const int status = CPTAnalysisNew::create (&analysis, CPTPreProcess::kOutputRate, fftSize, windowLength))
        return status;
    ring = tvrfAllocFloats (kRingSize);
    window = tvrfAllocFloats (fftSize);
    // converted holds the pre-processor's output for the largest chunk that process accepts.
    converted = tvrfAllocFloats (pre->maxOutput (kMaxChunk));
    if (ring == nullptr || window == nullptr || converted == nullptr)
        return tvrfErrOutOfMemory;
    reset();
    return tvrfOk;
}

void CPitchTrack::reset()
{
    tvrfZero (ring, kRingSize);
    tvrfZero (window, fftSize);
    writeIndex = 0;
    // The first window holds windowLength - hop zeros.
    readIndex = writeIndex - (windowLength - hop);
    result = PitchTrackResult {};
    pre->reset();
    analysis->reset();
}

int CPitchTrack::need() const
{
    // Asks for one hop of converted samples, because each hop completes one more window.
    return pre->need (hop);
}

void CPitchTrack::setVoicingThreshold (float db) noexcept { analysis->setVoicingThreshold (db); }
float CPitchTrack::getVoicingThreshold() const noexcept { return analysis->getVoicingThreshold(); }

void CPitchTrack::analyseWindow()
{
    const int start = static_cast<int> (readIndex & kRingMask);
    // A window that crosses the ring's end is copied in two pieces; only the first windowLength
    // floats of window are written here.
    const int first = std::min (windowLength, kRingSize - start);
    std::memcpy (window, ring + start, static_cast<std::size_t> (first) * sizeof (float));
    std::memcpy (window + first, ring, static_cast<std::size_t> (windowLength - first) * sizeof (float));
    analysis->analyse (window, result);
    readIndex += hop;
}

int CPitchTrack::process (const float* input, int count, PitchTrackResult* out)
{
    if (count > kMaxChunk || count < 0 || (count > 0 && input == nullptr))
        return tvrfErrBadArgument;
    const int m = count > 0 ? pre->process (input, converted, count) : 0;

    // Windows are analysed as soon as they are complete, so the ring never overflows even
    // when a chunk converts to more samples than it holds.
    int appended = 0;
    for (;;)
    {
        // One chunk can complete several windows; out is left holding the last result.
        while (writeIndex - readIndex >= windowLength)
        {
            analyseWindow();
            if (out != nullptr)
                *out = result;
        }
        if (appended >= m)
            break;
        // room is at least kRingSize - windowLength + 1 here, because complete windows were
        // analysed first.
        const int room = kRingSize - static_cast<int> (writeIndex - readIndex);
        int chunk = std::min (m - appended, room);
        while (chunk > 0)
        {
            const int at = static_cast<int> (writeIndex & kRingMask);
            const int piece = std::min (chunk, kRingSize - at);
            std::memcpy (ring + at, converted + appended, static_cast<std::size_t> (piece) * sizeof (float));
            writeIndex += piece;
            appended += piece;
            chunk -= piece;
        }
    }
    return tvrfOk;
}
