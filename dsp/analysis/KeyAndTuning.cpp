/*
 * Estimates a melody's tuning offset and key from weighted pitches. The tuning estimate compares
 * two grids, pitches centred on semitones or on half-way points, by their weighted mean absolute
 * deviation in whole cents. The key estimate builds a 12-bin pitch-class histogram and sums it
 * under every major and minor scale template. Among the keys within 5% of the best sum, a
 * normalised profile score picks the winner.
 */
#include "dsp/analysis/KeyAndTuning.h"

#include <cmath>

namespace
{
// Krumhansl-Kessler key profiles, from the tonic up.
constexpr float kMajorProfile[12] = { 6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f };
constexpr float kMinorProfile[12] = { 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f };

// Scale templates: the major scale, and natural minor with the raised seventh added.
constexpr float kMajorScale[12] = { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 };
constexpr float kMinorScale[12] = { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1 };

float weightOf (const PitchWeight& note)
{
    return note.weight > 0.0f ? note.weight : 0.0f;
}

float profileScore (const float* histogram, int tonic, const float* profile)
{
    // Dividing by the profile's total normalises it to sum 1, so major and minor scores can be
    // compared even though their profiles add up differently.
    float total = 0.0f;
    for (int k = 0; k < 12; ++k)
        total += profile[k];
    float score = 0.0f;
    for (int k = 0; k < 12; ++k)
        score += histogram[(tonic + k) % 12] * (profile[k] / total);
    return score;
}
} // namespace

float estimateTuningOffset (const PitchWeight* notes, int n)
{
    if (notes == nullptr || n < 1)
        return 0.0f;

    float sumW = 0.0f, sumD1 = 0.0f, sumD2 = 0.0f, sumAbs1 = 0.0f, sumAbs2 = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float w = weightOf (notes[i]);
        const float p = notes[i].pitch;
        // For p = 60.3, d1 = 0.3 and d2 = 60.3 - 60.5 = -0.2.
        const float d1 = p - std::floor (p + 0.5f);          // from the nearest semitone
        const float d2 = p - (std::floor (p) + 0.5f);        // from the nearest half-way point
        sumW += w;
        sumD1 += w * d1;
        sumD2 += w * d2;
        sumAbs1 += w * std::fabs (d1);
        sumAbs2 += w * std::fabs (d2);
    }
    if (sumW == 0.0f)
        return 0.0f;

    const float mean1 = sumD1 / sumW, mean2 = sumD2 / sumW;
    // The mean absolute deviation is rounded to whole cents, so two grids that differ by under
    // half a cent count as tied.
    const float cents1 = std::floor (100.0f * (sumAbs1 / sumW) + 0.5f);
    const float cents2 = std::floor (100.0f * (sumAbs2 / sumW) + 0.5f);
    const float o1 = mean1;
    // Turns a mean measured from the half-way points into an offset from the semitone grid: a mean
    // of 0.2 (pitches near 60.7) gives -0.3, and -0.2 gives 0.3.
    const float o2 = mean2 > 0.0f ? mean2 - 0.5f : mean2 + 0.5f;

    // The grid with the lower spread wins. On a tie, the smaller offset magnitude wins, and o2
    // wins when the magnitudes are equal.
    if (cents1 != cents2)
        return cents1 < cents2 ? o1 : o2;
    return std::fabs (o2) > std::fabs (o1) ? o1 : o2;
}

int estimateKey (const PitchWeight* notes, int n, float tuningOffset, int transpose)
{
    float histogram[12] = {};
    for (int i = 0; notes != nullptr && i < n; ++i)
    {
        const float w = weightOf (notes[i]);
        if (w == 0.0f)
            continue;
        // Rounds the tuning-corrected, transposed pitch to the nearest semitone; NaN or infinite
        // results are skipped below.
        const float cls = std::floor (notes[i].pitch + 0.5f - tuningOffset + static_cast<float> (transpose));
        if (! std::isfinite (cls))
            continue;
        // fmod keeps the sign of cls, so -1 gives -1, which is then moved to bin 11.
        int bin = static_cast<int> (std::fmod (cls, 12.0f));
        if (bin < 0)
            bin += 12;
        histogram[bin] += w;
    }

    float major[12], minor[12], best = 0.0f;
    for (int c = 0; c < 12; ++c)
    {
        major[c] = minor[c] = 0.0f;
        for (int k = 0; k < 12; ++k)
        {
            // major[c] is the histogram weight that falls inside the major scale rooted on c;
            // minor[c] is the same for the minor template.
            major[c] += histogram[(c + k) % 12] * kMajorScale[k];
            minor[c] += histogram[(c + k) % 12] * kMinorScale[k];
        }
        // best starts at 0. With an empty histogram, every sum is 0, nothing passes the strict
        // threshold, and the key stays -1.
        best = std::fmax (best, std::fmax (major[c], minor[c]));
    }

    // Keys whose scale holds nearly as much of the melody as the best one are decided by the
    // profiles; ties go to the earlier candidate, and so to major.
    const float threshold = 0.95f * best;
    float bestScore = 0.0f;
    int key = -1;
    for (int c = 0; c < 12; ++c)
        if (major[c] > threshold)
            if (const float s = profileScore (histogram, c, kMajorProfile); s > bestScore)
                bestScore = s, key = c;
    // Minor candidates are numbered 12 + c and replace a major key only with a strictly higher
    // score.
    for (int c = 0; c < 12; ++c)
        if (minor[c] > threshold)
            if (const float s = profileScore (histogram, c, kMinorProfile); s > bestScore)
                bestScore = s, key = 12 + c;
    return key;
}
