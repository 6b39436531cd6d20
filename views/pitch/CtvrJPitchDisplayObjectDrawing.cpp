// The note's drawings: the plain bar, and the advanced-edit and vibrato handle views of a
// hovered note of the active voice.
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "engine/CtvrJPitchControllerObject.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/PitchNoteHandleGeometry.h"

#include <cmath>

namespace
{
// Fills the triangle with whatever colour the caller set beforehand.
void fillTriangle (juce::Graphics& g, float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    g.fillPath (p);
}

// Draws a line from (x1, y1) to (x2, y2) with an arrowhead at the second point. head is used as
// both the head's width and its length, so drawEdgeHandles makes each head as wide as half its
// area.
void arrow (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness, float head)
{
    g.drawArrow ({ x1, y1, x2, y2 }, thickness, head, head);
}

// Writes one line of text centred in a band of height rh starting at y and spanning the full width
// w. Fitting may squeeze the text to 70% of its width before it truncates.
void caption (juce::Graphics& g, const juce::String& text, juce::Colour colour, float y, float w, float rh)
{
    g.setColour (colour);
    g.drawFittedText (text, 0, (int) y, (int) w, (int) rh, juce::Justification::centred, 1, 0.7f);
}

// One handle row of the advanced view: the start-side area and handle ending at fi, the
// end-side ones starting at fo, each with the arrows of its gain or transition amount.
void drawEdgeHandles (juce::Graphics& g, float top, float rh, float w, float fi, float fo)
{
    g.setColour (juce::Colours::darkgreen.withAlpha (0.3f));
    // The start-side area runs from 0.25 to fi - 0.25, leaving a quarter pixel at each side. For
    // fi = 40 it is 39.5 px wide, and the 3 px handle line sits at 40.5, just right of it.
    g.fillRect (0.25f, top, fi - 0.5f, rh);
    g.setColour (juce::Colours::darkgreen);
    g.drawLine (fi + 0.5f, top, fi + 0.5f, top + rh, 3.0f);
    g.setColour (juce::Colours::darkgreen.withAlpha (0.1f));
    // Two faint arrows start at the row centre, one pointing up and one down, at the area's
    // horizontal middle. A head width of fi / 2 matches the area, so fi = 40 gives 20 px heads.
    arrow (g, fi / 2.0f, top + rh / 2.0f, fi / 2.0f, top, 3.0f, fi / 2.0f);
    arrow (g, fi / 2.0f, top + rh / 2.0f, fi / 2.0f, top + rh, 3.0f, fi / 2.0f);

    g.setColour (juce::Colours::darkred.withAlpha (0.3f));
    // Mirrors the start side: the area runs from fo + 0.25 to w - 0.25, and the handle line sits
    // at fo - 0.5, just left of it.
    g.fillRect (fo + 0.25f, top, w - fo - 0.5f, rh);
    g.setColour (juce::Colours::darkred);
    g.drawLine (fo - 0.5f, top, fo - 0.5f, top + rh, 3.0f);
    // Centre of the end-side area. For w = 200 and fo = 150 it is 175, with 25 px arrowheads.
    const float c = fo + (w - fo) / 2.0f;
    g.setColour (juce::Colours::darkred.withAlpha (0.1f));
    arrow (g, c, top + rh / 2.0f, c, top, 3.0f, (w - fo) / 2.0f);
    arrow (g, c, top + rh / 2.0f, c, top + rh, 3.0f, (w - fo) / 2.0f);
}
} // namespace

//==============================================================================
bool CtvrJPitchDisplayObject::makeDrawContext (DrawContext& c)
{
    // Fills in the geometry every drawing needs. It returns false without touching c when the note
    // has no display or model, and callers then draw nothing.
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return false;
    c.rh = display->getRowHeight();
    c.pps = display->getPixelsPerSecond();
    c.w = (float) getWidth();
    const float p = m->getDisplayedPitch();
    // dev is the distance from the displayed pitch to its nearest whole semitone. Pitch 60.3 gives
    // dev = -0.3 and pitch 59.8 gives dev = 0.2. The drawings use dev both as a vertical offset in
    // rows and as an alpha.
    c.dev = (float) juce::roundToInt (p) - p;
    c.active = display->isTrackActive (trackIndex);
    return true;
}

