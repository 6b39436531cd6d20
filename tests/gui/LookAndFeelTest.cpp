// The shared look-and-feel: its creation protocol and lifetime, its colours and its drawing.
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "resources/CtvrJLockedSingleton.h"
#include "resources/LoadTimeLocks.h"
#include "support/juce/GuiImages.h"
#include "support/juce/TestDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace testsupport;

namespace
{
// Opaque colour from components in the 0 to 255 range, the form every expected colour below uses.
juce::Colour rgb (int r, int g, int b)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
}

// Deletes a look left by a test that asked for it without a processor.
void releaseSharedLook()
{
    // An add-and-remove pair returns the count to where it was. The removal that reaches 0 deletes
    // the shared look, including one built earlier by getInstance alone.
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
}

// Every test starts and ends with no processor counted. TearDown then deletes whatever look the
// test created and checks that none remains, so no test inherits another test's instance or
// desktop default.
struct SharedLook : ::testing::Test
{
    void SetUp() override { ASSERT_EQ (processorInstanceCount.get(), 0); }
    void TearDown() override
    {
        EXPECT_EQ (processorInstanceCount.get(), 0);
        releaseSharedLook();
        EXPECT_EQ (CtvrJCantorelLookandFeel::getExistingInstance(), nullptr);
    }
};

// The singleton takes this lock, and Probe's constructor calls back into the same singleton. This
// makes the test cover a get issued while the first construction is still running.
juce::CriticalSection probeLock;
struct Probe;
CtvrJLockedSingleton<Probe> probeSingleton (probeLock);
// Counts Probe constructions across all threads; the test expects 1 after the race and 2 after a
// destroy followed by a new get.
std::atomic<int> probesMade { 0 };
// Starts as a non-null marker, so a null here proves that the nested get inside the constructor
// ran and returned nothing instead of building a second Probe.
Probe* seenDuringConstruction = reinterpret_cast<Probe*> (1);

struct Probe
{
    // Re-enters probeSingleton.get while the first Probe is being built. The 20 ms sleep keeps
    // construction running long enough for the other threads' get calls to arrive during it.
    Probe()
    {
        ++probesMade;
        seenDuringConstruction = probeSingleton.get ([] { return new Probe(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
};
} // namespace

TEST (LockedSingleton, OneObjectForManyThreadsAndNullFromInsideItsConstruction)
{
    std::vector<std::thread> threads;
    std::vector<Probe*> got (16, nullptr);
    std::atomic<bool> go { false };
    // Sixteen threads spin on go so that their get calls start together and contend for the first
    // construction.
    for (int i = 0; i < 16; ++i)
        threads.emplace_back ([&, i] {
            while (! go.load()) {}
            got[(size_t) i] = probeSingleton.get ([] { return new Probe(); });
        });
    go = true;
    for (auto& t : threads)
        t.join();

    // The test expects one construction in all, a null for the nested call, and the same object
    // for every thread.
    EXPECT_EQ (probesMade.load(), 1);
    EXPECT_EQ (seenDuringConstruction, nullptr);
    ASSERT_NE (got[0], nullptr);
    for (auto* p : got)
        EXPECT_EQ (p, got[0]);
    EXPECT_TRUE (probeSingleton.wasCreatedOnce());

    // After destroy, peek finds nothing and the next get builds a fresh Probe, which raises the
    // count to 2; the final destroy frees it again.
    probeSingleton.destroy();
    EXPECT_EQ (probeSingleton.peek(), nullptr);
    auto* again = probeSingleton.get ([] { return new Probe(); });
    EXPECT_NE (again, nullptr);
    EXPECT_EQ (probesMade.load(), 2);
    probeSingleton.destroy();
}

// getInstance raced from sixteen threads must yield one look, and a later call must return it too;
// TearDown deletes it because no processor was counted.
TEST_F (SharedLook, SameInstanceAlsoFromSixteenThreads)
{
    std::vector<std::thread> threads;
    std::vector<CtvrJCantorelLookandFeel*> got (16, nullptr);
    std::atomic<bool> go { false };
    for (int i = 0; i < 16; ++i)
        threads.emplace_back ([&, i] {
            while (! go.load()) {}
            got[(size_t) i] = CtvrJCantorelLookandFeel::getInstance();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    ASSERT_NE (got[0], nullptr);
    for (auto* p : got)
        EXPECT_EQ (p, got[0]);
    EXPECT_EQ (CtvrJCantorelLookandFeel::getInstance(), got[0]);
}

TEST_F (SharedLook, FirstProcessorInstallsLastRemovesAndDeletes)
{
    auto& desktop = juce::Desktop::getInstance();

    // The first processor creates the look and installs it as the desktop default.
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    auto* first = CtvrJCantorelLookandFeel::getExistingInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), first);
    // The weak reference becomes null when the look is deleted, so the test can check the deletion
    // without touching the object.
    juce::WeakReference<juce::LookAndFeel> firstRef (first);

    // A second processor shares the same look, and removing one of the two keeps it installed and
    // alive.
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    EXPECT_EQ (CtvrJCantorelLookandFeel::getInstance(), first);
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
    EXPECT_EQ (processorInstanceCount.get(), 1);
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), first);
    EXPECT_NE (firstRef.get(), nullptr);

    // The last removal deletes the look and leaves a desktop default that is not a
    // CtvrJCantorelLookandFeel.
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
    EXPECT_EQ (processorInstanceCount.get(), 0);
    EXPECT_EQ (firstRef.get(), nullptr);
    EXPECT_EQ (CtvrJCantorelLookandFeel::getExistingInstance(), nullptr);
    EXPECT_EQ (dynamic_cast<CtvrJCantorelLookandFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);

    // A later instance builds a new look.
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    auto* third = CtvrJCantorelLookandFeel::getExistingInstance();
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), third);
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
}

