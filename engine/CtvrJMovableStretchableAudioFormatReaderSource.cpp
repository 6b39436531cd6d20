/*
 * Plays an audio file from a provider's reader, wrapping reads at the file's end when looping, and
 * keeps the clip's timeline layout: a playback offset, head and tail cuts, and a stretch factor
 * taken from its own tempo and an external one. Offset and cuts are kept as unstretched samples;
 * seconds coming in are converted with the inverse stretch factor and seconds going out with the
 * plain one, so a tempo change rescales them without rewriting them. Setters send a change message
 * only when the stored value differs. createXml and restoreFromXml carry the times as unstretched
 * seconds, and the helpers below keep corrupt document values from overflowing.
 */
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"

#include "engine/CtvrJExactDouble.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// Seconds read from a document, as a sample count; a corrupt value (not finite or beyond the
// 32-bit range) must not become undefined behaviour. Rounded: the stored seconds are the
// quotient of a whole sample count, and truncating them loses a sample about every 14th time.
int storedSecondsToSamples (double seconds, double sampleRate)
{
    // Example: 0.5 s at 44100 Hz gives 22050 samples; 1e12 s is clamped to 2147483647 before
    // llround, so the conversion stays defined; NaN or infinity gives 0.
    const double samples = seconds * sampleRate;

    if (! std::isfinite (samples))
        return 0;

    const double limit = (double) std::numeric_limits<int>::max();
    return (int) std::llround (juce::jlimit (-limit, limit, samples));
}

// A place on the timeline may lie many hours in, past what 32 bits count; it is kept where a
// double still counts samples exactly.
constexpr double timelineLimit = 9007199254740992.0; // 2^53

// Example: 24 hours at 48000 Hz is 4147200000 samples, past the 32-bit limit yet far inside 2^53.
juce::int64 storedSecondsToTimeline (double seconds, double sampleRate)
{
    const double samples = seconds * sampleRate;

    if (! std::isfinite (samples))
        return 0;

    return (juce::int64) std::llround (juce::jlimit (-timelineLimit, timelineLimit, samples));
}

// A sample count from a document. Text that is no number, or a number that is not finite or
// no count of 32-bit samples, keeps the current value: read as 0, it took the voice's length,
// and the next save dropped the voice.
int storedLength (const juce::XmlElement& element, const char* name, int current)
{
    // std::from_chars skips no whitespace and ignores the locale, hence the trim.
    const std::string text = element.getStringAttribute (name).trim().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // NaN fails both comparisons and so is refused; a parse that stops early, as in "12abc", still
    // gives 12, and "3.7" becomes 3 by truncation.
    if (error != std::errc() || end == text.data() || ! (value >= 0.0 && value <= (double) std::numeric_limits<int>::max()))
        return current;
    return (int) value;
}

// Truncates rather than rounds; callers that need rounding round first, as the cut setters do.
int clampToInt (double value)
{
    if (! std::isfinite (value))
        return 0;

    const double limit = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (-limit, limit, value);
}

juce::int64 clampToTimeline (double value)
{
    if (! std::isfinite (value))
        return 0;

    return (juce::int64) juce::jlimit (-timelineLimit, timelineLimit, value);
}
} // namespace

CtvrJMovableStretchableAudioFormatReaderSource::CtvrJMovableStretchableAudioFormatReaderSource (
    CtvrJAudioFormatReaderProviderBase* providerToUse, bool shouldOwnProvider)
    : provider (providerToUse), ownsProvider (shouldOwnProvider)
{
    // Rate and length come from the reader; without one they keep their initial values, and the
    // seconds getters return 0 while the rate is not above 0.
    takeReaderFromProvider();

    if (reader != nullptr)
    {
        sampleRate = (float) reader->sampleRate;
        originalFileLength = clampToInt ((double) reader->lengthInSamples);
    }

    // A reader not backed by a juce::FileInputStream gives an empty name.
    sourceName = getSourceFile().getFileName();
}

CtvrJMovableStretchableAudioFormatReaderSource::~CtvrJMovableStretchableAudioFormatReaderSource()
{
    if (ownsProvider)
        delete provider;
}

void CtvrJMovableStretchableAudioFormatReaderSource::takeReaderFromProvider()
{
    // A null provider leaves a null reader, which getNextAudioBlock answers with silence.
    reader = provider != nullptr ? provider->getReader() : nullptr;
}

