// A panel laid over the whole editor: it dims what lies beneath, shows a centred 600 x 400 box
// with a title and a column of items, and a button in the box's lower right corner that closes
// it. Overlays are built once and shown and hidden as needed.
//
// The button sits below the items' running y, which includes the 5-px gap after the last item,
// so an overflowing column keeps the same spacing above the button as between its items.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelOverlayHost;

class CtvrJCantorelOverlay : public juce::Component,
                             public juce::ComponentListener,
                             public juce::Button::Listener
{
public:
    // The overlays' button: two embedded bitmaps with the caption rendered into them.
    class StyledButton : public juce::ImageButton
    {
    public:
        static constexpr int stretchKeep = 60;

        // A width above the bitmaps' own stretches them sideways; 0 keeps them.
        explicit StyledButton (const juce::String& text, int width = 0);

        // Only the bitmap's rectangle, centred in the button, takes clicks.
        bool hitTest (int x, int y) override;

        const juce::Image& getNormalBitmap() const noexcept { return normalBitmap; }
        const juce::Image& getHighlightBitmap() const noexcept { return highlightBitmap; }

        // The source bitmaps, loaded once through the image cache.
        static juce::Image loadNormalBitmap();
        static juce::Image loadHighlightBitmap();
        // Keeps the left 60 and the right min(width - 60, 60) columns and repeats column 60
        // across the gap; a source at least that wide comes back unchanged.
        static juce::Image stretchBitmap (const juce::Image& source, int width);

    private:
        juce::Image normalBitmap, highlightBitmap;
    };

    static constexpr int itemGap = 5;
    static constexpr int titleHeight = 40;

    explicit CtvrJCantorelOverlay (const juce::String& buttonText);
    ~CtvrJCantorelOverlay() override;

    void setTitle (const juce::String&);
    // Takes ownership. An item that is a ComponentListener learns when the overlay is shown,
    // hidden or resized.
    void addItem (juce::Component* item, int height);
    juce::Label* addTextItem (const juce::String& text, int height);
    juce::Label* addHeading (const juce::String& text);
    void setSingleText (const juce::String& text, int height);

    // Shown over the interface component that contains the given component; nothing happens
    // when none does.
    virtual void show (juce::Component* anyComponentInsideEditor);
    virtual void hide();

    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    StyledButton& getButton() noexcept { return button; }
    int getNumItems() const noexcept { return items.size(); }
    juce::Component* getItem (int index) const noexcept { return items[index]; }
    juce::Component* getEditorComponent() const noexcept { return editorComponent; }
    CtvrJCantorelOverlayHost* getOverlayHost() const noexcept { return host; }
    juce::Rectangle<int> getBoxBounds() const;

    static void styleAsHeading (juce::Label&);

protected:
    void detachEditor();

    juce::Component* editorComponent = nullptr;
    CtvrJCantorelOverlayHost* host = nullptr;
    const int boxWidth = 600;
    const int boxHeight = 400;
    juce::Label titleLabel;
    juce::OwnedArray<juce::Component> items;
    StyledButton button;

private:
    void removeAllItems();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelOverlay)
};
