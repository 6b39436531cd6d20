// The Properties tab and its unlock box over real melody controllers, without a window: which
// melody it shows for a time range, the lock and what it guards, and where edits go.
#include "editor/CtvrJCantorelPropertiesTab.h"
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/PanelDrawing.h"
#include "support/editor/MelodyRegions.h"
#include "support/editor/OverlayTestHost.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

using namespace testsupport;
using Tab = CtvrJCantorelPropertiesTab;

namespace
{
// Counts every refresh call so a test can tell whether setTimeRange or a manager message made the
// tab redo its work. It still calls the base refresh, so the widgets update as usual.
struct CountingTab : Tab
{
    using Tab::Tab;
    void refresh() override
    {
        ++refreshes;
        Tab::refresh();
    }
    int refreshes = 0;
};

// Builds two adjacent melodies over one manager. The first spans 0 to 3 with key 2 and scale 5,
// and the second spans 3 to 5 with key 7 and scale 1. AMelodyShowsFourColumnsLocked and
// FollowsTheRangeAndTheHarmonizationManager read these values back from the key selector and the
// scale list.
struct TabFixture
{
    TabFixture()
    {
        first = regions.addMelody (0.0, 3.0, 2, 5);
        second = regions.addMelody (3.0, 5.0, 7, 1);
        // The column x positions, the 500 × 120 message box at (240, 40) and the panel background
        // drawn in the tests all assume this 980 × 201 size.
        tab.setBounds (0, 0, 980, 201);
        // Made visible so that hiding it later, in HidingOrShowingLocksAgain, is a real change of
        // state.
        tab.setVisible (true);
    }

    bool widgetsShown()
    {
        // All four columns must be visible. widgetsHidden needs all four hidden, so a mixed state
        // fails both checks.
        return tab.getUnlockBox().isVisible() && tab.getKeySelector().isVisible() && tab.getScaleList().isVisible()
               && tab.getInputProperties().isVisible();
    }
    bool widgetsHidden()
    {
        return ! tab.getUnlockBox().isVisible() && ! tab.getKeySelector().isVisible() && ! tab.getScaleList().isVisible()
               && ! tab.getInputProperties().isVisible();
    }
    bool locked()
    {
        // Checks the box state and every editor's interaction flag together, so a lock that leaves
        // even one editor live fails the check.
        return ! tab.getUnlockBox().isUnlocked() && ! tab.getKeySelector().interactive && ! tab.getScaleList().interactive
               && ! tab.getInputProperties().getStandardPitchField().isEnabled()
               && ! tab.getInputProperties().getTempoField().isEnabled();
    }
    bool unlocked()
    {
        return tab.getUnlockBox().isUnlocked() && tab.getKeySelector().interactive && tab.getScaleList().interactive
               && tab.getInputProperties().getStandardPitchField().isEnabled()
               && tab.getInputProperties().getTempoField().isEnabled();
    }
    void unlock()
    {
        // triggerClick delivers the click through the message queue, so the queue is drained
        // before the state is read. A failing ASSERT here only returns from this helper, and the
        // calling test goes on.
        tab.getUnlockBox().getUnlockButton().triggerClick();
        ASSERT_TRUE (drainPostedMessages());
        ASSERT_TRUE (unlocked());
    }
    // The message's embossed lettering has white in it; the panel background has none.
    int messagePixels()
    {
        // Counts near-white pixels inside the message box. The test compares this with the bare
        // panel background, which has none there, so any count above zero comes from the message's
        // lettering.
        const auto image = paintToImage (tab);
        return countPixels (image, { 240, 40, 500, 120 }, [] (juce::Colour c)
                            { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; });
    }

    // Declared first so it is built before the regions and the tab and destroyed after them,
    // because members are destroyed in reverse order.
    ScopedOverlayLook look;
    MelodyRegions regions;
    // Takes regions.manager, so regions must be declared before the tab and constructed first.
    CountingTab tab { regions.manager };
    CtvrJHarmonizerQuorvaneCtrl* first = nullptr;
    CtvrJHarmonizerQuorvaneCtrl* second = nullptr;
};

// Left of the black keys, so a white key's own area.
juce::Point<float> keyCentre (CtvrJCantorelKeySelectorBox& keys, int key) { return { 20.0f, (float) keys.getKeyAreas()[key].getCentreY() }; }
} // namespace

