// The piano keyboard headless: its click message, hover text, key names, labels, key colours,
// shadows and the strip left of the keys.
#include "engine/CtvrJMessageBroadcaster.h"
#include "resources/CtvrJContextInfo.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"

#include "GuiTestLook.h"
#include "TestAudioView.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// The fixture writes these into the view's properties as white_key_color, white_key_color_stroke
// and black_key_color. The tests then look for white in the key rows, blue in the label text and
// purple in the strip left of the keys, so the three colours must stay distinct from one another.
const juce::Colour whiteKey = juce::Colours::white;
const juce::Colour labelColour = juce::Colours::blue;
const juce::Colour stripColour = juce::Colours::purple;

// Keeps each broadcast message's four arguments in parallel containers, so index i in every
// container belongs to the same message.
struct MessageLog : CtvrJMessageListener
{
    void handleMessage (const juce::String& name, void* source, float value, int number) override
    {
        names.add (name);
        sources.push_back (source);
        values.push_back (value);
        numbers.push_back (number);
    }
    juce::StringArray names;
    std::vector<void*> sources;
    std::vector<float> values;
    std::vector<int> numbers;
};

// Holds only the latest text shown; hideInfo empties it, so an empty string means nothing is on
// display.
struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& text, int) override { shown = text; }
    void hideInfo (juce::Component*) override { shown.clear(); }
    juce::String shown;
};

// Top of the fixture's hierarchy. The hover test reads the text shown through this container's
// info component, so the keyboard's hover text has to reach it from three levels down.
struct InfoContainer : juce::Component, CtvrJContextInfo::ContainingComponent
{
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
    RecordingInfo info;
};

// Nests container, view, strip and keyboard in that order. The strip is 40 wide and 400 tall, and
// the keyboard starts with rows of 12 pixels and the log listening to it.
struct Keyboard : ::testing::Test
{
    Keyboard()
    {
        container.setBounds (0, 0, 200, 500);
        container.addAndMakeVisible (view);
        view.setLookAndFeel (&look);
        view.setBounds (0, 0, 100, 500);
        auto& p = view.getProperties();
        p.set ("white_key_color", whiteKey.toString());
        p.set ("white_key_color_stroke", labelColour.toString());
        p.set ("black_key_color", stripColour.toString());
        view.addAndMakeVisible (strip);
        strip.setBounds (0, 0, 40, 400);
        strip.addAndMakeVisible (keyboard);
        keyboard.setBounds (0, 0, 40, 10);
        keyboard.setRowHeight (12.0f);
        keyboard.addListener (&log);
    }
    ~Keyboard() override
    {
        // Members are destroyed in reverse order, so the log dies before the keyboard; removing
        // the listener here keeps the keyboard from holding a pointer to a destroyed listener.
        keyboard.removeListener (&log);
        strip.removeChildComponent (&keyboard);
        view.setLookAndFeel (nullptr);
    }

    // Rows of the given height, scrolled so that the row of the pitch is visible.
    juce::Image paintAt (float rowHeight, int pitch)
    {
        keyboard.setRowHeight (rowHeight);
        // Row 0 belongs to pitch 127. At a row height of 12, pitch 64 starts at 756, so the
        // keyboard moves up by 656 and that row lands 100 pixels below the strip's top. For the
        // topmost pitches, jmax holds the offset at 0 instead of moving the keyboard down.
        const float y = (float) (127 - pitch) * keyboard.getRowHeight();
        keyboard.setTopLeftPosition (0, -(int) juce::jmax (0.0f, y - 100.0f));
        return paintToImage (keyboard);
    }

    // Same mapping as paintAt, truncated to whole pixels: at rows of 12, pitch 64 starts at 756
    // and pitch 0 at 1524. Images from paintAt are read with it directly, in the keyboard's own
    // coordinates.
    int rowTop (int pitch) const { return (int) ((float) (127 - pitch) * keyboard.getRowHeight()); }

    guitest::WidgetTestLook look;
    InfoContainer container;
    guitest::TestAudioView view;
    juce::Component strip;
    CtvrJKeyboardDisplay keyboard;
    MessageLog log;
};
} // namespace

