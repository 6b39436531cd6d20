/*
 * Assigns each melody note a harmonic-function group from 0 to 4 in passes over one shared
 * MelodyAnalysis. segmentMelody marks segment starts from pitch-direction, duration and
 * repeated-opening-motif cues, then accents among those starts. applyFunctionRules uses the
 * accents to decide which notes get a group from degree rules. searchFunctions then fills runs of
 * ungrouped anchor notes with a best-path search over a second-order transition table and
 * pitch-class emission weights. analyseFunctions runs these in that order, clearing groups on
 * notes without a usable degree before the search.
 */
#include "dsp/harmony/FunctionAnalysis.h"

#include "dsp/harmony/ChordsAndScales.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace QuorvaneV2
{

namespace
{
// Each search state pairs the previous group b with the current group c as b * 5 + c, giving 25
// states; for example, subdominant 2 followed by dominant 3 is state 13.
constexpr int kGroups = 5;
constexpr int kStates = kGroups * kGroups;  // (previous group, current group)
// The square root of 10 in 32-bit floats; keeps the search's scores in range.
constexpr float kSqrt10 = 3.1622777f;

// Group of a note by mode (0 major, 1 minor), alteration + 1 and degree.
const std::int32_t degreeFunctionTable[2][3][7] = {
    { { 3, 2, 3, 1, 3, 2, 1 }, { 1, 3, 1, 2, 1, 2, 3 }, { 2, 3, 2, 3, 2, 3, 2 } },
    { { 1, 1, 3, 2, 3, 1, 3 }, { 2, 1, 1, 3, 1, 2, 1 }, { 2, 3, 2, 3, 2, 1, 1 } },
};

// All starting weight sits on a previous group of 0, so a run starting at one of the first two
// anchors begins with score 1 in state (0, first group) and 0 everywhere else.
const float functionInitialVector[kGroups] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

// Probability of group c after groups a (two back) and b (one back).
const float functionTransitionTable[kGroups][kGroups][kGroups] = {
    { { 1, 0, 0, 0, 0 }, { 0, 0.3f, 0.3f, 0.3f, 0.1f }, { 0, 0.2f, 0.2f, 0.5f, 0.1f },
      { 0, 0.35f, 0.15f, 0.3f, 0.2f }, { 0, 0.2f, 0.3f, 0.3f, 0.2f } },
    { { 1, 0, 0, 0, 0 }, { 0, 0.45f, 0.15f, 0.3f, 0.1f }, { 0, 0.2f, 0.1f, 0.6f, 0.1f },
      { 0, 0.6f, 0.1f, 0.2f, 0.3f }, { 0, 0.2f, 0.3f, 0.4f, 0.1f } },
    { { 1, 0, 0, 0, 0 }, { 0, 0.3f, 0.3f, 0.3f, 0.1f }, { 0, 0.3f, 0.2f, 0.4f, 0.1f },
      { 0, 0.38f, 0.1f, 0.32f, 0.2f }, { 0, 0.2f, 0.1f, 0.5f, 0.2f } },
    { { 1, 0, 0, 0, 0 }, { 0, 0.4f, 0.3f, 0.2f, 0.1f }, { 0, 0.3f, 0.3f, 0.3f, 0.1f },
      { 0, 0.4f, 0.2f, 0.2f, 0.2f }, { 0, 0.1f, 0.35f, 0.35f, 0.2f } },
    { { 1, 0, 0, 0, 0 }, { 0, 0.45f, 0.15f, 0.35f, 0.05f }, { 0, 0.2f, 0.25f, 0.5f, 0.05f },
      { 0, 0.35f, 0.2f, 0.45f, 0.05f }, { 0, 0.2f, 0.3f, 0.3f, 0.2f } },
};

using EmissionTable = std::array<std::array<float, 12>, kStates>;

// Weight of a melody pitch class (relative to the tonic) in state (b, c), major key.
const EmissionTable majorEmission = { {
    { { 0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.989f, 0.001f, 0.001f, 0.001f, 0.001f } },
    { { 0.399f, 0.0002f, 0.0003f, 0.0002f, 0.399f, 0.0003f, 0.0001f, 0.2f, 0.0001f, 0.0003f, 0.0003f, 0.0002f } },
    { { 0.2f, 0.0665f, 0.2f, 0.0001f, 0.0001f, 0.2f, 0.0665f, 0.0001f, 0.0665f, 0.2f, 0.0001f, 0.0001f } },
    { { 0.0001f, 0.04885f, 0.2f, 0.04885f, 0.1f, 0.2f, 0.0001f, 0.2f, 0.0001f, 0.001f, 0.001f, 0.2f } },
    { { 0.3942f, 0.01f, 0.0001f, 0.0001f, 0.3942f, 0.0001f, 0.0001f, 0.0005f, 0.0001f, 0.2f, 0.0001f, 0.0005f } },
    { { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f } },
    { { 1, 0.2f, 0.2f, 0.2f, 1, 0.2f, 0.2f, 0.8f, 0.2f, 0.35f, 0.45f, 0.2f } },
    { { 1, 0.45f, 0.8f, 0.5f, 0.2f, 1, 0.45f, 0.2f, 0.8f, 1, 0.2f, 0.2f } },
    { { 0.2f, 0.45f, 0.8f, 0.45f, 0.8f, 0.6f, 0.2f, 1, 0.2f, 0.2f, 0.2f, 1 } },
    { { 1, 1, 0.2f, 0.2f, 1, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.2f, 0.2f } },
    { { 0.2f, 1, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f } },
    { { 1, 0.2f, 0.35f, 0.2f, 1, 0.35f, 0.2f, 1, 0.2f, 0.45f, 0.2f, 0.2f } },
    { { 1, 0.8f, 1, 0.5f, 0.35f, 1, 0.5f, 0.35f, 0.8f, 1, 0.2f, 0.2f } },
    { { 0.8f, 0.35f, 0.8f, 0.35f, 0.8f, 0.45f, 0.35f, 1, 0.35f, 0.2f, 0.2f, 1 } },
    { { 1, 0.35f, 0.2f, 0.2f, 1, 0.2f, 0.2f, 0.35f, 0.2f, 1, 0.2f, 0.2f } },
    { { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f } },
    { { 1, 0.8f, 0.2f, 0.2f, 1, 0.2f, 0.2f, 0.8f, 0.2f, 0.2f, 0.35f, 0.2f } },
    { { 1, 0.5f, 0.8f, 0.45f, 0.35f, 1, 0.2f, 0.45f, 0.8f, 1, 0.2f, 0.2f } },
    { { 0.5f, 0.45f, 1, 0.2f, 0.5f, 1, 0.2f, 1, 0.35f, 0.2f, 0.2f, 1 } },
    { { 1, 1, 0.35f, 0.2f, 1, 0.35f, 0.2f, 0.35f, 0.2f, 1, 0.2f, 0.2f } },
    { { 0.2f, 1, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f } },
    { { 1, 0.2f, 0.35f, 0.35f, 1, 0.35f, 0.2f, 1, 0.2f, 0.35f, 0.5f, 0.2f } },
    { { 1, 0.5f, 0.6f, 0.8f, 0.35f, 1, 0.6f, 0.45f, 0.8f, 1, 0.2f, 0.2f } },
    { { 0.8f, 0.2f, 1, 0.2f, 0.6f, 0.6f, 0.2f, 1, 0.8f, 0.2f, 0.2f, 0.8f } },
    { { 1, 0.45f, 0.2f, 0.2f, 1, 0.2f, 0.2f, 0.45f, 0.2f, 1, 0.2f, 0.2f } },
} };

// One minor-key override: melody pitch class k in state b * 5 + c takes value, and the override is
// applied before the rows are normalised.
struct EmissionChange
{
    int b, c, k;
    float value;
};

// Where the minor key's rows differ from the major key's.
const EmissionChange minorChanges[] = {
    { 0, 3, 7, 0.10005f }, { 0, 3, 8, 0.10005f }, { 1, 0, 1, 1.0f },  { 1, 2, 10, 0.8f }, { 1, 3, 8, 1.0f },
    { 1, 4, 1, 0.45f },    { 1, 4, 11, 0.5f },    { 2, 2, 10, 0.8f }, { 2, 3, 8, 1.0f },  { 3, 0, 1, 1.0f },
    { 3, 1, 1, 0.2f },     { 3, 1, 11, 0.5f },    { 3, 2, 10, 0.8f }, { 3, 3, 8, 1.0f },  { 3, 4, 1, 0.2f },
    { 3, 4, 11, 0.5f },    { 4, 2, 10, 0.8f },
};

// Each row divided by its own sum.
EmissionTable normalisedEmission (bool minor)
{
    // Both keys start from the major table; the minor key differs only by the listed overrides.
    EmissionTable table = majorEmission;
    if (minor)
        for (const EmissionChange& change : minorChanges)
            table[static_cast<size_t> (change.b * kGroups + change.c)][static_cast<size_t> (change.k)] = change.value;
    // Because normalising happens after the overrides, an override also shifts the share of every
    // other weight in its row; for example, the uniform 0.2 row sums to 2.4 and each weight
    // becomes 1/12.
    for (auto& row : table)
    {
        float sum = 0.0f;
        for (float v : row)
            sum += v;
        for (float& v : row)
            v /= sum;
    }
    return table;
}

// Pitch-class offsets of the degrees in a major scale; used for minor too.
const int degreeOffset[7] = { 0, 2, 4, 5, 7, 9, 11 };

// Gives -1, 0 or 1 as the difference of two comparisons; a NaN gives 0.
int sign (float v) { return (v > 0.0f) - (v < 0.0f); }
int sign (int v) { return (v > 0) - (v < 0); }

// a / b, or 0 when b is not positive (a melody whose notes all start together).
float ratio (float a, float b) { return b > 0.0f ? a / b : 0.0f; }

// Only degrees 0-6 can index degreeOffset and the seven-column tables; this rejects the -1 left by
// scaleDegrees and a degree of 7.
bool usableDegree (int degree) { return degree >= 0 && degree <= 6; }

// Sorts its own copy of the values. An even count averages the middle pair, so {1, 4, 2, 3} gives
// 2.5. Its one caller always passes at least two values.
float median (std::vector<float> values)
{
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0f;
}

// Entry j is the sign of the step from note j-1 to note j, and entry 0 is always 0, so there is
// one entry per note.
std::vector<int> pitchDirections (const MelodyAnalysis& a)
{
    std::vector<int> dp (static_cast<size_t> (a.size()), 0);
    for (size_t j = 1; j < dp.size(); ++j)
        dp[j] = sign (a.pitch[j] - a.pitch[j - 1]);
    return dp;
}
} // namespace

// Finds the longest length c, at least 4, with which the melody's opening c notes recur later. It
// then marks the starts of accepted recurrences and the note after each one. For example, with n =
// 8 only length 4 is tried, comparing notes 0-3 with notes 4-7, and a match marks notes 0 and 4.
std::vector<std::int32_t> openingMotifRepeats (const MelodyAnalysis& a, int root, int scale)
{
    const int n = a.size();
    std::vector<std::int32_t> repeat (static_cast<size_t> (n), 0);
    // With fewer than 8 notes no length-4 motif fits twice, so every note stays unmarked.
    if (n < 8)
        return repeat;

    const std::vector<int> dp = pitchDirections (a);
    const std::vector<float>& io = a.interOnset;
    const std::vector<std::int32_t>& pitch = a.pitch;
    std::vector<int> recorded (static_cast<size_t> (n), 0);
    int c = 0;
    // A copy starts at len or later, so it can touch the opening but not overlap it, and s stops
    // at n - len so the whole copy fits.
    for (int len = 4; len <= n / 2; ++len)
        for (int s = len; s <= n - len; ++s)
        {
            bool match = true;
            for (int t = 0; t < len - 1 && match; ++t)
            {
                const size_t u = static_cast<size_t> (t);
                const size_t v = static_cast<size_t> (s + t);
                // Durations must agree on every note except the last, and directions on every note
                // except the first, whose step comes from outside the motif.
                match = io[u] == io[v] && (t == 0 || dp[u] == dp[v]);
            }
            if (! match)
                continue;
            // The motif's last note may change its length when its step stays the same.
            const size_t last = static_cast<size_t> (len - 1);
            const size_t other = static_cast<size_t> (s + len - 1);
            if (dp[last] != dp[other])
                continue;
            // A differing last duration is accepted only when the scale-step interval into the
            // last note is the same in both places.
            if (io[last] != io[other]
                && ! (scaleStepInterval (pitch[last - 1], pitch[last], scale, root)
                      == scaleStepInterval (pitch[other - 1], pitch[other], scale, root)))
                continue;
            recorded[0] = len;
            recorded[static_cast<size_t> (s)] = len;
            // Lengths rise through the loop, so c ends as the longest length with any match, and a
            // longer match at the same start overwrites recorded[s].
            c = len;
        }
    if (c == 0)
        return repeat;

    // Marks the opening and the note right after it; for c = 4 these are notes 0 and 4.
    repeat[0] = 1;
    repeat[static_cast<size_t> (c)] = 1;
    int last = 0;
    for (int j = c; j < n; ++j)
    {
        // Only starts recorded for the final length c count here; starts left over from shorter
        // matches are ignored.
        if (recorded[static_cast<size_t> (j)] != c)
            continue;
        // A start before last + c - 1 lies inside the previously accepted copy and is cleared,
        // while a start on that copy's last note is still accepted.
        if (j < c + last - 1)
        {
            repeat[static_cast<size_t> (j)] = 0;
            continue;
        }
        repeat[static_cast<size_t> (j)] = 1;
        if (j + c < n)
            repeat[static_cast<size_t> (j + c)] = 1;
        // The note before each accepted copy loses any mark, including one set at j - 1 as the
        // note after an earlier copy.
        repeat[static_cast<size_t> (j - 1)] = 0;
        last = j;
    }
    return repeat;
}

// Writes segmentStart and segmentAccent with one entry per note. A start is either a strict local
// peak of a boundary strength or a note marked by openingMotifRepeats. The starts are then scored,
// and an accent goes to a start that outscores the starts on both sides of it. A single note is
// both a start and an accent.
void segmentMelody (MelodyAnalysis& a, int root, int scale)
{
    const int n = a.size();
    a.segmentStart.assign (static_cast<size_t> (n), 0);
    a.segmentAccent.assign (static_cast<size_t> (n), 0);
    if (n == 0)
        return;
    a.segmentStart[0] = 1;
    if (n == 1)
    {
        a.segmentAccent[0] = 1;
        return;
    }

    const std::vector<float>& io = a.interOnset;
    const std::vector<std::int32_t>& pitch = a.pitch;
    const float mean = a.meanInterOnset;
    const std::vector<int> dp = pitchDirections (a);
    std::vector<float> boundary (static_cast<size_t> (n), 0.0f);
    for (size_t j = 1; j < static_cast<size_t> (n); ++j)
    {
        const int di = sign (io[j] - io[j - 1]);
        // The boundary strength of note j is 1 if the pitch moved into it, plus twice the previous
        // note's duration over the mean, plus 1 if the duration changed; for example, a step after
        // a note of mean length, with a duration change, scores 1 + 2 + 1 = 4.
        boundary[j] = static_cast<float> (std::abs (dp[j])) + ratio (2.0f * io[j - 1], mean) + static_cast<float> (std::abs (di));
    }
    // Candidates run from note 2 to note n - 2, so both neighbours exist; a neighbour with equal
    // strength prevents a peak.
    for (size_t j = 2; j + 2 <= static_cast<size_t> (n); ++j)
        if (boundary[j] > boundary[j - 1] && boundary[j] > boundary[j + 1])
            a.segmentStart[j] = 1;

    // Motif starts are added after the peaks, so they become starts even where the boundary
    // strength shows no peak.
    const std::vector<std::int32_t> repeat = openingMotifRepeats (a, root, scale);
    for (size_t j = 0; j < static_cast<size_t> (n); ++j)
        if (repeat[j] != 0)
            a.segmentStart[j] = 1;

    // Segment scores: how far a segment's weighted mean pitch moves from the previous one,
    // plus the step into it, scaled by the gap before it.
    std::vector<float> score (static_cast<size_t> (n), -1.0f);
    // Each start's segment runs up to the next start. The first segment only sets previousMean and
    // previousLength, and its score stays -1.
    bool first = true;
    float previousMean = 0.0f;
    float previousLength = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        if (a.segmentStart[static_cast<size_t> (k)] == 0)
            continue;
        int endNote = k + 1;
        while (endNote < n && a.segmentStart[static_cast<size_t> (endNote)] == 0)
            ++endNote;
        float weighted = 0.0f;
        float length = 0.0f;
        for (int i = k; i < endNote; ++i)
        {
            weighted += static_cast<float> (pitch[static_cast<size_t> (i)]) * io[static_cast<size_t> (i)];
            length += io[static_cast<size_t> (i)];
        }
        // A segment with zero total duration falls back to the pitch of its first note.
        const float m = length > 0.0f ? weighted / length : static_cast<float> (pitch[static_cast<size_t> (k)]);
        if (! first)
        {
            const size_t u = static_cast<size_t> (k);
            // The term doubles at a start that begins a motif copy; previousLength is the previous
            // segment's total duration.
            float s = (repeat[u] != 0 ? 2.0f : 1.0f) * (std::fabs (m - previousMean) + previousLength);
            const ScaleStepInterval step = scaleStepInterval (pitch[u - 1], pitch[u], scale, root);
            // Adds a size for the scale step into the start (steps + 1, plus 7 per octave), then
            // scales by the previous note's duration over the mean, so a start after a short note
            // scores low.
            s = (static_cast<float> (step.steps + 1 + 7 * step.octaves) + s) * ratio (io[u - 1], mean);
            score[u] = s;
        }
        first = false;
        previousMean = m;
        previousLength = length;
    }

    // An accent falls on a segment start that scores above both neighbouring starts.
    constexpr float unset = -1.0f;
    // Note 0 is always the first start and keeps score -1, which equals unset, so prev is really
    // filled at the second start. Each later start's accent is decided only when the next start is
    // reached, so the first two starts and the last one keep accent 0.
    float prev = unset;
    float cur = unset;
    size_t curIndex = 0;
    for (size_t j = 0; j < static_cast<size_t> (n); ++j)
    {
        if (a.segmentStart[j] == 0)
        {
            a.segmentAccent[j] = 0;
            continue;
        }
        if (prev == unset)
            prev = score[j];
        else if (cur == unset)
        {
            cur = score[j];
            curIndex = j;
        }
        else
        {
            // The comparisons are strict, so a tie with either neighbouring start gives no accent.
            a.segmentAccent[curIndex] = cur > prev && cur > score[j] ? 1 : 0;
            prev = cur;
            cur = score[j];
            curIndex = j;
        }
    }
}

