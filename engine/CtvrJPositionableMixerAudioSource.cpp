/*
 * Mixes a list of positionable voices, each tied to a mixer track, into one output block, and
 * keeps parallel per-track lists for volume, pan, mute, solo, visibility, the active flag, name,
 * colour, state and peak levels. Message-thread edits to the voice list and to the track lists
 * take `lock`, which getNextAudioBlock holds for the whole block. Adding a voice prepares it
 * outside the lock, then checks a preparation counter under the lock and prepares it again if
 * prepareToPlay or releaseResources ran in between. When a reader-based voice is added with
 * trimming, other voices on the same track that it overlaps are cut, and one is split into a
 * pooled copy when the new voice lands inside it. Track settings are saved to and restored from
 * XML.
 */
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJMidiBroadcaster.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"

#include <cmath>

namespace
{
using ReaderSource = CtvrJMovableStretchableAudioFormatReaderSource;

// Writes only inside the list: JUCE's Array::set appends past the end, which would allocate on
// the audio thread and put the value on the wrong track.
template <class ListType, class ValueType>
void setInside (ListType& list, int index, const ValueType& value)
{
    if (index >= 0 && index < list.size())
        list.getReference (index) = value;
}

// Equal-power pan law normalised to unity at the centre: sqrt ((1 -+ p) / 2) × sqrt 2, written
// as sqrt (1 -+ p) so that the centre gain is exactly the volume.
void trackGains (float volume, float pan, float& left, float& right)
{
    // Pan is clamped to -1..1. With p = 0.5 the gains are sqrt 0.5 ≈ 0.71 × volume on the left and
    // sqrt 1.5 ≈ 1.22 × volume on the right; at p = -1 the left gets sqrt 2 × volume and the right
    // gets nothing.
    const float p = juce::jlimit (-1.0f, 1.0f, pan);
    left = std::sqrt (1.0f - p) * volume;
    right = std::sqrt (1.0f + p) * volume;
}

// Two sources match when their files are equal. When both hold a default-constructed File, the
// source names decide instead.
bool sameFile (ReaderSource* a, ReaderSource* b)
{
    const auto fileA = a->getSourceFile();

    if (fileA != b->getSourceFile())
        return false;

    return fileA != juce::File() || a->getSourceName() == b->getSourceName();
}
} // namespace

CtvrJPositionableMixerAudioSource::CtvrJPositionableMixerAudioSource (juce::Colour defaultTrackColour)
    : defaultColour (defaultTrackColour)
{
    // The mixer starts with one track, so the per-track lists are never empty after construction.
    addTrack();
}

CtvrJPositionableMixerAudioSource::~CtvrJPositionableMixerAudioSource()
{
    // Listeners go first because removeAllSources ends with addTrack, which sends a synchronous
    // change message.
    removeAllChangeListeners();
    removeAllSources();
}

//==============================================================================
template <class ListType, class ValueType>
void CtvrJPositionableMixerAudioSource::storeTrackValue (ListType& list, int track, const ValueType& value)
{
    // Negative tracks are ignored. An existing entry is overwritten in place, with no
    // reallocation, so it needs no lock. Exactly one past the end appends under the lock, and
    // anything further out is dropped, so a list grows by at most one entry per call.
    if (track < 0)
        return;

    if (track < list.size())
    {
        list.getReference (track) = value;
    }
    else if (track == list.size())
    {
        // The audio thread reads these lists under the lock; an append may reallocate.
        const juce::ScopedLock sl (lock);
        list.add (value);
    }
}

void CtvrJPositionableMixerAudioSource::appendTrack (const juce::String& name, int active)
{
    // One entry goes onto every per-track list under a single lock, so all the lists keep the same
    // length (volume 1, pan 0, visible, the default colour).
    const juce::ScopedLock sl (lock);
    volumes.add (1.0f);
    pans.add (0.0f);
    states.add (0);
    levels0.add (0.0f);
    levels1.add (0.0f);
    mutes.add (0);
    solos.add (0);
    visibles.add (1);
    actives.add (active);
    names.add (name);
    colours.add (defaultColour);
}

int CtvrJPositionableMixerAudioSource::getNumTracks() const
{
    // The track count is read from the volumes list alone, which relies on appendTrack and
    // removeTrack keeping every list the same length.
    return volumes.size();
}

void CtvrJPositionableMixerAudioSource::addTrack()
{
    // The name counts from one: with 2 tracks the new one is "Track 3". setTrackActive then makes
    // it the only active track.
    appendTrack ("Track " + juce::String (getNumTracks() + 1), 0);
    setTrackActive (getNumTracks() - 1, true);
    sendSynchronousChangeMessage();
}

