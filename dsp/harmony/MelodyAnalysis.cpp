/*
 * Rebuilds every per-note melody array in a fresh object and then moves it over the current one,
 * so an allocation failure leaves the old analysis untouched. Timing and pitch are copied first;
 * weights, their median and the long-note flags are derived from them.
 */
#include "dsp/harmony/MelodyAnalysis.h"

#include <algorithm>

namespace QuorvaneV2
{

void MelodyAnalysis::rebuild (const HarmonyNoteList& melody)
{
    const size_t n = melody.notes.size();
    MelodyAnalysis next;
    next.onset.resize (n);
    next.end.resize (n);
    next.interOnset.resize (n);
    next.pitch.resize (n);
    next.weight.resize (n);
    next.longNote.assign (n, 0);
    next.segmentStart.assign (n, 0);
    next.segmentAccent.assign (n, 0);
    next.functionGroup.assign (n, 0);

    for (size_t i = 0; i < n; ++i)
    {
        const HarmonyNote& note = melody.notes[i];
        next.pitch[i] = note.pitch;
        next.onset[i] = note.onset;
        next.end[i] = note.end;
        // Example: onsets 0, 1 and 4, with the last note ending at 5, give interOnset 1, 3 and 1;
        // the last note has no successor, so it uses its own duration.
        next.interOnset[i] = i + 1 < n ? melody.notes[i + 1].onset - note.onset : note.end - note.onset;
    }

    if (n > 0)
    {
        next.span = next.end[n - 1] - next.onset[0];
        next.meanInterOnset = next.span / static_cast<float> (n);

        // A note followed by a long rest weighs only its own duration.
        for (size_t i = 0; i < n; ++i)
        {
            const float duration = next.end[i] - next.onset[i];
            next.weight[i] = next.interOnset[i] > 2.0f * duration ? duration : next.interOnset[i];
        }
        std::vector<float> sorted (next.weight);
        std::sort (sorted.begin(), sorted.end());
        // Example: sorted weights 1, 2, 3 and 5 give a median of 2.5, so only the last two notes
        // are flagged long.
        next.medianWeight = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0f;
        for (size_t i = 0; i < n; ++i)
            next.longNote[i] = next.weight[i] >= next.medianWeight ? 1 : 0;
    }

    *this = std::move (next);
}

} // namespace QuorvaneV2
