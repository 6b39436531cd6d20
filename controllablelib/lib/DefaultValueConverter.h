// The conversions every parameter type starts with.
#pragma once

#include "controllablelib/api/ValueConverter.h"

namespace tvrControllableLib
{

class DefaultValueConverter : public tvrControllableAPI::ValueConverter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DefaultValueConverter>;

    explicit DefaultValueConverter (const juce::String& undefinedText = {});

    int boolFromInt (int source, bool& target) const override;
    int boolFromDouble (double source, bool& target) const override;
    int boolFromText (const juce::String& source, bool& target) const override;
    int intFromBool (bool source, int& target) const override;
    int intFromDouble (double source, int& target) const override;
    int intFromText (const juce::String& source, int& target) const override;
    int doubleFromBool (bool source, double& target) const override;
    int doubleFromInt (int source, double& target) const override;
    int doubleFromText (const juce::String& source, double& target) const override;
    int textFromBool (bool source, juce::String& target) const override;
    int textFromInt (int source, juce::String& target) const override;
    int textFromDouble (double source, juce::String& target) const override;
    juce::String getUndefinedText() const override;

protected:
    // Text typed by a user may spell "nan" or "inf", which the framework's parser accepts;
    // such text is refused (status 1) so that no value turns non-finite from text.
    static int readFiniteDouble (const juce::String& text, double& target);

private:
    juce::String undefinedText;
};

} // namespace tvrControllableLib
