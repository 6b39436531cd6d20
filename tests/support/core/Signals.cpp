/*
 * Builds test signals as plain float vectors: single tones (harmonic, odd-harmonic, legato) are
 * computed sample by sample, and the note renderers lay tones from midiToHz at each note's start
 * with raised-cosine edges, adding overlapping samples and dropping any past the end. scaleNotes
 * only produces the note list that noteSequence and oddHarmonicNotes render.
 */
#include "support/core/Signals.h"

#include <algorithm>
#include <cmath>

namespace testsupport
{

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

std::vector<float> harmonicTone (const ToneSpec& spec, double sampleRate, std::int64_t numSamples)
{
    std::vector<float> out (static_cast<std::size_t> (std::max<std::int64_t> (0, numSamples)));
    double phase = 0.0;
    // Divides by the sum of 1/k so that the partials at their common peak reach the amplitude;
    // with 8 harmonics norm is about 2.718.
    double norm = 0.0;
    for (int k = 1; k <= spec.harmonics; ++k)
        norm += 1.0 / k;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        double f = spec.frequencyHz;
        // Scales the pitch by 2^(cents/1200 · sin); at the vibrato peak, 50 cents multiplies f by
        // 2^(1/24), about 1.029.
        if (spec.vibratoCents != 0.0 && spec.vibratoHz > 0.0)
            f *= std::pow (2.0, spec.vibratoCents / 1200.0 * std::sin (kTwoPi * spec.vibratoHz * t));
        double v = 0.0;
        for (int k = 1; k <= spec.harmonics; ++k)
            if (f * k < sampleRate * 0.5)
                v += std::sin (phase * k) / k;
        out[i] = static_cast<float> (spec.amplitude * v / norm);
        // The phase accumulates from the current f rather than being recomputed from t, so vibrato
        // bends the pitch without phase jumps; fmod keeps it small so precision holds on long
        // tones.
        phase = std::fmod (phase + kTwoPi * f / sampleRate, kTwoPi);
    }
    return out;
}

std::vector<float> oddHarmonicTone (double frequencyHz, double amplitude, double sampleRate, std::int64_t numSamples,
                                    double topHz)
{
    std::vector<float> out (static_cast<std::size_t> (std::max<std::int64_t> (0, numSamples)));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // The phase comes straight from the sample index, so the tone is exact at a fixed pitch
        // but takes no pitch changes.
        const double phase = kTwoPi * frequencyHz * static_cast<double> (i) / sampleRate;
        double v = 0.0;
        // Odd harmonics while h·f ≤ topHz: at 440 Hz and 3500 Hz that is h = 1, 3, 5, 7, since
        // 9·440 = 3960. Nothing normalizes the sum, so peaks can exceed the amplitude.
        for (int h = 1; h * frequencyHz <= topHz; h += 2)
            v += std::sin (phase * h) / h;
        out[i] = static_cast<float> (amplitude * v);
    }
    return out;
}

std::vector<float> oddHarmonicNotes (const std::vector<NoteSpec>& notes, double sampleRate, double totalSeconds)
{
    std::vector<float> out (static_cast<std::size_t> (totalSeconds * sampleRate), 0.0f);
    // 441 samples at 44.1 kHz; edge is the distance to the nearer end of the note, so both ends
    // fade in or out over it.
    const double ramp = 0.01 * sampleRate;
    for (const auto& n : notes)
    {
        const auto start = static_cast<std::size_t> (n.startSeconds * sampleRate);
        const auto tone = oddHarmonicTone (midiToHz (n.midiPitch), n.amplitude, sampleRate,
                                           static_cast<std::int64_t> (n.lengthSeconds * sampleRate));
        for (std::size_t i = 0; i < tone.size() && start + i < out.size(); ++i)
        {
            const double edge = static_cast<double> (std::min (i, tone.size() - 1 - i));
            const double gain = edge < ramp ? 0.5 - 0.5 * std::cos (kTwoPi * 0.5 * edge / ramp) : 1.0;
            out[start + i] += static_cast<float> (gain * tone[i]);
        }
    }
    return out;
}

