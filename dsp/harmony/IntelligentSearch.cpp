#include "dsp/harmony/IntelligentSearch.h"

#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/Quorvane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

constexpr float kOffSide = 0.00001f;

// Rule tables by class; entry 0 is the "not in the scale" row (class -1), entry k + 1 class k.
const float bassDegreeTable[8] = { 0.002f, 1.0f, 0.0f, 0.7f, 0.0f, 0.6f, 0.0f, 0.7f };
const float doubledNoteTable[8] = { 0.0f, 0.9f, 0.0f, 0.7f, 0.0f, 0.8f, 0.0f, 0.5f };
const float twoVoiceTable[9] = { 0.0f, 0.1f, 0.5f, 1.0f, 0.6f, 0.5f, 1.0f, 0.8f, 0.0f };
const float parallelTable[9] = { 0.0f, 0.0f, 0.001f, 1.4f, 0.05f, 0.001f, 1.4f, 0.001f, 0.002f };

template <size_t N>
float lookUp (const float (&table)[N], int cls)
{
    return cls >= 0 && cls + 1 < static_cast<int> (N) ? table[cls + 1] : table[0];
}

int floorHalf (int w) { return w >= 0 ? w / 2 : -((-w + 1) / 2); }
} // namespace

namespace
{
// Scale notes among the pitch classes pc .. pc + d of every scale row, built once.
struct StepCounts
{
    std::int8_t counts[QuorvaneV2::kNumScales][12][12];
    StepCounts()
    {
        for (int scale = 0; scale < QuorvaneV2::kNumScales; ++scale)
            for (int pc = 0; pc < 12; ++pc)
            {
                int n = 0;
                for (int d = 0; d < 12; ++d)
                {
                    n += isInScale (scale, 0, pc + d);
                    counts[scale][pc][d] = static_cast<std::int8_t> (n);
                }
            }
    }
};
} // namespace

CIntelligentSearch::CIntelligentSearch (CQuorvane& e) : engine (e)
{
    static const StepCounts table;
    const int scale = engine.outputScale;
    for (size_t pc = 0; pc < 12; ++pc)
        for (size_t d = 0; d < 12; ++d)
            counts[pc][d] = table.counts[scale][pc][d];
    octaveSize = counts[0][11];
}

int CIntelligentSearch::steps (int p, int q) const
{
    const int d = q - p;
    const int pc = mod12 (p - engine.outputRoot);
    return (d / 12) * octaveSize + counts[static_cast<size_t> (pc)][static_cast<size_t> (d % 12)] - 1;
}

int CIntelligentSearch::upwardClass (int p, int q) const
{
    const int pc = mod12 (p - engine.outputRoot);
    return counts[static_cast<size_t> (pc)][static_cast<size_t> (mod12 (q - p))] - 1;
}

int CIntelligentSearch::collectCandidates()
{
    // Chord tones: the root, and the thirds above it counted in the output scale (Ionian or
    // Aeolian for the pentatonic scales); the chord's type codes are not consulted.
    int counting = engine.outputScale;
    if (counting == kPentatonicMajor)
        counting = kIonian;
    else if (counting == kPentatonicMinor)
        counting = kAeolian;
    const int root0 = engine.outputRoot;
    bool tone[12] = {};
    tone[mod12 (chordRoot)] = true;
    const int thirds = fourNote ? 3 : 2;
    for (int k = 1; k <= thirds; ++k)
        tone[mod12 (CQuorvane::scaleNoteAbove (counting, root0, chordRoot, 2 * k + 1))] = true;

    const int limit = std::min (engine.capacity, kMaxCandidates);
    int n = 0;
    for (int p = a + engine.lowestOffset; p <= a + engine.highestOffset && n < limit; ++p)
        if (tone[mod12 (p)])
            engine.candidates[static_cast<size_t> (n++)] = p;
    return n;
}

