#include "editor/CtvrJCantorelUIComponent.h"

#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "editor/CtvrJCantorelBorderOverlayComponent.h"
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelPreferencesOverlay.h"
#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelTutorialOverlay.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/CtvrJcantorelTabbedComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "views/arrangement/CtvrJAudioOverviewBar.h"
#include "views/arrangement/CtvrJCollapsibleContainer.h"
#include "views/arrangement/CtvrJCollapsibleSplitComponent.h"
#include "views/arrangement/CtvrJTrackHarmonizationLink.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/pitch/CtvrJPitchView.h"

CtvrJCantorelUIComponent::CtvrJCantorelUIComponent (CtvrJCantorelAudioProcessor& owner, CtvrJMixerManager& mixers,
                                                    juce::UndoManager& undo, CtvrJAudioClipboard& clipboard,
                                                    juce::ApplicationCommandManager& commands)
    : processor (owner), mixerManager (mixers), undoManager (undo), audioClipboard (clipboard), commandManager (commands)
{
}

CtvrJCantorelUIComponent::~CtvrJCantorelUIComponent() = default;

CtvrJCantorelUIComponent* CtvrJCantorelUIComponent::of (CtvrJCantorelAudioProcessor& p)
{
    return dynamic_cast<CtvrJCantorelUIComponent*> (p.getEditorContent());
}

std::unique_ptr<CtvrJEditorServices> CtvrJCantorelUIComponent::createFor (CtvrJCantorelAudioProcessor& p)
{
    return std::make_unique<CtvrJCantorelUIComponent> (p, p.getMixerManager(), p.getUndoManager(), p.getAudioClipboard(),
                                                       p.getCommandManager());
}

juce::File CtvrJCantorelUIComponent::getGlobalSettingsFile() { return {}; }
juce::PropertiesFile::Options CtvrJCantorelUIComponent::getGlobalSettingsOptions() { return {}; }
bool CtvrJCantorelUIComponent::checkWelcomeFlag() { return false; }
void CtvrJCantorelUIComponent::setTempo (float) {}
void CtvrJCantorelUIComponent::setTimeSignature (int, int) {}
void CtvrJCantorelUIComponent::setArrangementLength (double) {}
void CtvrJCantorelUIComponent::setTransportPosition (double, bool) {}
double CtvrJCantorelUIComponent::getCursorPosition() { return 0.0; }
void CtvrJCantorelUIComponent::showImportOverlay (double) {}
void CtvrJCantorelUIComponent::updateSettingsTabsRange() {}
void CtvrJCantorelUIComponent::selectViewTab (int) {}
void CtvrJCantorelUIComponent::showPianoRollTimeRange (double, double) {}
double CtvrJCantorelUIComponent::getPianoRollTransportPosition() { return 0.0; }
juce::Component* CtvrJCantorelUIComponent::getDialogParent() { return this; }
bool CtvrJCantorelUIComponent::isContentShowing() { return isShowing(); }
CtvrJMainDisplayBoundsSource* CtvrJCantorelUIComponent::getPianoRollBoundsSource() { return nullptr; }
CtvrJMainDisplayBoundsSource* CtvrJCantorelUIComponent::getArrangerBoundsSource() { return nullptr; }
void CtvrJCantorelUIComponent::bindToolbarCommands() {}
void CtvrJCantorelUIComponent::attachParameterWiring (CtvrJCantorelControllableWiring&) {}
bool CtvrJCantorelUIComponent::isTransportScrubbing() const { return false; }
bool CtvrJCantorelUIComponent::isSnapshotSelected() const { return false; }
bool CtvrJCantorelUIComponent::isImportOverlayShowing() const { return false; }
CtvrJAudioViewBase* CtvrJCantorelUIComponent::getCurrentView() const { return nullptr; }
bool CtvrJCantorelUIComponent::hasSelection() const { return false; }
void CtvrJCantorelUIComponent::selectAllInCurrentView() {}
void CtvrJCantorelUIComponent::copySelectionOfCurrentView() {}
void CtvrJCantorelUIComponent::copyCurrentViewSelection (bool, bool) {}
CtvrJContextInfo::InfoComponent* CtvrJCantorelUIComponent::getInfoComponent() { return nullptr; }
void CtvrJCantorelUIComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::white); }
void CtvrJCantorelUIComponent::resized() {}
void CtvrJCantorelUIComponent::visibilityChanged() {}
void CtvrJCantorelUIComponent::changeListenerCallback (juce::ChangeBroadcaster*) {}
void CtvrJCantorelUIComponent::handleMessage (const juce::String&, void*, float, int) {}
void CtvrJCantorelUIComponent::refreshViewsFromModel() {}
CtvrJAudioViewBase* CtvrJCantorelUIComponent::viewAt (int) const { return nullptr; }
