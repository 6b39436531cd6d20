// Writes the registered controllables as a "state" element (one "c" per controllable, one "p"
// per parameter, one "v" per list item) and applies such an element back.
#pragma once

#include "controllablelib/toolbox/ControllableStateSerializer.h"

#include <memory>

namespace tvrControllableToolbox
{

class XmlStateSerializer : public ControllableStateSerializer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XmlStateSerializer>;

    XmlStateSerializer();
    ~XmlStateSerializer() override;

    // 1 when the file could not be written.
    int writeToFile (const juce::File& file) override;
    int readFromFile (const juce::File& file) override;
    juce::String writeToString() override;
    int readFromString (const juce::String& text) override;
    void clearOutput() override;
    void beginControllable (tvrControllableAPI::Controllable& controllable, const juce::String& prefix) override;
    void writeParameter (tvrControllableAPI::ParameterDef& parameter, const juce::String& fullName) override;

    // Writes all and returns a copy of the root, which the caller owns.
    virtual std::unique_ptr<juce::XmlElement> createStateXml();
    // Takes a copy of the element as the new root (any tag) and applies it. 0.
    virtual int restoreFromXml (const juce::XmlElement& element);
    // 1, changing nothing, when the document has no root element; 0 after applying it.
    virtual int restoreFromDocument (juce::XmlDocument& document);
    // Applies the root to the live parameters; each changed parameter announces once, at the end.
    virtual int applyState();
    virtual void writeListItem (juce::XmlElement& parameterElement, tvrControllableAPI::ParameterValue& value);

    const juce::XmlElement& getRoot() const { return *root; }

private:
    juce::String documentText() const;
    // 1, changing nothing, for a null element; else the element becomes the root and is applied.
    int restoreParsed (std::unique_ptr<juce::XmlElement> element);

    std::unique_ptr<juce::XmlElement> root;
    juce::XmlElement* current = nullptr;
};

} // namespace tvrControllableToolbox
