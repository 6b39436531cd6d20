// Arranger objects: geometry and colours from the model, moves through the mouse, overlap
// correction, selection by clicks, the menu and the tempo label.
#include "ArrangerTestFixtures.h"

#include "views/arrangement/StyleProperties.h"

using namespace arrangertest;
using namespace testsupport;

namespace
{
// Default ArrangerFixture under its own suite name, so these tests are reported as TrackObjects.
struct TrackObjects : ArrangerFixture
{
};

// Same fixture built with the arguments 3 and false. Only the tempo-label test uses it.
struct TrackObjectsBaseLooks : ArrangerFixture
{
    TrackObjectsBaseLooks() : ArrangerFixture (3, false) {}
};

// Reads a colour property with transparent black as the fallback. A missing key therefore fails
// any comparison with an opaque expected colour instead of matching by chance.
juce::Colour prop (juce::Component* c, const char* key)
{
    return getColourProperty (c, key, false, juce::Colours::transparentBlack);
}
} // namespace

TEST_F (TrackObjects, BoundsFollowOffsetHeadCutLengthAndLane)
{
    // One lane in a viewport 256 px high.
    view->setLaneLimit (1);
    auto* v = addVoice (0, 1.5, 2.0, 0.5);
    // Preconditions for the expected bounds below. The message prints height and row count, so a
    // failing row height shows where it came from.
    ASSERT_DOUBLE_EQ (display->getPixelsPerSecond(), 200.0);
    ASSERT_FLOAT_EQ (display->getRowHeight(), 256.0f) << display->getHeight() << " " << display->getNumRows();
    paintCanvas();
    // At 200 px/s, x 300 is the 1.5 s start and width 400 the 2 s length. The object takes the
    // middle half of the 256 px row, from y 64 to 192.
    EXPECT_EQ (objectOf (v)->getBounds(), juce::Rectangle<int> (300, 64, 400, 128));

    // Far out and far in: the bounds stay finite ints.
    place (*v, 1.0e7, 2.0);
    paintCanvas();
    EXPECT_GT (objectOf (v)->getX(), 0);
}

TEST_F (TrackObjects, OneLaneTakesTheLooksColourSeveralTheSourcesOrTracks)
{
    auto* own = addVoice (0, 0.0, 2.0);
    auto* plain = addVoice (1, 0.0, 2.0);
    own->setColour (juce::Colour (200, 20, 20));
    mixer->setTrackColour (1, juce::Colour (20, 20, 200));

    struct Case { int laneLimit; juce::Colour ownColour, plainColour; };
    // With a single lane every object takes this colour, whatever its own or its track's colour,
    // and the fill is the fixed (219, 224, 228).
    const juce::Colour looksColour (87, 90, 108);
    // The first case is one lane, where both take the looks colour. The second is four lanes: the
    // voice with its own colour keeps it, the other takes track 1's colour, and its fill is that
    // colour at alpha 0.3.
    for (auto c : { Case { 1, looksColour, looksColour }, Case { 4, juce::Colour (200, 20, 20), juce::Colour (20, 20, 200) } })
    {
        display->setLaneLimit (c.laneLimit);
        paintCanvas();
        EXPECT_EQ (prop (objectOf (own), "track_object_color"), c.ownColour) << c.laneLimit;
        EXPECT_EQ (prop (objectOf (plain), "track_object_color"), c.plainColour) << c.laneLimit;
        const auto fill = prop (objectOf (plain), "track_object_fill_color");
        EXPECT_EQ (fill, c.laneLimit == 1 ? juce::Colour (219, 224, 228) : c.plainColour.withAlpha (0.3f));
    }
}