// The octave number is the pitch divided by 12, so 60 is C-5, 0 is C-0, and 127 (ten octaves and a
// fifth) is G-10. Without the octave, a black key keeps its sharp, as 61 gives C#.
TEST (PitchNames, NamesWithAndWithoutOctave)
{
    struct Case { int pitch; bool octave; const char* name; };
    const Case cases[] = { { 60, true, "C-5" }, { 62, true, "D-5" }, { 61, false, "C#" },
                           { 67, false, "G" }, { 71, true, "B-5" }, { 0, true, "C-0" }, { 127, true, "G-10" } };
    for (const auto& c : cases)
        EXPECT_EQ (getPitchName (c.pitch, c.octave), juce::String (c.name)) << c.pitch;
}

TEST_F (Keyboard, AClickWithoutMovementSendsThePitchOfTheRow)
{
    ScopedInputState input;
    // Row 67 from the top is pitch 127 - 67 = 60, and y = 67 * 12 + 6 hits the middle of that row
    // at rows of 12.
    const juce::Point<float> onRow67 { 20.0f, 67.0f * 12.0f + 6.0f };
    sendMouseDown (keyboard, onRow67);
    EXPECT_EQ (keyboard.getPressedKey(), 60);
    sendMouseUp (keyboard, onRow67, onRow67);
    EXPECT_EQ (keyboard.getPressedKey(), -1);

    // The message arrives through the message loop, not inside the mouse-up, so the test waits for
    // it before checking that exactly one came.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return log.names.size() > 0; }, 10000));
    ASSERT_EQ (log.names.size(), 1);
    EXPECT_EQ (log.names[0], "VerticalDisplay_SelectPitches");
    // Cast through juce::Component so that the compared address is the one the keyboard passes as
    // a component, whatever the layout of its bases.
    EXPECT_EQ (log.sources[0], static_cast<void*> (static_cast<juce::Component*> (&keyboard)));
    EXPECT_EQ (log.values[0], 60.0f);
    // The integer argument carries a packed float, which here unpacks to 0.
    EXPECT_EQ (unpackMessageFloat (log.numbers[0]), 0.0f);
}

TEST_F (Keyboard, HoverNamesTheKeyWithItsOctave)
{
    // At rows of 12, y 810 is row 67 (pitch 60) and y 793 is one pixel into row 66 (pitch 61), so
    // the row changes right at its top edge.
    sendMouseMove (keyboard, { 20.0f, 67.0f * 12.0f + 6.0f });
    EXPECT_EQ (container.info.shown, "Snap all selected notes to C-5");
    sendMouseMove (keyboard, { 20.0f, 66.0f * 12.0f + 1.0f });
    EXPECT_EQ (container.info.shown, "Snap all selected notes to C#-5");
}

TEST_F (Keyboard, LabelsOnlyAboveRowsOfEleven)
{
    // Pitch 67 is highlighted, which is why its label is the bare name G while C rows get the note
    // and octave, separated by a space.
    keyboard.setHighlightedKey (67);

    // Texts as the drawing takes them.
    struct Case { float rh; int pitch; const char* label; };
    // At rows of 11 nothing is labelled; at rows of 12 only C rows and the highlighted key get
    // text, so D at 62 stays empty.
    const Case cases[] = { { 11.0f, 60, "" }, { 11.0f, 67, "" }, { 12.0f, 60, "C 5" },
                           { 12.0f, 67, "G" }, { 12.0f, 62, "" }, { 12.0f, 48, "C 4" } };
    for (const auto& c : cases)
    {
        keyboard.setRowHeight (c.rh);
        EXPECT_EQ (keyboard.getKeyLabel (c.pitch), juce::String (c.label)) << c.rh << " " << c.pitch;
    }

    // And in pixels: the label of C in its stroke colour, the highlighted key's name in white
    // smoke, inside the row away from its outline.
    auto labelPixels = [this] (const juce::Image& image, int pitch, std::function<bool (juce::Colour)> is)
    {
        // Samples columns 10 to 31, from three pixels below the row's top to two pixels above the
        // next row's top, so neither row outline is counted.
        const int rh = (int) keyboard.getRowHeight();
        return countPixels (image, { 10, rowTop (pitch) + 3, 22, rh - 5 }, is);
    };
    auto isLabel = [] (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 150; };
    auto isSmoke = [] (juce::Colour c) { return c.getRed() > 180; };

    const auto rows11 = paintAt (11.0f, 64);
    EXPECT_EQ (labelPixels (rows11, 60, isLabel), 0);
    EXPECT_EQ (labelPixels (rows11, 67, isSmoke), 0);

    const auto rows12 = paintAt (12.0f, 64);
    EXPECT_GT (labelPixels (rows12, 60, isLabel), 5);
    EXPECT_GT (labelPixels (rows12, 67, isSmoke), 3);
    EXPECT_EQ (labelPixels (rows12, 62, isLabel), 0);
}

