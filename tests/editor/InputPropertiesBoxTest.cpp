// The melody property box without a window, over a recording stand-in for the main controller:
// what it shows, what it writes, its layout and its look.
#include "editor/CtvrJCantorelInputPropertiesBox.h"
#include "support/editor/RecordingMainController.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Box = CtvrJCantorelInputPropertiesBox;

namespace
{
// The three colours are the exact values the box's look must produce; the pixel and colour checks
// below compare for equality, so a change to the look's palette has to be mirrored here.
const juce::Colour boxColour (119, 140, 156);
const juce::Colour darkColour (66, 80, 89);
const juce::Colour lineColour (54, 65, 73);

// Counts text-change callbacks on a field, so a test can tell whether filling the fields from the
// controller fired change messages.
struct ChangeCounter : juce::TextEditor::Listener
{
    void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
    int changes = 0;
};

struct BoxFixture
{
    // Every test gets a fresh box and controller, and the box gets a fixed 151 x 151 size so the
    // layout bounds and painted pixels checked below are stable.
    BoxFixture() { box.setSize (151, 151); }
    Box box;
    RecordingMainController controller;
};

// What the pop-up does on confirmation: the text goes into the field with a change message,
// followed by the field's return.
void confirmInField (juce::TextEditor& field, const juce::String& text)
{
    // Passing true makes the field send its change message, as a typed edit would.
    field.setText (text, true);
    // Posting the overlay's return command imitates the pop-up confirming; the field handles it
    // asynchronously, so nothing has reached the controller until the queue is drained.
    field.postCommandMessage (tvrControllableToolbox::TextEditorDesktopOverlay::returnKeyCommandId);
    // Draining delivers the posted return and any writes or refreshes it triggers before the
    // caller inspects the controller or the field texts.
    ASSERT_TRUE (drainPostedMessages());
}
} // namespace

TEST (InputPropertiesBox, ShowsTheControllersValuesWithoutAChangeMessage)
{
    BoxFixture f;
    ChangeCounter counter;
    // The counter is attached before the controller is set, so any change message sent while the
    // fields are filled in would be counted.
    f.box.getStandardPitchField().addListener (&counter);
    f.box.getTempoField().addListener (&counter);
    f.box.setController (&f.controller);
    // The box may fill its fields through posted messages, so the queue is drained before the
    // texts are read.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (f.box.getStandardPitchField().getText(), "440.00");
    EXPECT_EQ (f.box.getTempoField().getText(), "120.00");
    // Zero changes and no writes together show that setController sets the texts silently and does
    // not echo the values back to the controller.
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (f.controller.floatWrites.empty());
    // The counter is declared after the fixture and goes out of scope first, so it is removed from
    // both fields before the fields can call it again.
    f.box.getStandardPitchField().removeListener (&counter);
    f.box.getTempoField().removeListener (&counter);
}

TEST (InputPropertiesBox, ConfirmedTextGoesToTheControllerAsANumber)
{
    // Each case names the field, the confirmed text, the float expected in the first write, and
    // what both fields must show afterwards with two decimals.
    struct Case { const char* name; bool pitchField; const char* text; float written; const char* pitchShown, *tempoShown; };
    const Case cases[] = {
        { "pitch", true, "432", 432.0f, "432.00", "120.00" },
        { "tempo", false, "96", 96.0f, "440.00", "96.00" },
        { "decimals", true, "441.256", 441.256f, "441.26", "120.00" },
        // Not a number reads as 0; the controller decides what it keeps (this one keeps it).
        { "not a number", true, "abc", 0.0f, "0.00", "120.00" },
    };
    for (const auto& c : cases)
    {
        // A fresh fixture per case keeps writes and shown values from one case out of the next.
        BoxFixture f;
        f.box.setController (&f.controller);
        auto& field = c.pitchField ? f.box.getStandardPitchField() : f.box.getTempoField();
        confirmInField (field, c.text);
        ASSERT_FALSE (f.controller.floatWrites.empty()) << c.name;
        // The first write must pair the field's id (2 for pitch, 4 for tempo in this test) with
        // the parsed value; for example "441.256" must arrive as 441.256f even though the field
        // later shows "441.26".
        EXPECT_EQ (f.controller.floatWrites.front(), std::make_pair (c.pitchField ? 2 : 4, c.written)) << c.name;
        // Later writes, if any, may repeat but must never touch the other field's id.
        for (const auto& write : f.controller.floatWrites)
            EXPECT_EQ (write.first, c.pitchField ? 2 : 4) << c.name;
        EXPECT_EQ (f.box.getStandardPitchField().getText(), c.pitchShown) << c.name;
        // The untouched field keeps the controller's value, so confirming one field does not
        // rewrite the other.
        EXPECT_EQ (f.box.getTempoField().getText(), c.tempoShown) << c.name;
    }
}

