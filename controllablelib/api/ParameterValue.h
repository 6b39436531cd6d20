// One value of a parameter (current value, list item, default, limit or choice), readable and
// writable as bool, int, double and text.
#pragma once

#include <juce_core/juce_core.h>

namespace tvrControllableAPI
{

class Parameter;
class ValueConverter;

class ParameterValue : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterValue>;

    // The role a value plays in its parameter.
    enum Kind
    {
        kindCurrent = 1,
        kindListItem = 2,
        kindDefault = 3,
        kindMinimum = 4,
        kindMaximum = 5,
        kindChoice = 6
    };

    ~ParameterValue() override = default;

    virtual bool isUndefined() const = 0;
    virtual juce::String getText() = 0;
    virtual double getDouble() = 0;
    virtual int getInt() = 0;
    virtual bool getBool() = 0;
    // Index of the choice equal to this value, -1 when none is.
    virtual int getChoiceIndex() const = 0;
    virtual void updateChoiceIndex() = 0;
    // Double values only: the nearest choice (this value itself when there are no choices).
    virtual ParameterValue* getNearestChoice() { return nullptr; }
    virtual int setUndefined() = 0;
    virtual int setText (const juce::String& text) = 0;
    virtual int setDouble (double value) = 0;
    virtual int setInt (int value) = 0;
    virtual int setBool (bool value) = 0;
    virtual int assign (ParameterValue& other) = 0;
    virtual int replaceWith (ParameterValue* newValue) = 0;
    virtual Parameter* getParameter() const = 0;
    virtual int getKind() const = 0;
    virtual ValueConverter* getConverter() const = 0;
};

} // namespace tvrControllableAPI
