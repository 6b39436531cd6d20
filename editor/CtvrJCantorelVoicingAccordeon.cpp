/*
 * Draws and drives the voicing accordion: a range handle whose height sets ambitus (0 to 1), and
 * four voice handles stacked below it, one of which is the draggable melody handle. layoutHandles
 * turns ambitus into handle bounds. updateVoiceHandles assigns colours, draggability and
 * visibility from melodyPosition and numHarmonyVoices, using slotOfPosition to map a melody
 * position to a handle index. Dragging the range handle relayouts live and reports the ambitus to
 * the tab on release. Dragging the melody handle previews on each handle it enters and reports the
 * chosen position through setMelodyPosition.
 */
#include "editor/CtvrJCantorelVoicingAccordeon.h"

#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

namespace
{
// The range the accordion never folds below, and the range handle above it.
constexpr int foldedHeight = 72;
constexpr int rangeHandleHeight = 12;

void drawGrip (juce::Graphics& g, int width, int top, juce::Colour colour)
{
    // The grip is three lines, 2 px apart, about 20 px wide and centred: for width 100 they run
    // from x 40 to 60 at top+4, top+6 and top+8.
    const float x0 = (float) ((width - 20) / 2);
    const float x1 = (float) (width - (width - 20) / 2);
    g.setColour (colour);
    for (int dy : { 4, 6, 8 })
        g.drawHorizontalLine (top + dy, x0, x1);
}
} // namespace

// ---- the accordeon -------------------------------------------------------------------------

CtvrJCantorelVoicingAccordeon::CtvrJCantorelVoicingAccordeon (CtvrJCantorelHarmonizationSettingsTab* owner)
    : tab (owner)
{
    // The range handle is added before the voice handles, and the voice handles are created with
    // indices 0 to 3 from the top down.
    rangeHandle = std::make_unique<RangeHandle> (*this);
    addAndMakeVisible (*rangeHandle);

    for (int i = 0; i < 4; ++i)
        addAndMakeVisible (voiceHandles.add (new VoiceHandle (*this, i)));
}

CtvrJCantorelVoicingAccordeon::~CtvrJCantorelVoicingAccordeon()
{
    for (int i = voiceHandles.size(); --i >= 0;)
        voiceHandles.remove (i);
    rangeHandle.reset();
}

void CtvrJCantorelVoicingAccordeon::layoutHandles()
{
    const int h = getHeight();
    const int w = getWidth();
    // The stack height is foldedHeight plus ambitus times (h - 84). For h = 284 and ambitus 0.5
    // this gives 72 + 100 = 172, so top = 112 and the range handle spans 100 to 112. At ambitus 1
    // top is 12, which leaves exactly the range handle's height above it.
    const int top = h - juce::roundToInt ((float) (h - 84) * ambitus + (float) foldedHeight);

    rangeHandle->setBounds (0, top - rangeHandleHeight, w, rangeHandleHeight);

    int y = top;
    for (int i = 0; i < voiceHandles.size(); ++i)
    {
        // Each boundary is rounded from top, not from the previous handle, so the four heights add
        // up to h - top with no gap. For top 112 and h 284 the bottoms are 155, 198, 241 and 284.
        const int bottom = juce::roundToInt ((float) (i + 1) * (float) (h - top) / 4.0f + (float) top);
        voiceHandles.getUnchecked (i)->setBounds (0, y, w, bottom - y);
        y = bottom;
    }
    repaint();
}