std::vector<float> legatoLine (const std::vector<int>& pitches, double noteSeconds, double startSeconds,
                               double sampleRate)
{
    const double endSeconds = startSeconds + noteSeconds * static_cast<double> (pitches.size());
    // Adds 0.3 s after the last note; with no pitches end equals first and the loop never runs, so
    // pitches.size() - 1 is never used.
    std::vector<float> out (static_cast<std::size_t> ((endSeconds + 0.3) * sampleRate), 0.0f);
    double phase = 0.0;
    const auto first = static_cast<std::size_t> (startSeconds * sampleRate);
    const auto end = static_cast<std::size_t> (endSeconds * sampleRate);
    for (std::size_t i = first; i < end; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        // The index is clamped so rounding at the very end stays on the last note; the phase
        // carries across note changes, making the steps legato.
        const auto note = std::min (pitches.size() - 1, static_cast<std::size_t> ((t - startSeconds) / noteSeconds));
        phase += kTwoPi * midiToHz (pitches[note]) / sampleRate;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin (h * phase) / h;
        // The smallest of 1, a 10 ms fade-in and a 20 ms fade-out; only the ends of the whole line
        // fade.
        const double gain = std::min ({ 1.0, (t - startSeconds) / 0.01, (endSeconds - t) / 0.02 });
        // Truncation toward zero puts every sample on a 16-bit step of 1/32768.
        out[i] = static_cast<float> (std::trunc (0.2 * gain * v * 32767.0) / 32768.0);
    }
    return out;
}

double midiToHz (double midiPitch, double referenceHz)
{
    // Equal temperament around MIDI 69 as A4: pitch 60 gives 440 · 2^(-9/12), about 261.63 Hz.
    return referenceHz * std::pow (2.0, (midiPitch - 69.0) / 12.0);
}

std::vector<float> noteSequence (const std::vector<NoteSpec>& notes, double sampleRate,
                                 double totalSeconds, int harmonics, double referenceHz)
{
    std::vector<float> out (static_cast<std::size_t> (std::llround (totalSeconds * sampleRate)), 0.0f);
    // 220 samples at 44.1 kHz (220.5 truncated).
    const auto ramp = static_cast<std::int64_t> (0.005 * sampleRate);
    for (const auto& n : notes)
    {
        const auto start = static_cast<std::int64_t> (std::llround (n.startSeconds * sampleRate));
        const auto len = static_cast<std::int64_t> (std::llround (n.lengthSeconds * sampleRate));
        ToneSpec spec;
        spec.frequencyHz = midiToHz (n.midiPitch, referenceHz);
        spec.amplitude = n.amplitude;
        spec.harmonics = harmonics;
        const auto tone = harmonicTone (spec, sampleRate, len);
        for (std::int64_t i = 0; i < len; ++i)
        {
            const auto at = start + i;
            // Samples before 0, from a negative start, or past the output are skipped, not clipped
            // into range.
            if (at < 0 || at >= static_cast<std::int64_t> (out.size()))
                continue;
            double g = 1.0;
            // The attack test runs first, so a note shorter than two ramps gets a full attack and
            // only a partial release.
            if (i < ramp)
                g = 0.5 - 0.5 * std::cos (kTwoPi * 0.5 * static_cast<double> (i) / ramp);
            else if (len - 1 - i < ramp)
                g = 0.5 - 0.5 * std::cos (kTwoPi * 0.5 * static_cast<double> (len - 1 - i) / ramp);
            out[static_cast<std::size_t> (at)] += static_cast<float> (g * tone[static_cast<std::size_t> (i)]);
        }
    }
    return out;
}

std::vector<NoteSpec> scaleNotes (const std::vector<int>& pitches, double noteSeconds,
                                  double gapSeconds, double startSeconds, double amplitude)
{
    std::vector<NoteSpec> notes;
    double t = startSeconds;
    for (int p : pitches)
    {
        notes.push_back ({ static_cast<double> (p), t, noteSeconds, amplitude });
        // Each start is noteSeconds + gapSeconds after the last: with 0.45 and 0.05 from 0.2,
        // notes start at 0.2, 0.7 and 1.2 s.
        t += noteSeconds + gapSeconds;
    }
    return notes;
}

} // namespace testsupport
