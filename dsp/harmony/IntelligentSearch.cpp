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
using QuorvaneV2::thirdsCountingScale;

namespace
{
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

// 0.5^w for w = 0 .. 200, exact (the small ones are denormal, the rest 0).
struct HalfPowers
{
    float value[201];
    HalfPowers()
    {
        for (int w = 0; w <= 200; ++w)
            value[w] = std::ldexp (1.0f, -w);
    }
};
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
    counts = table.counts[engine.outputScale];
    octaveSize = counts[0][11];
}

int CIntelligentSearch::steps (int p, int q) const
{
    const int d = q - p;
    const int pc = mod12 (p - engine.outputRoot);
    return (d / 12) * octaveSize + counts[pc][d % 12] - 1;
}

int CIntelligentSearch::upwardClass (int p, int q) const
{
    const int pc = mod12 (p - engine.outputRoot);
    return counts[pc][mod12 (q - p)] - 1;
}

int CIntelligentSearch::collectCandidates()
{
    // Chord tones: the root, and the thirds above it counted in the output scale (Ionian or
    // Aeolian for the pentatonic scales); the chord's type codes are not consulted.
    const int counting = thirdsCountingScale (engine.outputScale);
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
    firstNotBelow = static_cast<int> (std::lower_bound (pitch, pitch + c, a) - pitch);

    int pitchClass[kNotes], relativeClass[kNotes], rootClass[kNotes];
    for (int i = 0; i <= c; ++i)
    {
        pitchClass[i] = mod12 (pitch[i]);
        relativeClass[i] = mod12 (pitch[i] - engine.outputRoot);
        for (int v = 0; v < h; ++v)
            offSide[v][i] = (v < below && pitch[i] > a) || (v >= below && pitch[i] < a) ? kOffSide : 1.0f;
        rootClass[i] = upwardClass (chordRoot, pitch[i]);
        const int cls = rootClass[i];
        chordToneBit[i] = cls == 0 ? 1 : cls == 2 ? 2 : cls == 4 ? 4 : cls == 6 ? 8 : 0;
        bassValue[i] = lookUp (bassDegreeTable, cls);
        const int lo = std::min (pitch[i], a), hi = std::max (pitch[i], a);
        twoVoiceValue[i] = lookUp (twoVoiceTable, steps (lo, hi));
    }

    for (int bits = 0; bits < 16; ++bits)
    {
        const bool root = bits & 1, third = bits & 2, fifth = bits & 4, seventh = bits & 8;
        if (! fourNote)
        {
            completeness[bits] = (root && third && fifth) || seventh ? 1.0f : 0.1f;
            continue;
        }
        const float x = (root ? 0.5f : 0.0f) + (third ? 0.4f : 0.0f) + (fifth ? 0.1f : 0.0f);
        completeness[bits] = seventh ? x + 0.7f : x;
    }

    for (int i = 0; i <= c; ++i)
        for (int j = 0; j <= c; ++j)
        {
            const bool samePitchClass = pitchClass[i] == pitchClass[j];
            doubledValue[i][j] = samePitchClass ? lookUp (doubledNoteTable, rootClass[i]) : 1.0f;
            unisonValue[i][j] = pitch[i] == pitch[j] ? 0.15f : 1.0f;
            int up = (pitch[j] - pitch[i]) % 12;
            up = counts[relativeClass[i]][up < 0 ? up + 12 : up] - 1;
            closeValue[i][j] = up == 1 ? 0.05f : up == 2 ? 0.15f : 1.0f;
            // Parallel motion into equal pitches is not counted.
            const int iv = up == 0 ? 7 : up;
            const float parallel = pitch[i] == pitch[j] ? 1.0f : lookUp (parallelTable, iv);
            parallelValue[0][i][j] = parallel;
            parallelValue[1][i][j] = pitch[i] != pitch[j] && iv == 2 ? 1.01f : parallel;
        }

    if (hasPrevious)
    {
        static const HalfPowers halfPowers;
        for (int pos = 0; pos <= h; ++pos)
        {
            const int from = previous[static_cast<size_t> (pos)];
            for (int i = 0; i <= c; ++i)
            {
                const int to = pitch[i];
                leading[pos][i] = rise[pos][i] = continuation[pos][i] = 1.0f;
                motionClass[pos][i] = noMotion (pos);
                if (from < 0)
                    continue;
                const int m = motion (from, to);
                // The melody's own position (with two voices, any note on the melody pitch)
                // is not led.
                const bool melodyHere = h == 1 ? to == a : pos == below;
                if (! melodyHere)
                {
                    const int w = pos == 0 ? floorHalf (m) : m;
                    // Powers of two scale exactly, so one factor equals the two products in turn.
                    float f = halfPowers.value[std::min (std::abs (w), 200)];
                    if (std::abs (to - from) == 1)
                        f *= 1.6f;
                    leading[pos][i] = f;
                }

                const int up = upwardClass (from, to);
                motionClass[pos][i] = static_cast<std::int8_t> (to == from ? noMotion (pos) : up == 0 ? 7 : up);
                if (up == 1 && pos < 3)
                    rise[pos][i] = 5.0f;
                if (to != a && ((lastStep == 1 && m == -1) || (lastStep == 2 && m == 1)))
                    continuation[pos][i] = 2.0f;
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

template <int H>
float CIntelligentSearch::score (const int* voice) const
{
    // The voicing: the voices ascending with the melody before the first voice not below it.
    constexpr int k = H + 1;
    int melodyAt = 0;
    for (int v = 0; v < H; ++v)
        melodyAt += voice[v] < firstNotBelow;
    int note[k];
    for (int pos = 0; pos < k; ++pos)
        note[pos] = pos < melodyAt ? voice[pos] : pos == melodyAt ? c : voice[pos - 1];

    // Every rule multiplies in order; no branches, so the CPU overlaps neighbouring entries.
    float e = 1.0f;

    // Position: voices on the wrong side of the melody.
    for (int v = 0; v < H; ++v)
        e *= offSide[v][voice[v]];

    // Order and quality (the caller passes voices in ascending order only).
    if (H >= 2)
    {
        float q = 1.0f;
        bool unison = false;
        unsigned tones = 0;
        for (int i = 0; i < k; ++i)
        {
            tones |= chordToneBit[note[i]];
            for (int j = i + 1; j < k; ++j)
            {
                q *= doubledValue[note[i]][note[j]];
                q *= unisonValue[note[i]][note[j]];
                unison = unison || pitch[note[i]] == pitch[note[j]];
            }
        }
        q *= unison ? 1.0f : 4.0f;
        e *= q * completeness[tones];
    }
    else
        e *= unisonValue[voice[0]][c] == 1.0f && doubledValue[voice[0]][c] == 1.0f ? 1.0f : 0.15f;

    if (below >= 1)
        e *= bassValue[voice[0]];

    if (H == 1)
        e *= twoVoiceValue[voice[0]];

    if (hasPrevious)
        for (int pos = 0; pos < k; ++pos)
            e *= leading[pos][note[pos]];

    e *= spreadValue[std::min (pitch[note[k - 1]] - pitch[note[0]], 63)];

    if (hasPrevious)
        for (int i = 0; i < k; ++i)
        {
            const int mi = motionClass[i][note[i]];
            const auto& parallel = parallelValue[mi == 1 ? 0 : 1][note[i]];
            for (int j = i + 1; j < k; ++j)
                e *= motionClass[j][note[j]] == mi ? parallel[note[j]] : 1.0f;
        }

    if (H < 3 || fourNote)
    {
        if (hasPrevious)
            for (int pos = 0; pos < std::min (k, 3); ++pos)
                e *= rise[pos][note[pos]];
        for (int pos = 0; pos + 1 < k; ++pos)
            e *= closeValue[note[pos]][note[pos + 1]];
    }

    if (H < 3 && hasPrevious && (lastStep == 1 || lastStep == 2))
        for (int pos = 0; pos < k; ++pos)
            e *= continuation[pos][note[pos]];

    return e;
}

template <int H>
int CIntelligentSearch::scanCube (float& best)
{
    // Scan order: voice 1's index outermost; the last of equal maxima wins, so a run of zero
    // entries (voices out of ascending order) is taken only while nothing scored above 0.
    const size_t n = static_cast<size_t> (engine.capacity);
    float* cube = engine.scoreCube.data();
    const int end1 = c, end2 = H >= 2 ? c : 1, end3 = H >= 3 ? c : 1;
    best = 0.0f;
    auto takeZeros = [this, &best] (int i1, int i2, int i3)
    {
        if (best == 0.0f)
        {
            chosen[0] = i1;
            chosen[1] = i2;
            chosen[2] = i3;
        }
    };
    for (int i1 = 0; i1 < end1; ++i1)
        for (int i2 = 0; i2 < end2; ++i2)
        {
            float* row = cube + (static_cast<size_t> (i1) * n + static_cast<size_t> (i2)) * n;
            if (H >= 2 && i2 < i1)
            {
                std::fill (row, row + end3, 0.0f);
                takeZeros (i1, i2, end3 - 1);
                continue;
            }
            const int first = H >= 3 ? i2 : 0;
            if (first > 0)
            {
                std::fill (row, row + first, 0.0f);
                takeZeros (i1, i2, first - 1);
            }
            for (int i3 = first; i3 < end3; ++i3)
            {
                const int voice[3] = { i1, i2, i3 };
                const float e = score<H> (voice);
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
    return 0;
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
    float best = 0.0f;
    if (h == 3)
        scanCube<3> (best);
    else if (h == 2)
        scanCube<2> (best);
    else
        scanCube<1> (best);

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
    // At most four notes: an insertion sort (std::sort here trips a false bounds warning).
    for (size_t k = 1; k < used && k < memory.size(); ++k)
        for (size_t j = k; j > 0 && memory[j - 1] > memory[j]; --j)
            std::swap (memory[j - 1], memory[j]);
    engine.previousVoicing = memory;

    return best > 0.0f ? kResultOk : kResultEmptyInput;
}

} // namespace QuorvaneClassic
