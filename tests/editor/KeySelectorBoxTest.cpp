// The key selector without a window: key areas, hit testing, mouse rules and painting.
#include "editor/CtvrJCantorelKeySelectorBox.h"
#include "support/juce/GuiImages.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testsupport;

namespace
{
// Expected pixel colours: plain key fill, selected key fill (also used for the separator lines),
// hovered key fill, and the frame line.
const juce::Colour boxColour (119, 140, 156);
const juce::Colour darkColour (66, 80, 89);
const juce::Colour hoverColour (79, 95, 105);
const juce::Colour lineColour (54, 65, 73);

// Logs id * 100 + the selected key, so one shared log shows which listener fired and what it saw;
// for example, listener 2 seeing key 1 logs 201.
struct KeyRecorder : CtvrJCantorelKeySelectorBox::Listener
{
    KeyRecorder (std::vector<int>& log, int id) : log (log), id (id) {}
    void keySelectionChanged (CtvrJCantorelKeySelectorBox* box) override { log.push_back (id * 100 + box->getSelectedKey()); }
    std::vector<int>& log;
    int id;
};

struct KeyFixture
{
    // The expected key areas in KeyAreasOfA151PixelOctave hold only at this 151 by 151 size.
    KeyFixture() { box.setSize (151, 151); }
    CtvrJCantorelKeySelectorBox box;
};

// A point of the key that no other key covers (white keys: between their name and the black keys).
juce::Point<int> freePointOf (const CtvrJCantorelKeySelectorBox& box, int key)
{
    const auto area = box.getKeyAreas()[key];
    // Black keys are recognised by their area starting at x 41, as every black key does in the
    // expected table.
    const bool black = area.getX() == 41;
    // Walks the inner rows, skipping each edge row; x 36 lies inside every white key but left of
    // the black keys' span (41 to 133), and x 80 lies inside that span, so the first row where
    // keyAt answers this key is returned and the centre is only a fallback.
    for (int y = area.getY() + 1; y < area.getBottom() - 1; ++y)
    {
        const juce::Point<int> p (black ? 80 : 36, y);
        if (box.keyAt (p) == key)
            return p;
    }
    return area.getCentre();
}
} // namespace

TEST (KeySelectorBox, KeyAreasOfA151PixelOctave)
{
    KeyFixture f;
    // C at the top, B at the bottom; the black keys overlap their neighbours vertically, e.g. key
    // 1 spans y 12 to 34 across key 0 (0 to 22) and key 2 (22 to 43).
    const juce::Rectangle<int> expected[12] = {
        { 0, 0, 151, 22 },  { 41, 12, 93, 22 },  { 0, 22, 151, 21 }, { 41, 34, 93, 21 },
        { 0, 43, 151, 22 }, { 0, 65, 151, 21 },  { 41, 76, 93, 21 }, { 0, 86, 151, 22 },
        { 41, 97, 93, 22 }, { 0, 108, 151, 21 }, { 41, 119, 93, 21 }, { 0, 129, 151, 22 },
    };
    ASSERT_EQ (f.box.getKeyAreas().size(), 12);
    for (int key = 0; key < 12; ++key)
        EXPECT_EQ (f.box.getKeyAreas()[key], expected[key]) << CtvrJCantorelKeySelectorBox::keyNames[key];
}

