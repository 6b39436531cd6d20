/*
 * Shows the harmonizer settings of one region and turns each edit into undoable actions.
 * setTimeRange picks the settings object under the edited range and keeps only its identifier.
 * refreshFromSettings copies its values into the widgets and picks which mode-specific widget
 * joins the key, scale and mode columns. The widgets' listener callbacks go through record, which
 * wraps the changes as settings actions in one undo transaction. harmonizerSettingsChanged
 * harmonizes again and repaints, and getSettings looks the object up through the manager on every
 * call, so one that has vanished reads as null and the tab disables itself.
 */
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"

#include "editor/CtvrJHarmonizerSettingsAction.h"
#include "editor/PanelDrawing.h"
#include "editor/SnapToScaleIcon.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "resources/TooltipTexts.h"

#include <cstdlib>

namespace
{
// An entry's position in this array is the index that is stored in the outputScale setting and
// read back from it; the list's item ids are that index plus one.
const char* const scaleNames[] = { "Major", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolic Minor", "Lokrian",
                                   "Harmonic Minor", "Gipsy I", "Gipsy II", "Whole Tone", "Pentatonic maj",
                                   "Pentatonic min" };

// Setting ids of the region's settings object.
enum SettingId
{
    outputRoot = 5,
    outputScale = 6,
    quantizeInput = 7,
    quantizeOutput = 8,
    mode = 9,
    variant = 10,
    numVariants = 11,
    ambitusSetting = 12,
    voicesAbove = 13,
    // Base of four consecutive interval ids, 14 to 17, one per voice k = 0 to 3;
    // parallelIntervalsChanged always writes 0 to the k = 0 voice.
    firstInterval = 14,
    // Base of the four matching direction ids, 18 to 21, each holding +1 or -1 for the voice with
    // the same k.
    firstDirection = 18
};

// Mode numbers: below 3 is an intelligent mode with 3 - m harmony voices (mode 1 gives 2), 3 is
// parallel, and 4 to 6 use the variant list; the last mode of the object's list is MIDI input.
constexpr int variantModeFirst = 4, variantModeLast = 6, parallelMode = 3;
} // namespace

CtvrJCantorelHarmonizationSettingsTab::CtvrJCantorelHarmonizationSettingsTab (CtvrJHarmonizationManager& harmonizationManager,
                                                                              SelectedSnapshotIndex snapshotIndex,
                                                                              juce::UndoManager& undo)
    : manager (harmonizationManager), selectedSnapshotIndex (std::move (snapshotIndex)), undoManager (undo)
{
    // The tab listens to its three lists and the key selector; the destructor removes each of
    // these registrations.
    keySelector.addListener (this);

    for (int i = 0; i < juce::numElementsInArray (scaleNames); ++i)
        scaleList.addItem (scaleNames[i], i + 1);
    scaleList.addListener (this);
    scaleList.setToggleIconLook (new SnapToScaleIcon());

    modeList.addListener (this);

    addAndMakeVisible (keySelector);
    addAndMakeVisible (scaleList);
    addAndMakeVisible (modeList);
    addAndMakeVisible (accordeon);
    addAndMakeVisible (parallelBox);

    // The MIDI input box listens to the manager itself, not through the tab, so the destructor
    // must take it off the manager's list as well.
    manager.addListener (&midiInputBox);
    addAndMakeVisible (midiInputBox);

    variantList.addListener (this);
    addAndMakeVisible (variantList);

    // The tab starts disabled; refreshFromSettings then sets the enabled state and the visible
    // columns from whatever getSettings finds.
    setEnabled (false);
    refreshFromSettings();

    hoverTexts.addHoverText (&keySelector, tipRootNote);
    hoverTexts.addHoverText (&scaleList, tipScale);
    hoverTexts.addHoverText (&modeList, tipHarmonyMode);
    hoverTexts.addHoverText (&midiInputBox, tipMidiInput);
    hoverTexts.addHoverText (&accordeon, tipVoicingAccordeon);
    hoverTexts.addHoverText (&parallelBox, tipParallelIntervals);
    hoverTexts.addHoverText (&variantList, tipHarmonySubMode);
}

CtvrJCantorelHarmonizationSettingsTab::~CtvrJCantorelHarmonizationSettingsTab()
{
    // No message still in flight reaches the box once it is off the list.
    manager.removeListener (&midiInputBox);
    variantList.removeListener (this);
    modeList.removeListener (this);
    scaleList.removeListener (this);
    keySelector.removeListener (this);
}

// The object is found again by its identifier on every call, never kept as a pointer, so a deleted
// region's object reads as null here.
CtvrJHarmonizerSubCtrlBase* CtvrJCantorelHarmonizationSettingsTab::getSettings() const
{
    return CtvrJHarmonizerSettingsAction::findSettings (&manager, settingsUuid);
}

void CtvrJCantorelHarmonizationSettingsTab::setSettings (CtvrJHarmonizerSubCtrlBase* settings)
{
    // Null stores an empty identifier, which refreshFromSettings and record both treat as having
    // no object.
    settingsUuid = settings != nullptr ? settings->getUuidString() : juce::String();
}

