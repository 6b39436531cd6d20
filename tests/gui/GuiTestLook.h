// The look the timeline-widget tests set explicitly: the product look, so layouts use its
// scroll-bar thickness and drawing whatever the default look is.
#pragma once

#include "editor/CtvrJCantorelLookandFeel.h"

namespace guitest
{
using WidgetTestLook = CtvrJCantorelLookandFeel;
} // namespace guitest
