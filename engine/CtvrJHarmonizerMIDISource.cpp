#include "engine/CtvrJHarmonizerMIDISource.h"

#include "dsp/analysis/KeyAndTuning.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJMIDIPitchControllerObject.h"
#include "engine/CtvrJRegularFile.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The analysis period the MIDI voice steps by, scaled by each note's pitch factor.
constexpr double stepPeriod = 128.0;

int midiNumber (float pitch)
{
    return std::isfinite (pitch) ? (int) juce::jlimit (0.0f, 127.0f, std::nearbyint (pitch)) : 0;
}

int truncatedFloat (double value)
{
    const float f = (float) value;
    if (! std::isfinite (f))
        return 0;
    return (int) juce::jlimit (-2147483647.0, 2147483647.0, (double) f);
}

// The track a MIDI melody plays: the first with a sounding note-on, else the last.
const juce::MidiMessageSequence* chooseTrack (const juce::MidiFile& midiFile)
{
    const int numTracks = midiFile.getNumTracks();
    for (int i = 0; i < numTracks; ++i)
    {
        const auto* sequence = midiFile.getTrack (i);
        for (const auto* event : *sequence)
            if (event->message.isNoteOn())
                return sequence;
    }
    return numTracks > 0 ? midiFile.getTrack (numTracks - 1) : nullptr;
}
} // namespace

CtvrJHarmonizerMIDISource::CtvrJHarmonizerMIDISource (juce::MidiFile* midiFile, double rate, bool ownsFile, bool restoring)
    : CtvrJHarmonizerPSOLASourceObj (nullptr, false, restoring, false),
      file (midiFile, ownsFile)
{
    sampleRate = (float) rate;
    originalFileLength = 0;
    // Nothing was rendered yet: the first reposition starts playback, it does not scrub (a
    // scrub sends no note-on for three blocks, and the first note would be lost).
    previousPlayPosition = playPosition;

    if (file != nullptr)
    {
        file->convertTimestampTicksToSeconds();
        track = chooseTrack (*file);

        if (! restoring)
            createNotesFromAnalysis (0);
    }

    setOutputKeyIndex (getKeyIndex());
}

CtvrJHarmonizerMIDISource::~CtvrJHarmonizerMIDISource()
{
    // The notes point at the track; the file goes after them.
    clearNotes();
    track = nullptr;
}

std::unique_ptr<juce::MidiFile> CtvrJHarmonizerMIDISource::readMidiFile (juce::InputStream& stream)
{
    auto midiFile = std::make_unique<juce::MidiFile>();
    // A failed read may have taken some tracks already: none of them counts.
    if (! midiFile->readFrom (stream, false))
        midiFile->clear();
    return midiFile;
}

std::unique_ptr<juce::MidiFile> CtvrJHarmonizerMIDISource::readMidiFile (const juce::File& path)
{
    if (! isRegularFile (path))
        return std::make_unique<juce::MidiFile>();
    juce::FileInputStream stream (path);
    if (! stream.openedOk())
        return std::make_unique<juce::MidiFile>();
    return readMidiFile (stream);
}

int CtvrJHarmonizerMIDISource::samplesAt (double seconds) const noexcept
{
    // A file's times may be anything (a broken time format gives infinities): keep them in range.
    const double samples = seconds * (double) sampleRate;
    if (! std::isfinite (samples))
        return samples > 0.0 ? std::numeric_limits<int>::max() : 0;
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), samples);
}

juce::int64 CtvrJHarmonizerMIDISource::voiceSamplesAt (juce::int64 hostSamples) const noexcept
{
    if (! (hostRate > 0.0) || hostRate == (double) sampleRate)
        return hostSamples;
    const double samples = (double) hostSamples * (double) sampleRate / hostRate;
    return (juce::int64) std::llround (juce::jlimit (-9.0e18, 9.0e18, samples)); // within 64 bits
}

void CtvrJHarmonizerMIDISource::prepareToPlay (int, double rate)
{
    const juce::ScopedLock sl (lock);
    if (! (rate > 0.0))
        return;
    // Mid-play the mixer goes on counting from here in the new rate's samples: the same time.
    if (hostRate > 0.0 && rate != hostRate)
    {
        const double samples = (double) hostPosition * rate / hostRate;
        hostPosition = (juce::int64) std::llround (juce::jlimit (-9.0e18, 9.0e18, samples));
    }
    hostRate = rate;
}

