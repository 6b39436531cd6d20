// The overlay base, its styled button, the welcome overlay and our own pictures, without a
// window: shown over a 1000 x 680 stand-in for the interface component and painted into images.
#include "editor/CtvrJCantorelOverlay.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/EmbeddedPictures.h"
#include "support/editor/OverlayTestHost.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Overlay = CtvrJCantorelOverlay;

namespace
{
// Dimming colour, checked at alpha 0.9 all over the shown overlay and reused as the background of
// the review sheet of small pictures.
const juce::Colour dimColour (80, 81, 90);
// Expected at the centre of the normal button picture and on the painted button in its normal
// state.
const juce::Colour slate (119, 140, 156);
// Expected in the highlight picture and on the painted button while the mouse is over it; the
// pressed state darkens it further.
const juce::Colour night (66, 80, 90);

// Remembers the overlay's visibility changes it is told of as an item.
struct ListeningItem : juce::Component, juce::ComponentListener
{
    // Each notification appends the component's visibility at that moment, so the vector is the
    // ordered history of shows and hides as this item saw them.
    void componentVisibilityChanged (juce::Component& c) override { seen.push_back (c.isVisible()); }
    std::vector<bool> seen;
};

// All four channels must pass 240, so transparent or tinted pixels never count; used to find the
// caption's white text.
bool isWhite (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240 && c.getAlpha() > 240; }
} // namespace

