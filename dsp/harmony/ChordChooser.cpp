#include "dsp/harmony/ChordChooser.h"

#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/Quorvane.h"

#include <algorithm>
#include <vector>

namespace QuorvaneClassic
{

using QuorvaneV2::isInScale;
using QuorvaneV2::mod12;

namespace
{
constexpr int kIonian = 0;
constexpr int kAeolian = 5;
constexpr int kPentatonicMajor = 11;
constexpr int kPentatonicMinor = 12;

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

struct Candidate
{
    int root = 0;
    int triadCode = kClassicNoTriad;
};
} // namespace

CChordChooser::CChordChooser (const CQuorvane& e) : engine (e) {}

bool CChordChooser::isPentatonic() const
{
    return engine.outputScale == kPentatonicMajor || engine.outputScale == kPentatonicMinor;
}

int CChordChooser::countingScale() const
{
    if (engine.outputScale == kPentatonicMajor)
        return kIonian;
    if (engine.outputScale == kPentatonicMinor)
        return kAeolian;
    return engine.outputScale;
}

int CChordChooser::degreeIn (int scale, int pitchClass) const
{
    return CQuorvane::scaleDegree (scale, engine.outputRoot, pitchClass);
}

bool CChordChooser::isValidState (int state) const
{
    const int root = state % 12;
    const int scale = engine.outputScale;
    const int root0 = engine.outputRoot;
    if (! isInScale (scale, root0, root))
        return false;
    const int counting = countingScale();
    const std::int32_t notes[4] = { root, CQuorvane::scaleNoteAbove (counting, root0, root, 3),
                                    CQuorvane::scaleNoteAbove (counting, root0, root, 5), root };
    if (isPentatonic() && ! (isInScale (scale, root0, notes[1]) && isInScale (scale, root0, notes[2])))
        return false;
    ClassicChord c;
    engine.identifyChordOfNotes (&c, notes);
    return c.triadCode == state / 12;
}

void CChordChooser::choose (const std::int32_t* pitches, ClassicChord* chords, int count) const
{
    const int scale = engine.outputScale;
    const int root0 = engine.outputRoot;
    const int counting = countingScale();
    const size_t n = static_cast<size_t> (count);

    // Score matrix, one column of kStates rows per note (rows 25-35 of the full matrix are
    // never used and are not kept).
    std::vector<float> score (n * kStates, 0.0f);
    auto at = [&score] (size_t note, int state) -> float& { return score[note * kStates + static_cast<size_t> (state)]; };

    for (size_t j = 0; j < n; ++j)
    {
        const int p = engine.quantizeMelody (pitches[j]);
        Candidate cand[3];
        if (! isInScale (scale, root0, p))
        {
            for (Candidate& c : cand)
                c = Candidate { mod12 (p), kClassicNoTriad };
        }
        else
        {
            static const int stepsBelow[3] = { 0, 2, 4 };
            for (int k = 0; k < 3; ++k)
            {
                const int root = CQuorvane::moveByScaleSteps (scale, root0, p, -stepsBelow[k]);
                const std::int32_t notes[4] = { root, CQuorvane::scaleNoteAbove (counting, root0, root, 3),
                                                CQuorvane::scaleNoteAbove (counting, root0, root, 5), root };
                ClassicChord c;
                engine.identifyChordOfNotes (&c, notes);
                if (isPentatonic() && ! (isInScale (scale, root0, notes[1]) && isInScale (scale, root0, notes[2])))
                    c.triadCode = kClassicNoTriad;
                cand[k] = Candidate { mod12 (root), c.triadCode };
            }
        }

        float s[3] = { 1.0f, 1.0f, 1.0f };
        if (j == 0 || j + 1 == n)
        {
            float largest = 0.0f;
            for (int k = 0; k < 3; ++k)
            {
                if (cand[k].triadCode == kClassicNoTriad)
                    s[k] = 0.0f;
                else
                    s[k] *= weightOf (endWeight, degreeIn (scale, cand[k].root));
                largest = s[k] > largest ? s[k] : largest;
            }
            if (largest > 0.0f)
                for (float& v : s)
                    v /= largest;
        }
        for (int k = 0; k < 3; ++k)
        {
            s[k] *= weightOf (degreeWeight, degreeIn (scale, cand[k].root));
            const int code = cand[k].triadCode;
            int minorRow;
            if (code == kClassicMinor || code == kClassicDiminished)
                minorRow = 1;
            else if (code == kClassicMajor || code == kClassicAugmented)
                minorRow = 0;
            else
                minorRow = CQuorvane::scaleNoteAbove (counting, root0, cand[k].root, 3) - cand[k].root == 4 ? 0 : 1;
            at (j, cand[k].root + 12 * minorRow) = s[k];
        }
    }

    float largest = 0.0f;
    for (float v : score)
        largest = v > largest ? v : largest;
    if (largest > 0.0f)
        for (float& v : score)
            v /= largest;

    // Transition weight between two states: the table's value when both are valid, else 0.
    // The pentatonic scales take their degrees in the scale that counts their thirds.
    const float (&table)[7][7] = scale == kIonian ? transitionIonian : transitionOther;
    bool valid[kStates];
    int degree[kStates];
    for (int st = 0; st < kStates; ++st)
    {
        valid[st] = isValidState (st);
        degree[st] = degreeIn (counting, st % 12);
    }
    float transition[kStates][kStates];
    for (int from = 0; from < kStates; ++from)
        for (int to = 0; to < kStates; ++to)
        {
            const int df = degree[from], dt = degree[to];
            const bool known = valid[from] && valid[to] && df >= 0 && df < 7 && dt >= 0 && dt < 7;
            transition[from][to] = known ? table[df][dt] : 0.0f;
        }

    // Best path, lower cost is better. Every state may precede every state; ties go to the
    // smallest state.
    std::vector<int> back (n * kStates, 0);
    float cost[kStates], next[kStates];
    for (int st = 0; st < kStates; ++st)
        cost[st] = 1.0f - at (0, st);
    for (size_t j = 1; j < n; ++j)
    {
        for (int st = 0; st < kStates; ++st)
        {
            int best = 0;
            float bestCost = cost[0] + 1.0f - transition[0][st];
            for (int from = 1; from < kStates; ++from)
            {
                const float c = cost[from] + 1.0f - transition[from][st];
                if (c < bestCost)
                {
                    bestCost = c;
                    best = from;
                }
            }
            next[st] = 1.0f - at (j, st) + bestCost;
            back[j * kStates + static_cast<size_t> (st)] = best;
        }
        std::copy (next, next + kStates, cost);
    }

    int state = 0;
    for (int st = 1; st < kStates; ++st)
        if (cost[st] < cost[state])
            state = st;
    for (size_t j = n; j-- > 0;)
    {
        chords[j] = ClassicChord { state % 12, 3, state / 12, kClassicNoFourNote };
        if (j > 0)
            state = back[j * kStates + static_cast<size_t> (state)];
    }
}

} // namespace QuorvaneClassic
