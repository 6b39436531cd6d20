/*
 * Shows and edits the key, scale and input properties of the single melody that covers the
 * editor's time range. setTimeRange finds that melody's controller, and refresh shows or hides the
 * editors, lays them out and loads the controller's key and scale into them. Change messages from
 * the manager drop a controller it no longer lists. Change messages from the unlock box switch the
 * three editors between read-only and editable. Key and scale edits are written straight back
 * through the controller's integer settings.
 */
#include "editor/CtvrJCantorelPropertiesTab.h"

#include "editor/PanelDrawing.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"

namespace
{
// Setting numbers passed to the controller's getIntSetting and setIntSetting: keyKind reads and
// writes the key, scaleKind the scale.
constexpr int keyKind = 0;
constexpr int scaleKind = 1;
// Looked up just inside the range, so a range ending where the next melody begins is one melody.
constexpr double edgeOffset = 0.001;
} // namespace

const char* const CtvrJCantorelPropertiesTab::scaleNames[numScales] = {
    "Major", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolic Minor", "Lokrian",
    "Harmonic Minor", "Gipsy I", "Gipsy II", "Whole Tone", "Pentatonic maj", "Pentatonic min",
};

const char* const CtvrJCantorelPropertiesTab::unavailableMessage =
    "Melody properties are not available for empty regions, or if the selection spans multiple input files.";

CtvrJCantorelPropertiesTab::CtvrJCantorelPropertiesTab (CtvrJHarmonizationManager& manager) : harmonizationManager (manager)
{
    // Scales are added in scaleNames order, each with an id one above its position, so "Major" at
    // position 0 gets id 1.
    for (int i = 0; i < numScales; ++i)
        scaleList.addItem (scaleNames[i], i + 1);
    keySelector.addListener (this);
    scaleList.addListener (this);
    // The editors start read-only, which matches the unlock box's closed padlock.
    keySelector.interactive = false;
    scaleList.interactive = false;
    inputProperties.setEditable (false);

    // Added hidden; refresh alone decides whether they show.
    for (auto* c : std::initializer_list<juce::Component*> { &unlockBox, &keySelector, &scaleList, &inputProperties })
        addChildComponent (c);

    unlockBox.addChangeListener (this);
    harmonizationManager.addChangeListener (this);
}

CtvrJCantorelPropertiesTab::~CtvrJCantorelPropertiesTab()
{
    harmonizationManager.removeChangeListener (this);
    unlockBox.removeChangeListener (this);
    keySelector.removeListener (this);
    scaleList.removeListener (this);
}

void CtvrJCantorelPropertiesTab::setTimeRange (double start, double end)
{
    // Each end is looked up just inside the range. For 10.0 to 20.0, the lookups happen at 10.001
    // and 19.999.
    auto* first = harmonizationManager.getMainControllerAtTime (start + edgeOffset);
    auto* last = harmonizationManager.getMainControllerAtTime (end - edgeOffset);
    // Both ends must resolve to the same controller. A range that spans two melodies gives
    // nullptr, and so does one with both ends outside any melody.
    auto* found = first == last ? first : nullptr;
    // An unchanged controller skips the re-layout and repaint.
    if (found == controller)
        return;
    controller = found;
    refresh();
}

void CtvrJCantorelPropertiesTab::refresh()
{
    const bool shown = controller != nullptr;
    for (auto* c : std::initializer_list<juce::Component*> { &unlockBox, &keySelector, &scaleList, &inputProperties })
        c->setVisible (shown);

    if (shown)
    {
        // Only reached with a controller, so the two reads below never dereference null.
        layout.setComponents (this, { &unlockBox, &keySelector, &scaleList, &inputProperties });
        keySelector.setSelectedKey (controller->getIntSetting (keyKind), false);
        scaleList.setSelectedIndex (controller->getIntSetting (scaleKind), false);
    }
    else
    {
        layout.setComponents (this, {});
    }
    // Also called with nullptr, so the input box lets go of a melody that is no longer selected.
    inputProperties.setController (controller);
    layout.layout();
    // The repaint lets paint draw or clear the unavailable message.
    repaint();
}

void CtvrJCantorelPropertiesTab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &harmonizationManager)
    {
        // The manager also reports a melody's removal, which deletes its controller: never read
        // one it no longer lists.
        if (controller != nullptr && harmonizationManager.indexOfMainController (controller) < 0)
            controller = nullptr;
        refresh();
    }
    else if (source == &unlockBox)
    {
        // Every lock change, including those from lock() on show or hide, lands here and sets all
        // three editors the same way.
        const bool unlocked = unlockBox.isUnlocked();
        keySelector.interactive = unlocked;
        scaleList.interactive = unlocked;
        inputProperties.setEditable (unlocked);
        refresh();
    }
}

void CtvrJCantorelPropertiesTab::keySelectionChanged (CtvrJCantorelKeySelectorBox* box)
{
    if (controller != nullptr)
        controller->setIntSetting (keyKind, box->getSelectedKey());
}

void CtvrJCantorelPropertiesTab::listSelectionChanged (CtvrJCantorelPageableListBox* list)
{
    if (controller != nullptr)
        controller->setIntSetting (scaleKind, list->getSelectedIndex());
}

void CtvrJCantorelPropertiesTab::visibilityChanged()
{
    // The tab is locked whenever it is shown or hidden. lock() only sends a message when the
    // button was open, which then makes the editors read-only here.
    unlockBox.lock();
}

void CtvrJCantorelPropertiesTab::resized()
{
    // The layout is rebuilt by refresh, so a resize re-reads the controller too.
    refresh();
}

void CtvrJCantorelPropertiesTab::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds());
    // Without a controller only the background and this message are drawn, because refresh has
    // hidden every child.
    if (controller == nullptr)
        drawCentredMessage (g, getLocalBounds(), unavailableMessage);
}