void CtvrJCantorelHarmonizationSettingsTab::setTimeRange (double start, double end)
{
    // Each end is probed 1 ms inside the range, so a region that only touches a boundary is not
    // counted: a range from 2.0 to 4.0 asks for 2.001 and 3.999.
    auto* first = manager.getSubControllerAtTime (start + 0.001);
    auto* last = manager.getSubControllerAtTime (end - 0.001);

    // The range spans two controllers, or one and a gap, so no single settings object applies.
    if (first != last)
    {
        setSettings (nullptr);
        refreshFromSettings();
        return;
    }

    // A settings object that went away leaves the tab showing it until it is told otherwise.
    const bool currentGone = settingsUuid.isNotEmpty() && getSettings() == nullptr;
    // Same object and still present: nothing changed, and the list refills are skipped. When the
    // kept identifier no longer resolves, first and getSettings can both be null, so currentGone
    // forces the clear below.
    if (first == getSettings() && ! currentGone)
        return;

    setSettings (first);
    refreshFromSettings();
}

void CtvrJCantorelHarmonizationSettingsTab::harmonizerSettingsChanged (CtvrJHarmonizerSubCtrlBase* settings)
{
    if (settings == nullptr)
        settings = getSettings();
    if (settings != nullptr)
        settings->harmonize();
    repaint();
}

void CtvrJCantorelHarmonizationSettingsTab::refreshFromSettings()
{
    auto* settings = getSettings();
    // Clearing the identifier here keeps currentGone in setTimeRange and the check in record from
    // treating a vanished object as still shown.
    if (settings == nullptr)
        settingsUuid.clear();

    setEnabled (settings != nullptr);

    bool variantMode = false, intelligent = false, parallel = false, midiInput = false;

    if (settings != nullptr)
    {
        // With 8 modes, m = 7 is MIDI input and m = 5 is a variant mode; the else-if chains below
        // give variant mode precedence if the two ever coincide.
        const int m = settings->getInt (mode);
        const int numModes = settings->getNumModes();
        variantMode = m >= variantModeFirst && m <= variantModeLast;
        intelligent = m < parallelMode;
        parallel = m == parallelMode;
        midiInput = m == numModes - 1;

        keySelector.setSelectedKey (settings->getInt (outputRoot), false);
        scaleList.setSelectedIndex (settings->getInt (outputScale), false);
        scaleList.setToggleState (settings->getInt (quantizeOutput) != 0, false);

        // This may run inside the mode list's own callback: the list allows refills there.
        modeList.clear();
        for (int i = 0; i < numModes; ++i)
            modeList.addItem (settings->getText (mode, i), i + 1);
        modeList.setSelectedIndex (m, false);

        if (variantMode)
        {
            // The variants are refilled only when the first entry's text differs, which means the
            // mode's variant set changed; otherwise the list and its paging stay as they are.
            if (variantList.getItemText (0) != settings->getText (variant, 0))
            {
                variantList.clear();
                const int count = settings->getInt (numVariants);
                for (int i = 0; i < count; ++i)
                    variantList.addItem (settings->getText (variant, i), i + 1);
            }
            variantList.setSelectedIndex (settings->getInt (variant), false);
        }
        else if (intelligent)
        {
            accordeon.setAmbitus (settings->getFloat (ambitusSetting));
            accordeon.layoutHandles();
            accordeon.setMelodyPositionValue (settings->getInt (voicesAbove));
            accordeon.updateVoiceHandles();
            // Modes 0, 1 and 2 give 3, 2 and 1 harmony voices; a stored melody position above that
            // count is clamped, and the handles are then updated and laid out again.
            const int harmonyVoices = 3 - m;
            accordeon.setNumHarmonyVoices (harmonyVoices);
            if (accordeon.getMelodyPosition() > harmonyVoices)
                accordeon.setMelodyPositionValue (harmonyVoices);
            accordeon.updateVoiceHandles();
            accordeon.layoutHandles();
        }
        else if (parallel)
        {
            // Slots hold voices k = 1 to 3 (ids 15 to 17 and 19 to 21). A voice switched off
            // (interval -1) shows as 0; otherwise interval times direction, so interval 4 with
            // direction -1 shows as -4.
            int values[3] {};
            for (int k = 1; k <= 3; ++k)
            {
                const int interval = settings->getInt (firstInterval + k);
                values[k - 1] = interval == -1 ? 0 : interval * settings->getInt (firstDirection + k);
            }
            parallelBox.setIntervals (values[0], values[1], values[2]);
        }
    }

    const bool enabled = settings != nullptr;
    // When enabled, the columns are key, scale and mode plus at most one mode-specific widget;
    // when disabled, the list is empty.
    juce::Array<juce::Component*> columns;
    if (enabled)
    {
        columns.add (&keySelector);
        columns.add (&scaleList);
        columns.add (&modeList);
        if (variantMode)
            columns.add (&variantList);
        else if (intelligent)
            columns.add (&accordeon);
        else if (parallel)
            columns.add (&parallelBox);
        else if (midiInput)
            columns.add (&midiInputBox);
    }

    // Visibility follows the same choice as the columns, so a widget left out of the layout is
    // also hidden.
    keySelector.setVisible (enabled);
    scaleList.setVisible (enabled);
    modeList.setVisible (enabled);
    variantList.setVisible (enabled && variantMode);
    accordeon.setVisible (enabled && intelligent);
    parallelBox.setVisible (enabled && parallel);
    midiInputBox.setVisible (enabled && midiInput);

    columnLayout.setComponents (this, columns);
    columnLayout.layout();
    repaint();
}