TEST (KeySelectorBox, BlackKeysWinWhereTheyOverlapWhiteOnes)
{
    KeyFixture f;
    struct Case { juce::Point<int> p; int key; };
    // Traced: (60, 20) is inside both key 0 and key 1, and 1 wins; (20, 20) and (140, 20) are
    // outside the black span, so key 0 answers; (60, 5) is above key 1's top at 12; x 200 and y
    // 151 fall outside the box and give -1.
    const Case cases[] = { { { 60, 20 }, 1 }, { { 20, 20 }, 0 }, { { 140, 20 }, 0 }, { { 60, 40 }, 3 },
                           { { 60, 100 }, 8 }, { { 20, 100 }, 7 }, { { 60, 140 }, 11 }, { { 60, 5 }, 0 },
                           { { 200, 20 }, -1 }, { { 60, 151 }, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (f.box.keyAt (c.p), c.key) << c.p.toString();
}

TEST (KeySelectorBox, MouseUpSelectsAndNotifiesLastRegisteredFirst)
{
    KeyFixture f;
    std::vector<int> log;
    KeyRecorder a (log, 1), b (log, 2);
    f.box.addListener (&a);
    f.box.addListener (&b);
    // The null add and the second add of a are expected to be ignored, since the log below holds
    // one entry per distinct listener.
    f.box.addListener (nullptr);
    f.box.addListener (&a);

    sendMouseDown (f.box, { 60.0f, 20.0f });
    EXPECT_EQ (f.box.getSelectedKey(), -1) << "mouse-down does nothing";
    sendMouseUp (f.box, { 60.0f, 20.0f }, { 60.0f, 20.0f });
    EXPECT_EQ (f.box.getSelectedKey(), 1);
    // b was added after a, so b's 201 precedes a's 101.
    EXPECT_EQ (log, (std::vector<int> { 201, 101 }));

    log.clear();
    // A click at x 200 hits no key, so both the selection and the log stay as they were.
    sendClick (f.box, { 200.0f, 20.0f });
    EXPECT_EQ (f.box.getSelectedKey(), 1);
    EXPECT_TRUE (log.empty());

    f.box.setSelectedKey (7, false);
    EXPECT_EQ (f.box.getSelectedKey(), 7);
    EXPECT_TRUE (log.empty());
}

TEST (KeySelectorBox, HoverFollowsTheMouseWhileInteractive)
{
    KeyFixture f;
    sendMouseMove (f.box, freePointOf (f.box, 9).toFloat());
    EXPECT_EQ (f.box.getHoveredKey(), 9);
    sendMouseExit (f.box, { 200.0f, 0.0f });
    EXPECT_EQ (f.box.getHoveredKey(), -1);

    // With interactive off, moves and clicks must leave hover and selection alone, yet the
    // selected key still paints in the selected colour.
    f.box.interactive = false;
    std::vector<int> log;
    KeyRecorder a (log, 1);
    f.box.addListener (&a);
    f.box.setSelectedKey (4, false);
    sendMouseMove (f.box, freePointOf (f.box, 2).toFloat());
    sendClick (f.box, freePointOf (f.box, 2).toFloat());
    EXPECT_EQ (f.box.getHoveredKey(), -1);
    EXPECT_EQ (f.box.getSelectedKey(), 4);
    EXPECT_TRUE (log.empty());

    const auto image = paintToImage (f.box);
    const auto e = freePointOf (f.box, 4);
    EXPECT_EQ (pixelAt (image, e.x, e.y), darkColour);
}

TEST (KeySelectorBox, SelectedBeatsHoveredAndBlackKeysPaintTheirState)
{
    struct Case { const char* name; int selected, hovered, key; juce::Colour expected; };
    // Each case gets a fresh fixture; a key that is both selected and hovered paints darkColour,
    // so selection takes precedence over hover.
    const Case cases[] = {
        { "white selected and hovered", 2, 2, 2, darkColour }, { "white hovered", -1, 2, 2, hoverColour },
        { "white plain", -1, -1, 2, boxColour },               { "black selected and hovered", 6, 6, 6, darkColour },
        { "black hovered", -1, 6, 6, hoverColour },            { "black plain", -1, -1, 6, boxColour },
        { "C selected", 0, -1, 0, darkColour },                { "B hovered", -1, 11, 11, hoverColour },
    };
    for (const auto& c : cases)
    {
        KeyFixture f;
        f.box.setSelectedKey (c.selected, false);
        if (c.hovered >= 0)
            sendMouseMove (f.box, freePointOf (f.box, c.hovered).toFloat());
        const auto image = paintToImage (f.box);
        const auto p = freePointOf (f.box, c.key);
        EXPECT_EQ (pixelAt (image, p.x, p.y), c.expected) << c.name;
    }

    // Separator lines under the white keys but B, and the frame.
    KeyFixture f;
    const auto image = paintToImage (f.box);
    // These are the bottom rows of white keys C, D, E, F, G and A (22, 43, 65, 86, 108, 129 in the
    // area table); x 10 is left of every black key.
    for (const int y : { 22, 43, 65, 86, 108, 129 })
        EXPECT_EQ (pixelAt (image, 10, y), darkColour) << y;
    // The top and bottom rows of the 151 px box carry the frame colour.
    EXPECT_EQ (pixelAt (image, 75, 0), lineColour);
    EXPECT_EQ (pixelAt (image, 75, 150), lineColour);
}
