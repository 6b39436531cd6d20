/*
 * Plain field checks on marks and notes restored from outside; neither function changes its input,
 * and each returns false at the first record that fails.
 */
#include "dsp/analysis/AnalysisValidation.h"

bool marksAreConsistent (const PitchMark* marks, std::int64_t n, std::int64_t audioLength)
{
    if (n < 1 || marks == nullptr)
        return false;
    if (marks[0].position < 0)
        return false;
    for (std::int64_t i = 1; i < n; ++i)
        if (marks[i].position <= marks[i - 1].position)
            return false;
    // With a known length the last mark must sit exactly at it: for audioLength 1000 the positions
    // 0, 480, 1000 pass and 0, 480, 999 fail.
    return audioLength < 0 || marks[n - 1].position == audioLength;
}

bool notesAreConsistent (const MelodyNote* notes, std::int64_t m, std::int64_t numMarks, std::int64_t audioLength)
{
    if (m > 0 && notes == nullptr)
        return false;
    for (std::int64_t i = 0; i < m; ++i)
    {
        const MelodyNote& note = notes[i];
        if (note.firstFrame < 0 || note.firstFrame > note.endFrame || note.endFrame > numMarks)
            return false;
        if (note.startPosition < 0 || note.startPosition > note.endPosition)
            return false;
        if (audioLength >= 0 && note.endPosition > audioLength)
            return false;
    }
    return true;
}