TEST (Overlay, BoxTitleItemsAndButtonOverTheHost)
{
    OverlayTestHost host;
    Overlay overlay ("OK");
    overlay.setTitle ("Title");
    for (int h : { 50, 60, 70 })
        overlay.addItem (new juce::Component(), h);
    overlay.show (&host.inner);

    // Shown from host.inner, the overlay is parented to host itself, the component above it, and
    // covers host's whole area.
    ASSERT_EQ (overlay.getParentComponent(), &host);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), host.getLocalBounds());
    // A 600 x 400 box centred in 1000 x 680: x = (1000 - 600) / 2 = 200, y = (680 - 400) / 2 =
    // 140.
    EXPECT_EQ (overlay.getBoxBounds(), juce::Rectangle<int> (200, 140, 600, 400));

    auto& title = overlay.getTitleLabel();
    // The title takes the top 40 pixels of the box at the box's full width.
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (200, 140, 600, 40));
    EXPECT_EQ (title.getText(), "Title");
    EXPECT_EQ (title.getFont().getTypefaceName(), "Quicksand Embedded");
    EXPECT_FLOAT_EQ (title.getFont().getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (title.getFont().getExtraKerningFactor(), 0.05f);
    EXPECT_EQ (title.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (title.getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    // Items stack from the title's bottom at 180 with a 5 pixel gap: 180 + 50 + 5 = 235, then 235
    // + 60 + 5 = 300.
    const juce::Rectangle<int> expected[] = { { 200, 180, 600, 50 }, { 200, 235, 600, 60 }, { 200, 300, 600, 70 } };
    ASSERT_EQ (overlay.getNumItems(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (overlay.getItem (i)->getBounds(), expected[i]) << i;

    // The items end above the button's place at the box's bottom.
    auto& button = overlay.getButton();
    // The button keeps its bitmap's 83 x 31 size, ends at the box's right edge 200 + 600 = 800,
    // and its top is the box bottom 540 less 31, which is 509.
    EXPECT_EQ (button.getWidth(), 83);
    EXPECT_EQ (button.getHeight(), 31);
    EXPECT_EQ (button.getRight(), 800);
    EXPECT_EQ (button.getY(), 509);

    // Dimmed all over with the dark look colour at 0.9; the box has no fill of its own.
    const auto image = paintToImage (overlay);
    // (500, 500) lies inside the box (200..800, 140..540), so it must show the same dim colour as
    // the two points outside it; tolerance 1 allows for rounding of the 0.9 alpha.
    for (auto p : { juce::Point<int> (5, 5), juce::Point<int> (990, 670), juce::Point<int> (500, 500) })
        EXPECT_TRUE (coloursNear (pixelAt (image, p.x, p.y), dimColour.withAlpha (0.9f), 1)) << describe (pixelAt (image, p.x, p.y));

    // Still covering the host, with the box centred, after the host grows.
    host.setSize (1200, 800);
    // The box is recentred in 1200 x 800: (1200 - 600) / 2 = 300 and (800 - 400) / 2 = 200, so the
    // button moves to x 900 - 83 = 817 and y 600 - 31 = 569.
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    EXPECT_EQ (overlay.getBoxBounds(), juce::Rectangle<int> (300, 200, 600, 400));
    EXPECT_EQ (overlay.getTitleLabel().getPosition(), juce::Point<int> (300, 200));
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (817, 569, 83, 31));
}

TEST (Overlay, OverflowingItemsPushTheButtonBelowTheLast)
{
    // The y after the last item includes the gap, as between items.
    struct Case { std::vector<int> heights; int buttonTop; };
    // Traced for four items of 100: they sit at 180, 285, 390 and 495, the last ends at 595, and
    // the gap puts the button at 600, below the box bottom at 540.
    const Case cases[] = {
        { {}, 509 },
        { { 324 }, 509 },            // ends at 504, gap to 509: still the box bottom
        { { 325 }, 510 },            // one pixel more moves the button
        { { 100, 100, 100, 100 }, 600 },
    };
    for (const auto& c : cases)
    {
        OverlayTestHost host;
        Overlay overlay ("OK");
        for (int h : c.heights)
            overlay.addItem (new juce::Component(), h);
        overlay.show (&host.inner);
        EXPECT_EQ (overlay.getButton().getY(), c.buttonTop) << c.heights.size();
        if (! c.heights.empty())
        {
            // Whatever the heights, the button never starts above the last item's bottom.
            EXPECT_GE (overlay.getButton().getY(), overlay.getItem (overlay.getNumItems() - 1)->getBottom());
        }
    }
}

TEST (Overlay, TextItemsHeadingsAndSingleText)
{
    OverlayTestHost host;
    Overlay overlay ("OK");
    // Headings are 40 high; text items take the height passed and the box width of 600 even before
    // the overlay is shown.
    auto* heading = overlay.addHeading ("Heading");
    auto* text = overlay.addTextItem ("Some text", 60);
    EXPECT_EQ (heading->getHeight(), 40);
    EXPECT_EQ (heading->getFont().getTypefaceName(), "Quicksand Embedded");
    EXPECT_EQ (text->getFont().getTypefaceName(), "Arial Embedded");
    EXPECT_FLOAT_EQ (text->getFont().getHeight(), 16.1f);
    EXPECT_FLOAT_EQ (text->getFont().getExtraKerningFactor(), 0.05f);
    EXPECT_EQ (text->getJustificationType(), juce::Justification (juce::Justification::topLeft));
    EXPECT_EQ (text->findColour (juce::Label::textColourId), juce::Colours::white);
    // A minimum horizontal scale of 1 means the label never squeezes its text to fit the width.
    EXPECT_FLOAT_EQ (text->getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (text->getWidth(), 600);
    EXPECT_EQ (text->getHeight(), 60);

    // A listening item is dropped from the overlay's listeners before it goes.
    overlay.addItem (new ListeningItem(), 30);
    overlay.show (&host.inner);
    // The single text replaces every item, the listening one included, and takes the first item
    // place at y 180.
    overlay.setSingleText ("Only this", 50);
    ASSERT_EQ (overlay.getNumItems(), 1);
    auto* only = dynamic_cast<juce::Label*> (overlay.getItem (0));
    ASSERT_NE (only, nullptr);
    EXPECT_EQ (only->getText(), "Only this");
    EXPECT_EQ (only->getBounds(), juce::Rectangle<int> (200, 180, 600, 50));
    // Hiding and showing again after the listening item is gone must run without touching that
    // item.
    overlay.hide();
    overlay.show (&host.inner);
}

TEST (Overlay, ShowAndHide)
{
    OverlayTestHost host;
    Overlay overlay ("OK");
    auto* item = new ListeningItem();
    overlay.addItem (item, 30);

    // Hiding before any show, and showing from outside an interface component, do nothing.
    overlay.hide();
    juce::Component outside, nested;
    outside.addAndMakeVisible (nested);
    // nested has no interface component above it and nullptr has none at all, so both shows are
    // refused.
    overlay.show (&nested);
    overlay.show (nullptr);
    EXPECT_EQ (overlay.getParentComponent(), nullptr);
    EXPECT_EQ (overlay.getEditorComponent(), nullptr);
    EXPECT_FALSE (overlay.isVisible());
    // No visibility change reached the item during the refused calls.
    EXPECT_TRUE (item->seen.empty());

    overlay.show (&host.inner);
    // Shown from host.inner, both the editor component and the overlay host resolve to host.
    EXPECT_EQ (overlay.getEditorComponent(), &host);
    EXPECT_EQ (overlay.getOverlayHost(), &host);
    EXPECT_EQ (host.getChildren().getLast(), &overlay);
    // Shown twice, it is still one child on top.
    overlay.show (&host);
    EXPECT_EQ (host.getIndexOfChildComponent (&overlay), host.getNumChildComponents() - 1);
    EXPECT_EQ (host.getChildren().size(), 3);

    overlay.getButton().triggerClick();
    // Closing goes through a posted message, so the queue is drained before checking that the
    // overlay has left its parent.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (overlay.getParentComponent(), nullptr);
    EXPECT_FALSE (overlay.isVisible());
    // The item saw exactly one show and one hide.
    EXPECT_EQ (item->seen, (std::vector<bool> { true, false }));

    // Hidden, it no longer follows the host.
    host.setSize (900, 600);
    // The width stays at the old 1000 because the removed overlay no longer tracks host resizes.
    EXPECT_EQ (overlay.getWidth(), 1000);
    overlay.show (&host.inner);
    // Showing again adopts host's current 900 x 600 and notifies the item once more.
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    EXPECT_EQ (item->seen, (std::vector<bool> { true, false, true }));
}

TEST (Overlay, StyledButtonStretchesItsBitmaps)
{
    ScopedOverlayLook look;
    const auto source = Overlay::StyledButton::loadNormalBitmap();
    const auto highlightSource = Overlay::StyledButton::loadHighlightBitmap();
    // Both sources are 83 x 31; the stretch arithmetic below depends on that width.
    ASSERT_EQ (source.getBounds(), juce::Rectangle<int> (0, 0, 83, 31));
    ASSERT_EQ (highlightSource.getBounds(), juce::Rectangle<int> (0, 0, 83, 31));

    // Asking for 350 gives both bitmaps 350 x 31; only the width changes.
    Overlay::StyledButton button ("Show introduction now", 350);
    for (const auto* pair : { &button.getNormalBitmap(), &button.getHighlightBitmap() })
        EXPECT_EQ (pair->getBounds(), juce::Rectangle<int> (0, 0, 350, 31));

    const auto& stretched = button.getNormalBitmap();
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 350; ++x)
        {
            // The left 60 columns are copied, the right 60 come from source columns 23..82 (83 -
            // 60 = 23), and every column between repeats source column 60; for example x = 300
            // reads 300 - 290 + 23 = 33.
            const int from = x < 60 ? x : x >= 290 ? x - 290 + 23 : 60;
            ASSERT_EQ (stretched.getPixelAt (x, y), source.getPixelAt (from, y)) << x << "," << y;
        }

    // Already as wide, or no width asked: the source itself.
    EXPECT_EQ (Overlay::StyledButton::stretchBitmap (source, 83).getPixelData(), source.getPixelData());
    EXPECT_EQ (Overlay::StyledButton::stretchBitmap (source, 0).getPixelData(), source.getPixelData());
    EXPECT_EQ (Overlay::StyledButton (("OK")).getNormalBitmap().getWidth(), 83);

    // A narrow stretch keeps the left 60 and as much of the right end as fits.
    const auto narrow = Overlay::StyledButton::stretchBitmap (source, 100);
    for (int y = 0; y < 31; ++y)
        for (int x = 60; x < 100; ++x)
            ASSERT_EQ (narrow.getPixelAt (x, y), source.getPixelAt (x - 60 + 43, y)) << x << "," << y;
}

TEST (Overlay, StyledButtonCaptionStatesAndHitArea)
{
    ScopedOverlayLook look;
    juce::Component item;
    // The button is given the whole 600 x 32 item, but its bitmap and hit area stay 350 x 31.
    item.setSize (600, 32);
    item.setVisible (true);
    Overlay::StyledButton button ("Show introduction now", 350);
    item.addAndMakeVisible (button);
    button.setBounds (item.getLocalBounds());

    // The caption is white text over the bitmap, which itself holds no white.
    const auto normal = paintToImage (button);
    // White shows up when painted but is absent from the bitmap, so it must come from the caption.
    EXPECT_GT (countPixels (normal, normal.getBounds(), isWhite), 50);
    EXPECT_EQ (countPixels (button.getNormalBitmap(), button.getNormalBitmap().getBounds(), isWhite), 0);
    // (140, 6) lies inside the centred bitmap, so it reads the normal fill colour.
    EXPECT_TRUE (coloursNear (pixelAt (normal, 140, 6), slate, 2)) << describe (pixelAt (normal, 140, 6));

    button.setState (juce::Button::buttonOver);
    const auto over = paintToImage (button);
    button.setState (juce::Button::buttonDown);
    const auto down = paintToImage (button);
    EXPECT_TRUE (coloursNear (pixelAt (over, 140, 6), night, 2)) << describe (pixelAt (over, 140, 6));
    // The pressed colour is the over colour moved 20 % of the way to black.
    EXPECT_TRUE (coloursNear (pixelAt (down, 140, 6), night.interpolatedWith (juce::Colours::black, 0.2f), 2))
        << describe (pixelAt (down, 140, 6));

    // Only the centred 350 x 31 rectangle takes the mouse.
    EXPECT_EQ (item.getComponentAt (300, 16), &button);
    EXPECT_EQ (item.getComponentAt (125, 0), &button);
    EXPECT_EQ (item.getComponentAt (474, 30), &button);
    EXPECT_NE (item.getComponentAt (124, 16), &button);
    EXPECT_NE (item.getComponentAt (475, 16), &button);
    EXPECT_NE (item.getComponentAt (300, 31), &button);
    EXPECT_NE (item.getComponentAt (10, 16), &button);
}

TEST (WelcomeOverlay, ContentsAndCommands)
{
    OverlayTestHost host;
    auto& welcome = *host.welcome;
    welcome.show (&host.inner);

    EXPECT_EQ (welcome.getTitleLabel().getText(), "Welcome to cantorel 2");
    EXPECT_EQ (welcome.getButton().getName(), "Close");
    ASSERT_EQ (welcome.getNumItems(), 3);
    auto* heading = dynamic_cast<juce::Label*> (welcome.getItem (0));
    auto* text = dynamic_cast<juce::Label*> (welcome.getItem (1));
    ASSERT_TRUE (heading != nullptr && text != nullptr);
    EXPECT_EQ (heading->getText(), "Tutorial");
    EXPECT_EQ (heading->getFont().getTypefaceName(), "Quicksand Embedded");
    EXPECT_EQ (text->getText(), "Watch a short tutorial slideshow about the main features of cantorel 2 by clicking the button "
                                "below. You can access this tutorial at any time from the help menu.");
    // Item layout traced: the heading spans 180..220, the text after a 5 gap spans 225..305, and
    // the button follows at 310, as checked below.
    EXPECT_EQ (text->getHeight(), 80);
    EXPECT_EQ (welcome.getItem (2), &welcome.getIntroductionButton());
    EXPECT_EQ (welcome.getIntroductionButton().getBounds(), juce::Rectangle<int> (200, 310, 600, 32));
    // The introduction button asks for a 350 wide bitmap inside its 600 wide row.
    EXPECT_EQ (welcome.getIntroductionButton().getNormalBitmap().getWidth(), 350);
    EXPECT_EQ (welcome.getIntroductionButton().getTooltip(), "");

    welcome.getIntroductionButton().triggerClick();
    // The command arrives asynchronously, so the loop runs until the target records an invocation
    // or 10000 ms pass.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! host.target.invoked.empty(); }, 10000));
    EXPECT_EQ (host.target.invoked, (std::vector<juce::CommandID> { 8221 }));
    // After the command runs, the tutorial is a child of host.
    EXPECT_EQ (host.tutorial->getParentComponent(), &host);

    welcome.getButton().triggerClick();
    // Close hides through a posted message, as with the base overlay, so messages are drained
    // before checking.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (welcome.getParentComponent(), nullptr);
    EXPECT_FALSE (welcome.isVisible());
}

TEST (OverlayPictures, OurPicturesHaveTheirSizesAndColours)
{
    // probe is one pixel whose colour must match colour within tolerance 1.
    struct Picture { const char* file; int w, h; juce::Point<int> probe; juce::Colour colour; };
    const Picture pictures[] = {
        { "overlay-button-normal.svg", 83, 31, { 41, 15 }, slate },
        { "overlay-button-highlight.svg", 83, 31, { 41, 15 }, night },
        { "tutorial-prev.svg", 33, 33, { 8, 16 }, slate },
        { "tutorial-next.svg", 33, 33, { 8, 16 }, slate },
        { "padlock-closed-light.svg", 38, 31, { 5, 5 }, juce::Colour (202, 209, 215) },
        { "padlock-closed-dark.svg", 38, 31, { 5, 5 }, night },
        { "padlock-open-dark.svg", 38, 31, { 5, 5 }, night },
        { "tutorial-overview.svg", 1000, 680, { 990, 10 }, juce::Colour (97, 98, 106) },
        { "tutorial-advanced-edit.svg", 1000, 680, { 990, 10 }, juce::Colour (97, 98, 106) },
        { "tutorial-vibrato-edit.svg", 1000, 680, { 990, 10 }, juce::Colour (97, 98, 106) },
        { "tutorial-harmonization.svg", 1000, 680, { 990, 10 }, juce::Colour (97, 98, 106) },
        { "tutorial-snapshots.svg", 1000, 680, { 990, 10 }, juce::Colour (97, 98, 106) },
    };
    // The small ones enlarged six times side by side on the overlay's grey, for review.
    juce::Image sheet (juce::Image::ARGB, 2 * 518 + 2 * 218 + 3 * 248 + 10, 230, true);
    // The sheet width adds each small picture at six times its width plus 20: 6 * 83 + 20 = 518
    // twice, 6 * 33 + 20 = 218 twice, 6 * 38 + 20 = 248 three times, plus a 10 pixel left margin;
    // a height of 230 holds 6 * 33 = 198 drawn from y 20.
    juce::Graphics sheetGraphics (sheet);
    sheetGraphics.fillAll (dimColour);
    float sheetX = 10.0f;
    for (const auto& p : pictures)
    {
        const auto image = getEmbeddedPicture (p.file);
        ASSERT_TRUE (image.isValid()) << p.file;
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, p.w, p.h)) << p.file;
        EXPECT_TRUE (coloursNear (pixelAt (image, p.probe.x, p.probe.y), p.colour, 1)) << p.file << describe (pixelAt (image, p.probe.x, p.probe.y));
        // Pictures under 100 wide go on the sheet; the 1000 x 680 ones each get their own
        // screenshot, named after the file without its extension.
        if (p.w < 100)
        {
            sheetGraphics.drawImage (image, juce::Rectangle<float> (sheetX, 20.0f, 6.0f * (float) p.w, 6.0f * (float) p.h));
            sheetX += 6.0f * (float) p.w + 20.0f;
        }
        else
            writeScreenshot (image, juce::String ("overlay-picture-") + juce::String (p.file).upToLastOccurrenceOf (".", false, false));
    }
    writeScreenshot (sheet, "overlay-pictures-small");

    // The button's shadow margin is soft: transparent at the corner, faint at the lower edge.
    const auto button = getEmbeddedPicture ("overlay-button-normal.svg");
    // The corner (0, 0) is fully transparent, while (41, 29), two rows above the bottom of 31, is
    // partly opaque but under 80.
    EXPECT_EQ (pixelAt (button, 0, 0).getAlpha(), 0);
    EXPECT_GT (pixelAt (button, 41, 29).getAlpha(), 0);
    EXPECT_LT (pixelAt (button, 41, 29).getAlpha(), 80);
    // The locks differ: open is not closed.
    EXPECT_NE (getEmbeddedPicture ("padlock-open-dark.svg").getPixelAt (22, 9), getEmbeddedPicture ("padlock-closed-dark.svg").getPixelAt (22, 9));
}
