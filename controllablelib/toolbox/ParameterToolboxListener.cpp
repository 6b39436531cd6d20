/*
 * Narrows parameter change announcements to the bound parameter and passes its choices, limits and
 * value to overridable hooks that update the control. The owned provider supplies both the
 * parameter to match and the value to show. The range and choice hooks do nothing by default, so a
 * subclass overrides only what its control can display.
 */
#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

ParameterToolboxListener::ParameterToolboxListener (std::unique_ptr<ParameterValueProvider> providerToUse,
                                                    juce::Component* controlToUse)
    : provider (std::move (providerToUse)), control (controlToUse)
{
}

ParameterToolboxListener::~ParameterToolboxListener() = default;

void ParameterToolboxListener::parameterChanged (tvrControllableAPI::Parameter::Ptr changed)
{
    // Null for an index beyond the value list; choices and range are still applied then, and only
    // the value step is skipped.
    auto value = provider->getBoundValue();
    auto* parameter = provider->getParameter();
    // Announcements for any other parameter are ignored, and so is every announcement when the
    // provider has no parameter.
    if (parameter == nullptr || changed.get() != static_cast<tvrControllableAPI::Parameter*> (parameter))
        return;

    if (auto* choices = parameter->getChoices(); choices != nullptr && choices->size() > 0)
        updateChoices (*choices);
    auto* minimum = parameter->getMinimum();
    auto* maximum = parameter->getMaximum();
    if (minimum != nullptr && maximum != nullptr && ! minimum->isUndefined() && ! maximum->isUndefined())
        updateRange (*minimum, *maximum);
    if (value != nullptr && ! value->isUndefined())
        updateValue (*value);
}

void ParameterToolboxListener::updateRange (tvrControllableAPI::ParameterValue&, tvrControllableAPI::ParameterValue&) {}

void ParameterToolboxListener::updateChoices (tvrControllableAPI::ParameterValueList&) {}

} // namespace tvrControllableToolbox
