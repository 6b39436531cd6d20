// Lies over the whole piano roll: the sung pitch of the active voice's notes as a line through
// their pitch marks, and the start and end of every visible voice's region.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchDisplay;

class CtvrJPitchCurveComponent : public juce::Component
{
public:
    explicit CtvrJPitchCurveComponent (CtvrJPitchDisplay* owner);
    ~CtvrJPitchCurveComponent() override = default;

    void paint (juce::Graphics&) override;

    // The curve for a clip area, before its corners are rounded; the region lines go to g when
    // one is given.
    juce::Path createCurve (juce::Rectangle<int> clip, juce::Graphics* g);

private:
    CtvrJPitchDisplay* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJPitchCurveComponent)
};