void CIntelligentSearch::prepareTables()
{
    for (int i = 0; i < c; ++i)
        pitch[i] = engine.candidates[static_cast<size_t> (i)];
    pitch[c] = a;

    for (int i = 0; i <= c; ++i)
    {
        pitchClass[i] = mod12 (pitch[i]);
        rootClass[i] = upwardClass (chordRoot, pitch[i]);
        bassValue[i] = lookUp (bassDegreeTable, rootClass[i]);
        const int lo = std::min (pitch[i], a), hi = std::max (pitch[i], a);
        twoVoiceValue[i] = lookUp (twoVoiceTable, steps (lo, hi));
        for (int j = 0; j <= c; ++j)
            pairClass[i][j] = static_cast<std::int8_t> (upwardClass (pitch[i], pitch[j]));
    }

    if (hasPrevious)
    {
        for (int pos = 0; pos <= h; ++pos)
        {
            const int from = previous[static_cast<size_t> (pos)];
            for (int i = 0; i <= c; ++i)
            {
                const int to = pitch[i];
                if (from < 0)
                {
                    leading[pos][i] = 1.0f;
                    motionClass[pos][i] = kNoMotion;
                    risesOneStep[pos][i] = continues[pos][i] = false;
                    continue;
                }
                int w = motion (from, to);
                if (pos == 0)
                    w = floorHalf (w);
                // Powers of two scale exactly, so one factor equals the two products in turn.
                float f = std::ldexp (1.0f, -std::min (std::abs (w), 200));
                if (std::abs (to - from) == 1)
                    f *= 1.6f;
                leading[pos][i] = f;

                const int up = upwardClass (from, to);
                motionClass[pos][i] = to == from ? kNoMotion : up == 0 ? 7 : up;
                risesOneStep[pos][i] = up == 1;
                const int m = motion (from, to);
                continues[pos][i] = (lastStep == 1 && m == -1) || (lastStep == 2 && m == 1);
            }
        }
    }

    const float range = static_cast<float> (engine.highestOffset - engine.lowestOffset);
    const float d = h == 3 ? 0.1f : h == 2 ? 0.2f : 0.3f;
    const int widest = std::min (engine.highestOffset - engine.lowestOffset, 63);
    for (int span = 0; span <= widest; ++span)
    {
        const float x = (static_cast<float> (span) / range - engine.spreadTarget) / d;
        spreadValue[span] = std::max (std::exp (-(x * x)), 1e-10f);
    }
}

float CIntelligentSearch::chordQuality (const int* note, int k) const
{
    if (k <= 1)
        return 4.0f;
    float q = 1.0f;
    bool unison = false;
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j)
            if (pitchClass[note[i]] == pitchClass[note[j]])
            {
                q *= lookUp (doubledNoteTable, rootClass[note[i]]);
                if (pitch[note[i]] == pitch[note[j]])
                {
                    q *= 0.15f;
                    unison = true;
                }
            }
    if (! unison)
        q *= 4.0f;

    bool root = false, third = false, fifth = false, seventh = false;
    for (int i = 0; i < k; ++i)
    {
        const int cls = rootClass[note[i]];
        root = root || cls == 0;
        third = third || cls == 2;
        fifth = fifth || cls == 4;
        seventh = seventh || cls == 6;
    }
    if (! fourNote)
    {
        if (! ((root && third && fifth) || seventh))
            q *= 0.1f;
        return q;
    }
    const float x = (root ? 0.5f : 0.0f) + (third ? 0.4f : 0.0f) + (fifth ? 0.1f : 0.0f);
    return q * (seventh ? x + 0.7f : x);
}

