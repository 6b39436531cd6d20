#include "dsp/analysis/CResampleImpl.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <emmintrin.h>

namespace
{
constexpr int kEntriesPerCrossing = 256;
constexpr int kFractionBits = 15;
constexpr int kFractionOne = 1 << kFractionBits;
constexpr double kPi = 3.14159265358979323846;
// The history covers a filter stretched by at most this much (downsampling factor).
constexpr int kMaxStretch = 1000;
constexpr int kTapSlots = 512;

// Modified Bessel function of order 0 by its power series.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    const double half = x / 2.0;
    for (int k = 1; k < 1000; ++k)
    {
        const double factor = half / k;
        term *= factor * factor;
        sum += term;
        if (term < 1e-21 * sum)
            break;
    }
    return sum;
}

int wantedHistory (int quality, double factor)
{
    return static_cast<int> ((quality + 1) * std::max (1.0, 1.0 / factor)) + 1;
}

// Floats kept free in front of each slot's taps and at least as many behind them, for the
// whole-vector reads past a wing's end.
constexpr int kTapPad = 4;
constexpr int kMaxLanes = 8;

// Slots by the phase's top bits: the phases of a ratio of small whole numbers lie evenly
// spread, so up to a few hundred of them never share a slot.
inline std::size_t tapSlot (std::int64_t phi)
{
    return static_cast<std::size_t> (static_cast<std::uint64_t> (phi) >> (kFractionBits - 9)) & (kTapSlots - 1);
}
static_assert (kTapSlots == 512, "tapSlot takes nine bits of the phase");

inline int roundUpFour (int n)
{
    return (n + 3) & ~3;
}

// Where the sums of a group of outputs read: per output the start of its right wing's taps
// (its left wing ends there) and the first sample right of its time, in one channel.
struct LaneRows
{
    const float* taps[kMaxLanes];
    const float* samples[kMaxLanes];
    alignas (16) int left[kMaxLanes];
    alignas (16) int right[kMaxLanes];
    int minLeft, maxLeft, minRight, maxRight;
};

// Four taps of four sums, as four products per sum turned so that each vector addition
// takes the next product of every sum. Masked lanes add +0, which leaves any sum as it was.
template <bool Masked>
inline __m128 leftStep (__m128 acc, const LaneRows& r, int lane, int k)
{
    // Row j: taps k + 3 down to k of sum j against samples i0 - k - 3 up to i0 - k.
    __m128 p[4];
    for (int j = 0; j < 4; ++j)
        p[j] = _mm_mul_ps (_mm_loadu_ps (r.taps[lane + j] - k - 4), _mm_loadu_ps (r.samples[lane + j] - k - 4));
    _MM_TRANSPOSE4_PS (p[0], p[1], p[2], p[3]);
    const __m128i counts = _mm_load_si128 (reinterpret_cast<const __m128i*> (r.left + lane));
    for (int n = 3; n >= 0; --n)
    {
        __m128 product = p[n];  // tap k + 3 - n of each sum
        if constexpr (Masked)
            product = _mm_and_ps (product, _mm_castsi128_ps (_mm_cmpgt_epi32 (counts, _mm_set1_epi32 (k + 3 - n))));
        acc = _mm_add_ps (acc, product);
    }
    return acc;
}

template <bool Masked>
inline __m128 rightStep (__m128 acc, const LaneRows& r, int lane, int k)
{
    __m128 p[4];
    for (int j = 0; j < 4; ++j)
        p[j] = _mm_mul_ps (_mm_loadu_ps (r.taps[lane + j] + k), _mm_loadu_ps (r.samples[lane + j] + k));
    _MM_TRANSPOSE4_PS (p[0], p[1], p[2], p[3]);
    const __m128i counts = _mm_load_si128 (reinterpret_cast<const __m128i*> (r.right + lane));
    for (int n = 0; n < 4; ++n)
    {
        __m128 product = p[n];  // tap k + n of each sum
        if constexpr (Masked)
            product = _mm_and_ps (product, _mm_castsi128_ps (_mm_cmpgt_epi32 (counts, _mm_set1_epi32 (k + n))));
        acc = _mm_add_ps (acc, product);
    }
    return acc;
}

