// The settings strip: tab layout, which content shows, the tabs' colours and icon, and the
// order in which the container takes its parts down.
#include "ToolbarTestFixtures.h"

#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "resources/TooltipTexts.h"
#include "support/juce/GuiImages.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testsupport;
using namespace guitest;

namespace
{
// Tab names in the order they are added; the fifth becomes the narrow icon tab at the right edge
// in the expected bounds below.
const char* const tabNames[] = { "Mixer", "Voice Control", "Harmony Settings", "Snapshots", "Properties" };

// A content that notes when it goes.
struct Content : juce::Component
{
    // When set, the destructor records "content <name>", which lets the lifetime test see the
    // order in which contents go.
    std::vector<juce::String>* log = nullptr;
    explicit Content (const juce::String& name, std::vector<juce::String>* l = nullptr) : juce::Component (name), log (l) {}
    ~Content() override
    {
        if (log != nullptr)
            log->push_back ("content " + getName());
    }
};

struct SettingsStrip : ::testing::Test
{
    // Declared before the container, so it exists for the container's whole life and is destroyed
    // after it.
    ScopedProductLook look;
    CtvrJCantorelSettingsTabContainer container;
    std::vector<juce::String> log;

    void SetUp() override
    {
        // One tooltip string per tab, in the same order as tabNames.
        const juce::String* tips[] = { &tipMixerTab, &tipVoiceControlTab, &tipHarmonySettingsTab, &tipSnapshotsTab, &tipPropertiesTab };
        for (int i = 0; i < 5; ++i)
            container.addTab (tabNames[i], new Content (tabNames[i]), *tips[i]);
        // With a 19-pixel strip, this leaves each content 980 x 201 (220 - 19).
        container.setSize (980, 220);
    }

    // The lightest pixel of the area: fully covered text or icon pixels show the tab's colour.
    static juce::Colour lightest (const juce::Image& shot, juce::Rectangle<int> area)
    {
        // Starting from black means that any brighter pixel replaces it; because the comparison is
        // strict, the first of several equally bright pixels in row order is kept.
        juce::Colour best = juce::Colours::black;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixelAt (shot, x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = pixelAt (shot, x, y);
        return best;
    }

    // Tolerance 0 counts exact matches only.
    int pixelsNear (const juce::Image& shot, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 0)
    {
        return countPixels (shot, area, [=] (juce::Colour c) { return coloursNear (c, colour, tolerance); });
    }
};

// The colour of the names and the icon of tabs that are neither current nor hovered.
const juce::Colour grey211 = rgb (211, 211, 211);
} // namespace

TEST_F (SettingsStrip, TabsAndContentsAreLaidOutAndTheFirstShows)
{
    EXPECT_TRUE (container.isOpaque());
    ASSERT_EQ (container.getNumTabs(), 5);
    // Four text tabs, each 160 wide, from x 0; the icon tab is 30 wide and pinned to the right
    // edge, 980 - 30 = 950.
    const juce::Rectangle<int> expected[] = { { 0, 0, 160, 19 }, { 160, 0, 160, 19 }, { 320, 0, 160, 19 }, { 480, 0, 160, 19 }, { 950, 0, 30, 19 } };
    for (int i = 0; i < 5; ++i)
    {
        auto* button = container.getTabButton (i);
        EXPECT_EQ (button->getBounds(), expected[i]) << i;
        EXPECT_EQ (button->getName(), tabNames[i]);
        EXPECT_EQ (button->getIndex(), i);
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (container.getTabContent (i)->getBounds(), juce::Rectangle<int> (0, 19, 980, 201)) << i;
        EXPECT_EQ (container.getTabContent (i)->isVisible(), i == 0) << i;
    }
    EXPECT_EQ (container.getCurrentIndex(), 0);

    // Too short for the strip: the contents get no height rather than a negative one.
    container.setSize (500, 10);
    // 10 - 19 = -9 is clamped to 0, while the top stays at 19.
    EXPECT_EQ (container.getTabContent (3)->getBounds(), juce::Rectangle<int> (0, 19, 500, 0));
    // The icon tab stays pinned right: 500 - 30 = 470.
    EXPECT_EQ (container.getTabButton (4)->getBounds(), juce::Rectangle<int> (470, 0, 30, 19));
}

TEST_F (SettingsStrip, ShowTabShowsOnlyItsContentAndRepaintsTheTwoButtons)
{
    // One counter per button, created before showTab so that only its repaints are counted.
    std::vector<std::unique_ptr<ScopedRepaintCount>> repaints;
    for (int i = 0; i < 5; ++i)
        repaints.push_back (std::make_unique<ScopedRepaintCount> (*container.getTabButton (i)));

    container.showTab (2);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (container.getTabContent (i)->isVisible(), i == 2) << i;
        // Only the old current tab (0) and the new one (2) repaint.
        EXPECT_EQ (repaints[(size_t) i]->get() > 0, i == 0 || i == 2) << i;
    }
    EXPECT_EQ (container.getCurrentIndex(), 2);

    // Past the last tab: nothing shows and no tab is marked.
    for (auto& r : repaints)
        r->reset();
    // Index 7 is past the five tabs: the previous current tab 2 repaints because it loses its
    // mark, and every content is hidden.
    container.showTab (7);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE (container.getTabContent (i)->isVisible()) << i;
        EXPECT_EQ (repaints[(size_t) i]->get() > 0, i == 2) << i;
    }
    repaints.clear();

    const auto shot = paintToImage (container);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (pixelsNear (shot, container.getTabButton (i)->getBounds(), juce::Colours::white), 0) << i;

    // And back from there.
    container.showTab (4);
    EXPECT_TRUE (container.getTabContent (4)->isVisible());
    EXPECT_EQ (container.getCurrentIndex(), 4);
}

