/*
 * Keeps the list of voice pointers for a region and binds each voice to this sub-controller
 * through setSubController, unbinding it whenever it leaves the list. Also saves and restores the
 * region's ids and used-voice count, and reports the time span its voices cover. Adding,
 * replacing, removing, reading and the time queries all take one critical section, which
 * subclasses reuse around their own voice loops. A voice at index 3 or more copies the enabled
 * state of the voice at index mod 3 when it joins.
 */
#include "engine/CtvrJHarmonizerSubCtrlBase.h"

#include "engine/CtvrJHarmonizerBaseObj.h"

CtvrJHarmonizerSubCtrlBase::~CtvrJHarmonizerSubCtrlBase()
{
    // The voices outlive us on the mixer: they must not call back into a deleted sub-controller.
    removeAllVoices();
}

// The flag is unused. The element is created here and returned to the caller, who then owns it.
juce::XmlElement* CtvrJHarmonizerSubCtrlBase::createXml (const juce::String& tagName, int)
{
    auto* xml = new juce::XmlElement (tagName);
    xml->setAttribute ("Uuid", uuid.toString());
    xml->setAttribute ("MasterUuid", masterUuid.toString());
    xml->setAttribute ("NumVoicesUsed", numVoicesUsed);
    return xml;
}

int CtvrJHarmonizerSubCtrlBase::restoreFromXml (const juce::XmlElement* element, int)
{
    if (element == nullptr)
        return 0;

    // A missing attribute keeps the current id, because the current id's text is the default.
    uuid = juce::Uuid (element->getStringAttribute ("Uuid", uuid.toString()));
    masterUuid = juce::Uuid (element->getStringAttribute ("MasterUuid", masterUuid.toString()));
    numVoicesUsed = element->getIntAttribute ("NumVoicesUsed", numVoicesUsed);
    return 1;
}

void CtvrJHarmonizerSubCtrlBase::setMainController (CtvrJHarmonizerMainControllerBase* controller)
{
    const juce::ScopedLock sl (lock);
    mainController = controller;
}

CtvrJHarmonizerMainControllerBase* CtvrJHarmonizerSubCtrlBase::getMainController()
{
    const juce::ScopedLock sl (lock);
    return mainController;
}

juce::String CtvrJHarmonizerSubCtrlBase::getText (int, int) { return {}; }

void CtvrJHarmonizerSubCtrlBase::takeEnabledStateOfGroup (CtvrJHarmonizerBaseObj* voice, int index)
{
    // Indices 0-2 keep their own state. Example: index 4 copies voices[1]. juce::Array::operator[]
    // returns null for a missing leader, and then nothing is copied.
    if (index >= 3)
        if (auto* leader = voices[index % 3])
            voice->setEnabled (leader->isEnabled());
}

void CtvrJHarmonizerSubCtrlBase::addVoice (CtvrJHarmonizerBaseObj* voice)
{
    if (voice == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    voices.add (voice);
    voice->setSubController (this);
    takeEnabledStateOfGroup (voice, voices.size() - 1);
}

void CtvrJHarmonizerSubCtrlBase::setVoice (CtvrJHarmonizerBaseObj* voice, int index)
{
    if (voice == nullptr || index < 0)
        return;

    const juce::ScopedLock sl (lock);
    // Any index at or past the count appends. Example: with two voices, index 7 places the voice
    // at 2, and that is the index the group rule uses.
    if (index < voices.size())
    {
        // The voice replaced would keep pointing at us after we are gone.
        auto* replaced = voices.getUnchecked (index);
        voices.set (index, voice);
        // A replaced voice that still appears elsewhere in the list stays bound. Setting the same
        // voice again detaches nothing.
        if (replaced != voice && ! voices.contains (replaced))
            replaced->setSubController (nullptr);
    }
    else
    {
        voices.add (voice);
        index = voices.size() - 1;
    }
    voice->setSubController (this);
    takeEnabledStateOfGroup (voice, index);
}

int CtvrJHarmonizerSubCtrlBase::indexOfVoice (CtvrJHarmonizerBaseObj* voice) { return voices.indexOf (voice); }

void CtvrJHarmonizerSubCtrlBase::removeVoiceAt (int index)
{
    const juce::ScopedLock sl (lock);
    // Also absorbs the -1 from indexOfVoice, so removing a voice that is not listed does nothing.
    if (! juce::isPositiveAndBelow (index, voices.size()))
        return;

    auto* voice = voices.getUnchecked (index);
    voices.remove (index);
    voice->setSubController (nullptr);
}

void CtvrJHarmonizerSubCtrlBase::removeVoice (CtvrJHarmonizerBaseObj* voice) { removeVoiceAt (indexOfVoice (voice)); }

void CtvrJHarmonizerSubCtrlBase::removeAllVoices()
{
    const juce::ScopedLock sl (lock);
    // Emptied first: a voice told to detach may ask to be removed again.
    const auto detached = voices;
    voices.clear();
    for (auto* voice : detached)
        voice->setSubController (nullptr);
}

CtvrJHarmonizerBaseObj* CtvrJHarmonizerSubCtrlBase::getVoice (int index)
{
    const juce::ScopedLock sl (lock);
    return voices[index];
}

int CtvrJHarmonizerSubCtrlBase::getNumVoices()
{
    const juce::ScopedLock sl (lock);
    return voices.size();
}

double CtvrJHarmonizerSubCtrlBase::getStartTime()
{
    const juce::ScopedLock sl (lock);
    if (voices.isEmpty())
        return -1.0;

    // Starts far above any real time, so the first voice always lowers it.
    double earliest = 1e31;
    for (auto* voice : voices)
        earliest = juce::jmin (earliest, voice->getStartTime());
    return earliest;
}

double CtvrJHarmonizerSubCtrlBase::getEndTime()
{
    const juce::ScopedLock sl (lock);
    if (voices.isEmpty())
        return -1.0;

    // Starts at 0, so negative end times report 0.
    double latest = 0.0;
    for (auto* voice : voices)
        latest = juce::jmax (latest, (double) voice->getEndTime());
    return latest;
}
