// The control that stands for one host parameter of the processor: the processor and the
// parameter's index. Its names are the parameter's name.
#pragma once

#include "hosts/rtas/JucePlugInProcess.h"
#include "platform/rtas/CPluginControl.h"

class JucePlugInProcess::JucePluginControl : public CPluginControl
{
public:
    JucePluginControl (tvrControllableToolbox::AutomatedAudioProcessor& processor, int parameterIndex);

    std::string GetNames() const override;

    tvrControllableToolbox::AutomatedAudioProcessor& getProcessor() const { return processor; }
    int getParameterIndex() const { return index; }

private:
    tvrControllableToolbox::AutomatedAudioProcessor& processor;
    const int index;
};
