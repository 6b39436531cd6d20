// A modifier whose every mapping is the identity; the base of the scaled modifiers.
#pragma once

#include "controllablelib/api/ParameterValue.h"
#include "controllablelib/api/ValueModifier.h"

namespace tvrControllableLib
{

// Every conversion copies its input to its output unchanged and returns 0, so a value reads and
// writes the same through this modifier; a subclass overrides only the mappings it changes.
class ValueModifierImpl : public tvrControllableAPI::ValueModifier
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueModifierImpl>;
    using Value = tvrControllableAPI::ParameterValue;

    int boolToShown (const Value&, bool stored, bool& shown) const override { shown = stored; return 0; }
    int intToShown (const Value&, int stored, int& shown) const override { shown = stored; return 0; }
    int textToShown (const Value&, const juce::String& stored, juce::String& shown) const override { shown = stored; return 0; }
    int doubleToShown (const Value&, double stored, double& shown) const override { shown = stored; return 0; }

    int boolToStored (const Value&, bool shown, bool& stored) const override { stored = shown; return 0; }
    int intToStored (const Value&, int shown, int& stored) const override { stored = shown; return 0; }
    int textToStored (const Value&, const juce::String& shown, juce::String& stored) const override { stored = shown; return 0; }
    int doubleToStored (const Value&, double shown, double& stored) const override { stored = shown; return 0; }

    // The minimum and maximum values go through appliesToLimits, which a subclass can override to
    // leave a range's limits unconverted; every other kind of value is always converted.
    bool appliesTo (const Value& value) const override
    {
        const int kind = value.getKind();
        if (kind == Value::kindMinimum || kind == Value::kindMaximum)
            return appliesToLimits();
        return true;
    }

    bool appliesToLimits() const override { return true; }
};

} // namespace tvrControllableLib