// Each case first moves to a range inside one melody, so the widgets start shown. It then moves to
// a range that yields no single melody and checks that the widgets hide and the message is
// painted.
TEST (PropertiesTab, NoMelodyOrSeveralShowTheMessage)
{
    struct Case { const char* name; double start, end; };
    // 2–4 crosses the boundary at 3, 6–7 lies past the second melody's end at 5, and 4–6 starts
    // inside the second melody and runs beyond it. The pair -1, -1 is the range used for the
    // snapshot case.
    const Case cases[] = { { "snapshot selected", -1.0, -1.0 }, { "across two melodies", 2.0, 4.0 },
                           { "behind every melody", 6.0, 7.0 }, { "from a melody into nothing", 4.0, 6.0 } };
    for (const auto& c : cases)
    {
        // A fresh fixture for each case, so no lock or selection carries over from the case
        // before.
        TabFixture f;
        f.tab.setTimeRange (1.0, 2.0);
        ASSERT_TRUE (f.widgetsShown()) << c.name;
        f.tab.setTimeRange (c.start, c.end);
        EXPECT_EQ (f.tab.getController(), nullptr) << c.name;
        EXPECT_TRUE (f.widgetsHidden()) << c.name;
        EXPECT_GT (f.messagePixels(), 200) << c.name;
    }

    // A fixture that has never been given a range starts with its widgets hidden.
    TabFixture f;
    EXPECT_TRUE (f.widgetsHidden());
    // Shows that the bare background has zero near-white pixels in the box. This makes the count
    // of over 200 above a measure of the lettering alone.
    EXPECT_EQ (countPixels (drawToImage (980, 201, [] (juce::Graphics& g) { drawPanelBackground (g, { 0, 0, 980, 201 }); }),
                            { 240, 40, 500, 120 }, [] (juce::Colour c) { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; }),
               0);
    // Pins the exact wording, since PanelMessagesAreShownWhole lays out this same constant.
    EXPECT_STREQ (Tab::unavailableMessage,
                  "Melody properties are not available for empty regions, or if the selection spans multiple input files.");
}

// The panels' messages are read whole: every character laid out (no ellipsis in place of a
// cut), inside the message box, at a height still easily read; the long "not available" one on
// more lines, smaller.
TEST (PropertiesTab, PanelMessagesAreShownWhole)
{
    TabFixture f;
    const juce::Rectangle<int> area (0, 0, 980, 201), box (240, 40, 500, 120);
    // The three panel messages: this tab's own, and the two from the harmonization settings tab.
    for (const juce::String text : { Tab::unavailableMessage, CtvrJCantorelHarmonizationSettingsTab::noRegionMessage,
                                     CtvrJCantorelHarmonizationSettingsTab::snapshotMessage })
    {
        SCOPED_TRACE (text);
        // Lays the text out centred in the 980 × 201 area. Each glyph is then checked against the
        // box and a minimum height.
        auto glyphs = arrangeCentredMessage (area, text);
        juce::String laidOut;
        std::set<int> lines;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            auto& glyph = glyphs.getGlyph (i);
            // Whitespace glyphs are left out of both the text and the line count, so the
            // comparison below is done without spaces.
            if (glyph.isWhitespace())
                continue;
            laidOut += glyph.getCharacter();
            // Rounded baselines collect into a set, so its size is the number of laid-out lines.
            lines.insert (juce::roundToInt (glyph.getBaselineY()));
            // Expanded by half a pixel so that glyph bounds landing on a fractional box edge still
            // count as inside.
            EXPECT_TRUE (box.toFloat().expanded (0.5f).contains (glyph.getBounds())) << glyph.getBounds().toString();
            EXPECT_GE (glyph.getBounds().getHeight(), 16.0f - 0.01f);
        }
        // Fails if any character was dropped, or replaced by an ellipsis when the text was cut.
        EXPECT_EQ (laidOut, text.removeCharacters (" "));
        if (text == Tab::unavailableMessage)
        {
            // More than three distinct baselines means the long message wraps onto at least four
            // lines.
            EXPECT_GT (lines.size(), 3u);
        }
    }

    // The tab as painted, with the lettering on every one of those lines.
    const auto picture = paintToImage (f.tab);
    // Writes the painted tab to a file and prints its path, for looking at by eye.
    std::cout << "screenshot: " << writeScreenshot (picture, "properties-unavailable-message").getFullPathName() << std::endl;
    // Lays out the same message again to find the baseline of each line.
    auto glyphs = arrangeCentredMessage (area, Tab::unavailableMessage);
    std::set<int> baselines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        baselines.insert (juce::roundToInt (glyphs.getGlyph (i).getBaselineY()));
    // For each line, a strip 14 px high from 12 px above the baseline across the box must hold
    // more than 20 near-white pixels. This proves every line is really painted and not only laid
    // out.
    for (int baseline : baselines)
        EXPECT_GT (countPixels (picture, { box.getX(), baseline - 12, box.getWidth(), 14 }, [] (juce::Colour c)
                                { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; }), 20) << baseline;
}