// The sums of 4 * Groups outputs of one channel; the groups' additions form independent chains.
template <int Groups>
void sumLanes (const LaneRows& r, float* sum)
{
    __m128 acc[Groups];
    for (int g = 0; g < Groups; ++g)
        acc[g] = _mm_setzero_ps();
    int k = 0;
    for (; k + 4 <= r.minLeft; k += 4)
        for (int g = 0; g < Groups; ++g)
            acc[g] = leftStep<false> (acc[g], r, 4 * g, k);
    for (; k < r.maxLeft; k += 4)
        for (int g = 0; g < Groups; ++g)
            acc[g] = leftStep<true> (acc[g], r, 4 * g, k);
    for (k = 0; k + 4 <= r.minRight; k += 4)
        for (int g = 0; g < Groups; ++g)
            acc[g] = rightStep<false> (acc[g], r, 4 * g, k);
    for (; k < r.maxRight; k += 4)
        for (int g = 0; g < Groups; ++g)
            acc[g] = rightStep<true> (acc[g], r, 4 * g, k);
    for (int g = 0; g < Groups; ++g)
        _mm_storeu_ps (sum + 4 * g, acc[g]);
}
} // namespace

template <typename Sample>
CResampleImpl<Sample>::CResampleImpl (int quality_, int maxBlock_, int channels_)
    : quality (quality_), maxBlock (maxBlock_), channels (channels_),
      tableLength (kEntriesPerCrossing * quality_),
      cutoff (0.9 + quality_ * 0.025 / 32.0),
      historyCapacity ((quality_ + 1) * kMaxStretch + 1)
{
}

template <typename Sample>
CResampleImpl<Sample>::~CResampleImpl()
{
    freeBuffers();
}

template <typename Sample>
void CResampleImpl<Sample>::freeBuffers()
{
    tvrfFree (table);
    tvrfFree (difference);
    tvrfFree (buffer);
    table = difference = nullptr;
    buffer = nullptr;
}

template <typename Sample>
int CResampleImpl<Sample>::init()
{
    freeBuffers();
    const std::int64_t perChannel = 2 * static_cast<std::int64_t> (historyCapacity) + maxBlock + 8;
    const std::int64_t bufferBytes = perChannel * channels * static_cast<std::int64_t> (sizeof (Sample));
    if (bufferBytes > std::numeric_limits<int>::max())
        return tvrfErrOutOfMemory;
    channelCapacity = static_cast<int> (perChannel);
    table = static_cast<Coefficient*> (tvrfAllocate (tableLength * static_cast<int> (sizeof (Coefficient)), 32));
    difference = static_cast<Coefficient*> (tvrfAllocate (tableLength * static_cast<int> (sizeof (Coefficient)), 32));
    buffer = static_cast<Sample*> (tvrfAllocate (static_cast<int> (bufferBytes), 32));
    if (table == nullptr || difference == nullptr || buffer == nullptr)
    {
        freeBuffers();
        return tvrfErrOutOfMemory;
    }
    buildFilterTable();
    reset();
    return tvrfOk;
}

template <typename Sample>
int CResampleImpl<Sample>::buildFilterTable()
{
    if (table == nullptr || difference == nullptr)
        return tvrfErrWrongState;
    const double i0Beta = besselI0 (kaiserBeta);
    auto value = [&] (int i)
    {
        if (i == 0)
            return cutoff;
        const double x = static_cast<double> (i) / kEntriesPerCrossing;
        const double sinc = std::sin (kPi * cutoff * x) / (kPi * x);
        const double r = static_cast<double> (i) / (tableLength - 1);
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        return sinc * window;
    };
    for (int i = 0; i < tableLength; ++i)
    {
        if constexpr (std::is_same_v<Sample, float>)
            table[i] = static_cast<float> (value (i));
        else
            table[i] = static_cast<std::int16_t> (std::lround (value (i) * 32767.0));
    }
    for (int i = 0; i + 1 < tableLength; ++i)
        difference[i] = static_cast<Coefficient> (table[i + 1] - table[i]);
    difference[tableLength - 1] = 0;
    forgetTaps();
    return tvrfOk;
}

