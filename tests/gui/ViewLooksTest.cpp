/*
 * Checks the defaults of the looks object and the style-property helpers that read them. Two
 * tables give the expected default of each key: colour keys, which must be stored as text, and
 * plain value keys, whose variant type must match as well as their text. The helper tests walk a
 * small component tree to show that a look-up climbs the parent chain only when asked, that the
 * nearest component holding a key decides, and that a view carries its own copy of its looks'
 * properties. The remaining tests pin the modifier table and the cursor for each interaction kind,
 * along with a few drawing results of the looks.
 */
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "TestAudioView.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"

#include "support/juce/GuiImages.h"

#include <gtest/gtest.h>

using juce::Colour;
namespace Colours = juce::Colours;
using testsupport::describe;
using testsupport::pixelAt;

namespace
{
// Pairs a property key with the colour that its stored text must parse to.
struct ColourKey
{
    const char* key;
    Colour colour;
};

// Holds 27 colour keys; the loop-dark entry's alpha of 168 is the same 0.66 × 255 rounding that
// the round-trip test checks.
const ColourKey colourKeys[] = {
    { "white_key_color", Colour (245, 245, 220) },
    { "black_key_color", Colour (0, 0, 0) },
    { "default_pitch_color", Colour (158, 209, 165) },
    { "selected_pitch_color", Colour (0, 128, 0) },
    { "black_key_background_color", Colour (211, 211, 211) },
    { "white_key_background_color", Colour (245, 245, 220) },
    { "bar_line_color", Colour (85, 85, 85) },
    { "4th_bar_line_color", Colour (128, 128, 128) },
    { "8th_bar_line_color", Colour (211, 211, 211) },
    { "bar_text_color", Colour (85, 85, 85) },
    { "curve_outside_color", Colour (0, 0, 0) },
    { "curve_inside_color", Colour (245, 245, 245) },
    { "light_envelope_color", Colour (85, 85, 85) },
    { "dark_envelope_color", Colour (0, 0, 0) },
    { "time_display_dark_color", Colour (211, 211, 211) },
    { "time_display_light_color", Colour (128, 128, 128) },
    { "time_display_loop_dark_color", Colour ((juce::uint8) 139, 0, 0, (juce::uint8) 168) },
    { "time_display_loop_light_color", Colour (255, 255, 255) },
    { "track_name_background_color", Colour (209, 210, 212) },
    { "track_control_background_color", Colour (128, 128, 128) },
    { "track_control_selection_color", Colour (255, 0, 0) },
    { "track_name_color", Colour (0, 0, 0) },
    { "track_object_color", Colour (158, 209, 165) },
    { "track_background_color", Colour (245, 245, 220) },
    { "transport_color", Colour (255, 0, 0) },
    { "transport_loop_start_color", Colours::green.withAlpha (0.9f) },
    { "transport_loop_end_color", Colours::red.withAlpha (0.9f) },
};

// Pairs a key with its default; the variant's type matters, so 1 (int), 1.0 (double) and false
// (bool) are distinct expectations.
struct ValueKey
{
    const char* key;
    juce::var value;
};

// Holds 16 value keys; together with the 27 colour keys they make the 43 properties counted below.
const ValueKey valueKeys[] = {
    { "track_size_of_track_object", 1.0 },
    { "draw_custom_transport_head", false },
    { "show_loop_markers", 1 },
    { "use_default_selection_modifiers", 1 },
    { "transport_loop_start_enable", 1 },
    { "transport_loop_end_enable", 1 },
    { "allow_pitch_tune_group_mirror", 1 },
    { "pitch_view_piano_roll_old_looks", false },
    { "use_alternative_modifiers", false },
    { "allow_track_move", 1 },
    { "show_color_dialog_in_trackview", 1 },
    { "drift_text", "drift" },
    { "use_full_vertical_space", false },
    { "is_transportcursor_draggable", 1 },
    { "allow_scrub_with_transport_arrow", false },
    { "enable_selection_on_keyboard", false },
};
} // namespace

