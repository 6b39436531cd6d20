/*
 * Implements a paged list of strings with ids, split into pages of itemsPerPage rows. Each page is
 * a PageComponent, and the pages lie side by side in one PageContainer strip that slides sideways
 * so only the current page shows. Dots below the pages change page on hover or click, and leaving
 * the list returns to the selected item's page. Mouse events on a page go first to the replaceable
 * ItemRenderer, which can also refuse selection or editing. A double-click opens ItemEditor, a
 * modal text field on the desktop whose confirmed text goes to an ItemEditorCallback; notEditing
 * blocks paging while it is open, and listeners hear selection and toggle changes.
 */
#include "editor/CtvrJCantorelPageableListBox.h"

#include "resources/CtvrJContextInfo.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

namespace
{
// Read once at static initialisation, so these colours are fixed for the program's run.
const juce::Colour boxColour = getLookColourSlate();
const juce::Colour darkColour = getLookColourDeepSlate();
const juce::Colour hoverColour = getLookColourMidSlate();
const juce::Colour lineColour = getLookColourNight();

constexpr int slideMilliseconds = 300;
} // namespace

//==============================================================================
CtvrJCantorelPageableListBox::DefaultItemRenderer::DefaultItemRenderer (CtvrJCantorelPageableListBox* listToUse)
    : list (listToUse)
{
}

void CtvrJCantorelPageableListBox::DefaultItemRenderer::paintItem (juce::Graphics& g, const juce::Rectangle<float>& row,
                                                                   int, const juce::String& text, bool, bool)
{
    // Text starts 7 px in from the row's left and sits on a baseline 7 px above its bottom, in the
    // colour the page set before calling.
    g.drawSingleLineText (text, juce::roundToInt (row.getX() + 7.0f), juce::roundToInt (row.getBottom() - 7.0f),
                          juce::Justification::left);
}

// A row past the last item is empty: selecting or renaming it would hand owners an index they
// never added (a scale list would pick a 14th scale).
bool CtvrJCantorelPageableListBox::DefaultItemRenderer::canEditItem (int index)
{
    return index >= 0 && index < list->getNumItems();
}

bool CtvrJCantorelPageableListBox::DefaultItemRenderer::canSelectItem (int index)
{
    return index < list->getNumItems();
}

//==============================================================================
CtvrJCantorelPageableListBox::ItemEditor::ItemEditor (CtvrJCantorelPageableListBox* listToUse, ItemEditorCallback* callbackToUse)
    : list (listToUse), callback (callbackToUse)
{
    // Colours are inverted against the rows: dark background and box-colour text, selection in box
    // colour with dark text, and every outline and shadow transparent.
    editor.setColour (juce::TextEditor::backgroundColourId, darkColour);
    editor.setColour (juce::TextEditor::textColourId, boxColour);
    editor.setColour (juce::TextEditor::highlightColourId, boxColour);
    editor.setColour (juce::TextEditor::highlightedTextColourId, darkColour);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor.setFont (getArialFont (10));
    editor.addListener (this);
}

CtvrJCantorelPageableListBox::ItemEditor::~ItemEditor()
{
    editor.removeListener (this);
    // Closing quietly: whoever deletes an open editor is going away or replacing it.
    editing = false;
    // editing is already false here, so the modal callback, which checks it, does not run finish
    // on an editor being destroyed.
    if (editor.isCurrentlyModal (false))
        editor.exitModalState (0);
    if (editor.isOnDesktop())
        editor.removeFromDesktop();
}