juce::File CtvrJMovableStretchableAudioFormatReaderSource::getSourceFile() const
{
    if (reader != nullptr)
        if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (reader->input))
            return fileStream->getFile();

    return {};
}

void CtvrJMovableStretchableAudioFormatReaderSource::prepareToPlay (int, double) {}
void CtvrJMovableStretchableAudioFormatReaderSource::releaseResources() {}

void CtvrJMovableStretchableAudioFormatReaderSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (reader == nullptr)
    {
        info.clearActiveBufferRegion();
        return;
    }

    int done = 0;

    // Without looping, one read covers the whole block; juce::AudioFormatReader::read fills any
    // part outside the file with zeros.
    while (done < info.numSamples)
    {
        juce::int64 filePosition = readPosition;
        int count = info.numSamples - done;

        if (looping && originalFileLength > 0)
        {
            // readPosition itself keeps counting; only the file position wraps. Example: length
            // 1000, readPosition 2950, block 100: the first pass reads 50 samples from 950, the
            // second 50 from 0.
            filePosition %= originalFileLength;
            count = (int) juce::jmin ((juce::int64) count, (juce::int64) originalFileLength - filePosition);
        }

        reader->read (info.buffer, info.startSample + done, count, filePosition, true, true);
        readPosition += count;
        done += count;
    }
}

void CtvrJMovableStretchableAudioFormatReaderSource::setNextReadPosition (juce::int64 newPosition)
{
    readPosition = newPosition;
}

juce::int64 CtvrJMovableStretchableAudioFormatReaderSource::getNextReadPosition() const
{
    // Reported within the file when looping, matching where the next read starts.
    return looping && originalFileLength > 0 ? readPosition % originalFileLength : readPosition;
}

juce::int64 CtvrJMovableStretchableAudioFormatReaderSource::getTotalLength() const
{
    // The clip's end on the timeline in stretched samples; the head cut is not subtracted.
    // Example: offset 1000, length 44100, tail cut 100, stretch 1.5 gives 67500.
    return (juce::int64) (((double) playbackOffset + (double) originalFileLength - (double) tailCut) * stretchFactor);
}

bool CtvrJMovableStretchableAudioFormatReaderSource::isLooping() const { return looping; }
void CtvrJMovableStretchableAudioFormatReaderSource::setLooping (bool shouldLoop) { looping = shouldLoop; }

void CtvrJMovableStretchableAudioFormatReaderSource::setPlaybackOffset (double seconds)
{
    // Seconds to unstretched samples: at 44100 Hz with stretch 2, 1 s gives 22050. Truncated by
    // clampToTimeline, where the cuts are rounded.
    const auto samples = clampToTimeline ((double) sampleRate * seconds * (double) inverseStretchFactor);

    if (samples != playbackOffset)
    {
        playbackOffset = samples;
        changeBroadcaster.sendChangeMessage();
    }
}

double CtvrJMovableStretchableAudioFormatReaderSource::getPlaybackOffset() const
{
    // The inverse: 22050 / 44100 × 2 gives 1 s back.
    return sampleRate > 0.0f ? playbackOffset / (double) sampleRate * stretchFactor : 0.0;
}

void CtvrJMovableStretchableAudioFormatReaderSource::setHeadCut (double seconds)
{
    const int samples = clampToInt (std::round ((double) sampleRate * seconds * (double) inverseStretchFactor));

    if (samples != headCut)
    {
        headCut = samples;
        changeBroadcaster.sendChangeMessage();
    }
}

double CtvrJMovableStretchableAudioFormatReaderSource::getHeadCut() const
{
    return sampleRate > 0.0f ? headCut / (double) sampleRate * stretchFactor : 0.0;
}

void CtvrJMovableStretchableAudioFormatReaderSource::setTailCut (double seconds)
{
    const int samples = clampToInt (std::round ((double) sampleRate * seconds * (double) inverseStretchFactor));

    if (samples != tailCut)
    {
        tailCut = samples;
        changeBroadcaster.sendChangeMessage();
    }
}

double CtvrJMovableStretchableAudioFormatReaderSource::getTailCut() const
{
    return sampleRate > 0.0f ? tailCut / (double) sampleRate * stretchFactor : 0.0;
}

int CtvrJMovableStretchableAudioFormatReaderSource::getStretchedFileLength() const
{
    return clampToInt ((double) originalFileLength * stretchFactor);
}

