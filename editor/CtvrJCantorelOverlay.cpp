/*
 * Builds the full-editor overlay panel and its image button. StyledButton widens the two embedded
 * bitmaps by repeating one middle column, then draws the caption into copies of them for the
 * normal, hover and pressed images. The overlay finds its editor by walking up from any component
 * to the first CtvrJCantorelOverlayHost. It adds itself as that component's child and listens to
 * it, so it follows the editor's size and notices when the editor is deleted. Items are owned and
 * stacked below the title in the order they were added; those that are ComponentListeners stay
 * registered on the overlay until removeAllItems.
 */
#include "editor/CtvrJCantorelOverlay.h"

#include "editor/CtvrJCantorelOverlayHost.h"
#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"

#include <cstring>

namespace
{
// Draws on a copy, so the cached embedded bitmap stays without a caption; the text is fitted on
// one line at full horizontal scale and centred over the whole image.
juce::Image withCaption (const juce::Image& bitmap, const juce::String& text)
{
    auto image = bitmap.createCopy();
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (getArialBoldFont (13));
    g.drawFittedText (text, image.getBounds(), juce::Justification::centred, 1, 1.0f);
    return image;
}
} // namespace

//==============================================================================
juce::Image CtvrJCantorelOverlay::StyledButton::loadNormalBitmap() { return getCachedEmbeddedPicture ("overlay-button-normal.svg"); }
juce::Image CtvrJCantorelOverlay::StyledButton::loadHighlightBitmap() { return getCachedEmbeddedPicture ("overlay-button-highlight.svg"); }

juce::Image CtvrJCantorelOverlay::StyledButton::stretchBitmap (const juce::Image& source, int width)
{
    // Example: a 100-px source asked for 200 keeps columns 0–59, copies source columns 40–99 to
    // 140–199 and fills 60–139 with source column 60.
    if (width <= 0 || source.isNull() || source.getWidth() >= width)
        return source;

    const int h = source.getHeight();
    const int keep = juce::jmin (stretchKeep, source.getWidth());
    const int right = juce::jmin (width - stretchKeep, stretchKeep, source.getWidth());
    // Both bitmaps are ARGB, so each memcpy moves the same number of bytes in the same pixel
    // layout on both sides.
    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    juce::Image result (juce::Image::ARGB, width, h, true);
    const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
    // Raw pixel copies: a colour round trip would change premultiplied values.
    auto copy = [&] (int toX, int fromX, int y)
    { std::memcpy (to.getPixelPointer (toX, y), from.getPixelPointer (fromX, y), (size_t) from.pixelStride); };
    // Clamped to the last column, so a source narrower than 61 px still repeats a column it has.
    const int column = juce::jmin (stretchKeep, source.getWidth() - 1);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < keep; ++x)
            copy (x, x, y);
        for (int x = 0; x < right; ++x)
            copy (width - right + x, source.getWidth() - right + x, y);
        // Fills only the columns between the kept edges; an 80-px source widened to 100 gives keep
        // 60 and right 40, which meet, so this loop copies nothing.
        for (int x = keep; x < width - right; ++x)
            copy (x, column, y);
    }
    return result;
}

CtvrJCantorelOverlay::StyledButton::StyledButton (const juce::String& text, int width)
    : juce::ImageButton (text),
      normalBitmap (stretchBitmap (loadNormalBitmap(), width)),
      highlightBitmap (stretchBitmap (loadHighlightBitmap(), width))
{
    const auto normal = withCaption (normalBitmap, text);
    const auto highlight = withCaption (highlightBitmap, text);
    // Resize the button to the image, don't rescale on later resizes, keep proportions. Hover
    // shows the highlight, pressed shows the highlight under a 20% black overlay. Alpha threshold
    // is 0.
    setImages (true, false, true,
               normal, 1.0f, juce::Colours::transparentBlack,
               highlight, 1.0f, juce::Colours::transparentBlack,
               highlight, 1.0f, juce::Colours::black.withAlpha (0.2f),
               0.0f);
}

bool CtvrJCantorelOverlay::StyledButton::hitTest (int x, int y)
{
    // Centred as the image button draws its image.
    const juce::Rectangle<int> area ((getWidth() - normalBitmap.getWidth()) / 2, (getHeight() - normalBitmap.getHeight()) / 2,
                                     normalBitmap.getWidth(), normalBitmap.getHeight());
    return area.contains (x, y);
}