TEST_F (SharedLook, FontsResolveToTheEmbeddedFacesOnceInstalled)
{
    // A font resolved before the install must not stay cached with the old look's answer.
    const juce::Font quicksandBold ("Quicksand Embedded", 14.0f, juce::Font::bold);
    juce::Font (quicksandBold).getTypefacePtr();

    CtvrJCantorelLookandFeel::processorInstanceAdded();
    auto& look = *CtvrJCantorelLookandFeel::getExistingInstance();

    // Requested names end in Embedded, while the resolved typefaces report their real family and
    // style; for example, Quicksand Embedded in bold resolves to Quicksand Bold. A bold request on
    // the unibody font still expects the Book face.
    struct Case { juce::Font font; const char* family; const char* style; };
    const Case cases[] = {
        { quicksandBold, "Quicksand", "Bold" },
        { getQuicksandFont (14), "Quicksand", "Regular" },
        { getUnibodyFont().boldened(), "DejaVu Sans", "Book" },
        { getArialFont (12), "Liberation Sans", "Regular" },
        { getArialBoldFont (12), "Liberation Sans", "Bold" },
        { getComfortaaBoldFont (12), "Comfortaa", "Bold" },
        { getComfortaaFont (12), "Comfortaa", "Regular" },
    };
    for (const auto& c : cases)
    {
        auto viaLook = look.getTypefaceForFont (c.font);
        ASSERT_NE (viaLook, nullptr);
        EXPECT_EQ (viaLook->getName(), juce::String (c.family)) << c.font.getTypefaceName();
        EXPECT_EQ (viaLook->getStyle(), juce::String (c.style)) << c.font.getTypefaceName();
        // A new font object goes through JUCE's process-wide typeface cache.
        auto viaFont = juce::Font (c.font.getTypefaceName(), c.font.getHeight(), c.font.getStyleFlags()).getTypefacePtr();
        // Both paths must return the very same typeface object, not merely one with an equal name.
        EXPECT_EQ (viaFont.get(), viaLook.get()) << c.font.getTypefaceName();
    }
    // Headline font: the embedded Comfortaa at 16 pixels with 0.05 extra kerning.
    EXPECT_EQ (look.getHeadlineFont().getTypefaceName(), "Comfortaa Embedded");
    EXPECT_FLOAT_EQ (look.getHeadlineFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (look.getHeadlineFont().getExtraKerningFactor(), 0.05f);

    // Balances the add above so that TearDown's count check passes.
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
}

TEST_F (SharedLook, ColoursAndSmallOverrides)
{
    // Taken without a processor count, so TearDown's release pair deletes it.
    auto& look = *CtvrJCantorelLookandFeel::getInstance();
    struct Case { int id; juce::Colour expected; };
    const Case cases[] = {
        { juce::LassoComponent<int>::lassoFillColourId, rgb (255, 184, 112).withAlpha (0.25f) },
        { juce::LassoComponent<int>::lassoOutlineColourId, rgb (255, 184, 112) },
        { juce::AlertWindow::backgroundColourId, rgb (61, 70, 75) },
        { juce::AlertWindow::textColourId, rgb (245, 245, 245) },
        { juce::AlertWindow::outlineColourId, juce::Colours::black },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::TextButton::textColourOffId, juce::Colours::white },
        { juce::PopupMenu::textColourId, rgb (179, 179, 179) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::black },
    };
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.expected.getARGB()) << std::hex << c.id;

    // 19 is also the width the scroll-bar drawing test paints into.
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 19);
    EXPECT_EQ (look.getAlertBoxWindowFlags(), 0);
    look.playAlertSound(); // silent: no system beep, nothing to fail

    juce::Slider slider;
    // createSliderButton hands over a new button, which unique_ptr then owns; the true flag gives
    // the plus button.
    std::unique_ptr<juce::Button> plus (look.createSliderButton (slider, true));
    std::unique_ptr<juce::Button> minus (look.createSliderButton (slider, false));
    EXPECT_EQ (plus->getButtonText(), "+");
    EXPECT_EQ (minus->getButtonText(), "-");
    EXPECT_TRUE (plus->getTooltip().isEmpty());
    EXPECT_NE (dynamic_cast<juce::TextButton*> (plus.get()), nullptr);

    const auto popupFont = look.getPopupMenuFont();
    EXPECT_EQ (popupFont.getTypefaceName(), "Arial Embedded");
    EXPECT_NEAR (popupFont.getHeight(), 13.8f, 1.0e-4f);
}

