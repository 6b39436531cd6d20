// A ctrl-click (not a drag) on a slider puts its parameter back to the default.
#pragma once

#include "controllablelib/api/ParameterDef.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class SliderResetMouseListener : public juce::MouseListener
{
public:
    explicit SliderResetMouseListener (tvrControllableAPI::ParameterDef* parameter);

    void mouseUp (const juce::MouseEvent& event) override;

private:
    tvrControllableAPI::ParameterDef* parameter;
};

} // namespace tvrControllableToolbox