// Picks one of three drawings. A handle view is drawn only while handles are shown, cut/glue is
// off and the note's track is active, and the vibrato flag decides which handle view.
void CtvrJPitchDisplayObject::paintOverChildren (juce::Graphics& g)
{
    auto* display = getOwnerDisplay();
    if (drawable == 0 || display == nullptr || getModel() == nullptr)
        return;
    getOwningView();

    if (handlesShown != 0 && ! display->isCutGlueMode() && display->isTrackActive (trackIndex))
    {
        if (vibratoView != 0)
            drawVibratoEdit (g);
        else
            drawAdvancedEdit (g);
        return;
    }

    // Leaving the handle views clears the vibrato flag, so the next handle view is the advanced
    // one unless mouseEnter sets the flag again.
    vibratoView = 0;
    drawNote (g, isTransportInside (false));
}

void CtvrJPitchDisplayObject::drawNote (juce::Graphics& g, bool inside)
{
    // The colour is read again on each plain draw and stored in noteColour, which both handle
    // views reuse. It is also passed to the cursor so the two match.
    noteColour = getColourProperty (this, "default_pitch_color", true, juce::Colours::black);
    cursor->setCursorColour (noteColour);

    DrawContext c;
    auto* m = getModel();
    if (m == nullptr || ! makeDrawContext (c))
        return;

    const float rh = c.rh;
    // The bar width is the clipped duration in pixels, floored at zero: 0.5 s at 100 px/s gives 50
    // px.
    const float wd = (float) juce::jmax (0.0, m->getClippedDuration() * c.pps);
    const float volume = m->getVolume();
    const float level = m->fOrigVelocity;
    auto* looks = getLooks();

    if (c.active && inside)
    {
        const auto highlight = getColourProperty (this, "custom_pitch_highlight_color", true, noteColour);
        // Highlight alpha is min(0.5, 3 x volume x level) + 0.1, so volume 1 and level 0.1 give
        // 0.4. The highlight covers all three rows.
        g.setColour (highlight.withAlpha (juce::jmin (0.5f, 3.0f * volume * level) + 0.1f));
        g.fillRoundedRectangle (0.0f, 0.0f, wd, 3.0f * rh, 7.0f);
    }

    // Faint bar at the unrounded pitch. With dev = -0.3 it sits at y = 1.3 rh with alpha 0.3, and
    // at a whole pitch it is invisible.
    auto ghostBar = [&]
    {
        g.setColour (noteColour.withAlpha (std::abs (c.dev)));
        g.fillRoundedRectangle (0.0f, rh - rh * c.dev, wd, rh, 3.0f);
    };

    if (isSelected())
    {
        ghostBar();
        if (looks != nullptr)
            looks->drawSelectedNote (g, noteColour, 0.0f, rh, wd, rh, true);
    }
    else
    {
        if (c.active)
            ghostBar();
        // Inactive tracks halve the bar's alpha term. Volume 1 and level 0.25 give min(0.65, 1.0)
        // = 0.65, so the alpha is 0.75 when active and 0.425 when inactive.
        const float f = c.active ? 1.0f : 0.5f;
        if (looks != nullptr)
            looks->drawNoteBar (g, 0.0f, rh, wd - 1.0f, rh,
                                noteColour.withAlpha (juce::jmin (0.65f, 2.0f * volume * std::sqrt (level)) * f + 0.1f),
                                1.0f, 3.0f, false, false, false, false);
    }

    // Repaints only when the transport crosses into or out of the note, so the highlight is
    // redrawn on each crossing.
    if ((inside ? 1 : 0) != transportInside)
    {
        transportInside = inside ? 1 : 0;
        repaint();
    }
    if (transportInside != 0)
    {
        // The handle view closes while the transport passes through the note.
        hoverArmed = 0;
        startTimer (100);
    }
}