void CtvrJPositionableMixerAudioSource::ensureTrack (int index)
{
    // An index of -1 or less adds nothing. Index 3 with one existing track adds three tracks.
    while (getNumTracks() <= index)
        addTrack();
}

void CtvrJPositionableMixerAudioSource::removeTrack (int track)
{
    if (track < 0 || track >= getNumTracks())
        return;

    // Unsoloing first also clears anySolo, so the remaining tracks are not left silenced by a solo
    // on a track that no longer exists.
    if (isTrackSoloed (track))
        setTrackSoloed (track, false);

    // The voices are collected first because removeSource edits `sources` while the loop would
    // still be walking it.
    juce::Array<juce::PositionableAudioSource*> onTrack;

    for (int i = 0; i < sources.size(); ++i)
        if (sourceTracks[i] == track)
            onTrack.add (sources[i]);

    for (auto* voice : onTrack)
        removeSource (voice, true);

    {
        const juce::ScopedLock sl (lock);

        // Voices on later tracks shift down by one, so they stay with their track once its entry
        // moves down.
        for (auto& t : sourceTracks)
            if (t > track)
                --t;

        auto removeEntry = [track] (auto& list) {
            if (track < list.size())
                list.remove (track);
        };

        removeEntry (volumes);
        removeEntry (pans);
        removeEntry (states);
        removeEntry (levels0);
        removeEntry (levels1);
        removeEntry (mutes);
        removeEntry (solos);
        removeEntry (visibles);
        removeEntry (actives);
        removeEntry (colours);

        if (track < names.size())
            names.remove (track);
    }

    // Removing the last track puts a fresh one in its place, so there is always at least one
    // track.
    if (getNumTracks() == 0)
        addTrack();

    sendSynchronousChangeMessage();
}

void CtvrJPositionableMixerAudioSource::swapTracks (int a, int b)
{
    if (a < 0 || b < 0)
        return;

    {
        const juce::ScopedLock sl (lock);

        // Voices follow their track: a voice on track a moves to b and one on b moves to a.
        for (auto& t : sourceTracks)
        {
            if (t == a)
                t = b;
            else if (t == b)
                t = a;
        }

        auto swapEntries = [a, b] (auto& list) {
            if (a < list.size() && b < list.size())
                list.swap (a, b);
        };

        swapEntries (volumes);
        swapEntries (states);
        swapEntries (pans);
        swapEntries (levels0);
        swapEntries (levels1);
        swapEntries (mutes);
        swapEntries (solos);
        swapEntries (visibles);
        swapEntries (actives);
        swapEntries (colours);

        if (a < names.size() && b < names.size())
            names.getReference (a).swapWith (names.getReference (b));
    }

    // This asks for b to become the active track. It returns early when b's swapped-in flag
    // already reads active.
    setTrackActive (b, true);
    sendSynchronousChangeMessage();
}

void CtvrJPositionableMixerAudioSource::setTrackActive (int track, bool active)
{
    // Activation is exclusive: every flag is cleared and then only this track's flag is stored.
    // The early return on an unchanged state also ends the mutual calls with setTrackSoloed.
    if (track < 0 || isTrackActive (track) == active)
        return;

    for (auto& a : actives)
        a = 0;

    storeTrackValue (actives, track, active ? 1 : 0);
    activeTrack = track;

    // While any track is soloed, the solo moves to the newly active track. setTrackSoloed then
    // calls back here, and that call returns at once because the flag is already set.
    if (soloFollowsActivation && anySolo != 0)
        setTrackSoloed (track, true);

    // In show-only-active mode, only the active track stays visible.
    if (showOnlyActive)
    {
        for (auto& v : visibles)
            v = 0;

        storeTrackValue (visibles, track, 1);
    }

    sendChangeMessage();
}

void CtvrJPositionableMixerAudioSource::setTrackSoloed (int track, bool soloed)
{
    // Solo is exclusive too. anySolo reflects only this call, so unsoloing any track clears every
    // solo.
    if (track < 0 || isTrackSoloed (track) == soloed)
        return;

    for (auto& s : solos)
        s = 0;

    anySolo = soloed ? 1 : 0;
    storeTrackValue (solos, track, soloed ? 1 : 0);

    if (soloFollowsActivation)
        setTrackActive (track, true);
}

void CtvrJPositionableMixerAudioSource::setTrackMuted (int track, bool muted) { storeTrackValue (mutes, track, muted ? 1 : 0); }
void CtvrJPositionableMixerAudioSource::setTrackVisible (int track, bool visible) { storeTrackValue (visibles, track, visible ? 1 : 0); }
void CtvrJPositionableMixerAudioSource::setTrackVolume (int track, float volume) { storeTrackValue (volumes, track, volume); }
void CtvrJPositionableMixerAudioSource::setTrackPan (int track, float pan) { storeTrackValue (pans, track, pan); }
void CtvrJPositionableMixerAudioSource::setTrackColour (int track, juce::Colour colour) { storeTrackValue (colours, track, colour); }

