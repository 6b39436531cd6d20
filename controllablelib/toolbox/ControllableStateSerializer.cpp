/*
 * Implements the serializer's shared parts: registering controllables, resolving full names back
 * to parameters, feeding every stored parameter to the subclass's output hooks, and converting
 * values to and from text. The controllables and prefixes arrays are filled together by
 * addControllable, so index i of one always belongs to index i of the other. writeAll calls
 * clearOutput once, then beginControllable per controllable and writeParameter per non-transient
 * parameter, in registration order.
 */
#include "controllablelib/toolbox/ControllableStateSerializer.h"

#include "controllablelib/api/ParameterType.h"

#include <cmath>

namespace tvrControllableToolbox
{

void ControllableStateSerializer::addControllable (tvrControllableAPI::Controllable* controllable, const juce::String& prefix)
{
    controllables.add (controllable);
    prefixes.add (prefix);
}

// Controllables are tried in registration order and the first match wins; an empty prefix means
// the full name is the parameter's own name. Example: prefix "synth" and full name "synth.cutoff"
// look up "cutoff". Null when no controllable has it.
tvrControllableAPI::ParameterDef::Ptr ControllableStateSerializer::findParameter (const juce::String& fullName) const
{
    for (int i = 0; i < controllables.size(); ++i)
    {
        const auto& prefix = prefixes[i];
        auto* controllable = controllables.getObjectPointerUnchecked (i);
        if (prefix.isEmpty())
        {
            if (auto parameter = controllable->getParameter (fullName))
                return parameter;
            continue;
        }
        if (! fullName.startsWith (prefix))
            continue;
        // The name follows the prefix and its separator; a parameter name that happens to
        // contain the prefix again must not move the split.
        if (auto parameter = controllable->getParameter (fullName.substring (prefix.length() + 1)))
            return parameter;
    }
    return nullptr;
}

void ControllableStateSerializer::writeAll()
{
    clearOutput();
    for (int i = 0; i < controllables.size(); ++i)
    {
        auto* controllable = controllables.getObjectPointerUnchecked (i);
        const auto& prefix = prefixes[i];
        beginControllable (*controllable, prefix);
        for (auto* parameter : controllable->getParameters())
        {
            if (parameter->isTransient())
                continue;
            // Full names are joined the same way findParameter splits them, so what is written can
            // be found again.
            writeParameter (*parameter, prefix.isEmpty() ? parameter->getName() : prefix + "." + parameter->getName());
        }
    }
}

juce::String ControllableStateSerializer::valueToText (tvrControllableAPI::ParameterValue& value)
{
    if (value.isUndefined())
        return {};
    auto* type = value.getParameter()->getType();
    if (type->isBool())
        return value.getBool() ? "true" : "false";
    if (type->isInt())
        return juce::String (value.getInt());
    if (type->isFloat())
        return juce::String (value.getDouble(), 10);
    return value.getText();
}

int ControllableStateSerializer::setValueFromText (tvrControllableAPI::ParameterValue& value, const juce::String& text)
{
    auto* type = value.getParameter()->getType();
    // The int is the setter's status. For a bool, any text but exactly "true" (such as "True" or
    // "1") stores false.
    if (type->isBool())
        return value.setBool (text == "true");
    if (type->isInt())
        return value.setInt (text.getIntValue());
    if (type->isFloat())
    {
        // The framework reads "nan" and "inf" too: a value that is no finite number is refused,
        // the parameter keeps what it holds.
        const double number = text.getDoubleValue();
        if (! std::isfinite (number))
            return 1;
        return value.setDouble (number);
    }
    return value.setText (text);
}

} // namespace tvrControllableToolbox
