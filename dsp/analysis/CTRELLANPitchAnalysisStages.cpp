// The post-processing stages of the pitch analysis and the procedures they share.
#include "dsp/analysis/CTRELLANPitchAnalysis.h"

#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/WindowPitchExtremes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace cantorel
{

namespace
{
// Every window walk below moves forward on sound data; the bound only stops a walk that a
// pathological frame array could keep in place.
int walkLimit (int numFrames)
{
    return 8 * numFrames + 64;
}

bool above (float pitch, float reference) { return pitch > reference; }

// Two frames agree when both are voiced and their pitches lie less than half a semitone apart.
bool agree (const AnalysisFrame& x, const AnalysisFrame& y)
{
    return x.voiced != 0 && y.voiced != 0 && std::fabs (x.pitch - y.pitch) < 0.5f;
}

// A frame strays from a pitch when it is voiced and more than a semitone away from it.
bool strays (const AnalysisFrame& x, float pitch)
{
    return x.voiced != 0 && std::fabs (x.pitch - pitch) > 1.0f;
}

// Positions rise frame by frame, so the searches below are binary. Both look at frames
// 0 .. last-1 and give last when none qualifies.
int firstAfter (const AnalysisFrame* f, int last, std::int64_t s)
{
    return static_cast<int> (std::upper_bound (f, f + last, s, [] (std::int64_t v, const AnalysisFrame& x) { return v < x.position; }) - f);
}

// firstAfter for frames known to be in order, searched outwards from where the answer was
// last time: the windows move on a little at a time. Sorted positions have one answer, so
// it is firstAfter's.
int firstAfterNear (const AnalysisFrame* f, int last, std::int64_t s, int hint)
{
    hint = std::clamp (hint, 0, last);
    int lo = hint, hi = hint;  // the answer lies in [lo, hi]
    if (hint < last && f[hint].position <= s)
    {
        lo = hi = hint + 1;
        for (int step = 1; hi < last && f[hi].position <= s; step *= 2)
        {
            lo = hi + 1;
            hi = std::min (last, hi + step);
        }
    }
    else
    {
        for (int step = 1; lo > 0 && f[lo - 1].position > s; step *= 2)
        {
            hi = lo - 1;
            lo = std::max (0, lo - 1 - step);
        }
    }
    return static_cast<int> (std::upper_bound (f + lo, f + hi, s, [] (std::int64_t v, const AnalysisFrame& x) { return v < x.position; }) - f);
}

int firstAtOrAfter (const AnalysisFrame* f, int last, std::int64_t s)
{
    return static_cast<int> (std::lower_bound (f, f + last, s, [] (const AnalysisFrame& x, std::int64_t v) { return x.position < v; }) - f);
}
} // namespace

// ---- shared procedures ------------------------------------------------------------------

int CTRELLANPitchAnalysis::voicedPitches (const AnalysisFrame* f, int a, int b)
{
    int n = 0;
    for (int i = a; i < b; ++i)
        n += f[i].voiced != 0 ? 1 : 0;
    if (n == 0 || ! scratch.reserve (n))
        return 0;
    n = 0;
    for (int i = a; i < b; ++i)
        if (f[i].voiced != 0)
            scratch[n++] = f[i].pitch;
    return n;
}

int CTRELLANPitchAnalysis::sortedVoicedPitches (const AnalysisFrame* f, int a, int b)
{
    const int n = voicedPitches (f, a, b);
    std::sort (scratch.data(), scratch.data() + n);
    return n;
}

float CTRELLANPitchAnalysis::rangePitch (const AnalysisFrame* f, int a, int b, bool glideVariant)
{
    if (f == nullptr || a < 0 || b < a)
        return 0.0f;
    const int n = sortedVoicedPitches (f, a, b);
    if (n == 0)
        return 0.0f;  // no pitch
    const int q = n / 4;
    const int from = q > 1 ? n / 2 - q : 0;
    const int to = q > 1 ? n / 2 + q : n;
    float sum = 0.0f;
    for (int i = from; i < to; ++i)
        sum += scratch[i];
    const float centralMean = sum / static_cast<float> (to - from);
    if (! glideVariant)
        return centralMean;

    float deviation = 0.0f;
    for (int i = from; i < to; ++i)
        deviation += std::fabs (scratch[i] - centralMean);
    if (deviation / static_cast<float> (to - from) < 0.1f)
    {
        float all = 0.0f;
        for (int i = 0; i < n; ++i)
            all += scratch[i];
        return all / static_cast<float> (n);
    }
    return centralMean;
}

float CTRELLANPitchAnalysis::getRangePitch (const AnalysisFrame* f, int a, int b)
{
    if (b > frames.size())
        return 0.0f;
    return rangePitch (f, a, b, false);
}

float CTRELLANPitchAnalysis::medianPitch (const AnalysisFrame* f, int a, int b)
{
    // Only the middle value is read: selecting it finds the value sorting would put there
    // (pitches are finite and never -0, so equal values are equal bits).
    const int n = voicedPitches (f, a, b + 1);
    if (n == 0)
        return 0.0f;
    std::nth_element (scratch.data(), scratch.data() + n / 2, scratch.data() + n);
    return scratch[n / 2];
}

float CTRELLANPitchAnalysis::meanPitch (const AnalysisFrame* f, int a, int b)
{
    float sum = 0.0f;
    int n = 0;
    for (int i = a; i < b; ++i)
        if (f[i].voiced != 0)
            sum += f[i].pitch, ++n;
    return n == 0 ? 0.0f : sum / static_cast<float> (n);
}

float CTRELLANPitchAnalysis::meanLevel (int first, int end) const
{
    if (end <= first)
        return 0.0f;
    float sum = 0.0f;
    for (int i = first; i < end; ++i)
        sum += frames[i].level;
    return sum / static_cast<float> (end - first);
}

CTRELLANPitchAnalysis::Extremes CTRELLANPitchAnalysis::extremes (const AnalysisFrame* f, int a, int b)
{
    Extremes x { f[a].pitch, f[a].pitch, a, a };
    for (int i = a + 1; i <= b; ++i)
    {
        if (f[i].pitch > x.highest)
            x.highest = f[i].pitch, x.highestIndex = i;
        if (f[i].pitch < x.lowest)
            x.lowest = f[i].pitch, x.lowestIndex = i;
    }
    return x;
}

void CTRELLANPitchAnalysis::indexVoicedRuns (const AnalysisFrame* f)
{
    indexedFrames = nullptr;
    const int n = frames.size();
    if (f == nullptr || n < 1 || ! runEnd.resize (n + 1))
        return;
    for (int i = 1; i < n; ++i)
        if (f[i].position < f[i - 1].position)
            return;
    runEnd[n] = n;
    for (int i = n - 1; i >= 0; --i)
        runEnd[i] = f[i].voiced == 0 ? i : runEnd[i + 1];
    indexedFrames = f;
}

void CTRELLANPitchAnalysis::unvoice (AnalysisFrame* f, int i)
{
    f[i].voiced = 0;
    if (f != indexedFrames)
        return;
    for (int k = i; k >= 0 && runEnd[k] > i; --k)
        runEnd[k] = i;
}

void CTRELLANPitchAnalysis::voicedWindow (const AnalysisFrame* f, std::int64_t& s, std::int64_t& e, int minSpan,
                                          int span, int& first, int& end) const
{
    const int last = lastFrame();
    const bool indexed = f == indexedFrames;
    if (indexed)
    {
        windowHint = firstAfterNear (f, last, s, windowHint);
        first = std::max (0, windowHint - 1);
    }
    else
        first = std::max (0, firstAfter (f, last, s) - 1);
    while (first < last && f[first].voiced == 0)
        ++first;

    if (f[first].position < e)
    {
        e += f[first].position - s;
        s = f[first].position;
        end = first;
        if (indexed)
        {
            // The voiced frames after first, up to the last one positioned at or before e.
            if (first < last)
            {
                const int runLast = std::min (last, runEnd[first + 1] - 1);
                end = static_cast<int> (std::upper_bound (f + first + 1, f + runLast + 1, e,
                                                          [] (std::int64_t v, const AnalysisFrame& x) { return v < x.position; })
                                        - f)
                      - 1;
            }
        }
        else
            while (end < last && f[end + 1].voiced != 0 && f[end + 1].position <= e)
                ++end;
    }
    else
        end = first;

    if (static_cast<std::int64_t> (f[end].position) - f[first].position < minSpan)
    {
        first = std::min (end + 1, last);
        while (first < last && f[first].voiced == 0)
            ++first;
        e = static_cast<std::int64_t> (f[first].position) + span;
        end = std::min (first + 1, last);
        if (indexed)
        {
            // The first frame from there on that is unvoiced, positioned at or after e, or last.
            if (end < last)
            {
                const int runStop = std::min (last, runEnd[end]);
                end = static_cast<int> (std::lower_bound (f + end, f + runStop, e,
                                                          [] (const AnalysisFrame& x, std::int64_t v) { return x.position < v; })
                                        - f);
            }
        }
        else
            while (end < last && f[end].voiced != 0 && f[end].position < e)
                ++end;
    }
    s = f[first].position;
    e = f[end].position;
}

// ---- stages -------------------------------------------------------------------------------

int CTRELLANPitchAnalysis::stageFramesFromMarks()
{
    PitchMark* m = nullptr;
    const int n = marks->getMarks (&m);
    if (n < 1)
        return tvrfErrWrongState;
    if (! frames.resize (n) || ! copyA.resize (n) || ! copyB.resize (n))
        return tvrfErrOutOfMemory;
    for (int i = 0; i < n; ++i)
    {
        // The period is measured to a fraction of a sample; cutting it to whole samples would
        // read every note sharp by up to a sample of period.
        const float period = m[i].period;
        AnalysisFrame& f = frames[i];
        f.pitch = ! (period >= 1.0f) ? 0.0f : 69.0f + 12.0f * std::log2 (sampleRate / (period * 440.0f));
        f.level = m[i].level;
        f.voiced = m[i].voicing != 0.0f ? 1 : 0;
        f.position = m[i].position;
    }
    copyA.assign (frames.data(), n);
    copyB.assign (frames.data(), n);
    return tvrfOk;
}

int CTRELLANPitchAnalysis::normaliseLevels()
{
    const int n = frames.size();
    float loudest = 0.0f;
    for (int i = 0; i < n; ++i)
        loudest = std::fmax (loudest, frames[i].level);
    for (int i = 0; i < n; ++i)
        frames[i].level = loudest > 0.0f ? frames[i].level / loudest : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        if (frames[i].voiced != 0 && frames[i].level < 0.0005f)
            frames[i].voiced = 0;
        // The frame before a strong attack.
        if (i > 0 && frames[i - 1].voiced != 0 && frames[i].voiced != 0
            && (frames[i].level - frames[i - 1].level) / frames[i - 1].level > 0.95f)
            frames[i - 1].voiced = 0;
    }
    return tvrfOk;
}

