#include "dsp/analysis/CResampleImpl.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <xmmintrin.h>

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
        tapsStride = 2 * (128 * tableLength / dh + 2);
        taps.assign (static_cast<std::size_t> (kTapSlots) * static_cast<std::size_t> (tapsStride), 0.0f);
        tapCounts.assign (2 * kTapSlots, 0);
        tapPhases.assign (kTapSlots, -1);
        tapsStep = dh;
        lastPhase = -1;
    }
    // A few hundred phases recur for a rate ratio of small whole numbers; others only cost
    // working the taps out again.
    const auto slot = static_cast<std::size_t> ((static_cast<std::uint64_t> (phi) * 0x9E3779B97F4A7C15ull) >> 55);
    float* const at = taps.data() + slot * static_cast<std::size_t> (tapsStride);
    int* const counts = tapCounts.data() + 2 * slot;
    lastPhase = phi;
    lastTaps = at;
    if (tapPhases[slot] == phi)
    {
        left = lastLeft = counts[0];
        right = lastRight = counts[1];
        return at;
    }
    // The same taps as the filter works out, in the order it uses them.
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
        sum += v[k] * x[i0 - k];
    v += left;
    for (int k = 0; k < right; ++k)
        sum += v[k] * x[i0 + 1 + k];
    return static_cast<float> (sum * gain);
}

template <>
int CResampleImpl<float>::filterFours (float* output, double step, int dh, double gain, double limit)
{
    // Each sum waits on its own last addition; four independent ones keep the adder busy.
    // Every sum still adds its products in filterOne's order.
    int produced = 0;
    for (;;)
    {
        double t[4];
        t[0] = time;
        for (int j = 1; j < 4; ++j)
            t[j] = t[j - 1] + step;
        if (! (t[3] < limit))
            break;
        int i0[4], left[4], right[4];
        const float* v[4];
        int copied = 0;  // lanes before this one read their own copies of their taps
        for (int j = 0; j < 4; ++j)
        {
            i0[j] = static_cast<int> (std::floor (t[j]));
            const auto phi = static_cast<std::int64_t> ((t[j] - i0[j]) * kFractionOne);
            left[j] = lastLeft;
            right[j] = lastRight;
            if (phi == lastPhase && dh == tapsStep)
            {
                v[j] = lastTaps;
                continue;
            }
            // Looking up this phase may take over the slot the earlier lanes' taps sit in: they
            // keep copies. A whole-number rate ratio never gets here, and copies nothing.
            const auto need = static_cast<std::size_t> (4 * tapsStride);
            if (copied < j && laneTaps.size() < need)
                laneTaps.resize (need);
            for (; copied < j; ++copied)
            {
                float* const copy = laneTaps.data() + static_cast<std::size_t> (copied) * static_cast<std::size_t> (tapsStride);
                std::copy (v[copied], v[copied] + left[copied] + right[copied], copy);
                v[copied] = copy;
            }
            copied = j;
            v[j] = tapsFor (phi, dh, left[j], right[j]);
        }
        const int minLeft = std::min (std::min (left[0], left[1]), std::min (left[2], left[3]));
        const int minRight = std::min (std::min (right[0], right[1]), std::min (right[2], right[3]));
        for (int c = 0; c < channels; ++c)
        {
            const float* const x = buffer + static_cast<std::size_t> (c) * static_cast<std::size_t> (channelCapacity);
            // Four taps of every sum at a time: the rows of samples and of taps are turned so
            // that one vector addition takes the next product of each of the four sums.
            __m128 acc = _mm_setzero_ps();
            int k = 0;
            for (; k + 4 <= minLeft; k += 4)
            {
                // Samples run backwards on the left: row j holds steps k + 3 down to k.
                __m128 s0 = _mm_loadu_ps (x + i0[0] - k - 3), s1 = _mm_loadu_ps (x + i0[1] - k - 3);
                __m128 s2 = _mm_loadu_ps (x + i0[2] - k - 3), s3 = _mm_loadu_ps (x + i0[3] - k - 3);
                _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
                __m128 w0 = _mm_loadu_ps (v[0] + k), w1 = _mm_loadu_ps (v[1] + k);
                __m128 w2 = _mm_loadu_ps (v[2] + k), w3 = _mm_loadu_ps (v[3] + k);
                _MM_TRANSPOSE4_PS (w0, w1, w2, w3);
                acc = _mm_add_ps (acc, _mm_mul_ps (w0, s3));
                acc = _mm_add_ps (acc, _mm_mul_ps (w1, s2));
                acc = _mm_add_ps (acc, _mm_mul_ps (w2, s1));
                acc = _mm_add_ps (acc, _mm_mul_ps (w3, s0));
            }
            float sum[4];
            _mm_storeu_ps (sum, acc);
            for (; k < minLeft; ++k)
                for (int j = 0; j < 4; ++j)
                    sum[j] += v[j][k] * x[i0[j] - k];
            for (int j = 0; j < 4; ++j)
                for (k = minLeft; k < left[j]; ++k)
                    sum[j] += v[j][k] * x[i0[j] - k];
            acc = _mm_loadu_ps (sum);
            for (k = 0; k + 4 <= minRight; k += 4)
            {
                __m128 s0 = _mm_loadu_ps (x + i0[0] + 1 + k), s1 = _mm_loadu_ps (x + i0[1] + 1 + k);
                __m128 s2 = _mm_loadu_ps (x + i0[2] + 1 + k), s3 = _mm_loadu_ps (x + i0[3] + 1 + k);
                _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
                __m128 w0 = _mm_loadu_ps (v[0] + left[0] + k), w1 = _mm_loadu_ps (v[1] + left[1] + k);
                __m128 w2 = _mm_loadu_ps (v[2] + left[2] + k), w3 = _mm_loadu_ps (v[3] + left[3] + k);
                _MM_TRANSPOSE4_PS (w0, w1, w2, w3);
                acc = _mm_add_ps (acc, _mm_mul_ps (w0, s0));
                acc = _mm_add_ps (acc, _mm_mul_ps (w1, s1));
                acc = _mm_add_ps (acc, _mm_mul_ps (w2, s2));
                acc = _mm_add_ps (acc, _mm_mul_ps (w3, s3));
            }
            _mm_storeu_ps (sum, acc);
            for (; k < minRight; ++k)
                for (int j = 0; j < 4; ++j)
                    sum[j] += v[j][left[j] + k] * x[i0[j] + 1 + k];
            for (int j = 0; j < 4; ++j)
                for (int k = minRight; k < right[j]; ++k)
                    sum[j] += v[j][left[j] + k] * x[i0[j] + 1 + k];
            for (int j = 0; j < 4; ++j)
                output[static_cast<std::size_t> (produced + j) * static_cast<std::size_t> (channels) + static_cast<std::size_t> (c)]
                    = static_cast<float> (sum[j] * gain);
        }
        produced += 4;
        time = t[3] + step;
    }
    return produced;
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

