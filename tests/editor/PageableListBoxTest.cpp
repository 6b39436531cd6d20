// The pageable list without a window: geometry, painting, selection and listeners, sliding,
// hover and leave rules, the toggle icon, and owners that refill the list from inside its calls.
#include "editor/CtvrJCantorelPageableListBox.h"
#include "resources/CtvrJContextInfo.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace testsupport;
using List = CtvrJCantorelPageableListBox;

namespace
{
// Box background; also the colour of the dots for pages not in view.
const juce::Colour boxColour (119, 140, 156);
// Fill of the selected row and of the current page's dot.
const juce::Colour darkColour (66, 80, 89);
// Fill of the hovered row.
const juce::Colour hoverColour (79, 95, 105);
// Colour of the frame and of the row separators.
const juce::Colour lineColour (54, 65, 73);

// Item i gets the text "Item i" and the id i + 1, so ids never equal indices.
void fill (List& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.addItem ("Item " + juce::String (i), i + 1);
}

struct ListFixture
{
    // 151 x 176 gives a 151 square page area with a 25 pixel strip for the dots below it.
    explicit ListFixture (int count)
    {
        list.setSize (151, 176);
        fill (list, count);
    }

    List::PageComponent& page (int i) { return *list.getPageContainer().getPage (i); }
    // Rows are 151 / 7 high; x 60 and 10 pixels below the row's top keep the point inside that
    // row, e.g. row 4 gives y = 4 * 21.57 + 10 = 96.3.
    juce::Point<float> rowCentre (int row) const { return { 60.0f, (float) row * 151.0f / 7.0f + 10.0f }; }
    // Sliding means the animator is still moving the page container.
    bool sliding() { return list.getAnimator().isAnimating (&list.getPageContainer()); }
    // Fails the test if the slide has not ended within 10000 ms.
    void waitForSlide() { ASSERT_TRUE (runMessageLoopUntil ([this] { return ! sliding(); }, 10000)); }

    List list;
};

struct Recorder : List::Listener
{
    // Appends name plus event to a shared log, so the order across several listeners can be
    // checked.
    Recorder (std::vector<juce::String>& log, juce::String name) : log (log), name (std::move (name)) {}
    void listSelectionChanged (List*) override { log.push_back (name + ".selection"); }
    void listToggleChanged (List*) override { log.push_back (name + ".toggle"); }
    std::vector<juce::String>& log;
    juce::String name;
};

// Counts how many of its kind are alive, so that replaced objects can be seen to go.
template <typename Base>
struct Counted : Base
{
    // alive refers to a counter outside the object, so the count can still be read after the
    // object is deleted.
    template <typename... Args>
    explicit Counted (int& aliveCount, Args&&... args) : Base (std::forward<Args> (args)...), alive (aliveCount)
    {
        ++alive;
    }
    ~Counted() override { --alive; }
    int& alive;
};
using CountedRenderer = Counted<List::DefaultItemRenderer>;

struct TestToggleLook : List::ToggleIconLook
{
    // Records each area it is asked to draw and fills it orange, so the icon's place can be found
    // in the painted image.
    void drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area, List&, bool) override
    {
        areas.push_back (area);
        g.setColour (juce::Colours::orange);
        g.fillRect (area);
    }
    juce::String getTooltip() override { return "Snap to scale"; }
    std::vector<juce::Rectangle<int>> areas;
};

struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    // Records the text and the duration of each info shown.
    void showInfo (juce::Component*, const juce::String& text, int ms) override { shown.push_back ({ text, ms }); }
    void hideInfo (juce::Component*) override {}
    std::vector<std::pair<juce::String, int>> shown;
};

struct InfoParent : juce::Component, CtvrJContextInfo::ContainingComponent
{
    // When the list is a child of this parent, its tooltips arrive in this recorder.
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
    RecordingInfo info;
};