void CtvrJHarmonizerMIDISource::setNextReadPosition (juce::int64 hostSamples)
{
    const juce::ScopedLock sl (lock);
    hostPosition = hostSamples;
    CtvrJPositionablePSOLASource::setNextReadPosition (voiceSamplesAt (hostSamples));
}

void CtvrJHarmonizerMIDISource::followPlaybackOffset (double seconds)
{
    CtvrJMovableStretchableAudioFormatReaderSource::setPlaybackOffset (seconds);
    // The notes sit elsewhere on the timeline now: find them again.
    const juce::ScopedLock sl (lock);
    setNextReadPosition (hostPosition);
}

CtvrJMIDIPitchControllerObject* CtvrJHarmonizerMIDISource::makeNote (const MelodyNote* record, int validNoteEnd)
{
    return new CtvrJMIDIPitchControllerObject (this, record, validNoteEnd, sampleRate);
}

// ---- notes ---------------------------------------------------------------------------------

void CtvrJHarmonizerMIDISource::createNotesFromAnalysis (int count)
{
    if (count >= 1)
    {
        const juce::ScopedLock sl (lock);
        for (int i = 0; i < count; ++i)
            appendNote (makeNote (nullptr, 0));
        return;
    }

    numOfPitches = 0;
    const int n = track != nullptr ? track->getNumEvents() : 0;

    if (n > 0)
    {
        // For each event, the index of the first later note-off of its note number (-1 none):
        // one backward pass instead of a search per note-on.
        std::vector<int> matchingOff ((size_t) n, -1);
        // A broken file can carry a note number beyond 127: every byte value gets its entry.
        int lastOffOf[256];
        std::fill (std::begin (lastOffOf), std::end (lastOffOf), -1);
        for (int i = n - 1; i >= 0; --i)
        {
            const auto& m = track->getEventPointer (i)->message;
            if (m.isNoteOnOrOff())
                matchingOff[(size_t) i] = lastOffOf[m.getNoteNumber()];
            if (m.isNoteOff (true))
                lastOffOf[m.getNoteNumber()] = i;
        }

        int lastEnd = 0;
        for (int i = 0; i < n; ++i)
        {
            const auto& m = track->getEventPointer (i)->message;
            if (! m.isNoteOn())
                continue;

            const float pitch = (float) m.getNoteNumber();
            const float level = (float) m.getVelocity() / 128.0f;
            // Overlaps are cut: a note starts no earlier than the previous one ends.
            const int start = juce::jmax (lastEnd, samplesAt (m.getTimeStamp()));
            int end = start;
            if (const int j = matchingOff[(size_t) i]; j >= 0)
                end = samplesAt (track->getEventPointer (j)->message.getTimeStamp());

            // A note ending before the one it overlaps must not let the next start inside that one.
            lastEnd = juce::jmax (lastEnd, end);
            if (end - start > 0)
            {
                const MelodyNote record { pitch, level, end - start, start, end, 0, 0 };
                appendNote (makeNote (&record, end));
            }
        }

        relinkNeighbours();
    }
    else
    {
        const int end = (int) sampleRate;
        const MelodyNote record { 60.0f, 1.0f, end, 0, end, 0, 0 };
        appendNote (makeNote (&record, end));
    }

    numOfPitches = notes.size();
    if (! notes.isEmpty())
    {
        originalFileLength = notes.getLast()->iCurEndSamplePos;
        keyIdx = estimateKey (0);
    }
}

int CtvrJHarmonizerMIDISource::estimateKey (int transpose)
{
    std::vector<PitchWeight> weights;
    weights.reserve ((size_t) notes.size());
    for (auto* note : notes)
        weights.push_back ({ note->getOrigPitch(), (float) note->getOrigLength() });
    return ::estimateKey (weights.data(), (int) weights.size(), 0.0f, transpose);
}

