// The Harmony Settings tab's widgets without a window: the accordeon's geometry, colours and
// gestures, the parallel wheels' clicks, drags and wheel turns, their numerals, the snap icon and
// the MIDI lamp's pictures. The widgets report to a tab that records what they tell it.
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/LookHelpers.h"
#include "editor/SnapToScaleIcon.h"
#include "support/editor/HarmonySettingsFixture.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace testsupport;

namespace
{
// Records what the widgets report instead of recording actions.
class ReportingTab : public CountingSettingsTab
{
public:
    using CountingSettingsTab::CountingSettingsTab;

    // Each override appends the value it gets, so a test can check both how many reports came and
    // what they said.
    void ambitusChanged (float a) override { ambitusReports.push_back (a); }
    void voiceArrangementChanged (int n) override { arrangementReports.push_back (n); }
    void parallelIntervalsChanged (int a, int b, int c) override { intervalReports.push_back ({ a, b, c }); }

    std::vector<float> ambitusReports;
    std::vector<int> arrangementReports;
    std::vector<std::array<int, 3>> intervalReports;
};

struct WidgetFixture
{
    // Builds a 980 x 201 tab over a region from 2.0 to 5.0 in the given mode; tests edit the
    // settings directly and must call refreshFromSettings for the widgets to show the change.
    explicit WidgetFixture (int mode)
    {
        settings = model.region (2.0, 5.0);
        settings->mode = mode;
        // The tab is built from the model's manager, a callback that always returns 0, and the
        // undo manager.
        tab = std::make_unique<ReportingTab> (*model.manager, [] { return 0; }, undo);
        tab->setBounds (0, 0, 980, 201);
        tab->setTimeRange (2.0, 5.0);
    }

    // Destroys the tab before the undo manager and model it was given.
    ~WidgetFixture() { tab.reset(); }

    HarmonySettingsModel model;
    // Points into the model, which created it in region.
    CountingSettingsSubController* settings = nullptr;
    juce::UndoManager undo;
    std::unique_ptr<ReportingTab> tab;
};

// The voice colour (0-3) nearest to a pixel.
int nearestVoiceColour (juce::Colour c)
{
    // Starts above the largest possible squared distance, 3 * 255 * 255 = 195075, so voice 0
    // always sets a first best.
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < 4; ++i)
    {
        const auto v = getVoiceColour (i);
        // Squared RGB distance; the strict comparison below keeps the lower index on a tie.
        const int d = juce::square ((int) c.getRed() - (int) v.getRed()) + juce::square ((int) c.getGreen() - (int) v.getGreen())
                      + juce::square ((int) c.getBlue() - (int) v.getBlue());
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

using Cylinder = CtvrJCantorelParallelVoicingBox::VoiceCylinder;

bool cursorIs (juce::Component& c, juce::MouseCursor::StandardCursorType type)
{
    // Compares the component's current cursor with the standard cursor of the given type.
    return c.getMouseCursor() == juce::MouseCursor (type);
}
} // namespace

// ---- accordeon -----------------------------------------------------------------------------

TEST (VoicingAccordeon, TheAmbitusSetsTheHeightOfTheFoldsUnderTheRangeHandle)
{
    WidgetFixture f (0);
    auto& a = f.tab->getAccordeon();
    ASSERT_EQ (a.getBounds(), juce::Rectangle<int> (690, 20, 151, 151));

    f.settings->range = 0.0f;
    f.tab->refreshFromSettings();
    // At ambitus 0 each fold has its least height: four 18-pixel handles from 79 end at the
    // bottom, 79 + 4 * 18 = 151, with the 12-pixel range handle just above.
    EXPECT_EQ (a.getRangeHandle().getBounds(), juce::Rectangle<int> (0, 67, 151, 12));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (a.getVoiceHandle (i).getBounds(), juce::Rectangle<int> (0, 79 + 18 * i, 151, 18)) << i;

    f.settings->range = 1.0f;
    f.tab->refreshFromSettings();
    // At ambitus 1 the range handle is at the top and the folds fill the rest, from 12 down to
    // 151.
    EXPECT_EQ (a.getRangeHandle().getBounds(), juce::Rectangle<int> (0, 0, 151, 12));
    EXPECT_EQ (a.getVoiceHandle (0).getY(), 12);
    EXPECT_EQ (a.getVoiceHandle (3).getBottom(), 151);
}

TEST (VoicingAccordeon, HandlesShowTheMelodyAmongTheHarmonyVoicesInTheirColours)
{
    struct Case
    {
        // mode decides which handles show; voicesAbove is the stored number of harmony voices
        // above the melody.
        int mode, voicesAbove;
        std::array<int, 4> colours; // voice colour per handle from the top; -1 hidden
        int melodyHandle;
    };
    // Voice colours: 0 orange (the melody), 1 red, 2 blue, 3 green.
    const Case cases[] = { { 0, 1, { 3, 0, 1, 2 }, 1 }, { 0, 0, { 0, 3, 1, 2 }, 0 }, { 0, 3, { 3, 1, 2, 0 }, 3 },
                           { 1, 0, { 0, 1, 2, -1 }, 0 }, { 1, 3, { 1, 2, 0, -1 }, 2 }, // a stored 3 shows as 2
                           { 2, 0, { -1, 0, 1, -1 }, 1 }, { 2, 1, { -1, 1, 0, -1 }, 2 } };

    // A fresh fixture per case, with the folds fully open so each bar is tall enough to sample.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode) + ", above " + juce::String (c.voicesAbove));
        WidgetFixture f (c.mode);
        f.settings->voicesAbove = c.voicesAbove;
        f.settings->range = 1.0f;
        f.tab->refreshFromSettings();
        auto& a = f.tab->getAccordeon();
        const auto image = paintToImage (a);

        for (int i = 0; i < 4; ++i)
        {
            auto& h = a.getVoiceHandle (i);
            EXPECT_EQ (h.isVisible(), c.colours[(size_t) i] >= 0) << i;
            if (c.colours[(size_t) i] < 0)
                continue;
            EXPECT_EQ (h.getColour(), getVoiceColour (c.colours[(size_t) i])) << i;
            // Only the melody's handle can be dragged.
            EXPECT_EQ (h.isDraggable(), i == c.melodyHandle) << i;
            // The bar in the handle's middle, left of any grip.
            const auto centre = h.getBounds().getCentre();
            // x 55 lies left of any grip; matching to the nearest voice colour absorbs
            // antialiasing.
            EXPECT_EQ (nearestVoiceColour (pixelAt (image, 55, centre.y)), c.colours[(size_t) i]) << i;
        }
    }
}

