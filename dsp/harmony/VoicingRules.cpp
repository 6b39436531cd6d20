/*
 * Scores one four-voice chord voicing, or the step from earlier voicings to it, as a product of
 * rule factors. init picks a rule set: set 0 judges a candidate alone, while set 1 also gets up to
 * three earlier candidates and precomputed traits (sorted voices, pair intervals, outer voices,
 * bass place). evaluateRules multiplies each weighted rule value in table order and stops with 0
 * as soon as product times prior falls below e^-35. Otherwise it returns the geometric mean of the
 * factors, so sets with different rule counts give comparable scores. logSumBelowCut applies the
 * same e^-35 test to a pair of scores.
 */
#include "dsp/harmony/VoicingRules.h"

#include "dsp/harmony/ChordsAndScales.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace QuorvaneV2
{

namespace
{
// Scores below e^-35 count as hopeless and become exactly 0.
constexpr float kLogCut = -35.0f;
// e^-35 in double, the base for the cheap bounds; about 6.3e-16.
const double kExpCut = std::exp (static_cast<double> (kLogCut));

// The cut tests below are decided as float arithmetic on logf and expf decides them. Those
// are within an ulp, so the float results lie within 0.003 % (plus a subnormal step or two)
// of the true values; a bound in double with a margin of 0.1 % settles nearly every case
// without the two transcendental calls, and only cases inside the margin take them.
constexpr double kCutMargin = 1e-3;
// Absolute slack of about two float subnormal steps (1.4e-45 each), so products near zero still
// fall in the margin band.
constexpr double kCutSlack = 3e-45;

// Compares products with the threshold e^(-35 - ln prior) of one evaluation.
class CutLimit
{
public:
    // For prior 0.5 the threshold t is about 1.26e-15, and products below low or at least high are
    // settled without logarithms. A non-positive prior skips the bounds and goes straight to the
    // exact float limit.
    explicit CutLimit (float prior_) : prior (prior_)
    {
        if (prior > 0.0f)
        {
            const double t = kExpCut / static_cast<double> (prior);
            low = t * (1.0 - kCutMargin) - kCutSlack;
            high = t * (1.0 + kCutMargin) + kCutSlack;
        }
        else
            settle();
    }

    // product < e^(-35 - ln prior)
    bool cuts (float product)
    {
        // Outside the band the double bound decides. Inside it, the exact limit is computed once
        // and every later call for this evaluation compares against it.
        if (! settled)
        {
            if (product >= high)
                return false;
            if (product < low)
                return true;
            settle();
        }
        // In float, product < e^(-35 - ln prior) is the same as ln product + ln prior < -35.
        return product < limit;
    }

private:
    // The float overloads of log and exp are chosen here (prior and kLogCut are float), so the
    // limit carries float rounding.
    void settle()
    {
        limit = std::exp (kLogCut - std::log (prior));
        settled = true;
    }

    float prior;
    float limit = 0.0f;
    bool settled = false;
    // Stay 0 for a non-positive prior; they are never read then, because settled is already true.
    double low = 0.0, high = 0.0;
};

// base^k for a whole k, as std::pow gives it in float, looked up for the exponents the rules
// meet. The table is filled through a volatile base so that the compiler cannot fold the
// powers at build time with other rounding than the run-time std::pow.
template <int N>
class WholePowers
{
public:
    explicit WholePowers (float base_) : base (base_)
    {
        volatile float b = base;
        for (int k = 0; k < N; ++k)
            table[k] = std::pow (static_cast<float> (b), static_cast<float> (k));
    }
    // Exponents outside 0..N-1, negative ones included, fall back to a run-time std::pow.
    float operator() (int k) const
    {
        return k >= 0 && k < N ? table[k] : std::pow (base, static_cast<float> (k));
    }

private:
    float base;
    float table[N];
};

// 0.01^k; for example, two crossings give 0.0001.
const WholePowers<128> hundredthPowers (0.01f);
const WholePowers<64> spacingPowers (0.8f);
// 0.95^d for a total motion of d semitones; 512 entries cover any sum of three voice moves within
// the MIDI range.
const WholePowers<512> motionPowers (0.95f);

ScaleStepInterval interval (int x, int y, const RuleContext& c)
{
    return scaleStepInterval (x, y, c.scale, c.root);
}

int sign (int v) { return (v > 0) - (v < 0); }

// Starts at -1, so silent (-1) voices never raise it; gives -1 when all are silent.
int highestVoice (const VoicingCandidate& candidate)
{
    int high = -1;
    for (std::int32_t v : candidate.voices)
        high = std::max (high, static_cast<int> (v));
    return high;
}

// An out-of-range rootIndex falls back to slot 0, the same rule chordTonePosition uses.
int rootPitchClass (const VoicingCandidate& candidate)
{
    const int place = candidate.rootIndex >= 0 && candidate.rootIndex < 4 ? candidate.rootIndex : 0;
    return candidate.pitchClasses[static_cast<size_t> (place)];
}

// ---- Set 0: one voicing by itself ----

float crossing (const RuleSubject& s, const RuleContext&)
{
    // Counts pairs where a later voice lies below an earlier one. For voices {48,60,55,67} only 55
    // < 60 counts, giving 0.01.
    int crossings = 0;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j)
            crossings += s.candidate[0]->voices[j] < s.candidate[0]->voices[i] ? 1 : 0;
    return hundredthPowers (crossings);
}

float doubling (const RuleSubject& s, const RuleContext& c)
{
    // Indexed by chord-tone position 0..4 of the doubled pitch, where 4 means not in the chord.
    static const float threeNote[5] = { 0.8f, 0.7f, 0.1f, 0.8f, 0.4f };
    static const float fourNote[5] = { 0.4f, 0.35f, 0.05f, 0.001f, 1.0f };
    const bool triad = s.candidate[0]->chordType < 9;
    // Chords of type below 9 may double one pair freely; other types may double none.
    const int allowed = triad ? 1 : 0;
    const float* factor = triad ? threeNote : fourNote;

    float value = 1.0f;
    int found = 0;
    bool equalMet = false;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j)
        {
            const int a = s.candidate[0]->voices[i];
            const int b = s.candidate[0]->voices[j];
            // Same pitch class; a negative remainder is never 0 unless the difference is a
            // multiple of 12, so the test holds for either order.
            if ((a - b) % 12 != 0)
                continue;
            // Each pair beyond the allowance costs a further 0.01. Example: a triad with its
            // position-0 pitch class in two voices gives only 0.8.
            if (found >= allowed)
                value *= 0.01f;
            value *= factor[chordTonePosition (*s.candidate[0], a, c.root)];
            if (a == b)
            {
                equalMet = true;
                // Option 1 rules out exact unisons (factor 0); option 2 allows them at 0.001.
                if (c.option != 0)
                    value *= c.option == 1 ? 0.0f : 0.001f;
            }
            ++found;
        }
    // Extra halving when there are too many doublings and none is an exact unison.
    if (found > allowed && ! equalMet)
        value *= 0.5f;
    return value;
}

