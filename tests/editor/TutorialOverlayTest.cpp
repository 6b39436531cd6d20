// The tutorial slide show without a window: its layout over a 1000 x 680 host, paging by keys,
// buttons and dots, the name tag of a hovered dot, resizing, and closing it over the welcome.
#include "editor/CtvrJCantorelTutorialOverlay.h"
#include "support/editor/OverlayTestHost.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Tutorial = CtvrJCantorelTutorialOverlay;

namespace
{
// Expected colour of the dots that are neither current nor hovered, and of the name tag's fill,
// compared within a small tolerance.
const juce::Colour slate (119, 140, 156);
// Expected colour of the overlay's own fill, sampled at a corner that no button, dot or tag
// covers.
const juce::Colour background (97, 98, 106);

struct Shown
{
    // Shows the tutorial over the host's inner component on construction, so each test starts on
    // slide 0 with the overlay laid out.
    Shown() { tutorial.show (&host.inner); }

    // Waits until the slide container has come to rest showing the slide.
    bool settlesOn (int slide)
    {
        // Two waits in order: first the container's x must reach minus the slide index times the
        // host width (slide 3 on a 1000-wide host gives -3000), then the sliding flag must clear;
        // if either wait runs out, the call returns false.
        return runMessageLoopUntil ([&] { return tutorial.getSlides().getX() == -slide * host.getWidth(); }, 10000)
               && runMessageLoopUntil ([&] { return ! tutorial.getSlides().isSliding(); }, 10000);
    }

    OverlayTestHost host;
    // A reference into the host's own tutorial, so the host must outlive every use of it.
    Tutorial& tutorial = *host.tutorial;
};

// Sends one key press to the overlay and returns whether it was consumed.
bool key (Tutorial& t, int code) { return sendKey (t, juce::KeyPress (code)); }
} // namespace