// A jump of more than six semitones within a 25 ms window splits the note: the first frame
// after the window's first that lies on the other side of the middle of the window's extremes
// goes unvoiced (the lowest frame, when none does), and the search goes on 50 ms later.
// Otherwise the window moves on by an eighth of 50 ms.
int CTRELLANPitchAnalysis::stageSplitAtJumps()
{
    AnalysisFrame* w = frames.data();
    const int last = lastFrame();
    indexVoicedRuns (w);
    std::int64_t s = 0, e = time100;
    int f = 0, g = 0;
    for (int guard = walkLimit (frames.size()); g < last && guard > 0; --guard)
    {
        voicedWindow (w, s, e, time25, time25, f, g);
        const Extremes x = extremes (w, f, g);
        if (x.highest - x.lowest > 6.0f)
        {
            const float mid = 0.5f * (x.highest + x.lowest);
            const bool side = above (w[f].pitch, mid);
            int cut = x.lowestIndex;
            for (int i = f + 1; i < g; ++i)
                if (above (w[i].pitch, mid) != side)
                {
                    cut = i;
                    break;
                }
            unvoice (w, cut);
            s += time50;
        }
        else
        {
            // On to the first frame at or after the new start (it stays when there is none).
            s += time50 / 8;
            s = std::max<std::int64_t> (s, w[firstAtOrAfter (w, last, s)].position);
        }
        e = s + time50;
    }
    indexedFrames = nullptr;
    copyA.assign (frames.data(), frames.size());
    return tvrfOk;
}

