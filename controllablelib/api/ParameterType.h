// One value type (bool, int, double or text, single or list): makes parameters, values and
// lists of that type and carries their changes from other threads to the message thread.
#pragma once

#include "controllablelib/api/ParameterDef.h"

namespace tvrControllableAPI
{

class ParameterType : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterType>;

    ~ParameterType() override = default;

    virtual bool isString() const = 0;
    virtual bool isFloat() const = 0;
    virtual bool isInt() const = 0;
    virtual bool isBool() const = 0;
    virtual bool isList() const = 0;
    virtual ParameterDef::Ptr createParameter (const juce::String& name) = 0;
    // A new undefined value.
    virtual ParameterValue::Ptr createValue (Parameter* parameter, int kind) = 0;
    virtual ParameterValueList::Ptr createValueList (Parameter* parameter, int kind) = 0;
    // A new value holding the type's zero.
    virtual ParameterValue::Ptr createInitialValue (Parameter* parameter, int kind) = 0;
    virtual ValueConverter::Ptr getDefaultConverter() const = 0;
    virtual ValueModifier::Ptr getDefaultModifier() const = 0;
    // False when the queue was full and the announcement was dropped.
    virtual bool enqueueChange (Parameter* parameter) = 0;
    virtual bool removeFromQueue (Parameter* parameter) = 0;
    virtual void clearQueue() = 0;
    virtual void acquireTimer() = 0;
    virtual void releaseTimer() = 0;
};

} // namespace tvrControllableAPI