void CtvrJPositionableMixerAudioSource::setTrackName (int track, const juce::String& name)
{
    // Names follow the same rule as storeTrackValue: overwrite in place, append under the lock
    // only at exactly one past the end, and otherwise ignore.
    if (track < 0)
        return;

    if (track < names.size())
    {
        names.set (track, name);
    }
    else if (track == names.size())
    {
        const juce::ScopedLock sl (lock);
        names.add (name);
    }
}

// Array's operator[] returns a default value for an index out of range, so unknown tracks read as
// inactive, unmuted and unsoloed, with volume 0 and an empty name.
bool CtvrJPositionableMixerAudioSource::isTrackActive (int track) const { return actives[track] != 0; }
bool CtvrJPositionableMixerAudioSource::isTrackVisible (int track) const { return visibles[track] != 0; }
bool CtvrJPositionableMixerAudioSource::isTrackMuted (int track) const { return mutes[track] != 0; }
bool CtvrJPositionableMixerAudioSource::isTrackSoloed (int track) const { return solos[track] != 0; }
float CtvrJPositionableMixerAudioSource::getTrackVolume (int track) const { return volumes[track]; }
float CtvrJPositionableMixerAudioSource::getTrackPan (int track) const { return pans[track]; }
int CtvrJPositionableMixerAudioSource::getTrackState (int track) const { return states[track]; }
juce::String CtvrJPositionableMixerAudioSource::getTrackName (int track) const { return names[track]; }

juce::Colour CtvrJPositionableMixerAudioSource::getTrackColour (int track) const
{
    // An unknown track reports the default colour rather than a zero colour.
    return track >= 0 && track < colours.size() ? colours.getUnchecked (track) : defaultColour;
}

float CtvrJPositionableMixerAudioSource::getTrackLevel (int track, int channel) const
{
    // Channels 0 and 1 give that channel's peak. Any other channel number gives the larger of the
    // two.
    if (channel == 0)
        return levels0[track];

    if (channel == 1)
        return levels1[track];

    return juce::jmax (levels0[track].load(), levels1[track].load());
}

//==============================================================================
int CtvrJPositionableMixerAudioSource::prepareVoice (juce::PositionableAudioSource* voice)
{
    double rate;
    int block, preparation;
    {
        // Rate, block size and the counter are read together under the lock, while the voice
        // itself is prepared outside it.
        const juce::ScopedLock sl (lock);
        rate = sampleRate.load();
        block = blockSize;
        preparation = preparations;
    }

    // A rate of 0 means the mixer is released or was never prepared, so the voice is left
    // unprepared and gets prepared in prepareToPlay.
    if (rate != 0.0)
    {
        voice->prepareToPlay (block, rate);
        voice->setNextReadPosition (readPosition.load());
    }
    return preparation;
}

void CtvrJPositionableMixerAudioSource::attachVoice (juce::PositionableAudioSource* voice, int track)
{
    // The voice's track is created if needed; a negative track adds none. Reader sources report
    // changes here, and changeListenerCallback forwards them.
    ensureTrack (track);

    if (auto* readerSource = dynamic_cast<ReaderSource*> (voice))
        readerSource->addChangeListener (this);

    // Every voice, this one included, gets the current tuning and tempo settings.
    pushSettingsToSources();
    mostRecentSource = voice;

    if (auto* broadcaster = dynamic_cast<CtvrJMidiBroadcaster*> (voice))
        broadcaster->addListener (midiListener);
}

void CtvrJPositionableMixerAudioSource::detachVoice (juce::PositionableAudioSource* voice)
{
    // Undoes attachVoice's listener registrations, so a detached voice no longer calls the mixer.
    if (auto* readerSource = dynamic_cast<ReaderSource*> (voice))
        readerSource->removeChangeListener (this);

    if (auto* broadcaster = dynamic_cast<CtvrJMidiBroadcaster*> (voice))
        broadcaster->removeListener (midiListener);
}