void CtvrJCantorelHarmonizationSettingsTab::record (std::initializer_list<Change> changes)
{
    // Every change in the list goes into one transaction, so a single undo reverts the whole
    // gesture.
    auto* settings = getSettings();
    if (settings == nullptr)
    {
        // Gone since the last refresh: show that instead of recording into nothing.
        if (settingsUuid.isNotEmpty())
            refreshFromSettings();
        return;
    }

    undoManager.beginNewTransaction (transactionName);
    for (const auto& change : changes)
        undoManager.perform (new CtvrJHarmonizerSettingsAction (this, &manager, settings, change.settingId, change.value,
                                                                change.isInt, change.refresh),
                             {});
}

void CtvrJCantorelHarmonizationSettingsTab::ambitusChanged (float ambitus)
{
    // The ambitus is the one value sent as a float (isInt false); it still asks for a refresh.
    record ({ { ambitusSetting, ambitus, false, true } });
}

void CtvrJCantorelHarmonizationSettingsTab::voiceArrangementChanged (int voices)
{
    record ({ { voicesAbove, (float) voices } });
}

// Example: second -3, third 0, fourth 5 writes voice 0 as interval 0 and direction +1, voice 1 as
// 3 and -1, voice 2 as -1 (off) and +1, and voice 3 as 5 and +1. Each direction is written without
// a refresh and the interval after it with one.
void CtvrJCantorelHarmonizationSettingsTab::parallelIntervalsChanged (int second, int third, int fourth)
{
    const int values[4] { 0, second, third, fourth };
    Change changes[8];
    for (int k = 0; k < 4; ++k)
    {
        const int v = values[k];
        // The third and fourth voices have no unison: there 0 switches the voice off.
        const int interval = k >= 2 && v == 0 ? -1 : std::abs (v);
        changes[2 * k] = { firstDirection + k, v >= 0 ? 1.0f : -1.0f, true, false };
        changes[2 * k + 1] = { firstInterval + k, (float) interval, true, true };
    }
    // The eight changes are listed one by one because an initializer_list cannot be built from an
    // array; all of them form one transaction.
    record ({ changes[0], changes[1], changes[2], changes[3], changes[4], changes[5], changes[6], changes[7] });
}

void CtvrJCantorelHarmonizationSettingsTab::listSelectionChanged (CtvrJCantorelPageableListBox* list)
{
    // A variant list with no selection (negative index) records nothing; the scale and mode lists
    // are recorded as they are.
    if (list == &scaleList)
        record ({ { outputScale, (float) scaleList.getSelectedIndex() } });
    else if (list == &modeList)
        record ({ { mode, (float) modeList.getSelectedIndex() } });
    else if (list == &variantList && variantList.getSelectedIndex() >= 0)
        record ({ { variant, (float) variantList.getSelectedIndex() } });
}

void CtvrJCantorelHarmonizationSettingsTab::listToggleChanged (CtvrJCantorelPageableListBox* list)
{
    if (list != &scaleList)
        return;

    const float state = scaleList.getToggleState() ? 1.0f : 0.0f;
    // One toggle sets both quantize settings, while refreshFromSettings reads back only
    // quantizeOutput.
    record ({ { quantizeInput, state }, { quantizeOutput, state } });
}

void CtvrJCantorelHarmonizationSettingsTab::keySelectionChanged (CtvrJCantorelKeySelectorBox* selector)
{
    if (selector == &keySelector)
        record ({ { outputRoot, (float) keySelector.getSelectedKey() } });
}

juce::String CtvrJCantorelHarmonizationSettingsTab::getMessage() const
{
    // A missing callback counts as -1; only a stored snapshot (index above 0) gets the snapshot
    // message, and the arrangement (0) or no selection gets the region message.
    const int snapshot = selectedSnapshotIndex ? selectedSnapshotIndex() : -1;
    return snapshot > 0 ? snapshotMessage : noRegionMessage;
}

void CtvrJCantorelHarmonizationSettingsTab::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds());
    if (getSettings() == nullptr)
        drawCentredMessage (g, getLocalBounds(), getMessage());
}

void CtvrJCantorelHarmonizationSettingsTab::resized()
{
    // This only re-runs the layout; which columns it holds is decided in refreshFromSettings.
    columnLayout.layout();
}