template <typename Sample>
void CResampleImpl<Sample>::reset()
{
    if (buffer != nullptr)
        std::memset (buffer, 0, static_cast<std::size_t> (channelCapacity) * static_cast<std::size_t> (channels) * sizeof (Sample));
    historyLength = 2 * quality + 2;
    fill = historyLength;  // zeros in front of the first input
    time = historyLength;
    takenIn = 0;
    firstCall = true;
}

template <typename Sample>
void CResampleImpl<Sample>::growHistory (int length)
{
    const int extra = length - historyLength;
    for (int c = 0; c < channels; ++c)
    {
        Sample* x = buffer + static_cast<std::size_t> (c) * static_cast<std::size_t> (channelCapacity);
        std::memmove (x + extra, x, static_cast<std::size_t> (fill) * sizeof (Sample));
        std::fill (x, x + extra, Sample (0));
    }
    fill += extra;
    time += extra;
    historyLength = length;
}

template <typename Sample>
int CResampleImpl<Sample>::neededInput (int outputCount, double inputRate, double outputRate) const
{
    if (! (inputRate > 0.0) || ! (outputRate > 0.0) || outputCount < 1)
        return 0;
    const double ratio = inputRate / outputRate;
    double needed;
    if (firstCall)
        needed = outputCount * ratio + std::max (static_cast<double> (historyLength), (quality + 1) * std::max (1.0, ratio) + 1.0);
    else
        needed = outputCount * ratio - ((fill - historyLength) - time);
    return std::max (0, static_cast<int> (std::ceil (needed)));
}

template <>
const float* CResampleImpl<float>::tapsFor (std::int64_t phi, int dh, int& left, int& right) const
{
    // Each wing takes at most 128 * tableLength / dh + 1 taps.
    if (dh != tapsStep)
    {
        tapsStride = 2 * (128 * tableLength / dh + 2) + 2 * kTapPad;
        taps.assign (static_cast<std::size_t> (kTapSlots) * static_cast<std::size_t> (tapsStride), 0.0f);
        tapCounts.assign (2 * kTapSlots, 0);
        tapPhases.assign (kTapSlots, -1);
        tapsStep = dh;
        lastPhase = -1;
    }
    const std::size_t slot = tapSlot (phi);
    float* const at = taps.data() + slot * static_cast<std::size_t> (tapsStride) + kTapPad;
    int* const counts = tapCounts.data() + 2 * slot;
    lastPhase = phi;
    lastTaps = at;
    if (tapPhases[slot] == phi)
    {
        left = lastLeft = counts[0];
        right = lastRight = counts[1];
        return at;
    }
    // The same taps as the filter works out; the left wing is stored outermost first, so that
    // its taps line up with the samples read forwards.
    const std::int64_t leftEnd = 128 * static_cast<std::int64_t> (tableLength);
    const std::int64_t rightEnd = 128 * static_cast<std::int64_t> (tableLength - 1);
    float* v = at;
    std::int64_t p = (phi * dh) >> kFractionBits;
    for (; p < leftEnd; p += dh)
    {
        const auto idx = static_cast<int> (p >> 7);
        *v++ = table[idx] + static_cast<float> (p & 127) * (1.0f / 128.0f) * difference[idx];
    }
    left = static_cast<int> (v - at);
    std::reverse (at, v);
    p = phi == 0 ? dh : (((kFractionOne - phi) * dh) >> kFractionBits);
    for (; p < rightEnd; p += dh)
    {
        const auto idx = static_cast<int> (p >> 7);
        *v++ = table[idx] + static_cast<float> (p & 127) * (1.0f / 128.0f) * difference[idx];
    }
    right = static_cast<int> (v - at) - left;
    counts[0] = lastLeft = left;
    counts[1] = lastRight = right;
    tapPhases[slot] = phi;
    return at;
}