// Counts the scale members from the tonic up to the note's pitch class; the degree is that count
// minus 1. A member therefore gets its place in the scale, and a non-member gets the degree of the
// member below it. A non-member's alteration is +1 when the pitch class just below it is in the
// scale, and -1 otherwise. The first negative pitch ends the pass, and that note and every later
// one keep degree -1.
ScaleDegrees scaleDegrees (const std::vector<std::int32_t>& pitch, int root, int scale)
{
    ScaleDegrees d;
    d.degree.assign (pitch.size(), -1);
    d.alteration.assign (pitch.size(), 0);
    for (size_t i = 0; i < pitch.size(); ++i)
    {
        if (pitch[i] < 0)
            break;
        const int pc = mod12 (pitch[i] - root);
        int members = 0;
        for (int k = 0; k <= pc; ++k)
            members += isInScale (scale, 0, k);
        // The double modulo keeps the result in 0-7; zero members gives 7, which usableDegree
        // rejects.
        d.degree[i] = ((members - 1) % 8 + 8) % 8;
        if (isInScale (scale, 0, pc) == 0)
            d.alteration[i] = isInScale (scale, 0, pc - 1) != 0 ? 1 : -1;
    }
    return d;
}

namespace
{
// Decides the group of note c (and sometimes of its neighbours) from the degrees around it.
class FunctionRules
{
public:
    // Holds references only, so the analysis and degree vectors must outlive the object; P aliases
    // functionGroup, so every set writes straight into the analysis.
    FunctionRules (MelodyAnalysis& analysis, const ScaleDegrees& degrees, int scale)
        : a (analysis), deg (degrees.degree), alt (degrees.alteration), S (scale), n (analysis.size()),
          P (analysis.functionGroup)
    {
    }