// A window of up to 200 ms that spans less than six semitones is vibrato when its pitch swings
// slowly around a note that holds still: it has two maxima and two minima or more;
// at least 40 % of the neighbouring pairs of maxima and of minima lie 50 ms or more apart (a
// swing of 20 Hz or slower); the curve crosses its centre, the mean of the maxima's mean and
// the minima's mean, more than three times (crossings within 11.6 ms of the last one counted
// count once); and its mean pitch lies within a quarter semitone of the middle of its extremes
// and within half a semitone of the mean of the 200 ms around its end. A vibrato window's
// frames take its centre in copy A; the windows read the curve as it was.
int CTRELLANPitchAnalysis::stageFlattenVibrato()
{
    const AnalysisFrame* w = frames.data();
    AnalysisFrame* out = copyA.data();
    const int last = lastFrame();
    indexVoicedRuns (w);
    const float crossingGap = 0.0116f * sampleRate;
    std::int64_t s = 0, e = time200;
    int r = 0, f = 0, g = 0;

    auto restartAt = [&] (int index)
    {
        s = w[index].position;
        e = s + time200;
        voicedWindow (w, s, e, time25, time200, f, g);
    };

    // The turning points of the whole pitch curve, found once: the middle of each plateau where
    // the curve turns, between the frame where its rise (fall) began and the frame where it
    // falls (rises). A window's turning points are those whose rise or fall began after its
    // first frame and that turned by its end frame, just as a scan of the window alone finds
    // them. Per kind, the frames in order and how many of the pairs up to each are slow.
    struct Turns
    {
        std::vector<int> from, to;      // per turning point, in order
        std::vector<int> maximaBefore;  // maxima among the turning points before each, and the total
        std::vector<int> at[2];         // frames of the minima [0] and maxima [1]
        std::vector<int> slowBefore[2]; // slow pairs among the first k points of a kind
    } turns;
    auto isSlowPair = [&] (int a, int b)
    {
        const float d = static_cast<float> (w[b].position - w[a].position);
        return d > 0.0f && sampleRate / d <= 20.0f;
    };
    {
        int direction = 0, turnStart = 0;
        for (int i = 1; i <= last; ++i)
        {
            const float d = w[i].pitch - w[i - 1].pitch;
            if (d == 0.0f)
                continue;
            const int now = d > 0.0f ? 1 : -1;
            if (direction != 0 && now != direction)
            {
                const int kind = direction > 0 ? 1 : 0;
                turns.maximaBefore.push_back (static_cast<int> (turns.at[1].size()));
                turns.from.push_back (turnStart);
                turns.to.push_back (i);
                std::vector<int>& points = turns.at[kind];
                std::vector<int>& slow = turns.slowBefore[kind];
                const int point = (turnStart + i - 1 + 1) / 2;
                slow.push_back (points.empty() ? 0 : slow.back() + (isSlowPair (points.back(), point) ? 1 : 0));
                points.push_back (point);
            }
            direction = now;
            turnStart = i;
        }
        turns.maximaBefore.push_back (static_cast<int> (turns.at[1].size()));
    }

    // Largest and smallest pitch of the window's frames, kept as the windows move on.
    WindowPitchExtremes<false> kept;

    for (int guard = walkLimit (frames.size()); g < last && guard > 0; --guard)
    {
        voicedWindow (w, s, e, time25, time200, f, g);

        kept.cover (w, f, g);
        const float highest = w[kept.highestFrame()].pitch;
        const float lowest = w[kept.lowestFrame()].pitch;
        if (highest - lowest >= 6.0f)
        {
            r = std::min (r + 1, last);
            restartAt (r);
            r = f;
            continue;
        }
        const int firstTurn = static_cast<int> (std::lower_bound (turns.from.begin(), turns.from.end(), f + 1) - turns.from.begin());
        const int endTurn = std::max (firstTurn, static_cast<int> (std::upper_bound (turns.to.begin(), turns.to.end(), g) - turns.to.begin()));
        // Per kind, the window's points are those from index a to b - 1 of that kind.
        const int a[2] = { firstTurn - turns.maximaBefore[firstTurn], turns.maximaBefore[firstTurn] };
        const int b[2] = { endTurn - turns.maximaBefore[endTurn], turns.maximaBefore[endTurn] };
        if (b[1] - a[1] < 2 || b[0] - a[0] < 2)
        {
            restartAt (std::min (r + 1, last));
            r = std::max (0, firstAtOrAfter (w, last, s + time25) - 1);
            continue;
        }

        auto meanOf = [&] (int kind)
        {
            float sum = 0.0f;
            for (int k = a[kind]; k < b[kind]; ++k)
                sum += w[turns.at[kind][static_cast<std::size_t> (k)]].pitch;
            return sum / static_cast<float> (b[kind] - a[kind]);
        };
        // Neighbouring points of a kind 20 Hz or slower apart, from the running counts.
        auto slowPairs = [&] (int kind)
        {
            return turns.slowBefore[kind][static_cast<std::size_t> (b[kind] - 1)] - turns.slowBefore[kind][static_cast<std::size_t> (a[kind])];
        };
        // The tests in order, each only when the ones before it passed: a steady but uneven
        // pitch curve turns often and quickly, and mostly fails the first.
        float centre = 0.0f;
        auto countCrossings = [&]
        {
            centre = 0.5f * (meanOf (1) + meanOf (0));
            int crossings = 0;
            std::int64_t lastCrossing = -1;
            for (int i = f; i < g; ++i)
                if ((w[i].pitch < centre) != (w[i + 1].pitch < centre))
                    if (lastCrossing < 0 || w[i + 1].position - lastCrossing > crossingGap)
                        ++crossings, lastCrossing = w[i + 1].position;
            return crossings;
        };
        auto steadyAround = [&]
        {
            const float mean = meanPitch (w, f, g);
            if (! (std::fabs (0.5f * (highest + lowest) - mean) <= 0.25f))
                return false;
            std::int64_t s2 = e - time100, e2 = e + time100;
            int f2 = 0, g2 = 0;
            voicedWindow (w, s2, e2, time25, time200, f2, g2);
            return std::fabs (meanPitch (w, f2, g2) - mean) <= 0.5f;
        };
        // At least 40 % of the neighbouring pairs of a kind (points - 2 of them) are slow.
        const int pairs = slowPairs (1) + slowPairs (0);
        const int points = b[1] - a[1] + b[0] - a[0];
        const bool vibrato = static_cast<float> (pairs) >= 0.4f * static_cast<float> (points - 2)
                          && countCrossings() > 3 && steadyAround();
        if (vibrato)
        {
            for (int i = f; i < g; ++i)
                out[i].pitch = centre;
            r = g;
            const int previousEnd = g;
            e += time25;
            voicedWindow (w, s, e, time25, time200, f, g);
            if (g == previousEnd)
            {
                s = w[std::min (g + 1, last)].position;
                e = s + time200;
            }
            continue;
        }
        r = std::min (r + 1, last);
        restartAt (r);
        r = f;
    }
    indexedFrames = nullptr;
    return tvrfOk;
}

