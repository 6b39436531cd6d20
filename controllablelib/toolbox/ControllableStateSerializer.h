// Turns the values of registered controllables into one persistent form and applies such a
// form back. Parameters are addressed by their full name: the prefix their controllable was
// registered under, ".", and their own name.
#pragma once

#include "controllablelib/api/Controllable.h"

namespace tvrControllableToolbox
{

class ControllableStateSerializer : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ControllableStateSerializer>;

    ControllableStateSerializer() = default;
    ~ControllableStateSerializer() override = default;

    virtual int writeToFile (const juce::File& file) = 0;
    virtual int readFromFile (const juce::File& file) = 0;
    virtual juce::String writeToString() = 0;
    virtual int readFromString (const juce::String& text) = 0;
    virtual void clearOutput() = 0;
    virtual void beginControllable (tvrControllableAPI::Controllable& controllable, const juce::String& prefix) = 0;
    virtual void writeParameter (tvrControllableAPI::ParameterDef& parameter, const juce::String& fullName) = 0;
    // Undefined values give the empty text; bools "true"/"false"; ints their decimal form;
    // doubles ten decimal places; anything else the converter's text.
    virtual juce::String valueToText (tvrControllableAPI::ParameterValue& value);
    // Only the exact text "true" is a true bool; a number that is not finite is refused (1).
    virtual int setValueFromText (tvrControllableAPI::ParameterValue& value, const juce::String& text);

    // No check for duplicates.
    void addControllable (tvrControllableAPI::Controllable* controllable, const juce::String& prefix);
    int getNumControllables() const { return controllables.size(); }
    tvrControllableAPI::ParameterDef::Ptr findParameter (const juce::String& fullName) const;

protected:
    void writeAll();

    juce::ReferenceCountedArray<tvrControllableAPI::Controllable> controllables;
    juce::StringArray prefixes;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (ControllableStateSerializer)
};

} // namespace tvrControllableToolbox