void CtvrJPositionableMixerAudioSource::addSourceToTrack (juce::PositionableAudioSource* voice, int track,
                                                          bool trim, bool owned)
{
    // Null and already-added voices are ignored. A negative track sends the voice to insertSource,
    // which gives it a track of its own.
    if (voice == nullptr || sources.contains (voice))
        return;

    if (track < 0)
    {
        insertSource (voice, sources.size(), -1, owned);
        return;
    }

    int preparation = prepareVoice (voice);

    // Overlaps are resolved before the voice joins the list, so the walk never meets the new voice
    // itself.
    if (trim)
        if (auto* readerSource = dynamic_cast<ReaderSource*> (voice))
            resolveOverlaps (readerSource, track);

    // A preparation of the mixer that came in between did not see the voice: it is prepared
    // again at the rate that one left.
    for (;; preparation = prepareVoice (voice))
    {
        const juce::ScopedLock sl (lock);
        // `continue` runs the loop's increment, so the voice is prepared again outside the lock
        // before the counter is checked again.
        if (preparation != preparations)
            continue;
        sources.add (voice);
        sourceTracks.add (track);
        sourceOwned.add (owned);
        break;
    }

    attachVoice (voice, track);
    sendSynchronousChangeMessage();
}

void CtvrJPositionableMixerAudioSource::addSource (juce::PositionableAudioSource* voice, bool owned)
{
    // A plain add goes to the active track, with trimming.
    addSourceToTrack (voice, activeTrack, true, owned);
}

void CtvrJPositionableMixerAudioSource::insertSource (juce::PositionableAudioSource* voice, int listPosition,
                                                      int track, bool owned)
{
    if (voice == nullptr || sources.contains (voice))
        return;

    // With a negative track the voice is appended at the end and listPosition is not used.
    const bool withOwnTrack = track < 0;

    for (int preparation = prepareVoice (voice);; preparation = prepareVoice (voice))
    {
        const juce::ScopedLock sl (lock);
        if (preparation != preparations)
            continue;

        if (withOwnTrack)
        {
            // The voice gets a track of its own, numbered by its list position.
            track = sources.size();
            sources.add (voice);
            sourceTracks.add (track);
            sourceOwned.add (owned);
            activeTrack = sources.size() - 1;
        }
        else
        {
            sources.insert (listPosition, voice);
            sourceTracks.insert (listPosition, track);
            sourceOwned.insert (listPosition, owned);
        }
        break;
    }

    if (withOwnTrack)
        appendTrack ("Track", 1);

    attachVoice (voice, track);
    sendSynchronousChangeMessage();
}

bool CtvrJPositionableMixerAudioSource::isInSplitPool (juce::PositionableAudioSource* voice) const
{
    // The split pool owns the copies made by splitting, whether or not they are in the voice list
    // at the moment.
    for (auto* pooled : splitPool)
        if (pooled == voice)
            return true;

    return false;
}

bool CtvrJPositionableMixerAudioSource::releaseFromSplitPool (juce::PositionableAudioSource* voice)
{
    for (int i = 0; i < splitPool.size(); ++i)
    {
        if (splitPool.getUnchecked (i) == voice)
        {
            // The voice may still be in the list: it stays there, owned like any added voice.
            const juce::ScopedLock sl (lock);
            // remove with false takes the pointer out without deleting it, so the caller now takes
            // over the copy.
            splitPool.remove (i, false);
            return true;
        }
    }

    return false;
}

void CtvrJPositionableMixerAudioSource::removeSource (juce::PositionableAudioSource* voice, bool deleteVoice)
{
    if (voice == nullptr)
        return;

    int index;

    {
        const juce::ScopedLock sl (lock);
        // The voice leaves all three parallel lists under the lock. Releasing, detaching and
        // deleting happen afterwards, outside it.
        index = sources.indexOf (voice);

        if (index >= 0)
        {
            sources.remove (index);
            sourceTracks.remove (index);
            sourceOwned.remove (index);
        }

        if (mostRecentSource == voice)
            mostRecentSource = nullptr;
    }

    if (index >= 0)
    {
        voice->releaseResources();
        detachVoice (voice);

        // A pooled copy is never deleted here, because the pool deletes it when it is cleared. A
        // voice that is not in the list is left alone, but the change message is still sent.
        if (deleteVoice && ! isInSplitPool (voice))
            delete voice;
    }

    sendSynchronousChangeMessage();
}

