/*
 * Builds the three interval wheels and the frame around them. Each wheel keeps its value in −7…7
 * and slides a tall column of numerals so that the row for that value sits in its middle. Clicks
 * above or below the middle, vertical drags and the mouse wheel move the value by animation and
 * set reportPending. Either the wheel's listener on its own animator or mouseUp after a drag
 * clears that flag and has the box send all three values to the tab. setValue places the numerals
 * at once and reports nothing.
 */
#include "editor/CtvrJCantorelParallelVoicingBox.h"

#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

namespace
{
const juce::Colour edgeColour (26, 31, 35);
const juce::Colour centreColour = getLookColourDeepSlate();

const char* const numerals[] = { "VIII", "VII", "VI", "V", "IV", "III", "II", "I",
                                 "II", "III", "IV", "V", "VI", "VII", "VIII" };
} // namespace

// ---- box -----------------------------------------------------------------------------------

CtvrJCantorelParallelVoicingBox::CtvrJCantorelParallelVoicingBox (CtvrJCantorelHarmonizationSettingsTab* owner)
    : tab (owner)
{
    for (int i = 0; i < 3; ++i)
        addAndMakeVisible (cylinders.add (new VoiceCylinder (*this, i)));
}

CtvrJCantorelParallelVoicingBox::~CtvrJCantorelParallelVoicingBox()
{
    // Deletes the wheels last first; each wheel's destructor detaches it from its animator.
    for (int i = cylinders.size(); --i >= 0;)
        cylinders.remove (i);
}

void CtvrJCantorelParallelVoicingBox::setIntervals (int second, int third, int fourth)
{
    // Each setValue clamps to ±7 and reports nothing back to the tab.
    cylinders.getUnchecked (0)->setValue (second);
    cylinders.getUnchecked (1)->setValue (third);
    cylinders.getUnchecked (2)->setValue (fourth);
}

void CtvrJCantorelParallelVoicingBox::notifyIntervalsChanged()
{
    // All three current values go out together, even when only one wheel moved; a box without a
    // tab sends nothing.
    if (tab != nullptr)
        tab->parallelIntervalsChanged (cylinders.getUnchecked (0)->getValue(), cylinders.getUnchecked (1)->getValue(),
                                       cylinders.getUnchecked (2)->getValue());
}

void CtvrJCantorelParallelVoicingBox::paint (juce::Graphics& g)
{
    fillBoxBackground (g, getLocalBounds());
    drawBoxOutline (g, getLocalBounds());

    const auto inner = getLocalBounds().toFloat().reduced (10.5f);
    g.setColour (centreColour);
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (edgeColour.withAlpha (0.7f));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);
}

void CtvrJCantorelParallelVoicingBox::paintOverChildren (juce::Graphics& g)
{
    // All wheels share the same top and height (see resized), so the first wheel's centre is every
    // wheel's centre. The 32 px band, with its lighter upper half, marks the row that shows each
    // value.
    const int cy = cylinders.getUnchecked (0)->getBounds().getCentreY();
    const juce::Rectangle<float> band (10.0f, (float) cy - 16.0f, (float) getWidth() - 20.0f, 32.0f);
    g.setColour (juce::Colours::black.withAlpha (0.15f));
    g.fillRect (band);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.fillRect (band.withHeight (16.0f));
    g.setColour (edgeColour.withAlpha (0.7f));
    g.drawRect (band, 1.0f);

    for (int i = 0; i < cylinders.size(); ++i)
    {
        const auto b = cylinders.getUnchecked (i)->getBounds();
        // A 10 px bar sits 7 px under each wheel; wheels 0, 1 and 2 take voice colours 1, 2 and 3.
        drawColouredBar (g, { b.getX(), b.getBottom() + 7, b.getWidth(), 10 }, getVoiceColour (i + 1));
    }
}

void CtvrJCantorelParallelVoicingBox::resized()
{
    for (int i = 0; i < cylinders.size(); ++i)
        cylinders.getUnchecked (i)->setBounds (14 + 44 * i, 14, 35, 106);
}

// ---- cylinder ------------------------------------------------------------------------------

CtvrJCantorelParallelVoicingBox::VoiceCylinder::VoiceCylinder (CtvrJCantorelParallelVoicingBox& owner, int cylinderIndex)
    : box (owner), index (cylinderIndex), labels (*this, cylinderIndex)
{
    addAndMakeVisible (labels);
    // The animator broadcasts to its wheel, and that is how a settled animation gets reported.
    animator.addChangeListener (this);
}

CtvrJCantorelParallelVoicingBox::VoiceCylinder::~VoiceCylinder()
{
    // Detaching and stopping here means no change message reaches the wheel after this.
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
}

