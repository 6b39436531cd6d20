/*
 * A voice's mixer pad. A handle is placed on a unit square that padTransform maps into the pad,
 * with pie wedges for the left and right levels, guide lines, arcs and a rim. Mouse presses and
 * drags pass through the inverse transform, are clamped to the square and are reported to volume
 * listeners. setLevels smooths falling levels before painting. Also here are the flat slider look
 * and the overlay that keeps the gain and pan sliders lined up with the pad.
 */
#include "editor/CtvrJCantorelStereoMixer.h"

#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

namespace
{
// 11 pixels, the same as 2.2 times the 5-pixel radius getSliderThumbRadius returns.
constexpr float thumbDiameter = 2.2f * 5.0f;
} // namespace

void CtvrJCantorelStereoMixer::SliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float,
                                                                             float, float,
                                                                             juce::Slider::SliderStyle style,
                                                                             juce::Slider& slider)
{
    // An 8-pixel bar along the whole slider, whatever track area JUCE works out.
    auto bar = slider.getLocalBounds().toFloat();
    // For a 26-pixel-wide vertical slider, the bar is 8 wide (26 - 18) and inset 1.5 pixels at
    // both ends.
    bar = style == juce::Slider::LinearVertical ? bar.reduced (9.0f, 1.5f) : bar.reduced (1.5f, 9.0f);
    g.setColour (juce::Colour (168, 171, 176));
    g.fillRoundedRectangle (bar, 4.0f);
}

void CtvrJCantorelStereoMixer::SliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                                        float sliderPos, float, float,
                                                                        juce::Slider::SliderStyle style, juce::Slider&)
{
    const float d = thumbDiameter;
    float left, top;
    if (style == juce::Slider::LinearVertical)
    {
        left = (float) x + ((float) width - d) / 2.0f;
        // Maps sliderPos from y .. y + height into y + 1 .. y + height - 1, then moves up by the
        // radius so the disc is centred there.
        top = (float) y + 1.0f + (float) (height - 2) * (sliderPos - (float) y) / (float) height - d / 2.0f;
    }
    else
    {
        // The horizontal twin of the vertical case: the mapped position minus the radius.
        left = (float) x + 1.0f + (float) (width - 2) * (sliderPos - (float) x) / (float) width - d / 2.0f;
        top = (float) y + ((float) height - d) / 2.0f;
    }
    g.setColour (getLookColourDarkRgb());
    g.fillEllipse (left, top, d, d);
}

//==============================================================================
namespace
{
// The circle every wedge, line and arc of the pad shares: centre (c, 1), radius 138.
constexpr float rimRadius = 138.0f;
// Radians for the angles the names give in degrees. As in JUCE's pie segments and arcs, they are
// measured clockwise from straight up, so pi points straight down.
constexpr float angle121 = 2.1118484f;
constexpr float angle239 = 4.171337f;
constexpr float pi = juce::MathConstants<float>::pi;

const juce::Colour lineColour = getLookColourNight();
} // namespace

CtvrJCantorelStereoMixer::CtvrJCantorelStereoMixer (int voiceIndex) : voice (voiceIndex)
{
    // Each popup is given its matching field.
    gainPopup = std::make_unique<tvrControllableToolbox::TextEditorDesktopOverlay> ("gainDb", gainField);
    panPopup = std::make_unique<tvrControllableToolbox::TextEditorDesktopOverlay> ("pan", panField);
    applyValueEditorLook (gainPopup->getTextEditor());
    applyValueEditorLook (gainField);
    applyValueEditorLook (panPopup->getTextEditor());
    applyValueEditorLook (panField);

    addAndMakeVisible (gainField);
    // The popups' editors are added hidden.
    addChildComponent (gainPopup->getTextEditor());
    addAndMakeVisible (panField);
    addChildComponent (panPopup->getTextEditor());
    addAndMakeVisible (soloMute);
    setWantsKeyboardFocus (true);
}

