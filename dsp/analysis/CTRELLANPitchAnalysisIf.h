// Monophonic pitch analysis: fed a recording block by block, it fills a mark store with one
// mark per pitch period, then post-processing stages 0 to 8 build one frame per mark, clean
// up voicing and pitch and segment the melody into notes.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"
#include "dsp/analysis/TvrfAllocated.h"

class CPitchMarksIf;

class CTRELLANPitchAnalysisIf : public TvrfAllocated
{
public:
    // 5000003 (and no object) unless 7999 < sampleRate < 256000, 1 <= channels <= 47 and a
    // store is given; 1000001 when memory runs out. An empty store gets a first mark at 0.
    static int create (CTRELLANPitchAnalysisIf** out, CPitchMarksIf* marks, float sampleRate, int channels);
    static int destroy (CTRELLANPitchAnalysisIf** analysis);

    virtual ~CTRELLANPitchAnalysisIf() = default;

    virtual int processBlock (const float* const* arrays, int n) = 0;
    // End of input.
    virtual int flush() = 0;
    virtual int reset() = 0;
    // Runs stage 0..8: 0 or the stage's error; other numbers do nothing.
    virtual int runStage (int stage) = 0;
    virtual int runAllStages() = 0;
    // Lends the notes; returns their count.
    virtual int getNotes (MelodyNote** notes) = 0;
    // 5000003 unless 0 <= a <= b < frame count (outputs untouched); else the range pitch of
    // frames a..b-1 (0 when none is voiced) and their mean level.
    virtual int getFrameRangeStats (float* pitch, float* level, int a, int b) = 0;
    virtual int reanalyseRange (const float* const* arrays, int n, int markIndex, float targetPitch) = 0;
    // Lends the working frames; returns their count.
    virtual int getFrames (AnalysisFrame** frames) = 0;
    virtual float estimateTuningOffset() = 0;
    virtual int estimateKey (int transpose) = 0;
    virtual int setFrames (const AnalysisFrame* frames, int n) = 0;
    virtual int setNotes (const MelodyNote* notes, int n) = 0;
    virtual int buildFramesFromMarks() = 0;
    virtual void setMergeTolerance (float semitones) = 0;
    virtual float getMergeTolerance() const = 0;
    // Stored as whole samples; return the samples.
    virtual int setShortTime (float seconds) = 0;
    virtual float getShortTime() const = 0;
    virtual int setMediumTime (float seconds) = 0;
    virtual float getMediumTime() const = 0;
    virtual int setLongTime (float seconds) = 0;
    virtual float getLongTime() const = 0;
    virtual int normaliseLevels() = 0;
    // The representative pitch of frames a..b-1 of the given array: the mean of the central
    // half of the sorted voiced pitches; 0 when none is voiced.
    virtual float getRangePitch (const AnalysisFrame* frames, int a, int b) = 0;
    virtual void setTrackerThreshold (float db) = 0;
    virtual float getTrackerThreshold() const = 0;
    // 16 + 24 * marks + 28 * notes; -1 when that does not fit.
    virtual int getStateSize() = 0;
    // Writes getStateSize() bytes; 0, or 5000003 for a null buffer.
    virtual int writeState (unsigned char* out) = 0;
    // false (nothing changed) for a foreign magic, a size that does not match its counts or
    // records that cannot belong together.
    virtual bool readState (const unsigned char* in, int bytes) = 0;

protected:
    CTRELLANPitchAnalysisIf() = default;
    CTRELLANPitchAnalysisIf (const CTRELLANPitchAnalysisIf&) = delete;
    CTRELLANPitchAnalysisIf& operator= (const CTRELLANPitchAnalysisIf&) = delete;
};
