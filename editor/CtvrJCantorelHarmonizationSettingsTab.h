// The "Harmony Settings" tab: output key, output scale (with force-to-scale), harmonization mode
// and the mode's own settings of the harmonized region under the edited time range. It reads
// every value from the region's settings object and writes every change as an undoable
// settings action, which harmonizes the region again at once.
//
// The settings object is held by its identifier and found again through the harmonization
// manager whenever it is used: a melody deleted outside the undo history takes its regions'
// settings objects with it, and the tab then simply has none.
#pragma once

#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/CtvrJCantorelKeySelectorBox.h"
#include "editor/CtvrJCantorelMidiInputBox.h"
#include "editor/CtvrJCantorelPageableListBox.h"
#include "editor/CtvrJCantorelParallelVoicingBox.h"
#include "editor/CtvrJCantorelVoicingAccordeon.h"
#include "editor/ItvrJHarmonizerSettingsComponent.h"
#include "resources/CtvrJContextInfo.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CtvrJHarmonizationManager;
class CtvrJHarmonizerSubCtrlBase;

class CtvrJCantorelHarmonizationSettingsTab : public juce::Component,
                                              public CtvrJCantorelPageableListBox::Listener,
                                              public CtvrJCantorelKeySelectorBox::Listener,
                                              public ItvrJHarmonizerSettingsComponent
{
public:
    // The mixer index of the snapshot manager's selected entry: 0 for the arrangement, above 0
    // for a stored snapshot, -1 when nothing is selected.
    using SelectedSnapshotIndex = std::function<int()>;

    static constexpr const char* transactionName = "change harmonizer settings";
    static constexpr const char* noRegionMessage = "Harmony settings are only available for regions that are already harmonized.";
    static constexpr const char* snapshotMessage = "You can't change the harmony settings of a snapshot.";

    CtvrJCantorelHarmonizationSettingsTab (CtvrJHarmonizationManager& manager, SelectedSnapshotIndex selectedSnapshotIndex,
                                           juce::UndoManager& undoManager);
    ~CtvrJCantorelHarmonizationSettingsTab() override;

    // The range the tab edits (seconds; -1 for both while a snapshot is selected).
    void setTimeRange (double start, double end);

    // The settings object of the region in range; null when there is none or it is gone.
    CtvrJHarmonizerSubCtrlBase* getSettings() const;

    void harmonizerSettingsChanged (CtvrJHarmonizerSubCtrlBase* settings) override;
    void refreshFromSettings() override;

    virtual void ambitusChanged (float ambitus);
    virtual void voiceArrangementChanged (int voicesAbove);
    virtual void parallelIntervalsChanged (int second, int third, int fourth);

    void listSelectionChanged (CtvrJCantorelPageableListBox*) override;
    void listToggleChanged (CtvrJCantorelPageableListBox*) override;
    void keySelectionChanged (CtvrJCantorelKeySelectorBox*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The text painted while there is no settings object.
    juce::String getMessage() const;

    CtvrJCantorelKeySelectorBox& getKeySelector() noexcept { return keySelector; }
    CtvrJCantorelPageableListBox& getScaleList() noexcept { return scaleList; }
    CtvrJCantorelPageableListBox& getModeList() noexcept { return modeList; }
    CtvrJCantorelPageableListBox& getVariantList() noexcept { return variantList; }
    CtvrJCantorelVoicingAccordeon& getAccordeon() noexcept { return accordeon; }
    CtvrJCantorelParallelVoicingBox& getParallelBox() noexcept { return parallelBox; }
    CtvrJCantorelMidiInputBox& getMidiInputBox() noexcept { return midiInputBox; }
    const CtvrJContextInfo& getHoverTexts() const noexcept { return hoverTexts; }
    const CtvrJCantorelColumnLayout& getColumnLayout() const noexcept { return columnLayout; }

private:
    struct Change
    {
        int settingId;
        float value;
        bool isInt = true;
        bool refresh = true;
    };

    // One gesture: one transaction of the given changes, or nothing without a settings object.
    void record (std::initializer_list<Change> changes);
    void setSettings (CtvrJHarmonizerSubCtrlBase* settings);

    CtvrJHarmonizationManager& manager;
    SelectedSnapshotIndex selectedSnapshotIndex;
    juce::UndoManager& undoManager;
    juce::String settingsUuid;
    CtvrJCantorelColumnLayout columnLayout;
    CtvrJCantorelKeySelectorBox keySelector;
    CtvrJCantorelPageableListBox scaleList;
    CtvrJCantorelPageableListBox modeList;
    CtvrJCantorelVoicingAccordeon accordeon { this };
    CtvrJCantorelPageableListBox variantList;
    CtvrJCantorelParallelVoicingBox parallelBox { this };
    CtvrJCantorelMidiInputBox midiInputBox { this };
    CtvrJContextInfo hoverTexts;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelHarmonizationSettingsTab)
};