TEST_F (SharedLook, ButtonBackgroundFollowsOverThenDown)
{
    auto& look = *CtvrJCantorelLookandFeel::getInstance();
    juce::TextButton button ("b");
    button.setSize (40, 24);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::magenta); // must not be used

    // Hover decides first: over gives the same fill whether pressed or not, down alone gives a
    // lighter blue-grey, and idle gives the darkest fill.
    struct Case { bool over, down; juce::Colour fill; };
    const Case cases[] = {
        { true, true, rgb (79, 95, 105) },
        { true, false, rgb (79, 95, 105) },
        { false, true, rgb (119, 140, 156) },
        { false, false, rgb (20, 26, 26) },
    };
    for (const auto& c : cases)
    {
        auto image = drawToImage (40, 24, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), c.over, c.down);
        });
        // The centre pixel must equal the fill exactly, so no gradient or transparency reaches it.
        EXPECT_EQ (pixelAt (image, 20, 12).getARGB(), c.fill.getARGB()) << c.over << c.down;
        // The outline sits on the reduced area's edge, not on the button's.
        EXPECT_TRUE (coloursNear (pixelAt (image, 2, 12), rgb (54, 65, 73), 60)) << describe (pixelAt (image, 2, 12));
        // Column 0 and the top rows down to y 2 stay transparent, so the drawing is inset from the
        // button's left and top edges.
        EXPECT_EQ (pixelAt (image, 0, 12).getAlpha(), 0);
        EXPECT_EQ (pixelAt (image, 20, 2).getAlpha(), 0);
    }
}