    // Chooses note c's group first by its degree h, then by its alteration m, the previous note's
    // degree l and alteration g, the scale index S, and in some cases the notes at c-2, c-3 and
    // c+1. Some cases also set note c-1 or c+1. It requires c of at least 1, and a case with no
    // matching branch leaves every group unchanged.
    void decide (int c, int prev)
    {
        const bool L = c == n - 1;
        const int h = deg[idx (c)];
        const int l = deg[idx (c - 1)];
        const int m = alt[idx (c)];
        const int g = alt[idx (c - 1)];
        const int d2 = c >= 2 ? deg[idx (c - 2)] : -1;
        const int a2 = c >= 2 ? alt[idx (c - 2)] : 0;
        const int d3 = c >= 3 ? deg[idx (c - 3)] : -1;
        const int nx = L ? -1 : deg[idx (c + 1)];
        const int t = differingDegreeBefore (c, h);
        // weightyDegree uses the notes after prev, and one degree-4 case reads the group already
        // stored at prev, so calls must come in rising order of c.
        const int u = weightyDegree (c, prev);

        auto set = [this, c] (int group) { P[idx (c)] = group; };
        auto setPrevious = [this, c] (int group) { P[idx (c - 1)] = group; };
        // setNext is only reached where L is false, so c + 1 stays inside the melody.
        auto setNext = [this, c] (int group) { P[idx (c + 1)] = group; };

        switch (h)
        {
            case 0:
                if (m != 0) set (3);
                else if (l == 0 || u == 0) set (1);
                else if (l == 1)
                {
                    if (! L && g == -1) set (3);
                    else { set (1); setPrevious (3); }
                }
                else if (l >= 2 && l <= 5) set (1);
                else if (l == 6)
                {
                    if (((S == 0 || S == 7) && g == 0) || (S == 5 && (g == 0 || g == 1))) { setPrevious (3); set (1); }
                    else if (S == 0) { if (g == -1) set (2); else if (g == 1) set (1); }
                    else if (S == 5 && g == -1) set (3);
                }
                break;
            case 1:
                if (m == -1) set (2);
                else if (m == 1) set (3);
                else if (l == 0)
                {
                    if (g == 0) set ((c >= 2 && (d2 == 2 || d2 == 6)) ? 3 : (L ? 3 : 2));
                    else if (g == 1) set (2);
                    else set (3);
                }
                else if (l == 1) set (! L && nx == 4 ? 2 : 3);
                else if (l >= 2 && l <= 4) set (3);
                else if (l == 5) set (2);
                else if (l == 6) set (3);
                break;
            case 2:
                if (m != 0)
                {
                    if (S == 0) set (m == -1 ? 1 : 3);
                    else set (m == 1 ? 1 : 3);
                }
                else if (l >= 0 && l <= 5) set (1);
                else if (l == 6) set (S != 0 ? 3 : 1);
                else if (L || nx == 0) set (1);
                break;
            case 3:
                if (m == 1) set (2);
                else if (m == -1) set (3);
                else if (! L && S != 0 && nx == 2) set (3);
                else if (t == 0) set (2);
                else if (l == 1) set (3);
                else if (l == 2) set (2);
                else if (l == 3) set (t == 4 ? 3 : 2);
                else if (l == 4) set (L || nx == 2 ? 3 : 2);
                else if (l == 5) set (2);
                else if (l == 6) set (3);
                break;
            case 4:
                if (m == 1) set (2);
                else if (m == -1) set (3);
                else if (l == 0 || l == 1) set (3);
                else if (l == 2) set (c >= 2 && (d2 == 0 || d2 == 3 || (c >= 3 && d2 == 1 && d3 == 0)) ? 1 : 3);
                else if (l == 3)
                {
                    if (g == 1) { set (3); setPrevious (2); }
                    else if (g == -1 || L) set (3);
                    else if (c >= 2 && d2 == 2) set (nx == 4 ? 3 : 1);
                    else if (S != 0 && P[idx (prev)] == 3) set (1);
                    else if (c < 2) set (1);
                    else set (d2 == 5 ? 3 : 1);
                }
                else if (l == 4)
                {
                    if (g == -1) { set (3); setPrevious (2); }
                    else if (g == 1) set (3);
                    else if (L) set (1);
                    else if (c >= 2 && d2 == 4 && a2 == 0) set (3);
                    else set (u == 5 ? 3 : 1);
                }
                else if (l == 5)
                {
                    if (c >= 2 && (d2 == 1 || d2 == 3)) set (3);
                    else if (g == -1) { set (3); if (S == 0) setPrevious (2); }
                    else if (S != 0 && g == 1) { set (3); setPrevious (2); }
                    else if (L) set (1);
                    else { set (3); setPrevious (2); }
                }
                else if (l == 6 && g == 0) set (S == 0 ? 3 : 1);
                break;
            case 5:
                if (m == 0)
                {
                    switch (l)
                    {
                        case 0: case 1: case 3: set (2); break;
                        case 2: case 4: case 5: set (4); break;
                        case 6:
                            set (! L && c >= 2 && d2 == 0 && (nx == 1 || nx == 4 || nx == 6) ? 2 : 4);
                            break;
                        default: break;
                    }
                }
                else if (m == -1) set (L ? 3 : 2);
                else if (S == 0) { set (1); if (! L) setNext (2); }
                else set (2);
                break;
            case 6:
                if (S == 0)
                {
                    if (m == 1) set (1);
                    else if (m == -1) { set (1); if (! L) setNext (2); }
                    else set (3);
                }
                else if (m == 1) set (3);
                else if (m == -1) set (2);
                else set (l == 5 && g == 1 ? 3 : 1);
                break;
            default: break;
        }
    }

private:
    static size_t idx (int i) { return static_cast<size_t> (i); }