float thirdPresent (const RuleSubject& s, const RuleContext& c)
{
    if (s.candidate[0]->chordType == kFourDiminishedSeventh)
        return 0.001f;
    // Absolute pitch of the chord root's class, placed relative to the key root.
    const int rootPitch = rootPitchClass (*s.candidate[0]) + c.root;
    // Only a voice exactly two scale steps from that root counts.
    for (std::int32_t v : s.candidate[0]->voices)
        if (interval (rootPitch, v, c).steps == 2)
            return 1.0f;
    return 0.001f;
}

float bassPosition (const RuleSubject& s, const RuleContext& c)
{
    static const float dominantSixFour[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    static const float neapolitan[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.2f };
    static const float threeNote[5] = { 1.0f, 0.7f, 0.001f, 1.0f, 0.7f };
    static const float fourNote[5] = { 0.7f, 0.7f, 0.7f, 0.7f, 1.0f };
    // Type kFourDiminishedSeventh ignores the bass position and always scores 0.5.
    if (s.candidate[0]->chordType == kFourDiminishedSeventh)
        return 0.5f;
    // Position of the lowest sounding voice, 0..4, selects the table entry.
    const int p = chordTonePosition (*s.candidate[0], lowestVoice (*s.candidate[0]), c.root);
    // Group 3 with type 8 allows only positions 0 or 4; any other gives 0.
    if (s.candidate[0]->functionGroup == 3 && s.candidate[0]->chordType == 8)
        return dominantSixFour[p];
    if (s.candidate[0]->functionGroup == 2 && s.candidate[0]->chordType == 7)
        return neapolitan[p];
    return s.candidate[0]->chordType < 9 ? threeNote[p] : fourNote[p];
}

float spacing (const RuleSubject& s, const RuleContext& c)
{
    // Adjacent voice pairs; the last entry, voices 0 and 1, is the lowest gap tested below.
    static const size_t pairs[3][2] = { { 1, 2 }, { 2, 3 }, { 0, 1 } };
    int size[3] = { 0, 0, 0 };
    float value = 1.0f;
    for (size_t k = 0; k < 3; ++k)
    {
        const ScaleStepInterval iv = interval (s.candidate[0]->voices[pairs[k][0]], s.candidate[0]->voices[pairs[k][1]], c);
        const int sz = iv.size();
        size[k] = sz;
        bool wide = false;
        // Option 0 flags gaps over 3, option 1 flags gaps under 3 or compound ones with steps left
        // over, and any other option flags gaps within an octave.
        if (c.option == 0)
            wide = sz > 3;
        else if (c.option == 1)
            wide = sz < 3 || (iv.octaves > 0 && iv.steps > 0);
        else
            wide = iv.octaves == 0;
        // A flagged gap scores 0.5 × 0.8^|4 - size|. Under option 0, a size-6 gap gives 0.32, and
        // the extra halving below makes it 0.16.
        if (wide)
            value *= 0.5f * spacingPowers (std::abs (4 - sz));
    }
    if (value != 1.0f)
        value *= 0.5f;
    // The lowest gap should not be much narrower than the upper ones.
    if (size[2] + 1 < ((size[0] + 1) + (size[1] + 1)) / 3)
        value *= 0.3f;
    return value;
}

// A slot that never changes the product.
float neutral (const RuleSubject&, const RuleContext&) { return 1.0f; }

float fourNotePreference (const RuleSubject& s, const RuleContext&)
{
    // Types 9 and above score 2, the only single-rule factor above 1.
    return s.candidate[0]->chordType < 9 ? 1.0f : 2.0f;
}

// ---- Set 1: the step from P (and P2, P3) to N ----

float heldUnisons (const RuleSubject& s, const RuleContext&)
{
    const VoicingCandidate& n = *s.candidate[0];
    const VoicingCandidate& p = *s.candidate[1];
    float value = 1.0f;
    // A pair of voices in unison in both chords costs 0.001, and another 0.001 if that pitch is
    // also held.
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = i + 1; k < 4; ++k)
            if (n.voices[i] == n.voices[k] && p.voices[i] == p.voices[k])
            {
                value *= 0.001f;
                if (n.voices[i] == p.voices[i])
                    value *= 0.001f;
            }
    // Any hit costs a further half.
    if (value != 1.0f)
        value *= 0.5f;
    return value;
}

