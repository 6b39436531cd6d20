/*
 * Resolves a binding to the parameter's current value or to one item of its value list, looking it
 * up again on each call.
 */
#include "controllablelib/toolbox/ParameterValueProvider.h"

namespace tvrControllableToolbox
{

// Any negative index is stored as -1 and marks a whole-value binding.
ParameterValueProvider::ParameterValueProvider (tvrControllableAPI::ParameterDef* parameterToUse, int indexToUse)
    : parameter (parameterToUse), wholeValue (indexToUse < 0), index (indexToUse < 0 ? -1 : indexToUse)
{
}

tvrControllableAPI::ParameterValue::Ptr ParameterValueProvider::getBoundValue() const
{
    if (parameter == nullptr)
        return nullptr;
    if (wholeValue)
        return parameter->getValue();
    auto* list = parameter->getValueList();
    if (list == nullptr || index >= list->size())
        return nullptr;
    return list->getItem (index);
}

} // namespace tvrControllableToolbox