TEST (ViewLooks, EveryKeyHoldsItsDefaultAfterConstruction)
{
    CtvrJAudioViewLooks looks;
    const auto& props = looks.getProperties();
    // 43 = 27 + 16, so the tables cover every property and there are no extras.
    EXPECT_EQ (props.size(), 43);

    for (const auto& k : colourKeys)
    {
        ASSERT_TRUE (props.contains (k.key)) << k.key;
        // Pink is the fallback, so getting the table's colour back shows the stored text parsed to
        // that colour.
        EXPECT_TRUE (props[k.key].isString()) << k.key << " is stored as text";
        EXPECT_EQ (getColourProperty (&looks, k.key, false, Colours::pink), k.colour)
            << k.key << " " << describe (getColourProperty (&looks, k.key, false, Colours::pink));
        EXPECT_EQ (looks.getLooksColour (k.key), k.colour) << k.key;
    }
    for (const auto& k : valueKeys)
    {
        ASSERT_TRUE (props.contains (k.key)) << k.key;
        const auto& v = props[k.key];
        // The three type flags are compared one by one, which catches an int stored where a bool
        // is expected even when the text would match.
        EXPECT_EQ (v.isBool(), k.value.isBool()) << k.key;
        EXPECT_EQ (v.isInt(), k.value.isInt()) << k.key;
        EXPECT_EQ (v.isDouble(), k.value.isDouble()) << k.key;
        EXPECT_EQ (v.toString(), k.value.toString()) << k.key;
    }
    EXPECT_EQ (getDoubleProperty (&looks, "track_size_of_track_object", false, 0.0), 1.0);
    EXPECT_EQ (getStringProperty (&looks, "drift_text", false, {}), "drift");
    // An unknown key gives black from the looks' own getter.
    EXPECT_EQ (looks.getLooksColour ("no_such_key"), Colours::black);
}

TEST (StyleProperties, ColourWithAlphaRoundTripsAsText)
{
    juce::Component c;
    const auto colour = Colours::darkred.withAlpha (0.66f);
    c.getProperties().set ("k", colour.toString());
    const auto back = getColourProperty (&c, "k", false, Colours::pink);
    // 0.66 × 255 = 168.3, so the alpha survives the text form as 168 and the whole colour compares
    // equal.
    EXPECT_EQ (back.getAlpha(), 168);
    EXPECT_EQ (back, colour);
}

// The view has default looks, whose transport colour is red; the object sets blue on itself.
TEST (StyleProperties, LookupClimbsTheParentChainOnlyWhenAsked)
{
    guitest::TestAudioView view;
    juce::Component object, child, sibling;
    view.addChildComponent (object);
    view.addChildComponent (sibling);
    object.addChildComponent (child);

    object.getProperties().set ("transport_color", Colours::blue.toString());

    // The object's own value overrides the view's for it and its children only.
    EXPECT_EQ (getColourProperty (&object, "transport_color", true, Colours::pink), Colours::blue);
    EXPECT_EQ (getColourProperty (&child, "transport_color", true, Colours::pink), Colours::blue);
    // The sibling has no value of its own, so the climb reaches the view and returns the looks'
    // red.
    EXPECT_EQ (getColourProperty (&sibling, "transport_color", true, Colours::pink), Colour (255, 0, 0));
    EXPECT_EQ (getColourProperty (&view, "transport_color", true, Colours::pink), Colour (255, 0, 0));

    // Without the parent search a key missing on the component gives the default.
    EXPECT_EQ (getColourProperty (&sibling, "transport_color", false, Colours::pink), Colours::pink);
    // show_loop_markers is stored as the int 1 only on the view, so it is found and read as true
    // only with the parent search.
    EXPECT_EQ (getBoolProperty (&sibling, "show_loop_markers", false, false), false);
    EXPECT_EQ (getBoolProperty (&sibling, "show_loop_markers", true, false), true);
    EXPECT_EQ (getStringProperty (&child, "drift_text", true, "x"), "drift");
    EXPECT_EQ (getDoubleProperty (&child, "nothing_anywhere", true, 2.5), 2.5);
    // The key holds a string, not an object, so the object getter gives null.
    EXPECT_EQ (getObjectProperty (&child, "drift_text", true), nullptr);
    // A null component falls straight to the default.
    EXPECT_EQ (getColourProperty (nullptr, "transport_color", true, Colours::pink), Colours::pink);
}

TEST (StyleProperties, FontsAndFillsRoundTripAndPlainValuesGiveTheDefault)
{
    juce::Component parent, c;
    parent.addChildComponent (c);

    // Fonts are stored on the component as FontHolder objects, as the dynamic_cast below shows.
    const juce::Font font ("Sans", 17.0f, juce::Font::bold);
    setFontProperty (&parent, "top_bar_font", font);
    EXPECT_EQ (getFontProperty (&c, "top_bar_font", true, juce::Font()), font);
    EXPECT_EQ (getFontProperty (&c, "top_bar_font", false, juce::Font (9.0f)), juce::Font (9.0f));
    EXPECT_NE (dynamic_cast<FontHolder*> (getObjectProperty (&c, "top_bar_font", true)), nullptr);

    // The first component holding the key decides, even when its value is not a font.
    c.getProperties().set ("top_bar_font", 12);
    // The child's int 12 hides the parent's font, and since it is not a font, the default is
    // returned instead of the parent's value.
    EXPECT_EQ (getFontProperty (&c, "top_bar_font", true, juce::Font (9.0f)), juce::Font (9.0f));

    const juce::FillType fill (Colours::orange);
    const juce::FillType fallback (Colours::green);
    setFillTypeProperty (&parent, "background_fill", &fill);
    // The fill type is kept by pointer: the same address comes back, not a copy.
    EXPECT_EQ (getFillTypeProperty (&c, "background_fill", true, &fallback), &fill);
    EXPECT_EQ (getFillTypeProperty (&c, "background_fill", false, &fallback), &fallback);
    // A key that holds a font gives the fallback when read as a fill type.
    EXPECT_EQ (getFillTypeProperty (&c, "top_bar_font", true, &fallback), &fallback);

    // Setting replaces whatever the key held.
    setFontProperty (&c, "top_bar_font", font);
    EXPECT_EQ (getFontProperty (&c, "top_bar_font", false, juce::Font (9.0f)), font);
}

