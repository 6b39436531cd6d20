// The shortcut values of the three number types.
#pragma once

#include "controllablelib/lib/ForwardingParameterValues.h"
#include "controllablelib/lib/GenericShortcutValue.h"

namespace tvrControllableLib
{

// Each shortcut class only chooses the forwarding and plain value classes for bindChain; here they
// are the double ones.
class FloatShortcutValue : public GenericShortcutValue<double>
{
public:
    void bind (tvrControllableAPI::ParameterValue* value) override
    {
        bindChain<ForwardingFloatParameterValue, FloatParameterValue> (value);
    }
};

class IntShortcutValue : public GenericShortcutValue<int>
{
public:
    void bind (tvrControllableAPI::ParameterValue* value) override
    {
        bindChain<ForwardingIntParameterValue, IntParameterValue> (value);
    }
};

class BoolShortcutValue : public GenericShortcutValue<bool>
{
public:
    BoolShortcutValue() = default;
    // Binds and then refreshes, so the shortcut reflects the bound value at once. The other two
    // classes have only an implicit default constructor, so their callers must bind and refresh
    // themselves.
    explicit BoolShortcutValue (tvrControllableAPI::ParameterValue* value)
    {
        bind (value);
        refresh();
    }

    void bind (tvrControllableAPI::ParameterValue* value) override
    {
        bindChain<ForwardingBoolParameterValue, BoolParameterValue> (value);
    }
};

} // namespace tvrControllableLib
