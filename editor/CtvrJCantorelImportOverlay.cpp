/*
 * An overlay with an OK button that shows a hint and a widget container with the key, the scale
 * and the input properties of an imported melody. The container follows the overlay's own
 * visibility. When the overlay is shown, it loads the values of the controller found just after
 * importTime and hands that controller to the input properties box. When it is hidden, it starts
 * the toolbar's Harmonize pulse. Each key or scale edit looks the controller up again, writes to
 * it directly and sends the manager's change message.
 */
#include "editor/CtvrJCantorelImportOverlay.h"

#include "editor/CtvrJCantorelOverlayHost.h"
#include "editor/CtvrJCantorelPropertiesTab.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "resources/TooltipTexts.h"

namespace
{
// The analysis places the melody at the import time; a little later lies safely inside it.
constexpr double lookupOffset = 0.01;
} // namespace

// The scale names and their count come from the properties tab, so both lists show the same scales
// in the same order.
CtvrJCantorelImportOverlay::WidgetContainer::WidgetContainer (CtvrJCantorelImportOverlay& owner) : overlay (owner)
{
    for (int i = 0; i < CtvrJCantorelPropertiesTab::numScales; ++i)
        scaleList.addItem (CtvrJCantorelPropertiesTab::scaleNames[i], i + 1);
    keySelector.addListener (this);
    scaleList.addListener (this);
    for (auto* c : std::initializer_list<juce::Component*> { &keySelector, &scaleList, &inputProperties })
        addAndMakeVisible (c);
    layout.setComponents (this, { &keySelector, &scaleList, &inputProperties });
    // The container listens to the overlay, not to itself, so that showing or hiding the whole
    // overlay drives the loading and the pulse.
    overlay.addComponentListener (this);
}

CtvrJCantorelImportOverlay::WidgetContainer::~WidgetContainer()
{
    overlay.removeComponentListener (this);
    keySelector.removeListener (this);
    scaleList.removeListener (this);
}

void CtvrJCantorelImportOverlay::WidgetContainer::componentVisibilityChanged (juce::Component& component)
{
    if (&component != &overlay)
        return;

    if (overlay.isVisible())
    {
        auto* controller = overlay.findController();
        if (controller != nullptr)
        {
            // Kind 0 is the key and kind 1 the scale, the same numbers that writeSetting is given
            // by the two listeners.
            keySelector.setSelectedKey (controller->getIntSetting (0), false);
            scaleList.setSelectedIndex (controller->getIntSetting (1), false);
        }
        // Null keeps the fields' text but sends their edits nowhere, rather than to an
        // earlier melody's controller that may be gone by now.
        inputProperties.setController (controller);
    }
    else if (auto* toolbar = overlay.mainInterface.getTopToolbar())
    {
        // The pulse starts only when a toolbar is found; without one, hiding the overlay does
        // nothing here.
        toolbar->startHarmonizePulse();
    }
}

void CtvrJCantorelImportOverlay::WidgetContainer::writeSetting (int kind, int value)
{
    auto* controller = overlay.findController();
    if (controller == nullptr)
        return;
    // Straight to the melody, not an undo step: the import itself is the transaction.
    controller->setIntSetting (kind, value);
    // Since no undo action carries the change, the manager's change message is what tells its
    // listeners that the melody's settings moved.
    overlay.harmonizationManager.sendChangeMessage();
}

void CtvrJCantorelImportOverlay::WidgetContainer::keySelectionChanged (CtvrJCantorelKeySelectorBox* box)
{
    writeSetting (0, box->getSelectedKey());
}

void CtvrJCantorelImportOverlay::WidgetContainer::listSelectionChanged (CtvrJCantorelPageableListBox* list)
{
    writeSetting (1, list->getSelectedIndex());
}

void CtvrJCantorelImportOverlay::WidgetContainer::resized()
{
    layout.layout();
}

//==============================================================================
CtvrJCantorelImportOverlay::CtvrJCantorelImportOverlay (CtvrJHarmonizationManager& manager, juce::UndoManager& undo,
                                                        CtvrJCantorelOverlayHost& ui)
    : CtvrJCantorelOverlay ("OK"), harmonizationManager (manager), undoManager (undo), mainInterface (ui)
{
    setTitle ("Melody properties");
    hint = addTextItem (tipReviewImport, 60);
    widgets = new WidgetContainer (*this);
    addItem (widgets, 240);
}

CtvrJHarmonizerMainControllerBase* CtvrJCantorelImportOverlay::findController() const
{
    // Example: an import at 12.0 s is looked up at 12.01 s.
    return harmonizationManager.getMainControllerAtTime (importTime + lookupOffset);
}