namespace
{
// The bar's own fill (voice 0 shaded towards its darker tone), not its outline or the blend of
// the outline with the background.
bool isBarColour (juce::Colour c)
{
    return c.getRed() > 175 && c.getBlue() < 80;
}
} // namespace

TEST_F (SharedLook, ProgressBarClampsAndSpansTheAreaLessOnePixel)
{
    auto& look = *CtvrJCantorelLookandFeel::getInstance();
    double value = 0.0;
    juce::ProgressBar bar (value);
    constexpr int w = 50, h = 12;

    struct Case { double progress; int firstX, lastX; };
    // Progress 0 and any negative value draw no bar. 2.0 is clamped to the same span as 1.0,
    // covering x 1 to 48 of 50, one pixel in from each side. 0.5 covers half of those 48 columns
    // and ends at x 24.
    const Case cases[] = {
        { 0.0, -1, -1 }, { -1.0, -1, -1 }, // indeterminate: JUCE passes a negative value
        { 1.0, 1, 48 }, { 2.0, 1, 48 }, { 0.5, 1, 24 },
    };
    for (const auto& c : cases)
    {
        auto image = drawToImage (w, h, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, w, h, c.progress, {}); });
        // Scans the middle row for the first and last pixels in the bar's fill colour.
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (isBarColour (pixelAt (image, x, h / 2)))
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (c.firstX < 0)
        {
            EXPECT_EQ (first, -1) << c.progress;
            // Counts over the whole image, so no fill may appear anywhere, not just on the middle
            // row.
            EXPECT_EQ (countPixels (image, image.getBounds(), isBarColour), 0) << c.progress;
        }
        else
        {
            // The bar's edge pixels carry its outline; its fill lies inside.
            EXPECT_LE (first, c.firstX + 1) << c.progress;
            // The first and last pixels may each sit one pixel inward of the span's ends, but
            // never outside it.
            EXPECT_GE (first, c.firstX) << c.progress;
            EXPECT_GE (last, c.lastX - 1) << c.progress;
            EXPECT_LE (last, c.lastX) << c.progress;
        }
        // Outside the bar the dark noise fill shows.
        if (c.progress < 1.0)
        {
            EXPECT_TRUE (coloursNear (pixelAt (image, w - 1, h / 2), rgb (185, 191, 197), 12)) << describe (pixelAt (image, w - 1, h / 2));
        }
    }
}

namespace
{
bool isFrameGrey (juce::Colour c)
{
    // Non-transparent pixels within 40 of mid grey 142 count as frame, chevron or grip ink.
    return coloursNear (c, rgb (142, 142, 142), 40) && c.getAlpha() > 0;
}
} // namespace