void CtvrJCantorelPageableListBox::ItemEditor::edit (juce::Rectangle<int> screenArea, const juce::String& text,
                                                     std::function<void()> done)
{
    // A second edit while one is open is ignored, along with its done callback.
    if (editing)
        return;

    // The focused component and its window are noted so finish can give focus back to them.
    previousFocus = juce::Component::getCurrentlyFocusedComponent();
    previousTopLevel = previousFocus != nullptr ? previousFocus->getTopLevelComponent() : nullptr;
    whenDone = std::move (done);

    editor.setWantsKeyboardFocus (true);
    editor.setAlwaysOnTop (true);
    editor.setBounds (screenArea);
    editor.setText (text, true);
    editor.selectAll();
    editor.setVisible (true);
    editing = true;
    // Each edit gets a number; a modal callback from an earlier edit that arrives after a newer
    // one started sees a different editCount and does nothing.
    const int thisEdit = ++editCount;
    editor.grabKeyboardFocus();
    // The field becomes its own temporary desktop window, which is why screenArea is in screen
    // coordinates.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);

    juce::Component::SafePointer<juce::Component> field (&editor);
    // Someone else ending the modal state (a host closing its windows) closes the edit quietly.
    editor.enterModalState (false, juce::ModalCallbackFunction::create ([this, field, thisEdit] (int) {
                                // field points at the editor member, so its being null means this
                                // ItemEditor itself was deleted and this is not touched.
                                if (field != nullptr && editing && thisEdit == editCount)
                                    finish (false);
                            }),
                            false);
    // Focus is asked for again now that the field is on the desktop and modal.
    editor.grabKeyboardFocus();
}

void CtvrJCantorelPageableListBox::ItemEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    finish (true);
}

void CtvrJCantorelPageableListBox::ItemEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    finish (false);
}

void CtvrJCantorelPageableListBox::ItemEditor::textEditorFocusLost (juce::TextEditor&)
{
    // The loss arrives as a posted message: a field that has the focus again by then is still
    // being edited.
    if (editor.hasKeyboardFocus (true))
        return;
    finish (false);
}

void CtvrJCantorelPageableListBox::ItemEditor::finish (bool confirmed)
{
    if (! editing)
        return;
    // Set before any other step, so a focus loss or modal callback set off by the steps below
    // returns at once.
    editing = false;

    juce::Component::SafePointer<juce::Component> field (&editor);
    // The text goes to the list's selected index at confirmation, not to the row that was
    // double-clicked; with no selection (-1) nothing is sent.
    const int index = list->getSelectedIndex();
    if (confirmed && callback != nullptr && index >= 0)
        callback->itemTextEdited (index, editor.getText());
    // The callback may have replaced this editor.
    if (field == nullptr)
        return;

    // The modal callback this ends finds editing false and does nothing.
    if (editor.isCurrentlyModal (false))
        editor.exitModalState (0);
    editor.removeFromDesktop();
    editor.setVisible (false);

    // The window that had focus before the edit comes back to the front, then its focused
    // component takes focus again.
    if (previousTopLevel != nullptr)
        previousTopLevel->toFront (true);
    if (previousFocus != nullptr)
        previousFocus->grabKeyboardFocus();

    // whenDone is moved out and cleared before the call, so a done that starts a new edit keeps
    // the whenDone that edit stores.
    auto done = std::move (whenDone);
    whenDone = nullptr;
    if (done)
        done();
}

//==============================================================================
CtvrJCantorelPageableListBox::PageComponent::PageComponent (CtvrJCantorelPageableListBox& ownerList, int index)
    : owner (ownerList), pageIndex (index)
{
}

int CtvrJCantorelPageableListBox::PageComponent::itemIndexAt (float y) const
{
    // Rows are height / itemsPerPage tall: a 200-px page, 10 per page and y 45 give row 2, which
    // on page 1 is index 12. A y at or past the bottom gives -1; an index past the last item is
    // returned as it is, and callers check it.
    if (y < 0.0f || getHeight() <= 0)
        return -1;
    const int row = (int) (y / ((float) getHeight() / (float) owner.itemsPerPage));
    if (row >= owner.itemsPerPage)
        return -1;
    return row + owner.itemsPerPage * pageIndex;
}

