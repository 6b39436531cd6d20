// Checks on marks and notes that come back from outside (the side-car cache, a saved state)
// before anything uses their positions and frame indices.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"

#include <cstdint>

// Positions strictly increasing from 0 up; with audioLength >= 0 all within the audio and
// the last exactly at its end.
bool marksAreConsistent (const PitchMark* marks, std::int64_t n, std::int64_t audioLength);

// 0 <= first frame <= end frame <= numMarks, 0 <= start <= end position (within the audio
// when audioLength >= 0).
bool notesAreConsistent (const MelodyNote* notes, std::int64_t m, std::int64_t numMarks, std::int64_t audioLength);