TEST_F (SharedLook, ScrollBarGripAndChevronsOnlyWhenVertical)
{
    auto& look = *CtvrJCantorelLookandFeel::getInstance();
    juce::ScrollBar vbar (true), hbar (false);
    // The thumb runs from y 60 to 140 in a 240-pixel track.
    const int thumbStart = 60, thumbSize = 80;

    auto v = drawToImage (19, 240, [&] (juce::Graphics& g) {
        look.drawScrollbar (g, vbar, 0, 0, 19, 240, true, thumbStart, thumbSize, false, false);
    });
    // Track colour at the very edge, thumb fill inside the thumb.
    EXPECT_EQ (pixelAt (v, 0, 10).getARGB(), rgb (80, 80, 90).getARGB());
    EXPECT_TRUE (coloursNear (pixelAt (v, 3, thumbStart + 5), rgb (242, 242, 242), 2));
    // Chevrons between thumb start + 4 and + 8, grip lines in the panel's middle.
    EXPECT_GT (countPixels (v, { 6, thumbStart + 3, 8, 7 }, isFrameGrey), 3);
    EXPECT_GT (countPixels (v, { 6, thumbStart + thumbSize - 9, 8, 7 }, isFrameGrey), 3);
    EXPECT_GT (countPixels (v, { 6, thumbStart + thumbSize / 2 - 8, 8, 16 }, isFrameGrey), 6);

    auto h = drawToImage (240, 19, [&] (juce::Graphics& g) {
        g.setColour (rgb (10, 20, 30)); // the current colour paints a horizontal track
        look.drawScrollbar (g, hbar, 0, 0, 240, 19, false, thumbStart, thumbSize, false, false);
    });
    EXPECT_EQ (pixelAt (h, 10, 0).getARGB(), rgb (10, 20, 30).getARGB());
    // Inside the inner panel (away from its frame) only the panel colour: no grip.
    const juce::Rectangle<int> panelInside (thumbStart + 13, 7, thumbSize - 26, 6);
    EXPECT_EQ (countPixels (h, panelInside, [] (juce::Colour c) { return ! coloursNear (c, rgb (219, 224, 228), 1); }), 0);
    // Between the thumb's ends and the panel only the thumb fill: no chevrons.
    const juce::Rectangle<int> thumbEnd (thumbStart + 3, 5, 6, 9);
    EXPECT_EQ (countPixels (h, thumbEnd, isFrameGrey), 0);

    // The timeline's own scroll bar reaches the same drawing through its hook.
    CtvrScrollBar timelineBar (true, false);
    CtvrScrollBar::LookAndFeelMethods& hook = look;
    auto viaHook = drawToImage (19, 240, [&] (juce::Graphics& g) {
        hook.drawCtvrScrollBar (g, timelineBar, 0, 0, 19, 240, true, thumbStart, thumbSize, false, false);
        hook.drawCtvrScrollBarButton (g, timelineBar, 19, 19, 0, true, true, true);
    });
    // Counts every pixel, 19 by 240, confirming that v has the full size compared below.
    EXPECT_EQ (countPixels (v, v.getBounds(), [&] (juce::Colour) { return true; }), 19 * 240);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 19; ++x)
            differing += pixelAt (v, x, y) != pixelAt (viaHook, x, y) ? 1 : 0;
    // The hook's drawing must match the direct drawing pixel for pixel over the whole image.
    EXPECT_EQ (differing, 0);
}

TEST_F (SharedLook, AlertWindowsOwnTheirShadowAndOutliveTheLook)
{
    if (! hasDisplay())
        GTEST_SKIP() << "alert windows measure the screen";
    // Keeps a processor counted so that the look exists until the explicit removal further down.
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    auto& look = *CtvrJCantorelLookandFeel::getExistingInstance();
    std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "OK", {}, {},
                                                                      juce::MessageBoxIconType::NoIcon, 1, nullptr));
    ASSERT_NE (alert, nullptr);
    // The alert is non-opaque and carries a component effect, the shadow it paints through. Its
    // text colour is black, even though the look's alert text colour is light.
    EXPECT_FALSE (alert->isOpaque());
    EXPECT_NE (alert->getComponentEffect(), nullptr);
    EXPECT_EQ (alert->findColour (juce::AlertWindow::textColourId).getARGB(), juce::Colours::black.getARGB());
    std::unique_ptr<juce::AlertWindow> second (look.createAlertWindow ("T", "M", "OK", {}, {},
                                                                       juce::MessageBoxIconType::NoIcon, 1, nullptr));
    // Each alert gets its own effect object, so no shadow is shared between alerts or held by the
    // look.
    EXPECT_NE (second->getComponentEffect(), alert->getComponentEffect());

    CtvrJCantorelLookandFeel::processorInstanceRemoved(); // the look is deleted here
    auto image = paintToImage (*alert); // paints through its own shadow
    // Painting completes at the alert's full width after the look has been deleted.
    EXPECT_EQ (image.getWidth(), alert->getWidth());
}