void CtvrJCantorelPageableListBox::PageComponent::paint (juce::Graphics& g)
{
    g.setFont (getArialFont (10));
    const int perPage = owner.itemsPerPage;
    // One pixel is held back from the height, so a 201-px page with 10 rows gives 20-px rows;
    // rounding tops and bottoms lets neighbouring rows share edges.
    const float rowHeight = (float) (getHeight() - 1) / (float) perPage;
    const int width = getWidth();

    // Only where the icon is drawn now: a click where it was on another page is a row click.
    iconArea = {};

    for (int r = 0; r < perPage; ++r)
    {
        const int index = r + perPage * pageIndex;
        // Rows past the last item get no fill, separator or text.
        if (index >= owner.items.size())
            break;

        const int top = juce::roundToInt ((float) r * rowHeight);
        const int bottom = juce::roundToInt ((float) (r + 1) * rowHeight);
        const juce::Rectangle<float> row (0.0f, (float) top, (float) width, (float) (bottom - top));
        const bool isHovered = index == hoveredRow;
        const bool isSelected = index == owner.selectedIndex;

        if (isHovered || isSelected)
        {
            // The half-pixel shift puts the 1-px outline on pixel centres.
            const auto shifted = row.translated (0.5f, 0.5f);
            g.setColour (isSelected ? darkColour : hoverColour);
            g.fillRoundedRectangle (shifted, 4.0f);
            g.setColour (lineColour);
            g.drawRoundedRectangle (shifted, 4.0f, 1.0f);

            if (isSelected && owner.toggleIconLook != nullptr)
            {
                // A 16 x 16 square 3 px below the row top, its right edge 3 px in from the page's
                // right.
                iconArea = { width - 19, top + 3, 16, 16 };
                owner.toggleIconLook->drawIcon (g, iconArea, owner, iconHovered);
            }
        }

        if (r != perPage - 1)
        {
            g.setColour (lineColour);
            g.drawHorizontalLine (bottom, 0.0f, (float) width);
        }

        // Set before the renderer runs, so its text is white on highlighted rows and dark
        // elsewhere.
        g.setColour (isHovered || isSelected ? juce::Colours::white : darkColour);
        owner.itemRenderer->paintItem (g, row, index, owner.items[index], isHovered, isSelected);
    }

    g.setColour (darkColour);
    g.drawVerticalLine (0, 2.5f, (float) getHeight() - 2.5f);
}

void CtvrJCantorelPageableListBox::PageComponent::mouseEnter (const juce::MouseEvent&)
{
    if (! owner.interactive)
        return;
    // Entering a page, including one sliding into view, makes it the current page.
    owner.currentPage = pageIndex;
    owner.slideToCurrentPage();
    owner.repaint();
}

void CtvrJCantorelPageableListBox::PageComponent::mouseMove (const juce::MouseEvent& e)
{
    if (! owner.interactive || ! owner.notEditing)
        return;

    hoveredRow = itemIndexAt (e.position.y);
    iconHovered = iconArea.contains (e.getPosition());
    if (owner.toggleIconLook != nullptr && iconHovered)
    {
        const auto tip = owner.toggleIconLook->getTooltip();
        if (tip.isNotEmpty())
            CtvrJContextInfo::showInfo (&owner, tip, 1000);
    }

    // The renderer may rebuild the list and delete this page; repaint only if the page survives.
    juce::Component::SafePointer<PageComponent> self (this);
    owner.itemRenderer->itemMouseMove (e, hoveredRow);
    if (self != nullptr)
        repaint();
}

void CtvrJCantorelPageableListBox::PageComponent::mouseExit (const juce::MouseEvent& e)
{
    if (! owner.interactive || ! owner.notEditing)
        return;

    hoveredRow = -1;
    // Read before the renderer runs: it may refill the list and take this page away.
    const bool leftUpOrSideways = e.getScreenY() < getScreenBounds().getBottom();
    // The list is held by a local reference because owner is a member of this page, which the
    // renderer may delete.
    auto& list = owner;
    juce::Component::SafePointer<PageComponent> self (this);
    list.itemRenderer->itemMouseExit (e, -1);

    // Down onto the dots keeps the page the mouse came from.
    if (leftUpOrSideways)
    {
        // With no selection, -1 / itemsPerPage truncates to 0, so page 0 is shown.
        list.currentPage = list.selectedIndex / list.itemsPerPage;
        list.slideToCurrentPage();
    }
    if (self != nullptr)
        repaint();
    list.repaint();
}