void CtvrJPositionableMixerAudioSource::removeAllSources()
{
    juce::Array<juce::PositionableAudioSource*> former;
    juce::Array<bool> formerOwned;

    {
        const juce::ScopedLock sl (lock);

        // Pooled copies leave the list before the swap below, so the owned-voice deletes later on
        // never reach them; splitPool.clear (true) deletes them instead.
        for (auto* pooled : splitPool)
        {
            const int index = sources.indexOf (pooled);

            if (index >= 0)
            {
                sources.remove (index);
                sourceTracks.remove (index);
                sourceOwned.remove (index);
                pooled->releaseResources();
                detachVoice (pooled);
            }
        }

        // The voice lists are swapped out under the lock, so the audio thread sees an empty mixer,
        // and the voices are released and deleted outside the lock.
        former.swapWith (sources);
        formerOwned.swapWith (sourceOwned);
        sourceTracks.clear();
        volumes.clear();
        pans.clear();
        states.clear();
        levels0.clear();
        levels1.clear();
        mutes.clear();
        solos.clear();
        visibles.clear();
        actives.clear();
        names.clear();
        colours.clear();
        mostRecentSource = nullptr;
        anySolo = 0;
    }

    splitPool.clear (true);

    // Voices are walked from the back. Every voice is detached, but only voices whose owned flag
    // is set are released and deleted.
    for (int i = former.size(); --i >= 0;)
    {
        auto* voice = former.getUnchecked (i);

        // A voice that outlives the mixer must not keep calling it back.
        detachVoice (voice);

        if (formerOwned[i])
        {
            voice->releaseResources();
            delete voice;
        }
    }

    // The cleared track lists get a single fresh track.
    addTrack();
}

void CtvrJPositionableMixerAudioSource::moveSourceToTrack (juce::PositionableAudioSource* voice, int track)
{
    // Only existing tracks are accepted. The target track then becomes the active one.
    if (track < 0 || track >= getNumTracks())
        return;

    {
        const juce::ScopedLock sl (lock);
        const int index = sources.indexOf (voice);

        if (index < 0)
            return;

        sourceTracks.set (index, track);
    }

    setTrackActive (track, true);
}

int CtvrJPositionableMixerAudioSource::getTrackOfSource (juce::PositionableAudioSource* voice) const
{
    const int index = sources.indexOf (voice);
    // A voice that is not in the list reports track 0.
    return index >= 0 ? sourceTracks[index] : 0;
}

int CtvrJPositionableMixerAudioSource::getNumSources() const { return sources.size(); }
juce::PositionableAudioSource* CtvrJPositionableMixerAudioSource::getSource (int index) const { return sources[index]; }

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionableMixerAudioSource::getSourceAtTime (double seconds,
                                                                                                    int track) const
{
    // Track -1 means the active track. A voice matches when the time lies strictly between its
    // audible start (offset plus head cut) and its end time, and the first match in list order is
    // returned.
    if (track == -1)
        track = activeTrack;

    for (int i = 0; i < sources.size(); ++i)
    {
        if (sourceTracks[i] != track)
            continue;

        if (auto* voice = dynamic_cast<ReaderSource*> (sources[i]))
            if (voice->getPlaybackOffset() + voice->getHeadCut() < seconds && seconds < voice->getEndTime())
                return voice;
    }

    return nullptr;
}

juce::int64 CtvrJPositionableMixerAudioSource::getTrackLength (int track) const
{
    juce::int64 longest = 0;

    // Track -1 takes every voice. The result is the largest getTotalLength of the matching voices,
    // and 0 when none match.
    for (int i = 0; i < sources.size(); ++i)
        if (track == -1 || sourceTracks[i] == track)
            longest = juce::jmax (longest, sources[i]->getTotalLength());

    return longest;
}

//==============================================================================
CtvrJMovableStretchableAudioFormatReaderSource*
CtvrJPositionableMixerAudioSource::takeSplitCopy (CtvrJMovableStretchableAudioFormatReaderSource* original)
{
    // A pooled copy of the same file that is not in the list right now is reused. Otherwise a new
    // copy is made and the pool takes ownership; the result is null when createCopy fails.
    for (auto* pooled : splitPool)
        if (! sources.contains (pooled) && sameFile (pooled, original))
            return pooled;

    auto* copy = original->createCopy();

    if (copy != nullptr)
        splitPool.add (copy);

    return copy;
}