void CtvrJCantorelVoicingAccordeon::updateVoiceHandles()
{
    // The melody handle is the only draggable one and gets colour 0. Other handles get colour 1
    // with one harmony voice, 1, 2, 3 in order with two, and 3, 1, 2 with three. The counter also
    // advances for handles that are then hidden.
    const int melodySlot = slotOfPosition (melodyPosition);
    int counter = 1;

    for (auto* handle : voiceHandles)
    {
        if (handle->index == melodySlot)
        {
            handle->draggable = true;
            handle->colour = getVoiceColour (0);
        }
        else
        {
            handle->draggable = false;
            const int colourIndex = numHarmonyVoices == 1   ? 1
                                    : numHarmonyVoices == 2 ? counter
                                                            : (counter + 1) % 3 + 1;
            handle->colour = getVoiceColour (colourIndex);
            ++counter;
        }
        handle->repaint();
    }

    // Handle 0 is shown only with two or more harmony voices, and handle 3 only with three. With
    // one voice, slotOfPosition shifts positions down by one, so position 0 lands on handle 1.
    voiceHandles.getUnchecked (0)->setVisible (numHarmonyVoices >= 2);
    voiceHandles.getUnchecked (3)->setVisible (numHarmonyVoices == 3);
    voiceHandles.getUnchecked (1)->setVisible (true);
    voiceHandles.getUnchecked (2)->setVisible (true);
}

void CtvrJCantorelVoicingAccordeon::setMelodyPosition (VoiceHandle*, VoiceHandle* target)
{
    // The source is not used. A null target changes nothing and the tab is not told.
    if (target == nullptr)
        return;

    melodyPosition = positionOfSlot (target->index);
    for (auto* handle : voiceHandles)
        handle->repaint();

    if (tab != nullptr)
        tab->voiceArrangementChanged (melodyPosition);
}