// Factor of a parallel interval by its steps; index 7 is a unison class an octave or more
// apart. Stepwise and leaping motion use the same values.
const float parallelFactor[8] = { 0.2f, 0.001f, 1.4f, 0.05f, 0.0001f, 1.4f, 0.001f, 0.0f };

// Two pitches of one pitch class are a unison class apart, in the scale or not: counting
// the members between them gives one less than their count, so a pitch class outside the
// scale would read as a seventh, and a parallel octave on it would go unnoticed.
int classSteps (const ScaleStepInterval& iv, int lower, int upper)
{
    return mod12 (upper - lower) == 0 ? 0 : iv.steps;
}

float parallelIntervals (const RuleSubject& s, const RuleContext&)
{
    const VoicingTraits& n = *s.traits[0];
    const VoicingTraits& p = *s.traits[1];
    const VoicingTraits* p2 = s.candidate[2] != nullptr ? s.traits[2] : nullptr;

    float value = 1.0f;
    size_t pair = 0;
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = i + 1; k < 4; ++k, ++pair)
        {
            // Both voices of a pair held scores 1.5, and no parallel test is made for that pair.
            if (n.sorted[i] == p.sorted[i] && n.sorted[k] == p.sorted[k])
            {
                value *= 1.5f;
                continue;
            }
            // Pair index runs (0,1),(0,2),(0,3),(1,2),(1,3),(2,3), the order traitsOf fills.
            const ScaleStepInterval& now = n.sortedIntervals[pair];
            const ScaleStepInterval& before = p.sortedIntervals[pair];
            const int nowSteps = classSteps (now, n.sorted[i], n.sorted[k]);
            const int beforeSteps = classSteps (before, p.sorted[i], p.sorted[k]);
            // Only a pair whose interval class stays the same counts as parallel.
            if (nowSteps != beforeSteps)
                continue;
            // Only the unison class takes the compound index; other classes keep their own.
            const int index = now.octaves > 0 && nowSteps == 0 ? 7 : nowSteps;
            value *= parallelFactor[index];
            // A third chord with the same interval repeats the penalty, indexed by the earlier
            // steps and not the compound index.
            if (p2 != nullptr && p2->sortedIntervals[pair] == before)
                value *= parallelFactor[beforeSteps];
        }
    return value;
}

