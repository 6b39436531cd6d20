// Writes images as PNG files for review: into $CANTOREL_SCREENSHOT_DIR when set, otherwise
// into "screenshots" under the working directory (the test's build folder under ctest).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

juce::File screenshotFolder();

// Writes <folder>/<name>.png whole (temporary file, then rename); returns the file, or a
// default File when writing failed.
juce::File writeScreenshot (const juce::Image& image, const juce::String& name);

} // namespace testsupport
