/*
 * Builds and runs the plug-in's whole content: the constructor stacks a toolbar, a play button and
 * an overview bar above a split area, which holds a collapsible panel of three timeline views
 * (arranger, piano roll, hybrid) and a container of five settings tabs, and the overlays are built
 * last. Host tempo, time signature, length and transport are passed on to every existing view. The
 * settings tabs get a time range taken from the current view's selection or from the piano roll's
 * transport. Changes from the transport, undo manager, mixers and view tabs refresh command state
 * or the views, and broadcasts from the views move the transport or start and stop scrubbing. The
 * destructor unregisters every listener first, then tears the children down in a fixed order.
 */
#include "editor/CtvrJCantorelUIComponent.h"

#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "editor/CtvrJCantorelBorderOverlayComponent.h"
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelPlayButtonHoverListener.h"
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
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrJAdditionalHarmonyBar.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

#include "editor/CtvrJCantorelDetailSettingsTab.h"
#include "editor/CtvrJCantorelGlobalSettings.h"
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/CtvrJCantorelPropertiesTab.h"
#include "editor/CtvrJCantorelVolumeSettingsTab.h"
#include "editor/CtvrJCantorelWidgetWiring.h"
#include "editor/EmbeddedPictures.h"
#include "editor/snapshots/CtvrJCantorelSnapshotsTab.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "resources/TooltipTexts.h"

namespace
{
// Holds no state: one for the process, so that it outlives every undo step that keeps it, also
// those the processor's undo manager deletes after this component.
CtvrJTrackHarmonizationLink& sharedHarmonyLink()
{
    // Function-local static: it is built on the first call and destroyed only at process exit,
    // after any component that uses it.
    static CtvrJTrackHarmonizationLink link;
    return link;
}

// The same half-transparent white is used for each of the three view tabs.
const juce::Colour tabColour = juce::Colours::white.withAlpha (0.5f);
} // namespace

