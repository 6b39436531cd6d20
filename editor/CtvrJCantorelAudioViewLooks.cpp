/*
 * Sets the arrangement view's look: the constructor fills the property set with colours stored as
 * strings, flags and a font, loads two images from embedded data, and builds eight cursors, one
 * per interaction kind. Kind 5 starts empty and is built from the edit-cursor image on first
 * request. The draw methods paint note bars, selected notes, edit backgrounds, banded bars and the
 * display background, and the modifier check turns kind 1 off, leaving every other kind to the
 * base class.
 */
#include "editor/CtvrJCantorelAudioViewLooks.h"

#include "editor/LookHelpers.h"
#include "views/arrangement/StyleProperties.h"

#include <CantorelImageData.h>

namespace
{
// The size of cursors; getMouseCursorFor treats any kind outside 0 to 7 as the normal cursor.
constexpr int numCursorKinds = 8;
// The one kind whose cursor is built lazily from an image instead of a standard shape.
constexpr int pictureCursorKind = 5;
} // namespace

CtvrJCantorelAudioViewLooks::CtvrJCantorelAudioViewLooks()
{
    using namespace juce;
    auto& p = getProperties();
    auto colour = [&p] (const char* key, Colour c) { p.set (key, c.toString()); };

    colour ("white_key_background_color", Colours::transparentWhite);
    colour ("black_key_background_color", Colours::black.withAlpha (0.03f));
    colour ("black_key_stroke_color", Colours::black.withAlpha (0.05f));
    colour ("bar_line_color", Colours::black.withAlpha (0.1f));
    colour ("4th_bar_line_color", Colours::black.withAlpha (0.05f));
    colour ("8th_bar_line_color", Colours::black.withAlpha (0.03f));
    colour ("bar_text_color", Colour (192, 201, 208).darker (0.8f));
    colour ("top_bar_background_color", Colour (80, 80, 90));
    colour ("top_bar_text_color", Colours::white);
    setFontProperty (this, "top_bar_font", getArialFont (11));
    colour ("curve_outside_color", Colours::black.withAlpha (0.3f));
    // Stored as the int 1, unlike the bool flags around it.
    p.set ("use_waveform_gradient", 1);
    colour ("track_object_color", Colour (87, 90, 108));
    colour ("track_object_fill_color", Colour (219, 224, 228));
    p.set ("track_object_show_bpm", false);
    p.set ("track_size_of_track_object", 0.5);
    colour ("time_display_light_color", Colour (11, 27, 37));
    colour ("time_display_dark_color", Colour (75, 91, 101));
    colour ("time_display_loop_light_color", Colour (143, 72, 75));
    colour ("time_display_loop_dark_color", Colour (207, 136, 139));
    colour ("white_key_color", Colours::white);
    colour ("white_key_color_stroke", Colour (127, 127, 127));
    colour ("black_key_color", Colours::black);
    colour ("black_key_color_stroke", Colours::black);
    colour ("black_key_color_light", Colour (56, 56, 56));
    colour ("black_key_color_background", Colour (214, 214, 214));
    colour ("transport_color", Colours::black);
    p.set ("show_loop_markers", false);
    p.set ("pitch_view_piano_roll_old_looks", false);
    p.set ("allow_pitch_tune_group_mirror", false);
    p.set ("draw_custom_transport_head", false);
    p.set ("use_alternative_modifiers", false);
    p.set ("allow_track_move", false);

    // Only slots 0 and 4 of images are filled here; slot 4 feeds the kind 5 cursor.
    images[0] = ImageFileFormat::loadFrom (CantorelImageData::viewbadge_png, (size_t) CantorelImageData::viewbadge_pngSize);
    images[4] = ImageFileFormat::loadFrom (CantorelImageData::vieweditcursor_png,
                                           (size_t) CantorelImageData::vieweditcursor_pngSize);

    // Indexed by interaction kind; entry 5 is never used, since that slot gets nullptr below.
    const MouseCursor::StandardCursorType standard[numCursorKinds] = {
        MouseCursor::NormalCursor, MouseCursor::CrosshairCursor, MouseCursor::DraggingHandCursor,
        MouseCursor::CrosshairCursor, MouseCursor::LeftRightResizeCursor, MouseCursor::NormalCursor,
        MouseCursor::PointingHandCursor, MouseCursor::PointingHandCursor
    };
    for (int kind = 0; kind < numCursorKinds; ++kind)
        cursors.add (kind == pictureCursorKind ? nullptr : new MouseCursor (standard[kind]));
}

