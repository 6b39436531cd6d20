#include "dsp/analysis/CPTAnalysisNew.h"

#include "dsp/analysis/CtvrfFFT_If.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

namespace
{
constexpr float kFloor = 1e-25f;
constexpr double kPi = 3.14159265358979323846;

} // namespace

int CPTAnalysisNew::create (CPTAnalysisNew** out, float sampleRate, int fftSize, int windowLength)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = nullptr;
    const bool powerOfTwo = fftSize > 0 && (fftSize & (fftSize - 1)) == 0;
    if (! (sampleRate > 0.0f) || ! powerOfTwo || fftSize < 256 || windowLength < 2 || windowLength > fftSize)
        return tvrfErrBadArgument;
    auto* made = new CPTAnalysisNew (sampleRate, fftSize, windowLength);
    if (made == nullptr)
        return tvrfErrOutOfMemory;
    if (const int status = made->build())
    {
        delete made;
        return status;
    }
    *out = made;
    return tvrfOk;
}

int CPTAnalysisNew::destroy (CPTAnalysisNew** analysis)
{
    if (analysis == nullptr || *analysis == nullptr)
        return tvrfErrBadArgument;
    delete *analysis;
    *analysis = nullptr;
    return tvrfOk;
}

CPTAnalysisNew::CPTAnalysisNew (float rate, int n, int w)
    : sampleRate (rate), fftSize (n), windowLength (w),
      octaveBin (n * 44 / 8192), sumBin (n * 28 / 8192),
      bin25Hz (static_cast<int> (std::floor (n * 25.0 / rate)))
{
}

CPTAnalysisNew::~CPTAnalysisNew()
{
    if (spectrumFft != nullptr)
        CtvrfFFT_If::destroyOwn (&spectrumFft);
    if (correlationFft != nullptr)
        CtvrfFFT_If::destroyOwn (&correlationFft);
    if (correlationForwardFft != nullptr)
        CtvrfFFT_If::destroyOwn (&correlationForwardFft);
    tvrfFreeAndClear (&hann);
    tvrfFreeAndClear (&spectrum);
    tvrfFreeAndClear (&product);
    tvrfFreeAndClear (&sum);
    tvrfFreeAndClear (&combined);
    tvrfFreeAndClear (&harmonicCount);
    delete[] thirdBin;
    delete[] twoThirdsBin;
}

int CPTAnalysisNew::build()
{
    // A window length the transform object takes as its own lets it keep the zero padding
    // between frames instead of having it cleared for every frame.
    paddedSpectrum = windowLength >= 4 && (windowLength & (windowLength - 1)) == 0;
    if (const int status = paddedSpectrum ? tvrfCreateFFT (&spectrumFft, windowLength, fftSize / windowLength, 0)
                                          : tvrfCreateFFT (&spectrumFft, fftSize, 1, 0))
        return status;
    // The correlation's input is zero from N/2 on: a padded object's forward skips work on the
    // zeros. The inverse stays with an unpadded one, which writes the whole signal in place.
    if (const int status = tvrfCreateFFT (&correlationForwardFft, fftSize / 2, 2, 0))
        return status;
    if (const int status = tvrfCreateFFT (&correlationFft, fftSize, 1, 0))
        return status;
    hann = tvrfAllocFloats (windowLength);
    spectrum = tvrfAllocFloats (fftSize);
    product = tvrfAllocFloats (fftSize / 2);
    sum = tvrfAllocFloats (fftSize);
    combined = tvrfAllocFloats (fftSize);
    harmonicCount = tvrfAllocFloats (fftSize / 2);
    thirdBin = new (std::nothrow) int[static_cast<std::size_t> (fftSize / 2)];
    twoThirdsBin = new (std::nothrow) int[static_cast<std::size_t> (fftSize / 2)];
    if (hann == nullptr || spectrum == nullptr || product == nullptr || sum == nullptr || combined == nullptr
        || harmonicCount == nullptr || thirdBin == nullptr || twoThirdsBin == nullptr)
        return tvrfErrOutOfMemory;
    harmonicCount[0] = 0.0f;
    for (int i = 0; i < fftSize / 2; ++i)
    {
        if (i > 0)
            harmonicCount[i] = static_cast<float> (std::min (9, (fftSize - 1) / i));
        thirdBin[i] = static_cast<int> (0.3333f * static_cast<float> (i));
        twoThirdsBin[i] = static_cast<int> (0.6666f * static_cast<float> (i));
    }
    for (int j = 0; j < windowLength; ++j)
        hann[j] = static_cast<float> ((1.0 - std::cos (2.0 * kPi * j / (windowLength - 1))) / 2.0);
    reset();
    return tvrfOk;
}

