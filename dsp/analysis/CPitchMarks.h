/*
 * Declares the array-backed pitch mark store whose methods are defined in CPitchMarks.cpp.
 */
#pragma once

#include "dsp/analysis/CPitchMarksIf.h"

class CPitchMarks final : public CPitchMarksIf
{
public:
    CPitchMarks() = default;
    ~CPitchMarks() override;

    int clear() override;
    int keepLast (int n) override;
    int allocate (int n) override;
    int getMarks (PitchMark** marks) override;
    int getNumMarks() const override { return count; }
    int setMarks (const PitchMark* marks, int n) override;
    int appendMark (std::int32_t position, float voicing, float level, float onsetStrength,
                    float peakSpread, float period) override;
    int appendMarkWithoutPeriod (std::int32_t position, float voicing, float level,
                                 float onsetStrength, float peakSpread) override;
    int removeLast() override;
    std::int32_t getLastPosition() const override;
    std::int32_t getPosition (int i) const override;
    std::int32_t getDistanceToNext (int i) const override;
    std::int32_t getPeriod (int i) const override;
    float getOnsetStrength (int i) const override;
    float getLevel (int i) const override;
    float getVoicing (int i) const override;
    float getPeakSpread (int i) const override;
    int findNearest (int a, std::int32_t p) const override;
    std::int32_t findNextBeyond (int& index, std::int32_t d) const override;

private:
    /* Valid indexes are 0 to count - 1; records between count and capacity cannot be read through
       the getters. */
    bool inRange (int i) const noexcept { return i >= 0 && i < count; }
    static PitchMark* allocateRecords (int n);

    /* capacity counts allocated records and count the used ones; count never exceeds capacity. */
    int capacity = 0;
    int count = 0;
    PitchMark* records = nullptr;
    /* Set by allocate and setMarks. Once it is set, allocate returns a wrong-state error and
       setMarks always replaces the array. */
    bool reserved = false;
};