//==============================================================================
void CtvrJCantorelOverlay::styleAsHeading (juce::Label& label)
{
    label.setFont (getQuicksandFont (28));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

CtvrJCantorelOverlay::CtvrJCantorelOverlay (const juce::String& buttonText) : button (buttonText)
{
    styleAsHeading (titleLabel);
    addAndMakeVisible (titleLabel);
    button.addListener (this);
    addAndMakeVisible (button);
}

// Detaches from the editor first, so the editor drops its listener entry and child link for this
// overlay; items are unregistered and deleted last.
CtvrJCantorelOverlay::~CtvrJCantorelOverlay()
{
    detachEditor();
    button.removeListener (this);
    removeAllItems();
}

void CtvrJCantorelOverlay::setTitle (const juce::String& text)
{
    titleLabel.setText (text, juce::dontSendNotification);
}

void CtvrJCantorelOverlay::addItem (juce::Component* item, int height)
{
    if (item == nullptr)
        return;
    // Every item is as wide as the box; its height is the caller's and stays fixed, since resized
    // only moves items.
    item->setSize (boxWidth, height);
    items.add (item);
    addAndMakeVisible (item);
    if (auto* listener = dynamic_cast<juce::ComponentListener*> (item))
        addComponentListener (listener);
}

juce::Label* CtvrJCantorelOverlay::addTextItem (const juce::String& text, int height)
{
    auto* label = new juce::Label ({}, text);
    label->setFont (getArialFont (14));
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setJustificationType (juce::Justification::topLeft);
    label->setMinimumHorizontalScale (1.0f);
    addItem (label, height);
    return label;
}

juce::Label* CtvrJCantorelOverlay::addHeading (const juce::String& text)
{
    auto* label = addTextItem (text, titleHeight);
    styleAsHeading (*label);
    return label;
}

void CtvrJCantorelOverlay::setSingleText (const juce::String& text, int height)
{
    // Replaces the whole column, then lays it out at once, because adding an item does not run
    // resized.
    removeAllItems();
    addTextItem (text, height);
    resized();
}

void CtvrJCantorelOverlay::removeAllItems()
{
    // Items listening to the overlay stop before they go, so no callback reaches a dead one.
    for (auto* item : items)
        if (auto* listener = dynamic_cast<juce::ComponentListener*> (item))
            removeComponentListener (listener);
    items.clear (true);
}

void CtvrJCantorelOverlay::show (juce::Component* anyComponentInsideEditor)
{
    // Takes the nearest ancestor implementing the host interface, starting with the given
    // component itself; the overlay is refused so it never becomes its own parent.
    juce::Component* found = nullptr;
    CtvrJCantorelOverlayHost* foundHost = nullptr;
    for (auto* c = anyComponentInsideEditor; c != nullptr; c = c->getParentComponent())
        if ((foundHost = dynamic_cast<CtvrJCantorelOverlayHost*> (c)) != nullptr)
        {
            found = c;
            break;
        }
    if (found == nullptr || found == this)
        return;

    // Moving to another editor first drops the old editor's listener and child link; showing again
    // over the same editor skips this.
    if (editorComponent != nullptr && editorComponent != found)
        detachEditor();

    editorComponent = found;
    host = foundHost;
    setBounds (editorComponent->getLocalBounds());
    editorComponent->addAndMakeVisible (this);
    editorComponent->addComponentListener (this);
    // Focus is only taken by a component that is on screen: after it joined the editor.
    grabKeyboardFocus();
}

void CtvrJCantorelOverlay::hide()
{
    // Keeps editorComponent and host set, so the getters still report the last editor and a later
    // show over it needs no detach; size changes are not followed while hidden.
    if (editorComponent == nullptr)
        return;
    editorComponent->removeChildComponent (this);
    editorComponent->removeComponentListener (this);
    setVisible (false);
}

void CtvrJCantorelOverlay::detachEditor()
{
    if (editorComponent == nullptr)
        return;
    editorComponent->removeComponentListener (this);
    // hide may already have taken the overlay out of the editor.
    if (getParentComponent() == editorComponent)
        editorComponent->removeChildComponent (this);
    editorComponent = nullptr;
    host = nullptr;
}

void CtvrJCantorelOverlay::buttonClicked (juce::Button* clicked)
{
    if (clicked == &button && editorComponent != nullptr)
        hide();
}

void CtvrJCantorelOverlay::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == editorComponent)
        setBounds (editorComponent->getLocalBounds());
}

void CtvrJCantorelOverlay::componentBeingDeleted (juce::Component& component)
{
    // Clears the pointers so detachEditor and the destructor do not reach back into the deleted
    // editor.
    if (&component == editorComponent)
    {
        editorComponent = nullptr;
        host = nullptr;
    }
}

juce::Rectangle<int> CtvrJCantorelOverlay::getBoxBounds() const
{
    // Insets half the spare size on each side: an 800 x 600 editor gives a 600 x 400 box at
    // 100,100; an 801-px width gives inset 100 and, by integer division, a 601-px box.
    return getLocalBounds().reduced ((getWidth() - boxWidth) / 2, (getHeight() - boxHeight) / 2);
}

void CtvrJCantorelOverlay::paint (juce::Graphics& g)
{
    g.fillAll (getLookColourDark().withAlpha (0.9f));
}

void CtvrJCantorelOverlay::resized()
{
    const auto box = getBoxBounds();
    titleLabel.setBounds (box.withHeight (titleHeight));

    int y = titleLabel.getBottom();
    for (auto* item : items)
    {
        item->setTopLeftPosition (titleLabel.getX(), y);
        y = item->getBottom() + itemGap;
    }

    // The button sits on the box's bottom edge unless the items reach lower. With the title at y
    // 100–140 and items 100 and 50 high, y ends at 300, so a 40-px button in a box ending at 500
    // goes to 460.
    button.setTopLeftPosition (box.getRight() - button.getWidth(), juce::jmax (y, box.getBottom() - button.getHeight()));
}