CtvrJCantorelStereoMixer::~CtvrJCantorelStereoMixer()
{
    // Both popups are destroyed, gain first, before any member teardown, while their fields still
    // exist.
    gainPopup.reset();
    panPopup.reset();
}

void CtvrJCantorelStereoMixer::addVolumeChangeListener (VolumeChangeListener* listener)
{
    // Null and repeated listeners are ignored.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CtvrJCantorelStereoMixer::removeVolumeChangeListener (VolumeChangeListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

template <typename Call>
void CtvrJCantorelStereoMixer::callListeners (Call call)
{
    // Last added first; the index is limited again before each call, as a listener may remove
    // itself or others.
    for (int i = listeners.size(); --i >= 0;)
    {
        // Worked example with three listeners. If the one at index 2 removes itself and index 0
        // during its call, the next i is min(1, 0) = 0, which now holds the listener that was at
        // index 1.
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;
        call (*listeners.getUnchecked (i));
    }
}

void CtvrJCantorelStereoMixer::setNupsiPosition (float x, float y)
{
    // Listeners are not told, so a position pushed from the parameters does not come back as a
    // drag.
    nupsi = { x, y };
    repaint();
}

void CtvrJCantorelStereoMixer::setLevels (float left, float right)
{
    // A rise is shown at once. A fall moves 10% of the way each call: left 0.5 then input 0 gives
    // 0.45, while input 0.8 gives 0.8.
    const float newLeft = juce::jmax (left, 0.9f * leftLevel + 0.1f * left);
    const float newRight = juce::jmax (right, 0.9f * rightLevel + 0.1f * right);
    // The repaint is skipped only when both levels are at most 0.01 and each moved by at most
    // 0.05.
    const bool visible = newLeft > 0.01f || newRight > 0.01f || std::abs (newLeft - leftLevel) > 0.05f
                         || std::abs (newRight - rightLevel) > 0.05f;
    leftLevel = newLeft;
    rightLevel = newRight;
    if (visible)
        repaint();
}

void CtvrJCantorelStereoMixer::resized()
{
    const int w = getWidth(), h = getHeight();
    gainField.setBounds (w - 51, 0, 51, 19);
    panField.setBounds (0, h - 19, 51, 19);
    soloMute.setBounds (getLocalBounds());
    // Maps the unit square to 9 .. w - 9 on both axes, using the width for each. With w = 158 the
    // scale is 140, and (0.5, 0.5) lands at (79, 79).
    padTransform = juce::AffineTransform::scale ((float) (w - 18)).translated (9.0f, 9.0f);
}

void CtvrJCantorelStereoMixer::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Listeners hear that the drag started before the first position.
    callListeners ([] (VolumeChangeListener& l) { l.nupsiDragStarted(); });
    followMouse (e);
}

void CtvrJCantorelStereoMixer::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        followMouse (e);
}

void CtvrJCantorelStereoMixer::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    followMouse (e);
    // The release position is reported before the drag ends.
    callListeners ([] (VolumeChangeListener& l) { l.nupsiDragEnded(); });
}

void CtvrJCantorelStereoMixer::followMouse (const juce::MouseEvent& e)
{
    auto p = e.getEventRelativeTo (this).getPosition().toFloat().transformedBy (padTransform.inverted());
    // A press outside the square still moves the handle, to the nearest edge.
    nupsi = { juce::jlimit (0.0f, 1.0f, p.x), juce::jlimit (0.0f, 1.0f, p.y) };
    callListeners ([] (VolumeChangeListener& l) { l.nupsiMoved(); });
    repaint();
}

