// Children named prefix + decimal index, by index. A stored count is never trusted beyond the
// children present: the result holds at most the highest index present + 1 entries (and never
// more than the count); a missing child below that is null.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

inline std::vector<const juce::XmlElement*> indexedChildren (const juce::XmlElement& element, const juce::String& prefix,
                                                             int storedCount)
{
    auto indexOf = [&prefix] (const juce::XmlElement& child)
    {
        const auto& tag = child.getTagName();
        if (! tag.startsWith (prefix))
            return -1;
        const auto digits = tag.substring (prefix.length());
        if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
            return -1;
        return digits.getIntValue();
    };

    int highest = -1;
    for (auto* child : element.getChildIterator())
    {
        const int index = indexOf (*child);
        if (index >= 0 && index < storedCount)
            highest = juce::jmax (highest, index);
    }

    std::vector<const juce::XmlElement*> children ((size_t) (highest + 1), nullptr);
    for (auto* child : element.getChildIterator())
    {
        const int index = indexOf (*child);
        if (index >= 0 && index <= highest && children[(size_t) index] == nullptr)
            children[(size_t) index] = child;
    }
    return children;
}
