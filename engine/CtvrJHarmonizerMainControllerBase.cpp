/*
 * Keeps the sub-controllers of one melody region in a list guarded by a lock and listens both to
 * each of them and to the melody voice's harmony change broadcaster. A change from a
 * sub-controller is passed on as this controller's own change message. A melody change is compared
 * with cached values, and only the playback offset, start or end that moved is pushed onto every
 * voice of every sub-controller. Every removal path detaches a sub-controller, clearing its main
 * controller and its listener, before it is deleted or handed back. Saving first prunes empty
 * sub-controllers; restoring builds sub-controllers from the manager's factory, or from the
 * default factory when no manager is set.
 */
#include "engine/CtvrJHarmonizerMainControllerBase.h"

#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJIndexedChildren.h"

CtvrJHarmonizerMainControllerBase::~CtvrJHarmonizerMainControllerBase()
{
    // Whoever deletes a controller, the manager must not keep listing it.
    if (manager != nullptr)
        manager->removeMainController (this, false);

    // This must run while melodySource still points at the voice, because it reads that pointer to
    // find the broadcaster.
    stopListeningToMelody();
    if (melodySource != nullptr)
        melodySource->setMainController (nullptr);
    melodySource = nullptr;

    {
        const juce::ScopedLock sl (lock);
        // Each sub-controller is detached before it is deleted, so it no longer points at this
        // controller or notifies it while being destroyed.
        for (auto* sub : subControllers)
        {
            sub->removeChangeListener (this);
            sub->setMainController (nullptr);
            delete sub;
        }
        subControllers.clear();
    }
    sendChangeMessage();
}

void CtvrJHarmonizerMainControllerBase::stopListeningToMelody()
{
    if (melodySource != nullptr)
        melodySource->getHarmonyChangeBroadcaster().removeChangeListener (this);
}

void CtvrJHarmonizerMainControllerBase::setMelodySource (CtvrJHarmonizerBaseObj* voice, bool)
{
    // The previous melody is dropped as a listener target first, so its later edits no longer move
    // this controller's harmony voices.
    stopListeningToMelody();
    melodySource = voice;
    if (voice == nullptr)
        return;

    voice->getHarmonyChangeBroadcaster().addChangeListener (this);
    voice->setMainController (this);
    // This snapshot is what changeListenerCallback compares against, so binding a voice moves no
    // harmony voice by itself.
    cachedOffset = voice->getPlaybackOffset();
    cachedStartTime = voice->getStartTime();
    cachedEndTime = voice->getEndTime();
}

void CtvrJHarmonizerMainControllerBase::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    const juce::ScopedLock sl (lock);

    for (auto* sub : subControllers)
    {
        // A sub-controller's change is only forwarded; the melody checks below are skipped.
        if (static_cast<juce::ChangeBroadcaster*> (sub) == source)
        {
            sendChangeMessage();
            return;
        }
    }

    if (melodySource == nullptr || source != &melodySource->getHarmonyChangeBroadcaster())
        return;

    auto forEachVoice = [this] (auto&& apply)
    {
        for (auto* sub : subControllers)
            for (int i = 0; i < sub->getNumVoices(); ++i)
                if (auto* voice = sub->getVoice (i))
                    apply (*voice);
    };

    const double offset = melodySource->getPlaybackOffset();
    if (offset != cachedOffset)
    {
        // Each voice finds its notes again from the melody's new offset. The cache is updated only
        // after every voice has followed.
        forEachVoice ([offset] (CtvrJHarmonizerBaseObj& v) { v.followPlaybackOffset (offset); });
        cachedOffset = offset;
    }

    const double start = melodySource->getStartTime();
    if (start != cachedStartTime)
    {
        // A voice's start is only ever raised to the melody's start, never lowered. With a voice
        // start of 2.0, a melody start of 3.0 gives 3.0; if the melody later starts at 1.0, the
        // voice keeps 3.0.
        forEachVoice ([start] (CtvrJHarmonizerBaseObj& v) { v.setStartTime (juce::jmax (v.getStartTime(), start)); });
        cachedStartTime = start;
    }

    const double end = melodySource->getEndTime();
    if (end != cachedEndTime)
    {
        // A voice's end is only ever cut down to the melody's end. With a voice end of 10 and a
        // melody end of 8, the voice ends at 8.
        forEachVoice ([end] (CtvrJHarmonizerBaseObj& v) { v.setEndTime (juce::jmin (end, (double) v.getEndTime())); });
        cachedEndTime = end;
    }
}

void CtvrJHarmonizerMainControllerBase::applyHeldNotesAsChord (const juce::BigInteger&, double) {}

void CtvrJHarmonizerMainControllerBase::removeEmptySubControllers()
{
    const juce::ScopedLock sl (lock);
    // The loop walks backwards so that remove (i) does not shift entries that have not been
    // visited yet.
    for (int i = subControllers.size(); --i >= 0;)
    {
        auto* sub = subControllers.getUnchecked (i);
        const bool empty = sub->getNumVoices() == 0 || ! (sub->getStartTime() < sub->getEndTime());
        if (! empty || (manager != nullptr && manager->isPendingIdentifier (sub->getUuidString())))
            continue;

        sub->removeChangeListener (this);
        sub->setMainController (nullptr);
        subControllers.remove (i);
        delete sub;
    }
}