TEST (PropertiesTab, AMelodyShowsFourColumnsLocked)
{
    TabFixture f;
    // A range ending exactly where the next melody starts is still one melody.
    f.tab.setTimeRange (0.0, 3.0);
    // The range 0–3 ends exactly where the second melody starts, yet it still selects the first
    // melody.
    ASSERT_EQ (f.tab.getController(), f.first);
    ASSERT_TRUE (f.widgetsShown());

    const juce::Component* columns[] = { &f.tab.getUnlockBox(), &f.tab.getKeySelector(), &f.tab.getScaleList(), &f.tab.getInputProperties() };
    // The columns sit 184 px apart starting at x 138, all at y 20.
    const int xs[] = { 138, 322, 506, 690 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (columns[i]->getX(), xs[i]) << i;
        EXPECT_EQ (columns[i]->getY(), 20) << i;
    }
    // The key 2 and scale 5 given to the first melody in the fixture.
    EXPECT_EQ (f.tab.getKeySelector().getSelectedKey(), 2);
    EXPECT_EQ (f.tab.getScaleList().getSelectedIndex(), 5);
    EXPECT_EQ (f.tab.getInputProperties().getController(), f.first);
    // Thirteen scales, so the last index is 12.
    ASSERT_EQ (f.tab.getScaleList().getNumItems(), 13);
    EXPECT_EQ (f.tab.getScaleList().getItemText (12), "Pentatonic min");
    // A newly shown melody starts locked.
    EXPECT_TRUE (f.locked());

    auto& label = f.tab.getUnlockBox().getLabel();
    EXPECT_EQ (label.getText(), "In order to edit the\noriginal melody\nproperties, click\n the unlock button below.");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (54, 65, 73));
    EXPECT_EQ (label.getFont().getTypefaceName(), "Arial Embedded");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.65f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredTop));
    // The relative bounds round half-pixel edges of the 151-px column.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 10, 131, 82));
    auto& button = f.tab.getUnlockBox().getUnlockButton();
    EXPECT_EQ (button.getName(), "unlock");
    // Size and place are checked within ±1 px. Its centre x of 75 sits in the middle of the 151 px
    // column.
    EXPECT_NEAR (button.getWidth(), 38, 1);
    EXPECT_NEAR (button.getHeight(), 31, 1);
    EXPECT_NEAR (button.getBounds().getCentreX(), 75, 1);
    EXPECT_NEAR (button.getY(), 91, 1);
    // Each click flips the state. HidingOrShowingLocksAgain relies on this when a second click
    // locks again.
    EXPECT_TRUE (button.getClickingTogglesState());
}

TEST (PropertiesTab, LockedWidgetsIgnoreTheMouse)
{
    TabFixture f;
    f.tab.setTimeRange (1.0, 2.0);
    auto& keys = f.tab.getKeySelector();
    // While locked, hovering a key leaves no key hovered (-1).
    sendMouseMove (keys, keyCentre (keys, 9));
    EXPECT_EQ (keys.getHoveredKey(), -1);
    sendMouseDown (keys, keyCentre (keys, 9));
    // A full press and release on key 9 leaves key 2 selected.
    sendMouseUp (keys, keyCentre (keys, 9), keyCentre (keys, 9));
    EXPECT_EQ (keys.getSelectedKey(), 2);
    auto& list = f.tab.getScaleList();
    auto& page = *list.getPageContainer().getPage (0);
    // A click on a row of the scale list's first page leaves scale 5 selected.
    sendMouseDown (page, { 50.0f, 30.0f });
    sendMouseUp (page, { 50.0f, 30.0f }, { 50.0f, 30.0f });
    EXPECT_EQ (list.getSelectedIndex(), 5);
    // Setting 0 holds the key and setting 1 the scale. Both stay unchanged in the controller
    // itself, not only in the widgets.
    EXPECT_EQ (f.first->getIntSetting (0), 2);
    EXPECT_EQ (f.first->getIntSetting (1), 5);
}