int CtvrJHarmonizerMIDISource::splitNote (CtvrJPitchControllerObject* n, float offsetSeconds)
{
    const int index = notes.indexOf (n);
    auto* note = dynamic_cast<CtvrJMIDIPitchControllerObject*> (n);
    if (index < 0 || note == nullptr)
        return 0;

    const double x = (double) offsetSeconds * inverseStretchFactor * sampleRate;
    const double e = x * note->getInvStretchFactor() + note->getOrigStartSample();
    if (! std::isfinite (e))
        return 0;

    std::unique_ptr<CtvrJMIDIPitchControllerObject> a (makeNote (nullptr, 0)), b (makeNote (nullptr, 0));
    copyNoteSettings (*a, *note);
    copyNoteSettings (*b, *note);
    a->takeFirstPartOfSplit ((int) juce::jlimit (-2147483647.0, 2147483646.0, e), *b);

    replaceNoteBySplit (index, std::move (a), std::move (b));
    return 1;
}

void CtvrJHarmonizerMIDISource::joinNotes (CtvrJPitchControllerObject* first, CtvrJPitchControllerObject* second)
{
    const int ia = notes.indexOf (first);
    const int ib = notes.indexOf (second);
    if (ia < 0 || ib < 0 || std::abs (ia - ib) != 1)
        return;

    const int index = juce::jmin (ia, ib);
    auto* f = dynamic_cast<CtvrJMIDIPitchControllerObject*> (notes.getUnchecked (index));
    auto* g = dynamic_cast<CtvrJMIDIPitchControllerObject*> (notes.getUnchecked (index + 1));
    if (f == nullptr || g == nullptr)
        return;

    std::unique_ptr<CtvrJMIDIPitchControllerObject> j (makeNote (nullptr, 0));
    copyNoteSettings (*j, *f);
    j->extendOver (*g);

    const juce::ScopedLock sl (lock);
    notes.remove (index + 1);
    notes.remove (index);
    notes.insert (index, j.release());
    numOfPitches = notes.size();
    relinkNeighbours();
}

CtvrJPitchControllerObject* CtvrJHarmonizerMIDISource::addNoteFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    auto* note = makeNote (nullptr, 0);
    note->restoreFromXml (element, 1);
    note->removeListener (this);
    note->addListener (this);

    const juce::ScopedLock sl (lock);
    const double start = note->getStartTime();
    int index = 0;
    while (index < notes.size() && notes.getUnchecked (index)->getStartTime() <= start)
        ++index;

    notes.insert (index, note);
    numOfPitches = notes.size();
    relinkNeighbours();
    return note;
}

int CtvrJHarmonizerMIDISource::restoreFromXml (const juce::XmlElement* element, int flag)
{
    const int result = CtvrJHarmonizerPSOLASourceObj::restoreFromXml (element, flag);
    if (result != 0 && originalFileLength <= 0)
    {
        const juce::ScopedLock sl (lock);
        if (! notes.isEmpty())
            originalFileLength = notes.getLast()->iCurEndSamplePos;
    }
    return result;
}

// ---- copies --------------------------------------------------------------------------------

CtvrJHarmonizerMIDISource* CtvrJHarmonizerMIDISource::makeCopy()
{
    return new CtvrJHarmonizerMIDISource (nullptr, sampleRate, false, false);
}