TEST (VoicingAccordeon, DraggingTheRangeReportsTheAmbitusOnceOnReleaseWithinItsLimits)
{
    struct Case
    {
        float dy;
        float low, high;
    };
    // From ambitus 0.5 (the folds at whole pixels: 34 / 67); 67 pixels span the whole range.
    const Case cases[] = { { -20.0f, 0.80f, 0.81f }, { 20.0f, 0.20f, 0.21f }, { -500.0f, 1.0f, 1.0f }, { 500.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        WidgetFixture f (0);
        f.settings->range = 0.5f;
        f.tab->refreshFromSettings();
        auto& a = f.tab->getAccordeon();
        auto& range = a.getRangeHandle();
        const int topBefore = a.getVoiceHandle (0).getY();

        // Presses inside the 12-pixel range handle, then drags halfway and the whole way; dragging
        // up raises the ambitus, and 500 pixels either way is clamped to 1 or 0.
        const juce::Point<float> down (75.0f, 6.0f);
        sendMouseDown (range, down);
        sendMouseDrag (range, down, down.translated (0.0f, c.dy / 2.0f));
        sendMouseDrag (range, down, down.translated (0.0f, c.dy));
        // Nothing is reported while the mouse is down, though the folds already move.
        EXPECT_TRUE (f.tab->ambitusReports.empty());
        sendMouseUp (range, down, down.translated (0.0f, c.dy));

        ASSERT_EQ (f.tab->ambitusReports.size(), 1u);
        const float reported = f.tab->ambitusReports[0];
        EXPECT_GE (reported, c.low);
        EXPECT_LE (reported, c.high);
        // The folds followed the mouse.
        EXPECT_EQ (a.getVoiceHandle (0).getY() < topBefore, c.dy < 0.0f);
    }
}

TEST (VoicingAccordeon, DraggingOverAHandlePreviewsAndADropRecordsItsSlot)
{
    WidgetFixture f (0);
    f.settings->voicesAbove = 1;
    f.tab->refreshFromSettings();
    auto& a = f.tab->getAccordeon();
    auto& melody = a.getVoiceHandle (1);
    auto& target = a.getVoiceHandle (3);

    // The description is arbitrary; what matters is the source component.
    const juce::DragAndDropTarget::SourceDetails details ("bla", &melody, {});
    EXPECT_TRUE (target.isInterestedInDragSource (details));
    // The range handle is not a voice handle, so a drag from it is turned down.
    EXPECT_FALSE (target.isInterestedInDragSource ({ "bla", &a.getRangeHandle(), {} }));

    // Entering previews the melody in the target's slot, making that handle the draggable one, yet
    // reports nothing.
    target.itemDragEnter (details);
    EXPECT_EQ (a.getMelodyPosition(), 3);
    EXPECT_TRUE (target.isDraggable());
    EXPECT_TRUE (f.tab->arrangementReports.empty());

    // Only the drop reports the slot, once, and the target keeps the source.
    target.itemDropped (details);
    EXPECT_EQ (f.tab->arrangementReports, std::vector<int> { 3 });
    EXPECT_EQ (target.getLastDropSource(), &melody);

    // With one harmony voice the top slot is unused: handle 2 is position 1.
    WidgetFixture one (2);
    auto& b = one.tab->getAccordeon();
    const juce::DragAndDropTarget::SourceDetails fromTop ("bla", &b.getVoiceHandle (1), {});
    b.getVoiceHandle (2).itemDropped (fromTop);
    EXPECT_EQ (one.tab->arrangementReports, std::vector<int> { 1 });
}

// ---- parallel wheels -----------------------------------------------------------------------

TEST (ParallelVoicingBox, WheelsSitSideBySideAndPlaceTheirNumeralsForTheirValue)
{
    // Mode 3 shows the three wheels: 35 wide, 44 apart, leaving 9-pixel gaps.
    WidgetFixture f (3);
    auto& box = f.tab->getParallelBox();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (box.getCylinder (i).getBounds(), juce::Rectangle<int> (14 + 44 * i, 14, 35, 106));

    for (int v : { -7, -1, 0, 3, 7 })
    {
        box.setIntervals (v, 0, 0);
        // 15 rows of 30 pixels for values 7 down to -7, shifted so the current value's row lies at
        // y 39 to 69: v = 7 gives y 39; v = -7 gives 39 - 14 * 30 = -381, putting row 14 at 39.
        EXPECT_EQ (box.getCylinder (0).getLabels().getBounds(), juce::Rectangle<int> (0, (v - 7) * 30 + 39, 35, 450)) << v;
    }
}

TEST (ParallelVoicingBox, ClicksStepOnceAndAreReportedWhenTheirAnimationEnds)
{
    struct Case
    {
        int start;
        float y;
        int expected;
        bool reported;
    };
    // Above y 38 steps up, below 68 down; nothing past the limits; the middle only drags.
    const Case cases[] = { { 0, 20.0f, 1, true }, { 0, 90.0f, -1, true }, { 7, 10.0f, 7, false },
                           { -7, 100.0f, -7, false }, { 2, 53.0f, 2, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + juce::String (c.start) + " at y " + juce::String (c.y));
        WidgetFixture f (3);
        auto& box = f.tab->getParallelBox();
        // Only the middle wheel is clicked, so the report must carry the outer values 1 and 2
        // unchanged.
        box.setIntervals (1, c.start, 2);
        auto& cyl = box.getCylinder (1);

        // The value steps at once on the click; its report waits for the animation.
        sendClick (cyl, { 17.0f, c.y });
        EXPECT_EQ (cyl.getValue(), c.expected);
        EXPECT_TRUE (f.tab->intervalReports.empty()); // not before the animation has ended
        if (c.reported)
        {
            ASSERT_TRUE (runMessageLoopUntil ([&] { return ! f.tab->intervalReports.empty(); }, 10000));
            // By the time of the report the numerals rest where the new value puts them.
            EXPECT_EQ (cyl.getLabels().getBounds(), cyl.getLabelBoundsFor (c.expected));
        }
        // Draining the queue afterwards shows that one click gives exactly one report, or none
        // when the value stayed.
        ASSERT_TRUE (drainPostedMessages());
        ASSERT_EQ (f.tab->intervalReports.size(), c.reported ? 1u : 0u);
        if (c.reported)
        {
            EXPECT_EQ (f.tab->intervalReports[0], (std::array<int, 3> { 1, c.expected, 2 }));
        }
    }
}

TEST (ParallelVoicingBox, TheZonesShowWhetherTheWheelCanStillMove)
{
    WidgetFixture f (3);
    auto& box = f.tab->getParallelBox();
    auto& cyl = box.getCylinder (0);
    struct Case
    {
        int value;
        float y;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // The pointing hand shows only where a click could step; at the limit that zone gets the
    // normal cursor, and the middle offers a drag even at 7.
    const Case cases[] = { { 0, 20.0f, juce::MouseCursor::PointingHandCursor }, { 7, 20.0f, juce::MouseCursor::NormalCursor },
                           { 0, 90.0f, juce::MouseCursor::PointingHandCursor }, { -7, 90.0f, juce::MouseCursor::NormalCursor },
                           { 7, 53.0f, juce::MouseCursor::DraggingHandCursor } };
    for (const auto& c : cases)
    {
        // One fixture serves every case; the value is set before each move.
        box.setIntervals (c.value, 0, 0);
        sendMouseMove (cyl, { 17.0f, c.y });
        EXPECT_TRUE (cursorIs (cyl, c.cursor)) << c.value << " at " << c.y;
    }
}

TEST (ParallelVoicingBox, ADragCountsFromTheValueShownAtThePressEvenAfterAnUndoSetIt)
{
    WidgetFixture f (3);
    auto& box = f.tab->getParallelBox();
    auto& cyl = box.getCylinder (2);
    box.setIntervals (0, 0, 1);
    // As an undo's refresh would: the wheel shows -2 now.
    box.setIntervals (0, 0, -2);

    const juce::Point<float> down (17.0f, 53.0f);
    // Pressed in the middle band, so the press itself does not step.
    sendMouseDown (cyl, down);
    sendMouseDrag (cyl, down, down.translated (0.0f, 19.0f));
    EXPECT_EQ (cyl.getValue(), -2); // under 20 pixels: no step yet
    sendMouseDrag (cyl, down, down.translated (0.0f, 65.0f));
    // Steps count from -2, the value shown at the press, at 20 pixels each, downward raising the
    // value: 65 / 20 gives 3 whole steps, so -2 + 3 = 1.
    EXPECT_EQ (cyl.getValue(), 1);
    sendMouseDrag (cyl, down, down.translated (0.0f, 400.0f));
    // 400 pixels would be 20 steps; the value is clamped at 7.
    EXPECT_EQ (cyl.getValue(), 7);
    sendMouseDrag (cyl, down, down.translated (0.0f, -30.0f));
    // -30 pixels is 1.5 steps, counted as one, so -2 - 1 = -3.
    EXPECT_EQ (cyl.getValue(), -3);
    sendMouseUp (cyl, down, down.translated (0.0f, -30.0f));

    // Only the value at release is reported, once, after its animation.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! f.tab->intervalReports.empty(); }, 10000));
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (f.tab->intervalReports.size(), 1u);
    EXPECT_EQ (f.tab->intervalReports[0], (std::array<int, 3> { 0, 0, -3 }));
}

TEST (ParallelVoicingBox, WheelTurnsStepPastAThresholdAndOnlyWhereTheWheelCanMove)
{
    struct Case
    {
        int start;
        std::vector<float> deltas;
        int expected;
    };
    // Negative deltas step up and positive ones down; three turns of 0.1 build a step where two do
    // not, so the threshold lies above 0.2 and at most 0.3; turns against a limit are not stored,
    // so at 7 a 0.3 turn down still reaches 6 after the -0.5 turns.
    const Case cases[] = { { 0, { -0.3f }, 1 },
                           { 0, { 0.3f }, -1 },
                           { 0, { -0.1f, -0.1f }, 0 },
                           { 0, { -0.1f, -0.1f, -0.1f }, 1 },
                           { 7, { -0.5f, -0.5f }, 7 },
                           { 7, { -0.5f, 0.3f }, 6 },
                           { -7, { 0.5f }, -7 } };
    for (const auto& c : cases)
    {
        WidgetFixture f (3);
        auto& box = f.tab->getParallelBox();
        auto& cyl = box.getCylinder (0);
        box.setIntervals (c.start, 0, 0);
        for (float d : c.deltas)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = d;
            // Sent straight to the handler at the wheel's middle.
            cyl.mouseWheelMove (makeMouseEvent (cyl, { 17.0f, 53.0f }), wheel);
        }
        EXPECT_EQ (cyl.getValue(), c.expected) << c.start;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! cyl.isMoving(); }, 10000));
        ASSERT_TRUE (drainPostedMessages());
        // A report comes only when the value changed.
        EXPECT_EQ (f.tab->intervalReports.size(), c.expected != c.start ? 1u : 0u) << c.start;
    }
}