int CtvrJMovableStretchableAudioFormatReaderSource::getUsedLength() const
{
    // Cuts that together exceed the file give a negative length.
    return clampToInt (((double) originalFileLength - headCut - tailCut) * stretchFactor);
}

// The flag is ignored; both overloads behave alike.
void CtvrJMovableStretchableAudioFormatReaderSource::setHeadCut (double seconds, bool) { setHeadCut (seconds); }
void CtvrJMovableStretchableAudioFormatReaderSource::setTailCut (double seconds, bool) { setTailCut (seconds); }

bool CtvrJMovableStretchableAudioFormatReaderSource::isValidTempo (double bpm) noexcept
{
    // Refuses 0, negative, NaN and infinite tempos.
    return std::isfinite (bpm) && bpm > 0.0;
}

void CtvrJMovableStretchableAudioFormatReaderSource::setExternalTempo (float bpm)
{
    const juce::ScopedLock sl (lock);

    if (! isValidTempo (bpm))
        return;

    externalBPM = bpm;
    // With adaption on, stretch = own tempo / external tempo: a 120 BPM clip under a 60 BPM host
    // gets 2 and doubles its timeline length; with adaption off, it is 1.
    setStretchFactor (enableTempoAdaption != 0 ? selfBPM / bpm : 1.0f);
}

void CtvrJMovableStretchableAudioFormatReaderSource::setOwnTempo (float bpm, bool keepPosition)
{
    const juce::ScopedLock sl (lock);

    if (! isValidTempo (bpm))
        return;

    // Keeps (headCut + playbackOffset) × stretch unchanged, so it must run while selfBPM still
    // holds the old tempo. Example: head 1000, offset 3000, tempo 120 to 60: 4000 × 2 − 1000 gives
    // offset 7000.
    if (keepPosition && enableTempoAdaption != 0)
        playbackOffset = clampToTimeline (((double) headCut + (double) playbackOffset) * ((double) selfBPM / bpm) - headCut);

    selfBPM = bpm;
    setStretchFactor (enableTempoAdaption != 0 ? bpm / externalBPM : 1.0f);
}

void CtvrJMovableStretchableAudioFormatReaderSource::setTempoAdaption (bool enabled)
{
    if ((enableTempoAdaption != 0) == enabled)
        return;

    enableTempoAdaption = enabled ? 1 : 0;
    // Recomputes the stretch from the unchanged own tempo without moving positions: 1 when off,
    // own over external when on.
    setOwnTempo (selfBPM, false);
}

void CtvrJMovableStretchableAudioFormatReaderSource::setProvider (CtvrJAudioFormatReaderProviderBase* newProvider)
{
    // The rate, length and name are not re-read, and ownsProvider still applies to whichever
    // provider the destructor finds.
    provider = newProvider;
    takeReaderFromProvider();
}

bool CtvrJMovableStretchableAudioFormatReaderSource::getAllowResizing() const { return allowResizingOfObject != 0; }
void CtvrJMovableStretchableAudioFormatReaderSource::setAllowResizing (bool allow) { allowResizingOfObject = allow ? 1 : 0; }

bool CtvrJMovableStretchableAudioFormatReaderSource::overlapsRange (juce::int64 start, juce::int64 count) const
{
    // True when [start, start + count) meets [playbackOffset, getTotalLength()). Example: offset
    // 1000, total 5000, start 900, count 200: 1100 > 1000 and 900 < 5000, so true.
    return start + count > playbackOffset && start < getTotalLength();
}

void CtvrJMovableStretchableAudioFormatReaderSource::setStretchFactor (float factor)
{
    // An equal factor sends no change message.
    if (factor == stretchFactor)
        return;

    stretchFactor = factor;
    inverseStretchFactor = 1.0f / factor;
    changeBroadcaster.sendChangeMessage();
}

float CtvrJMovableStretchableAudioFormatReaderSource::getLevelAtTime (double) { return 0.0f; }
float CtvrJMovableStretchableAudioFormatReaderSource::runAnalysisStep (bool) { return 1.0f; }

int CtvrJMovableStretchableAudioFormatReaderSource::getAndSetFirstUseFlag()
{
    // The first call returns the initial flag, and every later one returns 1.
    const int flag = firstUseFlag;
    firstUseFlag = 1;
    return flag;
}

