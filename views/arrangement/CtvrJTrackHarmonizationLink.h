// The arranger's link to the engine's harmony model. A voice counts as harmony-capable while the
// model drives it: as the melody of a main controller or as a voice of a sub-controller; an
// unbound voice is a plain voice to the arranger, so that it can be deleted on its own.
//
// Freeing follows the engine's order: a controller deleted first unbinds its melody and detaches
// its harmony voices, so that those can then be freed on their own without touching it.
#pragma once

#include "views/arrangement/CtvrJTrackHarmonyLink.h"

class CtvrJHarmonizationManager;
class CtvrJHarmonizerMainControllerBase;
class CtvrJHarmonizerPSOLASourceObj;

class CtvrJTrackHarmonizationLink : public CtvrJTrackHarmonyLink
{
public:
    CtvrJTrackHarmonizationLink() = default;

    Handle getManager (Source* voice) override;
    Handle getOwnMainController (Source* voice) override;
    juce::Array<Source*> getHarmonyVoices (Handle controller) override;
    void removeMainController (Handle manager, Handle controller) override;
    void addMainController (Handle manager, Handle controller) override;
    void deleteMainController (Handle controller) override;
    // Made by the manager's controller factory; null when it makes none.
    Handle createMainController (Handle manager, Source* melody) override;

    // Handles are exactly these pointers.
    static Handle toHandle (CtvrJHarmonizationManager* manager) noexcept { return manager; }
    static Handle toHandle (CtvrJHarmonizerMainControllerBase* controller) noexcept { return controller; }
    static CtvrJHarmonizationManager* toManager (Handle handle) noexcept;
    static CtvrJHarmonizerMainControllerBase* toController (Handle handle) noexcept;

private:
    static CtvrJHarmonizerPSOLASourceObj* asHarmonyVoice (Source* voice);

    JUCE_DECLARE_NON_COPYABLE (CtvrJTrackHarmonizationLink)
};
