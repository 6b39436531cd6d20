/*
 * Answers the host's name query for one parameter by asking the processor it was built with, at
 * its fixed index.
 */
#include "hosts/rtas/JucePluginControl.h"

JucePlugInProcess::JucePluginControl::JucePluginControl (tvrControllableToolbox::AutomatedAudioProcessor& owner,
                                                         int parameterIndex)
    : processor (owner), index (parameterIndex)
{
}

std::string JucePlugInProcess::JucePluginControl::GetNames() const
{
    return processor.getAutomatedParameterName (index).toStdString();
}
