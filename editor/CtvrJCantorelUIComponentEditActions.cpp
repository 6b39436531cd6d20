// The main interface component's paste and harmonize commands.
#include "editor/CtvrJCantorelUIComponent.h"

#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJcantorelHarmonizeAction.h"
#include "editor/CtvrJcantorelPasteAction.h"
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJMixerManager.h"

namespace
{
constexpr int harmonySettingsTabIndex = 2;
}

void CtvrJCantorelUIComponent::pasteFromClipboard()
{
    // The command is inactive then; an invocation that gets through anyway leaves no empty step.
    if (! audioClipboard.hasCopiedSources())
        return;

    undoManager.beginNewTransaction ("paste");
    undoManager.perform (new CtvrJcantorelPasteAction (&audioClipboard, mixerManager.getCurrentMixer(), &processor.getHarmonizationManager(),
                                                       processor.getTransportPositionSeconds(), 0));
}

void CtvrJCantorelUIComponent::harmonizeSelection()
{
    // No view is current: the clipboard may still hold an older copy, which is not the selection.
    if (getCurrentView() == nullptr)
        return;

    if (! hasSelection())
        selectAllInCurrentView();
    copySelectionOfCurrentView();
    if (! audioClipboard.hasCopiedSources())
        return;

    undoManager.beginNewTransaction ("harmonize");
    undoManager.perform (new CtvrJcantorelHarmonizeAction (&audioClipboard, mixerManager.getCurrentMixer()));

    if (settingsTabs != nullptr)
        settingsTabs->showTab (harmonySettingsTabIndex);
    if (toolbar != nullptr)
        toolbar->stopHarmonizePulse();
}