TEST (StyleProperties, ViewsCopyTheirLooksAndFindViewLooksClimbsToTheView)
{
    CtvrJAudioViewLooks looks;
    looks.getProperties().set ("drift_text", "wander");
    // The view is built from the looks pointer but takes the property values it has at
    // construction.
    guitest::TestAudioView view (&looks);
    looks.getProperties().set ("drift_text", "later");   // a copy: does not reach the view

    juce::Component display, object;
    view.addChildComponent (display);
    display.addChildComponent (object);

    // findViewLooks climbs from the object through the display to the view and returns the looks
    // the view was built with, while the property read gives the copied "wander".
    EXPECT_EQ (findViewLooks (&object), &looks);
    EXPECT_EQ (getStringProperty (&object, "drift_text", true, {}), "wander");

    juce::Component outside;
    EXPECT_EQ (findViewLooks (&outside), nullptr);
    EXPECT_EQ (findViewLooks (nullptr), nullptr);

    guitest::TestAudioView ownLooksView;
    ASSERT_NE (ownLooksView.getLooks(), nullptr);
    // A view made without looks creates its own, whose defaults sit on the view itself, so even a
    // look-up without the climb finds them.
    EXPECT_EQ (getStringProperty (&ownLooksView, "drift_text", false, {}), "drift");
}

TEST (ViewLooks, ModifierCombinationsPerInteractionKind)
{
    using M = juce::ModifierKeys;
    const int shift = M::shiftModifier, ctrl = M::ctrlModifier, alt = M::altModifier;
    const int combos[] = { 0, shift, ctrl, alt, alt | shift, ctrl | shift, ctrl | alt, ctrl | alt | shift };
    // Expected result per kind, one column per combination above.
    const bool expected[12][8] = {
        /* 0 */ { 0, 0, 0, 0, 0, 0, 0, 0 },
        /* 1 */ { 0, 1, 0, 0, 1, 1, 0, 1 },
        /* 2 */ { 0, 0, 0, 0, 0, 0, 0, 0 },
        /* 3 */ { 1, 1, 1, 1, 1, 1, 1, 1 },
        /* 4 */ { 0, 1, 0, 0, 0, 0, 0, 0 },
        /* 5 */ { 1, 0, 0, 0, 0, 0, 0, 0 },
        /* 6 */ { 0, 0, 0, 0, 1, 0, 0, 0 },
        /* 7 */ { 0, 0, 0, 1, 0, 0, 0, 0 },
        /* 8 */ { 0, 0, 0, 1, 1, 0, 0, 0 },
        /* 9 */ { 0, 0, 0, 1, 1, 0, 1, 1 },
        /* 10 */ { 0, 0, 0, 0, 0, 0, 0, 0 },
        /* 11 */ { 0, 0, 0, 1, 1, 0, 1, 1 },
    };

    // Read row by row, the table says: kind 3 holds for every combination and kinds 0, 2 and 10
    // for none. Kind 1 needs shift held, kind 4 shift alone, kind 5 no modifier, kind 6 exactly
    // alt with shift and kind 7 alt alone. Kind 8 needs alt with or without shift but no ctrl, and
    // kinds 9 and 11 accept any combination that includes alt.
    CtvrJAudioViewLooks looks;
    for (int kind = 0; kind < 12; ++kind)
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (looks.isModifierCombinationDown (kind, M (combos[i])), expected[kind][i])
                << "kind " << kind << " modifiers " << combos[i];
            // A held mouse button does not count.
            EXPECT_EQ (looks.isModifierCombinationDown (kind, M (combos[i] | M::leftButtonModifier)),
                       expected[kind][i])
                << "kind " << kind << " modifiers " << combos[i] << " with the left button";
        }

    // The kinds -1, 12 and 99 give false for every combination.
    for (int kind : { -1, 12, 99 })
        for (int m : combos)
            EXPECT_FALSE (looks.isModifierCombinationDown (kind, M (m))) << "kind " << kind;
}