// A frame is bridged when it lies between two frames that agree, up to about 75 ms apart
// (2 to 32 frames, counted at the spacing after the first), and strays from their mean: it
// takes the mean. Nearer pairs come first, and a bridged frame counts with its new pitch.
int CTRELLANPitchAnalysis::stageBridgeDeviations()
{
    AnalysisFrame* a = copyA.data();
    const int n = copyA.size();
    // The extremes of the window's voiced pitches (NaNs aside), kept as the windows move on;
    // forgotten after frames changed.
    WindowPitchExtremes<false> kept;
    for (int i = 0; i + 32 < n; ++i)
    {
        // An unvoiced start bridges nothing: every span below would be passed over.
        if (a[i].voiced == 0)
            continue;
        const float distance = static_cast<float> (a[i + 1].position - a[i].position);
        int span = distance > 0.0f ? static_cast<int> (std::floor (sampleRate * 0.075f / distance + 0.5f)) : 32;
        span = std::clamp (span, 2, 32);

        // Every mean below lies between the window's lowest and highest voiced pitch (NaNs
        // aside, which nothing below takes or moves), so when those are at most a semitone
        // apart no frame can stray from a mean by more: a steady note passes at this cost. (Far
        // from overflow only: there the sum behind a mean could round to infinity.)
        kept.cover (a, i, i + span, [] (const AnalysisFrame& x) { return x.voiced != 0 && ! std::isnan (x.pitch); });
        const float highest = kept.hasHighest() ? a[kept.highestFrame()].pitch : -std::numeric_limits<float>::infinity();
        const float lowest = kept.hasLowest() ? a[kept.lowestFrame()].pitch : std::numeric_limits<float>::infinity();
        if (! (highest - lowest > 1.0f) && highest < 1.0e37f && lowest > -1.0e37f)
            continue;

        // The lowest and highest voiced pitch between i and i + k, as k grows: when both lie
        // within a semitone of the mean, so does every frame between, and nothing changes.
        float low = std::numeric_limits<float>::infinity();
        float high = -low;
        auto take = [&] (const AnalysisFrame& frame)
        {
            if (frame.voiced != 0)
            {
                low = std::min (low, frame.pitch);
                high = std::max (high, frame.pitch);
            }
        };
        for (int k = 2; k <= span; ++k)
        {
            take (a[i + k - 1]);
            if (! agree (a[i], a[i + k]))
                continue;
            const float mean = 0.5f * (a[i].pitch + a[i + k].pitch);
            if (! (high - mean > 1.0f) && ! (mean - low > 1.0f))
                continue;
            for (int j = i + 1; j < i + k; ++j)
                if (strays (a[j], mean))
                    a[j].pitch = mean;
            low = std::numeric_limits<float>::infinity();
            high = -low;
            for (int j = i + 1; j < i + k; ++j)
                take (a[j]);
            kept.forget (i);
        }
    }
    copyB.assign (copyA.data(), n);
    return tvrfOk;
}