void CPTAnalysisNew::reset()
{
    productCandidate = sumCandidate = 0;
    harmonicity = peakSpread = 0.0f;
    level = previousLevel = levelChange = 0.0f;
    voicingThreshold = 0.0f;
    octaveFlag = false;
    beforeLast = lastVoicedPrevious = 0.0f;
    std::fill (std::begin (history), std::end (history), 0.0f);
}

float CPTAnalysisNew::refinePeak (int a) const
{
    // The vertex of the parabola through bins a-1, a, a+1, found in steps of 1/30 bin.
    const int half = fftSize / 2;
    if (a + 1 >= half)
        return static_cast<float> (a);
    const float y0 = spectrum[a - 1], y1 = spectrum[a], y2 = spectrum[a + 1];
    const float slope = -1.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float curve = 0.5f * y0 - y1 + 0.5f * y2;
    auto at = [&] (int k)
    {
        const float s = static_cast<float> (k) / 30.0f;
        return y0 + s * slope + s * s * curve;
    };
    float offset = 0.0f;
    float previous = at (0);
    for (int k = 1; k <= 60; ++k)
    {
        const float value = at (k);
        if (value < previous)
        {
            offset = static_cast<float> (k - 1) / 30.0f;
            break;
        }
        previous = value;
    }
    return static_cast<float> (a - 1) + offset;
}

void CPTAnalysisNew::findSumCandidate()
{
    // Reads the combined array as the product step leaves it, zero from N/2 on.
    const int n = fftSize, half = n / 2;
    tvrfZero (combined + half, half);
    const float* const s = combined;
    // Bin i sums its first b = min (9, (n - 1) / i) harmonics, k = 1 first. The bins go
    // through in chunks, harmonic by harmonic, with the stride a constant so that the
    // compiler divides several bins at a time; each bin still adds its terms in order.
    const int sumEnd = std::min (half, static_cast<int> (std::floor (n * 4000.0 / sampleRate)));
    const int sumStart = std::max (sumBin, 1);
    constexpr int kChunk = 256;
    float correction[kChunk];
    for (int from = sumStart; from < sumEnd; from += kChunk)
    {
        const int count = std::min (kChunk, sumEnd - from);
        float* const t = sum + from;
        std::fill (t, t + count, 0.0f);
        auto addHarmonic = [&] (auto harmonic)
        {
            constexpr int k = decltype (harmonic)::value;
            constexpr float weight = 30.0f + static_cast<float> (k);
            // Only bins with k * i <= n - 1 take this harmonic.
            const int last = std::min (count, (n - 1) / k - from + 1);
            if (last <= 0)
                return;
            const float* const at = s + k * from;
            for (int j = 0; j < last; ++j)
                t[j] += at[k * j] * 31.0f / weight;
        };
        addHarmonic (std::integral_constant<int, 1> {});
        addHarmonic (std::integral_constant<int, 2> {});
        addHarmonic (std::integral_constant<int, 3> {});
        addHarmonic (std::integral_constant<int, 4> {});
        addHarmonic (std::integral_constant<int, 5> {});
        addHarmonic (std::integral_constant<int, 6> {});
        addHarmonic (std::integral_constant<int, 7> {});
        addHarmonic (std::integral_constant<int, 8> {});
        addHarmonic (std::integral_constant<int, 9> {});
        for (int j = 0; j < count; ++j)
        {
            const int i = from + j;
            correction[j] = 0.25f * s[i / 2] + 0.1f * s[twoThirdsBin[i]] + 0.1f * s[thirdBin[i]];
        }
        for (int j = 0; j < count; ++j)
            t[j] = (t[j] - correction[j]) / harmonicCount[from + j];
    }
    // The first bin of the largest sum.
    sumCandidate = sumBin;
    if (sumStart < sumEnd)
    {
        float bestSum = 0.0f;
        tvrfMaxIndex (sum + sumStart, &bestSum, &sumCandidate, sumEnd - sumStart);
        sumCandidate += sumStart;
    }
}