juce::XmlElement* CtvrJHarmonizerMainControllerBase::createXml (const juce::String& tagName, int)
{
    // Pruning first makes NumOfSubControllers match the children written. It also deletes those
    // sub-controllers from the live controller.
    removeEmptySubControllers();

    const juce::ScopedLock sl (lock);
    auto* xml = new juce::XmlElement (tagName);
    xml->setAttribute ("Uuid", uuid.toString());
    xml->setAttribute ("NumOfSubControllers", subControllers.size());
    for (int i = 0; i < subControllers.size(); ++i)
        xml->addChildElement (subControllers.getUnchecked (i)->createXml ("SubCtrl_" + juce::String (i), 1));
    return xml;
}

int CtvrJHarmonizerMainControllerBase::restoreFromXml (const juce::XmlElement* element, int)
{
    if (element == nullptr)
        return 0;

    // Without a "Uuid" attribute, the current identifier is kept.
    uuid = juce::Uuid (element->getStringAttribute ("Uuid", uuid.toString()));

    auto& factory = manager != nullptr ? manager->getControllerFactory() : CtvrJHarmonizerControllerFactory::getDefault();
    const int stored = element->getIntAttribute ("NumOfSubControllers", 0);
    // Null entries are skipped, so fewer sub-controllers than the stored count may be restored.
    for (auto* child : indexedChildren (*element, "SubCtrl_", stored))
    {
        if (child == nullptr)
            continue;
        if (auto* sub = factory.createSubController())
        {
            // The sub-controller is added before it is restored, so its main controller is already
            // set while it reads its element.
            addSubController (sub);
            sub->restoreFromXml (child, 1);
        }
    }
    return 1;
}

void CtvrJHarmonizerMainControllerBase::addSubController (CtvrJHarmonizerSubCtrlBase* sub)
{
    if (sub == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    subControllers.add (sub);
    sub->setMainController (this);
    sub->addChangeListener (this);
}

void CtvrJHarmonizerMainControllerBase::removeSubControllerAt (int index, bool deleteIt)
{
    {
        const juce::ScopedLock sl (lock);
        // Array's operator[] gives null for an index out of range, so such a call returns without
        // sending a change message.
        auto* sub = subControllers[index];
        if (sub == nullptr)
            return;

        sub->setMainController (nullptr);
        // This drops every listener of the sub-controller, not only this controller.
        sub->removeAllChangeListeners();
        subControllers.remove (index);
        if (deleteIt)
            delete sub;
    }
    sendChangeMessage();
}

void CtvrJHarmonizerMainControllerBase::removeSubController (CtvrJHarmonizerSubCtrlBase* sub, bool deleteIt)
{
    const juce::ScopedLock sl (lock);
    const int index = subControllers.indexOf (sub);
    // juce::CriticalSection is re-entrant, so the lock taken again inside removeSubControllerAt
    // does not block this thread.
    if (index >= 0)
        removeSubControllerAt (index, deleteIt);
}

void CtvrJHarmonizerMainControllerBase::removeAllSubControllers (bool deleteThem)
{
    {
        const juce::ScopedLock sl (lock);
        for (auto* sub : subControllers)
        {
            sub->removeChangeListener (this);
            sub->setMainController (nullptr);
            // When deleteThem is false, the sub-controllers stay alive and detached, and the
            // caller keeps them.
            if (deleteThem)
                delete sub;
        }
        subControllers.clear();
    }
    sendChangeMessage();
}

int CtvrJHarmonizerMainControllerBase::getNumSubControllers()
{
    const juce::ScopedLock sl (lock);
    return subControllers.size();
}

// An index out of range gives null.
CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerMainControllerBase::getSubController (int index) { return subControllers[index]; }

int CtvrJHarmonizerMainControllerBase::indexOfSubController (CtvrJHarmonizerSubCtrlBase* sub)
{
    const juce::ScopedLock sl (lock);
    return subControllers.indexOf (sub);
}

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerMainControllerBase::getSubControllerAtTime (double seconds)
{
    const juce::ScopedLock sl (lock);
    // Sub-controllers are searched in list order, and the first match wins.
    for (auto* sub : subControllers)
        for (int i = 0; i < sub->getNumVoices(); ++i)
            if (auto* voice = sub->getVoice (i))
                if (voice->getStartTime() <= seconds && seconds < (double) voice->getEndTime())
                    return sub;
    return nullptr;
}

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerMainControllerBase::findSubControllerByUuid (const juce::String& uuidText)
{
    const juce::ScopedLock sl (lock);
    for (auto* sub : subControllers)
        if (sub->getUuidString() == uuidText)
            return sub;
    return nullptr;
}

int CtvrJHarmonizerMainControllerBase::getMaxVoicesUsed()
{
    const juce::ScopedLock sl (lock);
    int most = 0;
    for (auto* sub : subControllers)
        if (sub->getStartTime() < sub->getEndTime())
            most = juce::jmax (most, sub->getNumVoicesUsed());
    return most;
}

void CtvrJHarmonizerMainControllerBase::harmonizeAllSubControllers()
{
    const juce::ScopedLock sl (lock);
    for (auto* sub : subControllers)
        sub->harmonize();
}