float CIntelligentSearch::score (const int* voice) const
{
    // The voicing: the voices ascending with the melody before the first voice not below it.
    int note[kMaxNotes];
    int k = 0;
    bool placed = false;
    for (int v = 0; v < h; ++v)
    {
        if (! placed && pitch[voice[v]] >= a)
        {
            note[k++] = c;
            placed = true;
        }
        note[k++] = voice[v];
    }
    if (! placed)
        note[k++] = c;

    float e = 1.0f;

    // Position: voices on the wrong side of the melody.
    for (int v = 0; v < h; ++v)
    {
        const int p = pitch[voice[v]];
        if ((v < below && p > a) || (v >= below && p < a))
            e *= kOffSide;
    }

    // Order and quality (the caller passes voices in ascending order only).
    if (h >= 2)
        e *= chordQuality (note, k);
    else if (pitchClass[voice[0]] == pitchClass[c])
        e *= 0.15f;

    if (below >= 1)
        e *= bassValue[voice[0]];

    if (h == 1)
        e *= twoVoiceValue[voice[0]];

    if (hasPrevious)
        for (int pos = 0; pos < k; ++pos)
        {
            const bool melodyHere = h == 1 ? pitch[note[pos]] == a : pos == below;
            if (! melodyHere)
                e *= leading[pos][note[pos]];
        }

    e *= spreadValue[std::min (pitch[note[k - 1]] - pitch[note[0]], 63)];

    if (hasPrevious)
        for (int i = 0; i < k; ++i)
        {
            const int mi = motionClass[i][note[i]];
            if (mi == kNoMotion)
                continue;
            for (int j = i + 1; j < k; ++j)
            {
                if (motionClass[j][note[j]] != mi || pitch[note[i]] == pitch[note[j]])
                    continue;
                int iv = pairClass[note[i]][note[j]];
                if (iv == 0)
                    iv = 7;
                e *= iv == 2 && mi != 1 ? 1.01f : lookUp (parallelTable, iv);
            }
        }

    if (h < 3 || fourNote)
    {
        if (hasPrevious)
            for (int pos = 0; pos < std::min (k, 3); ++pos)
                if (risesOneStep[pos][note[pos]])
                    e *= 5.0f;
        for (int pos = 0; pos + 1 < k; ++pos)
        {
            const int cls = pairClass[note[pos]][note[pos + 1]];
            if (cls == 1)
                e *= 0.05f;
            else if (cls == 2)
                e *= 0.15f;
        }
    }

    if (h < 3 && hasPrevious && (lastStep == 1 || lastStep == 2))
        for (int pos = 0; pos < k; ++pos)
            if (pitch[note[pos]] != a && continues[pos][note[pos]])
                e *= 2.0f;

    return e;
}

int CIntelligentSearch::run (int melody, const ClassicChord& chord, ClassicVoicing& out)
{
    a = melody;
    h = std::min (std::max (engine.harmonyVoices, 1), 3);
    below = h - engine.voicesAbove;
    chordRoot = mod12 (chord.root);
    fourNote = chord.noteCount == 4;
    previous = engine.previousVoicing;
    hasPrevious = previous[0] != -1;
    lastStep = engine.lastStep;

    out = { { a, -1, -1, -1 } };
    c = collectCandidates();
    engine.candidateCount = c;
    if (c == 0)
        return kResultOk;  // nothing to choose from: harmony voices silent, memory kept
    prepareTables();

    // Score the used voices' region of the cube; unused voices stay on index 0.
    const size_t n = static_cast<size_t> (engine.capacity);
    float* cube = engine.scoreCube.data();
    const int end1 = c, end2 = h >= 2 ? c : 1, end3 = h >= 3 ? c : 1;
    float best = 0.0f;
    int chosen[3] = { 0, 0, 0 };
    for (int i1 = 0; i1 < end1; ++i1)
        for (int i2 = 0; i2 < end2; ++i2)
        {
            float* row = cube + (static_cast<size_t> (i1) * n + static_cast<size_t> (i2)) * n;
            for (int i3 = 0; i3 < end3; ++i3)
            {
                // Voices out of ascending order score 0.
                float e = 0.0f;
                if ((h < 2 || i1 <= i2) && (h < 3 || i2 <= i3))
                {
                    const int voice[3] = { i1, i2, i3 };
                    e = score (voice);
                }
                row[i3] = e;
                if (e >= best)
                {
                    best = e;
                    chosen[0] = i1;
                    chosen[1] = i2;
                    chosen[2] = i3;
                }
            }
        }

    for (int v = 0; v < h; ++v)
        out[static_cast<size_t> (v + 1)] = pitch[chosen[v]];

    // Memory: the chosen voicing ascending with the melody in its place, unused voices -1.
    if (h <= 2 && hasPrevious)
    {
        const int w = motion (previous[1], out[1]);
        engine.lastStep = w == 1 ? 2 : w == -1 ? 1 : 0;
    }
    ClassicVoicing memory { { -1, -1, -1, -1 } };
    const size_t used = static_cast<size_t> (h) + 1;
    for (size_t k = 0; k < used && k < memory.size(); ++k)
        memory[k] = out[k];
    std::sort (memory.begin(), memory.begin() + static_cast<std::ptrdiff_t> (std::min (used, memory.size())));
    engine.previousVoicing = memory;

    return best > 0.0f ? kResultOk : kResultEmptyInput;
}

} // namespace QuorvaneClassic