    // The degree of the nearest earlier note whose degree differs from h; -1 when none.
    int differingDegreeBefore (int c, int h) const
    {
        for (int j = c - 1; j >= 0; --j)
            if (deg[idx (j)] != h)
                return deg[idx (j)];
        return -1;
    }

    // The degree of the weightiest note between the previously decided one and c.
    int weightyDegree (int c, int prev) const
    {
        // When fewer than two notes lie strictly between prev and c, it takes note c-2, which
        // gives -1 when c is 1. Otherwise it takes the median duration of notes prev+1 to c-1 and
        // returns the latest of notes c-1 down to prev+2 whose duration reaches it, falling back
        // to prev+1. For example, with prev 0, c 4 and durations 1, 2, 1 for notes 1-3, the median
        // is 1 and note 3 qualifies.
        int q = c - 2;
        if (c - 2 >= prev + 1)
        {
            std::vector<float> span (a.interOnset.begin() + prev + 1, a.interOnset.begin() + c);
            const float M = median (std::move (span));
            q = prev + 1;
            for (int j = c - 1; j >= prev + 2; --j)
                if (a.interOnset[idx (j)] >= M)
                {
                    q = j;
                    break;
                }
        }
        return q >= 0 ? deg[idx (q)] : -1;
    }

    MelodyAnalysis& a;
    const std::vector<std::int32_t>& deg;
    const std::vector<std::int32_t>& alt;
    const int S;
    const int n;
    std::vector<std::int32_t>& P;
};
} // namespace