TEST (PropertiesTab, UnlockedEditsGoStraightToTheMelody)
{
    TabFixture f;
    f.tab.setTimeRange (1.0, 2.0);
    f.unlock();

    auto& keys = f.tab.getKeySelector();
    // Only a release is sent. The selector acts on the release, and the controller's setting 0
    // changes at once.
    sendMouseUp (keys, keyCentre (keys, 9), keyCentre (keys, 9));
    EXPECT_EQ (keys.getSelectedKey(), 9);
    EXPECT_EQ (f.first->getIntSetting (0), 9);

    auto& page = *f.tab.getScaleList().getPageContainer().getPage (0);
    // Each page holds seven rows. A point 3.5 row heights down lands in the middle of row 3,
    // giving index 3.
    const float rowHeight = (float) page.getHeight() / 7.0f;
    sendMouseUp (page, { 50.0f, rowHeight * 3.5f }, { 50.0f, rowHeight * 3.5f });
    EXPECT_EQ (f.first->getIntSetting (1), 3);
    // The second melody keeps its key 7: edits reach only the melody shown.
    EXPECT_EQ (f.second->getIntSetting (0), 7);
}

TEST (PropertiesTab, HidingOrShowingLocksAgain)
{
    struct Case { const char* name; bool hideTab; };
    // One case hides the whole tab and the other hides only the unlock box. Both must leave the
    // widgets locked.
    for (const auto& c : { Case { "tab", true }, Case { "box", false } })
    {
        TabFixture f;
        f.tab.setTimeRange (1.0, 2.0);
        f.unlock();
        // The cast gives both branches of the conditional the same type.
        juce::Component& hidden = c.hideTab ? static_cast<juce::Component&> (f.tab) : f.tab.getUnlockBox();
        hidden.setVisible (false);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_TRUE (f.locked()) << c.name;
        // Showing the box again does not restore the earlier unlock.
        hidden.setVisible (true);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_TRUE (f.locked()) << c.name;
    }

    // A second click locks as well.
    TabFixture f;
    f.tab.setTimeRange (1.0, 2.0);
    f.unlock();
    // Because the button toggles its state, a second click locks again.
    f.tab.getUnlockBox().getUnlockButton().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (f.locked());
}

TEST (PropertiesTab, LockOnlySpeaksWhenItChangesSomething)
{
    TabFixture f;
    f.tab.setTimeRange (1.0, 2.0);
    // Counts the unlock box's change notifications.
    ChangeCount changes (f.tab.getUnlockBox());
    // Locking a box that is already locked sends nothing (count stays 0).
    f.tab.getUnlockBox().lock();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (changes.count, 0);
    // The unlock sends one notification, and the lock after it sends a second.
    f.unlock();
    EXPECT_EQ (changes.count, 1);
    f.tab.getUnlockBox().lock();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (changes.count, 2);
    EXPECT_TRUE (f.locked());
}

TEST (PropertiesTab, FollowsTheRangeAndTheHarmonizationManager)
{
    TabFixture f;
    // Taken as a baseline, because the fixture's construction may already have refreshed the tab.
    const int before = f.tab.refreshes;
    f.tab.setTimeRange (1.0, 2.0);
    // A new melody causes exactly one refresh.
    EXPECT_EQ (f.tab.refreshes, before + 1);
    // The same melody again: nothing to do.
    f.tab.setTimeRange (0.5, 2.5);
    EXPECT_EQ (f.tab.refreshes, before + 1);

    // A zero-length range at 3.5 lies inside the second melody and selects it. That is a change,
    // so it causes a second refresh.
    f.tab.setTimeRange (3.5, 3.5);
    EXPECT_EQ (f.tab.getController(), f.second);
    EXPECT_EQ (f.tab.refreshes, before + 2);
    EXPECT_EQ (f.tab.getKeySelector().getSelectedKey(), 7);

    // An outside change (an undo, say) reaches the tab through the manager.
    f.second->setIntSetting (0, 4);
    f.second->setIntSetting (1, 10);
    f.regions.manager.sendChangeMessage();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (f.tab.getKeySelector().getSelectedKey(), 4);
    EXPECT_EQ (f.tab.getScaleList().getSelectedIndex(), 10);
}

TEST (PropertiesTab, AMelodyRemovedUnderTheTabIsDropped)
{
    // The manager says a melody went, whose controller went with it: the tab must not read it.
    TabFixture f;
    f.tab.setTimeRange (3.5, 4.5);
    ASSERT_EQ (f.tab.getController(), f.second);
    // Index 1 is the second melody, the one the tab is showing.
    f.regions.removeMelody (1);
    ASSERT_TRUE (drainPostedMessages());
    // The tab drops the controller, hides its widgets, and clears the input properties' controller
    // too, so nothing reads the removed one.
    EXPECT_EQ (f.tab.getController(), nullptr);
    EXPECT_TRUE (f.widgetsHidden());
    EXPECT_EQ (f.tab.getInputProperties().getController(), nullptr);
}