TEST (TutorialOverlay, LayoutOverTheHost)
{
    Shown s;
    auto& t = s.tutorial;
    EXPECT_EQ (t.getBounds(), juce::Rectangle<int> (0, 0, 1000, 680));
    EXPECT_EQ (t.getButton().getName(), "Close");
    // 83 x 31 with 15-pixel margins: 1000 - 15 - 83 = 902 and 680 - 15 - 31 = 634.
    EXPECT_EQ (t.getButton().getBounds(), juce::Rectangle<int> (902, 634, 83, 31));
    // The 33-pixel arrows sit right on top of the Close button (601 + 33 = 634), next flush with
    // its right edge (952 + 33 = 985), previous with its left.
    EXPECT_EQ (t.getNextButton().getBounds(), juce::Rectangle<int> (952, 601, 33, 33));
    EXPECT_EQ (t.getPrevButton().getBounds(), juce::Rectangle<int> (902, 601, 33, 33));
    ASSERT_EQ (t.getDotAreas().size(), 5);
    // Five 12-pixel dots 16 apart span 462 to 538, centring them on x 500; their row ends 10
    // pixels above the bottom (658 + 12 = 670).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t.getDotAreas()[i], juce::Rectangle<int> (462 + 16 * i, 658, 12, 12)) << i;

    auto& slides = t.getSlides();
    // The strip holds all five slides side by side, five host widths wide, and moves left by one
    // width per slide.
    EXPECT_EQ (slides.getBounds(), juce::Rectangle<int> (0, 0, 5000, 680));
    const char* names[] = { "Overview", "Advanced Edit", "Vibrato Edit", "Harmonization", "Snapshots" };
    ASSERT_EQ (slides.getNumSlides(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (slides.getSlideName (i), names[i]);
        EXPECT_EQ (slides.getSlide (i)->getBounds(), juce::Rectangle<int> (1000 * i, 0, 1000, 680));
        EXPECT_EQ (slides.getSlide (i)->getPicture().getBounds(), juce::Rectangle<int> (0, 0, 1000, 680));
    }
    // The Close button lies over the slides.
    EXPECT_GT (t.getIndexOfChildComponent (&t.getButton()), t.getIndexOfChildComponent (&slides));
    EXPECT_TRUE (t.getWantsKeyboardFocus());

    const auto image = paintToImage (t);
    EXPECT_TRUE (coloursNear (pixelAt (image, 995, 5), background, 1)) << describe (pixelAt (image, 995, 5));
    // The current dot is drawn dark, the others in slate.
    EXPECT_NE (pixelAt (image, 468, 664), pixelAt (image, 484, 664));
    EXPECT_TRUE (coloursNear (pixelAt (image, 484, 664), slate, 2)) << describe (pixelAt (image, 484, 664));
}

TEST (TutorialOverlay, KeysPageWithinTheEndsAndAreAllConsumed)
{
    Shown s;
    auto& t = s.tutorial;
    auto& slides = t.getSlides();
    EXPECT_FALSE (t.getPrevButton().isVisible());
    EXPECT_TRUE (t.getNextButton().isVisible());

    // Left on the first slide is consumed but stays on slide 0.
    EXPECT_TRUE (key (t, juce::KeyPress::leftKey));
    EXPECT_EQ (slides.getCurrentSlide(), 0);

    // The fifth press, already on the last slide, is consumed and keeps slide 4; the next arrow
    // hides from slide 4 on.
    for (int expected : { 1, 2, 3, 4, 4 })
    {
        EXPECT_TRUE (key (t, juce::KeyPress::rightKey));
        EXPECT_EQ (slides.getCurrentSlide(), expected);
        EXPECT_TRUE (t.getPrevButton().isVisible());
        EXPECT_EQ (t.getNextButton().isVisible(), expected < 4);
    }
    ASSERT_TRUE (s.settlesOn (4));

    EXPECT_TRUE (key (t, juce::KeyPress::leftKey));
    EXPECT_EQ (slides.getCurrentSlide(), 3);
    // Keys with no meaning to the overlay are consumed too and leave the slide alone.
    EXPECT_TRUE (sendKey (t, juce::KeyPress ('a')));
    EXPECT_TRUE (sendKey (t, juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (slides.getCurrentSlide(), 3);
    ASSERT_TRUE (s.settlesOn (3));

    EXPECT_TRUE (key (t, juce::KeyPress::escapeKey));
    EXPECT_EQ (t.getParentComponent(), nullptr);
    EXPECT_FALSE (t.isVisible());
}

TEST (TutorialOverlay, ButtonsAndDotsChangeTheSlide)
{
    Shown s;
    auto& t = s.tutorial;
    t.getNextButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return t.getSlides().getCurrentSlide() == 1; }, 10000));
    EXPECT_TRUE (t.getPrevButton().isVisible());
    t.getPrevButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return t.getSlides().getCurrentSlide() == 0; }, 10000));
    EXPECT_FALSE (t.getPrevButton().isVisible());

    const auto dot = [&] (int i) { return t.getDotAreas()[i].getCentre().toFloat(); };
    // The current slide changes as soon as dot 3 is clicked, while the strip slides afterwards.
    sendMouseDown (t, dot (3));
    sendMouseUp (t, dot (3), dot (3));
    EXPECT_EQ (t.getSlides().getCurrentSlide(), 3);
    ASSERT_TRUE (s.settlesOn (3));
    EXPECT_EQ (t.getSlides().getX(), -3000);
    EXPECT_TRUE (t.getNextButton().isVisible());

    // The current dot again, and a click beside the dots, keep the slide.
    sendMouseDown (t, dot (3));
    // Dot 4's centre is x 532 and its right edge 538, so 14 pixels right lands at 546, outside
    // every dot.
    sendMouseDown (t, dot (4) + juce::Point<float> (14.0f, 0.0f));
    EXPECT_EQ (t.getSlides().getCurrentSlide(), 3);
    EXPECT_FALSE (t.getSlides().isSliding());
    EXPECT_EQ (t.getSlides().getX(), -3000);

    // A press alone on dot 4 moves to the last slide and hides the next arrow.
    sendMouseDown (t, dot (4));
    EXPECT_FALSE (t.getNextButton().isVisible());
}

