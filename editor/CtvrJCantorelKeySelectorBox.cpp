/*
 * Draws a one-octave keyboard down the box and lets the user pick a pitch class from it. resized
 * splits the box into seven white-key bands and lays five narrower black keys over them, storing
 * twelve rectangles indexed by pitch class. Mouse moves and releases go through keyAt: a move
 * changes the hover highlight, and a release selects the key and notifies listeners through
 * setSelectedKey. paint draws the keys and their names only after resized has built all twelve
 * areas.
 */
#include "editor/CtvrJCantorelKeySelectorBox.h"

#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

namespace
{
const juce::Colour boxColour = getLookColourSlate();
const juce::Colour darkColour = getLookColourDeepSlate();
const juce::Colour hoverColour = getLookColourMidSlate();
const juce::Colour lineColour = getLookColourNight();

bool isBlackKey (int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// Black keys keep this fixed pixel position and width whatever the component's width, while the
// white-key heights scale with it.
constexpr int blackKeyX = 41;
constexpr int blackKeyWidth = 93;
} // namespace

const char* const CtvrJCantorelKeySelectorBox::keyNames[12] = { "C", "C#", "D", "D#", "E", "F",
                                                                 "F#", "G", "G#", "A", "A#", "B" };

CtvrJCantorelKeySelectorBox::CtvrJCantorelKeySelectorBox() = default;
CtvrJCantorelKeySelectorBox::~CtvrJCantorelKeySelectorBox() = default;

void CtvrJCantorelKeySelectorBox::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CtvrJCantorelKeySelectorBox::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

// Stores the key and repaints even when it is unchanged; with notify set, listeners are called in
// that case too.
void CtvrJCantorelKeySelectorBox::setSelectedKey (int key, bool notify)
{
    selectedKey = key;
    if (notify)
    {
        // Last registered first; one that goes away meanwhile is skipped.
        const auto snapshot = listeners;
        for (int i = snapshot.size(); --i >= 0;)
            if (listeners.contains (snapshot.getUnchecked (i)))
                snapshot.getUnchecked (i)->keySelectionChanged (this);
    }
    repaint();
}

void CtvrJCantorelKeySelectorBox::resized()
{
    keyAreas.clearQuick();
    const int width = getWidth();
    // Band heights come from the width, not the height. Rounding each running edge rather than
    // each band keeps the seven heights summing to the width: width 100 gives 14, 15, 14, 14, 14,
    // 15, 14.
    const float k = (float) width / 7.0f;
    float d = 0.0f;
    int top = 0;

    juce::Rectangle<int> white[7];
    for (auto& key : white)
    {
        key = { 0, top, width, juce::roundToInt (d + k) - juce::roundToInt (d) };
        top = key.getBottom();
        d += k;
    }
    // White keys C D E F G A B are white[0..6]; each black key is as tall as the white key above it.
    const juce::Rectangle<int> cSharp (blackKeyX, 12, blackKeyWidth, white[0].getHeight());
    const juce::Rectangle<int> dSharp (blackKeyX, cSharp.getBottom(), blackKeyWidth, white[1].getHeight());
    const juce::Rectangle<int> fSharp (blackKeyX, white[2].getY() + (3 * white[2].getHeight()) / 2, blackKeyWidth,
                                       white[3].getHeight());
    const juce::Rectangle<int> gSharp (blackKeyX, fSharp.getBottom(), blackKeyWidth, white[4].getHeight());
    const juce::Rectangle<int> aSharp (blackKeyX, gSharp.getBottom(), blackKeyWidth, white[5].getHeight());

    // Listed in pitch-class order so that each index equals its pitch class, which keyAt and paint
    // rely on.
    keyAreas.addArray ({ white[0], cSharp, white[1], dSharp, white[2], white[3], fSharp, white[4], gSharp,
                         white[5], aSharp, white[6] });
}

int CtvrJCantorelKeySelectorBox::keyAt (juce::Point<int> position) const
{
    // Before the first resized there are no areas, so nothing is hit.
    if (keyAreas.size() != 12)
        return -1;
    // Rectangles exclude their bottom edge, so a point on the border between two white bands
    // counts as the lower key.
    for (const int key : { 1, 3, 6, 8, 10, 0, 2, 4, 5, 7, 9, 11 })
        if (keyAreas.getReference (key).contains (position))
            return key;
    return -1;
}

void CtvrJCantorelKeySelectorBox::mouseMove (const juce::MouseEvent& e)
{
    if (! interactive)
        return;
    const int key = keyAt (e.getPosition());
    // Repaints only when the hovered key changes, not on every move.
    if (key != hoveredKey)
    {
        hoveredKey = key;
        repaint();
    }
}

void CtvrJCantorelKeySelectorBox::mouseExit (const juce::MouseEvent&)
{
    if (! interactive)
        return;
    hoveredKey = -1;
    repaint();
}

void CtvrJCantorelKeySelectorBox::mouseUp (const juce::MouseEvent& e)
{
    if (! interactive)
        return;
    const int key = keyAt (e.getPosition());
    // A release outside every key, including one after dragging out of the box, changes nothing.
    if (key >= 0)
        setSelectedKey (key, true);
}

void CtvrJCantorelKeySelectorBox::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    fillBoxBackground (g, bounds);
    g.setColour (darkColour);

