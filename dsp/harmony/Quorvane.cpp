/*
 * Implements the settings of the per-style voicing engine and its non-search styles. The key and
 * scale setters rebuild a twelve-entry scale map, which quantizeMelody adds to a melody pitch by
 * pitch class. The style and voice-count setters recompute the pitch offsets and resize the score
 * cube used by the intelligent search. Each voicing method checks its pointers and variant,
 * quantizes the melody, and derives the other voices by scale steps or fixed semitone gaps, using
 * -1 for voices a style leaves empty. identifyChordOfNotes classifies pitch classes by stacking
 * them in thirds.
 */
#include "dsp/harmony/Quorvane.h"

#include "dsp/harmony/ChordsAndScales.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace QuorvaneClassic
{

using QuorvaneV2::isInScale;
using QuorvaneV2::isPentatonicScale;
using QuorvaneV2::isValidScale;
using QuorvaneV2::kChromaticScale;
using QuorvaneV2::mod12;

namespace
{
// Style 0 gives three harmony voices, style 1 gives two, and any other style gives one.
int harmonyVoicesOfStyle (int style) { return style == kStyleFourVoices ? 3 : style == kStyleThreeVoices ? 2 : 1; }

// Voices above the melody after a change of the number of harmony voices.
int carryVoicesAbove (int from, int to, int above)
{
    if (from == to)
        return above;
    // Example: going from three voices to one with two voices above the melody keeps one voice
    // above. Pairs that are not listed keep the count unchanged.
    if (from == 3 && to == 1) return above >= 2 ? 1 : 0;
    if (from == 2 && to == 1) return above >= 1 ? 1 : 0;
    if (from == 1 && to == 2) return above == 1 ? 2 : 0;
    if (from == 3 && to == 2) return above == 3 ? 2 : 1;
    if (from == 1 && to == 3) return above == 1 ? 2 : 1;
    if (from == 2 && to == 3) return above == 2 ? 2 : 1;
    return above;
}
} // namespace

// The constructor throws std::bad_alloc when the score cube cannot be allocated. That exception is
// turned into an out-of-memory code here, and out stays null.
int CQuorvane::create (CQuorvane*& out)
{
    out = nullptr;
    try
    {
        out = new CQuorvane();
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    return kResultOk;
}

int CQuorvane::destroy (CQuorvane*& engine)
{
    if (engine == nullptr)
        return kResultInvalidArgument;
    delete engine;
    engine = nullptr;
    return kResultOk;
}

CQuorvane::CQuorvane()
{
    rebuildScaleMap();
    if (resizeScoreCube() != kResultOk)
        throw std::bad_alloc();
}

int CQuorvane::setRootNote (int root)
{
    // Input and output always share one root, and the value is not checked; every later use goes
    // through mod12 or isInScale.
    inputRoot = outputRoot = root;
    rebuildScaleMap();
    return kResultOk;
}

int CQuorvane::setInputScale (int scale)
{
    if (! isValidScale (scale))
        return kResultInvalidArgument;
    inputScale = scale;
    rebuildScaleMap();
    return kResultOk;
}

int CQuorvane::setOutputScale (int scale)
{
    if (! isValidScale (scale))
        return kResultInvalidArgument;
    outputScale = scale;
    rebuildScaleMap();
    return kResultOk;
}

int CQuorvane::setQuantizeInput (int flag)
{
    quantizeInput = flag;
    return kResultOk;
}

int CQuorvane::setQuantizeOutput (int flag)
{
    quantizeOutput = flag;
    return kResultOk;
}

int CQuorvane::setStyle (int newStyle)
{
    if (newStyle < kStyleFourVoices || newStyle > kStyleParallel)
        return kResultInvalidArgument;
    style = newStyle;
    // The parallel style leaves the voice counts and the cube as they are. The other styles
    // convert voicesAbove to the new voice count before harmonyVoices changes, because the
    // conversion needs both counts.
    if (newStyle == kStyleParallel)
        return kResultOk;

    const int voices = harmonyVoicesOfStyle (newStyle);
    voicesAbove = carryVoicesAbove (harmonyVoices, voices, voicesAbove);
    harmonyVoices = voices;
    return resizeScoreCube();
}

int CQuorvane::setVoicesAbove (int count)
{
    // The upper limit is the current voice count, so this must be called after setStyle whenever
    // the style changes the number of voices.
    if (count < 0 || count > harmonyVoices)
        return kResultInvalidArgument;
    voicesAbove = count;
    return resizeScoreCube();
}

int CQuorvane::setSpread (float target)
{
    // The negated form also rejects NaN, because every comparison with NaN is false.
    if (! (target >= 0.0f && target <= 1.0f))
        return kResultInvalidArgument;
    spreadTarget = target;
    return kResultOk;
}

int CQuorvane::reset()
{
    previousVoicing.fill (-1);
    lastStep = 0;
    return kResultOk;
}

void CQuorvane::rebuildScaleMap()
{
    scaleMap.fill (0);
    std::vector<int> in, out;
    for (int pos = 0; pos < 12; ++pos)
    {
        if (isInScale (inputScale, 0, pos))
            in.push_back (pos);
        if (isInScale (outputScale, 0, pos))
            out.push_back (pos);
    }

    // When both scales have the same number of notes, the k-th input note maps to the k-th output
    // note at the same root. Example: with root 2, input position 4 and output position 3 set
    // scaleMap[6] to -1.
    if (in.size() == out.size())
    {
        for (size_t k = 0; k < in.size(); ++k)
            scaleMap[static_cast<size_t> (mod12 (inputRoot + in[k]))] = out[k] - in[k];
        return;
    }
    // A chromatic output scale leaves the map all zero, so quantizing the output moves no pitch.
    if (outputScale == kChromaticScale)
        return;

    // Otherwise each input-scale pitch class moves to the nearest output-scale note within six
    // semitones. A tie goes upward because the upward test comes first, and if nothing is found
    // the shift stays 0. Pitch classes outside the input scale keep a shift of 0.
    for (int pos : in)
    {
        const int pc = inputRoot + pos;
        int shift = 0;
        for (int d = 0; d <= 6; ++d)
        {
            if (isInScale (outputScale, outputRoot, pc + d)) { shift = d; break; }
            if (isInScale (outputScale, outputRoot, pc - d)) { shift = -d; break; }
        }
        scaleMap[static_cast<size_t> (mod12 (pc))] = shift;
    }
}

int CQuorvane::resizeScoreCube()
{
    const int below = harmonyVoices - voicesAbove;
    // Example: with three harmony voices and one above the melody, two voices lie below, so the
    // offsets are -16 and 12. Their span is 28 * 4 / 12 = 9.33, which rounds up to 10, so n is 11
    // and the cube has 1331 entries.
    lowestOffset = below >= 2 ? -16 : below == 1 ? -12 : 0;
    highestOffset = voicesAbove == 0 ? 0 : voicesAbove == 1 ? 12 : 16;
    const float span = static_cast<float> (highestOffset - lowestOffset) * 4.0f / 12.0f;
    const int n = static_cast<int> (std::ceil (span)) + 1;
    // When the size is unchanged the old cube and candidates are kept with their contents. The
    // offsets above are updated either way.
    if (n == capacity)
        return kResultOk;

    try
    {
        // Both buffers are allocated before either is swapped in, so a failed allocation leaves
        // the old buffers and capacity in place.
        std::vector<float> cube (static_cast<size_t> (n) * n * n, 0.0f);
        std::vector<std::int32_t> cand (static_cast<size_t> (n), 0);
        scoreCube.swap (cube);
        candidates.swap (cand);
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    capacity = n;
    return kResultOk;
}

int CQuorvane::quantizeMelody (int pitch) const
{
    int p = pitch;
    // Input quantizing moves an off-scale pitch to the nearest input-scale note. A tie goes down
    // because the comparison is strict.
    if (quantizeInput != 0 && ! isInScale (inputScale, inputRoot, p))
    {
        int up = 1, down = 1;
        while (! isInScale (inputScale, inputRoot, p + up))
            ++up;
        while (! isInScale (inputScale, inputRoot, p - down))
            ++down;
        p = up < down ? p + up : p - down;
    }
    // The map is read at the pitch class of the possibly quantized pitch, so the two steps
    // combine. Example: a pitch moved down to a scale note then gets that note's output shift.
    if (quantizeOutput != 0)
        p += scaleMap[static_cast<size_t> (mod12 (p))];
    return p;
}

int CQuorvane::scaleNoteAbove (int scale, int root, int pitch, int k)
{
    if (k < 1 || ! isValidScale (scale))
        return pitch;
    int counted = 0;
    // The count includes the pitch itself when it is in the scale. So k = 1 returns the pitch when
    // it is in the scale, and otherwise the first scale note above it.
    for (int q = pitch;; ++q)
        if (isInScale (scale, root, q) && ++counted == k)
            return q;
}

int CQuorvane::scaleNoteBelow (int scale, int root, int pitch, int k)
{
    if (k < 1 || ! isValidScale (scale))
        return pitch;
    int counted = 0;
    for (int q = pitch;; --q)
        if (isInScale (scale, root, q) && ++counted == k)
            return q;
}

int CQuorvane::moveByScaleSteps (int scale, int root, int pitch, int steps)
{
    // The extra 1 makes up for the starting pitch counting as the first note. From a scale note,
    // steps = 2 gives the third note counted from itself, which is two steps up. From an off-scale
    // pitch the same call lands one note further.
    if (steps > 0)
        return scaleNoteAbove (scale, root, pitch, steps + 1);
    if (steps < 0)
        return scaleNoteBelow (scale, root, pitch, -steps + 1);
    return pitch;
}

int CQuorvane::scaleDegree (int scale, int root, int pitchClass)
{
    // Members are counted relative to root 0, so the root is degree 0. A pitch class outside the
    // scale gets the degree of the nearest member below it.
    const int rel = mod12 (pitchClass - root);
    int members = 0;
    for (int pc = 0; pc <= rel; ++pc)
        members += isInScale (scale, 0, pc);
    return members - 1;
}

void CQuorvane::voiceParallelQuantized (int melody, const std::int32_t* codes, ClassicVoicing& out) const
{
    // In a pentatonic output scale the melody stays in voice 0 whatever codes[0] says, and ±7 are
    // ordinary scale steps rather than octaves.
    if (isPentatonicScale (outputScale))
    {
        out[0] = melody;
        for (int k = 1; k < 4; ++k)
            out[static_cast<size_t> (k)] = moveByScaleSteps (outputScale, outputRoot, melody, codes[k]);
        return;
    }
    for (int k = 0; k < 4; ++k)
    {
        const int code = codes[k];
        int pitch;
        // In the other scales the codes 7 and -7 mean an octave in semitones; every other code
        // counts scale steps.
        if (code == 7)
            pitch = melody + 12;
        else if (code == -7)
            pitch = melody - 12;
        else
            pitch = moveByScaleSteps (outputScale, outputRoot, melody, code);
        out[static_cast<size_t> (k)] = pitch;
    }
}

int CQuorvane::voiceParallel (int melodyPitch, ClassicVoicing* voicing, const std::int32_t* codes)
{
    if (voicing == nullptr || codes == nullptr)
        return kResultInvalidArgument;
    voiceParallelQuantized (quantizeMelody (melodyPitch), codes, *voicing);
    return kResultOk;
}

int CQuorvane::voiceOrganum (int melodyPitch, ClassicVoicing* voicing, int variant)
{
    if (voicing == nullptr || variant < 0 || variant > kMaxOrganumVariant)
        return kResultInvalidArgument;

    ClassicVoicing v { { -1, -1, -1, -1 } };
    // Without output quantizing the intervals are fixed semitones. Variant 6 adds a second voice
    // five semitones above on top of the -7 voice.
    if (quantizeOutput == 0)
    {
        static const int semitones[7] = { 5, -5, 7, -7, 12, -12, -7 };
        v[0] = melodyPitch;
        v[1] = melodyPitch + semitones[variant];
        if (variant == 6)
            v[2] = melodyPitch + 5;
    }
    else
    {
        static const int steps[7] = { 3, -3, 4, -4, 7, -7, -4 };
        // Here the table counts scale steps. Voice 0 and voice 3 get code 0, so they hold the
        // melody until voice 3 is cleared below, and only variant 6 fills voice 2.
        const std::int32_t codes[4] = { 0, steps[variant], variant == 6 ? 3 : 0, 0 };
        voiceParallelQuantized (quantizeMelody (melodyPitch), codes, v);
        // The octave variants move twelve semitones in every scale: seven steps are an
        // octave only in a seven-note scale, and the pentatonic steps have no octave rule.
        if (variant == 4 || variant == 5)
            v[1] = v[0] + (variant == 4 ? 12 : -12);
        if (variant != 6)
            v[2] = -1;
        v[3] = -1;
    }
    *voicing = v;
    return kResultOk;
}

int CQuorvane::voiceFauxbourdon (int melodyPitch, ClassicVoicing* voicing, int variant)
{
    if (voicing == nullptr || variant < 0 || variant > kMaxFauxbourdonVariant)
        return kResultInvalidArgument;

    const int a = quantizeMelody (melodyPitch);
    // Variant 1 expects the fourth scale note above, counted from the melody, to lie five
    // semitones up. When it does not, the upper voice is fixed at five semitones and the lower
    // voice is the third scale note below.
    if (variant == 1 && scaleNoteAbove (outputScale, outputRoot, a, 4) - a != 5)
    {
        *voicing = { { a, a + 5, scaleNoteBelow (outputScale, outputRoot, a, 3), -1 } };
        return kResultOk;
    }
    // Variant 3 is the mirror image: when the fourth scale note below is not five semitones down,
    // the voice is fixed at five semitones below and the lowest voice is the sixth scale note
    // below.
    if (variant == 3 && a - scaleNoteBelow (outputScale, outputRoot, a, 4) != 5)
    {
        *voicing = { { a, a - 5, scaleNoteBelow (outputScale, outputRoot, a, 6), -1 } };
        return kResultOk;
    }

    // The melody is already mapped into the output scale: move it without quantizing again.
    static const std::int32_t above[4] = { 0, 3, -2, 0 };
    static const std::int32_t below[4] = { 0, -3, -5, 0 };
    ClassicVoicing v {};
    // Variants 0 and 1 put one voice three scale steps up and one two steps down. Variants 2 and 3
    // put both voices below. Voice 3 is always cleared.
    voiceParallelQuantized (a, variant <= 1 ? above : below, v);
    v[3] = -1;
    *voicing = v;
    return kResultOk;
}

int CQuorvane::voiceBlockChord (int melodyPitch, int nextPitch, ClassicVoicing* voicing, int variant)
{
    if (voicing == nullptr || variant < 0 || variant > kMaxBlockChordVariant)
        return kResultInvalidArgument;

    const int a = quantizeMelody (melodyPitch);
    const int m = mod12 (a - outputRoot);
    const int n = mod12 (nextPitch - outputRoot);
    // D(k) is the distance in semitones down to the k-th scale note below, counting the melody
    // itself. For a melody in the scale, D(1) is therefore 0.
    auto D = [&] (int k) { return a - scaleNoteBelow (outputScale, outputRoot, a, k); };

    int s[3] = { 0, 0, 0 };
    auto set = [&s] (int x, int y, int z) { s[0] = x; s[1] = y; s[2] = z; };

    if (variant >= 6)
    {
        // Variants 6 to 8 pick one of two fixed interval sets using the engine's own generator.
        // reset does not reseed it, so the choice depends on every draw made since construction.
        const bool odd = (random() & 1u) != 0;
        switch (variant)
        {
            case 6: odd ? set (3, 5, 8) : set (3, 7, 10); break;
            case 7: odd ? set (3, 8, 12) : set (7, 10, 12); break;
            default: odd ? set (5, 8, 15) : set (7, 10, 15); break;
        }
    }
    else
    {
        // Even variants always voice by the melody's position in the scale; odd variants first try
        // a passing-note shape toward the next pitch.
        const int group = variant / 2;  // 0 close, 1 one voice dropped, 2 spread
        auto byMelody = [&] (int mm) {
            switch (mm)
            {
                case 0:
                    group == 0 ? set (D (3), D (4), D (6)) : group == 1 ? set (D (3), D (6), 12) : set (D (4), D (6), D (3) + 12);
                    return;
                case 4:
                    group == 0 ? set (D (3), D (5), D (6)) : group == 1 ? set (D (5), D (6), 12) : set (D (5), D (6), D (3) + 12);
                    return;
                case 7:
                    group == 0 ? set (D (3), D (5), D (7)) : group == 1 ? set (D (5), D (7), 12) : set (D (5), D (7), D (3) + 12);
                    return;
                case 9:
                    group == 0 ? set (D (2), D (4), D (6)) : group == 1 ? set (D (2), D (6), 12) : set (D (4), D (6), D (2) + 12);
                    return;
                default:
                    group == 0 ? set (3, 6, 9) : group == 1 ? set (3, 6, 12) : set (6, 9, 15);
                    return;
            }
        };

        // Passing-note shapes of the odd variants: 'X', 'B', 'Y', 'L' the last table row,
        // 0 none (fall back to the shape by melody).
        char shape = 0;
        // Example: variant 1, with the melody at position 2 and the next pitch at position 7,
        // gives shape 'X' and s = 2, 5, 8, so the voices are a, a-2, a-5 and a-8. Shape 'L' calls
        // byMelody with -1, which reaches its default gaps.
        if (variant % 2 == 1 && nextPitch != a)
        {
            switch (m)
            {
                case 0: shape = n == 5 ? 'X' : 0; break;
                case 2: shape = n == 7 ? 'X' : 'L'; break;
                case 6: shape = n == 7 ? 'B' : 'L'; break;
                case 7: shape = (n == 0 || n == 9) ? 'X' : 0; break;
                case 8: shape = n == 9 ? 'B' : n == 7 ? 'Y' : 'L'; break;
                case 11: shape = n == 0 ? 'B' : 'L'; break;
                default: break;
            }
        }
        switch (shape)
        {
            case 'X': group == 0 ? set (2, 5, 8) : group == 1 ? set (2, 8, 12) : set (5, 8, 14); break;
            case 'B': group == 0 ? set (4, 6, 9) : group == 1 ? set (4, 6, 12) : set (6, 9, 16); break;
            case 'Y': group == 0 ? set (1, 5, 8) : group == 1 ? set (1, 8, 12) : set (5, 8, 13); break;
            case 'L': byMelody (-1); break;
            default: byMelody (m); break;
        }
    }

    *voicing = { { a, a - s[0], a - s[1], a - s[2] } };
    // All three harmony voices lie below the melody, at the distances in s.
    return kResultOk;
}

int CQuorvane::voiceInterval (int melodyPitch, ClassicVoicing* voicing, int interval, int directionCode)
{
    if (voicing == nullptr)
        return kResultInvalidArgument;
    int third;
    switch (directionCode)
    {
        // Voices 0 to 2 all hold the melody and voice 3 holds the interval pitch. The size of the
        // interval is not checked.
        case kIntervalBelow: third = melodyPitch - interval; break;
        case kIntervalAbove: third = melodyPitch + interval; break;
        // With no direction the interval must be 0, so voice 3 repeats the melody.
        case kIntervalNone:
            if (interval != 0)
                return kResultInvalidArgument;
            third = melodyPitch;
            break;
        default: return kResultInvalidArgument;
    }
    *voicing = { { melodyPitch, melodyPitch, melodyPitch, third } };
    return kResultOk;
}

int CQuorvane::identifyChordOfNotes (ClassicChord* chord, const std::int32_t pitches[4]) const
{
    if (chord == nullptr || pitches == nullptr)
        return kResultInvalidArgument;

    // Only -1 marks an empty slot. Duplicate pitch classes count once, so noteCount is the number
    // of distinct classes.
    std::vector<int> classes;
    for (int k = 0; k < 4; ++k)
    {
        if (pitches[k] == -1)
            continue;
        const int pc = mod12 (pitches[k]);
        if (std::find (classes.begin(), classes.end(), pc) == classes.end())
            classes.push_back (pc);
    }

    ClassicChord result;
    result.root = 0;
    result.noteCount = static_cast<int> (classes.size());
    result.triadCode = kClassicNoTriad;
    result.fourNoteCode = kClassicNoFourNote;

    // With fewer than three classes the result keeps root 0 and both no-chord codes.
    if (classes.size() > 2)
    {
        std::sort (classes.begin(), classes.end());
        // At every gap that is not a third, the classes above the gap drop an octave and the list
        // is re-sorted, with at most one drop per pass. Example: 0, 5, 9 becomes -7, -3, 0, whose
        // gaps are 4 and 3, so the root is 5 and the triad is major.
        for (size_t pass = 0; pass < classes.size(); ++pass)
            for (size_t k = 0; k + 1 < classes.size(); ++k)
            {
                const int gap = classes[k + 1] - classes[k];
                if (gap != 3 && gap != 4)
                {
                    for (size_t j = k + 1; j < classes.size(); ++j)
                        classes[j] -= 12;
                    std::sort (classes.begin(), classes.end());
                    break;
                }
            }

        // The root is the lowest class after the passes, even when no stack of thirds was found.
        result.root = mod12 (classes[0]);
        const int a = classes[1] - classes[0];
        const int b = classes[2] - classes[0];
        if (classes.size() == 3)
        {
            // Spans of 6, 7 or 8 semitones that match no listed pattern give the other-triad code;
            // any other span leaves no triad.
            if (b == 7 && a == 4) result.triadCode = kClassicMajor;
            else if (b == 7 && a == 3) result.triadCode = kClassicMinor;
            else if (b == 6 && a == 3) result.triadCode = kClassicDiminished;
            else if (b == 8 && a == 4) result.triadCode = kClassicAugmented;
            else if (b == 6 || b == 7 || b == 8) result.triadCode = kClassicOtherTriad;
        }
        else
        {
            const int c = classes[3] - classes[0];
            // Every four-class set gets at least the other-four-note code.
            result.fourNoteCode = kClassicOtherFourNote;
            if (a == 4 && b == 7 && c == 11) result.fourNoteCode = kClassicMajorSeventh;
            else if (a == 3 && b == 7 && c == 10) result.fourNoteCode = kClassicMinorSeventh;
            else if (a == 4 && b == 7 && c == 10) result.fourNoteCode = kClassicDominantSeventh;
            else if (a == 3 && b == 6 && c == 10) result.fourNoteCode = kClassicHalfDiminished;
            else if (a == 3 && b == 6 && c == 9) result.fourNoteCode = kClassicDiminishedSeventh;
            else if (a == 3 && b == 7 && c == 11) result.fourNoteCode = kClassicMinorMajorSeventh;
        }
    }
    *chord = result;
    return kResultOk;
}

} // namespace QuorvaneClassic