// A window of 100 ms is steady when its mean pitch and that of the 50 ms around its end agree
// within half a semitone: its frames (the end frame aside) take its median in copy B, and the
// window reaches 100 ms further. A window that is not steady starts again one frame past the
// last steady window's end, one frame further on for each refusal in a row.
int CTRELLANPitchAnalysis::stageSteadyMedians()
{
    const AnalysisFrame* a = copyA.data();
    AnalysisFrame* b = copyB.data();
    const int last = lastFrame();
    indexVoicedRuns (a);
    std::int64_t s = 0, e = time100;
    int f = 0, g = 0, acceptedEnd = 0, refusals = 0;
    for (int guard = walkLimit (frames.size()); guard > 0; --guard)
    {
        voicedWindow (a, s, e, time25, time100, f, g);
        std::int64_t s2 = e - time25, e2 = e + time25;
        int f2 = 0, g2 = 0;
        voicedWindow (a, s2, e2, time25, time100, f2, g2);
        if (std::fabs (meanPitch (a, f, g) - meanPitch (a, f2, g2)) > 0.5f)
        {
            // Not steady: try again one frame further on each refusal.
            ++refusals;
            const int restart = acceptedEnd + refusals;
            if (restart >= last)
                break;
            s = a[restart].position;
            e = s + time100;
            continue;
        }
        const float median = medianPitch (a, f, g);
        for (int i = f; i < g; ++i)
            b[i].pitch = median;
        refusals = 0;
        acceptedEnd = g;
        if (g >= last)
            break;
        e += time100;
        std::int64_t s3 = s, e3 = e;
        int f3 = 0, g3 = 0;
        voicedWindow (a, s3, e3, time25, time100, f3, g3);
        if (g3 == g)
        {
            s = a[std::min (g + 1, last)].position;
            e = s + time200;
        }
    }
    indexedFrames = nullptr;
    return tvrfOk;
}