float heldBass (const RuleSubject& s, const RuleContext& c)
{
    // When the melody is row 0 the bass is the melody, so holding it is not scored.
    if (c.melodyRow == 0 || s.candidate[1]->voices[0] != s.candidate[0]->voices[0])
        return 1.0f;
    if (s.candidate[2] != nullptr && s.candidate[2]->voices[0] == s.candidate[1]->voices[0])
        return 0.9f * 0.9f;
    return 0.9f;
}

float outerVoiceContour (const RuleSubject& s, const RuleContext&)
{
    // Needs three earlier chords.
    if (s.candidate[2] == nullptr || s.candidate[3] == nullptr)
        return 1.0f;
    int low[4];
    int high[4];
    for (size_t k = 0; k < 4; ++k)
    {
        low[k] = s.traits[k]->lowest;
        high[k] = s.traits[k]->highest;
    }
    const int lowSign = sign (low[0] - low[1]);
    const int highSign = sign (high[0] - high[1]);
    // Both outer voices must keep one direction of sign across all three steps; holding still
    // counts as a direction too.
    if (sign (low[1] - low[2]) != lowSign || sign (low[2] - low[3]) != lowSign)
        return 1.0f;
    if (sign (high[1] - high[2]) != highSign || sign (high[2] - high[3]) != highSign)
        return 1.0f;
    // Similar motion, including both held, scores 0.3; contrary motion scores 2.
    return lowSign == highSign ? 0.3f : 2.0f;
}