float CPTAnalysisNew::peakSpreadAt (int a) const
{
    const int half = fftSize / 2;
    // Width: where the product falls below a quarter of its value at a, on either side.
    const float peakValue = product[a];
    const float quarter = peakValue / 4.0f;
    int down = a;
    while (down > 0 && ! (product[down] < quarter))
        --down;
    int up = a;
    while (up < half && ! (product[up] < quarter))
        ++up;
    float spread = static_cast<float> (up - down) / std::max (static_cast<float> (a) / 8.0f, static_cast<float> (bin25Hz));

    // Sharpness: the peak against the geometric mean of its neighbourhood, in logs so
    // that 36 small factors do not underflow. A zero factor makes the ratio infinite.
    const int from = std::max (1, a - bin25Hz);
    const int to = std::min (half, a + bin25Hz);
    const int count = to - from;
    if (count > 0)
    {
        bool zeroTerm = false;
        double logSum = 0.0;
        for (int j = from; j < to; ++j)
        {
            if (! (product[j] > 0.0f))
            {
                zeroTerm = true;
                break;
            }
            logSum += std::log (static_cast<double> (product[j]));
        }
        if (! zeroTerm)
        {
            double ratio = 0.0;
            if (peakValue > 0.0f)
            {
                const double logG = std::log (static_cast<double> (peakValue));
                ratio = std::exp (logG - (logSum - logG) / count);
            }
            spread += 2.0f - static_cast<float> (std::min (ratio, 2.0));
        }
    }
    return spread;
}

float CPTAnalysisNew::harmonicityAt (int a) const
{
    const int n = fftSize, half = n / 2;
    // No harmonic lies below N/4.
    if (a >= n / 4)
        return 0.0f;
    const float* const magnitude = spectrum;
    double atHarmonics = 0.0;
    int harmonics = 0;
    for (int k = a; k < n / 4; k += a, ++harmonics)
        atHarmonics += magnitude[k];
    double all = 0.0;
    tvrfSumDoubleLanes (magnitude + a, &all, half - a);
    const double meanAll = all / (half - a);
    return meanAll > 0.0 ? static_cast<float> ((atHarmonics / harmonics) / meanAll) : 0.0f;
}

