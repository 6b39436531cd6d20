/*
 * Maps arranger sources and opaque handles onto the engine's harmonizer types. A source counts as
 * a harmony voice only when it casts to the PSOLA source type; for any other source, lookups
 * return null or an empty list. A handle is a plain void pointer turned back with static_cast, so
 * it must come from the matching toHandle overload. Creating a controller binds the melody,
 * records the manager on the voice and registers the controller, in that order.
 */
#include "views/arrangement/CtvrJTrackHarmonizationLink.h"

#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"

// Valid only for a handle made by toHandle from a manager; a controller handle would be misread.
CtvrJHarmonizationManager* CtvrJTrackHarmonizationLink::toManager (Handle handle) noexcept
{
    return static_cast<CtvrJHarmonizationManager*> (handle);
}

CtvrJHarmonizerMainControllerBase* CtvrJTrackHarmonizationLink::toController (Handle handle) noexcept
{
    return static_cast<CtvrJHarmonizerMainControllerBase*> (handle);
}

// Null for a null source and for any source that is not a PSOLA voice, which callers treat as a
// plain voice.
CtvrJHarmonizerPSOLASourceObj* CtvrJTrackHarmonizationLink::asHarmonyVoice (Source* voice)
{
    return dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (voice);
}

// Looks for a controller first: the voice's own as a melody, otherwise its sub-controller's main
// controller. Without either, the result is null even if the voice holds a manager.
CtvrJTrackHarmonyLink::Handle CtvrJTrackHarmonizationLink::getManager (Source* source)
{
    auto* voice = asHarmonyVoice (source);
    if (voice == nullptr)
        return nullptr;

    // Clones never get the manager themselves: a harmony voice reaches it through its region.
    CtvrJHarmonizerMainControllerBase* controller = voice->getMainController();
    if (controller == nullptr)
        if (auto* sub = voice->getSubController())
            controller = sub->getMainController();
    if (controller == nullptr)
        return nullptr;

    // The controller's manager wins; the voice's stored manager is used only when the controller
    // reports none.
    if (auto* manager = controller->getHarmonizationManager())
        return toHandle (manager);
    return toHandle (voice->getHarmonizationManager());
}

// Null for a voice driven by a sub-controller, so deleting a harmony voice never takes a
// controller with it.
CtvrJTrackHarmonyLink::Handle CtvrJTrackHarmonizationLink::getOwnMainController (Source* source)
{
    auto* voice = asHarmonyVoice (source);
    if (voice == nullptr || voice->getSubController() != nullptr)
        return nullptr;
    return toHandle (voice->getMainController());
}

juce::Array<CtvrJTrackHarmonyLink::Source*> CtvrJTrackHarmonizationLink::getHarmonyVoices (Handle handle)
{
    juce::Array<Source*> voices;
    auto* controller = toController (handle);
    if (controller == nullptr)
        return voices;

    // A voice listed by more than one sub-controller appears once; voices that are not arranger
    // sources are skipped.
    for (int s = 0; s < controller->getNumSubControllers(); ++s)
        if (auto* sub = controller->getSubController (s))
            for (int i = 0; i < sub->getNumVoices(); ++i)
                if (auto* voice = dynamic_cast<Source*> (sub->getVoice (i)))
                    voices.addIfNotAlreadyThere (voice);
    return voices;
}

// A null manager handle leaves everything unchanged.
void CtvrJTrackHarmonizationLink::removeMainController (Handle manager, Handle controller)
{
    if (auto* m = toManager (manager))
        m->removeMainController (toController (controller), false);
}

void CtvrJTrackHarmonizationLink::addMainController (Handle manager, Handle controller)
{
    if (auto* m = toManager (manager))
        m->addMainController (toController (controller));
}

void CtvrJTrackHarmonizationLink::deleteMainController (Handle controller)
{
    // Before its melody and voices: it unlists itself, unbinds the melody and detaches the voices,
    // which can then be freed on their own.
    delete toController (controller);
}

// Returns null without side effects when the manager is null, the melody is not a harmony voice or
// the factory makes nothing.
CtvrJTrackHarmonyLink::Handle CtvrJTrackHarmonizationLink::createMainController (Handle managerHandle, Source* melody)
{
    auto* manager = toManager (managerHandle);
    auto* voice = asHarmonyVoice (melody);
    if (manager == nullptr || voice == nullptr)
        return nullptr;

    auto* controller = manager->getControllerFactory().createMainController();
    if (controller == nullptr)
        return nullptr;

    controller->setMelodySource (voice, true);
    // Stored on the voice as well, so getManager's fallback finds it.
    voice->setHarmonizationManager (manager);
    manager->addMainController (controller);
    return toHandle (controller);
}
