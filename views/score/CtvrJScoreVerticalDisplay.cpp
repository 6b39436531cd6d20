/*
 * Draws the clef column on a 128-row canvas: bass and treble staff lines, each clef at 30 %
 * opacity, and an octave number when the staves are transposed. Staff geometry comes from the
 * scorenotation functions, offset by the transposition. The transposition is set only through
 * setTransposition, which clamps it. A vertical drag shifts it by 12 per step, counted from the
 * value mouseDown stores.
 */
#include "views/score/CtvrJScoreVerticalDisplay.h"

#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/score/ScoreNotation.h"

using namespace scorenotation;

namespace
{
// The drawing, faded to 30 %, as the only child of a composite that fits its bounds to it.
std::unique_ptr<juce::Drawable> makeClef (bool treble)
{
    // A missing drawing yields a null clef, which drawRows skips.
    auto drawing = createClefDrawing (treble);
    if (drawing == nullptr)
        return nullptr;
    drawing->setAlpha (0.3f);
    auto composite = std::make_unique<juce::DrawableComposite>();
    composite->addAndMakeVisible (drawing.release());
    composite->resetBoundingBoxToContentArea();
    return composite;
}

float widthOverHeight (const juce::Drawable* d)
{
    // A null or zero-height drawing gives a ratio of 0, so getClefArea returns a zero-width area
    // for it.
    const auto b = d != nullptr ? d->getDrawableBounds() : juce::Rectangle<float>();
    return b.getHeight() > 0.0f ? b.getWidth() / b.getHeight() : 0.0f;
}
} // namespace

CtvrJScoreVerticalDisplay::CtvrJScoreVerticalDisplay()
    : bassClef (makeClef (false)), trebleClef (makeClef (true))
{
    rowHeight = 12.0f;
    numRows = 128;
}

CtvrJScoreVerticalDisplay::~CtvrJScoreVerticalDisplay() = default;

void CtvrJScoreVerticalDisplay::setRowHeightLimits (float minimum, float maximum)
{
    minRowHeight = minimum;
    maxRowHeight = maximum;
    // The limits are stored first so the setRowHeight call sees the new pair.
    setRowHeight (rowHeight);
}

void CtvrJScoreVerticalDisplay::setTransposition (int semitones)
{
    // Out-of-range values are clamped: 30 becomes 24 and -36 becomes -24.
    transposition = juce::jlimit (-24, 24, semitones);
    repaint();
}

//==============================================================================
void CtvrJScoreVerticalDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Each drag counts its steps from its own press.
    transpositionAtPress = transposition;
    lastStep = 0;
    CtvrJKeyboardDisplay::mouseDown (e);
}

void CtvrJScoreVerticalDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // At rowHeight 12 one step is about 164.6 pixels. A 250-pixel drag down rounds 1.52 to step 2,
    // so the transposition becomes its value at the press minus 24.
    const float stepPixels = (96.0f / 7.0f) * rowHeight;
    const int step = juce::roundToInt ((float) e.getDistanceFromDragStartY() / stepPixels);
    // Nothing changes until the rounded step changes, so movement within a step sends no message.
    if (step != lastStep)
    {
        // Dragging down lowers the staves' octave: the music reads higher on them.
        setTransposition (transpositionAtPress - 12 * step);
        sendActionMessage ("VerZoomChangedVer");
        repaint();
    }
    updateMouseCursor();
    lastStep = step;
}

//==============================================================================
juce::Rectangle<float> CtvrJScoreVerticalDisplay::getClefArea (bool treble) const
{
    const float rh = rowHeight;
    const float t = (float) transposition;
    const float height = rh * (treble ? 156.0f : 90.0f) / 7.0f;
    // Tops are in rows counted down from the canvas top. At transposition 0, treble pitch 79 sits
    // at staff position about 78.86, so its top is about 47.14 rows, or 565.7 pixels at rowHeight
    // 12.
    const float top = treble ? (128.0f - 2.0f - staffPosition (t + 79.0f, false)) * rh
                             : (128.0f - 1.3f - staffPosition (t + 56.7f, false)) * rh;
    // The width follows the drawing's own aspect ratio, and the area is pinned to the column's
    // right edge.
    const float width = height * widthOverHeight (treble ? trebleClef.get() : bassClef.get());
    return { (float) getWidth() - width, top, width, height };
}

void CtvrJScoreVerticalDisplay::drawOctaveMark (juce::Graphics& g, float clefTop, float rowsBelow, float rowsAbove)
{
    if (transposition == 0)
        return;
    const float rh = rowHeight;
    const float boxHeight = rh * 24.0f / 7.0f;
    const float top = transposition < 0 ? clefTop + rowsBelow * rh : clefTop - rowsAbove * rh;
    g.setColour (getColourProperty (this, "bar_line_color", true, juce::Colours::black).withAlpha (0.3f));
    g.setFont (g.getCurrentFont().withHeight (boxHeight));
    // The octave count is truncated before scaling, so -12 shows 8 and -24 shows 16. The mark goes
    // below the clef for negative transpositions and above it for positive ones.
    g.drawText (juce::String (std::abs (transposition / 12 * 8)),
                juce::Rectangle<float> (0.0f, top, (float) getWidth(), boxHeight), juce::Justification::bottomRight, false);
}

void CtvrJScoreVerticalDisplay::drawRows (juce::Graphics& g)
{
    if (auto* looks = findViewLooks (this))
        looks->fillDisplayBackground (g);

    const auto lineColour = getColourProperty (this, "black_key_color", true, juce::Colours::black);
    const float rh = rowHeight;
    const float width = (float) getWidth();
    const int t = transposition;

    juce::Path lines;
    auto addStaff = [&] (int low, int high)
    {
        // Pitches 60 and 61 share a step in sharp spelling and so give the same line position;
        // previous stops the second from adding a duplicate line.
        float previous = -1.0e9f;
        for (int p = high; p >= low; --p)
        {
            float position = 0.0f;
            if (isLinePitch (p, false, t, position) && position != previous)
            {
                const float y = (float) yOfStaffPosition (position, rh);
                lines.addRectangle (0.0f, y, width, 1.0f);
                previous = position;
            }
        }
    };

    g.setColour (lineColour);
    // Bass lines only join the path here. The path is filled after the treble lines are added, so
    // every line covers the bass clef and lies under the treble clef.
    addStaff (t + 43, t + 57);

    const auto bassArea = getClefArea (false);
    if (bassClef != nullptr)
        bassClef->drawWithin (g, bassArea, juce::RectanglePlacement::stretchToFit, 1.0f);
    drawOctaveMark (g, bassArea.getY(), 102.0f / 7.0f, 24.0f / 7.0f);

    // drawOctaveMark changed the colour, so the line colour is set again before the fill.
    g.setColour (lineColour);
    addStaff (t + 64, t + 77);
    g.fillPath (lines);

    const auto trebleArea = getClefArea (true);
    if (trebleClef != nullptr)
        trebleClef->drawWithin (g, trebleArea, juce::RectanglePlacement::stretchToFit, 1.0f);
    drawOctaveMark (g, trebleArea.getY(), 120.0f / 7.0f, 18.0f / 7.0f);
}