TEST (InputPropertiesBox, FieldsShowWhatTheControllerKept)
{
    BoxFixture f;
    // With refuseBadPitch set, the recording controller rejects these pitches and keeps 440, so
    // the field must show the kept value rather than the typed text.
    f.controller.refuseBadPitch = true;
    f.box.setController (&f.controller);
    for (const char* text : { "abc", "0", "-5" })
    {
        confirmInField (f.box.getStandardPitchField(), text);
        // Each rejected input ("abc" reads as 0, "0", "-5") falls back to 440.00 because the field
        // reshows what the controller holds after the write.
        EXPECT_EQ (f.box.getStandardPitchField().getText(), "440.00") << text;
    }
    confirmInField (f.box.getStandardPitchField(), "432");
    EXPECT_EQ (f.box.getStandardPitchField().getText(), "432.00");
    // An accepted pitch is both shown and stored in the controller.
    EXPECT_EQ (f.controller.standardPitch, 432.0f);
}

TEST (InputPropertiesBox, WithoutAControllerNothingIsWrittenAndTextsStay)
{
    BoxFixture f;
    f.box.setController (&f.controller);
    // Setting and then clearing the controller checks that nullptr really detaches the box rather
    // than leaving the old pointer in use.
    f.box.setController (nullptr);
    confirmInField (f.box.getStandardPitchField(), "abc");
    confirmInField (f.box.getTempoField(), "77");
    EXPECT_TRUE (f.controller.floatWrites.empty());
    // With no controller the typed text is left as typed, even "abc", since there is nothing to
    // read a kept value back from.
    EXPECT_EQ (f.box.getStandardPitchField().getText(), "abc");
    EXPECT_EQ (f.box.getTempoField().getText(), "77");
}

TEST (InputPropertiesBox, EditableSwitchesBothFields)
{
    BoxFixture f;
    // Both fields follow one switch, in either direction.
    f.box.setEditable (false);
    EXPECT_FALSE (f.box.getStandardPitchField().isEnabled());
    EXPECT_FALSE (f.box.getTempoField().isEnabled());
    f.box.setEditable (true);
    EXPECT_TRUE (f.box.getStandardPitchField().isEnabled());
    EXPECT_TRUE (f.box.getTempoField().isEnabled());
}

TEST (InputPropertiesBox, LayoutLabelsAndPopUps)
{
    BoxFixture f;
    struct Child { const char* text; juce::Rectangle<int> bounds; };
    // Each label is identified by its text and checked against fixed bounds within the 151 x 151
    // box.
    const Child labels[] = { { "Standard pitch", { 25, 22, 110, 24 } }, { "Hz", { 79, 46, 60, 22 } },
                             { "Original Tempo", { 25, 78, 110, 24 } }, { "bpm", { 79, 102, 60, 22 } } };
    int found = 0;
    // Only juce::Label children are examined; a label whose text matches none of the four is
    // ignored.
    for (auto* child : f.box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            for (const auto& l : labels)
                if (label->getText() == l.text)
                {
                    ++found;
                    EXPECT_EQ (label->getBounds(), l.bounds) << l.text;
                    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
                    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.5f);
                    EXPECT_EQ (label->findColour (juce::Label::textColourId), darkColour) << l.text;
                }
    // Four matches show that each expected label was found; a duplicated label text would also
    // raise the count.
    EXPECT_EQ (found, 4);
    // The fields sit to the left of their unit labels, with the same top and height (46 and 102,
    // height 22).
    EXPECT_EQ (f.box.getStandardPitchField().getBounds(), juce::Rectangle<int> (31, 46, 48, 22));
    EXPECT_EQ (f.box.getTempoField().getBounds(), juce::Rectangle<int> (31, 102, 48, 22));
    // The pop-up editors carry these component names, which tell the two overlays apart.
    EXPECT_EQ (f.box.getStandardPitchOverlay().getTextEditor().getName(), "tuningFreq");
    EXPECT_EQ (f.box.getTempoOverlay().getTextEditor().getName(), "tempoBPM");
    // The pitch overlay's editor is a child of the box but stays hidden until the overlay is
    // opened.
    EXPECT_EQ (f.box.getStandardPitchOverlay().getTextEditor().getParentComponent(), &f.box);
    EXPECT_FALSE (f.box.getStandardPitchOverlay().getTextEditor().isVisible());
    // The field draws through the box's own editor look, the same object the look tests below
    // construct separately.
    EXPECT_EQ (&f.box.getStandardPitchField().getLookAndFeel(), &f.box.getEditorLook());
}

