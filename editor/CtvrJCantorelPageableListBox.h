// The list of the small panels: a fixed number of rows per page, the pages side by side on a
// strip that slides sideways, page dots under the rows, one selected item, an optional toggle
// icon on the selected row and optional renaming in place. It owns no model: owners fill it,
// listen to it and may draw its rows through their own renderer.
//
// Owners may clear and refill the list from inside any listener, renderer or callback call;
// nothing here touches a page after such a call without checking that it still exists.
#pragma once

#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"
#include "editor/CtvrJCantorelColumnLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CtvrJCantorelPageableListBox : public juce::Component,
                                     public CtvrJCantorelColumnLayout::PageableListColumn
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void listSelectionChanged (CtvrJCantorelPageableListBox*) = 0;
        virtual void listToggleChanged (CtvrJCantorelPageableListBox*) {}
    };

    class ItemRenderer
    {
    public:
        virtual ~ItemRenderer() = default;
        virtual void paintItem (juce::Graphics&, const juce::Rectangle<float>& rowArea, int index,
                                const juce::String& text, bool isHovered, bool isSelected) = 0;
        virtual void itemMouseMove (const juce::MouseEvent&, int index) = 0;
        virtual void itemMouseExit (const juce::MouseEvent&, int index) = 0;
        // True when the renderer handled the click itself.
        virtual bool itemMouseUp (const juce::MouseEvent&, int index) = 0;
        virtual bool itemMouseDrag (const juce::MouseEvent&, int index) = 0;
        virtual bool canEditItem (int index) = 0;
        virtual bool canSelectItem (int index) = 0;
    };

    // Draws the item's text; every existing item may be selected and renamed.
    class DefaultItemRenderer : public ItemRenderer
    {
    public:
        explicit DefaultItemRenderer (CtvrJCantorelPageableListBox* list);
        void paintItem (juce::Graphics&, const juce::Rectangle<float>& rowArea, int index,
                        const juce::String& text, bool isHovered, bool isSelected) override;
        void itemMouseMove (const juce::MouseEvent&, int) override {}
        void itemMouseExit (const juce::MouseEvent&, int) override {}
        bool itemMouseUp (const juce::MouseEvent&, int) override { return false; }
        bool itemMouseDrag (const juce::MouseEvent&, int) override { return false; }
        bool canEditItem (int index) override;
        bool canSelectItem (int index) override;

    private:
        CtvrJCantorelPageableListBox* list;
    };

    class ItemEditorCallback
    {
    public:
        virtual ~ItemEditorCallback() = default;
        virtual void itemTextEdited (int index, const juce::String& newText) = 0;
    };

    class ToggleIconLook
    {
    public:
        virtual ~ToggleIconLook() = default;
        virtual void drawIcon (juce::Graphics&, const juce::Rectangle<int>& area, CtvrJCantorelPageableListBox&,
                               bool isMouseOver) = 0;
        virtual juce::String getTooltip() { return {}; }
    };

    // The in-place rename field. It runs in a non-blocking modal state: edit() returns at once,
    // and whenDone runs once the field has closed and the focus has gone back.
    class ItemEditor : public juce::TextEditor::Listener
    {
    public:
        ItemEditor (CtvrJCantorelPageableListBox* list, ItemEditorCallback* callback);
        ~ItemEditor() override;

        // screenArea is in screen coordinates.
        void edit (juce::Rectangle<int> screenArea, const juce::String& text, std::function<void()> whenDone);
        bool isEditing() const noexcept { return editing; }
        tvrControllableToolbox::TextEditorDesktopOverlay::TextEditorModal& getTextField() noexcept { return editor; }

        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;

    private:
        void finish (bool confirmed);

        CtvrJCantorelPageableListBox* list;
        ItemEditorCallback* callback;
        tvrControllableToolbox::TextEditorDesktopOverlay::TextEditorModal editor { "editor" };
        juce::Component::SafePointer<juce::Component> previousFocus, previousTopLevel;
        std::function<void()> whenDone;
        bool editing = false;
        int editCount = 0;

        JUCE_DECLARE_NON_COPYABLE (ItemEditor)
    };

    class PageComponent : public juce::Component
    {
    public:
        PageComponent (CtvrJCantorelPageableListBox& owner, int pageIndex);

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        int getPageIndex() const noexcept { return pageIndex; }
        int getHoveredRow() const noexcept { return hoveredRow; }
        juce::Rectangle<int> getIconArea() const noexcept { return iconArea; }

        // The item index under a y position on this page (the page's row plus the rows before it);
        // -1 outside the page's rows.
        int itemIndexAt (float y) const;

    private:
        friend class CtvrJCantorelPageableListBox;

        CtvrJCantorelPageableListBox& owner;
        int pageIndex;
        int hoveredRow = -1;
        juce::Rectangle<int> iconArea;
        bool iconHovered = false;

        JUCE_DECLARE_NON_COPYABLE (PageComponent)
    };

    class PageContainer : public juce::Component
    {
    public:
        explicit PageContainer (CtvrJCantorelPageableListBox& owner);

        void addPage();
        void removeAllPages();
        int getNumPages() const noexcept { return pages.size(); }
        PageComponent* getPage (int index) const noexcept { return pages[index]; }
        void layoutPages();
        void resized() override { layoutPages(); }

    private:
        CtvrJCantorelPageableListBox& owner;
        juce::OwnedArray<PageComponent> pages;

        JUCE_DECLARE_NON_COPYABLE (PageContainer)
    };

    CtvrJCantorelPageableListBox();
    ~CtvrJCantorelPageableListBox() override;

    // When false the list ignores the mouse, shows no page dots and opens no editor; it still
    // paints the selection its owner sets.
    bool interactive = true;

    void addItem (const juce::String& text, int id);
    void clear();

    int getNumItems() const noexcept { return items.size(); }
    juce::String getItemText (int index) const;
    int getItemId (int index) const { return itemIds[index]; }

    int getSelectedIndex() const noexcept { return selectedIndex; }
    void setSelectedIndex (int index, bool notify);

    bool getToggleState() const noexcept { return toggleState; }
    void setToggleState (bool state, bool notify);

    void addListener (Listener*);
    void removeListener (Listener*);

    // Both take ownership and delete the object they replace.
    void setItemRenderer (ItemRenderer*);
    void setToggleIconLook (ToggleIconLook*);
    // Renaming by double click is possible from the first call on.
    void setItemEditorCallback (ItemEditorCallback*);

    ItemRenderer* getItemRenderer() const noexcept { return itemRenderer.get(); }
    ToggleIconLook* getToggleIconLook() const noexcept { return toggleIconLook.get(); }
    ItemEditor* getItemEditor() const noexcept { return itemEditor.get(); }

    static int getPageIndicatorHeight() noexcept { return CtvrJCantorelColumnLayout::pageIndicatorHeight; }

    int getItemsPerPage() const noexcept { return itemsPerPage; }
    int getCurrentPage() const noexcept { return currentPage; }
    int getNumPages() const noexcept { return pageContainer.getNumPages(); }
    int getHoveredDot() const noexcept { return hoveredDot; }
    bool isNotEditing() const noexcept { return notEditing; }
    const juce::Array<juce::Rectangle<int>>& getDotAreas() const noexcept { return dotAreas; }
    PageContainer& getPageContainer() noexcept { return pageContainer; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    // The rows, without the page-dot strip.
    juce::Rectangle<int> getListArea() const;
    // Where the strip belongs for the current page.
    juce::Rectangle<int> getStripBounds() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void slideToCurrentPage();
    void moveToCurrentPage();
    int dotAt (juce::Point<int> position) const;
    void callSelectionListeners();
    void callToggleListeners();
    void startEditing (PageComponent& page, int index);

    bool notEditing = true;
    juce::StringArray items;
    juce::Array<int> itemIds;
    int selectedIndex = -1;
    int itemsPerPage = 7;
    int currentPage = 0;
    std::unique_ptr<ToggleIconLook> toggleIconLook;
    bool toggleState = false;
    PageContainer pageContainer { *this };
    juce::ComponentAnimator animator;
    int hoveredDot = -1;
    juce::Array<juce::Rectangle<int>> dotAreas;
    juce::Array<Listener*> listeners;
    std::unique_ptr<ItemRenderer> itemRenderer;
    std::unique_ptr<ItemEditor> itemEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelPageableListBox)
};
