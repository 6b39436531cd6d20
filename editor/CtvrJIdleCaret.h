// A text field's caret that blinks only while its field has the keyboard focus. JUCE's caret
// keeps its blink timer running in every field that ever placed it, focused or not, shown or
// not, so a dozen fields woke an idle instance about thirty times a second for carets no one
// sees. Focus coming back places the caret again, which starts the blinking again.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJIdleCaret : public juce::CaretComponent
{
public:
    explicit CtvrJIdleCaret (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    bool isBlinking() const { return blinker.isTimerRunning(); }

private:
    struct Blinker : juce::Timer
    {
        explicit Blinker (CtvrJIdleCaret& c) : caret (c) {}
        ~Blinker() override { stopTimer(); }
        void timerCallback() override { caret.blink(); }
        CtvrJIdleCaret& caret;
    };

    bool shouldBeShown() const;
    void blink();

    juce::Component* const owner;
    Blinker blinker { *this };
};