void CtvrJPositionableMixerAudioSource::resolveOverlaps (CtvrJMovableStretchableAudioFormatReaderSource* newVoice,
                                                         int track)
{
    const double start = newVoice->getPlaybackOffset() + newVoice->getHeadCut();
    const double end = newVoice->getEndTime();

    // Copies made by splitting join the track during the walk; they are not walked.
    juce::Array<ReaderSource*> onTrack;

    for (int i = 0; i < sources.size(); ++i)
        if (sourceTracks[i] == track)
            if (auto* voice = dynamic_cast<ReaderSource*> (sources[i]))
                onTrack.add (voice);

    // Worked cases for another voice at 0–20 s: a new voice at 15–25 adds 5 to its tail cut; a new
    // voice at 5–8 splits it, adding 15 to its tail cut so it ends at 5 and starting a copy at 8;
    // a new voice at -5–10 moves its head cut so it starts at 10.
    for (auto* other : onTrack)
    {
        const double otherStart = other->getPlaybackOffset() + other->getHeadCut();
        const double otherEnd = other->getEndTime();

        // Voices that do not overlap are skipped. Touching ends count as overlapping.
        if (otherStart > end || start > otherEnd)
            continue;

        // The other voice starts earlier and ends within the new one, so its tail is cut back to
        // the new voice's start.
        if (otherStart < start && end >= otherEnd)
        {
            other->setTailCut (other->getTailCut() + (otherEnd - start));
        }
        else if (otherStart >= start && end < otherEnd)
        {
            other->setHeadCut (end - other->getPlaybackOffset());
            other->setAllowResizing (false);
            newVoice->setAllowResizing (false);
            continue;
        }
        else if (otherStart < start && end < otherEnd)
        {
            auto* copy = takeSplitCopy (other);

            if (copy == nullptr)
                continue;

            other->setTailCut (other->getTailCut() + (otherEnd - start));
            copy->setHeadCut (end - other->getPlaybackOffset());
            newVoice->setAllowResizing (false);
            addSourceToTrack (copy, track, false, true);
        }
        else
        {
            other->setHeadCut (0.0);
            other->setTailCut (other->getStretchedFileLengthInSeconds());
        }

        other->setAllowResizing (false);
    }
}

//==============================================================================
void CtvrJPositionableMixerAudioSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    const juce::ScopedLock sl (lock);
    // The temp buffer is sized to the expected block here so that the resize in getNextAudioBlock
    // normally fits.
    tempBuffer.setSize (2, samplesPerBlockExpected);
    sampleRate = newSampleRate;
    blockSize = samplesPerBlockExpected;
    // Raising the counter makes any add that prepared a voice before this point prepare it again.
    ++preparations;

    for (auto* voice : sources)
        voice->prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void CtvrJPositionableMixerAudioSource::releaseResources()
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : sources)
        voice->releaseResources();

    // A zero rate tells prepareVoice to skip preparing new voices until the next prepareToPlay.
    sampleRate = 0.0;
    blockSize = 0;
    ++preparations;
}

void CtvrJPositionableMixerAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock sl (lock);

    auto& buffer = *info.buffer;
    const int start = info.startSample;
    const int n = info.numSamples;
    const int outChannels = buffer.getNumChannels();

    // Peaks are rebuilt from zero each block, so a track with no audible voice shows 0.
    for (auto& l : levels0)
        l = 0.0f;

    for (auto& l : levels1)
        l = 0.0f;

    info.clearActiveBufferRegion();

    if (sources.isEmpty())
        return;

    // A track is silent when it is muted and not soloed, or when some other track is soloed.
    auto isSilenced = [this] (int t) {
        const bool soloed = solos[t] != 0;
        return (mutes[t] != 0 && ! soloed) || (anySolo != 0 && ! soloed);
    };

    // In multi-track mode track t also gets the channel pair 2 + 2t and 3 + 2t, if it exists. With
    // 6 output channels, track 1 gets 4 and 5 (6 > 5) and track 2 gets no pair.
    auto hasOwnPair = [&] (int t) { return multiTrackOutput != 0 && outChannels > 2 * t + 3; };

    // Voice 0 renders straight into the output.
    {
        const int t = sourceTracks.getUnchecked (0);
        sources.getUnchecked (0)->getNextAudioBlock (info);

        if (isSilenced (t))
        {
            info.clearActiveBufferRegion();
        }
        else
        {
            // Voice 0's pair copy is taken before the pan gains, so the pair carries the voice as
            // it was rendered.
            if (hasOwnPair (t))
            {
                buffer.addFrom (2 + 2 * t, start, buffer, 0, start, n);
                buffer.addFrom (3 + 2 * t, start, buffer, 1, start, n);
            }

            float left, right;
            trackGains (volumes[t], pans[t], left, right);

            if (outChannels > 0)
                buffer.applyGain (0, start, n, left);

            if (outChannels > 1)
                buffer.applyGain (1, start, n, right);
        }

        // Voice 0's peaks are measured after gain, or after clearing when the track is silent.
        // They overwrite the zero for that track.
        setInside (levels0, t, outChannels > 0 ? buffer.getMagnitude (0, start, n) : 0.0f);
        setInside (levels1, t, outChannels > 1 ? buffer.getMagnitude (1, start, n) : 0.0f);
    }

    if (sources.size() > 1)
    {
        const int mixChannels = juce::jmin (outChannels, 2);
        // The temp buffer has at most the two main channels and at least one, even when the output
        // has none.
        tempBuffer.setSize (juce::jmax (1, mixChannels), n, false, false, true);
        const juce::AudioSourceChannelInfo tempInfo (&tempBuffer, 0, n);

        for (int i = 1; i < sources.size(); ++i)
        {
            const int t = sourceTracks.getUnchecked (i);
            tempBuffer.clear();
            sources.getUnchecked (i)->getNextAudioBlock (tempInfo);

            // A silent voice is still rendered, so it keeps its place in time, but it adds nothing
            // to the mix or to the peaks.
            if (isSilenced (t))
                continue;

            float gains[2];
            trackGains (volumes[t], pans[t], gains[0], gains[1]);

            const int tempChannels = tempBuffer.getNumChannels();
            // Later voices raise their track's peak to the larger of the stored value and their
            // own gained magnitude, so several voices on one track show the loudest of them.
            setInside (levels0, t, juce::jmax (levels0[t].load(), tempBuffer.getMagnitude (0, 0, n) * gains[0]));

            if (tempChannels > 1)
                setInside (levels1, t, juce::jmax (levels1[t].load(), tempBuffer.getMagnitude (1, 0, n) * gains[1]));

            // gains[0] applies to the left channel and gains[1] to the right. A mono output only
            // gets the left-gained channel 0.
            for (int ch = 0; ch < mixChannels; ++ch)
                buffer.addFrom (ch, start, tempBuffer, ch, 0, n, gains[ch]);

            if (hasOwnPair (t) && tempChannels > 1)
            {
                buffer.addFrom (2 + 2 * t, start, tempBuffer, 0, 0, n);
                buffer.addFrom (3 + 2 * t, start, tempBuffer, 1, 0, n);
            }
        }
    }

    // The mixer's own position moves on by the block length; each voice moves its own position
    // while it renders.
    readPosition += n;
}

void CtvrJPositionableMixerAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    // Voices are walked while the message thread may edit the list.
    const juce::ScopedLock sl (lock);
    // Every voice is set to the same absolute position as the mixer.
    readPosition = newPosition;

    for (auto* voice : sources)
        voice->setNextReadPosition (readPosition);
}

juce::int64 CtvrJPositionableMixerAudioSource::getNextReadPosition() const { return readPosition; }
// The length is the fixed endlessLength and not taken from the voices.
juce::int64 CtvrJPositionableMixerAudioSource::getTotalLength() const { return endlessLength; }

// The mixer reports looping when any voice loops. setLooping below changes nothing.
bool CtvrJPositionableMixerAudioSource::isLooping() const
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : sources)
        if (voice->isLooping())
            return true;

    return false;
}

void CtvrJPositionableMixerAudioSource::setLooping (bool) {}

void CtvrJPositionableMixerAudioSource::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Changes from reader sources are passed on asynchronously to the mixer's listeners.
    sendChangeMessage();
}

//==============================================================================
void CtvrJPositionableMixerAudioSource::setTargetTuningFreq (float hz)
{
    targetTuningFreq = hz;
    pushSettingsToSources();
}

void CtvrJPositionableMixerAudioSource::setTargetTuningFreqCompensationEnabled (bool enabled)
{
    tuningCompensation = enabled;
    pushSettingsToSources();
}

void CtvrJPositionableMixerAudioSource::setHostTempo (float bpm)
{
    hostTempo = bpm;
    pushSettingsToSources();
}

void CtvrJPositionableMixerAudioSource::setHostTempoSyncEnabled (bool enabled)
{
    tempoSync = enabled;
    pushSettingsToSources();
}

void CtvrJPositionableMixerAudioSource::pushSettingsToSources()
{
    {
        // Also called on the audio thread (host tempo): the list must not change meanwhile.
        const juce::ScopedLock sl (lock);

        // A voice can be a reader source, a recorded voice or both. Reader sources get the tempo
        // settings and recorded voices get the tuning settings.
        for (auto* voice : sources)
        {
            if (auto* readerSource = dynamic_cast<ReaderSource*> (voice))
            {
                readerSource->setTempoAdaption (tempoSync);
                readerSource->setExternalTempo (hostTempo);
            }

            if (auto* recorded = dynamic_cast<CtvrJPositionablePSOLASource*> (voice))
            {
                recorded->setTargetTuningFreq (targetTuningFreq);
                recorded->setTuningCompensation (tuningCompensation);
            }
        }
    }

    // Listeners are told after the lock has been released.
    sendChangeMessage();
}

