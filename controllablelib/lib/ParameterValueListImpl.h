// The value list or the choices of one parameter.
#pragma once

#include "controllablelib/api/Parameter.h"

namespace tvrControllableLib
{

// Owned by its parameter through a reference-counted pointer, while it holds that parameter by raw
// pointer, so the list must not outlive it.
class ParameterValueListImpl : public tvrControllableAPI::ParameterValueList
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterValueListImpl>;
    using Value = tvrControllableAPI::ParameterValue;

    ParameterValueListImpl (tvrControllableAPI::Parameter* owner, int kind);

    tvrControllableAPI::Parameter* getParameter() const override { return parameter; }
    // The value kind handed to every item this list creates.
    int getKind() const override { return kind; }
    int size() const override { return items.size(); }
    Value::Ptr getItem (int index) const override;
    int setItem (int index, Value& value) override;
    Value::Ptr appendCopy (Value& value) override;
    Value::Ptr appendDefault() override;
    int appendDouble (double value) override;
    int appendText (const juce::String& text) override;
    int appendInt (int value) override;
    int appendBool (bool value) override;
    int removeItem (Value* value) override;
    int removeItemAt (int index) override;
    void clear() override;
    const Items& getItems() const override { return items; }
    int replaceWith (ParameterValueList* newList) override;
    // Announces at most once, and only when a copied item changed its stored value.
    int assignFrom (ParameterValueList& other) override;
    // Fetched from the parameter on each call, so a converter set later on the parameter applies
    // to this list at once.
    virtual tvrControllableAPI::ValueConverter* getConverter() const { return parameter->getConverter(); }

private:
    // Creates an item through the parameter's type and appends it without setting it; every append
    // method starts here.
    Value::Ptr appendNew();

    const int kind;
    tvrControllableAPI::Parameter* const parameter;
    // Reference-counted items in list order.
    Items items;
};

} // namespace tvrControllableLib
