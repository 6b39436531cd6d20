#include "controllablelib/toolbox/ParameterChoiceButtonListener.h"

namespace tvrControllableToolbox
{

ParameterChoiceButtonListener::ParameterChoiceButtonListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterComponentListener<juce::String> (std::move (provider))
{
}

void ParameterChoiceButtonListener::buttonClicked (juce::Button*)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    auto* choices = getParameter()->getChoices();
    const int count = choices->size();
    if (count == 0)
        return;
    const int index = value->getChoiceIndex();
    const int next = index < 0 ? 0 : (index + 1) % count;
    setIfDifferent (choices->getItem (next)->getText());

    // Stored here as well, so the control follows at once; the host hears the result.
    if (auto handle = getAutomationHandle())
        sendBoundValue (*handle, false);
}

} // namespace tvrControllableToolbox
