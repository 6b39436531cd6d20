// The look the timeline-widget tests set explicitly: JUCE's V3 look with the product's
// scroll-bar thickness, so layouts do not depend on whatever the default look is.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace guitest
{
struct WidgetTestLook : juce::LookAndFeel_V3
{
    int getDefaultScrollbarWidth() override { return 19; }
};
} // namespace guitest
