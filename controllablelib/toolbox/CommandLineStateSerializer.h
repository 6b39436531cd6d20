// Writes the registered controllables as one line of "--full.name=value " entries (values
// equal to the default left out; a list's later items follow its first entry as bare values)
// and applies such a line back.
#pragma once

#include "controllablelib/toolbox/ControllableStateSerializer.h"

namespace tvrControllableToolbox
{

class CommandLineStateSerializer : public ControllableStateSerializer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CommandLineStateSerializer>;

    CommandLineStateSerializer() = default;

    // 1 when the file could not be written (it is replaced whole or not at all).
    int writeToFile (const juce::File& file) override;
    int readFromFile (const juce::File& file) override;
    juce::String writeToString() override;
    int readFromString (const juce::String& text) override;
    void clearOutput() override;
    void beginControllable (tvrControllableAPI::Controllable& controllable, const juce::String& prefix) override;
    void writeParameter (tvrControllableAPI::ParameterDef& parameter, const juce::String& fullName) override;

    virtual void appendEntry (const juce::String& name, const juce::String& valueText, bool valueOnly);

private:
    juce::String text;
};

} // namespace tvrControllableToolbox
