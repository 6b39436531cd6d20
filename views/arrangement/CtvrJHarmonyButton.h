// One chord of the chord bar: sits over its melody note on the time axis, shows the note's
// chord, opens the menu of the scale's chords and takes part in the bar's selection.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CtvrJAdditionalHarmonyBar;
class CtvrJHarmonizerQuorvaneCtrl;

class CtvrJHarmonyButton : public juce::Component
{
public:
    static constexpr int hoverWidth = 25;
    static constexpr int hoverMilliseconds = 200;

    explicit CtvrJHarmonyButton (CtvrJAdditionalHarmonyBar& bar);
    ~CtvrJHarmonyButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // The chord's name as the button draws it, in its coordinates.
    juce::GlyphArrangement arrangeName() const;
    // The smallest height a name is set in before it is cut.
    static constexpr float smallestNameHeight = 8.0f;

    // The chord shown, its root moved by the note's transposition. With flag 1 (live input) a
    // chord that differs from the shown one is committed as one "change chord" step.
    void setChord (const ChordDescriptor& chord, int flag);
    const ChordDescriptor& getChord() const noexcept { return chord; }

    // The chord menu of the scale at the note, made for this button's key: item k + 1 is chord k
    // of the listed chords, named with the transposition. The listed chords go to chordsOut.
    juce::PopupMenu createChordMenu (ScaleChordArray& chordsOut, int& numChords);
    // What the menu's asynchronous callback runs: nothing once this button is gone.
    std::function<void (int)> makeMenuCallback (const ScaleChordArray& chords, int numChords);
    // Makes the chord the button's and the controller's, then the selected buttons' of the same
    // controller, all in one "change chord" step; clears the selection.
    void chooseChord (const ChordDescriptor& chosen);

    // Set by the bar's rebuild.
    void setNote (CtvrJHarmonizerQuorvaneCtrl* controller, int chordIndex, int transposition, double noteStart);
    // A button over no chord: zero size, disabled, no controller, no chord.
    void reset();

    CtvrJHarmonizerQuorvaneCtrl* getController() const noexcept { return controller; }
    int getChordIndex() const noexcept { return chordIndex; }
    int getTransposition() const noexcept { return transposition; }
    double getNoteStartTime() const noexcept { return noteStartTime; }
    bool isSelected() const noexcept { return selected != 0; }
    bool isHovered() const noexcept { return hovered != 0; }
    void setSelected (bool shouldBeSelected);

private:
    void showChordMenu();
    void extendSelection (bool sameChordsOnly);
    int shifted (int root) const noexcept;

    ChordDescriptor chord;
    CtvrJHarmonizerQuorvaneCtrl* controller = nullptr;
    CtvrJAdditionalHarmonyBar& bar;
    int chordIndex = 0;
    int transposition = 0;
    double noteStartTime = 0.0;
    int selected = 0;
    int hovered = 0;
    int widthBeforeHovering = 0;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJHarmonyButton)
};
