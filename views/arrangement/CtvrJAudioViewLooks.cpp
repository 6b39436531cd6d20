/*
 * Fills this component's property set with the timeline's default style and supplies virtual draw
 * helpers that subclasses may override. Colours are stored as Colour::toString text under fixed
 * keys. The cursor and modifier queries map integer interaction kinds to a cursor or a yes/no
 * answer, and unknown kinds fall to the normal cursor and to false.
 */
#include "views/arrangement/CtvrJAudioViewLooks.h"

#include "views/arrangement/StyleProperties.h"

namespace
{
// Builds a rounded rectangle whose corners are rounded only where neither adjacent side is square;
// with squareLeft set, for example, both left corners come out sharp and the right ones keep the
// radius.
juce::Path noteBarPath (float x, float y, float w, float h, float radius,
                        bool squareLeft, bool squareRight, bool squareTop, bool squareBottom)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, radius, radius,
                           ! squareLeft && ! squareTop, ! squareRight && ! squareTop,
                           ! squareLeft && ! squareBottom, ! squareRight && ! squareBottom);
    return p;
}
} // namespace

CtvrJAudioViewLooks::CtvrJAudioViewLooks()
{
    using namespace juce;
    // Colours go in through the lambda as strings, while flags are stored as the int 1 or the bool
    // false, so the stored var type differs from key to key.
    auto& p = getProperties();
    auto colour = [&p] (const char* key, Colour c) { p.set (key, c.toString()); };

    colour ("white_key_color", Colours::beige);
    colour ("black_key_color", Colours::black);
    colour ("default_pitch_color", Colour (158, 209, 165));
    colour ("selected_pitch_color", Colours::green);
    colour ("black_key_background_color", Colours::lightgrey);
    colour ("white_key_background_color", Colours::beige);
    colour ("bar_line_color", Colours::darkgrey);
    colour ("4th_bar_line_color", Colours::grey);
    colour ("8th_bar_line_color", Colours::lightgrey);
    colour ("bar_text_color", Colours::darkgrey);
    colour ("curve_outside_color", Colours::black);
    colour ("curve_inside_color", Colours::whitesmoke);
    colour ("light_envelope_color", Colours::darkgrey);
    colour ("dark_envelope_color", Colours::black);
    colour ("time_display_dark_color", Colours::lightgrey);
    colour ("time_display_light_color", Colours::grey);
    colour ("time_display_loop_dark_color", Colours::darkred.withAlpha (0.66f));
    colour ("time_display_loop_light_color", Colours::white);
    colour ("track_name_background_color", Colour (209, 210, 212));
    colour ("track_control_background_color", Colours::grey);
    colour ("track_control_selection_color", Colours::red);
    colour ("track_name_color", Colours::black);
    colour ("track_object_color", Colour (158, 209, 165));
    colour ("track_background_color", Colours::beige);
    p.set ("track_size_of_track_object", 1.0);
    colour ("transport_color", Colours::red);
    colour ("transport_loop_start_color", Colours::green.withAlpha (0.9f));
    colour ("transport_loop_end_color", Colours::red.withAlpha (0.9f));
    p.set ("draw_custom_transport_head", false);
    p.set ("show_loop_markers", 1);
    p.set ("use_default_selection_modifiers", 1);
    p.set ("transport_loop_start_enable", 1);
    p.set ("transport_loop_end_enable", 1);
    p.set ("allow_pitch_tune_group_mirror", 1);
    p.set ("pitch_view_piano_roll_old_looks", false);
    p.set ("use_alternative_modifiers", false);
    p.set ("allow_track_move", 1);
    p.set ("show_color_dialog_in_trackview", 1);
    p.set ("drift_text", "drift");
    p.set ("use_full_vertical_space", false);
    p.set ("is_transportcursor_draggable", 1);
    p.set ("allow_scrub_with_transport_arrow", false);
    p.set ("enable_selection_on_keyboard", false);
}