void CtvrJCantorelPageableListBox::PageComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! owner.interactive)
        return;
    const int index = itemIndexAt (e.position.y);
    // Renaming needs an editor callback set, a double-click and a row the renderer lets be edited.
    if (owner.itemEditor == nullptr)
        return;
    if (e.getNumberOfClicks() != 2 || ! owner.itemRenderer->canEditItem (index))
        return;
    owner.startEditing (*this, index);
}

void CtvrJCantorelPageableListBox::PageComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Drags reach the renderer even when the list is not interactive, but only over rows that hold
    // items.
    const int index = itemIndexAt (e.position.y);
    if (juce::isPositiveAndBelow (index, owner.items.size()))
        owner.itemRenderer->itemMouseDrag (e, index);
}

void CtvrJCantorelPageableListBox::PageComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! owner.interactive)
        return;

    const int index = itemIndexAt (e.position.y);
    auto& list = owner;
    juce::Component::SafePointer<PageComponent> self (this);
    const bool handled = list.itemRenderer->itemMouseUp (e, index);
    // The renderer sees every release first; stop if it handled the release, if it deleted this
    // page, or if the release ends a drag.
    if (self == nullptr || handled || ! e.mouseWasClicked())
        return;

    // A release just outside the rows (still a click) names no row: owners must never be
    // told of a selection of -1.
    if (iconArea.contains (e.getPosition()))
        list.setToggleState (! list.toggleState, true);
    else if (juce::isPositiveAndBelow (index, list.items.size()) && list.itemRenderer->canSelectItem (index))
        list.setSelectedIndex (index, true);
}

//==============================================================================
CtvrJCantorelPageableListBox::PageContainer::PageContainer (CtvrJCantorelPageableListBox& ownerList) : owner (ownerList)
{
}

void CtvrJCantorelPageableListBox::PageContainer::addPage()
{
    // Each new page takes the next index, which decides which items it shows.
    auto* page = pages.add (new PageComponent (owner, pages.size()));
    addAndMakeVisible (page);
    layoutPages();
}

void CtvrJCantorelPageableListBox::PageContainer::removeAllPages()
{
    // Pages leave the component tree before the list of them is cleared.
    removeAllChildren();
    pages.clear();
}

void CtvrJCantorelPageableListBox::PageContainer::layoutPages()
{
    if (pages.isEmpty())
        return;
    // Pages get equal integer widths; the strip is sized to numPages list widths, so each page is
    // one list wide.
    const int pageWidth = getWidth() / pages.size();
    for (int i = 0; i < pages.size(); ++i)
        pages.getUnchecked (i)->setBounds (i * pageWidth, 0, pageWidth, getHeight());
}

//==============================================================================
CtvrJCantorelPageableListBox::CtvrJCantorelPageableListBox()
    : itemRenderer (std::make_unique<DefaultItemRenderer> (this))
{
    addAndMakeVisible (pageContainer);
}

CtvrJCantorelPageableListBox::~CtvrJCantorelPageableListBox()
{
    // The rename editor closes first, without calling back, while renderer and pages still exist;
    // animations stop before the pages are removed.
    itemEditor.reset();
    itemRenderer.reset();
    toggleIconLook.reset();
    animator.cancelAllAnimations (false);
    pageContainer.removeAllPages();
}

