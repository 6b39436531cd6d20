// MIDI files as the melody import reads them: read from a .mid file, turned into a MIDI voice's
// notes, played at a few places, edited and cloned.
#include "FuzzSupport.h"

#include "engine/CtvrJHarmonizerMIDISource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
// Each block pulled by playFrom is exactly as long as the buffer the test allocates, so every
// request fills the whole buffer.
constexpr int blockSize = 512;
// Eight blocks of 512 frames, so 4096 frames are played from each place.
constexpr int blocksPerPlace = 8;

// Seeks the voice, then pulls eight blocks in a row. Every block must come out fully silent,
// checked over the first 512 samples of every channel.
void playFrom (CtvrJHarmonizerMIDISource& voice, juce::int64 position, juce::AudioBuffer<float>& buffer)
{
    voice.setNextReadPosition (position);
    for (int b = 0; b < blocksPerPlace; ++b)
    {
        voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize));
        if (buffer.getMagnitude (0, blockSize) != 0.0f)
            fuzzsupport::fail ("a MIDI voice made a sound");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzzsupport::writeScratchFile ("input.mid", data, size);
    // The MIDI sequence read from the file is released into the source, which takes it over.
    auto voice = std::make_unique<CtvrJHarmonizerMIDISource> (CtvrJHarmonizerMIDISource::readMidiFile (file).release(),
                                                              44100.0, true, false);
    const int n = voice->getNoteCount();
    if (n < 1)
    {
        // Only a file whose chosen track has events but no note makes no note.
        if (voice->getTrack() == nullptr || voice->getTrack()->getNumEvents() == 0)
            fuzzsupport::fail ("an empty file gave no default note");
        return 0;
    }

    // Notes must come in order: each starts at or after the end of the one before it.
    for (int i = 1; i < n; ++i)
        if (voice->getPitchObject (i)->iCurStartSamplePos < voice->getPitchObject (i - 1)->iCurEndSamplePos)
            fuzzsupport::fail ("overlapping notes");

    const int key = voice->getKeyIndex();
    if (key < 0 || key > 23)
        fuzzsupport::fail ("a key outside 0-23");

    juce::AudioBuffer<float> buffer (2, blockSize);
    playFrom (*voice, 0, buffer);
    // Plays from the start, from the middle note's start, and from one block before the last
    // note's end.
    playFrom (*voice, voice->getPitchObject (n / 2)->iCurStartSamplePos, buffer);
    playFrom (*voice, voice->getPitchObject (n - 1)->iCurEndSamplePos - blockSize, buffer);

    // The clone must keep every note of the voice it was made from.
    std::unique_ptr<CtvrJHarmonizerBaseObj> clone (voice->clone());
    if (clone == nullptr || clone->getNoteCount() != n)
        fuzzsupport::fail ("a clone lost notes");

    auto* first = voice->getPitchObject (0);
    // Splits the first note halfway through its duration, then joins the first two notes again
    // only when at least two exist.
    voice->splitNote (first, (float) (first->getDuration() * 0.5));
    if (voice->getNoteCount() >= 2)
        voice->joinNotes (voice->getPitchObject (0), voice->getPitchObject (1));

    fuzzsupport::settleMessages();
    return 0;
}
