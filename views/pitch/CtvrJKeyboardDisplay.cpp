/*
 * Draws a vertical piano keyboard of 128 rows, with pitch 127 at the top, and reports clicks on
 * it. Moving the mouse shows a help text naming the pitch under the pointer. A press marks that
 * pitch in red, and the release sends a VerticalDisplay_SelectPitches message carrying it. Row
 * drawing covers only the rows within the parent's visible height, in one of two styles chosen by
 * a property found on this component or an ancestor; the colours come from such properties too.
 */
#include "views/pitch/CtvrJKeyboardDisplay.h"

#include "resources/CtvrJContextInfo.h"
#include "resources/NoteHandleHelpTexts.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"

namespace
{
bool isWhiteKey (int pitch)
{
    // The double modulo keeps negative pitches in 0..11; e.g. -1 gives 11 (B).
    switch (((pitch % 12) + 12) % 12)
    {
        case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
        default: return false;
    }
}
} // namespace

juce::String getPitchName (int pitch, bool withOctave)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const juce::String name (names[((pitch % 12) + 12) % 12]);
    // The octave is pitch / 12, so pitch 60 gives C-5; division truncates toward zero for negative
    // pitches.
    return withOctave ? name + "-" + juce::String (pitch / 12) : name;
}

//==============================================================================
CtvrJKeyboardDisplay::CtvrJKeyboardDisplay()
{
    rowHeight = 12.0f;
    numRows = 128;
    setRowHeight (12.0f);
}

int CtvrJKeyboardDisplay::getPitchAtY (float y) const
{
    // Row 0 at y 0 is pitch 127; e.g. y 30 at row height 12 is row 2, which is pitch 125.
    return 127 - (int) (y / rowHeight);
}

void CtvrJKeyboardDisplay::setHighlightedKey (int pitch)
{
    if (pitch == highlightedKey)
        return;
    highlightedKey = pitch;
    repaint();
}

void CtvrJKeyboardDisplay::mouseMove (const juce::MouseEvent& e)
{
    CtvrJContextInfo::showInfo (this, helpSnapToNote + getPitchName (getPitchAtY (e.position.y), true), -1);
}

void CtvrJKeyboardDisplay::mouseDown (const juce::MouseEvent& e)
{
    pressedKey = getPitchAtY (e.position.y);
    repaint();
}

void CtvrJKeyboardDisplay::mouseUp (const juce::MouseEvent&)
{
    // The pressed pitch is sent as a float value. pressedKey is reset after sending, so the red
    // mark disappears with the repaint.
    sendMessage ("VerticalDisplay_SelectPitches", static_cast<juce::Component*> (this), (float) pressedKey,
                 packMessageFloat (0.0f));
    pressedKey = -1;
    repaint();
}

juce::String CtvrJKeyboardDisplay::getKeyLabel (int pitch) const
{
    // Rows of height 11 or less get no label.
    if (rowHeight <= 11.0f)
        return {};
    if (isWhiteKey (pitch) && pitch % 12 == 0)
        return "C " + juce::String (pitch / 12);
    if (pitch == highlightedKey)
        return getPitchName (highlightedKey, false);
    return {};
}

//==============================================================================
void CtvrJKeyboardDisplay::drawRows (juce::Graphics& g)
{
    auto* parent = getParentComponent();
    const int visibleHeight = parent != nullptr ? parent->getHeight() : getHeight();
    // The first row is the one at the parent's top, because getY is negative when the keyboard
    // sits above its parent's top edge. E.g. y -120 at row height 12 starts at row 10, and a
    // visible height of 100 gives end 10 + 9 = 19.
    const int first = juce::jmax (0, (int) ((float) -getY() / rowHeight));
    const int end = juce::jmin (numRows, first + (int) ((float) visibleHeight / rowHeight + 1.5f));

    if (getBoolProperty (this, "pitch_view_piano_roll_old_looks", true, false))
        drawOldRows (g, first, end);
    else
        drawStandardRows (g, first, end);
}