// A pitch that keeps moving one way is a glide: while a 50 ms window ranges over more than
// half a semitone, wider than the window before and with its extremes in the same order, the
// window reaches four frames further. Once it stops widening, the glide is cut: the first
// frame past the window's start on the other side of the window's mean goes unvoiced, and the
// next window starts after the previous window's later extreme. A window within half a
// semitone moves on by a frame.
int CTRELLANPitchAnalysis::stageSplitAtGlides()
{
    AnalysisFrame* b = copyB.data();
    const int last = lastFrame();
    indexVoicedRuns (b);
    std::int64_t s = 0, e = time50;
    int f = 0, g = 0;
    bool havePrevious = false;
    float previousRange = 0.0f;
    bool previousOrder = false;
    int previousHigh = 0, previousLow = 0;

    // The window moves on a frame at a time, so its extremes are kept rather than scanned
    // again, the first of equal extremes leading as in the scan. Only cutting changes frames
    // here, and it leaves the pitches alone. Pitches that do not compare (NaN) take the scan.
    const bool comparable = std::all_of (b, b + last + 1, [] (const AnalysisFrame& x) { return ! std::isnan (x.pitch); });
    WindowPitchExtremes<true> kept;
    auto windowExtremes = [&] (int first, int end)
    {
        if (! comparable || end < first)
            return extremes (b, first, end);
        kept.cover (b, first, end);
        const int high = kept.highestFrame(), low = kept.lowestFrame();
        return Extremes { b[high].pitch, b[low].pitch, high, low };
    };

    for (int guard = walkLimit (frames.size()); g < last && guard > 0; --guard)
    {
        voicedWindow (b, s, e, time25, time50, f, g);
        const Extremes x = windowExtremes (f, g);
        const float range = x.highest - x.lowest;
        const bool order = x.highestIndex < x.lowestIndex;
        if (range > 0.5f)
        {
            if (! havePrevious || (range > previousRange && order == previousOrder))
            {
                // Still gliding: look further.
                e = b[std::min (g + 4, last)].position;
                s = b[f].position;
            }
            else
            {
                const float mean = meanPitch (b, f, g);
                const bool side = above (b[f].pitch, mean);
                bool cut = false;
                for (int i = f + 1; i <= g; ++i)
                    if (above (b[i].pitch, mean) != side)
                    {
                        unvoice (b, i);
                        cut = true;
                        break;
                    }
                // The mean leaves out the end frame. When the pitch steps only there, after a
                // plateau that the steady medians made flat, the plateau sits on its own mean:
                // a step down then lies on the start frame's side, and a step up is found only
                // when the sum does not round the mean below the plateau. Nothing was cut and
                // two legato notes would fuse; a step that holds (the end frame and the next
                // both over half a semitone off the mean, on one side) is cut where it starts.
                if (! cut && g < last && b[g + 1].voiced != 0)
                {
                    const bool endAbove = above (b[g].pitch, mean);
                    if (std::fabs (b[g].pitch - mean) > 0.5f && std::fabs (b[g + 1].pitch - mean) > 0.5f
                        && above (b[g + 1].pitch, mean) == endAbove)
                        unvoice (b, g);
                }
                s = b[std::min (std::max (previousHigh, previousLow) + 1, last)].position;
                e = s + time50;
            }
        }
        else
        {
            s = b[std::min (f + 1, last)].position;
            e = s + time50;
        }
        havePrevious = true;
        previousRange = range;
        previousOrder = order;
        previousHigh = x.highestIndex;
        previousLow = x.lowestIndex;
    }
    indexedFrames = nullptr;
    return tvrfOk;
}

