/*
 * Gives the four concrete types their value classes and initial values: false, 0, 0.0 and empty
 * text. Bool parameters also get two choices and fixed limits. The eight type objects are built
 * once in a function-local static, which a namespace-scope reference forces at library load. The
 * start and stop functions add or remove one timer user on each of them, in inOrder() order.
 */
#include "controllablelib/lib/ParameterTypes.h"

#include "controllablelib/lib/BoolParameterValue.h"
#include "controllablelib/lib/FloatParameterValue.h"
#include "controllablelib/lib/IntParameterValue.h"
#include "controllablelib/lib/StringParameterValue.h"

namespace tvrControllableLib
{

using tvrControllableAPI::Parameter;
using tvrControllableAPI::ParameterValue;

tvrControllableAPI::ParameterDef::Ptr ParameterTypeBool::createParameter (const juce::String& name)
{
    // The base builds a ValueHoldingParameter, which has already created its empty choices list
    // and its minimum and maximum through this type, so all three exist here.
    auto parameter = ParameterTypeImpl::createParameter (name);
    // appendBool makes the item through this type's createValue, so each choice is a
    // BoolParameterValue.
    parameter->getChoices()->appendBool (false);
    parameter->getChoices()->appendBool (true);
    parameter->getMinimum()->setBool (false);
    parameter->getMaximum()->setBool (true);
    return parameter;
}

ParameterValue::Ptr ParameterTypeBool::createValue (Parameter* parameter, int kind)
{
    return new BoolParameterValue (parameter, kind);
}

ParameterValue::Ptr ParameterTypeBool::createInitialValue (Parameter* parameter, int kind)
{
    auto value = createValue (parameter, kind);
    // The parameter's constructor then copies this value into its current value.
    value->setBool (false);
    return value;
}

ParameterValue::Ptr ParameterTypeInt::createValue (Parameter* parameter, int kind)
{
    return new IntParameterValue (parameter, kind);
}

ParameterValue::Ptr ParameterTypeInt::createInitialValue (Parameter* parameter, int kind)
{
    auto value = createValue (parameter, kind);
    value->setInt (0);
    return value;
}

ParameterValue::Ptr ParameterTypeFloat::createValue (Parameter* parameter, int kind)
{
    return new FloatParameterValue (parameter, kind);
}

ParameterValue::Ptr ParameterTypeFloat::createInitialValue (Parameter* parameter, int kind)
{
    auto value = createValue (parameter, kind);
    value->setDouble (0.0);
    return value;
}

ParameterValue::Ptr ParameterTypeString::createValue (Parameter* parameter, int kind)
{
    return new StringParameterValue (parameter, kind);
}

ParameterValue::Ptr ParameterTypeString::createInitialValue (Parameter* parameter, int kind)
{
    auto value = createValue (parameter, kind);
    // Empty text, unlike conversion::initialStored, which gives the text "0".
    value->setText (juce::String());
    return value;
}

const ParameterTypeSingletons& parameterTypeSingletons()
{
    // The braces follow the struct's member order: float, string, int, bool, then the four list
    // types. The static is built once, even if several threads call this at the same time.
    static const ParameterTypeSingletons singletons {
        new ParameterTypeFloat (false),  new ParameterTypeString (false), new ParameterTypeInt (false),
        new ParameterTypeBool (false),   new ParameterTypeFloat (true),   new ParameterTypeString (true),
        new ParameterTypeInt (true),     new ParameterTypeBool (true),
    };
    return singletons;
}

namespace
{
// Builds the types while the library loads, before any plug-in instance exists.
[[maybe_unused]] const ParameterTypeSingletons& builtAtLoad = parameterTypeSingletons();
} // namespace

void startParameterTypeTimers()
{
    // Each of the eight types gets one more timer user; a type's timer is only created by its
    // first user.
    for (auto* type : parameterTypeSingletons().inOrder())
        type->acquireTimer();
}

void stopParameterTypeTimers()
{
    // Each call removes one user per type; a type's timer stops only when its count returns to
    // zero.
    for (auto* type : parameterTypeSingletons().inOrder())
        type->releaseTimer();
}

} // namespace tvrControllableLib