//==============================================================================
juce::XmlElement* CtvrJPositionableMixerAudioSource::createXml (const juce::String& tagName, int)
{
    // The caller owns the returned element. Each track is a child named after its index, and
    // getTrackColour's fallback keeps the colour defined.
    auto* xml = new juce::XmlElement (tagName);
    xml->setAttribute ("NumOfMixerTracks", getNumTracks());
    xml->setAttribute ("EnableMultiTrackOutput", multiTrackOutput != 0 ? 1 : 0);
    xml->setAttribute ("IsTimeEditable", timeEditable != 0 ? 1 : 0);
    xml->setAttribute ("EnableTargetTuningFreqCompensation", tuningCompensation ? 1 : 0);
    xml->setAttribute ("TargetTuningFreq", (double) targetTuningFreq);
    xml->setAttribute ("HostTempo", (double) hostTempo);

    for (int t = 0; t < getNumTracks(); ++t)
    {
        auto* child = xml->createNewChildElement (juce::String (t));
        child->setAttribute ("MixerTrack", t);
        child->setAttribute ("Name", getTrackName (t));
        child->setAttribute ("Volume", (double) getTrackVolume (t));
        child->setAttribute ("Pan", (double) getTrackPan (t));
        child->setAttribute ("Mute", isTrackMuted (t) ? 1 : 0);
        child->setAttribute ("Solo", isTrackSoloed (t) ? 1 : 0);
        child->setAttribute ("Visible", isTrackVisible (t) ? 1 : 0);
        child->setAttribute ("Active", isTrackActive (t) ? 1 : 0);
        child->setAttribute ("Color", getTrackColour (t).toString());
        child->setAttribute ("MixerState", getTrackState (t));
    }

    return xml;
}

int CtvrJPositionableMixerAudioSource::restoreFromXml (const juce::XmlElement* element, int)
{
    // A null element returns 0 and changes nothing. Otherwise the result is 1.
    if (element == nullptr)
        return 0;

    // The count says how many tracks to allocate; it is taken no further than the highest track
    // entry that is there (and never below zero), so a corrupt number cannot allocate without
    // bound.
    int entries = 0;
    int position = 0;
    // A child without "MixerTrack" counts as its position. With children for tracks 0, 1 and 5 the
    // limit is 6 (when maxTracks is above 6); a stated count of 10 then allocates 6 tracks, and a
    // missing count (0) allocates none. Existing tracks are never removed.
    for (auto* child : element->getChildIterator())
        entries = juce::jmax (entries, juce::jmin (child->getIntAttribute ("MixerTrack", position++), maxTracks - 1) + 1);
    const int stated = element->getIntAttribute ("NumOfMixerTracks", 0);
    ensureTrack (juce::jlimit (0, entries, stated) - 1);

    multiTrackOutput = element->getIntAttribute ("EnableMultiTrackOutput", 0) != 0 ? 1 : 0;
    timeEditable = element->getIntAttribute ("IsTimeEditable", timeEditable) != 0 ? 1 : 0;
    tuningCompensation = element->getIntAttribute ("EnableTargetTuningFreqCompensation", tuningCompensation ? 1 : 0) != 0;
    targetTuningFreq = (float) element->getDoubleAttribute ("TargetTuningFreq", targetTuningFreq);

    // "HostTempo" is written but not read back: the mixer manager keeps the host tempo.
    const double storedTempo = readExactDouble (*element, "fHostTempo", hostTempo);

    // The tempo comes from "fHostTempo" and replaces the current one only when it is valid. It is
    // not pushed to the voices from here.
    if (ReaderSource::isValidTempo (storedTempo))
        hostTempo = (float) storedTempo;

    int count = 0;

    for (auto* child : element->getChildIterator())
    {
        // Children are matched by their "MixerTrack" value, falling back to their position among
        // the children.
        const int t = child->getIntAttribute ("MixerTrack", count++);

        // Only tracks that exist take values; one past the end would grow some lists only.
        if (t < 0 || t >= getNumTracks())
            continue;

        setTrackName (t, child->getStringAttribute ("Name", "Track"));
        setTrackVolume (t, (float) child->getDoubleAttribute ("Volume", getTrackVolume (t)));
        setTrackPan (t, (float) child->getDoubleAttribute ("Pan", getTrackPan (t)));
        setTrackMuted (t, child->getIntAttribute ("Mute", isTrackMuted (t) ? 1 : 0) != 0);
        setTrackVisible (t, child->getIntAttribute ("Visible", isTrackVisible (t) ? 1 : 0) != 0);
        // Solo is restored before Active. With soloFollowsActivation on, a soloed track also
        // becomes active here.
        setTrackSoloed (t, child->getIntAttribute ("Solo", isTrackSoloed (t) ? 1 : 0) != 0);
        setTrackActive (t, child->getIntAttribute ("Active", isTrackActive (t) ? 1 : 0) != 0);
        // A missing colour keeps the track's current colour, passed through its string form.
        setTrackColour (t, juce::Colour::fromString (child->getStringAttribute ("Color", getTrackColour (t).toString())));
        storeTrackValue (states, t, child->getIntAttribute ("MixerState", 0));
    }

    return 1;
}
