// Helpers for the widget-binder tests: parameters with limits and choices, and a listener that records every call a control makes to its own listeners.
#pragma once

#include "support/juce/MessageLoop.h"

#include "controllablelib/lib/ParameterTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace bindertest
{

inline tvrControllableAPI::ParameterDef::Ptr floatParameter (const juce::String& name, double lo, double hi, double value)
{
    auto p = tvrControllableLib::parameterTypeSingletons().floatType->createParameter (name);
    p->getMinimum()->setDouble (lo);
    p->getMaximum()->setDouble (hi);
    p->getValue()->setDouble (value);
    return p;
}

// Choices first, so that the value knows which choice it is.
inline tvrControllableAPI::ParameterDef::Ptr floatChoices (const juce::String& name, std::initializer_list<double> choices,
                                                          double value)
{
    auto p = tvrControllableLib::parameterTypeSingletons().floatType->createParameter (name);
    p->getMinimum()->setDouble (*choices.begin());
    p->getMaximum()->setDouble (*(choices.end() - 1));
    for (double c : choices)
        p->getChoices()->appendDouble (c);
    p->getValue()->setDouble (value);
    return p;
}

inline tvrControllableAPI::ParameterDef::Ptr stringChoices (const juce::String& name, juce::StringArray texts)
{
    auto p = tvrControllableLib::parameterTypeSingletons().stringType->createParameter (name);
    for (auto& t : texts)
        p->getChoices()->appendText (t);
    return p;
}

// Counts what a control tells its listeners.
struct ControlCallCounter : juce::Slider::Listener, juce::Button::Listener, juce::ComboBox::Listener,
                            juce::Label::Listener, juce::TextEditor::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++calls; }
    void buttonClicked (juce::Button*) override { ++calls; }
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override { ++calls; }
    void labelTextChanged (juce::Label*) override { ++calls; }
    void textEditorTextChanged (juce::TextEditor&) override { ++calls; }
    void textEditorReturnKeyPressed (juce::TextEditor&) override { ++calls; }
    int calls = 0;
};

} // namespace bindertest