void CtvrJCantorelPageableListBox::addItem (const juce::String& text, int id)
{
    // A page is added before the first item and before each item that starts a new page: with 10
    // per page, before items 0 and 10. resized then widens the strip and adds a dot.
    if (items.size() % itemsPerPage == 0)
    {
        pageContainer.addPage();
        resized();
    }
    items.add (text);
    itemIds.add (id);
    repaint();
}

void CtvrJCantorelPageableListBox::clear()
{
    items.clear();
    itemIds.clear();
    dotAreas.clear();
    pageContainer.removeAllPages();
    // The selection goes back to -1 without telling listeners.
    selectedIndex = -1;
    repaint();
}

juce::String CtvrJCantorelPageableListBox::getItemText (int index) const
{
    return juce::isPositiveAndBelow (index, items.size()) ? items[index] : juce::String();
}

void CtvrJCantorelPageableListBox::setSelectedIndex (int index, bool notify)
{
    selectedIndex = index;
    // Listeners hear first; the strip then jumps to the index's page without sliding, and -1 gives
    // page 0.
    if (notify)
        callSelectionListeners();
    currentPage = index / itemsPerPage;
    moveToCurrentPage();
    repaint();
}

void CtvrJCantorelPageableListBox::setToggleState (bool state, bool notify)
{
    toggleState = state;
    if (notify)
        callToggleListeners();
    repaint();
}

// Last registered first; a listener that goes away during the calls is skipped, none is called twice.
void CtvrJCantorelPageableListBox::callSelectionListeners()
{
    const auto snapshot = listeners;
    for (int i = snapshot.size(); --i >= 0;)
        if (listeners.contains (snapshot.getUnchecked (i)))
            snapshot.getUnchecked (i)->listSelectionChanged (this);
}

void CtvrJCantorelPageableListBox::callToggleListeners()
{
    const auto snapshot = listeners;
    for (int i = snapshot.size(); --i >= 0;)
        if (listeners.contains (snapshot.getUnchecked (i)))
            snapshot.getUnchecked (i)->listToggleChanged (this);
}

void CtvrJCantorelPageableListBox::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CtvrJCantorelPageableListBox::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void CtvrJCantorelPageableListBox::setItemRenderer (ItemRenderer* renderer)
{
    // Passing in the renderer already held is ignored, since reset would delete the very object it
    // keeps.
    if (renderer == itemRenderer.get())
        return;
    itemRenderer.reset (renderer);
}

void CtvrJCantorelPageableListBox::setToggleIconLook (ToggleIconLook* look)
{
    // Same guard as for the renderer, but the list repaints either way.
    if (look != toggleIconLook.get())
        toggleIconLook.reset (look);
    repaint();
}

void CtvrJCantorelPageableListBox::setItemEditorCallback (ItemEditorCallback* callback)
{
    // Each call builds a new editor and deletes the old one, which closes any open rename without
    // calling back.
    itemEditor = std::make_unique<ItemEditor> (this, callback);
    // A rename still open went with the replaced editor (also when its own callback replaced it).
    notEditing = true;
}

juce::Rectangle<int> CtvrJCantorelPageableListBox::getListArea() const
{
    return getLocalBounds().withTrimmedBottom (getPageIndicatorHeight());
}

juce::Rectangle<int> CtvrJCantorelPageableListBox::getStripBounds() const
{
    const int width = getWidth();
    // Width 200 with three pages and page 1 current gives x -200 and width 600, so page 1 lies at
    // the list's x 0.
    return { -currentPage * width, 0, pageContainer.getNumPages() * width, getHeight() - getPageIndicatorHeight() };
}

void CtvrJCantorelPageableListBox::resized()
{
    pageContainer.setBounds (getStripBounds());

    dotAreas.clearQuick();
    const int n = pageContainer.getNumPages();
    // Dots are 12 px at a 16-px pitch, so n dots span n*16 - 4. With width 200 and three dots, x0
    // is 78 and the dots sit at 78, 94 and 110, leaving 78 px on either side.
    const int x0 = (getWidth() - n * 16 + 4) / 2;
    for (int i = 0; i < n; ++i)
        dotAreas.add ({ x0 + 16 * i, getHeight() - 19, 12, 12 });
}