float motionAndCadence (const RuleSubject& s, const RuleContext& c)
{
    const VoicingCandidate& n = *s.candidate[0];
    const VoicingCandidate& p = *s.candidate[1];

    int distance = 0;
    // Row 0 is left out here and judged by the bass tests below; the melody row is skipped.
    for (int k = 1; k < 4; ++k)
        if (k != c.melodyRow)
            distance += std::abs (n.voices[static_cast<size_t> (k)] - p.voices[static_cast<size_t> (k)]);
    // Example: two voices moving 2 and 1 semitones give 0.95^3 ≈ 0.857.
    float value = motionPowers (distance);

    const int b1 = s.traits[1]->lowest;
    const int b0 = s.traits[0]->lowest;
    const ScaleStepInterval bass = interval (b1, b0, c);
    const int v = bass.steps;
    const int d = bass.direction;

    // From group 3 to group 1, a strong bass step with membership 0, a real chord type and
    // position-0 bass doubles the score; a 3- or 4-step rise otherwise zeroes it.
    if (n.functionGroup == 1 && p.functionGroup == 3)
    {
        const bool strong = (v == 3 && d == 1) || (v == 4 && d == -1) || v == 1;
        if (strong && bass.membership == 0 && n.chordType != kNoTriad && n.chordType != kNoFourNote
            && s.traits[0]->bassPlace == 0)
            value *= 2.0f;
        else if ((v == 3 || v == 4) && d == 1)
            value *= 0.0f;
    }

    const bool resolving = (n.functionGroup == 1 && p.functionGroup == 3) || (n.functionGroup == 2 && p.functionGroup == 1)
                           || (n.functionGroup == 3 && p.functionGroup == 2);
    // The previous bass at position 3 moving to position 1 of a type kTriadMajor or
    // kFourDominantSeventh chord doubles the score again, the second of the two doublings in the
    // ceiling of 4.
    if (p.chordType == kFourDominantSeventh && resolving && s.traits[1]->bassPlace == 3
        && (n.chordType == kTriadMajor || n.chordType == kFourDominantSeventh) && s.traits[0]->bassPlace == 1)
        value *= 2.0f;

    const int z = bass.size();
    // Bass moves larger than size 5 cost 0.01 per extra size, except a plain octave.
    if (z > 5 && ! (v == 0 && bass.octaves == 1))
        value *= hundredthPowers (z - 5);
    return value;
}

float afterSecondaryDominant (const RuleSubject& s, const RuleContext&)
{
    const VoicingCandidate& n = *s.candidate[0];
    const VoicingCandidate& p = *s.candidate[1];
    // Only a group-1 chord of type kFourDominantSeventh constrains the next chord; then it must be
    // group 2 with exactly one of the listed pitch-class sets, else 0.0001.
    if (p.functionGroup != 1 || p.chordType != kFourDominantSeventh)
        return 1.0f;
    if (n.functionGroup != 2)
        return 0.0001f;
    using Classes = std::array<std::int32_t, 4>;
    static const Classes subdominants[3] = { { { 0, 5, 9, 0 } }, { { 0, 5, 8, 0 } }, { { 0, 3, 8, 0 } } };
    for (const Classes& pcs : subdominants)
        if (n.pitchClasses == pcs)
            return 1.0f;
    return 0.0001f;
}

float neapolitanToSixFour (const RuleSubject& s, const RuleContext&)
{
    // From group 2 type 7 to group 3 type 8 scores 1.2.
    return s.candidate[0]->functionGroup == 3 && s.candidate[1]->functionGroup == 2 && s.candidate[1]->chordType == 7 && s.candidate[0]->chordType == 8 ? 1.2f : 1.0f;
}

float sixFourToDominantSeventh (const RuleSubject& s, const RuleContext&)
{
    return s.candidate[0]->functionGroup == 3 && s.candidate[1]->functionGroup == 3 && s.candidate[1]->chordType == 8
                   && s.candidate[0]->chordType == kFourDominantSeventh
               ? 1.2f
               : 1.0f;
}

// Table order is evaluation order, so earlier rules can end an evaluation before later ones run.
const VoicingRule singleRules[kSingleRuleCount] = { crossing, doubling, thirdPresent, bassPosition,
                                                    spacing,  neutral,  fourNotePreference };
