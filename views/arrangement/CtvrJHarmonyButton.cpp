/*
 * Implements one chord button of the chord bar. The bar's rebuild fills it through setNote and
 * setChord. It draws the chord name, or a tilde while disabled, and widens itself while the mouse
 * is over it. A click either joins the bar's shared selection or opens an asynchronous menu of the
 * scale's chords. A chosen chord reaches the controller as CtvrJChordChangeAction steps on the
 * bar's undo manager. Roots are held transposed for display and untransposed for the controller,
 * and shifted converts from the second to the first.
 */
#include "views/arrangement/CtvrJHarmonyButton.h"

#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "views/arrangement/CtvrJAdditionalHarmonyBar.h"
#include "views/arrangement/CtvrJChordChangeAction.h"
#include "views/arrangement/StyleProperties.h"
#include "views/arrangement/WholeTextLabel.h"

#include <cmath>

CtvrJHarmonyButton::CtvrJHarmonyButton (CtvrJAdditionalHarmonyBar& owner) : bar (owner)
{
    // A root of -1 marks "no chord"; shifted and the undo path in setChord pass negative roots
    // through unchanged.
    chord.Root = -1;
}

CtvrJHarmonyButton::~CtvrJHarmonyButton()
{
    animator.cancelAllAnimations (false);
}

// Adds the transposition modulo 12 and folds negatives back. The double modulo is needed because
// C++ % keeps the dividend's sign: root 2 with transposition -5 gives (-3 % 12 + 12) % 12 = 9.
int CtvrJHarmonyButton::shifted (int root) const noexcept
{
    // A chord without a root keeps none.
    return root < 0 ? root : ((root + transposition) % 12 + 12) % 12;
}

// Only stores the values. The chord already held keeps its old shifted root until the next
// setChord or menu choice.
void CtvrJHarmonyButton::setNote (CtvrJHarmonizerQuorvaneCtrl* c, int index, int t, double start)
{
    controller = c;
    chordIndex = index;
    transposition = t;
    noteStartTime = start;
}

// Keeps the current x and collapses the size to zero. Being disabled makes mouseDown ignore the
// button and paint draw a tilde.
void CtvrJHarmonyButton::reset()
{
    controller = nullptr;
    chord = ChordDescriptor();
    chord.Root = -1;
    setEnabled (false);
    setBounds (getX(), 0, 0, 0);
}

void CtvrJHarmonyButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected ? 1 : 0;
    repaint();
}

//==============================================================================
void CtvrJHarmonyButton::setChord (const ChordDescriptor& given, int flag)
{
    // With transposition 3, a given root of 0 is shown as 3. Only flag 1 with a controller and a
    // real change of root, triad or four-voiced type makes an undo step; otherwise the chord is
    // just displayed.
    ChordDescriptor shown = given;
    shown.Root = shifted (given.Root);

    if (flag == 1 && controller != nullptr
        && (shown.Root != chord.Root || shown.TriadType != chord.TriadType || shown.FourVoicedType != chord.FourVoicedType))
    {
        // The container keeps roots without the note's transposition, as the menu stores them;
        // so does the old chord, which undo writes back.
        ChordDescriptor old = chord;
        // Undoes the shift: a shown root of 3 with transposition 3 goes back to 0, and a root of
        // -1 stays -1.
        if (old.Root >= 0)
            old.Root = ((old.Root - transposition) % 12 + 12) % 12;
        if (auto* undo = bar.getUndoManager())
        {
            undo->beginNewTransaction ("change chord");
            // given goes in untransposed, like the roots of the menu's chords.
            undo->perform (new CtvrJChordChangeAction (controller, chordIndex, given, &old));
        }
    }

    chord = shown;
    repaint();
}

//==============================================================================
void CtvrJHarmonyButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = 1;
    // Remembered so that mouseExit can restore it. Only a button narrower than hoverWidth grows,
    // and it is brought to the front so that it overlaps its neighbours.
    widthBeforeHovering = getWidth();
    if (getWidth() < hoverWidth)
    {
        toFront (false);
        animator.animateComponent (this, getBounds().withWidth (hoverWidth), 1.0f, hoverMilliseconds, false, 1.0, 1.0);
    }
    repaint();
}

