#include "editor/CtvrJcantorelPasteAction.h"

#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace
{
using Source = CtvrJcantorelPasteAction::Source;

// Which paste action answers for a voice: the last one that added it to a mixer (placed), or
// the one that took a copy from the clipboard that no paste has placed yet. Message thread.
struct Owner
{
    juce::WeakReference<Source> voice;
    const CtvrJcantorelPasteAction* action = nullptr;
    bool placed = false;
};

std::map<const Source*, Owner>& owners()
{
    static std::map<const Source*, Owner> map;
    return map;
}

// The entry of a live voice; an entry left by a freed voice at the same address is dropped.
Owner* ownerOf (const Source* voice)
{
    auto& map = owners();
    auto it = map.find (voice);
    if (it == map.end())
        return nullptr;
    if (it->second.voice.get() != voice)
    {
        map.erase (it);
        return nullptr;
    }
    return &it->second;
}

bool mixerHolds (const CtvrJPositionableMixerAudioSource* mixer, const juce::PositionableAudioSource* voice)
{
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        if (mixer->getSource (i) == voice)
            return true;
    return false;
}

int indexInMixer (const CtvrJPositionableMixerAudioSource* mixer, const juce::PositionableAudioSource* voice)
{
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        if (mixer->getSource (i) == voice)
            return i;
    return -1;
}
} // namespace

CtvrJcantorelPasteAction::CtvrJcantorelPasteAction (CtvrJAudioClipboard* clipboardIn, CtvrJPositionableMixerAudioSource* mixerIn,
                                                    CtvrJHarmonizationManager* manager, double timeIn, int newTrack)
    : state (std::make_unique<juce::XmlElement> ("UndoablePasteActionState")), mixer (mixerIn), clipboard (clipboardIn),
      harmonizationManager (manager), time (timeIn), intoNewTrack (newTrack != 0 ? 1 : 0)
{
    if (intoNewTrack == 0)
        for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
            if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer->getSource (i)))
                state->addChildElement (voice->createXml (juce::String (i), 1));

    if (clipboard == nullptr)
        return;

    std::unique_ptr<juce::Array<Source*>> copies (clipboard->getCopiedSources());
    std::unique_ptr<juce::Array<Source*>> selected (clipboard->getSelectedSources());
    for (auto* copy : *copies)
        copiedSources.add (copy);
    selectedSources = *selected;

    // Only clips of the first track are pasted; the copies of the others go.
    for (int i = juce::jmin (copiedSources.size(), selectedSources.size()); --i >= 0;)
    {
        auto* chosen = selectedSources.getUnchecked (i);
        if (mixer == nullptr || mixer->getTrackOfSource (chosen) == 0)
            continue;

        auto* copy = copiedSources.getReference (i).get();
        copiedSources.remove (i);
        selectedSources.remove (i);
        // A copy another paste answers for, or one a mixer holds, is not ours to free.
        if (copy != nullptr && copy != chosen && ownerOf (copy) == nullptr && ! mixerHolds (mixer, copy))
            delete copy;
    }

    for (auto& copy : copiedSources)
        if (auto* voice = copy.get(); voice != nullptr && ownerOf (voice) == nullptr)
            owners()[voice] = { voice, this, false };
}

CtvrJcantorelPasteAction::~CtvrJcantorelPasteAction()
{
    juce::Array<Source*> mine;
    auto& map = owners();
    for (auto it = map.begin(); it != map.end();)
    {
        if (it->second.action != this)
        {
            ++it;
            continue;
        }

        auto* voice = it->second.voice.get();
        // Undone, it answers for what it placed; a copy it never placed is its own either way.
        if (voice != nullptr && voice == it->first && ! mixerHolds (mixer, voice) && (undone != 0 || ! it->second.placed))
            mine.add (voice);
        it = map.erase (it);
    }

    for (auto* voice : mine)
        deleteVoice (voice);
}

juce::Array<CtvrJcantorelPasteAction::Source*> CtvrJcantorelPasteAction::getCopiedSources() const
{
    juce::Array<Source*> result;
    for (auto& copy : copiedSources)
        if (auto* voice = copy.get())
            result.add (voice);
    return result;
}

