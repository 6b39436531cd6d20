// The Harmony Settings tab in a real window (Xvfb): real clicks on the key selector and the mode
// list, a melody handle dropped outside the accordeon, the hover texts, and one captured picture
// per mode family and of the "no region" message.
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "support/editor/HarmonySettingsFixture.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Keeps the last text shown. A hide clears it whatever component asks.
struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& text, int) override { shown = text; }
    void hideInfo (juce::Component*) override { shown.clear(); }
    juce::String shown;
};

// The tab in a window of its size, under a hover-text display.
struct TabWindow : public juce::Component, public CtvrJContextInfo::ContainingComponent
{
    // Sized 980 by 201 to match the tab. Being a containing component, it is where hover texts
    // registered inside the tab end up.
    explicit TabWindow (CtvrJCantorelHarmonizationSettingsTab& t) : tab (t)
    {
        setSize (980, 201);
        addAndMakeVisible (tab);
    }
    // The tab belongs to the fixture. It is detached here so it keeps no parent after this window
    // is destroyed.
    ~TabWindow() override { removeAllChildren(); }
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }

    // Turns a point given in c's coordinates into a float point in this window's coordinates, as
    // the synthetic mouse calls take it.
    juce::Point<float> at (juce::Component& c, juce::Point<int> local) const { return getLocalPoint (&c, local).toFloat(); }

    CtvrJCantorelHarmonizationSettingsTab& tab;
    RecordingInfo info;
};

// The number of transactions in the history (undoing them all, then redoing them).
int countTransactions (juce::UndoManager& undo)
{
    // Undoes until nothing is left or an undo fails, then redoes as many steps. The history is
    // left as it was found, and the count is returned.
    int n = 0;
    while (undo.canUndo() && undo.undo())
        ++n;
    for (int i = 0; i < n; ++i)
        undo.redo();
    return n;
}

// The centre of row r of a list's current page, in the list's coordinates.
juce::Point<int> rowCentre (CtvrJCantorelPageableListBox& list, int row)
{
    const auto area = list.getListArea();
    // The row height is the list area divided by the rows per page. For example, 140 pixels with 7
    // rows gives 20, so row 3's centre is 70 below the area's top.
    const float h = (float) area.getHeight() / (float) list.getItemsPerPage();
    return { area.getCentreX(), area.getY() + (int) (((float) row + 0.5f) * h) };
}

// Pixels of the area that differ from the reference by more than a little.
int differingPixels (const juce::Image& a, const juce::Image& reference, juce::Rectangle<int> area)
{
    // A tolerance of 6 per colour lets rendering noise pass while any drawn widget counts.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! coloursNear (pixelAt (a, x, y), pixelAt (reference, x, y), 6))
                ++n;
    return n;
}

// Four 151-pixel squares 184 apart, from x 138 at y 20, where the tab's widgets are expected.
const juce::Rectangle<int> columns[] = { { 138, 20, 151, 151 }, { 322, 20, 151, 151 }, { 506, 20, 151, 151 }, { 690, 20, 151, 151 } };
} // namespace

TEST (HarmonizationSettingsWindow, RealClicksOnAKeyAndOnAModeRowRecordOneTransactionEach)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    HarmonySettingsFixture f;
    f.select();
    TabWindow content (*f.tab);
    TestWindow window (content);
    auto& keys = f.tab->getKeySelector();

    // C sharp: a black key, over the white ones.
    window.click (content.at (keys, keys.getKeyAreas()[1].getCentre()));
    // The setting may only change after posted messages run, so the test runs the loop with a time
    // limit instead of checking at once.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.settings->outputRoot == 1; }, 5000));
    EXPECT_EQ (countTransactions (f.undo), 1);

    // "Parallel": the list is refilled from inside its own click.
    auto& modes = f.tab->getModeList();
    window.click (content.at (modes, rowCentre (modes, 3)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.settings->mode == 3; }, 5000));
    EXPECT_EQ (countTransactions (f.undo), 2);
    EXPECT_EQ (modes.getSelectedIndex(), 3);
    EXPECT_TRUE (f.tab->getParallelBox().isShowing());

    f.undo.undo();
    // One undo brings back mode 1 and with it the accordeon.
    EXPECT_EQ (f.settings->mode, 1);
    EXPECT_TRUE (f.tab->getAccordeon().isShowing());
}