// A weight of 0 drops the rule from both the product and the ceiling mean.
const float singleWeights[kSingleRuleCount] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
// The largest value each rule can give (checked by the tests on random subjects).
const float singleCeilings[kSingleRuleCount] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f };

const VoicingRule stepRules[kStepRuleCount] = { heldUnisons,      parallelIntervals,      heldBass,
                                                outerVoiceContour, motionAndCadence,      afterSecondaryDominant,
                                                neapolitanToSixFour, sixFourToDominantSeventh };
// All weights are 1, so each rule counts its raw value.
const float stepWeights[kStepRuleCount] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
// Parallel intervals: at most 1.4 x 1.4 for each of the six pairs; motion: two doublings.
const float stepCeilings[kStepRuleCount] = { 1.0f, 57.0f, 1.0f, 2.0f, 4.0f, 1.0f, 1.2f, 1.2f };
} // namespace

int chordTonePosition (const VoicingCandidate& candidate, int pitch, int keyRoot)
{
    // Pitch class relative to the key, matched against the candidate's classes starting at its
    // root slot and wrapping. With classes {7,11,2,5}, rootIndex 0, key root 0 and pitch 62, the
    // result is 2.
    const int k = mod12 (pitch - keyRoot);
    const int start = candidate.rootIndex >= 0 && candidate.rootIndex < 4 ? candidate.rootIndex : 0;
    for (int step = 0; step < 4; ++step)
        if (candidate.pitchClasses[static_cast<size_t> ((start + step) % 4)] == k)
            return step;
    // Pitch class not in the chord.
    return 4;
}

int lowestVoice (const VoicingCandidate& candidate)
{
    // Negative (silent) voices are skipped; gives -1 when every voice is silent.
    int low = -1;
    for (std::int32_t v : candidate.voices)
        if (v >= 0 && (low < 0 || v < low))
            low = v;
    return low;
}

int CVoicingRules::create (CVoicingRules*& object)
{
    // Non-throwing allocation, so a failure shows up as an error code rather than an exception.
    object = new (std::nothrow) CVoicingRules();
    return object != nullptr ? kResultOk : kResultOutOfMemory;
}

int CVoicingRules::destroy (CVoicingRules*& object)
{
    if (object == nullptr)
        return kResultInvalidArgument;
    delete object;
    // Clears the caller's pointer so it cannot be deleted twice.
    object = nullptr;
    return kResultOk;
}

void CVoicingRules::init (int setIndex)
{
    if (setIndex == kRuleSetSingle)
    {
        rules = singleRules;
        weights = singleWeights;
        ceilings = singleCeilings;
        count = kSingleRuleCount;
        traitsRead = false;
    }
    else if (setIndex == kRuleSetStep)
    {
        rules = stepRules;
        weights = stepWeights;
        ceilings = stepCeilings;
        count = kStepRuleCount;
        traitsRead = true;
    }
    else
    {
        // An unknown set index leaves the rule set empty, and evaluateRules then returns 1.
        rules = nullptr;
        weights = nullptr;
        ceilings = nullptr;
        count = 0;
        traitsRead = false;
    }

    // The geometric mean of the ceilings, with room for the rounding of the float product,
    // logarithm and exponential.
    double product = 1.0;
    int active = 0;
    for (int r = 0; r < count; ++r)
        if (weights[r] != 0.0f)
        {
            product *= static_cast<double> (ceilings[r]) * static_cast<double> (weights[r]);
            ++active;
        }
    // Set 0: product 2 over 7 rules gives 2^(1/7) ≈ 1.104, and with the 1.001 margin about 1.105.
    ceiling = static_cast<float> ((active == 0 ? 1.0 : std::pow (product, 1.0 / active)) * 1.001);
}

float CVoicingRules::evaluateRules (Subject subject, float prior) const
{
    // A zero prior gives 0 before any rule runs.
    if (prior == 0.0f)
        return 0.0f;
    if (count == 0)
        return 1.0f;
    if (! traitsRead)
        return evaluateRules (single (subject), prior);
    // Trait storage lives in this frame, which outlasts the nested evaluation that points into it.
    VoicingTraits room[4];
    return evaluateRules (withTraits (subject, room), prior);
}