template <>
float CResampleImpl<float>::filterOne (const float* x, double t, int dh, double gain) const
{
    const int i0 = static_cast<int> (std::floor (t));
    const auto phi = static_cast<std::int64_t> ((t - i0) * kFractionOne);
    // A whole-number rate ratio puts every output on one phase: its taps need no look-up.
    int left = lastLeft, right = lastRight;
    const float* v = phi == lastPhase && dh == tapsStep ? lastTaps : tapsFor (phi, dh, left, right);
    float sum = 0.0f;
    for (int k = 0; k < left; ++k)
        sum += v[left - 1 - k] * x[i0 - k];
    v += left;
    for (int k = 0; k < right; ++k)
        sum += v[k] * x[i0 + 1 + k];
    return static_cast<float> (sum * gain);
}

template <>
int CResampleImpl<float>::filterFours (float* output, double step, int dh, double gain, double limit)
{
    // Each sum waits on its own last addition; eight independent ones (two vectors of four)
    // keep the adder busy. Every sum still adds its products in filterOne's order.
    int produced = 0;
    while (const int made = filterLanes<8> (output + static_cast<std::size_t> (produced) * static_cast<std::size_t> (channels), step, dh, gain, limit))
        produced += made;
    return produced + filterLanes<4> (output + static_cast<std::size_t> (produced) * static_cast<std::size_t> (channels), step, dh, gain, limit);
}

template <typename Sample>
template <int Lanes>
int CResampleImpl<Sample>::filterLanes (Sample* output, double step, int dh, double gain, double limit)
{
    static_assert (std::is_same_v<Sample, float> && (Lanes == 4 || Lanes == kMaxLanes));
    double t[Lanes];
    t[0] = time;
    for (int j = 1; j < Lanes; ++j)
        t[j] = t[j - 1] + step;
    if (! (t[Lanes - 1] < limit))
        return 0;

    LaneRows r;
    int i0[Lanes];
    const float* v[Lanes];
    // The taps last handed out, kept here while the lanes look theirs up and stored back after.
    std::int64_t phase = lastPhase;
    const float* current = lastTaps;
    int currentLeft = lastLeft, currentRight = lastRight;
    bool sameStep = dh == tapsStep;
    const float* slots = taps.data();
    const std::int64_t* phases = tapPhases.data();
    const int* counts = tapCounts.data();
    auto stride = static_cast<std::size_t> (tapsStride);
    r.minLeft = r.minRight = std::numeric_limits<int>::max();
    r.maxLeft = r.maxRight = 0;
    for (int j = 0; j < Lanes; ++j)
    {
        // Output times are never negative: truncation is the floor.
        i0[j] = static_cast<int> (t[j]);
        const auto phi = static_cast<std::int64_t> ((t[j] - i0[j]) * kFractionOne);
        // A whole-number rate ratio puts every output on one phase: its taps need no look-up.
        if (phi != phase || ! sameStep)
        {
            phase = phi;
            const std::size_t slot = tapSlot (phi);
            // No slots to look at before lane 0 has settled the step.
            const float* const at = sameStep ? slots + slot * stride + kTapPad : nullptr;
            if (sameStep && phases[slot] == phi)
            {
                current = at;
                currentLeft = counts[2 * slot];
                currentRight = counts[2 * slot + 1];
            }
            else
            {
                // The look-up fills this slot, which may hold an earlier lane's taps: that lane
                // keeps a copy.
                const std::size_t need = kMaxLanes * stride;
                for (int e = 0; e < j; ++e)
                {
                    if (v[e] != at)
                        continue;
                    if (laneTaps.size() < need)
                        laneTaps.assign (need, 0.0f);
                    float* const copy = laneTaps.data() + static_cast<std::size_t> (e) * stride + kTapPad;
                    std::copy (v[e], v[e] + r.left[e] + r.right[e], copy);
                    v[e] = copy;
                }
                current = tapsFor (phi, dh, currentLeft, currentRight);
                sameStep = true;
                slots = taps.data();
                phases = tapPhases.data();
                counts = tapCounts.data();
                stride = static_cast<std::size_t> (tapsStride);
            }
        }
        v[j] = current;
        r.left[j] = currentLeft;
        r.right[j] = currentRight;
        r.minLeft = std::min (r.minLeft, currentLeft);
        r.maxLeft = std::max (r.maxLeft, currentLeft);
        r.minRight = std::min (r.minRight, currentRight);
        r.maxRight = std::max (r.maxRight, currentRight);
    }
    lastPhase = phase;
    lastTaps = current;
    lastLeft = currentLeft;
    lastRight = currentRight;

    // Whole vectors past the shortest wing read a few samples and taps beyond it (their
    // products are masked off). The history and the slots' free floats leave room for that;
    // where they would not, filterOne makes the outputs.
    const bool inside = r.maxLeft - r.minLeft <= 1 && r.maxRight - r.minRight <= 1
                        && i0[0] + 1 >= roundUpFour (r.maxLeft)
                        && i0[Lanes - 1] + roundUpFour (r.maxRight) < channelCapacity;
    if (! inside)
        return 0;
    for (int j = 0; j < Lanes; ++j)
        r.taps[j] = v[j] + r.left[j];
    for (int c = 0; c < channels; ++c)
    {
        const float* const x = buffer + static_cast<std::size_t> (c) * static_cast<std::size_t> (channelCapacity);
        for (int j = 0; j < Lanes; ++j)
            r.samples[j] = x + i0[j] + 1;
        alignas (16) float sum[Lanes];
        sumLanes<Lanes / 4> (r, sum);
        if (channels == 1)
        {
            // The same roundings as below: the sums widen exactly, the products round to double
            // and then to float.
            const __m128d g = _mm_set1_pd (gain);
            for (int j = 0; j < Lanes; j += 4)
            {
                const __m128 s = _mm_load_ps (sum + j);
                const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (s), g));
                const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (s, s)), g));
                _mm_storeu_ps (output + j, _mm_movelh_ps (low, high));
            }
            continue;
        }
        for (int j = 0; j < Lanes; ++j)
            output[static_cast<std::size_t> (j) * static_cast<std::size_t> (channels) + static_cast<std::size_t> (c)]
                = static_cast<float> (sum[j] * gain);
    }
    time = t[Lanes - 1] + step;
    return Lanes;
}