CtvrJCantorelUIComponent::CtvrJCantorelUIComponent (CtvrJCantorelAudioProcessor& owner, CtvrJMixerManager& mixers,
                                                    juce::UndoManager& undo, CtvrJAudioClipboard& clipboard,
                                                    juce::ApplicationCommandManager& commands)
    : processor (owner), mixerManager (mixers), undoManager (undo), audioClipboard (clipboard), commandManager (commands)
{
    // Removed first in the destructor; until then, each undo change refreshes command status in
    // changeListenerCallback().
    undoManager.addChangeListener (this);

    // No title bar: the panel only frames the views.
    arrangementPanel = new CtvrJCollapsibleContainer ("Arrangement", 0, 0.0f, false);
    viewTabs = new CtvrJcantorelTabbedComponent (juce::TabbedButtonBar::TabsAtTop);
    // From here on the panel holds the view tabs; the raw field is only a handle, which the
    // destructor clears after the split area is gone.
    arrangementPanel->setContentComponent (viewTabs, true, true);
    // Only a starting depth: resized() sets it to 0 once the toolbar exists.
    viewTabs->setTabBarDepth (24);
    // Tab switches land in the last branch of changeListenerCallback(), which refreshes every
    // view.
    viewTabs->addChangeListener (this);

    // Must run after viewTabs exists, because it adds the tabs, and before the toolbar and
    // overview bar, which use the tabs and the views' displays.
    buildViews();

    // Each of the toolbar's tab buttons also listens to the view tabs, so it follows the current
    // tab; the destructor unregisters them before the toolbar goes.
    toolbar = std::make_unique<CtvrJCantorelTopToolbar> (*viewTabs);
    addAndMakeVisible (*toolbar);
    for (int i = 0; i < CtvrJCantorelTopToolbar::numTabButtons; ++i)
        viewTabs->addChangeListener (&toolbar->getTabButton (i));

    // One display per existing view, added in arranger, piano roll, hybrid order.
    overviewBar = std::make_unique<CtvrJAudioOverviewBar> (&mixerManager);
    for (auto* view : viewsArrangerFirst())
        overviewBar->addDisplay (view->getMainDisplay());
    addAndMakeVisible (*overviewBar);

    playButton = std::make_unique<juce::DrawableButton> ("playpause", juce::DrawableButton::ImageRaw);
    {
        auto normal = createEmbeddedDrawable ("play-normal.svg");
        auto normalOn = createEmbeddedDrawable ("play-on.svg");
        // DrawableButton copies the images it is given, so both drawables may die at the end of
        // this block.
        playButton->setImages (normal.get(), nullptr, nullptr, nullptr, normalOn.get());
    }
    playButton->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::white);
    playButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::white);
    // Reset first in the destructor, before the button it watches.
    playHoverListener = std::make_unique<CtvrJCantorelPlayButtonHoverListener> (*playButton, tipPlay, tipPlayDisabled);
    addAndMakeVisible (*playButton);

    // The arranger shows the first track only, on one lane without headers or scroll bars.
    arrangerView->setLaneLimit (1);
    // Both the view and its track display are limited, so neither shows a second lane.
    arrangerView->getTrackDisplay()->setLaneLimit (1);
    arrangerView->setVerticalDisplayVisible (false);
    arrangerView->setScrollBarsShown (false, false);
    // Unlike the arranger, these two keep one scroll bar, without its buttons.
    for (CtvrJAudioViewBase* view : { (CtvrJAudioViewBase*) pianoRollView.get(), (CtvrJAudioViewBase*) hybridView.get() })
    {
        view->setScrollBarsShown (true, false);
        view->setScrollBarButtonsVisible (false);
    }

    splitArea = std::make_unique<CtvrJCollapsibleSplitComponent>();
    addAndMakeVisible (*splitArea);
    // The arrangement panel is the split area's first child; buildSettingsTabs() adds the settings
    // container as the second.
    splitArea->addAndMakeVisible (arrangementPanel);

    buildSettingsTabs();
    // Provisional bounds so the split area can lay out its panels before the content has a size;
    // resized() replaces them once setSize() below runs.
    splitArea->setBounds (0, 0, 1000, 680);

    // Each border is a child of another component but is owned here, so the destructor detaches or
    // resets each one before its parent is deleted.
    overviewBorder = std::make_unique<CtvrJCantorelBorderOverlayComponent>();
    overviewBar->addAndMakeVisible (*overviewBorder);
    arrangementBorder = std::make_unique<CtvrJCantorelBorderOverlayComponent>();
    arrangementPanel->addAndMakeVisible (*arrangementBorder);
    settingsBorder = std::make_unique<CtvrJCantorelBorderOverlayComponent>();
    settingsTabs->addAndMakeVisible (*settingsBorder);

    // Last, because the overlays take this component, which by now has all its children.
    buildOverlays();

    // The views' bounds go into the project, so a new instance's state must be the one its
    // views keep: at the size a window embeds the content at, whether or not a window was
    // ever opened (a host may open one only to ask its size), and laid out from the model as
    // every later change of it lays them out (one lane in the arranger), not as built.
    setSize (processor.getEditorWidth(), processor.getEditorHeight());
    for (auto* view : viewsArrangerFirst())
        view->refreshFromModel();
}

void CtvrJCantorelUIComponent::buildViews()
{
    // One looks object shared by the three views; it is reset only after they are.
    viewLooks = std::make_unique<CtvrJCantorelAudioViewLooks>();

    // The arranger gets no chord bar and is the only view given the shared harmony link. The piano
    // roll and hybrid each get their own bar, which their view owns afterwards.
    arrangerView = std::make_unique<CtvrJTrackView> (&undoManager, &mixerManager, &audioClipboard, viewLooks.get(), nullptr);
    arrangerView->setHarmonyLink (&sharedHarmonyLink());
    pianoRollChordBar = new CtvrJAdditionalHarmonyBar (&mixerManager, &undoManager);
    pianoRollView = std::make_unique<CtvrJPitchView> (&undoManager, &mixerManager, &audioClipboard, viewLooks.get(),
                                                      pianoRollChordBar);
    hybridChordBar = new CtvrJAdditionalHarmonyBar (&mixerManager, &undoManager);
    hybridView = std::make_unique<CtvrJScoreView> (&undoManager, &mixerManager, &audioClipboard, viewLooks.get(),
                                                   hybridChordBar);

    for (auto* view : viewsArrangerFirst())
    {
        // The time display is hidden in each view.
        view->setTimeDisplayVisible (false);
        view->setEditModesAllowed (true);
    }

    arrangerView->getProperties().set ("show_color_dialog_in_trackview", false);
    arrangerView->getProperties().set ("track_size_of_track_object", 0.5);
    getProperties().set ("overview_handle_color", juce::Colour (242, 242, 242).toString());
    getProperties().set ("overview_handle_stroke_color", juce::Colour (142, 142, 142).toString());

    // Objects in the arranger move but keep their length.
    arrangerView->getTrackDisplay()->setResizeEnabled (false);
    // Only the arranger snaps to the grid.
    arrangerView->setSnapToGrid (true);
    pianoRollView->setSnapToGrid (false);
    hybridView->setSnapToGrid (false);

    // The order of these three calls gives the indices that viewAt() maps: 0 arranger, 1 piano
    // roll, 2 hybrid.
    viewTabs->addTab ("Arranger", tabColour, arrangerView.get(), false, -1);
    viewTabs->addTab ("Piano Roll", tabColour, pianoRollView.get(), false, -1);
    viewTabs->addTab ("Hybrid", tabColour, hybridView.get(), false, -1);

    // The component listens to its own views' broadcasts; handleMessage() reacts to them.
    for (auto* view : viewsPianoRollFirst())
        view->CtvrJMessageBroadcaster::addListener (this);
}