// Resets every group to 0 and gives note 0 a group from degreeFunctionTable when its degree is
// usable. It then runs the rules only on notes just before an accented note and on the last note.
// For example, accents at 5 and 9 in 12 notes decide notes 4, 8 and 11, with prev 0, 4 and 8. It
// needs the segmentAccent values written by segmentMelody.
void applyFunctionRules (MelodyAnalysis& a, const ScaleDegrees& d, int scale)
{
    const int n = a.size();
    a.functionGroup.assign (static_cast<size_t> (n), 0);
    if (n == 0)
        return;
    const int mode = scale == 0 ? 0 : 1;
    if (usableDegree (d.degree[0]))
        a.functionGroup[0] = degreeFunctionTable[mode][d.alteration[0] + 1][d.degree[0]];

    FunctionRules rules (a, d, scale);
    int prev = 0;
    for (int c = 1; c < n; ++c)
    {
        if (c != n - 1 && a.segmentAccent[static_cast<size_t> (c + 1)] != 1)
            continue;
        rules.decide (c, prev);
        prev = c;
    }
}

// Picks anchor notes, then searches each run that starts at a grouped anchor and continues with
// ungrouped ones, using (previous, current) group states. The groups along the best path are
// written into both F and functionGroup. A run ends either at the next grouped anchor, whose group
// the path must reach, or at the last anchor, which then takes the best end state's group.
void searchFunctions (MelodyAnalysis& a, const ScaleDegrees& d, int root, int scale)
{
    const int n = a.size();
    const EmissionTable emission = normalisedEmission (scale != 0);
    std::vector<std::int32_t>& P = a.functionGroup;
    const std::vector<std::int32_t>& pitch = a.pitch;

    // Anchors: notes with a group, long notes, and scale notes that do not merely return to
    // the previous anchor's pitch.
    std::vector<int> I;
    // anchorPitch is the pitch of the latest anchor. An ungrouped, short, in-scale note is skipped
    // when the note after it returns to that pitch, except at the first and last notes.
    int anchorPitch = n > 0 ? pitch[0] : -1;
    for (int j = 0; j < n; ++j)
    {
        const size_t u = static_cast<size_t> (j);
        if (! usableDegree (d.degree[u]))
            continue;
        bool anchor = true;
        if (P[u] == 0 && a.longNote[u] == 0)
        {
            if (isInScale (scale, root, pitch[u]) == 0)
                anchor = false;
            else if (j >= 1 && j < n - 1 && pitch[u + 1] == anchorPitch)
                anchor = false;
        }
        if (anchor)
        {
            I.push_back (j);
            anchorPitch = pitch[u];
        }
    }
    const int A = static_cast<int> (I.size());
    std::vector<int> F (I.size());
    for (size_t k = 0; k < I.size(); ++k)
        F[k] = P[static_cast<size_t> (I[k])];

    std::vector<std::array<float, kStates>> score;
    std::vector<std::array<int, kStates>> back;
    int k = 0;
    while (k < A - 1)
    {
        // A run needs a grouped anchor followed by an ungrouped one; otherwise there is nothing to
        // fill after k.
        if (F[static_cast<size_t> (k)] == 0 || F[static_cast<size_t> (k + 1)] != 0)
        {
            ++k;
            continue;
        }
        int e = k + 1;
        while (e < A && F[static_cast<size_t> (e)] == 0)
            ++e;
        // A run without a closing group ends at the last anchor in whatever state fits best.
        const bool open = e == A;
        // In an open run the last anchor is searched too and takes the end state's group, which
        // may be 0.
        if (open)
            e = A - 1;

        // T counts the run's anchors including both ends, and step 0 is the grouped anchor k.
        const int T = e - k + 1;
        score.assign (static_cast<size_t> (T), std::array<float, kStates> {});
        back.assign (static_cast<size_t> (T), std::array<int, kStates> {});
        const int first = F[static_cast<size_t> (k)];
        // From the third anchor on, the run continues from the group of the anchor before
        // it; earlier runs start from the initial vector. The initial vector equals a
        // previous group of 0, so both cases meet there.
        if (k >= 2)
            score[0][static_cast<size_t> (F[static_cast<size_t> (k - 1)] * kGroups + first)] = 1.0f;
        else
            for (int b = 0; b < kGroups; ++b)
                score[0][static_cast<size_t> (b * kGroups + first)] = functionInitialVector[b];

        for (int t = 1; t < T; ++t)
        {
            const size_t note = static_cast<size_t> (I[static_cast<size_t> (k + t)]);
            // The melody pitch class is rebuilt from degree and alteration using major-scale
            // offsets rather than taken from the pitch; for example, degree 2 with alteration -1
            // gives 3.
            const int pc = mod12 (degreeOffset[d.degree[note]] + d.alteration[note]);
            for (int b = 0; b < kGroups; ++b)
                for (int c = 0; c < kGroups; ++c)
                {
                    float best = 0.0f;
                    // Stays -1 when every candidate is 0, because the strict comparison never
                    // accepts a zero, and backtracking stops where it meets it.
                    int from = -1;
                    for (int aa = 0; aa < kGroups; ++aa)
                    {
                        // Maximises over the group two back. Each step multiplies by kSqrt10
                        // twice, which is a factor of 10, so transition 0.5, previous score 1 and
                        // emission 0.2 give 0.5 × 10 × 0.2 = 1.
                        const float x = functionTransitionTable[aa][b][c] * kSqrt10
                                        * score[static_cast<size_t> (t - 1)][static_cast<size_t> (aa * kGroups + b)];
                        if (x > best)
                        {
                            best = x;
                            from = aa * kGroups + b;
                        }
                    }
                    const size_t state = static_cast<size_t> (b * kGroups + c);
                    score[static_cast<size_t> (t)][state] = best * kSqrt10 * emission[state][static_cast<size_t> (pc)];
                    back[static_cast<size_t> (t)][state] = from;
                }
        }

        const auto& last = score[static_cast<size_t> (T - 1)];
        int endState = -1;
        float bestScore = -1.0f;
        // bestScore starts below every score, so some state is always chosen even when all are 0;
        // a closed run considers only states whose current group matches the closing anchor.
        for (int s = 0; s < kStates; ++s)
        {
            if (! open && s % kGroups != F[static_cast<size_t> (e)])
                continue;
            if (last[static_cast<size_t> (s)] > bestScore)
            {
                bestScore = last[static_cast<size_t> (s)];
                endState = s;
            }
        }
        if (open)
        {
            F[static_cast<size_t> (e)] = endState % kGroups;
            P[static_cast<size_t> (I[static_cast<size_t> (e)])] = endState % kGroups;
        }
        int state = endState;
        // Only the inner anchors 1 to T-2 are rewritten: anchor k keeps its group, and the end
        // anchor keeps its closing group or the one just set.
        for (int t = T - 2; t >= 1; --t)
        {
            state = back[static_cast<size_t> (t + 1)][static_cast<size_t> (state)];
            if (state < 0)
                break;  // every path died out: the rest of the run keeps no group
            F[static_cast<size_t> (k + t)] = state % kGroups;
            P[static_cast<size_t> (I[static_cast<size_t> (k + t)])] = state % kGroups;
        }
        // The run's end anchor, now grouped, can start the next run.
        k = e;
    }
}

void analyseFunctions (MelodyAnalysis& a, int root, int scale)
{
    segmentMelody (a, root, scale);
    const ScaleDegrees d = scaleDegrees (a.pitch, root, scale);
    applyFunctionRules (a, d, scale);
    // Rules may reach a neighbour that has no degree (no pitch, or past one): no function.
    for (size_t i = 0; i < d.degree.size(); ++i)
        if (! usableDegree (d.degree[i]))
            a.functionGroup[i] = 0;
    // The search runs last, so it fills in around the groups the rules left and treats group 0 as
    // undecided.
    searchFunctions (a, d, root, scale);
}

} // namespace QuorvaneV2