TEST_F (Keyboard, PressedKeyIsRedAndHighlightedKeyDarkGrey)
{
    ScopedInputState input;
    keyboard.setHighlightedKey (65);
    // Presses the middle of E's row (pitch 64) and holds it while painting. Pitch 65 above it is
    // the highlighted key, and 62 is a plain white key for comparison.
    sendMouseDown (keyboard, { 20.0f, (float) rowTop (64) + 6.0f });
    const auto image = paintAt (12.0f, 64);

    EXPECT_TRUE (coloursNear (pixelAt (image, 12, rowTop (64) + 6), juce::Colour (0xffff0000), 2))
        << describe (pixelAt (image, 12, rowTop (64) + 6));
    EXPECT_TRUE (coloursNear (pixelAt (image, 12, rowTop (65) + 6), juce::Colour (0xff555555), 2))
        << describe (pixelAt (image, 12, rowTop (65) + 6));
    EXPECT_TRUE (coloursNear (pixelAt (image, 12, rowTop (62) + 6), whiteKey, 2));
    sendMouseUp (keyboard, { 20.0f, (float) rowTop (64) + 6.0f }, { 20.0f, (float) rowTop (64) + 6.0f });
}

TEST_F (Keyboard, ShadowsGrowDownwardOnlyAboveRowsOfSix)
{
    // F sits on E, both white: the shadow of F reaches into E's row only from rows of 7.
    for (float rh : { 6.0f, 7.0f })
    {
        // rowTop(64) is the top edge of E's row, which F's row (pitch 65) sits on. The loop checks
        // the three pixel rows just below that edge at x 25 for anything darker than white.
        const auto image = paintAt (rh, 64);
        const int below = rowTop (64);
        int darkened = 0;
        for (int dy = 1; dy <= 3; ++dy)
            darkened += pixelAt (image, 25, below + dy).getRed() < 250 ? 1 : 0;
        EXPECT_EQ (darkened > 0, rh > 6.0f) << rh;
    }
}

TEST_F (Keyboard, NoRowBelowPitchZero)
{
    keyboard.setRowHeight (12.0f);
    strip.setSize (40, 400);
    // 128 rows of 12 end at y 1536, so y 1650 lies below every row and must show the background. y
    // 1530 falls in the last row, 1524 to 1536, which is pitch 0.
    keyboard.setBounds (0, -1200, 40, 1700);   // taller than its 128 rows
    const auto image = paintToImage (keyboard);
    const auto background = pixelAt (image, 20, 1650);
    EXPECT_FALSE (coloursNear (background, whiteKey, 3)) << describe (background);
    EXPECT_TRUE (coloursNear (pixelAt (image, 20, 1530), whiteKey, 3));   // pitch 0 is there
}

TEST_F (Keyboard, TheStripLeftOfTheKeysNarrowsAsRowsGrow)
{
    struct Case { float rh; int width; };
    // Expected strip widths: 12 pixels at rows of 8, 4 at rows of 12, and none from 14 up.
    for (const auto& c : { Case { 8.0f, 12 }, Case { 12.0f, 4 }, Case { 14.0f, 0 }, Case { 20.0f, 0 } })
    {
        const auto image = paintAt (c.rh, 64);
        const int y = rowTop (64) + (int) c.rh / 2;
        if (c.width > 0)
        {
            EXPECT_TRUE (coloursNear (pixelAt (image, c.width - 1, y), stripColour, 2)) << c.rh;
        }
        // Two pixels past the strip, even a tolerance of 40 must not match, so the keys start
        // there; with width 0 this checks x 2.
        EXPECT_FALSE (coloursNear (pixelAt (image, c.width + 2, y), stripColour, 40)) << c.rh;
    }
}