void CtvrJKeyboardDisplay::drawStandardRows (juce::Graphics& g, int first, int end)
{
    using juce::Colour;
    const float rh = rowHeight;
    const float width = (float) getWidth();

    if (auto* looks = findViewLooks (this))
        looks->fillDisplayBackground (g);

    const auto whiteKey = getColourProperty (this, "white_key_color", true, juce::Colours::black);
    const auto whiteStroke = getColourProperty (this, "white_key_color_stroke", true, juce::Colours::lightgrey);
    const auto blackBackground = getColourProperty (this, "black_key_color_background", true, juce::Colours::lightgrey);
    const auto blackStroke = getColourProperty (this, "black_key_color_stroke", true, juce::Colours::lightgrey);
    const auto blackKey = getColourProperty (this, "black_key_color", true, juce::Colours::black);

    // gx and gw span the black-key gradient. gx is at most -4 and moves further left as rows grow;
    // e.g. rh 12 gives -11. gw widens by twice the amount rh falls below 5.
    const float gx = juce::jmin (1.0f - rh, -4.0f);
    const float gw = 0.75f * width + 2.0f * juce::jmax (0.0f, 5.0f - rh);
    const juce::ColourGradient gradient (blackKey, gx, 0.0f,
                                         getColourProperty (this, "black_key_color_light", true, juce::Colours::black),
                                         gw, 0.0f, false);
    static const float shadowAlpha[] = { 0.5f, 0.25f, 0.125f, 0.1f };

    // Rows are drawn from the bottom up, so the shadow each row casts past its lower edge lands on
    // the row below, which is already drawn, instead of being covered by it.
    for (int r = end; --r >= first;)
    {
        const int pitch = numRows - r - 1;
        const float y = (float) r * rh;
        const bool white = isWhiteKey (pitch);

        Colour fill = white ? whiteKey : blackBackground;
        if (pitch == pressedKey)
            fill = Colour (0xffff0000);
        else if (pitch == highlightedKey)
            fill = Colour (0xff555555);

        g.setColour (fill);
        g.fillRoundedRectangle (-4.0f, y, width, rh, 3.0f);
        g.setColour (whiteStroke);
        g.drawRoundedRectangle (-4.0f, y, width, rh, 3.0f, 0.3f);

        for (int k = 1; k <= 4; ++k)
        {
            g.setColour (juce::Colours::black.withAlpha (shadowAlpha[k - 1]));
            // Short rows would drown in their shadow: it then only widens.
            g.drawRoundedRectangle (-4.0f, y, width + (float) k, rh > 6.0f ? rh + (float) k : rh, 3.0f, 0.3f);
        }

        if (! white)
        {
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (gx - 4.0f, y + 1.0f, gw + 4.0f, rh - 2.25f, 3.0f);
            g.setColour (blackStroke);
            g.drawRoundedRectangle (gx - 4.0f, y + 1.0f, gw + 4.0f, rh - 2.25f, 3.0f, 0.3f);
        }

        const auto label = getKeyLabel (pitch);
        if (label.isNotEmpty())
        {
            const bool octave = white && pitch % 12 == 0;
            g.setColour (octave ? whiteStroke : Colour (0xfff5f5f5));
            g.drawFittedText (label, 0, (int) (y + (octave ? 1.5f : 0.5f)), (int) width - 7, (int) rh,
                              juce::Justification::centredRight, 1, 0.7f);
        }
    }

    // The left strip grows by 2 for each unit rh falls below 14; e.g. rh 10 gives a black strip 8
    // wide. At 14 or more, only the line at x 0 is drawn.
    const float strip = 2.0f * juce::jmax (0.0f, 14.0f - rh);
    g.setColour (whiteKey);
    g.drawVerticalLine ((int) strip, 0.0f, (float) getHeight());
    if (strip > 0.0f)
    {
        g.setColour (blackKey);
        g.fillRect (0.0f, 0.0f, strip, (float) getHeight());
    }
}

void CtvrJKeyboardDisplay::drawOldRows (juce::Graphics& g, int first, int end)
{
    const float rh = rowHeight;
    const int width = getWidth();
    const auto blackKey = getColourProperty (this, "black_key_color", true, juce::Colours::black);

    g.fillAll (getColourProperty (this, "white_key_color", true, juce::Colours::black));
    const juce::ColourGradient gradient (blackKey, 0.0f, 0.0f, blackKey.withAlpha (0.6f), (float) width, 0.0f, false);

    for (int r = first; r < end; ++r)
    {
        const int pitch = numRows - r - 1;
        // Row tops are rounded to whole pixels so that the separator lines at (r + 1) * rh meet
        // them.
        const int y = juce::roundToInt ((float) r * rh);

        if (! isWhiteKey (pitch))
        {
            g.setGradientFill (gradient);
            g.fillRect (0, y, width, (int) rh);
        }
        // The old style labels only the C rows, and only when rows are taller than 9.
        if (rh > 9.0f && pitch % 12 == 0)
        {
            g.setColour (blackKey);
            g.drawFittedText ("C " + juce::String (pitch / 12), 0, y, width, (int) rh,
                              juce::Justification::centredRight, 1, 0.7f);
        }
        g.setColour (blackKey);
        const float lineY = (float) juce::roundToInt ((float) (r + 1) * rh);
        g.drawLine (0.0f, lineY, (float) width, lineY, 0.6f);
    }
}
