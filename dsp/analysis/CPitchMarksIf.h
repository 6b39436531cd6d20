// The store of pitch marks: the mark finder appends, the pitch analysis and the cache read
// and restore it, the voices read it while they play.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"
#include "dsp/analysis/TvrfAllocated.h"

#include <cstdint>

class CPitchMarksIf : public TvrfAllocated
{
public:
    // An empty store; 1000001 and null when memory runs out. Selects the processor level.
    static int create (CPitchMarksIf** store);
    // Destroys and nulls; 5000003 for null.
    static int destroy (CPitchMarksIf** store);

    virtual ~CPitchMarksIf() = default;

    virtual int clear() = 0;
    // Keeps the last n records (0 <= n <= count); 5000003 otherwise, nothing changed.
    virtual int keepLast (int n) = 0;
    // Reserves room for n records; 5000002 once room was reserved or records were set.
    virtual int allocate (int n) = 0;
    // Lends the array; returns the count.
    virtual int getMarks (PitchMark** marks) = 0;
    virtual int getNumMarks() const = 0;
    virtual int setMarks (const PitchMark* marks, int n) = 0;
    // Note the argument order: voicing before level.
    virtual int appendMark (std::int32_t position, float voicing, float level, float onsetStrength,
                            float peakSpread, float period) = 0;
    virtual int appendMarkWithoutPeriod (std::int32_t position, float voicing, float level,
                                         float onsetStrength, float peakSpread) = 0;
    virtual int removeLast() = 0;
    virtual std::int32_t getLastPosition() const = 0;
    virtual std::int32_t getPosition (int i) const = 0;
    virtual std::int32_t getDistanceToNext (int i) const = 0;
    virtual std::int32_t getPeriod (int i) const = 0;
    virtual float getOnsetStrength (int i) const = 0;
    virtual float getLevel (int i) const = 0;
    virtual float getVoicing (int i) const = 0;
    virtual float getPeakSpread (int i) const = 0;
    // From record a, the record nearest to sample position p (see CPitchMarks).
    virtual int findNearest (int a, std::int32_t p) const = 0;
    // The first record from index on beyond position(index) + d: stores it in index and
    // returns its distance; -1 (index unchanged) when there is none.
    virtual std::int32_t findNextBeyond (int& index, std::int32_t d) const = 0;

protected:
    CPitchMarksIf() = default;
    CPitchMarksIf (const CPitchMarksIf&) = delete;
    CPitchMarksIf& operator= (const CPitchMarksIf&) = delete;
};
