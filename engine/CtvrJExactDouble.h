// A double attribute read back exactly as the framework's writer wrote it. The framework's own
// reader keeps only 18 digits after the point, leading zeros included, so a value below 0.1
// written with all its digits came back as a different number and a saved document changed on
// its next save.
#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <string>
#include <system_error>

inline double readExactDouble (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const std::string text = element.getStringAttribute (name).trimStart().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end != text.data())
        return value;
    // Signs, overflow and text that is no number read as they always did.
    return element.getDoubleAttribute (name, fallback);
}