CtvrJHarmonizerBaseObj* CtvrJHarmonizerMIDISource::clone()
{
    auto* copy = makeCopy();
    const double ownRandomOffset = copy->getRandomOffset();
    if (auto* sub = getSubController())
        sub->addVoice (copy);

    std::unique_ptr<juce::XmlElement> xml (createSourceXml ("Copy", 1));
    copy->restoreSourceFromXml (xml.get(), 1);
    copy->setRandomOffset (ownRandomOffset);
    // The source element carries this voice's "SendMIDI": the copy's follows its own enabled state.
    copy->setSendMidi (copy->isEnabled());
    return copy;
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJHarmonizerMIDISource::createCopy()
{
    auto* copy = makeCopy();
    if (auto* sub = getSubController())
        sub->addVoice (copy);

    std::unique_ptr<juce::XmlElement> xml (createSourceXml ("Copy", 1));
    copy->restoreSourceFromXml (xml.get(), 1);
    copy->setSendMidi (copy->isEnabled());
    adoptCopy (*copy);
    return copy;
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJHarmonizerMIDISource::createCopyOfNotes (const juce::Array<int>& indices)
{
    const auto xml = createXmlOfNotes (indices);

    auto* copy = makeCopy();
    copy->restoreFromXml (xml.get(), 1);
    adoptCopy (*copy);
    return copy;
}

// ---- rendering -----------------------------------------------------------------------------

void CtvrJHarmonizerMIDISource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    {
        const juce::ScopedLock sl (lock);
        // The block counts host samples; the voice steps through as many of its own.
        const juce::int64 from = voiceSamplesAt (hostPosition);
        hostPosition += info.numSamples;
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), voiceSamplesAt (hostPosition) - from);

        if (n > 0 && notes.size() > 0 && currentNote < notes.size())
        {
            const float s = stretchFactor;
            const int c = truncatedFloat ((double) playPosition - ((double) playbackOffset + headCut) * s);

            if ((juce::int64) c + n >= 0 && c < getUsedLength())
            {
                renderMidiNotes (n);
                // Not below 0: a rest would otherwise pile up a debt that the next note pays off
                // in one block, running through every note of that stretch at once.
                outputFill = juce::jmax (0, outputFill - n);
            }
            else if (currentNote >= 0 && sendMidi != 0)
            {
                sendNoteOff (midiNumber (notes.getUnchecked (currentNote)->getTargetMidiPitch()),
                             (double) playPosition / sampleRate);
                currentNote = -1;
            }

            previousPlayPosition = playPosition;
            playPosition += n;
        }

        if (++blocksSinceReposition > 2)
            runFactor = 1.0f;
    }

    info.clearActiveBufferRegion();
}

int CtvrJHarmonizerMIDISource::renderMidiNotes (int n)
{
    // The MIDI collector finds a voice's track by its audio-source address, which is not this
    // object's own address.
    auto sender = [this] { return static_cast<void*> (static_cast<juce::PositionableAudioSource*> (this)); };

    if (noteInternalPosition < 0.0)
        return 0;
    if (outputFill > n)
        return 0;

    const float s = stretchFactor;
    const float bend = pitchBendFactor;
    // Wider than the note bounds: the search steps on past a note that ends at the last sample.
    juce::int64 t = truncatedFloat ((double) playPosition - (double) playbackOffset * s);

    for (;;)
    {
        const int previousNote = currentNote;
        currentNote = findNoteFrom (currentNote, (double) t);
        if (currentNote < 0 || currentNote >= notes.size())
            break;

        auto* note = notes.getUnchecked (currentNote);
        noteInternalPosition = note->getInternalPlayPos();
        notePitchFactor = note->getPitchFactor();
        noteStretchFactor = note->getInvStretchFactor();
        noteFormantFactor = note->getFormantFactor();

        if (currentNote != previousNote && sendMidi != 0 && runFactor == 1.0f)
        {
            if (soundingMidiNote >= 0)
                sendNoteOff (soundingMidiNote, (double) (playPosition + outputFill) / sampleRate);

            soundingMidiNote = midiNumber (note->getTargetMidiPitch());
            const float velocity = juce::jlimit (0.0f, 1.0f, note->getVolume() * note->fOrigVelocity);
            sendMidiMessage (juce::MidiMessage::noteOn (1, soundingMidiNote, velocity),
                             (double) (playPosition + 1 + outputFill) / sampleRate, sender());
        }

        const float formant = globalFormantShift * noteFormantFactor;
        formantLimit = formant > 1.0f ? 1.0f / formant : 1.0f;

        // At least a sample: a note high enough rounds its period to 0, which would never end
        // the block. At most a second's worth, so that the fill cannot overflow.
        const double period = std::floor (stepPeriod * bend * notePitchFactor + 0.5);
        nextHop = std::isfinite (period) ? (int) juce::jlimit (1.0, 65536.0, period) : 1;

        outputFill += hop;
        hop = nextHop;
        t += nextHop;
        note->advanceInternalPlayPos (stepPeriod * bend * runFactor * (1.0 / s) * notePitchFactor * noteStretchFactor);

        if (outputFill > n)
            return 0;
    }

    if (sendMidi != 0)
    {
        if (soundingMidiNote >= 0)
        {
            sendNoteOff (soundingMidiNote, (double) (playPosition + outputFill) / sampleRate);
            soundingMidiNote = -1;
        }
        else
        {
            sendMidiMessage (juce::MidiMessage::allNotesOff (1), (double) playPosition / sampleRate, sender());
        }
    }

    return -1;
}