void CtvrJCantorelUIComponent::buildSettingsTabs()
{
    settingsTabs = new CtvrJCantorelSettingsTabContainer();
    // Second child of the split area, below the arrangement panel.
    splitArea->addAndMakeVisible (settingsTabs);

    mixerTab = new CtvrJCantorelVolumeSettingsTab();
    settingsTabs->addTab ("Mixer", mixerTab, tipMixerTab);
    voiceControlTab = new CtvrJCantorelDetailSettingsTab();
    settingsTabs->addTab ("Voice Control", voiceControlTab, tipVoiceControlTab);

    auto& snapshots = processor.getSnapshotManager();
    // The lambda captures the snapshot manager by reference, so the tab reads the selected
    // snapshot index when it calls the lambda, not once at construction.
    harmonySettingsTab = new CtvrJCantorelHarmonizationSettingsTab (
        processor.getHarmonizationManager(), [&snapshots] { return snapshots.getSelectedSnapshotIndex(); }, undoManager);
    settingsTabs->addTab ("Harmony Settings", harmonySettingsTab, tipHarmonySettingsTab);

    // Receives this component too; it is the only tab here given the clipboard.
    snapshotsTab = new CtvrJCantorelSnapshotsTab (&snapshots, &undoManager, &audioClipboard, &mixerManager,
                                                  &processor.getHarmonizationManager(), this);
    settingsTabs->addTab ("Snapshots", snapshotsTab, tipSnapshotsTab);

    propertiesTab = new CtvrJCantorelPropertiesTab (processor.getHarmonizationManager());
    settingsTabs->addTab ("Properties", propertiesTab, tipPropertiesTab);
}

void CtvrJCantorelUIComponent::buildOverlays()
{
    preferencesOverlay = std::make_unique<CtvrJCantorelPreferencesOverlay> (mixerManager, undoManager, *this);
    importOverlay = std::make_unique<CtvrJCantorelImportOverlay> (processor.getHarmonizationManager(), undoManager, *this);
    welcomeOverlay = std::make_unique<CtvrJCantorelWelcomeOverlay> (commandManager);
    tutorialOverlay = std::make_unique<CtvrJCantorelTutorialOverlay>();

    aboutOverlay = std::make_unique<CtvrJCantorelOverlay> ("Close");
    aboutOverlay->setTitle ("About");
    // The version line is built from the class constants productVersion and buildNumber; the items
    // after it alternate heading and body.
    aboutOverlay->addTextItem (juce::String ("cantorel 2 v") + productVersion + " | build " + juce::String (buildNumber), 20);
    aboutOverlay->addTextItem ("Copyright (C) 2026 tavrune. Free software under the GNU General Public License, version 3 "
                               "or later. It comes with ABSOLUTELY NO WARRANTY.",
                               52);
    aboutOverlay->addTextItem ("Programming", 20);
    aboutOverlay->addTextItem ("The tavrune engine and editor teams", 52);
    aboutOverlay->addTextItem ("Design", 20);
    aboutOverlay->addTextItem ("The tavrune interface and sound design teams", 52);
}