TEST (TutorialOverlay, HoveredDotShowsTheSlidesName)
{
    Shown s;
    auto& t = s.tutorial;
    sendMouseMove (t, t.getDotAreas()[4].getCentre().toFloat());
    EXPECT_EQ (t.getHoveredDot(), 4);

    // The tag's left edge lines up with dot 4 (x 526); its width is the slide name's width in the
    // bold 20-point font plus 12, its height 25.
    const auto tag = t.getTagBounds (4);
    const auto font = juce::Font ("Comfortaa Embedded", 20.0f, juce::Font::bold).withExtraKerningFactor (0.03f);
    EXPECT_EQ (tag, juce::Rectangle<int> (526, 629, juce::roundToInt (font.getStringWidthFloat ("Snapshots")) + 12, 25));

    const auto image = paintToImage (t);
    // Three pixels in from the tag's left edge lies its slate fill; the bright pixels counted next
    // are the name's text.
    EXPECT_TRUE (coloursNear (pixelAt (image, tag.getX() + 3, tag.getCentreY()), slate, 2))
        << describe (pixelAt (image, tag.getX() + 3, tag.getCentreY()));
    EXPECT_GT (countPixels (image, tag, [] (juce::Colour c) { return c.getRed() > 240 && c.getBlue() > 240; }), 20);
    // The hovered dot is drawn as the current one.
    EXPECT_EQ (pixelAt (image, 532, 664), pixelAt (image, 468, 664));

    // Moving away from the dots clears the hover, and the tag is no longer painted.
    sendMouseMove (t, { 300.0f, 300.0f });
    EXPECT_EQ (t.getHoveredDot(), -1);
    const auto after = paintToImage (t);
    EXPECT_FALSE (coloursNear (pixelAt (after, tag.getX() + 3, tag.getCentreY()), slate, 2));
}

TEST (TutorialOverlay, ResizingKeepsTheCurrentSlideInView)
{
    Shown s;
    auto& t = s.tutorial;
    key (t, juce::KeyPress::rightKey);
    key (t, juce::KeyPress::rightKey);
    // Mid-slide as well as at rest.
    s.host.setSize (1200, 800);
    // The strip snaps to slide 2 at the new width: x = -2 * 1200 = -2400, width 5 * 1200 = 6000,
    // with no slide left running.
    EXPECT_EQ (t.getSlides().getBounds(), juce::Rectangle<int> (-2400, 0, 6000, 800));
    EXPECT_EQ (t.getSlides().getSlide (2)->getBounds(), juce::Rectangle<int> (2400, 0, 1200, 800));
    // Margins are kept: 1200 - 15 - 83 = 1102 and 800 - 46 = 754; the 76-pixel dot row starts at
    // (1200 - 76) / 2 = 562, y 800 - 22 = 778.
    EXPECT_EQ (t.getButton().getBounds(), juce::Rectangle<int> (1102, 754, 83, 31));
    EXPECT_EQ (t.getDotAreas()[0], juce::Rectangle<int> (562, 778, 12, 12));
    EXPECT_FALSE (t.getSlides().isSliding());
}

TEST (TutorialOverlay, ClosingRevealsTheWelcomeBeneath)
{
    OverlayTestHost host;
    // The welcome's introduction button opens the tutorial, which the host then holds as its
    // topmost child.
    host.welcome->show (&host.inner);
    host.welcome->getIntroductionButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return host.tutorial->getParentComponent() == &host; }, 10000));
    EXPECT_EQ (host.getChildren().getLast(), host.tutorial.get());

    host.tutorial->getButton().triggerClick();
    // Closing completes through posted messages, so these are drained before checking that the
    // tutorial is gone and the welcome is topmost and visible again.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (host.tutorial->getParentComponent(), nullptr);
    EXPECT_EQ (host.getChildren().getLast(), host.welcome.get());
    EXPECT_TRUE (host.welcome->isVisible());
}
