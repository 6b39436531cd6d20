/*
 * Picks the screenshot folder from an environment variable or the working directory. Writes a PNG
 * into a temporary file next to the target, then swaps it in.
 */
#include "support/juce/Screenshots.h"

#include <cstdlib>

namespace testsupport
{

juce::File screenshotFolder()
{
    // An empty variable counts as unset.
    if (const char* dir = std::getenv ("CANTOREL_SCREENSHOT_DIR"))
        if (*dir != 0)
            return juce::File (juce::String::fromUTF8 (dir));
    return juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
}

juce::File writeScreenshot (const juce::Image& image, const juce::String& name)
{
    auto folder = screenshotFolder();
    // Succeeds when the folder already exists.
    if (! folder.createDirectory())
        return {};
    auto target = folder.getChildFile (name + ".png");
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return {};
        out.flush();
    }
    return temp.overwriteTargetFileWithTemporary() ? target : juce::File();
}

} // namespace testsupport
