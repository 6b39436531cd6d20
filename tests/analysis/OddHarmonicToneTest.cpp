// Tones whose harmonics are all odd (a band-limited square wave; a clarinet's low register is
// close to it) space their partials 2·F0 apart, so the tracker's first guess is the octave
// above. Melodies of such notes must still analyse to every note at its own pitch.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "support/core/Signals.h"
#include "support/juce/MemoryAudioReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
std::vector<MelodyNote> analyse (std::vector<float> samples, double rate)
{
    testsupport::MemoryAudioReader reader (std::move (samples), rate);
    CtvrJAudioFileWrapper audio;
    audio.setReader (&reader);
    CMelodyAnalyzer analyzer;
    if (analyzer.setAudioFile (&audio) != 0)
        return {};
    int step = CMelodyAnalyzer::stepReading;
    while (step > 0)
        step = analyzer.processNextBlock();
    if (step != CMelodyAnalyzer::stepFinished)
        return {};
    MelodyNote* notes = nullptr;
    const int n = analyzer.getNotes (&notes);
    return std::vector<MelodyNote> (notes, notes + n);
}

struct OddCase
{
    double rate;
    std::vector<int> pitches;
};

std::string describe (const std::vector<MelodyNote>& notes, double rate)
{
    std::ostringstream out;
    for (const auto& n : notes)
        out << "  " << n.pitch << " from " << n.startPosition / rate << " s to " << n.endPosition / rate << " s\n";
    return out.str();
}

TEST (OddHarmonicTones, EveryNoteOfAMelodyIsFoundAtItsPitch)
{
    // 0.35 s notes with 50 ms gaps from 0.3 s; first notes from E3 to A4, where the octave
    // guess used to leave notes (or whole phrases) unvoiced.
    const std::vector<OddCase> cases {
        { 44100.0, { 64, 66, 68, 69, 71 } }, { 48000.0, { 65, 67, 69, 70 } }, { 44100.0, { 65 } },
        { 44100.0, { 52, 54, 56, 57, 59 } }, { 48000.0, { 52, 55, 59, 64 } }, { 44100.0, { 55, 57, 59, 60, 62 } },
        { 48000.0, { 57, 59, 61, 62, 64 } }, { 44100.0, { 60, 58, 62, 57 } }, { 48000.0, { 62, 64, 66, 67 } },
        { 44100.0, { 67, 65, 64, 62 } },      { 48000.0, { 69, 67, 65, 64 } }, { 48000.0, { 53 } },
    };
    for (const auto& c : cases)
    {
        const auto spec = testsupport::scaleNotes (c.pitches, 0.35, 0.05, 0.3, 0.4);
        const double seconds = spec.back().startSeconds + spec.back().lengthSeconds + 0.3;
        const auto notes = analyse (testsupport::oddHarmonicNotes (spec, c.rate, seconds), c.rate);
        std::ostringstream label;
        label << c.rate << " Hz, first note " << c.pitches.front() << "\n" << describe (notes, c.rate);
        EXPECT_EQ (notes.size(), spec.size()) << label.str();
        if (notes.size() != spec.size())
            continue;
        for (std::size_t i = 0; i < spec.size(); ++i)
        {
            EXPECT_NEAR (notes[i].pitch, spec[i].midiPitch, 0.15) << "note " << i << " of " << label.str();
            EXPECT_NEAR (notes[i].startPosition / c.rate, spec[i].startSeconds, 0.04) << "note " << i << " of " << label.str();
        }
    }
}

} // namespace