float CVoicingRules::evaluateRules (const RuleSubject& subject, float prior) const
{
    if (prior == 0.0f)
        return 0.0f;
    if (count == 0)
        return 1.0f;
    // ln(product) + ln(prior) < -35 after any rule ends the evaluation.
    CutLimit limit (prior);
    float product = 1.0f;
    int active = 0;
    for (int r = 0; r < count; ++r)
    {
        if (weights[r] == 0.0f)
            continue;
        // Unweighted factors above 1 can lift the product back above the cut later, but an
        // evaluation already cut stays 0.
        product *= rules[r](subject, context) * weights[r];
        // The cut tests the running product, not the mean. With prior 1, a product of 1e-16 is
        // under about 6.3e-16 and ends with 0.
        if (product == 0.0f || limit.cuts (product))
            return 0.0f;
        ++active;
    }
    // Geometric mean of the factors; for example, factors 0.5 and 2 give 1.
    return active == 0 ? product : std::exp (std::log (product) / static_cast<float> (active));
}

// Out-of-range indexes report a neutral 1.
float CVoicingRules::ruleCeiling (int index) const
{
    return index < 0 || index >= count ? 1.0f : ceilings[index];
}

// One rule's value without its weight and without the cut, for checks.
float CVoicingRules::ruleValue (int index, Subject subject) const
{
    if (index < 0 || index >= count)
        return 1.0f;
    if (! traitsRead)
        return rules[index](single (subject), context);
    VoicingTraits room[4];
    return rules[index](withTraits (subject, room), context);
}

RuleSubject CVoicingRules::single (Subject subject)
{
    // Set 0 judges one candidate, and may be given no more.
    RuleSubject s;
    s.candidate[0] = subject[0];
    return s;
}

RuleSubject CVoicingRules::withTraits (Subject subject, VoicingTraits (&room)[4]) const
{
    RuleSubject s;
    for (size_t k = 0; k < 4; ++k)
    {
        s.candidate[k] = subject[k];
        // Absent earlier chords get no traits; the step rules test the candidate pointer before
        // reading traits.
        if (subject[k] != nullptr)
        {
            traitsOf (*subject[k], room[k]);
            s.traits[k] = &room[k];
        }
    }
    return s;
}

void CVoicingRules::traitsOf (const VoicingCandidate& candidate, VoicingTraits& traits) const
{
    traits.sorted = candidate.voices;
    // Ascending order, silent -1 voices included, so pairs compare the same order in both chords.
    std::sort (traits.sorted.begin(), traits.sorted.end());
    size_t pair = 0;
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = i + 1; k < 4; ++k)
            traits.sortedIntervals[pair++] = interval (traits.sorted[i], traits.sorted[k], context);
    traits.lowest = lowestVoice (candidate);
    traits.highest = highestVoice (candidate);
    // Bass place is the chord-tone position (0..4) of the lowest sounding voice.
    traits.bassPlace = chordTonePosition (candidate, traits.lowest, context.root);
}

bool logSumBelowCut (float a, float b)
{
    // For positive inputs, the exact double product decides all cases outside a 0.2 % band, wide
    // enough for the rounding of two float logarithms.
    if (a > 0.0f && b > 0.0f)
    {
        // ln a + ln b against ln(a b), which the double product gives exactly.
        const double ab = static_cast<double> (a) * static_cast<double> (b);
        if (ab >= kExpCut * (1.0 + 2.0 * kCutMargin))
            return false;
        if (ab < kExpCut * (1.0 - 2.0 * kCutMargin))
            return true;
    }
    // A zero input gives a float log of minus infinity, so the sum is below the cut.
    return std::log (a) + std::log (b) < kLogCut;
}

} // namespace QuorvaneV2
