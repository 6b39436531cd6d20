// The vertical ruler headless: its wheel zooms the rows within their limits and the viewport.
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "TestAudioView.h"
#include "views/arrangement/CtvrJVerticalDisplay.h"

#include "GuiTestLook.h"
#include "TimelineTestFixtures.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;
using timelinetest::ActionRecorder;
using juce::ModifierKeys;

namespace
{
// Only the vertical delta is set; the brace initialisation leaves every other wheel field at zero.
juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}
} // namespace

namespace
{
// Puts the ruler in a 400-pixel-tall strip inside a view, at 12 pixels per row; the strip's height
// is the lower bound that the zoom test reaches.
struct VerticalRuler : ::testing::Test
{
    VerticalRuler()
    {
        view.setLookAndFeel (&look);
        view.setBounds (0, 0, 100, 500);
        view.addAndMakeVisible (strip);
        strip.setBounds (0, 0, 40, 400);
        strip.addAndMakeVisible (ruler);
        ruler.setBounds (0, 0, 40, 10);
        ruler.setRowHeight (12.0f);
        ruler.addActionListener (&actions);
    }
    ~VerticalRuler() override
    {
        ruler.removeActionListener (&actions);
        strip.removeChildComponent (&ruler);
        view.setLookAndFeel (nullptr);
    }

    guitest::WidgetTestLook look;
    guitest::TestAudioView view;
    juce::Component strip;
    CtvrJVerticalDisplay ruler;
    ActionRecorder actions;
};
} // namespace

TEST_F (VerticalRuler, WheelZoomsRowsWithinLimits)
{
    // The ruler sizes itself to rows times row height, whatever the height of 10 set in the
    // fixture: 1536 is 128 rows of 12 pixels.
    EXPECT_EQ (ruler.getHeight(), 1536);
    ruler.mouseWheelMove (makeMouseEvent (ruler, { 5.0f, 5.0f }), wheelOf (1.0f));
    // One step up multiplies the row height by 1.1: 12 × 1.1 = 13.2 pixels, and 13.2 × 128 =
    // 1689.6 gives a height of 1689.
    EXPECT_FLOAT_EQ (ruler.getRowHeight(), 13.2f);
    EXPECT_EQ (ruler.getHeight(), 1689);
    // The zoom notice is posted, so it reaches the recorder only after the queue is drained.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (actions.messages, juce::StringArray ("VerZoomChangedVer"));

    // Modifiers make no difference here.
    ruler.mouseWheelMove (makeMouseEvent (ruler, { 5.0f, 5.0f }, ModifierKeys::altModifier), wheelOf (-1.0f));
    // A step down multiplies by 0.9, which is not the inverse of 1.1.
    EXPECT_NEAR (ruler.getRowHeight(), 13.2f * 0.9f, 1e-4);

    for (int i = 0; i < 100; ++i)
        ruler.mouseWheelMove (makeMouseEvent (ruler, { 5.0f, 5.0f }), wheelOf (1.0f));
    EXPECT_FLOAT_EQ (ruler.getRowHeight(), 256.0f);

    for (int i = 0; i < 100; ++i)
        ruler.mouseWheelMove (makeMouseEvent (ruler, { 5.0f, 5.0f }), wheelOf (-1.0f));
    // The floor is the strip's height spread over the 128 rows: 400 / 128 = 3.125, so the ruler
    // stays exactly 400 tall.
    EXPECT_FLOAT_EQ (ruler.getRowHeight(), 400.0f / 128.0f) << "never shorter than its viewport";
    EXPECT_EQ (ruler.getHeight(), 400);
}

TEST_F (VerticalRuler, SetNumRowsResizesQuietly)
{
    actions.messages.clear();
    // 64 rows of 12 pixels give a height of 768, and changing the row count posts no action
    // message.
    ruler.setNumRows (64);
    EXPECT_EQ (ruler.getNumRows(), 64);
    EXPECT_EQ (ruler.getHeight(), 768);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (actions.messages.isEmpty());
}
