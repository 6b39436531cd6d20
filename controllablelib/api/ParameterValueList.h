// An ordered list of values of one parameter: its value list or its choices.
#pragma once

#include "controllablelib/api/ParameterValue.h"

namespace tvrControllableAPI
{

// Items are held by reference count in a ReferenceCountedArray, so a value taken from the list
// stays alive after it is removed.
class ParameterValueList : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterValueList>;
    using Items = juce::ReferenceCountedArray<ParameterValue>;

    ~ParameterValueList() override = default;

    virtual Parameter* getParameter() const = 0;
    virtual int getKind() const = 0;
    virtual int size() const = 0;
    // Index lookup. AbstractListValueWrapper treats a null result as "no item at this index".
    virtual ParameterValue::Ptr getItem (int index) const = 0;
    virtual int setItem (int index, ParameterValue& value) = 0;
    virtual ParameterValue::Ptr appendCopy (ParameterValue& value) = 0;
    // createCopy builds a copy by calling appendDefault and then assigning into the returned item.
    virtual ParameterValue::Ptr appendDefault() = 0;
    virtual int appendDouble (double value) = 0;
    virtual int appendText (const juce::String& text) = 0;
    virtual int appendInt (int value) = 0;
    virtual int appendBool (bool value) = 0;
    virtual int removeItem (ParameterValue* value) = 0;
    virtual int removeItemAt (int index) = 0;
    virtual void clear() = 0;
    // Gives direct read access to the item array for walking the list, as createCopy does.
    virtual const Items& getItems() const = 0;
    virtual int replaceWith (ParameterValueList* newList) = 0;
    virtual int assignFrom (ParameterValueList& other) = 0;
};

} // namespace tvrControllableAPI
