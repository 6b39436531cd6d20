// Typed handles on one parameter: its owner reads and writes doubles or bools directly, sets
// default and limits through small wrappers and configures the definition through the handle.
#pragma once

#include "controllablelib/api/ParameterDef.h"
#include "controllablelib/handle/ValueWrappers.h"
#include "controllablelib/lib/GenericParameterValue.h"

#include <atomic>

namespace tvrControllableLib
{
class BasicControllable;
}

namespace tvrControllableHandle
{

// Typed read, write and list access on a parameter. T is the value type and ListWrapper is the
// view type for list items.
template <typename T, typename ListWrapper>
class AbstractParameterHandle
{
public:
    explicit AbstractParameterHandle (tvrControllableAPI::ParameterDef* parameterToUse) : parameter (parameterToUse) {}
    virtual ~AbstractParameterHandle() = default;

    virtual T getValue() const = 0;
    virtual std::unique_ptr<ListWrapper> getValueList (int index) const = 0;
    // Through the current value's setter: clamped, modified and announced.
    virtual int setValue (T value) = 0;

protected:
    // This reference keeps the parameter alive. The concrete handles' setValue calls go through
    // it.
    tvrControllableAPI::ParameterDef::Ptr parameter;
};

// The definition side both concrete handles share.
class AbstractParamDefHandle
{
public:
    explicit AbstractParamDefHandle (tvrControllableAPI::ParameterDef* parameter);
    virtual ~AbstractParamDefHandle();

    // The pointer stays valid while this handle exists, because the handle holds references to the
    // parameter.
    tvrControllableAPI::ParameterDef* getDefinition() const { return definition; }
    void setConverter (tvrControllableAPI::ValueConverter* converter) { definition->setConverter (converter); }
    void setModifier (tvrControllableAPI::ValueModifier* modifier) { definition->setModifier (modifier); }
    void setDescription (const juce::String& text) { definition->setDescription (text); }
    // Adds the parameter to its controllable.
    void registerWith (tvrControllableLib::BasicControllable& controllable, bool isTransient);

private:
    // definition is a plain pointer that is never reseated. keepDefinition and keepParameter hold
    // counted references to that same parameter.
    tvrControllableAPI::ParameterDef* const definition;
    tvrControllableAPI::ParameterDef::Ptr keepDefinition, keepParameter;
};

class FloatParameterHandle : public AbstractParameterHandle<double, FloatListValueWrapper>
{
public:
    using AbstractParameterHandle::AbstractParameterHandle;
};

class BoolParameterHandle : public AbstractParameterHandle<bool, BoolListValueWrapper>
{
public:
    using AbstractParameterHandle::AbstractParameterHandle;
};

// Inherits both the definition side and the typed side. Each base holds its own reference to the
// same parameter.
class FloatParamDefHandle : public AbstractParamDefHandle, public FloatParameterHandle
{
public:
    explicit FloatParamDefHandle (tvrControllableAPI::ParameterDef* parameter);
    ~FloatParamDefHandle() override;

    // Reads through the current value's getDouble, unlike getDirect, which exposes the stored
    // atomic number.
    double getValue() const override { return current.get(); }
    std::unique_ptr<FloatListValueWrapper> getValueList (int index) const override;
    // Fetches the current value from the parameter on every call rather than going through the
    // current wrapper.
    int setValue (double value) override { return parameter->getValue()->setDouble (value); }

    // The default wrapper carries the default flag, so setting a value through it also sets the
    // current value.
    FloatValueWrapper& getDefault() { return defaultValue; }
    FloatValueWrapper& getCurrent() { return current; }
    FloatValueWrapper& getMaximum() { return maximum; }
    FloatValueWrapper& getMinimum() { return minimum; }
    FloatChoicesWrapper& getChoices() { return choices; }
    // The current value's stored number; null for a list parameter.
    const std::atomic<double>* getDirect() const { return direct; }

private:
    // Declared in the same order as the constructor's initializer list, so each wrapper is built
    // from the matching parameter value.
    FloatValueWrapper defaultValue, current, maximum, minimum;
    FloatChoicesWrapper choices;
    // Stays null when storageOf finds no GenericParameterValue<double> current value, for example
    // on a list parameter.
    std::atomic<double>* direct = nullptr;
};

// The bool handle has no choices wrapper. Its direct storage is an atomic bool.
class BoolParamDefHandle : public AbstractParamDefHandle, public BoolParameterHandle
{
public:
    explicit BoolParamDefHandle (tvrControllableAPI::ParameterDef* parameter);
    ~BoolParamDefHandle() override;

    bool getValue() const override { return current.get(); }
    std::unique_ptr<BoolListValueWrapper> getValueList (int index) const override;
    // Writes through setInt with 1 or 0 rather than setBool.
    int setValue (bool value) override { return parameter->getValue()->setInt (value ? 1 : 0); }

    BoolValueWrapper& getDefault() { return defaultValue; }
    BoolValueWrapper& getCurrent() { return current; }
    BoolValueWrapper& getMaximum() { return maximum; }
    BoolValueWrapper& getMinimum() { return minimum; }
    const std::atomic<bool>* getDirect() const { return direct; }

private:
    BoolValueWrapper defaultValue, current, maximum, minimum;
    std::atomic<bool>* direct = nullptr;
};

} // namespace tvrControllableHandle
