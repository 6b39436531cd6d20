// The control side of a binding: reads and stores the bound value as T (double, int for a
// choice index, bool or text) and reaches the host through the parameter's automation handle.
#pragma once

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/toolbox/ParameterValueProvider.h"

#include <memory>
#include <type_traits>

namespace tvrControllableToolbox
{

template <typename T>
class ParameterComponentListener
{
    static_assert (std::is_same_v<T, double> || std::is_same_v<T, int> || std::is_same_v<T, bool>
                       || std::is_same_v<T, juce::String>,
                   "binders read and store double, int (a choice index), bool or text");

public:
    explicit ParameterComponentListener (std::unique_ptr<ParameterValueProvider> providerToUse)
        : provider (std::move (providerToUse))
    {
    }
    virtual ~ParameterComponentListener() = default;

    // Null when the host does not automate the parameter.
    virtual tvrControllableAPI::AutomationHandle::Ptr getAutomationHandle() const
    {
        auto* parameter = getParameter();
        return parameter != nullptr ? parameter->getAutomationHandle() : nullptr;
    }
    virtual bool hasAutomationHandle() const { return getAutomationHandle() != nullptr; }
    virtual tvrControllableAPI::ParameterValue::Ptr getBoundValue() const { return provider->getBoundValue(); }
    virtual tvrControllableAPI::ParameterDef* getParameter() const { return provider->getParameter(); }

    // The bound value as T; the type's zero when there is none.
    virtual T getCurrent()
    {
        auto value = getBoundValue();
        if (value == nullptr)
            return T();
        if constexpr (std::is_same_v<T, double>)
            return value->getDouble();
        else if constexpr (std::is_same_v<T, int>)
            return value->getChoiceIndex();
        else if constexpr (std::is_same_v<T, bool>)
            return value->getBool();
        else
            return value->getText();
    }

    virtual void setCurrent (const T& x)
    {
        auto value = getBoundValue();
        if (value == nullptr)
            return;
        if constexpr (std::is_same_v<T, double>)
            value->setDouble (x);
        else if constexpr (std::is_same_v<T, int>)
        {
            // A choice index: the value becomes that choice.
            if (auto choice = getParameter()->getChoices()->getItem (x))
                value->assign (*choice);
        }
        else if constexpr (std::is_same_v<T, bool>)
            value->setBool (x);
        else
            value->setText (x);
    }

    void setIfDifferent (const T& x)
    {
        auto value = getBoundValue();
        if (value == nullptr)
            return;
        if (value->isUndefined() || getCurrent() != x)
            setCurrent (x);
    }

protected:
    // Hands the bound value to the host in the parameter's own type. Bool is sent only when
    // asked: the choice button and the combo box send numbers only.
    void sendBoundValue (tvrControllableAPI::AutomationHandle& handle, bool includeBool)
    {
        auto value = getBoundValue();
        if (value == nullptr)
            return;
        auto* type = getParameter()->getType();
        if (type->isFloat())
            handle.sendDouble (value->getDouble());
        else if (type->isInt())
            handle.sendInt (value->getInt());
        else if (includeBool && type->isBool())
            handle.sendBool (value->getBool());
    }

private:
    std::unique_ptr<ParameterValueProvider> provider;

    JUCE_DECLARE_NON_COPYABLE (ParameterComponentListener)
};

} // namespace tvrControllableToolbox