double CtvrJMovableStretchableAudioFormatReaderSource::getEndTime() const
{
    return sampleRate > 0.0f ? (double) getTotalLength() / sampleRate : 0.0;
}

double CtvrJMovableStretchableAudioFormatReaderSource::getLengthInSeconds() const
{
    return sampleRate > 0.0f ? getUsedLength() / (double) sampleRate : 0.0;
}

double CtvrJMovableStretchableAudioFormatReaderSource::getStretchedFileLengthInSeconds() const
{
    return sampleRate > 0.0f ? getStretchedFileLength() / (double) sampleRate : 0.0;
}

juce::XmlElement* CtvrJMovableStretchableAudioFormatReaderSource::createXml (const juce::String& tagName, int)
{
    const double rate = sampleRate > 0.0f ? (double) sampleRate : 0.0;
    // Without a positive rate, every time is saved as 0.
    auto samplesToSeconds = [rate] (juce::int64 samples) { return rate > 0.0 ? (double) samples / rate : 0.0; };

    // Times are stored unstretched, so that they survive a tempo change.
    auto* xml = new juce::XmlElement (tagName);
    xml->setAttribute ("PlaybackOffset", samplesToSeconds (playbackOffset));
    xml->setAttribute ("Start", samplesToSeconds (headCut));
    xml->setAttribute ("End", samplesToSeconds (tailCut));
    xml->setAttribute ("SelfBPM", (double) selfBPM);
    xml->setAttribute ("EnableTempoAdaption", enableTempoAdaption != 0 ? 1 : 0);
    xml->setAttribute ("ExternalBPM", (double) externalBPM);
    xml->setAttribute ("SourceName", sourceName);
    xml->setAttribute ("UUID", uuid.toString());
    xml->setAttribute ("SourceColor", sourceColour.toString());
    // Saved as a sample count; storedLength reads it back.
    xml->setAttribute ("OriginalFileLength", originalFileLength);
    return xml;
}

int CtvrJMovableStretchableAudioFormatReaderSource::restoreFromXml (const juce::XmlElement* element, int)
{
    if (element == nullptr)
        return 0;

    {
        const juce::ScopedLock sl (lock);

        // A stored tempo of zero, below zero or not a number would give an unusable stretch.
        const double storedSelf = readExactDouble (*element, "SelfBPM", selfBPM);
        const double storedExternal = readExactDouble (*element, "ExternalBPM", externalBPM);

        // Checked again after narrowing: 1e39 is finite as a double but lies outside a float's
        // range.
        if (isValidTempo (storedSelf) && isValidTempo ((float) storedSelf))
            selfBPM = (float) storedSelf;

        if (isValidTempo (storedExternal) && isValidTempo ((float) storedExternal))
            externalBPM = (float) storedExternal;

        // Any nonzero stored value turns adaption on.
        enableTempoAdaption = element->getIntAttribute ("EnableTempoAdaption", enableTempoAdaption) != 0 ? 1 : 0;

        // The stretch follows the stored tempos whatever the adaption flag says; the next tempo
        // change or setTempoAdaption applies the flag again.
        stretchFactor = selfBPM / externalBPM;
        // Assigned directly rather than through setStretchFactor, so no change message goes out
        // under the lock; the one after the block covers the whole restore.
        inverseStretchFactor = externalBPM / selfBPM;

        const double rate = (double) sampleRate;
        // Converted back at the current rate and rounded: 0.5 s at 44100 Hz gives 22050.
        playbackOffset = storedSecondsToTimeline (readExactDouble (*element, "PlaybackOffset", 0.0), rate);
        headCut = storedSecondsToSamples (readExactDouble (*element, "Start", 0.0), rate);
        tailCut = storedSecondsToSamples (readExactDouble (*element, "End", 0.0), rate);

        // Missing attributes keep the current values, with the name falling back to the file's.
        sourceName = element->getStringAttribute ("SourceName", getSourceFile().getFileName());
        uuid = juce::Uuid (element->getStringAttribute ("UUID", uuid.toString()));
        sourceColour = juce::Colour::fromString (element->getStringAttribute ("SourceColor", sourceColour.toString()));
        originalFileLength = storedLength (*element, "OriginalFileLength", originalFileLength);
    }

    changeBroadcaster.sendChangeMessage();
    // Returns 1 after a restore and 0 for a null element.
    return 1;
}
