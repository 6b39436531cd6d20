/*
 * Keeps the editor's selection of voices and the voices copied from it, and places copies into
 * mixers. The selection is three parallel lists: the voice reference, its note indices (null when
 * the whole voice is selected) and its track in the current mixer at selection time. Each copied
 * entry holds a voice, its track and whether the clipboard owns it. Entries whose voice reference
 * yields null are dropped at the start of nearly every call. A copy stays owned until it is handed
 * out or pasted. releaseCopies deletes only owned copies that no mixer holds.
 */
#include "engine/CtvrJAudioClipboard.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

namespace
{
// A linear search of the mixer's sources by pointer.
bool mixerHolds (const CtvrJPositionableMixerAudioSource& mixer, juce::PositionableAudioSource* voice)
{
    for (int i = 0; i < mixer.getNumSources(); ++i)
        if (mixer.getSource (i) == voice)
            return true;
    return false;
}
} // namespace

CtvrJAudioClipboard::CtvrJAudioClipboard (CtvrJMixerManager* manager) : mixerManager (manager) {}

CtvrJAudioClipboard::~CtvrJAudioClipboard() { clear(); }

// ---- bookkeeping ----------------------------------------------------------------------------

void CtvrJAudioClipboard::dropFreedVoices()
{
    // The loop runs backwards so each removal leaves unvisited indices unchanged; the same index
    // is taken from the parallel lists when they are long enough.
    for (int i = selectedSources.size(); --i >= 0;)
    {
        if (selectedSources.getReference (i).get() != nullptr)
            continue;
        selectedSources.remove (i);
        if (i < selectedNotes.size())
            selectedNotes.remove (i);
        if (i < trackIndices.size())
            trackIndices.remove (i);
    }

    for (int i = copiedSources.size(); --i >= 0;)
        if (copiedSources.getReference (i).voice.get() == nullptr)
            copiedSources.remove (i);
}

// With no mixer manager this answers false, so releaseCopies then deletes every owned copy.
bool CtvrJAudioClipboard::isHeldByAnyMixer (Source* voice) const
{
    if (mixerManager == nullptr)
        return false;
    for (int m = 0; m < mixerManager->getNumMixers(); ++m)
        if (auto* mixer = mixerManager->getMixer (m); mixer != nullptr && mixerHolds (*mixer, voice))
            return true;
    return false;
}

// Returns the first mixer other than target that holds the voice, or null.
CtvrJPositionableMixerAudioSource* CtvrJAudioClipboard::otherHolder (Source* voice, CtvrJPositionableMixerAudioSource* target) const
{
    if (mixerManager == nullptr)
        return nullptr;
    for (int m = 0; m < mixerManager->getNumMixers(); ++m)
        if (auto* mixer = mixerManager->getMixer (m); mixer != nullptr && mixer != target && mixerHolds (*mixer, voice))
            return mixer;
    return nullptr;
}

int CtvrJAudioClipboard::trackInCurrentMixer (Source* voice) const
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    // Gives 0 when there is no current mixer.
    return mixer != nullptr ? mixer->getTrackOfSource (voice) : 0;
}

// The list is cleared in every case. Copies already handed out or placed in a mixer are left to
// their holders.
void CtvrJAudioClipboard::releaseCopies()
{
    dropFreedVoices();
    for (auto& copied : copiedSources)
        if (auto* voice = copied.voice.get(); voice != nullptr && copied.owned && ! isHeldByAnyMixer (voice))
            delete voice;
    copiedSources.clear();
}

// ---- selection ------------------------------------------------------------------------------

void CtvrJAudioClipboard::addToSelection (Source* voice)
{
    // A voice already selected is not added again. A whole-voice entry gets a null note list.
    dropFreedVoices();
    if (voice == nullptr)
        return;
    for (auto& selected : selectedSources)
        if (selected.get() == voice)
            return;

    selectedSources.add (voice);
    selectedNotes.add (nullptr);
    trackIndices.add (trackInCurrentMixer (voice));
}

