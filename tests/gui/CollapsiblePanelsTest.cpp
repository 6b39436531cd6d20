/*
 * Tests a collapsible container and a split component that shares its height between two children.
 * A container built with 0 as its second argument hands the content its whole area and ignores
 * clicks. One built with 20 takes the content's height, sets the content below a 20-pixel bar, and
 * toggles only on the bar's left square or a double click on the bar, sending one change message
 * per toggle. The split fixture lays out its two children with a button in the gap between them,
 * and a mouse-down on that button animates the lower child away and back. With one or three
 * children the split moves nothing.
 */
#include "views/arrangement/CtvrJCollapsibleContainer.h"
#include "views/arrangement/CtvrJCollapsibleSplitComponent.h"

#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;
using juce::Rectangle;

namespace
{
// Counts change callbacks. A broadcaster delivers them later on the message thread, so each check
// of the count comes after the posted messages are drained.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (CollapsibleContainer, WithoutABarTheContentFillsItAndClicksDoNothing)
{
    // With 0 as the second argument no bar is laid out: the content gets the full 500 by 300.
    CtvrJCollapsibleContainer container ("Arrangement", 0, 0.0f, false);
    container.setSize (500, 300);
    auto* content = new juce::Component();
    container.setContentComponent (content, true, true);
    EXPECT_EQ (content->getBounds(), Rectangle<int> (0, 0, 500, 300));

    ChangeCounter changes;
    container.addChangeListener (&changes);
    // Both clicks land where a bar would be. Draining afterwards lets any change message arrive
    // before the count of zero is checked.
    sendClick (container, { 5.0f, 5.0f });
    sendDoubleClick (container, { 5.0f, 5.0f });
    EXPECT_TRUE (drainPostedMessages());
    EXPECT_FALSE (container.isCollapsed());
    EXPECT_EQ (changes.count, 0);
    // The listener is declared after the container and is destroyed first, so it is removed here
    // and the container keeps no pointer to it.
    container.removeChangeListener (&changes);

    // A new content replaces the old, which is deleted.
    juce::Component::SafePointer<juce::Component> old (content);
    // The SafePointer becomes null once the component it watches is deleted, which proves the old
    // content was deleted and not just detached.
    container.setContentComponent (new juce::Component(), true, false);
    EXPECT_EQ (old.getComponent(), nullptr);
}

TEST (CollapsibleContainer, TogglesOnTheBarsSquareOrADoubleClickOnTheBar)
{
    CtvrJCollapsibleContainer container ("Panel", 20, 200.0f, true);
    container.setSize (400, 220);
    auto* content = new juce::Component();
    container.setContentComponent (content, true, true);
    // The container takes the content height; the bar comes off it.
    EXPECT_EQ (container.getHeight(), 200);
    // The content height is 200 minus the 20-pixel bar, which gives 180 starting at y 20.
    EXPECT_EQ (content->getBounds(), Rectangle<int> (0, 20, 400, 180));

    ChangeCounter changes;
    container.addChangeListener (&changes);

    struct Case
    {
        juce::Point<float> at;
        bool doubleClick;
        bool toggles;
    };
    const Case cases[] = {
        { { 10.0f, 10.0f }, false, true },    // the left square
        { { 100.0f, 10.0f }, false, false },  // the bar outside the square
        { { 100.0f, 10.0f }, true, true },    // a double click anywhere on the bar
        { { 10.0f, 50.0f }, false, false },   // the content
        { { 10.0f, 50.0f }, true, false },
    };
    for (const auto& k : cases)
    {
        const bool before = container.isCollapsed();
        const int changesBefore = changes.count;
        // Calls the handlers directly instead of going through a window, so no hit testing or
        // double-click timing is involved. The click count is 2 for the double-click cases and 1
        // for the others.
        if (k.doubleClick)
            container.mouseDoubleClick (makeMouseEvent (container, k.at, {}, 2, k.at));
        else
            container.mouseUp (makeMouseEvent (container, k.at, {}, 1, k.at));
        ASSERT_TRUE (drainPostedMessages());
        // The streamed point names the failing case, because several cases share a position.
        EXPECT_EQ (container.isCollapsed() != before, k.toggles) << k.at.toString();
        EXPECT_EQ (changes.count - changesBefore, k.toggles ? 1 : 0);
    }
    container.removeChangeListener (&changes);

    // The picture is painted off screen into a transparent image. The inner block destroys the
    // Graphics before the pixels are read.
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g (image);
        container.paint (g);
    }
    // The bar runs from white smoke down towards dark grey; the frame below it is greyer.
    EXPECT_GT (image.getPixelAt (200, 1).getBrightness(), image.getPixelAt (200, 18).getBrightness());
}

