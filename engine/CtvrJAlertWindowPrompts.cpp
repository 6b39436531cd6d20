/*
 * Shows questions and file choices with the framework's asynchronous alert window and file
 * chooser, optionally tied to a parent component. Results never come back from ask or chooseFile
 * themselves; they reach the caller's callback later, with the framework's button result turned
 * into a zero-based index.
 */
#include "engine/CtvrJAlertWindowPrompts.h"

CtvrJAlertWindowPrompts::CtvrJAlertWindowPrompts (std::function<juce::Component*()> parentOf)
    : parent (std::move (parentOf))
{
}

CtvrJAlertWindowPrompts::~CtvrJAlertWindowPrompts() = default;

// With 3 buttons, results 1 and 2 map to 0 and 1, while 0 or any out-of-range result maps to 2,
// the last button. With a single button the result is always 0.
int CtvrJAlertWindowPrompts::buttonIndexOf (int result, int numButtons)
{
    if (numButtons <= 1)
        return 0;
    return result <= 0 || result >= numButtons ? numButtons - 1 : result - 1;
}

void CtvrJAlertWindowPrompts::ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                                   const juce::StringArray& buttons, std::function<void (int)> answer)
{
    auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (title).withMessage (text);
    // Without buttons a single OK button is added, and numButtons is counted as 1 so the mapping
    // matches it.
    if (buttons.isEmpty())
        options = options.withButton (TRANS ("OK"));
    for (const auto& b : buttons)
        options = options.withButton (b);
    if (parent)
        options = options.withAssociatedComponent (parent());

    const int numButtons = juce::jmax (1, buttons.size());
    juce::AlertWindow::showAsync (options, [answer, numButtons] (int result) {
        if (answer)
            answer (buttonIndexOf (result, numButtons));
    });
}

void CtvrJAlertWindowPrompts::chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& filter,
                                          std::function<void (const juce::File&)> chosen)
{
    // The chooser is kept as a member because the async launch needs it to outlive this call; a
    // new call replaces it and destroys the previous one.
    chooser = std::make_unique<juce::FileChooser> (title, startFolder, filter, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chosen] (const juce::FileChooser& fc) {
                              if (chosen)
                                  chosen (fc.getResult());
                          });
}
