/*
 * Stores a combo box's pick: a listed item becomes that choice, anything else is stored as the
 * box's text through the converter. The result is stored locally first and then, when automated,
 * sent to the host as a number.
 */
#include "controllablelib/toolbox/ParameterComboBoxListener.h"

namespace tvrControllableToolbox
{

ParameterComboBoxListener::ParameterComboBoxListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterComponentListener<int> (std::move (provider))
{
}

void ParameterComboBoxListener::comboBoxChanged (juce::ComboBox* box)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    // 0 when the text is none of the items.
    const int index = box->getSelectedId() - 1;
    // Typed text gives ID 0, so index -1, and takes the free-text path.
    if (index >= 0 && index < getParameter()->getChoices()->size())
    {
        setIfDifferent (index);
        const int shown = value->getChoiceIndex();
        if (shown >= 0)
            box->setSelectedId (shown + 1, juce::dontSendNotification);
    }
    else
    {
        value->setText (box->getText());
    }

    // Bools are not sent from here.
    if (auto handle = getAutomationHandle())
        sendBoundValue (*handle, false);
}

} // namespace tvrControllableToolbox