void CtvrJAudioViewLooks::drawNoteBar (juce::Graphics& g, float x, float y, float w, float h,
                                       juce::Colour colour, float lineThickness, float /*cornerSize*/,
                                       bool squareLeft, bool squareRight, bool squareTop, bool squareBottom)
{
    // Nothing is drawn when the stroke is at least as thick as the bar: with lineThickness 1, a
    // bar 1 unit wide is skipped and a bar 2 by 10 is drawn. The cornerSize argument is ignored,
    // and the outline always uses radius 4.
    if (lineThickness >= w || lineThickness >= h)
        return;

    const auto outline = noteBarPath (x, y, w, h, 4.0f, squareLeft, squareRight, squareTop, squareBottom);

    // The body gradient runs over the bar's height. Both ends use the colour darkened by 0.2 at
    // full alpha, and the stops at 3%, 40% and 97% are translucent, so the top and bottom edges
    // read darker than the middle.
    const auto end = colour.darker (0.2f);
    juce::ColourGradient body (end, 0.0f, y, end, 0.0f, y + h, false);
    body.addColour (0.03, colour.withMultipliedAlpha (0.3f));
    body.addColour (0.4, colour.withMultipliedAlpha (0.6f));
    body.addColour (0.97, colour.withMultipliedAlpha (0.1f));
    g.setGradientFill (body);
    g.fillPath (outline);

    // The highlight is inset by 1.6 only on rounded sides, so square ends stay flush. It covers
    // 40% of the height from 0.4 below y and fades from a 30% alpha bright tint to transparent.
    const float a = squareLeft ? 0.0f : 1.6f;
    const float b = squareRight ? 0.0f : 1.6f;
    const auto highlight = noteBarPath (x + a, y + 0.4f, w - a - b, 0.4f * h, 1.6f,
                                        squareLeft, squareRight, squareTop, squareBottom);
    g.setGradientFill (juce::ColourGradient (colour.brighter (5.0f).withAlpha (0.3f), 0.0f, y + 0.06f * h,
                                             juce::Colours::transparentWhite, 0.0f, y + 0.4f * h, false));
    g.fillPath (highlight);

    g.setColour (colour.withMultipliedAlpha (1.5f));
    g.strokePath (outline, juce::PathStrokeType (lineThickness));
}

void CtvrJAudioViewLooks::drawSelectedNote (juce::Graphics& g, juce::Colour colour,
                                            float x, float y, float w, float h, bool redOutline)
{
    // Fill and border use the same rectangle, inset by 1 on each side horizontally. Without
    // redOutline the border has the fill's 30% alpha colour, so only the red case shows a distinct
    // edge.
    const auto translucent = colour.withAlpha (0.3f);
    g.setColour (translucent);
    g.fillRoundedRectangle (x + 1.0f, y, w - 2.0f, h, 7.0f);
    g.setColour (redOutline ? juce::Colours::red : translucent);
    g.drawRoundedRectangle (x + 1.0f, y, w - 2.0f, h, 7.0f, 1.33f);
}

void CtvrJAudioViewLooks::drawAdvancedEditBackground (juce::Graphics& g, juce::Colour colour,
                                                      float x, float y, float w, float h)
{
    g.setColour (juce::Colours::whitesmoke.withAlpha (0.3f));
    g.fillRoundedRectangle (x + 0.25f, y + 0.25f, w - 0.5f, h - 0.5f, 7.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (x + 0.25f, y + 0.25f, w - 0.5f, h - 0.5f, 7.0f, 3.0f);
}

void CtvrJAudioViewLooks::drawVerticalGradient (juce::Graphics& g, juce::Colour top, juce::Colour bottom,
                                                float x, float y, float w, float h)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h - 1.0f, false));
    g.fillRect (x, y, w, h);
}

// Empty: the base looks draw no transport head, but an override may.
void CtvrJAudioViewLooks::drawTransportHead (juce::Graphics&, float, float, float, float) {}

void CtvrJAudioViewLooks::fillDisplayBackground (juce::Graphics& g)
{
    g.fillAll (juce::Colours::whitesmoke);
}

juce::Colour CtvrJAudioViewLooks::getLooksColour (const juce::String& key)
{
    // An empty key returns black at once, without touching the property set.
    if (key.isEmpty())
        return juce::Colours::black;
    return getColourProperty (this, key, false, juce::Colours::black);
}

juce::MouseCursor CtvrJAudioViewLooks::getMouseCursorFor (int interactionKind)
{
    using C = juce::MouseCursor;
    // Kinds 1, 6 and 7 share the pointing hand, and 3 and 4 share the horizontal resize cursor.
    // Kind 0 and anything above 7 fall to the normal cursor.
    switch (interactionKind)
    {
        case 1: case 6: case 7: return C::PointingHandCursor;
        case 2: return C::DraggingHandCursor;
        case 3: case 4: return C::LeftRightResizeCursor;
        case 5: return C::IBeamCursor;
        default: return C::NormalCursor;
    }
}

bool CtvrJAudioViewLooks::isModifierCombinationDown (int interactionKind, juce::ModifierKeys mods)
{
    // A flag that must be up, or must be down, is checked exactly; flags that are not named are
    // free. Kind 8 accepts alt with or without shift, so alt+shift is true there but false for
    // kind 7, which needs shift up. Kind 3 is true for any keys.
    const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown(), alt = mods.isAltDown();
    switch (interactionKind)
    {
        case 1: return shift;
        case 3: return true;
        case 4: return shift && ! ctrl && ! alt;
        case 5: return ! shift && ! ctrl && ! alt;
        case 6: return alt && shift && ! ctrl;
        case 7: return alt && ! ctrl && ! shift;
        case 8: return alt && ! ctrl;
        case 9: case 11: return alt;
        default: return false;   // 0, 2, 10 and unknown kinds
    }
}
