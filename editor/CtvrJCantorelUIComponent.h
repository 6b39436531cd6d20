// The whole content of the plug-in window: toolbar, play button, overview bar, the three
// timeline views in the upper panel, the settings tabs in the lower one and the overlays over
// everything. The processor builds one in its constructor and keeps it for its whole life; the
// editor window only embeds it while the host shows the window. It is the first target of the
// application's commands.
#pragma once

#include "editor/CtvrJCantorelDialogLauncher.h"
#include "editor/CtvrJCantorelModeToggles.h"
#include "editor/CtvrJCantorelOverlayHost.h"
#include "editor/CtvrJCantorelWidgetHost.h"
#include "editor/snapshots/CtvrJCantorelSelectionCopier.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJMessageBroadcaster.h"
#include "resources/CtvrJContextInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <memory>

class CtvrJAudioClipboard;
class CtvrJAudioOverviewBar;
class CtvrJAudioViewBase;
class CtvrJCantorelAudioProcessor;
class CtvrJCantorelAudioViewLooks;
class CtvrJCantorelBorderOverlayComponent;
class CtvrJCantorelDetailSettingsTab;
class CtvrJCantorelHarmonizationSettingsTab;
class CtvrJCantorelImportOverlay;
class CtvrJCantorelOverlay;
class CtvrJCantorelPlayButtonHoverListener;
class CtvrJCantorelPreferencesOverlay;
class CtvrJCantorelPropertiesTab;
class CtvrJCantorelSettingsTabContainer;
class CtvrJCantorelSnapshotsTab;
class CtvrJCantorelTopToolbar;
class CtvrJCantorelTutorialOverlay;
class CtvrJCantorelVolumeSettingsTab;
class CtvrJCantorelWelcomeOverlay;
class CtvrJCollapsibleContainer;
class CtvrJCollapsibleSplitComponent;
class CtvrJMixerManager;
class CtvrJAdditionalHarmonyBar;
class CtvrJPitchView;
class CtvrJScoreView;
class CtvrJTrackView;
class CtvrJcantorelTabbedComponent;