juce::Rectangle<int> CtvrJCantorelParallelVoicingBox::VoiceCylinder::getLabelBoundsFor (int v) const
{
    // The column is 15 rows of 30 px. Row 7−v is placed at y 39…69, around the middle of the 106
    // px wheel. Example: v = 2 gives y = −111, so row 5 (III) starts at −111 + 150 = 39.
    return { 0, (v - range) * 30 + 39, getWidth(), range * 60 + 30 };
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::setValue (int newValue)
{
    // A refresh overrides a gesture still on its way: nothing of it is reported.
    reportPending = false;
    value = juce::jlimit (-range, range, newValue);
    // Cancelling without moving to the end and then placing the numerals directly shows the new
    // value at once.
    animator.cancelAnimation (&labels, false);
    labels.setBounds (getLabelBoundsFor (value));
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::animateTo (int newValue)
{
    value = juce::jlimit (-range, range, newValue);
    reportPending = true;
    // value changes now, before the motion ends. The numerals start at full speed and slow to 0.1
    // near the target.
    animator.animateComponent (&labels, getLabelBoundsFor (value), 1.0f, animationMs, false, 1.0, 0.1);
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::paint (juce::Graphics& g)
{
    // Drawn under the numerals; paintOverChildren draws the shading again over them with a mostly
    // see-through centre.
    drawCylinderShading (g, getLocalBounds().reduced (1), edgeColour.brighter (0.2f), centreColour.brighter (0.2f));
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::paintOverChildren (juce::Graphics& g)
{
    drawCylinderShading (g, getLocalBounds().reduced (1), edgeColour, centreColour.withAlpha (0.15f));
    g.setColour (edgeColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 2.0f, 1.0f);
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::resized()
{
    animator.cancelAnimation (&labels, false);
    labels.setBounds (getLabelBoundsFor (value));
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::mouseMove (const juce::MouseEvent& e)
{
    // For a 106 px wheel the upper zone is y < 38 and the lower zone y > 68. A zone whose step is
    // out of range shows the plain cursor; the middle band shows the drag hand.
    if (inLowerZone (e.y))
        setMouseCursor (value > -range ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    else if (inUpperZone (e.y))
        setMouseCursor (value < range ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    else
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::mouseDown (const juce::MouseEvent&)
{
    // A drag counts from the value shown now, whatever an undo did since the last gesture.
    dragStartValue = value;
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::mouseDrag (const juce::MouseEvent& e)
{
    // A press that starts in a click zone never drags; mouseUp steps it instead.
    const int downY = e.getMouseDownY();
    if (inUpperZone (downY) || inLowerZone (downY))
        return;

    // Each 20 px is one step, truncated toward zero. Example: dragging 45 px down from 0 gives 2,
    // and 45 px up gives −2.
    const int target = juce::jlimit (-range, range, dragStartValue + (int) ((float) e.getDistanceFromDragStartY() / 20.0f));
    if (target != value)
        animateTo (target);
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::mouseUp (const juce::MouseEvent& e)
{
    const int downY = e.getMouseDownY();
    // The step happens on release, even if the pointer moved: the upper zone steps up and the
    // lower zone steps down.
    if (inUpperZone (downY) && value < range)
        animateTo (value + 1);
    else if (inLowerZone (downY) && value > -range)
        animateTo (value - 1);

    // A click is reported when its animation ends (changeListenerCallback).
    if (! e.mouseWasDraggedSinceMouseDown() || isMoving() || ! reportPending)
        return;

    // This reports a drag whose animation settled while the button was still held; the change
    // callback skipped it because of the held button.
    reportPending = false;
    box.notifyIntervalsChanged();
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float delta = wheel.deltaY;
    // Movement is collected only while a step in its direction is still possible.
    if ((delta > 0.0f && value > -range) || (delta < 0.0f && value < range))
        wheelAccumulator += delta;

    // A negative sum raises the value and a positive sum lowers it. Example: three deltas of 0.1
    // add up to 0.3, which gives one step down, and the sum starts again from zero.
    if (wheelAccumulator < -0.2f && value < range)
    {
        wheelAccumulator = 0.0f;
        animateTo (value + 1);
    }
    else if (wheelAccumulator > 0.2f && value > -range)
    {
        wheelAccumulator = 0.0f;
        animateTo (value - 1);
    }
}

void CtvrJCantorelParallelVoicingBox::VoiceCylinder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator also reports starts and cancellations; only a settled gesture counts.
    if (reportPending && ! isMoving() && ! isMouseButtonDown())
    {
        reportPending = false;
        box.notifyIntervalsChanged();
    }
}

// ---- labels --------------------------------------------------------------------------------

CtvrJCantorelParallelVoicingBox::IntervalLabels::IntervalLabels (VoiceCylinder& owner, int cylinderIndex)
    : cylinder (owner), index (cylinderIndex)
{
    // The labels take no clicks, for themselves or their children, so every mouse event goes to
    // the wheel underneath.
    setInterceptsMouseClicks (false, false);
}

void CtvrJCantorelParallelVoicingBox::IntervalLabels::paint (juce::Graphics& g)
{
    const int n = VoiceCylinder::range;
    const int rows = 2 * n + 1;
    // Row height follows the bounds: 450 px / 15 rows = 30 px for the column from
    // getLabelBoundsFor.
    const float rowHeight = (float) getHeight() / (float) rows;

    g.setColour (juce::Colours::white);
    g.setFont (getArialBoldFont (16));

    for (int row = 0; row < rows; ++row)
    {
        // For fewer than seven steps the middle of the full set of numerals is shown.
        const int numeral = row + (7 - n);
        const bool middle = row == n;
        const juce::String text = middle && index > 0 ? juce::String ("-") : juce::String (numerals[numeral]);
        const juce::Rectangle<float> area (0.0f, (float) row * rowHeight, (float) getWidth(), rowHeight);
        // Each label gets one line and may be squeezed to 70 % width to fit.
        g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1, 0.7f);
    }
}