namespace
{
struct Split : ::testing::Test
{
    Split()
    {
        // Adding children does not lay them out, so the fixture calls resized() explicitly once
        // both are added.
        split.setSize (980, 600);
        split.addAndMakeVisible (upper);
        split.addAndMakeVisible (lower);
        split.resized();
    }
    ~Split() override
    {
        // Passing true finishes any running move at its end position. The children are declared
        // after the split and are destroyed before it, so no animation may still be acting on
        // them.
        split.getAnimator().cancelAllAnimations (true);
        split.removeAllChildren();
    }

    CtvrJCollapsibleSplitComponent split;
    juce::Component upper, lower;
};
} // namespace

TEST_F (Split, LaysOutUpperLowerAndTheButton)
{
    // Upper gets 0 to 360, a 20-pixel gap follows, and lower gets the last 220. The 27 by 13
    // button is centred in the gap: x = (980 - 27) / 2 = 476.5 and y = 360 + (20 - 13) / 2 =
    // 363.5.
    EXPECT_EQ (upper.getBounds(), Rectangle<int> (0, 0, 980, 360));
    EXPECT_EQ (lower.getBounds(), Rectangle<int> (0, 380, 980, 220));
    EXPECT_EQ (split.getButtonBounds(), Rectangle<float> (476.5f, 363.5f, 27.0f, 13.0f));

    sendMouseDown (split, split.getButtonBounds().getCentre());
    // The shown flag flips at once on mouse-down, while the bounds only reach their final values
    // when the animation ends.
    EXPECT_FALSE (split.isLowerShown());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! split.getAnimator().isAnimating(); }, 10000));
    // Upper takes all of the 600 except the 20-pixel gap.
    EXPECT_EQ (upper.getHeight(), 580);
    EXPECT_EQ (lower.getHeight(), 0);

    // A second click brings both back.
    sendMouseDown (split, split.getButtonBounds().getCentre());
    EXPECT_TRUE (split.isLowerShown());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! split.getAnimator().isAnimating(); }, 10000));
    EXPECT_EQ (upper.getBounds(), Rectangle<int> (0, 0, 980, 360));
    EXPECT_EQ (lower.getBounds(), Rectangle<int> (0, 380, 980, 220));

    // A click beside the button does nothing.
    sendMouseDown (split, { 10.0f, 370.0f });
    EXPECT_TRUE (split.isLowerShown());
}

TEST_F (Split, OneOrThreeChildrenLayOutNothing)
{
    juce::Component third;
    third.setBounds (1, 2, 3, 4);
    split.addAndMakeVisible (third);
    upper.setBounds (5, 6, 7, 8);
    // With three children the earlier bounds of upper and third are left untouched.
    split.resized();
    EXPECT_EQ (upper.getBounds(), Rectangle<int> (5, 6, 7, 8));
    EXPECT_EQ (third.getBounds(), Rectangle<int> (1, 2, 3, 4));

    split.removeChildComponent (&third);
    split.removeChildComponent (&lower);
    // A lone child is not laid out either.
    split.resized();
    EXPECT_EQ (upper.getBounds(), Rectangle<int> (5, 6, 7, 8));
}
