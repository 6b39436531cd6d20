// The listener side of a value that follows a value of another parameter.
#pragma once

#include "controllablelib/api/Parameter.h"

#include <cmath>
#include <type_traits>

namespace tvrControllableLib
{

template <typename T>
class AbstractForwardingParameterValue : public tvrControllableAPI::ParameterChangeListener
{
public:
    // The target's parameter announced a change: follow it, and tell our own listeners.
    void parameterChanged (tvrControllableAPI::Parameter::Ptr changed) override
    {
        if (changed.get() != target->getParameter())
            return;
        if (syncFromTarget() || modifierSkipsLimits())
            getLocalParameter()->sendChange (false);
    }

    // Copies the target's value into the local stored value; true when that changed it.
    virtual bool syncFromTarget()
    {
        if (target->isUndefined())
        {
            setLocalUndefined();
            return false;
        }
        const T value = getTargetValue();
        if (sameValue (value, getLocalStoredValue()))
            return false;
        setLocalStoredValue (value);
        return true;
    }

    virtual T getLocalStoredValue() const = 0;
    virtual void setLocalStoredValue (T value) = 0;
    virtual void setLocalUndefined() = 0;
    virtual tvrControllableAPI::Parameter* getLocalParameter() const = 0;
    virtual T getTargetValue() const = 0;
    virtual int setTargetValue (T value) = 0;

    bool modifierSkipsLimits() const
    {
        auto* modifier = getLocalParameter()->getModifier();
        return modifier != nullptr && ! modifier->appliesToLimits();
    }

    tvrControllableAPI::ParameterValue* getTarget() const { return target.get(); }

protected:
    // Two NaNs are the same here: a NaN the target holds would otherwise count as a change at
    // every read, and since the local store announces it and a listener reads the value again,
    // the announcements would never end.
    static bool sameValue (const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (std::isnan (a) && std::isnan (b));
        else
            return a == b;
    }

    explicit AbstractForwardingParameterValue (tvrControllableAPI::ParameterValue* targetToUse)
        : target (targetToUse), targetParameter (targetToUse->getParameter())
    {
        targetParameter->addListener (this, false);
    }

    ~AbstractForwardingParameterValue() override
    {
        // The target's parameter may outlive us: it must never call a destroyed listener.
        targetParameter->removeListener (this, false);
    }

    tvrControllableAPI::ParameterValue::Ptr target;

private:
    // The target value points back to its parameter without a reference; holding one here
    // keeps that parameter alive as long as anything forwards to it.
    tvrControllableAPI::Parameter::Ptr targetParameter;
};

} // namespace tvrControllableLib