template <>
int CResampleImpl<std::int16_t>::filterFours (std::int16_t*, double, int, double, double)
{
    return 0;
}

template <>
std::int16_t CResampleImpl<std::int16_t>::filterOne (const std::int16_t* x, double t, int dh, double gain) const
{
    const int i0 = static_cast<int> (std::floor (t));
    const auto phi = static_cast<std::int64_t> ((t - i0) * kFractionOne);
    const std::int64_t leftEnd = 128 * static_cast<std::int64_t> (tableLength);
    const std::int64_t rightEnd = 128 * static_cast<std::int64_t> (tableLength - 1);
    std::int64_t acc = 0;
    auto tap = [&] (std::int64_t pos, std::int16_t sample)
    {
        const auto idx = static_cast<int> (pos >> 7);
        const std::int32_t v = table[idx] + ((difference[idx] * static_cast<std::int32_t> (pos & 127)) >> 7);
        return (v * static_cast<std::int32_t> (sample)) >> 8;
    };
    std::int64_t p = (phi * dh) >> kFractionBits;
    for (int k = 0; p < leftEnd; ++k, p += dh)
        acc += tap (p, x[i0 - k]);
    p = phi == 0 ? dh : (((kFractionOne - phi) * dh) >> kFractionBits);
    for (int k = 0; p < rightEnd; ++k, p += dh)
        acc += tap (p, x[i0 + 1 + k]);
    // Table entries carry 32767 for 1; the products lost 8 bits.
    const double value = static_cast<double> (acc) * (256.0 / 32767.0) * gain;
    return static_cast<std::int16_t> (std::clamp (std::lround (value), -32768L, 32767L));
}