void CtvrJcantorelPasteAction::deleteVoice (Source* voice)
{
    // The pool would free it a second time.
    if (mixer != nullptr)
        mixer->releaseFromSplitPool (voice);
    delete voice;
}

bool CtvrJcantorelPasteAction::perform()
{
    if (mixer == nullptr || clipboard == nullptr)
        return true;

    juce::MouseCursor::showWaitCursor();
    sourceCountAtPerform = mixer->getNumSources();
    trackCountAtPerform = mixer->getNumTracks();

    // The selection first, so that the copies take its tracks rather than those of whatever the
    // clipboard held since: a redo pastes where the first perform did.
    const auto copies = getCopiedSources();
    clipboard->setSelection (selectedSources);
    clipboard->setCopiedSources ({});
    clipboard->setCopiedSources (copies);

    juce::Array<Source*> placed;
    if (intoNewTrack != 0 && performedOnce)
    {
        mixer->addTrack();
        for (auto& copy : newTrackCopies)
            if (auto* voice = copy.get())
            {
                mixer->addSourceToTrack (voice, mixer->getActiveTrack(), false, true);
                placed.add (voice);
            }
    }
    else if (intoNewTrack != 0)
    {
        placed = clipboard->pasteIntoNewTrack();
        for (auto* voice : placed)
            newTrackCopies.add (voice);
    }
    else
    {
        placed = clipboard->pasteAt (time, -1, mixer);

        // A copy that sat in another mixer was placed as a fresh copy: from now on the action
        // pastes that one, so that undo and redo move one object and copy nothing.
        if (placed.size() == copies.size())
            for (int j = 0; j < copies.size(); ++j)
                if (placed.getUnchecked (j) != copies.getUnchecked (j))
                {
                    if (auto* entry = ownerOf (copies.getUnchecked (j)); entry != nullptr && entry->action == this && ! entry->placed)
                        owners().erase (copies.getUnchecked (j));
                    for (auto& copy : copiedSources)
                        if (copy.get() == copies.getUnchecked (j))
                            copy = placed.getUnchecked (j);
                }
    }
    performedOnce = true;

    for (auto* voice : placed)
        if (indexInMixer (mixer, voice) >= sourceCountAtPerform)
            owners()[voice] = { voice, this, true };

    for (int i = sourceCountAtPerform; i < mixer->getNumSources(); ++i)
    {
        auto* voice = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (mixer->getSource (i));
        if (voice == nullptr || mixer->getTrackOfSource (voice) != 0 || voice->getMainController() != nullptr)
            continue;

        auto* controller = new CtvrJHarmonizerQuorvaneCtrl();
        if (voice->getHarmonizationManager() == nullptr)
            voice->setHarmonizationManager (harmonizationManager);
        controller->setMasterSource (voice, true);
        if (harmonizationManager != nullptr)
            harmonizationManager->addMainController (controller);
    }

    undone = 0;
    juce::MouseCursor::hideWaitCursor();
    return true;
}

bool CtvrJcantorelPasteAction::undo()
{
    if (mixer == nullptr)
        return true;

    const int n = mixer->getNumSources();

    if (intoNewTrack == 0)
        for (int i = 0; i < sourceCountAtPerform && i < n; ++i)
            if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer->getSource (i)))
                if (auto* before = state->getChildByName (juce::String (i)))
                    voice->restoreFromXml (before, 1);

    for (int i = n - 1; i >= sourceCountAtPerform; --i)
    {
        auto* source = mixer->getSource (i);
        if (auto* harmony = dynamic_cast<CtvrJHarmonizerBaseObj*> (source))
        {
            if (auto* main = harmony->getMainController())
            {
                if (harmonizationManager != nullptr)
                    harmonizationManager->removeMainController (main, false);
                // Unbinds the melody as it goes.
                delete main;
            }
        }
        mixer->removeSource (source, false);
    }

    if (intoNewTrack != 0)
        mixer->removeTrack (trackCountAtPerform);

    undone = 1;
    return true;
}