TEST (InputPropertiesBox, EditorLookColoursAndDrawing)
{
    // The look is constructed on its own, so its colour table is checked without a box.
    Box::EditorLookAndFeel look;
    struct Case { int id; juce::Colour colour; };
    const Case cases[] = { { juce::Label::textColourId, darkColour },
                           { juce::TextEditor::textColourId, juce::Colours::white },
                           { juce::TextEditor::highlightedTextColourId, lineColour },
                           { juce::TextEditor::highlightColourId, boxColour },
                           { juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack },
                           { juce::ToggleButton::textColourId, darkColour } };
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id), c.colour) << juce::String::toHexString (c.id);
    // Beyond comparing equal to transparent black, the focus outline must have zero alpha, so
    // focusing a field draws no outline.
    EXPECT_EQ (look.findColour (juce::TextEditor::focusedOutlineColourId).getAlpha(), 0);

    // Field: light surround, dark rounded inside, dark outline on the inset edge.
    BoxFixture f;
    f.box.setController (&f.controller);
    // The box is painted with a controller set so the fields hold values.
    const auto image = paintToImage (f.box);
    const auto field = f.box.getStandardPitchField().getBounds();
    // The field's top-left corner pixel still shows the light box colour, the surround outside the
    // rounded inside.
    EXPECT_EQ (pixelAt (image, field.getX(), field.getY()), boxColour);
    // Four pixels in and halfway down (22 / 2 = 11) lies inside the dark rounded area.
    EXPECT_EQ (pixelAt (image, field.getX() + 4, field.getY() + 11), darkColour);
    // One pixel below the field's top edge, near the middle, lies on the dark outline of the inset
    // edge.
    EXPECT_EQ (pixelAt (image, field.getX() + 20, field.getY() + 1), lineColour);
    // Near the bottom-right corner of the box nothing is drawn but the background.
    EXPECT_EQ (pixelAt (image, 140, 140), boxColour);
    // The top row of the box at x = 75 carries the line colour.
    EXPECT_EQ (pixelAt (image, 75, 0), lineColour);

    // Tick box on a 9 x 9 grid scaled by 4: box (0, 8, 24, 24), the tick through grid (3, 6).
    for (const bool ticked : { false, true })
    {
        // drawTickBox needs a component reference; an unattached dummy is enough here.
        juce::Component dummy;
        const auto tick = drawToImage (36, 36, [&] (juce::Graphics& g) {
            look.drawTickBox (g, dummy, 0.0f, 0.0f, 36.0f, 36.0f, ticked, true, false, false);
        });
        // Scaled by 4, the box spans x 0–24 and y 8–32, so (16, 28) is inside the box and off the
        // tick in both states.
        EXPECT_EQ (pixelAt (tick, 16, 28), boxColour) << ticked;
        // (12, 24) lies on the tick's path, so it turns dark only when ticked.
        EXPECT_EQ (pixelAt (tick, 12, 24), ticked ? darkColour : boxColour) << ticked;
        // (22, 4) is above the box, so only the tick's stroke, which reaches past the box top, can
        // colour it; unticked it stays transparent.
        EXPECT_EQ (pixelAt (tick, 22, 4), ticked ? darkColour : juce::Colours::transparentBlack) << ticked;
        // The bottom-right corner lies outside both box and tick and stays transparent either way.
        EXPECT_EQ (pixelAt (tick, 33, 33), juce::Colours::transparentBlack) << ticked;
    }
}

// The preferences overlay's tick boxes: a toggle button under the look draws its tick dark.
TEST (InputPropertiesBox, ToggleButtonsUnderTheLookShowTheTick)
{
    Box::EditorLookAndFeel look;
    juce::ToggleButton button ("Follow host");
    // The look is set on the button only for this test and cleared at the end, before the look
    // goes out of scope.
    button.setLookAndFeel (&look);
    button.setSize (120, 24);
    auto darkPixels = [&] {
        const auto image = paintToImage (button);
        // Only the 24 x 24 tick-box corner of the button is counted, so the label text does not
        // affect the count.
        return countPixels (image, { 0, 0, 24, 24 }, [] (juce::Colour p) { return p == darkColour; });
    };
    const int unticked = darkPixels();
    button.setToggleState (true, juce::dontSendNotification);
    const int ticked = darkPixels();
    // Ticking must add more than 20 dark pixels; the margin keeps antialiasing differences from
    // passing as a tick.
    EXPECT_GT (ticked, unticked + 20);
    // The button takes its text colour from the look, the same dark colour as the labels.
    EXPECT_EQ (button.findColour (juce::ToggleButton::textColourId), darkColour);
    button.setLookAndFeel (nullptr);
}