void CPTAnalysisNew::analyse (float* x, PitchTrackResult& result)
{
    const int n = fftSize, half = n / 2, w = windowLength;
    const float lastReported = result.frequency;
    const float binHz = sampleRate / static_cast<float> (n);

    // 1. Level (only samples above the floor count with their square).
    // Summed in double through the toolkit's eight running sums.
    double squares = 0.0;
    tvrfSumSquaresAboveDoubleLanes (x, 1e-24f, 1e-24, &squares, w);
    level = static_cast<float> (std::sqrt (squares / w));
    levelChange = (level - previousLevel) / (level + 1e-32f);
    previousLevel = level;

    // 2. Magnitude spectrum of the Hann-windowed frame.
    tvrfMultiply (x, hann, w);
    if (paddedSpectrum)
    {
        spectrumFft->forward (spectrum, x);
    }
    else
    {
        std::memcpy (spectrum, x, static_cast<std::size_t> (w) * sizeof (float));
        if (n > w)
            tvrfZero (spectrum + w, n - w);
        spectrumFft->forward (spectrum, spectrum);
    }
    tvrfMagnitudeSpectrum (spectrum, spectrum, half);
    float* const magnitude = spectrum;

    // 3. Keep the low peaks with their neighbourhoods, everything above 200 Hz.
    // Everything from top - 4 to half is copied below; below that the kept peaks start from
    // zero, and the padded transform clears the upper half itself.
    const int top = static_cast<int> (std::floor (n * 200.0 / sampleRate));
    const int copiedFrom = std::min (half, std::max (0, top - 4));
    tvrfZero (combined, copiedFrom);
    const int low = std::max (bin25Hz, 6);
    for (int k = 0; k < low; ++k)
        magnitude[k] = kFloor;
    for (int i = low; i < top && i + 4 < half; ++i)
        if (magnitude[i] > magnitude[i - 1] && ! (magnitude[i] < magnitude[i + 1]))
            std::memcpy (combined + i - 4, magnitude + i - 4, 9 * sizeof (float));
    // The toolkit's copy runs at the processor's level; a loop here runs at this file's.
    if (copiedFrom < half)
        tvrfCopy (combined + copiedFrom, magnitude + copiedFrom, half - copiedFrom);

    // 4. Autocorrelation over frequency: the power spectrum of the kept magnitudes, back.
    correlationForwardFft->forward (combined, combined);
    // Squared and packed in one pass: real parts only, the top bin 0.
    tvrfMagnitudeSpectrum (sum, combined, half);
    tvrfSquareToComplex (combined, sum, half);
    correlationFft->inverse (combined, combined);

    // 5. Normalise both and mix a quarter of the spectrum in. The floors keep digital
    // silence from dividing zero by zero.
    // The largest values come from the toolkit's vector scan: the same value as a loop finds.
    auto largestAbove = [half] (const float* x, float floor)
    {
        float largest = floor;
        if (half > 1)
            tvrfMaxIndex (x + 1, &largest, nullptr, half - 1);
        return std::max (floor, largest);
    };
    // The magnitudes are scaled in the same pass that mixes them in.
    const float maxMagnitude = largestAbove (magnitude, kFloor);
    const float maxCombined = largestAbove (combined, kFloor);
    tvrfScaleMix (combined, magnitude, 1.0f / maxMagnitude, 0.25f, maxCombined, half);

    // 6. Nothing below the first dip (or 25 Hz) is a candidate.
    int firstMinimum = 0;
    if (n >= 16)
        for (int i = 1; i < n / 8; ++i)
            if (combined[i] < combined[i - 1] && combined[i] < combined[i + 1])
            {
                firstMinimum = i;
                break;
            }
    // The upper half is cleared only when the harmonic sum, the one reader past N/2, runs.
    tvrfZero (combined, std::max (bin25Hz, firstMinimum));
    const float* const s = combined;

    // 7. Harmonic product candidate. Bins whose second or third harmonic lies beyond the
    // spectrum take the floor alone for it.
    tvrfHarmonicProduct (product, s, 0.15f, half);
    float best = 0.0f;
    tvrfMaxIndex (product, &best, &productCandidate, half);

    // 8. The harmonic sum candidate is only read by the octave check below, which most
    // frames never reach: it is worked out there, when asked for.

    // 9. Octave check against the last two reported frequencies.
    int a = productCandidate;
    if (beforeLast > 0.0f && history[0] > 0.0f)
    {
        if (static_cast<float> (a) * binHz > 0.9f * (beforeLast + history[0]) || octaveFlag)
        {
            octaveFlag = false;
            findSumCandidate();
            if (sumCandidate > octaveBin && std::abs (a - 2 * sumCandidate) <= 0.3f * static_cast<float> (a))
            {
                a = sumCandidate;
                octaveFlag = true;
            }
        }
        else
        {
            octaveFlag = false;
        }
    }

    // 10.-11. Width and sharpness of the product peak.
    float spread = peakSpreadAt (a);
    peakSpread = spread;

    // 12. Harmonicity: energy at the harmonics against the mean above the fundamental.
    float candidateHz = static_cast<float> (a) * binHz;
    float t = 1.0f;
    const bool plausible = spread <= 1.0f
                           || (0.75f * beforeLast <= candidateHz && beforeLast >= 0.75f * candidateHz)
                           || beforeLast <= 0.0f;
    const bool measured = a >= 1 && plausible && ! (level * level <= 1e-7f);
    if (measured)
        t = harmonicityAt (a);
    harmonicity = t;

    // 13. Voicing.
    auto unvoicedAt = [this] (float db, float hz)
    { return (db < 3.5f && hz < 160.0f) || (db < voicingThreshold && hz >= 160.0f); };
    float voicing = 10.0f * std::log10 (t);
    bool unvoiced = unvoicedAt (voicing, candidateHz);

    // A tone of odd harmonics only (a square wave, a low clarinet) has its partials 2·F0
    // apart, so its product peak sits an octave up, where the missing even harmonics read as
    // no harmonicity at all; without voiced frames behind it the octave check above never
    // runs. Before such a frame is called unvoiced, the strongest bin within two of half the
    // candidate gets the same test, and is taken when it passes.
    if (unvoiced && measured && a < n / 4)
    {
        int lower = a / 2;
        for (int k = std::max (1, a / 2 - 2); k <= a / 2 + 2; ++k)
            if (spectrum[k] > spectrum[lower])
                lower = k;
        if (lower > octaveBin)
        {
            const float lowerT = harmonicityAt (lower);
            const float lowerVoicing = 10.0f * std::log10 (lowerT);
            const float lowerHz = static_cast<float> (lower) * binHz;
            if (! unvoicedAt (lowerVoicing, lowerHz))
            {
                a = lower;
                candidateHz = lowerHz;
                t = harmonicity = lowerT;
                voicing = lowerVoicing;
                unvoiced = false;
                peakSpread = peakSpreadAt (a);
            }
        }
    }

    // 14. Frequency and history.
    if (unvoiced)
    {
        if (std::abs (candidateHz - lastReported) > 0.2f * lastReported)
            a = static_cast<int> (std::lround (history[5] / binHz));
        beforeLast = lastReported;
        voicing = 0.0f;
    }
    else
    {
        for (int k = 9; k > 0; --k)
            history[k] = history[k - 1];
        history[0] = lastVoicedPrevious;
        lastVoicedPrevious = lastReported;
        beforeLast = lastReported;
    }
    // A peak below bin 1 (silence, an empty history) has no neighbour to refine with.
    const float frequency = a >= 1 && a < half ? refinePeak (a) * binHz : 0.0f;

    // 15.
    result.frequency = frequency;
    result.voicing = voicing;
    result.level = level;
    result.levelChange = levelChange;
    result.peakSpread = peakSpread;
}