void CtvrJCantorelPageableListBox::paint (juce::Graphics& g)
{
    const auto area = getListArea();
    fillBoxBackground (g, area);
    // Dots appear only when there is more than one page and the list is interactive.
    if (dotAreas.size() > 1 && interactive)
        drawPageDots (g, dotAreas, currentPage, hoveredDot);
    drawBoxOutline (g, area);
}

int CtvrJCantorelPageableListBox::dotAt (juce::Point<int> position) const
{
    for (int i = 0; i < dotAreas.size(); ++i)
        if (dotAreas.getReference (i).contains (position))
            return i;
    return -1;
}

void CtvrJCantorelPageableListBox::mouseMove (const juce::MouseEvent& e)
{
    if (! interactive || ! notEditing)
        return;
    const int dot = dotAt (e.getPosition());
    // Hovering a dot slides to its page once; moving within the same dot does nothing more.
    if (dot >= 0 && dot != hoveredDot)
    {
        hoveredDot = dot;
        currentPage = dot;
        slideToCurrentPage();
        repaint();
    }
}

void CtvrJCantorelPageableListBox::mouseDown (const juce::MouseEvent& e)
{
    if (! interactive || ! notEditing)
        return;
    const int dot = dotAt (e.getPosition());
    if (dot >= 0)
    {
        // A click sets the page without starting a slide.
        currentPage = dot;
        repaint();
    }
}

void CtvrJCantorelPageableListBox::mouseExit (const juce::MouseEvent&)
{
    if (! interactive || ! notEditing)
        return;
    hoveredDot = -1;
    // Leaving the list returns to the selected item's page, or page 0 when nothing is selected.
    currentPage = selectedIndex / itemsPerPage;
    slideToCurrentPage();
    repaint();
}

void CtvrJCantorelPageableListBox::slideToCurrentPage()
{
    // Slides the strip to currentPage's position over 300 ms at full opacity, with no proxy and
    // start and end speeds of 0.
    animator.animateComponent (&pageContainer, getStripBounds(), 1.0f, slideMilliseconds, false, 0.0, 0.0);
}

void CtvrJCantorelPageableListBox::moveToCurrentPage()
{
    // Any running slide is cancelled without jumping to its target, then the strip is placed at
    // once.
    animator.cancelAnimation (&pageContainer, false);
    pageContainer.setBounds (getStripBounds());
}

void CtvrJCantorelPageableListBox::startEditing (PageComponent& page, int index)
{
    // While a rename is open, hover and dot paging cannot move the strip under the field.
    notEditing = false;

    const int row = index - itemsPerPage * page.getPageIndex();
    const float rowHeight = (float) (page.getHeight() - 1) / (float) itemsPerPage;
    const int top = juce::roundToInt ((float) row * rowHeight);
    const int bottom = juce::roundToInt ((float) (row + 1) * rowHeight);
    // Same row geometry as paint: a 201-px page with 10 rows puts row 3 at top 60 and bottom 80.
    // The field therefore sits at y 61, 19 px high, starting at x 20 and 46 px narrower than the
    // page.
    const juce::Rectangle<int> area (20, top + 1, page.getWidth() - 46, bottom - top - 1);

    juce::Component::SafePointer<CtvrJCantorelPageableListBox> self (this);
    juce::Component::SafePointer<PageComponent> safePage (&page);
    // Offset by the list's screen position, since the strip places the current page at the list's
    // x 0. The done callback checks both pointers because the list or the page may be gone when
    // the rename ends.
    itemEditor->edit (area + getScreenPosition(), items[index], [self, safePage] {
        if (self != nullptr)
            self->notEditing = true;
        if (safePage != nullptr)
        {
            safePage->hoveredRow = -1;
            safePage->repaint();
        }
    });
}