struct NullCallback : List::ItemEditorCallback
{
    // Counts edits; every test that sets one expects zero.
    void itemTextEdited (int, const juce::String&) override { ++calls; }
    int calls = 0;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Geometry and painting

TEST (PageableListBox, PagesAndDotsFollowTheItemCount)
{
    // Seven items fit a page: 7 need one page, 8 need two, 15 need three, and an empty list has
    // none.
    struct Case { int items, pages; std::vector<juce::Rectangle<int>> paintedDots; };
    // Dots are 12 wide and 16 apart, centred in 151: two span 28, (151 - 28) / 2 = 61.5 gives 61;
    // three span 44, (151 - 44) / 2 = 53.5 gives 53; y is 151 + (25 - 12) / 2 = 157.5, giving 157.
    const Case cases[] = { { 0, 0, {} }, { 7, 1, {} }, { 8, 2, { { 61, 157, 12, 12 }, { 77, 157, 12, 12 } } },
                           { 15, 3, { { 53, 157, 12, 12 }, { 69, 157, 12, 12 }, { 85, 157, 12, 12 } } } };
    for (const auto& c : cases)
    {
        ListFixture f (c.items);
        EXPECT_EQ (f.list.getNumPages(), c.pages) << c.items;
        // Pages lie side by side in the container, each 151 wide, so its width is 151 times the
        // page count.
        EXPECT_EQ (f.list.getPageContainer().getBounds(), juce::Rectangle<int> (0, 0, 151 * c.pages, 151)) << c.items;
        for (int p = 0; p < c.pages; ++p)
            EXPECT_EQ (f.page (p).getBounds(), juce::Rectangle<int> (151 * p, 0, 151, 151)) << c.items;

        const auto image = paintToImage (f.list);
        // Nothing but the box: background inside, frame on the edges, the dot strip empty unless
        // there are several pages.
        EXPECT_EQ (pixelAt (image, 140, 140), boxColour) << c.items;
        // (75, 0), (150, 140) and (140, 150) lie on the top, right and bottom edges of the 151
        // page area.
        EXPECT_EQ (pixelAt (image, 75, 0), lineColour) << c.items;
        EXPECT_EQ (pixelAt (image, 150, 140), lineColour) << c.items;
        EXPECT_EQ (pixelAt (image, 140, 150), lineColour) << c.items;
        // Any pixel that is not fully transparent counts; a single page draws no dots at all.
        const int stripPixels = countPixels (image, { 0, 151, 151, 25 }, [] (juce::Colour p) { return p.getAlpha() > 0; });
        if (c.paintedDots.empty())
        {
            EXPECT_EQ (stripPixels, 0) << c.items;
        }
        else
        {
            ASSERT_EQ (f.list.getDotAreas().size(), (int) c.paintedDots.size());
            for (size_t i = 0; i < c.paintedDots.size(); ++i)
            {
                EXPECT_EQ (f.list.getDotAreas()[(int) i], c.paintedDots[i]);
                const auto centre = c.paintedDots[i].getCentre();
                // Only the first dot, for the page in view, is dark.
                EXPECT_EQ (pixelAt (image, centre.x, centre.y), i == 0 ? darkColour : boxColour) << c.items << " dot " << i;
            }
        }
    }
}

TEST (PageableListBox, RowsSpanRoundedSeventhsAndTheMouseRowTruncates)
{
    ListFixture f (8);
    const auto image = paintToImage (f.list);
    // Separator lines under rows 0..5; row 6 ends on the frame.
    for (const int y : { 21, 43, 64, 86, 107, 129 })
    {
        // Separators sit at k * 151 / 7 truncated, 21.57 to 21, 43.14 to 43, 64.71 to 64, with
        // background on both sides, so each line is one pixel thick.
        EXPECT_EQ (pixelAt (image, 120, y), lineColour) << y;
        EXPECT_EQ (pixelAt (image, 120, y - 1), boxColour) << y;
        EXPECT_EQ (pixelAt (image, 120, y + 1), boxColour) << y;
    }

    struct Case { float y; int page0, page1; };
    // The row is y * 7 / 151 truncated: 21.5 gives 0.997, row 0; 21.6 gives 1.001, row 1; 43.2
    // gives 2.003, row 2; page 1 adds 7. At 151 (row 7) there is no row, and -0.5 also gives -1,
    // not the 0 that truncating toward zero would give.
    const Case cases[] = { { 0.0f, 0, 7 },       { 21.5f, 0, 7 },   { 21.6f, 1, 8 },     { 43.1f, 1, 8 },
                           { 43.2f, 2, 9 },      { 150.9f, 6, 13 }, { 151.0f, -1, -1 }, { -0.5f, -1, -1 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (f.page (0).itemIndexAt (c.y), c.page0) << c.y;
        EXPECT_EQ (f.page (1).itemIndexAt (c.y), c.page1) << c.y;
    }
}

TEST (PageableListBox, SelectedAndHoveredRowsAndTheText)
{
    ListFixture f (8);
    f.list.setSelectedIndex (2, false);
    // Enter and then move, so the page records row 4 as hovered.
    sendMouseEnter (f.page (0), f.rowCentre (4));
    sendMouseMove (f.page (0), f.rowCentre (4));
    EXPECT_EQ (f.page (0).getHoveredRow(), 4);

    const auto image = paintToImage (f.list);
    EXPECT_EQ (pixelAt (image, 120, 54), darkColour);  // row 2: 43..64
    EXPECT_EQ (pixelAt (image, 120, 97), hoverColour); // row 4: 86..107
    EXPECT_EQ (pixelAt (image, 120, 32), boxColour);
    // The text is drawn white on the marked rows, dark elsewhere.
    auto whiteIn = [&] (int top) {
        // Counts pixels in a 50 x 18 strip from x 7, 2 pixels below the row's top, where the text
        // is drawn.
        return countPixels (image, { 7, top + 2, 50, 18 }, [] (juce::Colour p) { return p.getBrightness() > 0.9f; });
    };
    auto darkIn = [&] (int top) {
        return countPixels (image, { 7, top + 2, 50, 18 }, [] (juce::Colour p) { return p.getBrightness() < 0.45f; });
    };
    // Rows 2 (selected) and 4 (hovered) carry white text; row 0 carries only dark text.
    EXPECT_GT (whiteIn (43), 5);
    EXPECT_GT (whiteIn (86), 5);
    EXPECT_EQ (whiteIn (0), 0);
    EXPECT_GT (darkIn (0), 5);
}

// ---------------------------------------------------------------------------------------------
// Selection and listeners

TEST (PageableListBox, SelectingWithoutNotificationJumpsToThePage)
{
    ListFixture f (10);
    std::vector<juce::String> log;
    Recorder a (log, "a");
    f.list.addListener (&a);

    // Without notification the list still goes straight to page 1 (9 / 7 truncates to 1), with the
    // container at -151, no slide and no listener call.
    f.list.setSelectedIndex (9, false);
    EXPECT_EQ (f.list.getSelectedIndex(), 9);
    EXPECT_EQ (f.list.getCurrentPage(), 1);
    EXPECT_EQ (f.list.getPageContainer().getX(), -151);
    EXPECT_FALSE (f.sliding());
    EXPECT_TRUE (log.empty());

    // -1 clears the selection and returns to page 0.
    f.list.setSelectedIndex (-1, false);
    EXPECT_EQ (f.list.getCurrentPage(), 0);
    EXPECT_EQ (f.list.getPageContainer().getX(), 0);
}

TEST (PageableListBox, ListenersRunLastRegisteredFirstOnceEach)
{
    ListFixture f (3);
    std::vector<juce::String> log;
    Recorder a (log, "a"), b (log, "b"), c (log, "c");
    f.list.addListener (&a);
    f.list.addListener (&b);
    // nullptr is ignored, and adding a a second time leaves a in its first place, so each listener
    // runs once, newest first.
    f.list.addListener (nullptr);
    f.list.addListener (&c);
    f.list.addListener (&a);

    f.list.setSelectedIndex (1, true);
    EXPECT_EQ (log, (std::vector<juce::String> { "c.selection", "b.selection", "a.selection" }));

    log.clear();
    // Toggle notifications follow the same order.
    f.list.setToggleState (true, true);
    EXPECT_TRUE (f.list.getToggleState());
    EXPECT_EQ (log, (std::vector<juce::String> { "c.toggle", "b.toggle", "a.toggle" }));

    log.clear();
    f.list.removeListener (&b);
    // Passing false as the second argument changes the toggle without telling anyone; with b
    // removed only c and a hear the selection.
    f.list.setToggleState (false, false);
    f.list.setSelectedIndex (2, true);
    EXPECT_EQ (log, (std::vector<juce::String> { "c.selection", "a.selection" }));
}

TEST (PageableListBox, ClearEmptiesEverything)
{
    ListFixture f (9);
    f.list.setSelectedIndex (8, false);
    // clear resets the items, pages, dots and selection together.
    f.list.clear();
    EXPECT_EQ (f.list.getNumItems(), 0);
    EXPECT_EQ (f.list.getNumPages(), 0);
    EXPECT_TRUE (f.list.getDotAreas().isEmpty());
    EXPECT_EQ (f.list.getSelectedIndex(), -1);
    // Any index out of range, before or after, gives empty text.
    EXPECT_EQ (f.list.getItemText (0), "");

    fill (f.list, 3);
    EXPECT_EQ (f.list.getNumPages(), 1);
    EXPECT_EQ (f.list.getItemText (2), "Item 2");
    // The id is 3 because fill gives index i the id i + 1.
    EXPECT_EQ (f.list.getItemId (2), 3);
    EXPECT_EQ (f.list.getItemText (3), "");
    EXPECT_EQ (f.list.getItemText (-1), "");
}

// ---------------------------------------------------------------------------------------------
// Mouse: clicks, sliding, leaving

TEST (PageableListBox, AClickOnARowSelectsIt)
{
    ListFixture f (10);
    std::vector<juce::String> log;
    Recorder a (log, "a");
    f.list.addListener (&a);

    // Row 1 of page 1 is index 7 + 1 = 8.
    sendClick (f.page (1), f.rowCentre (1));
    EXPECT_EQ (f.list.getSelectedIndex(), 8);
    EXPECT_EQ (log, (std::vector<juce::String> { "a.selection" }));

    // A drag is no click.
    log.clear();
    sendMouseDown (f.page (0), f.rowCentre (0));
    // Released 30 pixels below the press, the gesture counts as a drag, so the selection stays 8
    // and no listener runs.
    sendMouseUp (f.page (0), f.rowCentre (0), f.rowCentre (0) + juce::Point<float> (0.0f, 30.0f));
    EXPECT_EQ (f.list.getSelectedIndex(), 8);
    EXPECT_TRUE (log.empty());
}

// The default renderer selects and renames only rows that hold an item: the empty rows after the
// last item would hand owners an index they never added.
TEST (PageableListBox, EmptyRowsAfterTheLastItemCannotBeSelected)
{
    // With ten items, page 1 holds indices 7..9, so its rows 3..6 are empty.
    ListFixture f (10);
    std::vector<juce::String> log;
    Recorder a (log, "a");
    f.list.addListener (&a);
    f.list.setSelectedIndex (9, false);
    NullCallback callback;
    f.list.setItemEditorCallback (&callback);

    // Row 5 of page 1 would be 7 + 5 = 12, past the last index 9; the selection stays and nobody
    // is told.
    sendClick (f.page (1), f.rowCentre (5)); // index 12 of 10
    EXPECT_EQ (f.list.getSelectedIndex(), 9);
    EXPECT_TRUE (log.empty());

    // A double click on the same empty row opens no editor.
    sendDoubleClick (f.page (1), f.rowCentre (5));
    EXPECT_TRUE (f.list.isNotEditing());
    EXPECT_FALSE (f.list.getItemEditor()->isEditing());

    auto* renderer = f.list.getItemRenderer();
    EXPECT_TRUE (renderer->canSelectItem (9));
    // -1 can be selected but not edited; 10, one past the end, can be neither.
    EXPECT_TRUE (renderer->canSelectItem (-1));
    EXPECT_FALSE (renderer->canSelectItem (10));
    EXPECT_TRUE (renderer->canEditItem (9));
    EXPECT_FALSE (renderer->canEditItem (10));
    EXPECT_FALSE (renderer->canEditItem (-1));
}

// Drags reach the renderer on every row that holds an item, whatever the flags.
TEST (PageableListBox, DragsGoToTheRendererForItemRows)
{
    // Records the index each drag reaches it with.
    struct DragRenderer : List::DefaultItemRenderer
    {
        using List::DefaultItemRenderer::DefaultItemRenderer;
        bool itemMouseDrag (const juce::MouseEvent&, int index) override
        {
            drags.push_back (index);
            return true;
        }
        std::vector<int> drags;
    };
    ListFixture f (10);
    auto* renderer = new DragRenderer (&f.list);
    f.list.setItemRenderer (renderer);
    // The reported index is the row under the pointer where the drag ends: row 2 of page 1 is 9,
    // not the 8 where it began.
    sendMouseDrag (f.page (1), f.rowCentre (1), f.rowCentre (2));
    // Ending on row 5 of page 1, index 12, past the last item, reaches no renderer.
    sendMouseDrag (f.page (1), f.rowCentre (2), f.rowCentre (5)); // index 12 of 10
    f.list.interactive = false;
    // With interactive off, drags still arrive: row 3 of page 0 is index 3.
    sendMouseDrag (f.page (0), f.rowCentre (0), f.rowCentre (3));
    EXPECT_EQ (renderer->drags, (std::vector<int> { 9, 3 }));
}

TEST (PageableListBox, HoveringADotSlidesToItsPage)
{
    ListFixture f (10);
    const auto dot1 = f.list.getDotAreas()[1].getCentre().toFloat();
    // Hovering a dot sets the page at once and starts an animated slide of the container.
    sendMouseMove (f.list, dot1);
    EXPECT_EQ (f.list.getHoveredDot(), 1);
    EXPECT_EQ (f.list.getCurrentPage(), 1);
    EXPECT_TRUE (f.sliding());
    f.waitForSlide();
    // After the slide the container sits at x -151, showing the second page, and stays 2 * 151
    // wide.
    EXPECT_EQ (f.list.getPageContainer().getBounds(), juce::Rectangle<int> (-151, 0, 302, 151));

    const auto image = paintToImage (f.list);
    EXPECT_EQ (pixelAt (image, (int) dot1.x, (int) dot1.y), darkColour);
}

TEST (PageableListBox, PressingADotChangesThePageWithoutSliding)
{
    ListFixture f (10);
    // A press sets the page and the dot colours at once but leaves the container where it is.
    sendMouseDown (f.list, f.list.getDotAreas()[1].getCentre().toFloat());
    EXPECT_EQ (f.list.getCurrentPage(), 1);
    EXPECT_FALSE (f.sliding());
    EXPECT_EQ (f.list.getPageContainer().getX(), 0);

    const auto image = paintToImage (f.list);
    const auto dot1 = f.list.getDotAreas()[1].getCentre();
    EXPECT_EQ (pixelAt (image, dot1.x, dot1.y), darkColour);

    // Outside the dots nothing changes.
    sendMouseDown (f.list, { 5.0f, 170.0f });
    // A press in the strip at x 5, left of the dots, keeps page 1.
    EXPECT_EQ (f.list.getCurrentPage(), 1);
}

TEST (PageableListBox, LeavingAPageUpOrSidewaysReturnsToTheSelection)
{
    struct Case { const char* name; int selected; juce::Point<float> exitAt; int expectedPage; };
    // Selection 2 is on page 0 and selection 8 on page 1; leaving up, left or right returns to the
    // selection's page (page 0 when none), while leaving down onto the dots keeps the page in
    // view.
    const Case cases[] = {
        { "up", 2, { 60.0f, -2.0f }, 0 },
        { "left", 2, { -2.0f, 60.0f }, 0 },
        { "right", 2, { 152.0f, 60.0f }, 0 },
        { "down onto the dots", 2, { 60.0f, 153.0f }, 1 },
        { "no selection", -1, { 60.0f, -2.0f }, 0 },
        { "selection on the page", 8, { 60.0f, -2.0f }, 1 },
    };
    for (const auto& c : cases)
    {
        ListFixture f (10);
        f.list.setSelectedIndex (c.selected, false);
        // The pointer arrives on page 1 over its dot.
        sendMouseMove (f.list, f.list.getDotAreas()[1].getCentre().toFloat());
        f.waitForSlide();
        // Entering at y 149, just above the dot strip, keeps the page at 1.
        sendMouseEnter (f.page (1), { 60.0f, 149.0f });
        EXPECT_EQ (f.list.getCurrentPage(), 1) << c.name;
        f.waitForSlide();

        sendMouseExit (f.page (1), c.exitAt);
        EXPECT_EQ (f.list.getCurrentPage(), c.expectedPage) << c.name;
        f.waitForSlide();
        // The container ends at -151 times the page, and the hovered row is cleared in every case.
        EXPECT_EQ (f.list.getPageContainer().getX(), -151 * c.expectedPage) << c.name;
        EXPECT_EQ (f.page (1).getHoveredRow(), -1) << c.name;
    }
}

TEST (PageableListBox, LeavingTheDotsReturnsToTheSelection)
{
    ListFixture f (10);
    f.list.setSelectedIndex (3, false);
    sendMouseMove (f.list, f.list.getDotAreas()[1].getCentre().toFloat());
    f.waitForSlide();
    // (75, 180) lies below the list's 176 height, so the pointer has left the dots.
    sendMouseExit (f.list, { 75.0f, 180.0f });
    EXPECT_EQ (f.list.getHoveredDot(), -1);
    EXPECT_EQ (f.list.getCurrentPage(), 0);
    f.waitForSlide();
    EXPECT_EQ (f.list.getPageContainer().getX(), 0);
}

TEST (PageableListBox, NotInteractiveIgnoresTheMouseButShowsTheSelection)
{
    ListFixture f (10);
    NullCallback callback;
    f.list.setItemEditorCallback (&callback);
    // Interactive is switched off before the selection is set; the selection is still painted.
    f.list.interactive = false;
    f.list.setSelectedIndex (3, false);

    sendMouseMove (f.list, f.list.getDotAreas()[1].getCentre().toFloat());
    sendMouseDown (f.list, f.list.getDotAreas()[1].getCentre().toFloat());
    sendMouseEnter (f.page (0), f.rowCentre (5));
    sendMouseMove (f.page (0), f.rowCentre (5));
    sendClick (f.page (0), f.rowCentre (5));
    sendDoubleClick (f.page (0), f.rowCentre (6));
    // None of the events above took effect: no hover, no page change, no selection change, no
    // editor and no slide.
    EXPECT_EQ (f.list.getHoveredDot(), -1);
    EXPECT_EQ (f.list.getCurrentPage(), 0);
    EXPECT_EQ (f.page (0).getHoveredRow(), -1);
    EXPECT_EQ (f.list.getSelectedIndex(), 3);
    EXPECT_TRUE (f.list.isNotEditing());
    EXPECT_FALSE (f.sliding());

    const auto image = paintToImage (f.list);
    EXPECT_EQ (pixelAt (image, 120, 75), darkColour); // row 3: 64..86
    EXPECT_EQ (pixelAt (image, 120, 118), boxColour); // row 5 not hovered
    // Although there are two pages, a list that is not interactive draws no dots.
    EXPECT_EQ (countPixels (image, { 0, 151, 151, 25 }, [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
}

// ---------------------------------------------------------------------------------------------
// Toggle icon

TEST (PageableListBox, ToggleIconFlipsOnlyTheToggleAndShowsItsTooltip)
{
    InfoParent parent;
    parent.setSize (200, 200);
    ListFixture f (8);
    // The recording parent holds the list, so the tooltip can be observed.
    parent.addAndMakeVisible (f.list);
    auto* look = new TestToggleLook();
    f.list.setToggleIconLook (look);
    f.list.setSelectedIndex (2, false);
    std::vector<juce::String> log;
    Recorder a (log, "a");
    f.list.addListener (&a);

    const auto image = paintToImage (f.list);
    ASSERT_FALSE (look->areas.empty());
    // The icon is drawn 19 pixels in from the right edge (151 - 19 = 132) and 3 below the top of
    // the selected row 2 at 43.
    const juce::Rectangle<int> icon (151 - 19, 43 + 3, 16, 16);
    EXPECT_EQ (look->areas.back(), icon);
    EXPECT_EQ (f.page (0).getIconArea(), icon);
    EXPECT_EQ (pixelAt (image, icon.getCentreX(), icon.getCentreY()), juce::Colours::orange);

    sendMouseMove (f.page (0), icon.getCentre().toFloat());
    // Hovering the icon shows its tooltip once, for 1000 ms.
    ASSERT_EQ (parent.info.shown.size(), 1u);
    EXPECT_EQ (parent.info.shown[0].first, "Snap to scale");
    EXPECT_EQ (parent.info.shown[0].second, 1000);

    // A click on the icon flips the toggle, keeps the selection and notifies only the toggle.
    sendClick (f.page (0), icon.getCentre().toFloat());
    EXPECT_TRUE (f.list.getToggleState());
    EXPECT_EQ (f.list.getSelectedIndex(), 2);
    EXPECT_EQ (log, (std::vector<juce::String> { "a.toggle" }));

    // Beside the icon the same row is an ordinary click.
    sendClick (f.page (0), { 40.0f, 54.0f });
    EXPECT_TRUE (f.list.getToggleState());
    EXPECT_EQ (log.back(), "a.selection");
}

// The icon area is where the icon is drawn now: after the selection moved to another page, a
// click where the icon used to be selects that row instead of flipping a toggle nobody sees.
TEST (PageableListBox, ToggleIconAreaFollowsTheSelection)
{
    ListFixture f (10);
    f.list.setToggleIconLook (new TestToggleLook());
    f.list.setSelectedIndex (2, false);
    paintToImage (f.list);
    f.list.setSelectedIndex (9, false);
    paintToImage (f.list);
    // Index 9 is row 2 of page 1, so page 1's icon lands where page 0's was: (132, 46).
    EXPECT_EQ (f.page (1).getIconArea(), juce::Rectangle<int> (132, 46, 16, 16));

    // Back on page 0, which paints as it slides in.
    sendMouseMove (f.list, f.list.getDotAreas()[0].getCentre().toFloat());
    f.waitForSlide();
    // Page 0 is painted again, and its icon area is now empty because the selection is not on it.
    paintToImage (f.list);
    EXPECT_TRUE (f.page (0).getIconArea().isEmpty());
    // (140, 54) lies inside the old icon area (132..147, 46..61) and now just selects row 2.
    sendClick (f.page (0), { 140.0f, 54.0f });
    EXPECT_FALSE (f.list.getToggleState());
    EXPECT_EQ (f.list.getSelectedIndex(), 2);
}

// ---------------------------------------------------------------------------------------------
// Owners refilling the list from inside its calls (run under the sanitizers)

namespace
{
struct Refiller : List::Listener
{
    explicit Refiller (List& list) : list (list) {}
    // Clears and refills 9 items from inside the notification, then restores the selected index
    // without notifying, so it runs only once per click.
    void listSelectionChanged (List* l) override
    {
        ++calls;
        const int selected = l->getSelectedIndex();
        list.clear();
        fill (list, 9);
        list.setSelectedIndex (selected, false);
    }
    List& list;
    int calls = 0;
};

struct RefillingRenderer : List::DefaultItemRenderer
{
    RefillingRenderer (List* list, bool handled) : List::DefaultItemRenderer (list), list (list), handled (handled) {}
    // Clears and refills 12 items inside the mouse-up and returns the handled flag it was built
    // with.
    bool itemMouseUp (const juce::MouseEvent&, int) override
    {
        ++calls;
        list->clear();
        fill (*list, 12);
        return handled;
    }
    // Refills again when the pointer leaves a row.
    void itemMouseExit (const juce::MouseEvent&, int) override
    {
        list->clear();
        fill (*list, 12);
    }
    List* list;
    bool handled;
    int calls = 0;
};
} // namespace

TEST (PageableListBox, RefillFromSelectionListenerIsSafe)
{
    ListFixture f (10);
    Refiller refiller (f.list);
    f.list.addListener (&refiller);
    // Row 1 of page 1 is index 8; the refill keeps 9 items, so there are still 2 pages and index 8
    // stays reachable.
    sendClick (f.page (1), f.rowCentre (1));
    EXPECT_EQ (refiller.calls, 1);
    EXPECT_EQ (f.list.getNumItems(), 9);
    EXPECT_EQ (f.list.getSelectedIndex(), 8);
    EXPECT_EQ (f.list.getCurrentPage(), 1);
    EXPECT_EQ (f.list.getNumPages(), 2);
    const auto image = paintToImage (f.list);
    EXPECT_EQ (pixelAt (image, 120, 32), darkColour); // index 8 is row 1 of page 1, which is shown
}

TEST (PageableListBox, RefillFromRendererCallsIsSafe)
{
    // Both return values from itemMouseUp must lead to the same outcome.
    for (const bool handled : { false, true })
    {
        ListFixture f (10);
        auto* renderer = new RefillingRenderer (&f.list, handled);
        f.list.setItemRenderer (renderer);
        std::vector<juce::String> log;
        Recorder a (log, "a");
        f.list.addListener (&a);

        // Row 3 of page 0 is index 3; the mouse-up refills the list before any selection can
        // happen.
        sendClick (f.page (0), f.rowCentre (3));
        EXPECT_EQ (renderer->calls, 1);
        EXPECT_EQ (f.list.getNumItems(), 12);
        // The page that took the click is gone: nothing more happens with it.
        EXPECT_EQ (f.list.getSelectedIndex(), -1);
        EXPECT_TRUE (log.empty());

        // f.page (0) is looked up again, so these events reach the page that now stands at index
        // 0; its exit refills the list once more.
        sendMouseMove (f.page (0), f.rowCentre (2));
        sendMouseExit (f.page (0), { 60.0f, -3.0f });
        EXPECT_EQ (f.list.getNumItems(), 12);
        EXPECT_EQ (f.list.getCurrentPage(), 0);
        // Painting after the nested refills must still work.
        paintToImage (f.list);
    }
}

// ---------------------------------------------------------------------------------------------
// Ownership (run under the sanitizers: no leak, no double delete)

TEST (PageableListBox, ReplacedRendererLookAndEditorAreDeleted)
{
    // The counters live outside the list's scope, so they can be read after the list is destroyed.
    int renderers = 0, looks = 0;
    NullCallback callbackA, callbackB;
    {
        List list;
        list.setSize (151, 176);
        fill (list, 3);

        // Replacing a renderer deletes the previous one: two were made, and only one is still
        // alive.
        list.setItemRenderer (new CountedRenderer (renderers, &list));
        auto* second = new CountedRenderer (renderers, &list);
        list.setItemRenderer (second);
        EXPECT_EQ (renderers, 1);
        list.setItemRenderer (second); // the same one again stays
        EXPECT_EQ (renderers, 1);
        EXPECT_EQ (list.getItemRenderer(), second);

        // Looks follow the same rule: the first is deleted when the second is set.
        list.setToggleIconLook (new Counted<TestToggleLook> (looks));
        list.setToggleIconLook (new Counted<TestToggleLook> (looks));
        EXPECT_EQ (looks, 1);

        // Setting an editor callback provides an editor; after a second callback there is still
        // one, and it is not editing.
        list.setItemEditorCallback (&callbackA);
        auto* firstEditor = list.getItemEditor();
        ASSERT_NE (firstEditor, nullptr);
        list.setItemEditorCallback (&callbackB);
        EXPECT_NE (list.getItemEditor(), nullptr);
        EXPECT_FALSE (list.getItemEditor()->isEditing());
        paintToImage (list);
    }
    // Destroying the list deletes the renderer and the look it holds, and neither callback was
    // ever called.
    EXPECT_EQ (renderers, 0);
    EXPECT_EQ (looks, 0);
    EXPECT_EQ (callbackA.calls + callbackB.calls, 0);
}