    // Before resized has built all twelve areas, only the background and the outline are drawn.
    if (keyAreas.size() == 12)
    {
        const int width = getWidth();
        for (int key = 0; key < 12; ++key)
        {
            if (isBlackKey (key))
                continue;
            const auto area = keyAreas.getReference (key);
            // Every white key except B, the last, gets a separator line along its bottom.
            if (key != 11)
            {
                g.setColour (darkColour);
                g.drawHorizontalLine (area.getBottom(), 0.0f, (float) width);
            }
            if (key != selectedKey && key != hoveredKey)
                continue;

            // Selection wins over hover when both fall on the same key.
            g.setColour (key == selectedKey ? darkColour : hoverColour);
            const auto f = area.toFloat();
            // C and B sit at the ends of the keyboard. A 20-high rounded rectangle plus an
            // overlapping plain fill rounds only their outer corners and keeps the inner ones
            // square.
            if (key == 0)
            {
                g.fillRoundedRectangle (f.withHeight (20.0f).reduced (0.5f), 4.0f);
                g.fillRect (f.withTop (15.0f));
            }
            else if (key == 11)
            {
                g.fillRoundedRectangle (f.withTop (f.getBottom() - 20.0f).reduced (0.5f), 4.0f);
                g.fillRect (f.withBottom (f.getBottom() - 15.0f));
            }
            else
            {
                g.fillRect (f);
            }
        }

        // Each black-key group, C#–D# and F#–A#, gets a faint shadow: the union of its first and
        // last key, expanded by 1.8.
        g.setColour (juce::Colours::black.withAlpha (0.1f));
        for (const auto& pair : { std::make_pair (1, 3), std::make_pair (6, 10) })
        {
            const auto group = keyAreas.getReference (pair.first).getUnion (keyAreas.getReference (pair.second));
            g.fillRoundedRectangle (group.toFloat().expanded (1.8f).translated (0.5f, 0.5f), 4.0f);
        }

        for (int key = 0; key < 12; ++key)
        {
            if (! isBlackKey (key))
                continue;
            // The half-pixel shift puts the 1-pixel outline on pixel centres.
            const auto area = keyAreas.getReference (key).toFloat().translated (0.5f, 0.5f);
            const bool selected = key == selectedKey, hovered = key == hoveredKey;
            g.setColour (selected ? darkColour : hovered ? hoverColour : boxColour);
            g.fillRoundedRectangle (area, 2.5f);
            g.setColour (selected || hovered ? lineColour : darkColour);
            g.drawRoundedRectangle (area, 2.5f, 1.0f);
        }

        g.setFont (getArialFont (10));
        for (int key = 0; key < 12; ++key)
        {
            g.setColour (key == selectedKey || key == hoveredKey ? juce::Colours::white : darkColour);
            // Names sit in the left 30 pixels of each key area, so the black keys' names start at
            // x 41.
            g.drawFittedText (keyNames[key], keyAreas.getReference (key).withWidth (30), juce::Justification::centred, 1,
                              0.7f);
        }
    }

    // Drawn last so the outline lies over the keys.
    drawBoxOutline (g, bounds);
}