TEST_F (TrackObjects, MovesSnapNeverStartBeforeZeroAndShowHints)
{
    display->setLaneLimit (4);
    display->setPixelsPerSecond (200.0, 0.0);
    auto* v = addVoice (0, 1.0, 2.0);
    paintCanvas();
    auto* o = objectOf (v);

    // 0.5 s at 120 bpm is four sixteenths; 107 px is 0.535 s, snapped to 0.5 s.
    dragObject (o, { 20.0f, 100.0f }, { 107.0f, 0.0f });
    EXPECT_NEAR (startOf (*v), 1.5, 1e-4);
    EXPECT_TRUE (root.info.shown.contains ("moved by 4/16")) << root.info.shown.joinIntoString ("|");

    // With alt the move is neither snapped nor counted in sixteenths.
    root.info.shown.clear();
    input.setModifiers (juce::ModifierKeys::altModifier);
    o = objectOf (v);
    // Alt is set both on the input source and in the drag's modifiers. The 100 px become exactly
    // 0.5 s at 200 px/s, so the start goes from 1.5 to 2.0 with no rounding to sixteenths.
    dragObject (o, { 20.0f, 100.0f }, { 100.0f, 0.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    input.setModifiers ({});
    EXPECT_NEAR (startOf (*v), 2.0, 1e-4);
    EXPECT_TRUE (root.info.shown.contains ("moved by 0.500 sec")) << root.info.shown.joinIntoString ("|");

    // Far to the left: the start stops at 0.
    o = objectOf (v);
    // -2000 px is -10 s, which would put the start at -8 s from 2.0. The expectation is 0.
    dragObject (o, { 20.0f, 100.0f }, { -2000.0f, 0.0f });
    EXPECT_NEAR (startOf (*v), 0.0, 1e-4);
}

TEST_F (TrackObjects, VerticalDragsChangeTheTrackOnlyWithinTheLaneLimit)
{
    display->setPixelsPerSecond (200.0, 0.0);
    auto* v = addVoice (0, 1.0, 2.0);
    paintCanvas();

    display->setLaneLimit (1);
    // With one lane, a drag 600 px down still leaves the source on track 0.
    dragObject (objectOf (v), { 20.0f, 10.0f }, { 0.0f, 600.0f });
    EXPECT_EQ (mixer->getTrackOfSource (v), 0);

    display->setLaneLimit (4);
    // With four lanes, a drag of 1.2 row heights lands in the next lane, which is track 1.
    dragObject (objectOf (v), { 20.0f, 10.0f }, { 0.0f, display->getRowHeight() * 1.2f });
    EXPECT_EQ (mixer->getTrackOfSource (v), 1);
}

TEST_F (TrackObjects, ASourceLandingOnAnotherIsPushedOutOfIt)
{
    // Against a source at 2-5 s on the same track; the moved source comes first in the
    // display, so that it is the one corrected. The last but one still overlaps (it may not
    // start before 0), and the next update pushes the other source instead.
    struct Case { double start, length, expectedStart; bool otherStays; };
    // Against the 2-5 s source: 4-6 s is pushed right to start at its end, 5. 1-3 s is pushed left
    // to end at 2, so it starts at 0. 0.5-3.5 s would need a start of -1, stays at 0 and still
    // overlaps, so the fixed one is not checked. 6-7 s does not touch it and stays.
    for (auto c : { Case { 4.0, 2.0, 5.0, true }, Case { 1.0, 2.0, 0.0, true }, Case { 0.5, 3.0, 0.0, false },
                    Case { 6.0, 1.0, 6.0, true } })
    {
        // Created at 15 s, clear of 2-5 s, so the overlap only arises through place below.
        auto* moving = addVoice (1, 15.0, c.length);
        auto* fixed = addVoice (1, 2.0, 3.0);
        paintCanvas();
        place (*moving, c.start, c.length);
        paintCanvas();
        EXPECT_NEAR (startOf (*moving), c.expectedStart, 1e-4) << c.start;
        if (c.otherStays)
        {
            EXPECT_NEAR (startOf (*fixed), 2.0, 1e-4) << c.start;
        }
        // Both sources are removed each round, so the next case starts with an empty track 1.
        mixer->removeSource (moving, true);
        mixer->removeSource (fixed, true);
    }

    // Dragged onto the other one: the drag's own update corrects it.
    display->setPixelsPerSecond (200.0, 0.0);
    auto* fixed = addVoice (2, 2.0, 3.0);
    auto* dragged = addVoice (2, 8.0, 2.0);
    paintCanvas();
    // -800 px at 200 px/s is -4 s, taking the 8 s start to 4 s inside 2-5 s. The expected 5 s is
    // the end of the fixed source.
    dragObject (objectOf (dragged), { 20.0f, 100.0f }, { -800.0f, 0.0f });
    EXPECT_NEAR (startOf (*dragged), 5.0, 1e-4);
    EXPECT_NEAR (startOf (*fixed), 2.0, 1e-4);
    // Another update must not move either source again once the overlap is resolved.
    paintCanvas();
    EXPECT_NEAR (startOf (*dragged), 5.0, 1e-4);
    EXPECT_NEAR (startOf (*fixed), 2.0, 1e-4);
}

TEST_F (TrackObjects, OnlyObjectsBelowTheSizeCapAreBufferedWhileMoved)
{
    auto* small = addVoice (0, 0.0, 0.5);
    auto* huge = addVoice (1, 0.0, 29.0);
    // At 5000 px/s, small is 0.5 s = 2500 px wide and huge 29 s = 145000 px. updateFromModel
    // applies the new scale without a paint.
    display->setPixelsPerSecond (5000.0, 0.0);
    for (auto* v : { small, huge })
        objectOf (v)->updateFromModel (-1);
    ASSERT_GT (objectOf (huge)->getWidth(), 100000);

    for (auto* v : { small, huge })
    {
        auto* o = objectOf (v);
        sendMouseMove (*o, { 20.0f, 10.0f });
        sendMouseDown (*o, { 20.0f, 10.0f });
        // While pressed, only the small object has a cached image. After the release neither has
        // one.
        EXPECT_EQ (o->getCachedComponentImage() != nullptr, v == small);
        sendMouseUp (*o, { 20.0f, 10.0f }, { 20.0f, 10.0f });
        EXPECT_EQ (o->getCachedComponentImage(), nullptr);
    }
}

TEST_F (TrackObjects, ATimeThatIsNotEditableIgnoresTheMouse)
{
    auto* v = addVoice (0, 1.0, 2.0);
    paintCanvas();
    mixer->setTimeEditable (false);
    // The whole model state before the drag. Equality after it shows the drag changed nothing.
    const auto before = snapshot();

    dragObject (objectOf (v), { 20.0f, 100.0f }, { 120.0f, 0.0f });
    EXPECT_EQ (snapshot(), before);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (display->getSelection().getNumSelected(), 0);
}

TEST_F (TrackObjects, TheMenuOffersTheColourOnlyWhenTheLooksAllow)
{
    auto* v = addVoice (0, 1.0, 2.0);
    paintCanvas();

    // Collects item IDs in menu order, skipping separators so their positions do not count.
    auto itemIds = [] (const juce::PopupMenu& menu) {
        juce::Array<int> ids;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                ids.add (it.getItem().itemID);
        return ids;
    };

    EXPECT_EQ (itemIds (objectOf (v)->createMenu()), juce::Array<int> ({ 1, 1234 }));
    // Setting this view property to 0 drops item 1234 and leaves item 1.
    view->getProperties().set ("show_color_dialog_in_trackview", 0);
    EXPECT_EQ (itemIds (objectOf (v)->createMenu()), juce::Array<int> ({ 1 }));
}

TEST_F (TrackObjects, ShiftClicksKeepTheSelectionAndAPressOnASelectedObjectKeepsIt)
{
    auto* a = addVoice (0, 0.0, 2.0);
    auto* b = addVoice (0, 4.0, 2.0);
    auto* c = addVoice (0, 8.0, 2.0);
    paintCanvas();
    auto& selection = display->getSelection();

    const auto shiftClick = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // A shift-click on an unselected object with nothing selected selects nothing.
    sendClick (*objectOf (a), { 10.0f, 10.0f }, shiftClick);
    EXPECT_EQ (selection.getNumSelected(), 0);

    sendClick (*objectOf (a), { 10.0f, 10.0f });
    // A ctrl-click adds b to a's selection.
    sendClick (*objectOf (b), { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (selection.getNumSelected(), 2);
    // A shift-click on unselected c with two selected leaves the count at two and c out.
    sendClick (*objectOf (c), { 10.0f, 10.0f }, shiftClick);
    EXPECT_EQ (selection.getNumSelected(), 2);
    EXPECT_FALSE (selection.isSelected (objectOf (c)));

    // A press on a selected object keeps both, so a drag moves both.
    dragObject (objectOf (a), { 10.0f, 10.0f }, { 40.0f, 0.0f });
    EXPECT_EQ (selection.getNumSelected(), 2);
    // a and b move by the same 0.25 s while unselected c stays at 8 s.
    EXPECT_NEAR (startOf (*a), 0.25, 1e-4);
    EXPECT_NEAR (startOf (*b), 4.25, 1e-4);
    EXPECT_NEAR (startOf (*c), 8.0, 1e-4);
}

TEST_F (TrackObjectsBaseLooks, TheTempoLabelSetsEverySelectedSourceAndRefusesNonsense)
{
    auto* a = addVoice (0, 0.0, 2.0);
    auto* b = addVoice (0, 4.0, 2.0);
    auto* c = addVoice (1, 8.0, 2.0);
    paintCanvas();
    // All three sources are selected, including c on track 1.
    display->selectAll();
    ASSERT_TRUE (objectOf (a)->getBpmLabel().isVisible());

    // The text goes into b's label, yet a, c and every label show 90.
    objectOf (b)->getBpmLabel().setText ("90", juce::sendNotificationSync);
    for (auto* v : { a, b, c })
    {
        EXPECT_FLOAT_EQ (v->getOwnTempo(), 90.0f);
        EXPECT_EQ (objectOf (v)->getBpmLabel().getText(), "90");
    }

    // Non-numeric, zero, negative and non-finite texts are all rejected. Both the tempo and the
    // label text stay at 90.
    for (auto* text : { "abc", "0", "-5", "inf", "nan" })
    {
        objectOf (a)->getBpmLabel().setText (text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (a->getOwnTempo(), 90.0f) << text;
        EXPECT_EQ (objectOf (a)->getBpmLabel().getText(), "90") << text;
    }

    // One selected object: only its own source.
    display->deselectAll();
    objectOf (c)->getBpmLabel().setText ("100", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (c->getOwnTempo(), 100.0f);
    EXPECT_FLOAT_EQ (a->getOwnTempo(), 90.0f);
}