void CtvrJPitchDisplayObject::drawAdvancedEdit (juce::Graphics& g)
{
    DrawContext c;
    auto* m = getModel();
    if (m == nullptr || ! makeDrawContext (c))
        return;

    const float rh = c.rh, w = c.w;
    auto* looks = getLooks();

    g.setColour (noteColour.withAlpha (0.2f));
    // Outline at the unrounded pitch, placed by dev like the ghost bar but always at alpha 0.2.
    g.drawRoundedRectangle (0.0f, rh - rh * c.dev, w, rh, 9.0f, 2.0f);
    if (looks != nullptr)
    {
        looks->drawAdvancedEditBackground (g, noteColour, 0.0f, 0.0f, w, 3.0f * rh);
        looks->drawNoteBar (g, 0.0f, rh, std::floor (w - 1.0f), rh, juce::Colours::whitesmoke.withAlpha (0.6f), 1.0f, 7.0f,
                            false, false, false, false);
    }
    g.setColour (noteColour.withAlpha (0.5f));
    // Draws two notches, at the top and bottom centre, each spanning the middle quarter of the
    // width: 75 to 125 px on a 200 px note.
    fillTriangle (g, 0.375f * w, 0.0f, 0.5f * w, 0.25f * rh, 0.625f * w, 0.0f);
    fillTriangle (g, 0.375f * w, 3.0f * rh, 0.5f * w, 2.75f * rh, 0.625f * w, 3.0f * rh);

    const double d = m->getClippedDuration();

    // Top row: fades.
    drawEdgeHandles (g, 0.0f, rh, w, pitchhandles::startSideEnd (m->getVolumeFadeInTime(), c.pps, w),
                     pitchhandles::endSideStart ((float) (d - m->getVolumeFadeOutTime()), c.pps, w));

    // Middle row: ramps, pitch and formant.
    const float mid = 1.5f * rh;
    // w8 is an eighth of the width truncated to whole pixels. span caps the ramp arrows at half a
    // row and keeps them 5 px from the left edge: w = 200 and rh = 20 give w8 = 25 and span = 10.
    const float w8 = (float) (int) (w / 8.0f);
    const float span = juce::jmin (w8 - 5.0f, rh / 2.0f);
    g.setColour (juce::Colours::darkgreen.withAlpha (0.4f));
    // At w8 the ramp arrows point left in green and right in red from the row middle. The centre
    // arrows point up into the top row and down into the bottom row.
    arrow (g, w8, mid, w8 - span, mid, 1.0f, rh);
    arrow (g, w / 2.0f, mid, w / 2.0f, rh, 1.0f, rh);
    g.setColour (juce::Colours::darkred.withAlpha (0.4f));
    arrow (g, w8, mid, w8 + span, mid, 1.0f, rh);
    arrow (g, w / 2.0f, mid, w / 2.0f, 2.0f * rh, 1.0f, rh);

    // x0 is an eighth of the width in from the right, 175 on a 200 px note. The comb of teeth is
    // drawn around it from the arrays below.
    const float x0 = w - w / 8.0f;
    // reach sets how far each tooth extends past the row edge, in half-rows. With rh = 20 and mid
    // = 30, the first up tooth runs from 28 to 23 and the first down tooth from 32 to 37.
    static const float reach[] = { 0.3f, 0.1f, 0.4f, 0.5f, 0.7f };
    const float upX[] = { x0 - span, x0 - span / 2.0f, x0, x0 + span / 2.0f, x0 + span };
    // Up teeth spread across the whole span around x0, while down teeth cover only its left half,
    // ending at x0.
    const float downX[] = { x0 - span, x0 - 0.75f * span, x0 - span / 2.0f, x0 - span / 4.0f, x0 };
    g.setColour (juce::Colours::darkgreen.withAlpha (0.6f));
    g.drawLine (x0 - span, mid - 2.0f, x0 + span, mid - 2.0f, 2.0f);
    for (int i = 0; i < 5; ++i)
        g.drawLine (upX[i], mid - 2.0f, upX[i], rh + reach[i] * rh / 2.0f, 2.0f);
    g.setColour (juce::Colours::darkred.withAlpha (0.6f));
    g.drawLine (x0 - span, mid + 2.0f, x0 + span, mid + 2.0f, 2.0f);
    for (int i = 0; i < 5; ++i)
        g.drawLine (downX[i], mid + 2.0f, downX[i], 2.0f * rh - reach[i] * rh / 2.0f, 2.0f);
    g.setColour (juce::Colours::darkgreen.withAlpha (0.2f));
    arrow (g, x0, mid, x0, rh, 1.0f, rh / 2.0f);
    g.setColour (juce::Colours::darkred.withAlpha (0.2f));
    arrow (g, x0, mid, x0, 2.0f * rh, 1.0f, rh / 2.0f);

    // Bottom row: transitions.
    drawEdgeHandles (g, 2.0f * rh, rh, w, pitchhandles::startSideEnd (m->getPitchSmoothInTime(), c.pps, w),
                     pitchhandles::endSideStart ((float) (d - m->getPitchSmoothOutTime()), c.pps, w));

    // Alpha applied to transparent black gives black text at 75% opacity.
    const auto labelColour = juce::Colours::transparentBlack.withAlpha (0.75f);
    caption (g, "volume", labelColour, 0.0f, w, rh);
    // The bottom caption comes from a style property and falls back to "drift".
    caption (g, getStringProperty (this, "drift_text", true, "drift"), labelColour, 2.0f * rh, w, rh);
}