TEST (PanelDrawing, BackgroundShadesBothSides)
{
    auto image = drawToImage (400, 40, [] (juce::Graphics& g) { drawPanelBackground (g, { 0, 0, 400, 40 }); });
    const auto light = rgb (202, 209, 215);
    const auto middle = pixelAt (image, 200, 20);
    // The middle of the 400-wide panel shows the light fill (202, 209, 215).
    EXPECT_TRUE (coloursNear (middle, light, 8)) << describe (middle);
    // At the edges grey (128) at alpha 0.4 over the light fill.
    for (int x : { 0, 399 })
    {
        const auto edge = pixelAt (image, x, 20);
        // Worked values: red is 0.6 * 202 + 0.4 * 128 = 172.4 and blue is 0.6 * 215 + 0.4 * 128 =
        // 180.2, each checked within 8.
        EXPECT_NEAR (edge.getRed(), 0.6 * 202 + 0.4 * 128, 8) << x;
        EXPECT_NEAR (edge.getBlue(), 0.6 * 215 + 0.4 * 128, 8) << x;
    }
    // Columns 160 and 240 still show the plain fill, while x 40 is darker than x 120, so the
    // shading deepens only in the outer part towards the edge.
    EXPECT_TRUE (coloursNear (pixelAt (image, 160, 20), light, 8));
    EXPECT_TRUE (coloursNear (pixelAt (image, 240, 20), light, 8));
    EXPECT_LT (pixelAt (image, 40, 20).getRed(), pixelAt (image, 120, 20).getRed());
}

TEST (PanelDrawing, SmallRoutinesPaintTheirColours)
{
    auto image = drawToImage (120, 60, [] (juce::Graphics& g) {
        fillBoxBackground (g, { 0, 0, 40, 30 });
        drawBoxOutline (g, { 0, 0, 40, 30 });
        drawColouredBar (g, { 50, 0, 20, 40 }, getVoiceColour (1));
        juce::Array<juce::Rectangle<int>> dots;
        dots.add ({ 80, 0, 12, 12 });
        dots.add ({ 96, 0, 12, 12 });
        drawPageDots (g, dots, 1, -1);
        drawCornerMask (g, { 0, 40, 20, 20 }, juce::Colours::black, true);
    });
    // The box fill shows in the box's middle and the outline colour on its top row.
    EXPECT_EQ (pixelAt (image, 20, 15).getARGB(), rgb (119, 140, 156).getARGB());
    EXPECT_TRUE (coloursNear (pixelAt (image, 20, 0), rgb (54, 65, 73), 2)) << describe (pixelAt (image, 20, 0));
    // The bar fades from the colour at its top to its darker tone at the bottom.
    EXPECT_TRUE (coloursNear (pixelAt (image, 60, 2), getVoiceColour (1), 12)) << describe (pixelAt (image, 60, 2));
    EXPECT_TRUE (coloursNear (pixelAt (image, 60, 37), getVoiceColour (1).darker (0.4f), 12)) << describe (pixelAt (image, 60, 37));
    // With the arguments 1 and -1, the dot at index 0 is expected in the box fill colour and the
    // one at index 1 in (66, 80, 89).
    EXPECT_EQ (pixelAt (image, 86, 6).getARGB(), rgb (119, 140, 156).getARGB());
    EXPECT_EQ (pixelAt (image, 102, 6).getARGB(), rgb (66, 80, 89).getARGB());
    // The corner mask over the 20 by 20 area at y 40 is opaque black at its top-left and
    // bottom-right pixels, partly transparent next to them (alpha 128 at x 1, 51 at y 57), and
    // clear at (5, 45).
    EXPECT_EQ (pixelAt (image, 0, 40).getARGB(), juce::Colours::black.getARGB());
    EXPECT_NEAR (pixelAt (image, 1, 40).getAlpha(), 128, 2);
    EXPECT_NEAR (pixelAt (image, 19, 57).getAlpha(), 51, 2);
    EXPECT_EQ (pixelAt (image, 19, 59).getARGB(), juce::Colours::black.getARGB());
    EXPECT_EQ (pixelAt (image, 5, 45).getAlpha(), 0);
}
