/*
 * Paints and handles the mouse for the rows of the snapshot list, where row 0 is the arrangement,
 * the last row adds a snapshot and the rows between are snapshots. Mouse moves set the tooltip and
 * hoveredMark, and paintItem reads hoveredMark to colour the mark. A click on the add row fills
 * the clipboard from the current view and performs an AddSnapshotAction. A click on a row's mark
 * performs a RemoveSnapshotAction. Dragging a row starts a drag-and-drop whose description is the
 * row index, using an image that paintItem draws.
 */
#include "editor/snapshots/SnapshotsItemRenderer.h"

#include "editor/LookHelpers.h"
#include "editor/snapshots/AddSnapshotAction.h"
#include "editor/snapshots/CtvrJCantorelSelectionCopier.h"
#include "editor/snapshots/CtvrJCantorelSnapshotsKeyboard.h"
#include "editor/snapshots/RemoveSnapshotAction.h"
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJSnapshotManager.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/TooltipTexts.h"

namespace
{
const juce::Colour markColour = getLookColourDarkRgb();
const juce::Colour hoveredMarkColour = getLookColourSlate();
const juce::Colour activeMarkColour = getLookColourNight();
const juce::Colour dragFillColour = getLookColourDeepSlate();
} // namespace

SnapshotsItemRenderer::SnapshotsItemRenderer (CtvrJCantorelPageableListBox* l, CtvrJSnapshotManager* sm,
                                              juce::UndoManager* um, CtvrJAudioClipboard* cb, CtvrJMixerManager* mm,
                                              CtvrJCantorelSelectionCopier* copier, CtvrJHarmonizationManager* hm)
    : list (l), snapshotManager (sm), undoManager (um), clipboard (cb), mixerManager (mm),
      selectionCopier (copier), harmonizationManager (hm)
{
}

// The add row is always the last item: with 4 items it is index 3.
bool SnapshotsItemRenderer::isAddRow (int index) const
{
    return index == list->getNumItems() - 1;
}

// The position is in the row component's own coordinates, so the mark is the rightmost markWidth
// pixels: for a row 200 wide, x from 185 on.
bool SnapshotsItemRenderer::isOnMark (const juce::MouseEvent& e)
{
    const auto* row = e.eventComponent;
    return row != nullptr && e.position.x >= (float) (row->getWidth() - markWidth);
}

// Only snapshot rows can be renamed; row 0 and the add row cannot.
bool SnapshotsItemRenderer::canEditItem (int index)
{
    return index >= 1 && index < list->getNumItems() - 1;
}

// Row 0 can be selected to load the arrangement, but the add row cannot be selected.
bool SnapshotsItemRenderer::canSelectItem (int index)
{
    return index < list->getNumItems() - 1;
}

void SnapshotsItemRenderer::itemMouseMove (const juce::MouseEvent& e, int index)
{
    if (index < 0 || index >= list->getNumItems())
    {
        // Outside the list, clear the hover so no mark stays highlighted.
        hoveredMark = -1;
        return;
    }

    juce::String text;
    if (isAddRow (index))
    {
        text = tipCreateSnapshot;
        hoveredMark = index;
    }
    else if (index >= 1 && isOnMark (e))
    {
        text = tipDeleteSnapshot;
        hoveredMark = index;
    }
    else
    {
        text = index == 0 ? tipLoadMainArrangement : tipLoadSnapshot;
        hoveredMark = -1;
    }

    CtvrJContextInfo::showInfo (list, text, 0);
}

void SnapshotsItemRenderer::itemMouseExit (const juce::MouseEvent&, int)
{
    if (auto* info = CtvrJContextInfo::findInfoComponent (list))
        info->hideInfo (list);
    hoveredMark = -1;
}

bool SnapshotsItemRenderer::itemMouseUp (const juce::MouseEvent& e, int index)
{
    // Row 0 never reacts to a click, and without an undo manager neither adding nor removing can
    // happen.
    if (index <= 0 || index >= list->getNumItems() || undoManager == nullptr)
        return false;

    if (isAddRow (index))
    {
        // Only a click: a drag that ends here makes nothing.
        if (! e.mouseWasClicked() || clipboard == nullptr)
            return false;

        // Copies the current view's selection into the clipboard first; if this leaves nothing
        // copied, no transaction is opened.
        if (selectionCopier != nullptr)
            selectionCopier->copyCurrentViewSelection (true, false);
        if (! clipboard->hasCopiedSources())
            return false;

        // Each add or remove gets its own transaction, so a single undo reverts it.
        undoManager->beginNewTransaction ("add snapshot");
        undoManager->perform (new AddSnapshotAction (snapshotManager, clipboard, mixerManager, harmonizationManager));
        return true;
    }

    if (e.mouseWasClicked() && isOnMark (e))
    {
        undoManager->beginNewTransaction ("remove snapshot");
        undoManager->perform (new RemoveSnapshotAction (snapshotManager, index, mixerManager));
        return true;
    }

    return false;
}

