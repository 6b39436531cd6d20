// Pan texts: "C" near the centre, otherwise the percentage with "L" or "R" ("66L", "100R").
// Typed text reads back the same way; only a capital "L" marks the left side.
#pragma once

#include "controllablelib/lib/DefaultValueConverter.h"

class PanValueConverter : public tvrControllableLib::DefaultValueConverter
{
public:
    int doubleFromText (const juce::String& source, double& target) const override;
    int textFromDouble (double source, juce::String& target) const override;
};