int CTRELLANPitchAnalysis::stageSegmentNotes()
{
    const AnalysisFrame* b = copyB.data();
    const int last = lastFrame();
    notes.resize (0);
    int i = 0;
    while (i < last)
    {
        while (i < last && b[i].voiced == 0)
            ++i;
        if (i >= last)
            break;
        const int first = i;
        while (i < last && b[i].voiced != 0)
            ++i;
        MelodyNote note {};
        note.firstFrame = first;
        note.endFrame = i;
        note.startPosition = b[first].position;
        note.endPosition = b[i].position;
        note.length = note.endPosition - note.startPosition;
        note.pitch = rangePitch (frames.data(), first, i, false);
        float level = 0.0f;
        for (int j = first; j < i; ++j)
            level += b[j].level;
        note.meanLevel = level / static_cast<float> (i - first);
        const int n = notes.size();
        if (! notes.reserve ((n / 32 + 1) * 32) || ! notes.resize (n + 1))
            return tvrfErrOutOfMemory;
        notes[n] = note;
    }
    notes.trim();
    return tvrfOk;
}

void CTRELLANPitchAnalysis::widenNote (int index, bool capLoud)
{
    MelodyNote& note = notes[index];
    const float mean = note.meanLevel;
    auto carries = [&] (int frame)
    {
        const float level = frames[frame].level;
        return level > mean / 8.0f && (! capLoud || level < 100.0f * mean);
    };

    const int lowest = index > 0 ? notes[index - 1].endFrame + 1 : 1;
    int first = note.firstFrame - 1;
    while (first >= lowest && carries (first))
        --first;
    first = std::max (first, lowest);
    note.firstFrame = std::min (note.firstFrame, first);

    const int highest = index + 1 < notes.size() ? notes[index + 1].firstFrame - 1 : lastFrame() - 1;
    int end = note.endFrame + 1;
    while (end < highest && carries (end))
        ++end;
    end = std::min (end, highest);
    note.endFrame = std::max (note.endFrame, end);

    note.startPosition = frames[note.firstFrame].position;
    note.endPosition = frames[note.endFrame].position;
    note.length = note.endPosition - note.startPosition;
}

bool CTRELLANPitchAnalysis::mergeCandidate (const MelodyNote& earlier, const MelodyNote& later, bool laterIsExamined) const
{
    const MelodyNote& examined = laterIsExamined ? later : earlier;
    if (! (std::fabs (later.pitch - earlier.pitch) < mergeTolerance))
        return false;
    if (! (static_cast<std::int64_t> (later.startPosition) - earlier.endPosition < mediumTime))
        return false;
    // A rise of 95 % or more at the later note's start is a new attack.
    const float before = frames[earlier.endFrame].level;
    const float after = frames[later.firstFrame].level;
    return after < 1.95f * before || examined.length < shortTime;
}