CtvrJCantorelUIComponent::~CtvrJCantorelUIComponent()
{
    // First, so that an undo change during teardown cannot reach a half-destroyed component.
    undoManager.removeChangeListener (this);

    // The border is a child of the settings container but owned here: it is detached before it is
    // deleted, so the container keeps no pointer to a deleted child.
    if (settingsBorder != nullptr && settingsTabs != nullptr)
        settingsTabs->removeChildComponent (settingsBorder.get());
    settingsBorder.reset();

    // Every overlay that exists is hidden before anything it covers is deleted.
    for (CtvrJCantorelOverlay* overlay : { (CtvrJCantorelOverlay*) importOverlay.get(), (CtvrJCantorelOverlay*) preferencesOverlay.get(),
                                           (CtvrJCantorelOverlay*) welcomeOverlay.get(), (CtvrJCantorelOverlay*) tutorialOverlay.get(),
                                           aboutOverlay.get() })
        if (overlay != nullptr)
            overlay->hide();

    // The toolbar's tab buttons are unregistered while they still exist; otherwise the view tabs
    // would keep pointers to deleted buttons.
    if (viewTabs != nullptr)
    {
        viewTabs->removeChangeListener (this);
        if (toolbar != nullptr)
            for (int i = 0; i < CtvrJCantorelTopToolbar::numTabButtons; ++i)
                viewTabs->removeChangeListener (&toolbar->getTabButton (i));
    }
    for (auto* view : viewsPianoRollFirst())
        view->CtvrJMessageBroadcaster::removeListener (this);

    // The children, the way the framework would delete them: toolbar, overview bar with its
    // border, play button, then the split area with both panels, the view tabs and the tabs.
    playHoverListener.reset();
    toolbar.reset();
    overviewBorder.reset();
    overviewBar.reset();
    playButton.reset();
    arrangementBorder.reset();
    // Deletes both panels and, through them, the view tabs and the settings tabs, so the raw
    // pointers below are only cleared, not deleted.
    splitArea.reset();
    arrangementPanel = nullptr;
    viewTabs = nullptr;
    settingsTabs = nullptr;
    mixerTab = nullptr;
    voiceControlTab = nullptr;
    harmonySettingsTab = nullptr;
    snapshotsTab = nullptr;
    propertiesTab = nullptr;

    // The views go after the view tabs that showed them.
    hybridView.reset();
    pianoRollView.reset();
    arrangerView.reset();
    // Already deleted with their views; the pointers are only cleared.
    pianoRollChordBar = nullptr;
    hybridChordBar = nullptr;
    // After the three views that use it.
    viewLooks.reset();

    // The overlays go last.
    aboutOverlay.reset();
    tutorialOverlay.reset();
    welcomeOverlay.reset();
    preferencesOverlay.reset();
    importOverlay.reset();
}

CtvrJCantorelUIComponent* CtvrJCantorelUIComponent::of (CtvrJCantorelAudioProcessor& p)
{
    // Null when the processor has no content or its content is another type.
    return dynamic_cast<CtvrJCantorelUIComponent*> (p.getEditorContent());
}

std::unique_ptr<CtvrJEditorServices> CtvrJCantorelUIComponent::createFor (CtvrJCantorelAudioProcessor& p)
{
    // Each collaborator comes from the processor, so the content shares the processor's mixers,
    // undo manager, clipboard and commands.
    return std::make_unique<CtvrJCantorelUIComponent> (p, p.getMixerManager(), p.getUndoManager(), p.getAudioClipboard(),
                                                       p.getCommandManager());
}

juce::File CtvrJCantorelUIComponent::getGlobalSettingsFile()
{
    // The three static calls below only pass through to CtvrJCantorelGlobalSettings.
    return CtvrJCantorelGlobalSettings::getFile();
}

juce::PropertiesFile::Options CtvrJCantorelUIComponent::getGlobalSettingsOptions()
{
    return CtvrJCantorelGlobalSettings::getOptions();
}

bool CtvrJCantorelUIComponent::checkWelcomeFlag()
{
    return CtvrJCantorelGlobalSettings::checkWelcomeFlag();
}

void CtvrJCantorelUIComponent::setTempo (float bpm)
{
    // Same order as listener registration: piano roll, hybrid, arranger.
    for (auto* view : viewsPianoRollFirst())
        view->setTempo (bpm);
}