template <typename Sample>
int CResampleImpl<Sample>::processPiece (const Sample* input, Sample* output, double factor, int n)
{
    const int wanted = wantedHistory (quality, factor);
    if (wanted > historyLength)
        growHistory (wanted);
    firstCall = false;

    if (channels == 1)
        std::memcpy (buffer + fill, input, static_cast<std::size_t> (n) * sizeof (Sample));
    else
        for (int c = 0; c < channels; ++c)
        {
            Sample* x = buffer + static_cast<std::size_t> (c) * static_cast<std::size_t> (channelCapacity) + fill;
            for (int k = 0; k < n; ++k)
                x[k] = input[static_cast<std::size_t> (k) * static_cast<std::size_t> (channels) + static_cast<std::size_t> (c)];
        }
    fill += n;
    takenIn += n;

    const double step = 1.0 / factor;
    const int dh = static_cast<int> (std::floor (128.0 * std::min (256.0, 256.0 * factor) + 0.5));
    const double gain = factor < 1.0 ? 0.99 * factor : 0.99;
    // An output needs historyLength samples on its right.
    const double limit = fill - historyLength;
    int produced = filterFours (output, step, dh, gain, limit);
    for (; time < limit; time += step, ++produced)
        for (int c = 0; c < channels; ++c)
            output[static_cast<std::size_t> (produced) * static_cast<std::size_t> (channels) + static_cast<std::size_t> (c)]
                = filterOne (buffer + static_cast<std::size_t> (c) * static_cast<std::size_t> (channelCapacity), time, dh, gain);

    // Keep historyLength samples left of the next output time.
    const int consumed = static_cast<int> (std::floor (time)) - historyLength;
    if (consumed > 0)
    {
        for (int c = 0; c < channels; ++c)
        {
            Sample* x = buffer + static_cast<std::size_t> (c) * static_cast<std::size_t> (channelCapacity);
            std::memmove (x, x + consumed, static_cast<std::size_t> (fill - consumed) * sizeof (Sample));
        }
        fill -= consumed;
        time -= consumed;
    }
    return produced;
}

template <typename Sample>
int CResampleImpl<Sample>::process (const void* input, void* output, double inputRate, double outputRate,
                                    int channelCount, int n)
{
    if (input == nullptr || output == nullptr || n < 1 || buffer == nullptr || channelCount != channels)
        return 0;
    if (! (inputRate > 0.0) || ! (outputRate > 0.0) || ! std::isfinite (inputRate) || ! std::isfinite (outputRate))
        return 0;
    const double factor = outputRate / inputRate;
    if (factor < 1.0 / kMaxStretch || factor > kMaxStretch)
        return 0;

    const auto* in = static_cast<const Sample*> (input);
    auto* out = static_cast<Sample*> (output);
    const int wanted = wantedHistory (quality, factor);
    auto pieceRoom = [&] { return channelCapacity - fill - std::max (0, wanted - historyLength); };

    // Each piece's input is copied into the history before its output is written, so one
    // piece converts in place safely. With several pieces, upsampling in place would
    // overwrite input that later pieces still need: that rare case works from a copy.
    std::vector<Sample> staged;
    if (static_cast<const void*> (in) == static_cast<void*> (out) && factor > 1.0 && n > std::min (maxBlock, pieceRoom()))
    {
        staged.assign (in, in + static_cast<std::size_t> (n) * static_cast<std::size_t> (channels));
        in = staged.data();
    }

    int total = 0;
    int done = 0;
    while (done < n)
    {
        const int piece = std::min ({ n - done, maxBlock, pieceRoom() });
        if (piece < 1)
            break;
        total += processPiece (in + static_cast<std::size_t> (done) * static_cast<std::size_t> (channels),
                               out + static_cast<std::size_t> (total) * static_cast<std::size_t> (channels), factor, piece);
        done += piece;
    }
    return total;
}

template class CResampleImpl<float>;
template class CResampleImpl<std::int16_t>;

