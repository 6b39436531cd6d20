/*
 * Checks the product look against its base look. Every base key outside a fixed set of overridden
 * keys must keep the base's value. Modifier kind 1 must report false while every other kind defers
 * to the base. Each cursor kind must map to its expected standard cursor, or to the one picture
 * cursor for kind 5. Three painters are then checked pixel by pixel. The helpers read colour
 * properties and paint into blank off-screen images, so no window is needed except for the picture
 * cursor.
 */
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "editor/LookHelpers.h"
#include "views/arrangement/StyleProperties.h"

#include <gtest/gtest.h>

#include <set>

using juce::Colour;
namespace Colours = juce::Colours;

namespace
{
// Falls back to pink, so a key that is absent fails the colour comparisons instead of silently
// matching some real default.
Colour colourKey (const juce::Component& c, const char* key)
{
    return getColourProperty (&c, key, false, Colours::pink);
}

// The image is created cleared to transparent black, so any pixel the painter leaves untouched
// reads as (0, 0, 0, 0) rather than a colour under test.
juce::Image paintWith (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace

TEST (CantorelAudioViewLooks, ProductKeysOverTheBaseDefaults)
{
    CtvrJCantorelAudioViewLooks looks;
    CtvrJAudioViewLooks base;

    EXPECT_DOUBLE_EQ (getDoubleProperty (&looks, "track_size_of_track_object", false, -1.0), 0.5);
    EXPECT_FALSE (getBoolProperty (&looks, "allow_track_move", false, true));
    EXPECT_FALSE (getBoolProperty (&looks, "show_loop_markers", false, true));
    EXPECT_EQ (getFontProperty (&looks, "top_bar_font", false, juce::Font (3.0f)), getArialFont (11));
    // JUCE's darker() truncates each channel.
    EXPECT_EQ (colourKey (looks, "bar_text_color"), Colour (106, 111, 115));
    EXPECT_EQ (colourKey (looks, "track_object_color"), Colour (87, 90, 108));
    EXPECT_EQ (colourKey (looks, "black_key_background_color"), Colours::black.withAlpha (0.03f));
    EXPECT_EQ (colourKey (looks, "top_bar_background_color"), Colour (80, 80, 90));

    // Keys the product overrides. Every other base key must exist in the product with an identical
    // string value.
    const std::set<juce::String> changed = {
        "white_key_background_color", "black_key_background_color", "black_key_stroke_color", "bar_line_color",
        "4th_bar_line_color", "8th_bar_line_color", "bar_text_color", "top_bar_background_color",
        "top_bar_text_color", "top_bar_font", "curve_outside_color", "use_waveform_gradient", "track_object_color",
        "track_object_fill_color", "track_object_show_bpm", "track_size_of_track_object", "time_display_light_color",
        "time_display_dark_color", "time_display_loop_light_color", "time_display_loop_dark_color",
        "white_key_color", "white_key_color_stroke", "black_key_color", "black_key_color_stroke",
        "black_key_color_light", "black_key_color_background", "transport_color", "show_loop_markers",
        "pitch_view_piano_roll_old_looks", "allow_pitch_tune_group_mirror", "draw_custom_transport_head",
        "use_alternative_modifiers", "allow_track_move"
    };
    const auto& mine = looks.getProperties();
    const auto& theirs = base.getProperties();
    // Walks the base's properties only, so keys that exist only in the product are never compared.
    for (int i = 0; i < theirs.size(); ++i)
    {
        const auto key = theirs.getName (i).toString();
        if (changed.count (key) == 0)
        {
            EXPECT_TRUE (mine.contains (key)) << key;
            EXPECT_EQ (mine[key].toString(), theirs.getValueAt (i).toString()) << key;
        }
    }
}

TEST (CantorelAudioViewLooks, ShiftNoLongerExtendsASelection)
{
    CtvrJCantorelAudioViewLooks looks;
    CtvrJAudioViewLooks base;
    using M = juce::ModifierKeys;
    const int combos[] = { 0, M::shiftModifier, M::ctrlModifier, M::altModifier, M::altModifier | M::shiftModifier,
                           M::ctrlModifier | M::shiftModifier, M::ctrlModifier | M::altModifier };
    // Kinds 0 to 11 times seven modifier combinations give 84 checks. Kind 1 must be false even
    // with no modifiers, because shift no longer extends a selection.
    for (int kind = 0; kind < 12; ++kind)
        for (int mods : combos)
            EXPECT_EQ (looks.isModifierCombinationDown (kind, M (mods)),
                       kind == 1 ? false : base.isModifierCombinationDown (kind, M (mods)))
                << "kind " << kind << " mods " << mods;
}

// The suite runs with a display: the picture cursor of kind 5 is a real X cursor.
TEST (CantorelAudioViewLooks, CursorsPerKind)
{
    CtvrJCantorelAudioViewLooks looks;
    using C = juce::MouseCursor;
    const std::pair<int, C::StandardCursorType> standard[] = {
        { 0, C::NormalCursor }, { 1, C::CrosshairCursor }, { 2, C::DraggingHandCursor }, { 3, C::CrosshairCursor },
        { 4, C::LeftRightResizeCursor }, { 6, C::PointingHandCursor }, { 7, C::PointingHandCursor },
        { 8, C::NormalCursor }, { 100, C::NormalCursor }, { -1, C::NormalCursor }
    };
    // Kinds 8, 100 and -1 all expect the normal cursor, so unmapped and out-of-range kinds must
    // fall back rather than fail.
    for (auto [kind, type] : standard)
        EXPECT_TRUE (looks.getMouseCursorFor (kind) == C (type)) << "kind " << kind;

    ASSERT_TRUE (looks.getImage (4).isValid());
    EXPECT_EQ (looks.getImage (4).getWidth(), 16);
    EXPECT_TRUE (looks.getImage (0).isValid());
    // Kind 1 has no image, while kinds 0 and 4 do; the cursor of kind 4 is 16 pixels wide.
    EXPECT_FALSE (looks.getImage (1).isValid());

    const auto picture = looks.getMouseCursorFor (5);
    EXPECT_TRUE (picture == looks.getMouseCursorFor (5));   // made once
    EXPECT_FALSE (picture == C (C::NormalCursor));
    EXPECT_FALSE (picture == C (C::IBeamCursor));
}

TEST (CantorelAudioViewLooks, FlatGradientNoteBarAndNoiseBackground)
{
    CtvrJCantorelAudioViewLooks looks;
    const Colour top (200, 40, 40), bottom (40, 40, 200);
    const int h = 12;
    // With a height of 12, rows 0 and 11 are black edges, rows 1 and 10 take the bottom colour,
    // and rows 2 to 9 are solid top colour. The "gradient" is therefore flat, not blended.
    const auto strip = paintWith (30, h, [&] (juce::Graphics& g) { looks.drawVerticalGradient (g, top, bottom, 0, 0, 30, (float) h); });
    EXPECT_EQ (strip.getPixelAt (10, 0), Colours::black);
    EXPECT_EQ (strip.getPixelAt (10, h - 1), Colours::black);
    EXPECT_EQ (strip.getPixelAt (10, 1), bottom);
    EXPECT_EQ (strip.getPixelAt (10, h - 2), bottom);
    for (int y = 2; y < h - 2; ++y)
        EXPECT_EQ (strip.getPixelAt (10, y), top) << y;

    const Colour note (90, 140, 200);
    const auto bar = paintWith (60, 30, [&] (juce::Graphics& g) {
        looks.drawNoteBar (g, 0, 0, 60, 30, note, 1.0f, 4.0f, false, false, false, false);
    });
    // Row 3 must be brighter than row 26 by more than 0.2, showing the note bar is shaded lighter
    // at its top.
    EXPECT_GT (bar.getPixelAt (30, 3).getBrightness(), bar.getPixelAt (30, 26).getBrightness() + 0.2f);

    const auto& texture = getLightNoiseFill().texture;
    // The image matches the noise texture's size, so one unshifted tile should cover it exactly.
    // Sampling every fifth column and seventh row keeps the check cheap, and the assertion stops
    // at the first mismatch.
    const auto background = paintWith (texture.getWidth(), texture.getHeight(), [&] (juce::Graphics& g) {
        looks.fillDisplayBackground (g);
    });
    for (int y = 0; y < texture.getHeight(); y += 7)
        for (int x = 0; x < texture.getWidth(); x += 5)
            ASSERT_EQ (background.getPixelAt (x, y), texture.getPixelAt (x, y)) << x << ", " << y;
}