TEST (ParallelVoicingBox, TheMiddleNumeralIsTheUnisonOnTheFirstWheelAndOffOnTheOthers)
{
    WidgetFixture f (3);
    auto& box = f.tab->getParallelBox();
    // Paints each wheel's numeral strip by itself, 35 x 450.
    auto image = [&] (int i) { return paintToImage (box.getCylinder (i).getLabels()); };
    const auto first = image (0), second = image (1), third = image (2);
    ASSERT_EQ (first.getHeight(), 450);

    // True if any pixel differs in the 30-pixel band of the given row.
    auto rowDiffers = [] (const juce::Image& a, const juce::Image& b, int row)
    {
        for (int y = row * 30; y < row * 30 + 30; ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    for (int row = 0; row < 15; ++row)
    {
        // Row 7 holds value 0: only there does the first wheel differ from the second, and the
        // second and third match in every row.
        EXPECT_EQ (rowDiffers (first, second, row), row == 7) << row;
        EXPECT_FALSE (rowDiffers (second, third, row)) << row;
    }
    // Text is white and fits the row.
    EXPECT_GT (countPixels (first, { 0, 210, 35, 30 }, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.9f; }), 10);
}

// ---- snap icon and MIDI lamp ---------------------------------------------------------------

TEST (SnapToScaleIcon, DrawsTheOnIconWhenToggledElseTheMouseOverOrIdleOneCentredUnscaled)
{
    SnapToScaleIcon icon;
    for (auto* image : { &icon.getOnImage(), &icon.getIdleImage(), &icon.getOverImage() })
    {
        // Each of the three pictures exists and is 20 x 12.
        ASSERT_TRUE (image->isValid());
        EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (0, 0, 20, 12));
    }

    // A toggleable list box serves as the button whose toggle state selects the picture.
    CtvrJCantorelPageableListBox list;
    auto draw = [&] (bool on, bool over)
    {
        list.setToggleState (on, false);
        // Centred in the 40 x 30 area, the 20 x 12 picture starts at (40 - 20) / 2 = 10 and (30 -
        // 12) / 2 = 9.
        return drawToImage (40, 30, [&] (juce::Graphics& g) { icon.drawIcon (g, { 0, 0, 40, 30 }, list, over); });
    };
    // Centred and not scaled up: a 20 x 12 picture at (10, 9).
    const auto idle = draw (false, false);
    // x 9 is just left of the picture, y 8 just above it, and x 30 the first column past its right
    // edge, so all three stay empty.
    EXPECT_EQ (pixelAt (idle, 9, 15).getAlpha(), 0);
    EXPECT_EQ (pixelAt (idle, 10, 8).getAlpha(), 0);
    EXPECT_GT (pixelAt (idle, 12, 15).getAlpha(), 200);
    EXPECT_EQ (pixelAt (idle, 30, 15).getAlpha(), 0);

    const auto on = draw (true, false), over = draw (false, true), onOver = draw (true, true);
    auto fill = [] (const juce::Image& i) { return pixelAt (i, 28, 13); }; // the body, right of the picture's drawing
    EXPECT_TRUE (coloursNear (fill (on), juce::Colour (255, 203, 42), 8)) << describe (fill (on));
    // Under the mouse the idle picture gives way to a brighter one.
    EXPECT_GT (fill (over).getBrightness(), fill (idle).getBrightness());
    // On and under the mouse: the on icon, lightened.
    EXPECT_GE (fill (onOver).getGreen(), fill (on).getGreen());
    EXPECT_GT (fill (onOver).getBlue(), fill (on).getBlue() + 20);
}

TEST (MidiInputBox, ShowsTheLightSocketAndTheDarkOneWhileLit)
{
    // Mode 7 shows the MIDI box where the accordeon sits, with the activity button filling it.
    WidgetFixture f (7);
    auto& box = f.tab->getMidiInputBox();
    ASSERT_EQ (box.getBounds(), juce::Rectangle<int> (690, 20, 151, 151));
    EXPECT_EQ (box.getActivityButton().getBounds(), box.getLocalBounds());
    EXPECT_EQ (box.getActivityButton().getName(), "midi activity");

    const auto idle = paintToImage (box);
    // A note-on handed to the box lights it; the source pointer is null.
    box.handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), nullptr);
    const auto lit = paintToImage (box);
    // The plate is light when idle and dark when lit.
    EXPECT_GT (pixelAt (idle, 10, 75).getBrightness(), 0.6f);
    EXPECT_LT (pixelAt (lit, 10, 75).getBrightness(), 0.4f);
}