void CtvrJCantorelStereoMixer::paint (juce::Graphics& g)
{
    const float c = (float) getWidth() / 2.0f;
    const juce::Rectangle<float> circle (c - rimRadius, 1.0f - rimRadius, 2.0f * rimRadius, 2.0f * rimRadius);
    auto wedge = [&] (float from, float to, float innerProportion)
    {
        juce::Path p;
        p.addPieSegment (circle, from, to, innerProportion);
        g.fillPath (p);
    };

    fillBoxBackground (g, getLocalBounds());

    g.setColour (getLookColourPale());
    // The inner proportion is 1 - level. A level of 0.3 fills the ring from 0.7 × 138 out to 138
    // pixels.
    if (leftLevel > 0.0f)
        wedge (pi, angle239, 1.0f - leftLevel);
    if (rightLevel > 0.0f)
        wedge (angle121, pi, 1.0f - rightLevel);

    g.setColour (lineColour);
    // Three spokes from the centre: one at each wedge edge and one straight down between them.
    for (float a : { angle239, pi, angle121 })
        g.drawLine (c, 1.0f, c + rimRadius * std::sin (a), 1.0f - rimRadius * std::cos (a), 1.0f);

    juce::Path arcs;
    for (float r : { 32.5f, 64.5f, 88.5f, 112.5f })
        arcs.addCentredArc (c, 1.0f, r, r, 0.0f, angle121, angle239, true);
    g.strokePath (arcs, juce::PathStrokeType (1.0f));

    juce::Path dashed;
    dashed.startNewSubPath (-3.0f, 33.5f);
    dashed.lineTo ((float) getWidth(), 33.5f);
    const float dashes[] = { 5.0f, 3.0f };
    juce::Path dashedStroke;
    // A 5-on, 3-off dashed line across the pad at y 33.5. It starts 3 pixels left of the edge.
    juce::PathStrokeType (1.0f).createDashedStroke (dashedStroke, dashed, dashes, 2);
    g.fillPath (dashedStroke);

    g.setColour (getLookColourGraphite());
    // A thin rim covering the outer 5% of the radius, about 7 pixels, drawn over the level wedges.
    wedge (angle121, angle239, 0.95f);

    const auto centre = getNupsiCentre();
    g.setColour (lineColour);
    g.drawLine (c, 1.0f, centre.x, centre.y, 1.0f);
    // A 13-pixel disc in the voice's colour, joined to the centre by a line.
    const auto disc = juce::Rectangle<float> (13.0f, 13.0f).withCentre (centre);
    g.setColour (getVoiceColour (voice));
    g.fillEllipse (disc);
    g.setColour (lineColour);
    g.drawEllipse (disc, 1.0f);

    drawBoxOutline (g, getLocalBounds());
}

//==============================================================================
CtvrJCantorelStereoMixer::SliderOverlay::SliderOverlay (CtvrJCantorelStereoMixer& owner) : pad (owner)
{
    gainSlider.setName ("gainSlider");
    panSlider.setName ("pan");
    addAndMakeVisible (gainSlider);
    addAndMakeVisible (panSlider);
    pad.addComponentListener (this);
    // Also receives the pad's mouse events.
    pad.addMouseListener (this, false);
    // The overlay lies over the pad, but presses on it reach the pad. Only its sliders take
    // clicks.
    setInterceptsMouseClicks (false, true);
    // Syncs the bounds once now. After that the component listener keeps them in step.
    componentMovedOrResized (pad, true, true);
}

CtvrJCantorelStereoMixer::SliderOverlay::~SliderOverlay()
{
    pad.removeComponentListener (this);
    pad.removeMouseListener (this);
}

void CtvrJCantorelStereoMixer::SliderOverlay::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Follows the pad, 26 pixels wider and taller, to make room for the sliders.
    setBounds (pad.getX(), pad.getY(), pad.getWidth() + 26, pad.getHeight() + 26);
}

void CtvrJCantorelStereoMixer::SliderOverlay::resized()
{
    // The fader fills a 26-pixel column on the right and the pan slider a 26-pixel row along the
    // bottom. They meet at the bottom-right corner without overlapping.
    gainSlider.setBounds (getWidth() - 26, 0, 26, getHeight() - 26);
    panSlider.setBounds (0, getHeight() - 26, getWidth() - 26, 26);
}