MelodyNote CTRELLANPitchAnalysis::mergedNote (const MelodyNote& earlier, const MelodyNote& later, bool earlierIsExamined) const
{
    MelodyNote merged = earlier;
    merged.endFrame = later.endFrame;
    merged.endPosition = later.endPosition;
    merged.length = merged.endPosition - merged.startPosition;
    const float total = static_cast<float> (merged.length);
    // The absorbed neighbour counts double its length against a quarter of the whole.
    const MelodyNote& absorbed = earlierIsExamined ? later : earlier;
    const MelodyNote& kept = earlierIsExamined ? earlier : later;
    const float weight = 2.0f * static_cast<float> (absorbed.length);
    const float denominator = weight + 0.5f * total;
    merged.pitch = denominator > 0.0f ? (weight * absorbed.pitch + 0.5f * total * kept.pitch) / denominator : kept.pitch;
    merged.meanLevel = meanLevel (merged.firstFrame, merged.endFrame);
    return merged;
}

bool CTRELLANPitchAnalysis::isGlide (const MelodyNote& note)
{
    int firstVoiced = -1, lastVoiced = -1, voiced = 0;
    for (int i = note.firstFrame; i < note.endFrame; ++i)
        if (frames[i].voiced != 0)
        {
            if (firstVoiced < 0)
                firstVoiced = i;
            lastVoiced = i;
            ++voiced;
        }
    if (voiced == 0)
        return false;
    if (voiced == 1)
        return true;
    const float rise = std::fabs (frames[lastVoiced].pitch - frames[firstVoiced].pitch);
    if (frames[lastVoiced].position - frames[firstVoiced].position > mediumTime || rise < 1.0f
        || rise / static_cast<float> (lastVoiced - firstVoiced) < 0.03f)
        return false;

    const float m = rangePitch (frames.data(), note.firstFrame, note.endFrame, true);
    int crossings = 0, below = 0, previous = -1;
    for (int i = note.firstFrame; i < note.endFrame; ++i)
    {
        if (frames[i].voiced == 0)
            continue;
        below += frames[i].pitch < m ? 1 : 0;
        if (previous >= 0 && (frames[previous].pitch < m) != (frames[i].pitch < m))
            ++crossings;
        previous = i;
    }
    const float share = static_cast<float> (below) / static_cast<float> (voiced);
    return crossings <= 1 && 2 * voiced >= note.endFrame - note.firstFrame && share > 0.4f && share < 0.6f;
}

void CTRELLANPitchAnalysis::defaultNoteIfEmpty()
{
    if (notes.size() > 0 || ! notes.resize (1))
        return;
    MelodyNote& note = notes[0];
    note = {};
    note.firstFrame = 0;
    note.endFrame = lastFrame();
    note.startPosition = frames[0].position;
    note.endPosition = frames[lastFrame()].position;
    note.length = 0;  // carries no weight in the tuning and key estimates
    note.meanLevel = 0.5f;
    note.pitch = 60.0f;
}

int CTRELLANPitchAnalysis::stageCleanUpNotes()
{
    if (frames.size() < 1)
        return tvrfOk;

    for (int i = 0; i < notes.size(); ++i)
        if (notes[i].meanLevel > 0.05f)
            widenNote (i, false);

    for (int i = 0; i < notes.size();)
    {
        const MelodyNote note = notes[i];
        if (note.length < shortTime && note.meanLevel < 0.0005f)
        {
            notes.erase (i);
            continue;
        }
        if (i > 0 && i < notes.size() - 1)
        {
            if (mergeCandidate (notes[i - 1], note, true))
            {
                notes[i - 1] = mergedNote (notes[i - 1], note, false);
                notes.erase (i);
                --i;
                continue;
            }
            if (mergeCandidate (note, notes[i + 1], false))
            {
                notes[i] = mergedNote (note, notes[i + 1], true);
                notes.erase (i + 1);
                i = std::max (0, i - 1);
                continue;
            }
        }
        ++i;
    }

    for (int i = 0; i < notes.size(); ++i)
        widenNote (i, true);

    for (int i = 0; i < notes.size();)
    {
        if (notes[i].length < shortTime || isGlide (notes[i]))
            notes.erase (i);
        else
            ++i;
    }
    notes.trim();

    for (int i = notes.size() - 1; i >= 0; --i)
        widenNote (i, true);

    for (int i = 0; i < notes.size(); ++i)
        if (const float p = rangePitch (frames.data(), notes[i].firstFrame, notes[i].endFrame, false); p > 0.0f)
            notes[i].pitch = p;

    defaultNoteIfEmpty();
    return tvrfOk;
}

} // namespace cantorel