void CtvrJCantorelVoicingAccordeon::paint (juce::Graphics& g)
{
    g.setFillType (getDarkNoiseFill().fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    // Both fold colours shift by up to 5 % as ambitus grows towards 1.
    const auto upper = getLookColourSlate().darker (ambitus * 0.05f);
    const auto lower = getLookColourDeepSlate().brighter (ambitus * 0.05f);

    for (auto* handle : voiceHandles)
    {
        const auto b = handle->getBounds().toFloat();
        juce::Path fold;
        // A trapezoid over the top half of each handle is filled in the upper colour, and the same
        // path rotated 180° about the handle centre fills the bottom half, so each handle looks
        // like a fold.
        fold.startNewSubPath (b.getX() + 7.0f, b.getY());
        fold.lineTo (b.getRight() - 7.0f, b.getY());
        fold.lineTo (b.getRight() - 3.0f, b.getY() + b.getHeight() / 2.0f);
        fold.lineTo (b.getX() + 3.0f, b.getY() + b.getHeight() / 2.0f);
        fold.closeSubPath();

        g.setColour (upper);
        g.fillPath (fold);
        g.setColour (lower);
        g.fillPath (fold, juce::AffineTransform::rotation (juce::MathConstants<float>::pi, b.getCentreX(), b.getCentreY()));
    }
}

void CtvrJCantorelVoicingAccordeon::resized()
{
    layoutHandles();
}

// ---- voice handle --------------------------------------------------------------------------

CtvrJCantorelVoicingAccordeon::VoiceHandle::VoiceHandle (CtvrJCantorelVoicingAccordeon& owner, int handleIndex)
    : accordeon (owner), index (handleIndex), draggable (handleIndex == 0), colour (getVoiceColour (handleIndex)),
      lastDropSource (this)
{
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // Centres a 13 px bar vertically, plus 1: a 43 px handle gives barY 16. The draggable bar is
    // inset 32 px on each side, the others 48 px.
    const int barY = (getHeight() - 13) / 2 + 1;
    const auto bar = draggable ? juce::Rectangle<int> (32, barY, w - 64, 13) : juce::Rectangle<int> (48, barY, w - 96, 13);
    drawColouredBar (g, bar, colour);

    if (draggable)
        drawGrip (g, w, barY, juce::Colour (193, 145, 11));
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::mouseEnter (const juce::MouseEvent&)
{
    if (draggable)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::mouseDrag (const juce::MouseEvent&)
{
    // The dragging flag makes startDragging run once per gesture rather than on every mouse move.
    if (! draggable || dragging)
        return;

    dragging = true;
    accordeon.startDragging ("bla", this, juce::ScaledImage(), false);
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (&accordeon).getPosition();
    const int h = accordeon.getHeight();
    // The drop zone is the lower part of the accordion: the larger of half its height and its
    // ambitus share. For h 284 and ambitus 0.5 the zone is 142, so a release at y 200 (84 from the
    // bottom) counts as a drop onto the handles.
    const int lowerPart = juce::jmax (juce::roundToInt ((float) h * 0.5f), juce::roundToInt ((float) h * accordeon.ambitus));
    const bool droppedOnHandles = accordeon.getLocalBounds().contains (p) && h - p.y < lowerPart;

    // A drop onto a handle records itself; anywhere else the melody goes back to this slot.
    if (! droppedOnHandles && dragging)
        accordeon.setMelodyPosition (lastDropSource, this);

    dragging = false;
}

bool CtvrJCantorelVoicingAccordeon::VoiceHandle::isInterestedInDragSource (const SourceDetails& details)
{
    // Only voice handles are accepted as drag sources.
    return dynamic_cast<VoiceHandle*> (details.sourceComponent.get()) != nullptr;
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::itemDragEnter (const SourceDetails&)
{
    // A preview only: nothing is recorded until the drop.
    accordeon.melodyPosition = accordeon.positionOfSlot (index);
    accordeon.updateVoiceHandles();
}

void CtvrJCantorelVoicingAccordeon::VoiceHandle::itemDropped (const SourceDetails& details)
{
    // A null source still moves the melody into this slot. lastDropSource starts as the handle
    // itself and changes only when a real handle is dropped here.
    auto* source = dynamic_cast<VoiceHandle*> (details.sourceComponent.get());
    accordeon.setMelodyPosition (source, this);
    if (source != nullptr)
        lastDropSource = source;
}

// ---- range handle --------------------------------------------------------------------------

CtvrJCantorelVoicingAccordeon::RangeHandle::RangeHandle (CtvrJCantorelVoicingAccordeon& owner)
    : accordeon (owner)
{
}

void CtvrJCantorelVoicingAccordeon::RangeHandle::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> area (7.0f, 0.5f, (float) getWidth() - 14.0f, (float) getHeight());
    g.setColour (getLookColourLight());
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (getLookColourGraphite());
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
    drawGrip (g, getWidth(), 0, juce::Colour (172, 177, 180));
}

void CtvrJCantorelVoicingAccordeon::RangeHandle::mouseDown (const juce::MouseEvent&)
{
    // The press-time bounds anchor the whole drag, because the handle's own position changes while
    // it moves.
    boundsAtPress = getBounds();
}

void CtvrJCantorelVoicingAccordeon::RangeHandle::mouseDrag (const juce::MouseEvent& e)
{
    // The handle moves under the mouse, so the distance is taken on the screen, not from the
    // handle's own (moving) coordinates.
    const int h = accordeon.getHeight();
    // At 84 px or less the ambitus has no travel, and the division below would be by zero or by a
    // negative number.
    if (h <= 84)
        return;

    const float dy = (float) e.getDistanceFromDragStartY();
    // The stack height at press, minus the drag distance, minus foldedHeight, over the travel. For
    // h 284 with the handle's bottom at 112: (172 - dy - 72) / 200 gives 0.5 at dy 0 and 0.7 when
    // dragged 40 px up; results are clamped to 0..1.
    const float value = ((float) (h - boundsAtPress.getHeight() - boundsAtPress.getY()) - dy - (float) foldedHeight) / (float) (h - 84);
    accordeon.ambitus = juce::jlimit (0.0f, 1.0f, value);
    accordeon.layoutHandles();
}

void CtvrJCantorelVoicingAccordeon::RangeHandle::mouseUp (const juce::MouseEvent&)
{
    // The tab hears of the ambitus only on release; during the drag only the layout changes.
    if (accordeon.tab != nullptr)
        accordeon.tab->ambitusChanged (accordeon.ambitus);
}
