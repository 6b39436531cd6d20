// Translates a value between bool, int, double and text.
#pragma once

#include <juce_core/juce_core.h>

namespace tvrControllableAPI
{

// The sixteen conversions form a matrix: target representation by source representation.
// Every conversion returns a status (0 success); a non-zero status leaves the target as it was.
class ValueConverter : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueConverter>;

    ~ValueConverter() override = default;

    virtual int boolFromBool (bool source, bool& target) const { target = source; return 0; }
    virtual int boolFromInt (int source, bool& target) const = 0;
    virtual int boolFromDouble (double source, bool& target) const = 0;
    virtual int boolFromText (const juce::String& source, bool& target) const = 0;

    virtual int intFromBool (bool source, int& target) const = 0;
    virtual int intFromInt (int source, int& target) const { target = source; return 0; }
    virtual int intFromDouble (double source, int& target) const = 0;
    virtual int intFromText (const juce::String& source, int& target) const = 0;

    virtual int doubleFromBool (bool source, double& target) const = 0;
    virtual int doubleFromInt (int source, double& target) const = 0;
    virtual int doubleFromDouble (double source, double& target) const { target = source; return 0; }
    virtual int doubleFromText (const juce::String& source, double& target) const = 0;

    virtual int textFromBool (bool source, juce::String& target) const = 0;
    virtual int textFromInt (int source, juce::String& target) const = 0;
    virtual int textFromDouble (double source, juce::String& target) const = 0;
    virtual int textFromText (const juce::String& source, juce::String& target) const { target = source; return 0; }

    virtual juce::String getUndefinedText() const = 0;
};

} // namespace tvrControllableAPI