class CtvrJCantorelUIComponent : public juce::Component,
                                 public juce::Button::Listener,
                                 public CtvrJMessageListener,
                                 public CtvrJMessageBroadcaster,
                                 public juce::ChangeListener,
                                 public juce::ApplicationCommandTarget,
                                 public CtvrJContextInfo::ContainingComponent,
                                 public CtvrJEditorServices,
                                 public CtvrJCantorelOverlayHost,
                                 public CtvrJCantorelWidgetHost,
                                 public CtvrJCantorelSelectionCopier
{
public:
    // The application commands, 8192 to 8229 without gaps.
    enum CommandIDs
    {
        loadFileCommand = 8192,
        exportMenuCommand,
        exportAllVoicesCommand,
        exportAllVoicesSeparatelyCommand,
        exportOrangeVoiceCommand,
        exportRedVoiceCommand,
        exportBlueVoiceCommand,
        exportGreenVoiceCommand,
        exportMidiAllVoicesCommand,
        exportMidiOrangeVoiceCommand,
        exportMidiRedVoiceCommand,
        exportMidiBlueVoiceCommand,
        exportMidiGreenVoiceCommand,
        exportChordsCommand,
        collectCommand,
        undoCommand,
        redoCommand,
        editMenuCommand,
        copyCommand,
        cutCommand,
        pasteCommand,
        harmonizeSelectionCommand,
        selectAllCommand,
        cutAtTransportCommand,
        viewsFollowTransportCommand,
        preferencesMenuCommand,
        projectPreferencesCommand,
        globalPreferencesCommand,
        helpMenuCommand,
        tutorialCommand,
        manualCommand,
        aboutCommand,
        startStopPlaybackCommand,
        toggleAdvancedEditCommand,
        toggleVibratoEditCommand,
        toggleCutGlueCommand,
        linkPlaybackToHostCommand,
        midiTriggerModeCommand,

        firstCommand = loadFileCommand,
        lastCommand = midiTriggerModeCommand
    };

    // Shows the chooser of the load and collect dialogs; tests answer in the user's place.
    using FileChooserLauncher = CtvrJCantorelDialogLauncher::FileChooserLauncher;
    // Opens the online manual; tests count the calls instead.
    using ManualLauncher = CtvrJCantorelDialogLauncher::ManualLauncher;

    static constexpr const char* productVersion = "2.02.00";
    static constexpr int buildNumber = 1109;
    static constexpr const char* manualAddress = "https://www.tavrune.com/cantorel2/manual/";

    CtvrJCantorelUIComponent (CtvrJCantorelAudioProcessor& processor, CtvrJMixerManager& mixerManager, juce::UndoManager& undoManager,
                              CtvrJAudioClipboard& audioClipboard, juce::ApplicationCommandManager& commandManager);
    ~CtvrJCantorelUIComponent() override;

    // The processor's content, or null when it was built without one.
    static CtvrJCantorelUIComponent* of (CtvrJCantorelAudioProcessor& processor);
    // The processor's content factory.
    static std::unique_ptr<CtvrJEditorServices> createFor (CtvrJCantorelAudioProcessor& processor);

    // The global settings file and its welcome flag, as CtvrJCantorelGlobalSettings keeps them.
    static juce::File getGlobalSettingsFile();
    static juce::PropertiesFile::Options getGlobalSettingsOptions();
    static bool checkWelcomeFlag();

    // Host tempo and time signature, handed to the piano-roll, hybrid and arranger views.
    void setTempo (float bpm);
    void setTimeSignature (int numerator, int denominator);

    // CtvrJEditorServices
    void setArrangementLength (double seconds) override;
    void setTransportPosition (double seconds, bool playing) override;
    double getCursorPosition() override;
    void showImportOverlay (double seconds) override;
    // Also called by the processor at the end of a state restore, under the message manager's lock.
    void updateSettingsTabsRange() override;
    // What it tells them: (-1, -1) while a snapshot is selected, else the current view's
    // selection, else the piano roll's transport position for both ends.
    std::pair<double, double> getSettingsTabsRange() const;
    void selectViewTab (int index) override;
    void showPianoRollTimeRange (double startSeconds, double seconds) override;
    double getPianoRollTransportPosition() override;
    juce::Component* getDialogParent() override;
    bool isContentShowing() override;
    juce::Component* getContentComponent() override { return this; }
    CtvrJMessageListener* getContentMessageListener() override { return this; }
    CtvrJMessageBroadcaster* getContentMessageBroadcaster() override { return this; }
    juce::ChangeListener* getContentChangeListener() override { return this; }
    juce::ApplicationCommandTarget* getContentCommandTarget() override { return this; }
    CtvrJMainDisplayBoundsSource* getPianoRollBoundsSource() override;
    CtvrJMainDisplayBoundsSource* getArrangerBoundsSource() override;
    void bindToolbarCommands() override;
    void attachParameterWiring (CtvrJCantorelControllableWiring& wiring) override;

    // What the editor window asks.
    bool isTransportScrubbing() const;
    bool isSnapshotSelected() const;
    bool isImportOverlayShowing() const;

    // The current view tab's view: 0 arranger, 1 piano roll, 2 hybrid; null for any other index.
    CtvrJAudioViewBase* getCurrentView() const;
    bool hasSelection() const;
    void selectAllInCurrentView();
    void copySelectionOfCurrentView();
    // CtvrJCantorelSelectionCopier
    void copyCurrentViewSelection (bool selectRangeFirst, bool deleteAfterCopy) override;

    // CtvrJCantorelOverlayHost
    CtvrJCantorelWelcomeOverlay* getWelcomeOverlay() override { return welcomeOverlay.get(); }
    CtvrJCantorelTopToolbar* getTopToolbar() override { return toolbar.get(); }

    // CtvrJCantorelWidgetHost
    CtvrJCantorelVolumeSettingsTab& getVolumeSettingsTab() override { return *mixerTab; }
    CtvrJCantorelDetailSettingsTab& getDetailSettingsTab() override { return *voiceControlTab; }
    juce::ChangeListener* getDetailChangeListener() override { return this; }

    // CtvrJContextInfo::ContainingComponent
    CtvrJContextInfo::InfoComponent* getInfoComponent() override;

    // juce::Component
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleMessage (const juce::String& name, void* source, float value, int number) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // The edit, help and export menus as they would show now.
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createHelpMenu();
    juce::PopupMenu createExportMenu();

    void setFileChooserLauncher (FileChooserLauncher launcher) { dialogs.setFileChooserLauncher (std::move (launcher)); }
    void setManualLauncher (ManualLauncher launcher) { dialogs.setManualLauncher (std::move (launcher)); }
    // Where the load and collect dialogs start: the documents folder, then the last loaded file's folder.
    const juce::File& getRememberedFolder() const noexcept { return dialogs.getRememberedFolder(); }

    CtvrJCantorelAudioProcessor& getProcessor() noexcept { return processor; }
    CtvrJTrackView* getArrangerView() const noexcept { return arrangerView.get(); }
    CtvrJPitchView* getPianoRollView() const noexcept { return pianoRollView.get(); }
    CtvrJScoreView* getHybridView() const noexcept { return hybridView.get(); }
    CtvrJCantorelAudioViewLooks* getViewLooks() const noexcept { return viewLooks.get(); }
    CtvrJAdditionalHarmonyBar* getPianoRollChordBar() const noexcept { return pianoRollChordBar; }
    CtvrJAdditionalHarmonyBar* getHybridChordBar() const noexcept { return hybridChordBar; }
    CtvrJcantorelTabbedComponent* getViewTabs() const noexcept { return viewTabs; }
    CtvrJCollapsibleSplitComponent* getSplitArea() const noexcept { return splitArea.get(); }
    CtvrJCollapsibleContainer* getArrangementPanel() const noexcept { return arrangementPanel; }
    CtvrJCantorelSettingsTabContainer* getSettingsTabContainer() const noexcept { return settingsTabs; }
    CtvrJCantorelBorderOverlayComponent* getSettingsBorder() const noexcept { return settingsBorder.get(); }
    CtvrJAudioOverviewBar* getOverviewBar() const noexcept { return overviewBar.get(); }
    juce::DrawableButton* getPlayButton() const noexcept { return playButton.get(); }
    CtvrJCantorelHarmonizationSettingsTab* getHarmonySettingsTab() const noexcept { return harmonySettingsTab; }
    CtvrJCantorelPropertiesTab* getPropertiesTab() const noexcept { return propertiesTab; }
    CtvrJCantorelSnapshotsTab* getSnapshotsTab() const noexcept { return snapshotsTab; }
    CtvrJCantorelImportOverlay* getImportOverlay() const noexcept { return importOverlay.get(); }
    CtvrJCantorelPreferencesOverlay* getPreferencesOverlay() const noexcept { return preferencesOverlay.get(); }
    CtvrJCantorelTutorialOverlay* getTutorialOverlay() const noexcept { return tutorialOverlay.get(); }
    CtvrJCantorelOverlay* getAboutOverlay() const noexcept { return aboutOverlay.get(); }
    int getRememberedAdvancedEdit() const noexcept { return modeToggles.getRememberedAdvancedEdit(); }
    int getRememberedHostLink() const noexcept { return modeToggles.getRememberedHostLink(); }

private:
    // Commands 8212 and 8213.
    void pasteFromClipboard();
    void harmonizeSelection();

    // Menus and dialogs behind the commands.
    void showEditMenu();
    void showHelpMenu();
    void showExportMenu();
    void showLoadDialog();
    void showCollectDialog();
    void openManual();
    void togglePlayback();

    CtvrJAudioViewBase* viewAt (int tabIndex) const;
    // The views that exist: arranger, piano roll, hybrid; or piano roll, hybrid, arranger.
    juce::Array<CtvrJAudioViewBase*> viewsArrangerFirst() const;
    juce::Array<CtvrJAudioViewBase*> viewsPianoRollFirst() const;
    void buildViews();
    void buildSettingsTabs();
    void buildOverlays();

    CtvrJCantorelAudioProcessor& processor;
    CtvrJMixerManager& mixerManager;
    juce::UndoManager& undoManager;
    CtvrJAudioClipboard& audioClipboard;
    juce::ApplicationCommandManager& commandManager;

    // Owned by the split area (the two panels), the arrangement panel (the view tabs) or the
    // settings tab container (the tabs).
    CtvrJCollapsibleContainer* arrangementPanel = nullptr;
    CtvrJCantorelSettingsTabContainer* settingsTabs = nullptr;
    CtvrJcantorelTabbedComponent* viewTabs = nullptr;
    CtvrJCantorelVolumeSettingsTab* mixerTab = nullptr;
    CtvrJCantorelDetailSettingsTab* voiceControlTab = nullptr;
    CtvrJCantorelHarmonizationSettingsTab* harmonySettingsTab = nullptr;
    CtvrJCantorelSnapshotsTab* snapshotsTab = nullptr;
    CtvrJCantorelPropertiesTab* propertiesTab = nullptr;

    // Declared in reverse order of destruction; the destructor spells the order out anyway.
    std::unique_ptr<CtvrJCantorelPlayButtonHoverListener> playHoverListener;
    std::unique_ptr<CtvrJCantorelImportOverlay> importOverlay;
    std::unique_ptr<CtvrJCantorelPreferencesOverlay> preferencesOverlay;
    std::unique_ptr<CtvrJCantorelWelcomeOverlay> welcomeOverlay;
    std::unique_ptr<CtvrJCantorelTutorialOverlay> tutorialOverlay;
    std::unique_ptr<CtvrJCantorelOverlay> aboutOverlay;
    std::unique_ptr<CtvrJCantorelAudioViewLooks> viewLooks;
    std::unique_ptr<CtvrJTrackView> arrangerView;
    std::unique_ptr<CtvrJPitchView> pianoRollView;
    std::unique_ptr<CtvrJScoreView> hybridView;
    // Owned by their views, which delete them with their displays.
    CtvrJAdditionalHarmonyBar* pianoRollChordBar = nullptr;
    CtvrJAdditionalHarmonyBar* hybridChordBar = nullptr;
    std::unique_ptr<CtvrJCantorelTopToolbar> toolbar;
    std::unique_ptr<CtvrJAudioOverviewBar> overviewBar;
    std::unique_ptr<juce::DrawableButton> playButton;
    std::unique_ptr<CtvrJCollapsibleSplitComponent> splitArea;
    std::unique_ptr<CtvrJCantorelBorderOverlayComponent> overviewBorder;
    std::unique_ptr<CtvrJCantorelBorderOverlayComponent> arrangementBorder;
    std::unique_ptr<CtvrJCantorelBorderOverlayComponent> settingsBorder;

    // Commands.
    CtvrJCantorelDialogLauncher dialogs;
    CtvrJCantorelModeToggles modeToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelUIComponent)
};