// A click on the last row whose release slips a few pixels below the rows is still a click, but
// it names no row: nothing is selected and nothing recorded. Released on the row's last pixel
// it selects that row.
TEST (HarmonizationSettingsWindow, AReleaseJustBelowTheRowsSelectsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    HarmonySettingsFixture f;
    f.select();
    TabWindow content (*f.tab);
    TestWindow window (content);

    for (auto* list : { &f.tab->getScaleList(), &f.tab->getModeList() })
    {
        const auto area = list->getListArea();
        const int selected = list->getSelectedIndex();
        for (int below : { 1, 2, 3 })
        {
            SCOPED_TRACE (juce::String (list == &f.tab->getModeList() ? "modes " : "scales ") + juce::String (below));
            // The press is 3 pixels above the list area's exclusive bottom, inside the last row.
            // The release lands at bottom, bottom + 1 or bottom + 2, so it is just outside the
            // rows.
            window.pressMouse (content.at (*list, { area.getCentreX(), area.getBottom() - 3 }));
            window.releaseMouse (content.at (*list, { area.getCentreX(), area.getBottom() - 1 + below }));
            ASSERT_TRUE (drainPostedMessages());
            // No setting was written, no transaction was recorded, and the selection stayed as it
            // was.
            EXPECT_TRUE (f.settings->writes.empty());
            EXPECT_EQ (countTransactions (f.undo), 0);
            EXPECT_EQ (list->getSelectedIndex(), selected);
        }
    }

    auto& modes = f.tab->getModeList();
    const auto area = modes.getListArea();
    window.pressMouse (content.at (modes, { area.getCentreX(), area.getBottom() - 3 }));
    // Here bottom - 1 is the last pixel of the rows. The row there is mode 6 in this fixture.
    window.releaseMouse (content.at (modes, { area.getCentreX(), area.getBottom() - 1 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.settings->mode == 6; }, 5000));
    EXPECT_EQ (countTransactions (f.undo), 1);
}

TEST (HarmonizationSettingsWindow, TheMelodyHandleReleasedOutsideTheAccordeonRecordsItsUnchangedPosition)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    HarmonySettingsFixture f;
    // These are set before select(), so the tab is built with voice handle 2 as the melody.
    f.settings->mode = 0;
    f.settings->voicesAbove = 2;
    f.select();
    TabWindow content (*f.tab);
    TestWindow window (content);
    auto& accordeon = f.tab->getAccordeon();
    auto& melody = accordeon.getVoiceHandle (2);
    ASSERT_TRUE (melody.isDraggable());

    // The drag first stays on the handle, then leaves the accordeon up and to the left, and is
    // released there.
    window.pressMouse (content.at (melody, { 75, 6 }));
    window.dragMouse (content.at (melody, { 75, 0 }));
    window.dragMouse (content.at (melody, { -100, -20 }));
    window.dragMouse (content.at (melody, { -300, -40 }));
    window.releaseMouse (content.at (melody, { -300, -40 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.undo.canUndo(); }, 5000));
    ASSERT_TRUE (drainPostedMessages());

    // Exactly one write is recorded, with the unchanged position 2 as its value, and one
    // transaction.
    ASSERT_EQ (f.settings->writes.size(), 1u);
    EXPECT_EQ (f.settings->writes[0].id, 13);
    EXPECT_EQ (f.settings->writes[0].value, 2.0f);
    EXPECT_EQ (accordeon.getMelodyPosition(), 2);
    EXPECT_EQ (countTransactions (f.undo), 1);
}

TEST (HarmonizationSettingsWindow, EveryWidgetShowsItsHoverText)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    HarmonySettingsFixture f;
    f.select();
    TabWindow content (*f.tab);
    TestWindow window (content);
    auto& t = *f.tab;

    struct Case
    {
        // Some widgets show only in certain modes, so each case also sets the mode that shows its
        // widget.
        int mode;
        juce::Component* widget;
        const char* text;
    };
    const Case cases[] = {
        { 1, &t.getKeySelector(), "Select output root note here." },
        { 1, &t.getScaleList(), "Select output scale here." },
        { 1, &t.getModeList(), "Select harmonization mode here." },
        { 1, &t.getAccordeon(), "Drag the accordion to set the voice ambitus, drag the orange box to set the voice arrangement." },
        { 3, &t.getParallelBox(), "Spin the wheels to select the interval of each voice." },
        { 4, &t.getVariantList(), "Select harmonization sub mode here." },
        { 7, &t.getMidiInputBox(), "This shows the MIDI input activity." },
    };
    for (const auto& c : cases)
    {
        f.settings->mode = c.mode;
        t.refreshFromSettings();
        // The pointer leaves first, so it enters the next widget afresh and that widget's text is
        // shown.
        window.leaveWindow();
        // The point (75, 140) is inside each widget's 151-pixel column.
        window.moveMouse (content.at (*c.widget, { 75, 140 }));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return content.info.shown == c.text; }, 5000))
            << c.text << " / shown \"" << content.info.shown << "\"";
    }
}