void CtvrJHarmonyButton::mouseExit (const juce::MouseEvent&)
{
    hovered = 0;
    // Always animates back to the remembered width, which is a no-op for a button that never
    // widened; toBack puts it behind its neighbours again.
    toBack();
    animator.animateComponent (this, getBounds().withWidth (widthBeforeHovering), 1.0f, hoverMilliseconds, false, 1.0, 1.0);
    repaint();
}

void CtvrJHarmonyButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Ctrl adds this button. A plain click opens the menu. Shift extends the selection, and shift
    // with alt keeps only buttons whose chord equals the anchor's.
    if (e.mods.isCtrlDown())
    {
        bar.getSelection().addToSelection (this);
        bar.sendChangeMessage();
        return;
    }

    if (! e.mods.isShiftDown())
    {
        showChordMenu();
        return;
    }

    extendSelection (e.mods.isAltDown());
}

void CtvrJHarmonyButton::mouseDoubleClick (const juce::MouseEvent&)
{
    bar.getSelection().deselectAll();
}

void CtvrJHarmonyButton::extendSelection (bool sameChordsOnly)
{
    auto& selection = bar.getSelection();
    // With nothing selected, this button becomes the anchor of later shift-clicks.
    if (selection.getNumSelected() == 0)
    {
        selection.addToSelection (this);
        bar.sendChangeMessage();
        return;
    }

    // The anchor is the most recently added button; a range is only taken within one controller.
    auto* last = selection.getSelectedItem (selection.getNumSelected() - 1);
    if (last == nullptr || last->controller != controller)
        return;

    const int here = bar.indexOfButton (this);
    const int there = bar.indexOfButton (last);
    if (here < 0 || there < 0)
        return;

    // From this button up to L, or from the one after L up to this one: L itself is selected.
    const int first = here < there ? here : there + 1;
    const int stop = here < there ? there : here + 1;
    const auto& l = last->chord;
    for (int i = first; i < stop; ++i)
    {
        auto* b = bar.getButton (i);
        if (b == nullptr || ! b->isEnabled())
            continue;
        // Compares shown (transposed) chords, so buttons that display the same name match.
        if (sameChordsOnly
            && (b->chord.Root != l.Root || b->chord.TriadType != l.TriadType || b->chord.FourVoicedType != l.FourVoicedType))
            continue;
        selection.addToSelection (b);
    }
    bar.sendChangeMessage();
}

//==============================================================================
juce::PopupMenu CtvrJHarmonyButton::createChordMenu (ScaleChordArray& chords, int& numChords)
{
    // Zero first, so that an early return makes showChordMenu give up without a menu.
    numChords = 0;
    juce::PopupMenu menu;
    if (controller == nullptr)
        return menu;

    // The engine is shared by the regions: set it to the key and scale at this note first.
    auto* sub = dynamic_cast<CtvrJHarmonizerQuorvaneSubCtrl*> (controller->getSubControllerAtTime (noteStartTime + 0.001));
    if (sub != nullptr)
        sub->applyEngineSettings();
    else
        controller->applyEngineSettings();

    // Every slot is cleared to root -1, so slots past the listed count hold no chord.
    for (auto& c : chords)
    {
        c = ChordDescriptor();
        c.Root = -1;
    }
    // Clamping keeps the loop below inside the array; a negative count gives an empty menu.
    numChords = juce::jlimit (0, kScaleChordCapacity, controller->getEngine().listScaleChords (chords));

    for (int k = 0; k < numChords; ++k)
    {
        // Only the name is transposed, and chords keeps the untransposed roots. Item ids start at
        // 1 because JUCE reports 0 for a dismissed menu.
        ChordDescriptor named = chords[(size_t) k];
        named.Root = shifted (named.Root);
        menu.addItem (k + 1, getChordName (named, false));
    }
    return menu;
}

