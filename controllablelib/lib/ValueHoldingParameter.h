// The parameter every type creates: holds its type, converter, modifier and seven values.
#pragma once

#include "controllablelib/lib/AbstractParameter.h"

namespace tvrControllableLib
{

class ValueHoldingParameter : public AbstractParameter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueHoldingParameter>;
    using Value = tvrControllableAPI::ParameterValue;
    using ValueList = tvrControllableAPI::ParameterValueList;

    // Without a default value object the type's initial value (its zero) is used.
    ValueHoldingParameter (const juce::String& name, tvrControllableAPI::ParameterType* type, Value* defaultValue = nullptr);
    ~ValueHoldingParameter() override;

    tvrControllableAPI::ParameterType* getType() const override { return type.get(); }
    tvrControllableAPI::ValueConverter* getConverter() const override { return converter.get(); }
    tvrControllableAPI::ValueModifier* getModifier() const override { return modifier.get(); }
    Value* getValue() const override { return current.get(); }
    ValueList* getValueList() const override { return valueList.get(); }
    Value* getDefaultValue() const override { return defaultValue.get(); }
    Value* getMinimum() const override { return minimum.get(); }
    Value* getMaximum() const override { return maximum.get(); }
    ValueList* getChoices() const override { return choices.get(); }
    int replaceValue (Value* oldValue, Value* newValue) override;
    int replaceList (ValueList* oldList, ValueList* newList) override;
    void setConverter (tvrControllableAPI::ValueConverter* newConverter) override { converter = newConverter; }
    void setModifier (tvrControllableAPI::ValueModifier* newModifier) override { modifier = newModifier; }

private:
    // Declared in this order so that they are released choices first, type last.
    juce::ReferenceCountedObjectPtr<tvrControllableAPI::ParameterType> type;
    tvrControllableAPI::ValueConverter::Ptr converter;
    tvrControllableAPI::ValueModifier::Ptr modifier;
    Value::Ptr current;
    ValueList::Ptr valueList;
    Value::Ptr defaultValue;
    Value::Ptr minimum;
    Value::Ptr maximum;
    ValueList::Ptr choices;
};

} // namespace tvrControllableLib