void CtvrJCantorelUIComponent::setTimeSignature (int numerator, int denominator)
{
    for (auto* view : viewsPianoRollFirst())
        view->setTimeSignature (numerator, denominator);
}

void CtvrJCantorelUIComponent::setArrangementLength (double seconds)
{
    // The piano roll's display is the reference length; without it nothing changes.
    if (pianoRollView == nullptr || pianoRollView->getMainDisplay() == nullptr)
        return;

    // Never shrinks: material may still reach past a shorter length.
    const double current = pianoRollView->getMainDisplay()->getLength();
    // For example, with current 120 s, a call with 90 s keeps 120 and returns at the test below,
    // while a call with 150 s gives 150 s to the overview bar and each view.
    const double length = juce::jmax (seconds, current);
    if (length == current)
        return;

    if (overviewBar != nullptr)
        overviewBar->setLength ((float) length);
    for (auto* view : viewsArrangerFirst())
        view->setLength ((float) length);
}

void CtvrJCantorelUIComponent::setTransportPosition (double seconds, bool playing)
{
    // The playing flag goes with the position, unlike handleMessage(), which passes false.
    for (auto* view : viewsPianoRollFirst())
        view->setTransportPosition (seconds, playing);
}

double CtvrJCantorelUIComponent::getCursorPosition()
{
    // 0.0 when there is no piano roll.
    return pianoRollView != nullptr ? pianoRollView->getTransportPosition() : 0.0;
}

void CtvrJCantorelUIComponent::showImportOverlay (double seconds)
{
    if (importOverlay == nullptr)
        return;
    // The time is set before show(), which puts the overlay over this component.
    importOverlay->setImportTime (seconds);
    importOverlay->show (this);
}

std::pair<double, double> CtvrJCantorelUIComponent::getSettingsTabsRange() const
{
    double start = -1.0, end = -1.0;
    // Mixer index 0 means no snapshot is selected (as in isSnapshotSelected()); any other index
    // yields (-1, -1).
    if (mixerManager.getCurrentMixerIndex() != 0)
        return { start, end };

    auto* view = getCurrentView();
    if (view != nullptr && view->hasSelection())
        view->getSelectionTimeRange (start, end);
    else if (pianoRollView != nullptr)
        start = end = pianoRollView->getTransportPosition();
    return { start, end };
}

void CtvrJCantorelUIComponent::updateSettingsTabsRange()
{
    const auto [start, end] = getSettingsTabsRange();
    // Both tabs get the same range from the same call.
    if (harmonySettingsTab != nullptr)
        harmonySettingsTab->setTimeRange (start, end);
    if (propertiesTab != nullptr)
        propertiesTab->setTimeRange (start, end);
}

void CtvrJCantorelUIComponent::selectViewTab (int index)
{
    if (viewTabs != nullptr)
        viewTabs->setCurrentTabIndex (index, true);
}

void CtvrJCantorelUIComponent::showPianoRollTimeRange (double startSeconds, double seconds)
{
    if (pianoRollView != nullptr)
        pianoRollView->showTimeRange (startSeconds, seconds);
}

double CtvrJCantorelUIComponent::getPianoRollTransportPosition()
{
    return getCursorPosition();
}

juce::Component* CtvrJCantorelUIComponent::getDialogParent()
{
    return this;
}

bool CtvrJCantorelUIComponent::isContentShowing()
{
    // True only while this component and all its parents are visible and it is on screen.
    return isShowing();
}

CtvrJMainDisplayBoundsSource* CtvrJCantorelUIComponent::getPianoRollBoundsSource()
{
    return pianoRollView.get();
}

CtvrJMainDisplayBoundsSource* CtvrJCantorelUIComponent::getArrangerBoundsSource()
{
    return arrangerView.get();
}