std::function<void (int)> CtvrJHarmonyButton::makeMenuCallback (const ScaleChordArray& chords, int numChords)
{
    // The callback runs after the menu closes, when this button may be deleted. chords is captured
    // by value because showChordMenu's local array is gone by then.
    juce::Component::SafePointer<CtvrJHarmonyButton> self (this);
    return [self, chords, numChords] (int result)
    {
        auto* button = self.getComponent();
        if (button == nullptr || result < 1 || result > numChords)
            return;
        button->chooseChord (chords[(size_t) (result - 1)]);
    };
}

void CtvrJHarmonyButton::showChordMenu()
{
    ScaleChordArray chords;
    int numChords = 0;
    auto menu = createChordMenu (chords, numChords);
    if (numChords == 0)
        return;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), makeMenuCallback (chords, numChords));
}

void CtvrJHarmonyButton::chooseChord (const ChordDescriptor& chosen)
{
    if (controller == nullptr)
        return;

    // Shown as the menu named it; the container gets it in the melody's key.
    chord = chosen;
    chord.Root = shifted (chosen.Root);
    auto* undo = bar.getUndoManager();
    if (undo != nullptr)
    {
        undo->beginNewTransaction ("change chord");
        // All actions go into one transaction, so a single undo restores every button's chord.
        // Each other button gets the same chord at its own chordIndex.
        undo->perform (new CtvrJChordChangeAction (controller, chordIndex, chosen));
        for (auto* other : bar.getSelection().getItemArray())
            if (other != this && other->controller == controller)
                undo->perform (new CtvrJChordChangeAction (controller, other->chordIndex, chosen));
    }
    // Cleared even without an undo manager.
    bar.getSelection().deselectAll();
    repaint();
}

//==============================================================================
juce::GlyphArrangement CtvrJHarmonyButton::arrangeName() const
{
    const auto name = getChordName (chord, false);
    const float w = (float) getWidth();
    auto font = getFontProperty (this, "top_bar_font", true, juce::Font());
    float textWidth = (float) font.getStringWidth (name);
    // A name that does not fit between the button's edges (a short chord at the usual zoom) is
    // set smaller, and at the last a little narrower, with a pixel to spare on either side,
    // before anything of it is cut.
    if (textWidth > w - 2.0f)
    {
        font = fontForOneLine (name, font, w - 4.0f, smallestNameHeight, 0.7f);
        textWidth = font.getStringWidthFloat (name);
    }
    // Centres the text but starts at least 1 px in: width 40 and text 30 give x 5.
    const int x = juce::jmax (1, juce::roundToInt ((w - textWidth) / 2.0f));
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, name, 0.0f, 0.0f, w, true);
    // Bottom-left in a box 3 px shorter than the button sets the baseline just above the bottom
    // edge.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) x, 0.0f, w, (float) (getHeight() - 3), juce::Justification::bottomLeft);
    return glyphs;
}

void CtvrJHarmonyButton::paint (juce::Graphics& g)
{
    const auto text = getColourProperty (this, "top_bar_text_color", true, juce::Colours::black);
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Colour colour;

    // Selected inverts the colours and draws both edges. Otherwise the left edge is always drawn,
    // and the background and right edge appear only while hovered.
    if (selected != 0)
    {
        g.fillAll (text);
        colour = text.contrasting (1.0f);
        g.setColour (colour);
        g.drawLine (0.0f, 2.0f, 0.0f, h - 3.0f, 0.5f);
        g.drawLine (w, 2.0f, w, h - 3.0f, 0.5f);
    }
    else
    {
        if (hovered != 0)
            g.fillAll (text.contrasting (1.0f));
        colour = text;
        g.setColour (colour);
        g.drawVerticalLine (0, 2.0f, h - 3.0f);
        if (hovered != 0)
            g.drawVerticalLine (getWidth() - 1, 2.0f, h - 3.0f);
    }

    const auto font = getFontProperty (this, "top_bar_font", true, juce::Font());
    g.setFont (font);
    g.setColour (colour);

    if (isEnabled())
    {
        arrangeName().draw (g);
    }
    else
    {
        // The tilde is centred horizontally using the same font.
        const int x = juce::roundToInt ((w - (float) font.getStringWidth ("~")) / 2.0f);
        g.drawFittedText ("~", x, 0, getWidth(), getHeight(), juce::Justification::topLeft, 1, 0.7f);
    }
}
