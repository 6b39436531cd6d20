// The pitch analysis behind CTRELLANPitchAnalysisIf: the mark finder feeds the store, then
// the stages turn marks into frames and notes (CTRELLANPitchAnalysisStages.cpp).
#pragma once

#include "dsp/analysis/CTRELLANPitchAnalysisIf.h"
#include "dsp/analysis/TvrfArray.h"

#include <cstdint>

namespace cantorel
{

class CTRELLANExtendedAnalysis;

class CTRELLANPitchAnalysis : public CTRELLANPitchAnalysisIf
{
public:
    CTRELLANPitchAnalysis (CPitchMarksIf* marks, float sampleRate, int channels);
    ~CTRELLANPitchAnalysis() override;
    int build();

    int processBlock (const float* const* arrays, int n) override;
    int flush() override;
    int reset() override;
    int runStage (int stage) override;
    int runAllStages() override;
    int getNotes (MelodyNote** notes) override;
    int getFrameRangeStats (float* pitch, float* level, int a, int b) override;
    int reanalyseRange (const float* const* arrays, int n, int markIndex, float targetPitch) override;
    int getFrames (AnalysisFrame** frames) override;
    float estimateTuningOffset() override;
    int estimateKey (int transpose) override;
    int setFrames (const AnalysisFrame* frames, int n) override;
    int setNotes (const MelodyNote* notes, int n) override;
    int buildFramesFromMarks() override;
    void setMergeTolerance (float semitones) override { mergeTolerance = semitones; }
    float getMergeTolerance() const override { return mergeTolerance; }
    int setShortTime (float seconds) override { return shortTime = toSamples (seconds); }
    float getShortTime() const override { return static_cast<float> (shortTime) / sampleRate; }
    int setMediumTime (float seconds) override { return mediumTime = toSamples (seconds); }
    float getMediumTime() const override { return static_cast<float> (mediumTime) / sampleRate; }
    int setLongTime (float seconds) override { return longTime = toSamples (seconds); }
    float getLongTime() const override { return static_cast<float> (longTime) / sampleRate; }
    int normaliseLevels() override;
    float getRangePitch (const AnalysisFrame* frames, int a, int b) override;
    void setTrackerThreshold (float db) override;
    float getTrackerThreshold() const override;
    int getStateSize() override;
    int writeState (unsigned char* out) override;
    bool readState (const unsigned char* in, int bytes) override;

private:
    int toSamples (float seconds) const;

    // Shared procedures on frame arrays.
    float rangePitch (const AnalysisFrame* frames, int a, int b, bool glideVariant);
    float medianPitch (const AnalysisFrame* frames, int a, int b);
    static float meanPitch (const AnalysisFrame* frames, int a, int b);
    void voicedWindow (const AnalysisFrame* frames, std::int64_t& s, std::int64_t& e, int minSpan, int span,
                       int& f, int& g) const;
    // Where the runs of voiced frames of one frame array end, so that the window walks of a
    // stage need not step over every frame: runEnd[i] is the first unvoiced frame at or after
    // i (the frame count when none is). Made only on an array whose positions rise; a stage
    // that unvoices a frame of that array does it through unvoice, which keeps runEnd right.
    void indexVoicedRuns (const AnalysisFrame* frames);
    void unvoice (AnalysisFrame* frames, int i);
    struct Extremes { float highest, lowest; int highestIndex, lowestIndex; };
    static Extremes extremes (const AnalysisFrame* frames, int a, int b);
    int voicedPitches (const AnalysisFrame* frames, int a, int b);  // into scratch, in frame order
    int sortedVoicedPitches (const AnalysisFrame* frames, int a, int b);
    int lastFrame() const noexcept { return frames.size() - 1; }

    int stageFramesFromMarks();
    int stageSplitAtJumps();
    int stageFlattenVibrato();
    int stageBridgeDeviations();
    int stageSteadyMedians();
    int stageSplitAtGlides();
    int stageSegmentNotes();
    int stageCleanUpNotes();

    // Note clean-up helpers.
    void widenNote (int index, bool capLoud);
    bool mergeCandidate (const MelodyNote& earlier, const MelodyNote& later, bool laterIsExamined) const;
    MelodyNote mergedNote (const MelodyNote& earlier, const MelodyNote& later, bool earlierIsExamined) const;
    float meanLevel (int first, int end) const;
    bool isGlide (const MelodyNote& note);
    void defaultNoteIfEmpty();

    CPitchMarksIf* marks;
    CTRELLANExtendedAnalysis* finder = nullptr;
    TvrfArray<MelodyNote> notes;
    TvrfArray<AnalysisFrame> frames;  // working frames
    TvrfArray<AnalysisFrame> copyA;
    TvrfArray<AnalysisFrame> copyB;
    float sampleRate;
    int numChannels;
    float mergeTolerance = 0.75f;
    TvrfArray<float> scratch;         // sorted pitches, grown to the range asked
    TvrfArray<int> runEnd;
    const AnalysisFrame* indexedFrames = nullptr;  // the array runEnd describes, if any
    mutable int windowHint = 0;  // where voicedWindow's last search in indexedFrames ended
    int time200, time25, time100, time50;
    int shortTime, mediumTime, longTime;
};

} // namespace cantorel