CtvrJCantorelAudioViewLooks::~CtvrJCantorelAudioViewLooks()
{
    for (int i = cursors.size(); --i >= 0;)
        cursors.remove (i);
}

//==============================================================================
void CtvrJCantorelAudioViewLooks::drawNoteBar (juce::Graphics& g, float x, float y, float w, float h,
                                               juce::Colour colour, float lineThickness, float cornerSize,
                                               bool, bool, bool, bool)
{
    // A vertical gradient only, since both x coordinates are 0: 40% brighter at y, 40% darker at y
    // + h; the four flags are ignored.
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.4f), 0.0f, y, colour.darker (0.4f), 0.0f, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, cornerSize);
    g.setColour (colour.darker (0.5f));
    // Drawn after the fill so the outline, half darker than the colour, sits on top.
    g.drawRoundedRectangle (x, y, w, h, cornerSize, lineThickness);
}

void CtvrJCantorelAudioViewLooks::drawSelectedNote (juce::Graphics& g, juce::Colour colour,
                                                    float x, float y, float w, float h, bool redOutline)
{
    const auto translucent = colour.withAlpha (0.3f);
    g.setColour (translucent);
    // Inset one pixel on the left and right only; e.g. x = 10, w = 20 spans 11 to 29.
    g.fillRoundedRectangle (x + 1.0f, y, w - 2.0f, h, 3.0f);
    // Without redOutline the border uses the fill's own 30% alpha colour, so only the red case
    // stands out.
    g.setColour (redOutline ? juce::Colours::red : translucent);
    g.drawRoundedRectangle (x + 1.0f, y, w - 2.0f, h, 3.0f, 1.3f);
}

void CtvrJCantorelAudioViewLooks::drawAdvancedEditBackground (juce::Graphics& g, juce::Colour colour,
                                                              float x, float y, float w, float h)
{
    g.setColour (juce::Colour (245, 245, 245).withAlpha (0.3f));
    // Inset one pixel on all four sides, with a 30% alpha near-white fill under a border in the
    // given colour.
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, 3.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, 3.0f, 1.33f);
}

void CtvrJCantorelAudioViewLooks::drawVerticalGradient (juce::Graphics& g, juce::Colour top, juce::Colour bottom,
                                                        float x, float y, float w, float h)
{
    // The whole rectangle first, then one-pixel rows over it: black at the top and bottom edges,
    // the bottom colour just inside each; e.g. for h = 2 both rows end up in the bottom colour.
    g.setColour (top);
    g.fillRect (x, y, w, h);
    g.setColour (juce::Colours::black);
    g.fillRect (x, y, w, 1.0f);
    g.fillRect (x, y + h - 1.0f, w, 1.0f);
    g.setColour (bottom);
    g.fillRect (x, y + 1.0f, w, 1.0f);
    g.fillRect (x, y + h - 2.0f, w, 1.0f);
}

void CtvrJCantorelAudioViewLooks::fillDisplayBackground (juce::Graphics& g)
{
    // The same light noise fill that the editor stores as its overview background.
    g.setFillType (getLightNoiseFill().fill);
    g.fillAll();
}

juce::MouseCursor CtvrJCantorelAudioViewLooks::getMouseCursorFor (int interactionKind)
{
    // Bounded by the array's size, 8 after construction; negative or larger kinds get the normal
    // cursor.
    if (interactionKind < 0 || interactionKind >= cursors.size())
        return juce::MouseCursor::NormalCursor;

    // Built once from image slot 4 with its hotspot at (0, 0), then reused.
    if (interactionKind == pictureCursorKind && cursors[pictureCursorKind] == nullptr)
        cursors.set (pictureCursorKind, new juce::MouseCursor (images[4], 0, 0));

    return *cursors[interactionKind];
}

bool CtvrJCantorelAudioViewLooks::isModifierCombinationDown (int interactionKind, juce::ModifierKeys mods)
{
    // Kind 1 never counts as pressed, whatever the modifiers.
    if (interactionKind == 1)
        return false;
    return CtvrJAudioViewLooks::isModifierCombinationDown (interactionKind, mods);
}