TEST_F (SettingsStrip, ColoursTextIconAndDividers)
{
    container.showTab (1);
    const auto shot = paintToImage (container);

    // The dark background everywhere the tabs leave free.
    EXPECT_EQ (pixelAt (shot, 700, 10), rgb (80, 81, 90));
    // This point is inside tab 0, which is not current, so unselected tabs share the background.
    EXPECT_EQ (pixelAt (shot, 2, 2), rgb (80, 81, 90));

    // The current tab's name in white, the others' in light grey.
    const auto lit = [] (juce::Colour c) { return c.getBrightness() > 0.6f; };
    for (int i = 0; i < 4; ++i)
    {
        // Trimming the last column keeps the divider out of the area.
        const auto area = container.getTabButton (i)->getBounds().withTrimmedRight (1);
        EXPECT_EQ (lightest (shot, area), i == 1 ? juce::Colours::white : grey211) << i;
        EXPECT_GT (countPixels (shot, area, lit), 30) << i;
    }

    // The names are centred in their tabs.
    for (int i = 0; i < 4; ++i)
    {
        const auto area = container.getTabButton (i)->getBounds();
        // Lit pixels in the left 80 columns and in the rest must agree to within a quarter of the
        // tab's total.
        EXPECT_NEAR (countPixels (shot, area.withWidth (80), lit), countPixels (shot, area.withTrimmedLeft (80), lit),
                     countPixels (shot, area, lit) / 4)
            << i;
    }

    // The icon tab draws its 14 x 14 icon's alpha in grey, right-aligned in (0, 0, 18, 18).
    const auto icon = container.getTabButton (4)->getBounds();
    // Columns 4 to 17 and rows 2 to 15 of the 30-wide icon tab; 4 + 14 = 18 puts the icon's right
    // edge at 18.
    const juce::Rectangle<int> iconArea (icon.getX() + 4, 2, 14, 14);
    EXPECT_EQ (lightest (shot, iconArea), grey211);
    EXPECT_GT (countPixels (shot, iconArea, lit), 20);
    // Columns 0 to 3, left of the icon, stay dark.
    EXPECT_EQ (countPixels (shot, icon.withWidth (4), lit), 0);
    // Columns 18 to 28 stay dark too, leaving column 29 for the divider.
    EXPECT_EQ (countPixels (shot, { icon.getX() + 18, 0, 11, 19 }, lit), 0);

    // A divider at each tab's right edge from y 2 to 16.
    for (int i = 0; i < 5; ++i)
    {
        // The divider is each tab's rightmost column.
        const int x = container.getTabButton (i)->getRight() - 1;
        for (int y = 2; y <= 16; ++y)
            EXPECT_EQ (pixelAt (shot, x, y), rgb (116, 116, 124)) << i << " y " << y;
        // Rows 1 and 17 differ, so the divider covers exactly rows 2 to 16.
        EXPECT_NE (pixelAt (shot, x, 1), rgb (116, 116, 124)) << i;
        EXPECT_NE (pixelAt (shot, x, 17), rgb (116, 116, 124)) << i;
    }

    // A hovered tab is white until the mouse leaves it.
    auto& hovered = *container.getTabButton (3);
    // (80, 9) is the middle of the 160 x 19 button, in its own coordinates.
    sendMouseEnter (hovered, { 80, 9 });
    EXPECT_EQ (lightest (paintToImage (container), hovered.getBounds()), juce::Colours::white);
    // y 30 is below the 19-high button, so the mouse leaves it.
    sendMouseExit (hovered, { 80, 30 });
    EXPECT_EQ (lightest (paintToImage (container), hovered.getBounds()), grey211);

    // The current icon tab is white too.
    container.showTab (4);
    const auto iconShot = paintToImage (container);
    EXPECT_EQ (lightest (iconShot, iconArea), juce::Colours::white);
    // Tab 3, no longer hovered and not current, is back to grey.
    EXPECT_EQ (lightest (iconShot, container.getTabButton (3)->getBounds()), grey211);
}

TEST (SettingsStripLifetime, ContentsGoBeforeButtonsEachLastToFirst)
{
    std::vector<juce::String> log;
    struct ButtonWatch : juce::ComponentListener
    {
        std::vector<juce::String>& log;
        explicit ButtonWatch (std::vector<juce::String>& l) : log (l) {}
        // Logs each button as it is deleted; the name matches the tab's name.
        void componentBeingDeleted (juce::Component& c) override { log.push_back ("button " + c.getName()); }
    } watch (log);

    {
        CtvrJCantorelSettingsTabContainer container;
        for (const char* name : { "a", "b", "c" })
        {
            container.addTab (name, new Content (name, &log), "hover");
            // The tab just added is the last one, so its button gets the watcher.
            container.getTabButton (container.getNumTabs() - 1)->addComponentListener (&watch);
        }
        // The first tab added shows without any showTab call.
        EXPECT_EQ (container.getTabContent (0)->isVisible(), true);
    }
    // Every content goes before any button, and within each group the last added goes first.
    const std::vector<juce::String> expected = { "content c", "content b", "content a", "button c", "button b", "button a" };
    EXPECT_EQ (log, expected);
}
