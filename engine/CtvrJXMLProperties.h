// The two operations of every object saved in the project document. Callers pass flag 1.
#pragma once

#include <juce_core/juce_core.h>

class CtvrJXMLProperties
{
public:
    // Returns a new element with the given tag; the caller owns it.
    virtual juce::XmlElement* createXml (const juce::String& tagName, int flag) = 0;

    // Reads an element of the form createXml writes; 1 for success.
    virtual int restoreFromXml (const juce::XmlElement* element, int flag) = 0;

protected:
    // Objects are never deleted through this interface.
    ~CtvrJXMLProperties() = default;
};