void CtvrJCantorelUIComponent::bindToolbarCommands()
{
    if (toolbar != nullptr)
    {
        static const std::pair<const char*, int> imageButtons[] = {
            { "Harmonize", harmonizeSelectionCommand }, { "open", loadFileCommand }, { "save", exportMenuCommand },
            { "undo", undoCommand },  { "redo", redoCommand }, { "edit", editMenuCommand },
            { "settings", preferencesMenuCommand }, { "help", helpMenuCommand } };
        // Buttons are looked up by name; a name with no button is skipped silently. The false
        // means no tooltip is generated from the command.
        for (const auto& [name, id] : imageButtons)
            if (auto* button = toolbar->findImageButton (name))
                button->setCommandToTrigger (&commandManager, id, false);

        static const std::pair<const char*, int> toggles[] = {
            { "vibrato", toggleVibratoEditCommand }, { "advancededit", toggleAdvancedEditCommand },
            { "cutglue", toggleCutGlueCommand }, { "link", linkPlaybackToHostCommand }, { "midi", midiTriggerModeCommand } };
        for (const auto& [name, id] : toggles)
            if (auto* button = toolbar->findToggleButton (name))
                button->setCommandToTrigger (&commandManager, id, false);
    }
    if (playButton != nullptr)
        playButton->setCommandToTrigger (&commandManager, startStopPlaybackCommand, false);
}

void CtvrJCantorelUIComponent::attachParameterWiring (CtvrJCantorelControllableWiring& wiring)
{
    // Without both tabs, no wiring is attached at all.
    if (mixerTab == nullptr || voiceControlTab == nullptr)
        return;
    wiring.setAttachment (std::make_unique<CtvrJCantorelWidgetWiring> (wiring, *this, mixerManager, processor.getHarmonizationManager(),
                                                                      processor.getTransport()));
}

bool CtvrJCantorelUIComponent::isTransportScrubbing() const
{
    return processor.getTransport().isScrubbing();
}

bool CtvrJCantorelUIComponent::isSnapshotSelected() const
{
    // Same test as getSettingsTabsRange(): index 0 is the project without a snapshot.
    return mixerManager.getCurrentMixerIndex() != 0;
}

bool CtvrJCantorelUIComponent::isImportOverlayShowing() const
{
    return importOverlay != nullptr && importOverlay->isShowing();
}

CtvrJAudioViewBase* CtvrJCantorelUIComponent::viewAt (int tabIndex) const
{
    switch (tabIndex)
    {
        case 0: return arrangerView.get();
        case 1: return pianoRollView.get();
        case 2: return hybridView.get();
        default: return nullptr;
    }
}

CtvrJAudioViewBase* CtvrJCantorelUIComponent::getCurrentView() const
{
    return viewTabs != nullptr ? viewAt (viewTabs->getCurrentTabIndex()) : nullptr;
}

juce::Array<CtvrJAudioViewBase*> CtvrJCantorelUIComponent::viewsArrangerFirst() const
{
    juce::Array<CtvrJAudioViewBase*> views;
    // Arranger first: the order used for the overview bar, length changes and refreshes.
    for (CtvrJAudioViewBase* view : { (CtvrJAudioViewBase*) arrangerView.get(), (CtvrJAudioViewBase*) pianoRollView.get(),
                                      (CtvrJAudioViewBase*) hybridView.get() })
        if (view != nullptr)
            views.add (view);
    return views;
}

juce::Array<CtvrJAudioViewBase*> CtvrJCantorelUIComponent::viewsPianoRollFirst() const
{
    juce::Array<CtvrJAudioViewBase*> views;
    // Piano roll first: the order used for host data and for listener registration.
    for (CtvrJAudioViewBase* view : { (CtvrJAudioViewBase*) pianoRollView.get(), (CtvrJAudioViewBase*) hybridView.get(),
                                      (CtvrJAudioViewBase*) arrangerView.get() })
        if (view != nullptr)
            views.add (view);
    return views;
}

bool CtvrJCantorelUIComponent::hasSelection() const
{
    auto* view = getCurrentView();
    return view != nullptr && view->hasSelection();
}

void CtvrJCantorelUIComponent::selectAllInCurrentView()
{
    // Every view is cleared first, so after the call only the current view holds a selection.
    for (auto* view : viewsArrangerFirst())
        view->deselectAll();
    if (auto* view = getCurrentView())
        view->selectAll();
}

void CtvrJCantorelUIComponent::copySelectionOfCurrentView()
{
    if (auto* view = getCurrentView())
        view->copySelectionToClipboard();
}

