/*
 * Fills a combo box with the parameter's choices and selects the item that matches the value, or
 * shows the value as free text when no item matches.
 */
#include "controllablelib/toolbox/ComboBoxChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

ComboBoxChangeListener::ComboBoxChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::ComboBox* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void ComboBoxChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    const int index = value.getChoiceIndex();
    // Item IDs are the index plus 1 because a combo box reserves ID 0 for no selection; index 2
    // selects ID 3.
    if (index >= 0)
        control->setSelectedId (index + 1, juce::dontSendNotification);
    else
        control->setText (value.getText(), juce::dontSendNotification);
}

void ComboBoxChangeListener::updateChoices (tvrControllableAPI::ParameterValueList& choices)
{
    // The box is rebuilt from empty each time, so items of an earlier choice list never stay.
    control->clear (juce::dontSendNotification);
    for (int i = 0; i < choices.size(); ++i)
    {
        // The box takes no item without text; the IDs of the others stay their choice index + 1.
        const auto text = choices.getItem (i)->getText();
        if (text.isNotEmpty())
            control->addItem (text, i + 1);
    }
}

} // namespace tvrControllableToolbox