bool SnapshotsItemRenderer::itemMouseDrag (const juce::MouseEvent&, int index)
{
    // Any row except the add row can be dragged. Returning true claims the drag even when no
    // container is found.
    if (index < 0 || index >= list->getNumItems() - 1)
        return false;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (list))
        if (! container->isDragAndDropActive())
            container->startDragging (index, list, juce::ScaledImage (createDragImage (index)), false);
    return true;
}

juce::Image SnapshotsItemRenderer::createDragImage (int index)
{
    juce::Image image (juce::Image::ARGB, 160, 20, true);
    juce::Graphics g (image);
    g.setColour (dragFillColour);
    g.fillRoundedRectangle (0.0f, 0.0f, 160.0f, 20.0f, 4.0f);
    g.setFont (juce::Font (arialTypefaceName, 11.5f, juce::Font::plain).withExtraKerningFactor (0.05f));
    // paintItem draws the text in the current colour, so this sets the dragged row's text colour.
    g.setColour (hoveredMarkColour);
    // Painted as selected and not hovered, so the mark takes activeMarkColour unless this row is
    // the hovered mark.
    paintItem (g, { 0.0f, 0.0f, 160.0f, 20.0f }, index, list->getItemText (index), false, true);
    return image;
}

void SnapshotsItemRenderer::paintItem (juce::Graphics& g, const juce::Rectangle<float>& rowArea, int index,
                                       const juce::String& text, bool isHovered, bool isSelected)
{
    const int count = list->getNumItems();
    const int top = juce::roundToInt (rowArea.getY());
    const int height = juce::roundToInt (rowArea.getHeight());
    const int rowX = juce::roundToInt (rowArea.getX());
    const int right = juce::roundToInt (rowArea.getRight());
    const auto textJustification = juce::Justification::centredLeft;

    // The add row has no text. A snapshot row has a 20 px number column and then a 100 px name;
    // row 0 has no number and gets a 120 px name.
    if (index < count - 1)
    {
        int x = rowX + 5;
        if (index >= 1)
        {
            g.drawFittedText (juce::String (index), x, top, 20, height, textJustification, 1, 1.0f);
            x += 20;
        }
        g.drawFittedText (text, x, top, index == 0 ? 120 : 100, height, textJustification, 1, 1.0f);

        // The note name sits right-aligned in 45 px that end 20 px short of the row width, which
        // leaves room for the mark.
        if (snapshotManager != nullptr)
            if (auto* snapshot = snapshotManager->getSnapshot (index))
                if (const int note = snapshot->getMidiNote(); note >= 0)
                    g.drawFittedText (CtvrJCantorelSnapshotsKeyboard::getNoteName (note),
                                      juce::roundToInt (rowArea.getWidth()) - 65, top, 45, height,
                                      juce::Justification::centredRight, 1, 1.0f);
    }

    if (index == 0)
        return;

    // An idle row gets a dimmed mark. A hovered or selected row gets the hover colour only when
    // the pointer is over its mark, and the active colour otherwise.
    if (! isHovered && ! isSelected)
        g.setColour (markColour.darker (0.2f));
    else if (index == hoveredMark)
        g.setColour (hoveredMarkColour);
    else
        g.setColour (activeMarkColour);

    const float r = (float) right;
    const float y = (float) top;
    // An 8 px horizontal bar 11 px down draws a minus sign inside the 15 px mark area. The add row
    // also gets a vertical bar at r - 11, which turns it into a plus sign.
    g.drawLine (r - 15.0f, y + 11.0f, r - 7.0f, y + 11.0f, 3.0f);
    if (index == count - 1)
        g.drawLine (r - 11.0f, y + 7.0f, r - 11.0f, y + 15.0f, 3.0f);
}