void CtvrJCantorelUIComponent::copyCurrentViewSelection (bool selectRangeFirst, bool deleteAfterCopy)
{
    auto* view = getCurrentView();
    if (view == nullptr)
        return;
    if (selectRangeFirst)
        view->selectObjectsInSelectionRange();
    view->copySelectionToClipboard();
    // Deleted only after the copy, so the clipboard already holds the objects.
    if (deleteAfterCopy)
        view->deleteSelectedObjects();
}

CtvrJContextInfo::InfoComponent* CtvrJCantorelUIComponent::getInfoComponent()
{
    // The info text goes to the toolbar's info area; null before the toolbar exists.
    return toolbar != nullptr ? &toolbar->getInfoTextArea() : nullptr;
}

void CtvrJCantorelUIComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void CtvrJCantorelUIComponent::resized()
{
    if (splitArea == nullptr)
        return;

    if (overviewBar == nullptr || toolbar == nullptr || playButton == nullptr)
    {
        // While a part is missing, the split area simply fills the component.
        splitArea->setBounds (getLocalBounds());
        return;
    }

    // For example, at 1200 x 800: toolbar (0, 0, 1200, 65), play button (7, 80, 38, 30), overview
    // (55, 75, 1135, 40) ending at 115, split area (10, 125, 1180, 665), leaving a margin of 10
    // below.
    const int w = getWidth(), h = getHeight();
    toolbar->setBounds (0, 0, w, 65);
    playButton->setBounds (7, toolbar->getBottom() + 15, 38, 30);
    overviewBar->setBounds (55, toolbar->getBottom() + 10, w - 65, 40);
    splitArea->setBounds (10, overviewBar->getBottom() + 10, w - 20, h - overviewBar->getBottom() - 20);
    // The toolbar's view-tab buttons stand in for the tab bar.
    if (viewTabs != nullptr)
        viewTabs->setTabBarDepth (0);
}

void CtvrJCantorelUIComponent::visibilityChanged()
{
    if (! isVisible())
        return;

    // The welcome overlay appears only when the global settings flag says so, each time the
    // content becomes visible.
    if (welcomeOverlay != nullptr && checkWelcomeFlag())
        welcomeOverlay->show (this);

    processor.getProjectManager().runRelocation();
}

void CtvrJCantorelUIComponent::parentHierarchyChanged()
{
    // A window shows its content only once the host has put it on screen, which may come after
    // the content became visible in it: the prompts wait for that.
    if (isShowing())
        processor.getProjectManager().runRelocation();
}

void CtvrJCantorelUIComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getTransport() || source == &undoManager)
    {
        // The transport and undo manager only change which commands are enabled.
        commandManager.commandStatusChanged();
    }
    else if (source == &mixerManager)
    {
        commandManager.commandStatusChanged();
        // Selecting a snapshot (index other than 0) also stops the toolbar's harmonize pulse.
        if (mixerManager.getCurrentMixerIndex() != 0 && toolbar != nullptr)
            toolbar->stopHarmonizePulse();
    }
    else
    {
        // The view tabs and the voices' detail settings: every view, not only the one in front.
        for (auto* view : viewsArrangerFirst())
            view->refreshFromModel();
    }
}

void CtvrJCantorelUIComponent::handleMessage (const juce::String& name, void*, float value, int)
{
    auto& transport = processor.getTransport();

    if (name == "CantorelSelectLastMessage")
    {
        for (auto* view : viewsArrangerFirst())
            view->selectLastTrackObjects();
    }
    else if (name == "AudioView_TransportChanged")
    {
        // The value is a time in seconds: the processor's transport moves first, then each view.
        transport.setPosition (value, false);
        for (auto* view : viewsArrangerFirst())
            view->setTransportPosition (value, false);
    }
    else if (name == "EditModeChanged")
    {
        commandManager.commandStatusChanged();
    }
    else if (name == "AudioView_ScrubbingOn")
    {
        // Scrubbing starts only from a stopped transport, so it never takes over normal playback.
        if (! transport.isPlaying())
        {
            transport.setScrubbing (true);
            transport.setPosition (value, false);
            transport.start (true);
        }
    }
    else if (name == "AudioView_ScrubbingOff")
    {
        // Stops only a transport that is scrubbing, so a stray scrub-off message leaves normal
        // playback running.
        if (transport.isPlaying() && transport.isScrubbing())
        {
            transport.setScrubbing (false);
            transport.stop (true);
        }
    }
}
