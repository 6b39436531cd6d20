// Maps a value as stored to the value as shown and back (a linear gain stored, decibels shown).
#pragma once

#include <juce_core/juce_core.h>

namespace tvrControllableAPI
{

class ParameterValue;

class ValueModifier : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueModifier>;

    ~ValueModifier() override = default;

    virtual int boolToShown (const ParameterValue& value, bool stored, bool& shown) const = 0;
    virtual int intToShown (const ParameterValue& value, int stored, int& shown) const = 0;
    virtual int textToShown (const ParameterValue& value, const juce::String& stored, juce::String& shown) const = 0;
    virtual int doubleToShown (const ParameterValue& value, double stored, double& shown) const = 0;

    virtual int boolToStored (const ParameterValue& value, bool shown, bool& stored) const = 0;
    virtual int intToStored (const ParameterValue& value, int shown, int& stored) const = 0;
    virtual int textToStored (const ParameterValue& value, const juce::String& shown, juce::String& stored) const = 0;
    virtual int doubleToStored (const ParameterValue& value, double shown, double& stored) const = 0;

    // For a minimum or maximum the answer of appliesToLimits, for every other value true.
    virtual bool appliesTo (const ParameterValue& value) const = 0;
    virtual bool appliesToLimits() const = 0;
};

} // namespace tvrControllableAPI