TEST (HarmonizationSettingsWindow, PicturesOfEachModeFamilyAndOfTheNoRegionMessage)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    HarmonySettingsFixture f;
    f.settings->voicesAbove = 1;
    f.settings->range = 0.8f;
    f.settings->intervals = { 0, 2, 4, 2 };
    f.settings->directions = { 1, 1, -1, 1 };
    f.select();
    TabWindow content (*f.tab);
    TestWindow window (content);
    window.leaveWindow();

    // The panel background alone, painted by the same helper, is the reference the shots are
    // compared with.
    const auto background = drawToImage (980, 201, [] (juce::Graphics& g) { drawPanelBackground (g, { 0, 0, 980, 201 }); });

    struct Case
    {
        const char* name;
        int mode;
    };
    for (const auto& c : { Case { "harmony-settings-intelligent", 0 }, Case { "harmony-settings-parallel", 3 },
                           Case { "harmony-settings-variant", 4 }, Case { "harmony-settings-midi", 7 } })
    {
        SCOPED_TRACE (c.name);
        f.settings->mode = c.mode;
        f.tab->refreshFromSettings();
        if (c.mode == 7)
            f.tab->getMidiInputBox().handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), nullptr);
        ASSERT_TRUE (drainPostedMessages());
        const auto shot = window.capture();
        ASSERT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, 980, 201));
        EXPECT_TRUE (writeScreenshot (shot, c.name).existsAsFile());

        // Each of the four columns is covered by its widget; left and right of them the panel shows.
        for (const auto& column : columns)
            EXPECT_GT (differingPixels (shot, background, column), column.getWidth() * column.getHeight() / 2) << column.getX();
        // The 130-pixel strips on the left and right must match the panel to within 50 pixels.
        EXPECT_LT (differingPixels (shot, background, { 0, 0, 130, 201 }), 50);
        EXPECT_LT (differingPixels (shot, background, { 850, 0, 130, 201 }), 50);

        if (c.mode == 0)
        {
            // Green, orange (the melody), red, blue from the top.
            auto& a = f.tab->getAccordeon();
            // The voice colour indices the handles should show, from the top.
            const int expected[] = { 3, 0, 1, 2 };
            for (int i = 0; i < 4; ++i)
            {
                // The sample is taken at x 55, at each handle's vertical centre, converted to
                // window coordinates.
                const auto p = content.getLocalPoint (&a, a.getVoiceHandle (i).getBounds().getCentre().withX (55));
                const auto colour = pixelAt (shot, p.x, p.y);
                const auto want = getVoiceColour (expected[i]);
                // The check passes while the absolute differences in red, green and blue add up to
                // less than 90.
                EXPECT_LT (std::abs ((int) colour.getRed() - (int) want.getRed()) + std::abs ((int) colour.getGreen() - (int) want.getGreen())
                               + std::abs ((int) colour.getBlue() - (int) want.getBlue()),
                           90)
                    << i << " " << describe (colour);
            }
        }
    }

    // No region: the widgets go and the message shows, within the tab and around its middle.
    f.tab->setTimeRange (0.5, 1.0);
    ASSERT_TRUE (drainPostedMessages());
    const auto shot = window.capture();
    EXPECT_TRUE (writeScreenshot (shot, "harmony-settings-no-region").existsAsFile());
    const auto reference = drawToImage (980, 201, [] (juce::Graphics& g)
                                        {
                                            drawPanelBackground (g, { 0, 0, 980, 201 });
                                            drawCentredMessage (g, { 0, 0, 980, 201 }, CtvrJCantorelHarmonizationSettingsTab::noRegionMessage);
                                        });
    // The shot must match a drawing of the background plus the message to within 50 pixels.
    EXPECT_LT (differingPixels (shot, reference, { 0, 0, 980, 201 }), 50);

    juce::Rectangle<int> text;
    // Builds the bounding box of every pixel that differs from the bare background, which is the
    // message's extent.
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 980; ++x)
            if (! coloursNear (pixelAt (shot, x, y), pixelAt (background, x, y), 6))
                text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });
    EXPECT_FALSE (text.isEmpty());
    // The text must not touch the one-pixel border, and its centre must lie within 40 of 490, the
    // tab's horizontal middle.
    EXPECT_TRUE (juce::Rectangle<int> (1, 1, 978, 199).contains (text)) << text.toString();
    EXPECT_NEAR (text.getCentreX(), 490, 40);

    // Setting the fixture's snapshot index and repainting must change more than 100 pixels of the
    // no-region picture.
    f.snapshotIndex = 3;
    f.tab->repaint();
    const auto snapshotShot = window.capture();
    EXPECT_TRUE (writeScreenshot (snapshotShot, "harmony-settings-snapshot").existsAsFile());
    EXPECT_GT (differingPixels (snapshotShot, shot, { 0, 0, 980, 201 }), 100);
}