TEST (ViewLooks, CursorPerInteractionKind)
{
    using C = juce::MouseCursor;
    // The array index is the kind; kinds 8 to 11 use the normal cursor.
    const C::StandardCursorType expected[] = {
        C::NormalCursor, C::PointingHandCursor, C::DraggingHandCursor, C::LeftRightResizeCursor,
        C::LeftRightResizeCursor, C::IBeamCursor, C::PointingHandCursor, C::PointingHandCursor,
        C::NormalCursor, C::NormalCursor, C::NormalCursor, C::NormalCursor,
    };
    CtvrJAudioViewLooks looks;
    for (int kind = 0; kind < 12; ++kind)
        EXPECT_TRUE (looks.getMouseCursorFor (kind) == C (expected[kind])) << "kind " << kind;
    // Kinds 12 and -3, above and below the range, fall back to the normal cursor.
    EXPECT_TRUE (looks.getMouseCursorFor (12) == C (C::NormalCursor));
    EXPECT_TRUE (looks.getMouseCursorFor (-3) == C (C::NormalCursor));
}

TEST (ViewLooks, NoteBarDrawsNothingWhenTheLineIsAsThickAsTheBar)
{
    CtvrJAudioViewLooks looks;
    // Each case gives the width, the height, the outline thickness and whether any pixel should be
    // touched.
    struct Case { float w, h, line; bool drawn; };
    // Nothing is drawn once the line reaches the bar's height or width: 12 against a height of 12,
    // 30 against both sides, and 5 against a width of 4. The lines of 11.5 and 1 are thinner than
    // both sides.
    const Case cases[] = { { 30, 12, 12, false }, { 30, 12, 30, false }, { 4, 12, 5, false },
                           { 30, 12, 11.5f, true }, { 30, 12, 1, true } };
    for (const auto& c : cases)
    {
        const auto image = testsupport::drawToImage (40, 20, [&] (juce::Graphics& g)
        {
            // The bar is drawn at (2, 2) inside a 40 × 20 image, so any bar that draws leaves a
            // visible pixel.
            looks.drawNoteBar (g, 2, 2, c.w, c.h, Colours::blue, c.line, 4, false, false, false, false);
        });
        // Any pixel with non-zero alpha counts as touched.
        const int touched = testsupport::countPixels (image, image.getBounds(),
                                                      [] (Colour p) { return p.getAlpha() != 0; });
        EXPECT_EQ (touched > 0, c.drawn) << c.w << "x" << c.h << " line " << c.line;
    }
}

TEST (ViewLooks, NoteBarCornersAreSquareOnlyWhereASideIsSquare)
{
    CtvrJAudioViewLooks looks;
    // Returns the alpha of the image's top-left pixel for a 40 × 20 bar drawn from the origin,
    // with the left and top sides squared as asked.
    auto topLeftAlpha = [&] (bool squareLeft, bool squareTop)
    {
        const auto image = testsupport::drawToImage (40, 20, [&] (juce::Graphics& g)
        {
            looks.drawNoteBar (g, 0, 0, 40, 20, Colours::blue, 1.0f, 4.0f, squareLeft, false, squareTop, false);
        });
        return pixelAt (image, 0, 0).getAlpha();
    };
    EXPECT_LT (topLeftAlpha (false, false), 40);    // rounded: at most the outline's anti-aliased edge
    EXPECT_GT (topLeftAlpha (true, false), 100);    // square left side
    EXPECT_GT (topLeftAlpha (false, true), 100);    // square top side
    EXPECT_GT (topLeftAlpha (true, true), 100);
}

TEST (ViewLooks, DisplayBackgroundIsWhiteSmoke)
{
    CtvrJAudioViewLooks looks;
    const auto image = testsupport::drawToImage (8, 8, [&] (juce::Graphics& g) { looks.fillDisplayBackground (g); });
    // White smoke is 245 in each channel; two opposite corners check that the whole image is
    // filled.
    EXPECT_EQ (pixelAt (image, 0, 0), Colour (245, 245, 245));
    EXPECT_EQ (pixelAt (image, 7, 7), Colour (245, 245, 245));

    // The transport head of the base looks draws nothing.
    const auto head = testsupport::drawToImage (8, 8, [&] (juce::Graphics& g) { looks.drawTransportHead (g, 0, 0, 8, 8); });
    // Not a single pixel gets any alpha.
    EXPECT_EQ (testsupport::countPixels (head, head.getBounds(), [] (Colour p) { return p.getAlpha() != 0; }), 0);
}
