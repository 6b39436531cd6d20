/*
 * Builds the typed handles on a parameter. Each constructor wraps the parameter's default,
 * current, maximum and minimum values, and only the default wrapper gets the default flag, so
 * setting it also resets the current value. The float handle also wraps the choices. Both handles
 * look up the current value's atomic storage for direct reads.
 */
#include "controllablelib/handle/ParameterHandles.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/BasicControllable.h"

namespace tvrControllableHandle
{

namespace
{
// Gives null for list parameters and for any current value that is not a GenericParameterValue of
// exactly T.
template <typename T>
std::atomic<T>* storageOf (tvrControllableAPI::ParameterDef& parameter)
{
    if (parameter.getType()->isList())
        return nullptr;
    auto* value = dynamic_cast<tvrControllableLib::GenericParameterValue<T>*> (parameter.getValue());
    return value != nullptr ? value->getStorage() : nullptr;
}
} // namespace

// All three members point at the same parameter. definition is the plain pointer used for calls,
// and the two Ptr members keep the parameter alive for as long as the handle exists.
AbstractParamDefHandle::AbstractParamDefHandle (tvrControllableAPI::ParameterDef* parameter)
    : definition (parameter), keepDefinition (parameter), keepParameter (parameter)
{
}

AbstractParamDefHandle::~AbstractParamDefHandle() = default;

// Passes the raw definition and the transient flag to the controllable's addParameter.
void AbstractParamDefHandle::registerWith (tvrControllableLib::BasicControllable& controllable, bool isTransient)
{
    controllable.addParameter (definition, isTransient);
}

FloatParamDefHandle::FloatParamDefHandle (tvrControllableAPI::ParameterDef* p)
    : AbstractParamDefHandle (p), FloatParameterHandle (p), defaultValue (p->getDefaultValue(), true),
      current (p->getValue(), false), maximum (p->getMaximum(), false), minimum (p->getMinimum(), false),
      choices (p->getChoices()), direct (storageOf<double> (*p))
{
}

FloatParamDefHandle::~FloatParamDefHandle() = default;

// Each call makes a new wrapper over the parameter's value list. The index is not checked here;
// reading a missing item gives 0.
std::unique_ptr<FloatListValueWrapper> FloatParamDefHandle::getValueList (int index) const
{
    return std::make_unique<FloatListValueWrapper> (parameter->getValueList(), index);
}

BoolParamDefHandle::BoolParamDefHandle (tvrControllableAPI::ParameterDef* p)
    : AbstractParamDefHandle (p), BoolParameterHandle (p), defaultValue (p->getDefaultValue(), true),
      current (p->getValue(), false), maximum (p->getMaximum(), false), minimum (p->getMinimum(), false),
      direct (storageOf<bool> (*p))
{
}

BoolParamDefHandle::~BoolParamDefHandle() = default;

std::unique_ptr<BoolListValueWrapper> BoolParamDefHandle::getValueList (int index) const
{
    return std::make_unique<BoolListValueWrapper> (parameter->getValueList(), index);
}

} // namespace tvrControllableHandle