void CtvrJAudioClipboard::addPitchObjectToSelection (Source* voice, int noteIndex)
{
    dropFreedVoices();
    if (voice == nullptr)
        return;

    // If the voice appears more than once, the last matching position wins. An absent voice is
    // added first so the three lists stay the same length.
    int index = -1;
    for (int i = 0; i < selectedSources.size(); ++i)
        if (selectedSources.getReference (i).get() == voice)
            index = i;

    if (index < 0)
    {
        index = selectedSources.size();
        selectedSources.add (voice);
        selectedNotes.add (nullptr);
        trackIndices.add (trackInCurrentMixer (voice));
    }

    // A voice first selected whole gets its list in its own place, so the lists stay parallel.
    if (selectedNotes[index] == nullptr)
        selectedNotes.set (index, new juce::Array<int>());
    selectedNotes[index]->add (noteIndex);
}

// Voices and tracks are replaced outright, but note lists keep their positions. With 3 old lists
// and 2 new voices, the third list is removed and the first two now belong to whichever voices sit
// at 0 and 1.
void CtvrJAudioClipboard::setSelection (const juce::Array<Source*>& voices)
{
    selectedSources.clear();
    trackIndices.clear();
    for (auto* voice : voices)
    {
        selectedSources.add (voice);
        trackIndices.add (trackInCurrentMixer (voice));
    }

    // The note lists stay where they are; the selection decides how many there are.
    while (selectedNotes.size() > selectedSources.size())
        selectedNotes.removeLast();
    while (selectedNotes.size() < selectedSources.size())
        selectedNotes.add (nullptr);

    dropFreedVoices();
}

// The array is allocated here and belongs to the caller.
juce::Array<CtvrJAudioClipboard::Source*>* CtvrJAudioClipboard::getSelectedSources()
{
    dropFreedVoices();
    auto* result = new juce::Array<Source*>();
    for (auto& selected : selectedSources)
        result->add (selected.get());
    return result;
}

int CtvrJAudioClipboard::getNumSelectedSources()
{
    dropFreedVoices();
    return selectedSources.size();
}

CtvrJAudioClipboard::Source* CtvrJAudioClipboard::getSelectedSource (int index)
{
    dropFreedVoices();
    return juce::isPositiveAndBelow (index, selectedSources.size()) ? selectedSources.getReference (index).get() : nullptr;
}

// ---- copies ---------------------------------------------------------------------------------

void CtvrJAudioClipboard::copySelection()
{
    releaseCopies();

    bool anyNotes = false;
    for (auto* list : selectedNotes)
        anyNotes = anyNotes || list != nullptr;

    // A voice with a note list is copied for those notes only, and any other voice is copied
    // whole. A copy that comes back null is skipped. Each copy is owned and keeps the track
    // recorded at selection.
    for (int i = 0; i < selectedSources.size(); ++i)
    {
        auto* voice = selectedSources.getReference (i).get();
        auto* list = anyNotes ? selectedNotes[i] : nullptr;
        auto* copy = list != nullptr ? voice->createCopyOfNotes (*list) : voice->createCopy();
        if (copy != nullptr)
            copiedSources.add ({ copy, trackIndices[i], true });
    }
}

// a and b are timeline bounds. The head cut only grows, so audio starts no earlier than a. The
// tail cut then grows by whatever is audible past the lesser of b and the voice's end.
void CtvrJAudioClipboard::cropCopiedSources (double a, double b)
{
    dropFreedVoices();
    for (auto& copied : copiedSources)
    {
        auto* voice = copied.voice.get();
        voice->setHeadCut (juce::jmax (a - voice->getPlaybackOffset(), voice->getHeadCut()), false);
        // The used length after the new head cut.
        const double audibleStart = voice->getHeadCut() + voice->getPlaybackOffset();
        voice->setTailCut (voice->getTailCut() + voice->getLengthInSeconds() - (juce::jmin (b, voice->getEndTime()) - audibleStart),
                           false);
    }
}

// Every copy becomes the caller's responsibility, so releaseCopies will not delete any of them.
// The returned array is the caller's too.
juce::Array<CtvrJAudioClipboard::Source*>* CtvrJAudioClipboard::getCopiedSources()
{
    dropFreedVoices();
    auto* result = new juce::Array<Source*>();
    for (auto& copied : copiedSources)
    {
        copied.owned = false;
        result->add (copied.voice.get());
    }
    return result;
}

