/*
 * Chooses one triad per melody note for the per-style engine. Each quantized pitch class is worked
 * out once into three candidate triads with degree and end weights, and each note becomes a column
 * of at most three scores over the 25 states, normalised by the largest score in the whole melody.
 * A minimum-cost search then adds, per note, one minus the state's score and, per step, one minus
 * the transition weight between the two states' degrees, keeping a back pointer per state. The
 * cheapest final state is followed back to write every chord.
 */
#include "dsp/harmony/ChordChooser.h"

#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/Quorvane.h"

#include <algorithm>
#include <vector>

namespace QuorvaneClassic
{

using QuorvaneV2::isInScale;
using QuorvaneV2::isPentatonicScale;
using QuorvaneV2::kIonianScale;
using QuorvaneV2::mod12;
using QuorvaneV2::thirdsCountingScale;

namespace
{
// Weights by the scale degree of a candidate's root for every note; on the first and last notes
// endWeight multiplies in as well.
const float degreeWeight[7] = { 1.0f, 0.5f, 0.5f, 0.8f, 0.9f, 0.7f, 0.4f };
const float endWeight[7] = { 1.0f, 0.3f, 0.3f, 0.4f, 0.5f, 0.4f, 0.1f };

// Transition weights between root degrees: Ionian output, then every other scale.
const float transitionIonian[7][7] = {
    { 0.909091f, 0.35f, 0.409091f, 0.8f, 0.6f, 0.5f, 0.25f },
    { 0.25f, 0.909091f, 0.409091f, 0.454545f, 0.8f, 0.318182f, 0.545455f },
    { 0.409091f, 0.227273f, 0.909091f, 0.318182f, 0.727273f, 0.5f, 0.545455f },
    { 0.5f, 0.318182f, 0.409091f, 0.909091f, 0.8f, 0.25f, 0.6f },
    { 0.8f, 0.25f, 0.318182f, 0.454545f, 0.909091f, 0.6f, 0.409091f },
    { 0.35f, 0.727273f, 0.545455f, 0.5f, 0.45f, 0.909091f, 0.227273f },
    { 0.8f, 0.227273f, 0.227273f, 0.45f, 0.454545f, 0.545455f, 0.909091f },
};
// Indexed by the degree of the state left, then the degree of the state entered; used whenever the
// output scale is not Ionian.
const float transitionOther[7][7] = {
    { 0.909091f, 0.227273f, 0.45f, 0.8f, 0.6f, 0.5f, 0.318182f },
    { 0.227273f, 0.909091f, 0.727273f, 0.409091f, 0.545455f, 0.318182f, 0.454545f },
    { 0.5f, 0.227273f, 0.909091f, 0.35f, 0.45f, 0.727273f, 0.545455f },
    { 0.45f, 0.227273f, 0.35f, 0.909091f, 0.727273f, 0.454545f, 0.6f },
    { 0.8f, 0.227273f, 0.35f, 0.545455f, 0.909091f, 0.45f, 0.545455f },
    { 0.45f, 0.227273f, 0.318182f, 0.727273f, 0.6f, 0.909091f, 0.454545f },
    { 0.545455f, 0.318182f, 0.8f, 0.5f, 0.227273f, 0.409091f, 0.909091f },
};

// The chromatic scale has degrees up to 11; the tables stop at 6, so higher degrees weigh 0.
float weightOf (const float (&table)[7], int degree) { return degree >= 0 && degree < 7 ? table[degree] : 0.0f; }

// A proposed triad: its root pitch class and the code the engine identified for it.
struct Candidate
{
    int root = 0;
    int triadCode = kClassicNoTriad;
};
} // namespace

// Only a reference is kept, so the engine must outlive the chooser, and its scale and root are
// read afresh at each call.
CChordChooser::CChordChooser (const CQuorvane& e) : engine (e) {}

bool CChordChooser::isPentatonic() const
{
    return isPentatonicScale (engine.outputScale);
}

int CChordChooser::countingScale() const
{
    return thirdsCountingScale (engine.outputScale);
}

int CChordChooser::degreeIn (int scale, int pitchClass) const
{
    return CQuorvane::scaleDegree (scale, engine.outputRoot, pitchClass);
}

// A state is usable only when its root lies in the output scale, the thirds stacked on it (inside
// the scale itself for pentatonic scales) form a triad, and that triad's code equals the state's
// row group: state 14 needs root 2 to give code 1.
bool CChordChooser::isValidState (int state) const
{
    const int root = state % 12;
    const int scale = engine.outputScale;
    const int root0 = engine.outputRoot;
    if (! isInScale (scale, root0, root))
        return false;
    const int counting = countingScale();
    // Root, third and fifth counted in the scale that counts thirds, the root doubled in the last
    // place.
    const std::int32_t notes[4] = { root, CQuorvane::scaleNoteAbove (counting, root0, root, 3),
                                    CQuorvane::scaleNoteAbove (counting, root0, root, 5), root };
    if (isPentatonic() && ! (isInScale (scale, root0, notes[1]) && isInScale (scale, root0, notes[2])))
        return false;
    ClassicChord c;
    engine.identifyChordOfNotes (&c, notes);
    return c.triadCode == state / 12;
}

// Each chord gets three notes and no four-note code; a melody of one note is weighted as both
// ends.
void CChordChooser::choose (const std::int32_t* pitches, ClassicChord* chords, int count) const
{
    const int scale = engine.outputScale;
    const int root0 = engine.outputRoot;
    const int counting = countingScale();
    const size_t n = static_cast<size_t> (count);

    // The chords a note proposes depend on its quantized pitch class only; each class is
    // worked out once per run.
    struct Proposal
    {
        Candidate cand[3];
        float degreeWeight[3], endWeight[3];
        int row[3];
        bool known = false;
    };
    // Filled lazily by proposalFor, so pitch classes absent from the melody cost nothing.
    Proposal byClass[12];
    auto proposalFor = [&] (int p) -> const Proposal&
    {
        Proposal& pr = byClass[mod12 (p)];
        if (pr.known)
            return pr;
        pr.known = true;
        // An out-of-scale note proposes no triad three times on its own pitch class; its row comes
        // from the third above it.
        if (! isInScale (scale, root0, p))
        {
            for (Candidate& c : pr.cand)
                c = Candidate { mod12 (p), kClassicNoTriad };
        }
        else
        {
            // The candidate roots are the note and the notes 2 and 4 scale steps away from it,
            // each stacked into a triad as isValidState does.
            static const int stepsBelow[3] = { 0, 2, 4 };
            for (int k = 0; k < 3; ++k)
            {
                const int root = CQuorvane::moveByScaleSteps (scale, root0, p, -stepsBelow[k]);
                const std::int32_t notes[4] = { root, CQuorvane::scaleNoteAbove (counting, root0, root, 3),
                                                CQuorvane::scaleNoteAbove (counting, root0, root, 5), root };
                ClassicChord c;
                engine.identifyChordOfNotes (&c, notes);
                // Under a pentatonic output scale a triad whose third or fifth leaves the scale
                // becomes no triad, though its root stays.
                if (isPentatonic() && ! (isInScale (scale, root0, notes[1]) && isInScale (scale, root0, notes[2])))
                    c.triadCode = kClassicNoTriad;
                pr.cand[k] = Candidate { mod12 (root), c.triadCode };
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            const int degree = degreeIn (scale, pr.cand[k].root);
            pr.degreeWeight[k] = weightOf (degreeWeight, degree);
            pr.endWeight[k] = weightOf (endWeight, degree);
            const int code = pr.cand[k].triadCode;
            // Row 0 or 1 by triad code; a candidate without a triad is placed by whether its scale
            // third lies 4 semitones up. Root 9 with a minor code gives row 21. Only rows 0-23
            // arise, so state 24 never gets a score from a note.
            int minorRow;
            if (code == kClassicMinor || code == kClassicDiminished)
                minorRow = 1;
            else if (code == kClassicMajor || code == kClassicAugmented)
                minorRow = 0;
            else
                minorRow = CQuorvane::scaleNoteAbove (counting, root0, pr.cand[k].root, 3) - pr.cand[k].root == 4 ? 0 : 1;
            pr.row[k] = pr.cand[k].root + 12 * minorRow;
        }
        return pr;
    };

    // The score matrix holds three entries per note at most (a later candidate of the same
    // row overwrites an earlier one); it is kept as those entries, every other one being 0.
    struct Column
    {
        std::uint8_t row[3];
        float score[3];
        bool overwritten[3];
    };
    std::vector<Column> columns (n);
    float largest = 0.0f;
    for (size_t j = 0; j < n; ++j)
    {
        const Proposal& pr = proposalFor (engine.quantizeMelody (pitches[j]));
        // At an end, no-triad candidates drop to 0 and the rest take their end weight, then all
        // are divided by the largest: end weights 0.5, 0.4 and 0.1 become 1, 0.8 and 0.2. Inner
        // notes keep 1 for all three.
        float s[3] = { 1.0f, 1.0f, 1.0f };
        if (j == 0 || j + 1 == n)
        {
            float most = 0.0f;
            for (int k = 0; k < 3; ++k)
            {
                if (pr.cand[k].triadCode == kClassicNoTriad)
                    s[k] = 0.0f;
                else
                    s[k] *= pr.endWeight[k];
                most = s[k] > most ? s[k] : most;
            }
            if (most > 0.0f)
                for (float& v : s)
                    v /= most;
        }
        Column& col = columns[j];
        for (int k = 0; k < 3; ++k)
        {
            col.row[k] = static_cast<std::uint8_t> (pr.row[k]);
            col.score[k] = s[k] * pr.degreeWeight[k];
            col.overwritten[k] = false;
            // When two candidates share a row, the earlier one is marked overwritten, so only the
            // last counts for the row and for largest.
            for (int earlier = 0; earlier < k; ++earlier)
                col.overwritten[earlier] = col.overwritten[earlier] || pr.row[earlier] == pr.row[k];
        }
        // largest spans the whole melody, so scores stay comparable from note to note.
        for (int k = 0; k < 3; ++k)
            if (! col.overwritten[k])
                largest = col.score[k] > largest ? col.score[k] : largest;
    }

    // The normalised score column of a note, all kStates rows.
    auto scoreColumn = [&columns, largest] (size_t j, float (&out)[kStates])
    {
        // With largest 0 every score is 0 already, so no division takes place.
        std::fill (out, out + kStates, 0.0f);
        const Column& col = columns[j];
        for (int k = 0; k < 3; ++k)
            if (! col.overwritten[k])
                out[col.row[k]] = largest > 0.0f ? col.score[k] / largest : col.score[k];
    };

    // Transition weight between two states: the table's value when both are valid, else 0.
    // The pentatonic scales take their degrees in the scale that counts their thirds.
    // Kept by target state, so the search below reads each target's row in one run.
    const float (&table)[7][7] = scale == kIonianScale ? transitionIonian : transitionOther;
    bool valid[kStates];
    int degree[kStates];
    for (int st = 0; st < kStates; ++st)
    {
        valid[st] = isValidState (st);
        degree[st] = degreeIn (counting, st % 12);
    }
    // Laid out [to][from]; a pair with an invalid state or a degree outside 0-6 weighs 0, so that
    // step costs the full 1.
    float transitionInto[kStates][kStates];
    for (int from = 0; from < kStates; ++from)
        for (int to = 0; to < kStates; ++to)
        {
            const int df = degree[from], dt = degree[to];
            const bool known = valid[from] && valid[to] && df >= 0 && df < 7 && dt >= 0 && dt < 7;
            transitionInto[to][from] = known ? table[df][dt] : 0.0f;
        }

    // Best path, lower cost is better. Every state may precede every state; ties go to the
    // smallest state.
    std::vector<std::uint8_t> back (n * kStates, 0);
    float cost[kStates], score[kStates], next[kStates];
    scoreColumn (0, score);
    for (int st = 0; st < kStates; ++st)
        cost[st] = 1.0f - score[st];
    for (size_t j = 1; j < n; ++j)
    {
        scoreColumn (j, score);
        float costPlusOne[kStates];
        for (int from = 0; from < kStates; ++from)
            costPlusOne[from] = cost[from] + 1.0f;
        // cost of st is 1 - score[st] plus the least cost + 1 - weight over sources: a source at
        // cost 0.2 with weight 0.8 contributes 0.4.
        for (int st = 0; st < kStates; ++st)
        {
            const float* t = transitionInto[st];
            int best = 0;
            float bestCost = costPlusOne[0] - t[0];
            for (int from = 1; from < kStates; ++from)
            {
                const float c = costPlusOne[from] - t[from];
                // Strict comparison keeps the smallest source among equal costs.
                if (c < bestCost)
                {
                    bestCost = c;
                    best = from;
                }
            }
            back[j * kStates + static_cast<size_t> (st)] = static_cast<std::uint8_t> (best);
            next[st] = 1.0f - score[st] + bestCost;
        }
        std::copy (next, next + kStates, cost);
    }

    int state = 0;
    for (int st = 1; st < kStates; ++st)
        if (cost[st] < cost[state])
            state = st;
    for (size_t j = n; j-- > 0;)
    {
        // State 21 becomes root 9 with triad code 1; the state's group is written directly as the
        // triad code.
        chords[j] = ClassicChord { state % 12, 3, state / 12, kClassicNoFourNote };
        // The first note has no back pointer to follow.
        if (j > 0)
            state = back[j * kStates + static_cast<size_t> (state)];
    }
}

} // namespace QuorvaneClassic