void CtvrJPitchDisplayObject::drawVibratoEdit (juce::Graphics& g)
{
    DrawContext c;
    auto* m = getModel();
    if (m == nullptr || ! makeDrawContext (c))
        return;

    const float rh = c.rh, w = c.w;
    const double d = m->getClippedDuration();
    // xOf turns a vibrato value into its handle x through the shared geometry helper, so
    // chooseHandle hit-tests the same x that is drawn here.
    auto xOf = [&] (float period) { return pitchhandles::vibratoRateX (period, d, c.pps, w); };
    auto* looks = getLooks();

    // Outline alpha grows with the distance to the whole semitone: dev = -0.3 gives 0.37.
    g.setColour (noteColour.withAlpha (std::abs (c.dev) * 0.9f + 0.1f));
    g.drawRoundedRectangle (0.0f, rh - rh * c.dev, w, rh, 9.0f, 2.0f);
    if (looks != nullptr)
    {
        looks->drawAdvancedEditBackground (g, noteColour, 0.0f, 0.0f, w, 3.0f * rh);
        looks->drawNoteBar (g, 0.0f, rh, w - 1.0f, rh, juce::Colours::whitesmoke.withAlpha (0.6f), 1.0f, 7.0f,
                            false, false, false, false);
    }
    g.setColour (noteColour.withAlpha (0.5f));
    fillTriangle (g, 0.375f * w, 0.0f, 0.5f * w, 0.25f * rh, 0.625f * w, 0.0f);

    const float h = 3.0f * rh;
    // A green line marks the model's best vibrato value, next to the blue handle for the current
    // value.
    const float best = xOf (m->getBestVibratoFrequency());
    g.setColour (juce::Colours::darkgreen);
    g.drawLine (best - 0.5f, 0.0f, best - 0.5f, h, 3.0f);

    const float xv = xOf (m->getVibratoFrequency());
    g.setColour (juce::Colours::blue.withAlpha (0.3f));
    // Everything right of the current value is shaded, and a triangle points left from the handle
    // across the middle row with its tip 12 px away.
    g.fillRect (xv + 0.25f, 0.0f, w - xv - 0.5f, h);
    fillTriangle (g, xv, rh, xv, 2.0f * rh, xv - 12.0f, 1.5f * rh);
    g.setColour (juce::Colours::blue);
    g.drawLine (xv - 0.5f, 0.0f, xv - 0.5f, h, 3.0f);

    g.setColour (juce::Colours::darkblue.withAlpha (0.1f));
    // Arrow pairs mark the two amplitude areas. The right pair sits midway between xv and w, the
    // left pair at a = min(xv, w / 2) / 2, so w = 200 and xv = 150 give 175 and 50.
    const float right = xv + (w - xv) / 2.0f;
    arrow (g, right, 1.5f * rh, right, 0.0f, 3.0f, (w - xv) / 2.0f);
    arrow (g, right, 1.5f * rh, right, h, 3.0f, (w - xv) / 2.0f);
    const float a = juce::jmin (xv, w / 2.0f) / 2.0f;
    arrow (g, a, 1.5f * rh, a, 0.0f, 3.0f, a);
    arrow (g, a, 1.5f * rh, a, h, 3.0f, a);

    caption (g, "vibrato/tremolo", juce::Colours::darkgrey.withAlpha (0.75f), 0.0f, w, rh);
    caption (g, "designer", juce::Colours::darkgrey.withAlpha (0.75f), 2.0f * rh, w, rh);
}