// Only the copy handed out stops being owned; an out-of-range index returns null and changes
// nothing.
CtvrJAudioClipboard::Source* CtvrJAudioClipboard::getCopiedSource (int index)
{
    dropFreedVoices();
    if (! juce::isPositiveAndBelow (index, copiedSources.size()))
        return nullptr;
    auto& copied = copiedSources.getReference (index);
    copied.owned = false;
    return copied.voice.get();
}

bool CtvrJAudioClipboard::hasCopiedSources() { return getNumCopiedSources() > 0; }

int CtvrJAudioClipboard::getNumCopiedSources()
{
    dropFreedVoices();
    return copiedSources.size();
}

void CtvrJAudioClipboard::setCopiedSources (const juce::Array<Source*>& voices)
{
    // The tracks stay with the positions, as the selection recorded them: a paste that puts its
    // own voices back in place of the copies pastes them on the same tracks. Voices handed in
    // stay their giver's.
    dropFreedVoices();
    juce::Array<int> tracks;
    for (auto& copied : copiedSources)
        tracks.add (copied.track);

    // Called after the tracks are read, because it empties copiedSources. A position past the old
    // copies falls back to the selection's track, or 0 past that too.
    releaseCopies();
    for (int j = 0; j < voices.size(); ++j)
        if (auto* voice = voices[j])
            copiedSources.add ({ voice, j < tracks.size() ? tracks[j] : trackIndices[j], false });
}

// ---- pasting --------------------------------------------------------------------------------

juce::Array<CtvrJAudioClipboard::Source*> CtvrJAudioClipboard::pasteAt (double x, int t, CtvrJPositionableMixerAudioSource* mixer)
{
    // Copies are shifted so the earliest audible start lands at x. With starts 4 and 6 and x = 10,
    // offsets 3 and 6 become 9 and 12. With t = -1 tracks are kept; otherwise the lowest copied
    // track lands on t, so tracks 2 and 4 with t = 0 become 0 and 2.
    juce::Array<Source*> placed;
    dropFreedVoices();
    if (mixer == nullptr && mixerManager != nullptr)
        mixer = mixerManager->getCurrentMixer();
    if (mixer == nullptr || copiedSources.isEmpty())
        return placed;

    // Starting values that the first copy always replaces.
    int lowestTrack = 65536;
    double earliest = 1.0e31;
    for (auto& copied : copiedSources)
    {
        lowestTrack = juce::jmin (lowestTrack, copied.track);
        earliest = juce::jmin (earliest, copied.voice->getPlaybackOffset() + copied.voice->getHeadCut());
    }

    for (auto& copied : copiedSources)
    {
        Source* voice = copied.voice.get();
        const double offset = voice->getPlaybackOffset() - earliest + x;
        const int track = juce::jmax (0, t == -1 ? copied.track : copied.track + t - lowestTrack);

        // Owned by another mixer already, the voice would be owned twice: its copy goes instead.
        if (otherHolder (voice, mixer) != nullptr)
        {
            voice = voice->createCopy();
            if (voice == nullptr)
                continue;
        }
        else
        {
            // Once placed in the mixer, the voice is no longer the clipboard's to delete.
            copied.owned = false;
        }

        voice->setPlaybackOffset (offset);
        mixer->ensureTrack (track);
        // A voice the target mixer already holds is moved, not added a second time.
        if (mixerHolds (*mixer, voice))
            mixer->moveSourceToTrack (voice, track);
        else
            mixer->addSourceToTrack (voice, track, false, true);
        placed.add (voice);
    }

    return placed;
}

// Always places fresh copies on the mixer's active track after adding a track, so the clipboard
// keeps its own copies for later pastes.
juce::Array<CtvrJAudioClipboard::Source*> CtvrJAudioClipboard::pasteIntoNewTrack()
{
    juce::Array<Source*> placed;
    dropFreedVoices();
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr || copiedSources.isEmpty())
        return placed;

    mixer->addTrack();
    for (auto& copied : copiedSources)
        if (auto* copy = copied.voice->createCopy())
        {
            mixer->addSourceToTrack (copy, mixer->getActiveTrack(), false, true);
            placed.add (copy);
        }

    return placed;
}

// Owned copies are released before the selection lists are emptied.
void CtvrJAudioClipboard::clear()
{
    releaseCopies();
    selectedSources.clear();
    selectedNotes.clear();
    trackIndices.clear();
}
