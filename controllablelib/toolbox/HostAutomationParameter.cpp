/*
 * Answers the host's questions about one automated parameter by forwarding them to the owning
 * processor at a fixed host index. Text conversion for values other than the current one goes
 * through the automation handle's parameter, its converter and, for numbers, the handle's
 * normalizer, which maps between the parameter's minimum-maximum range and 0..1.
 */
#include "controllablelib/toolbox/HostAutomationParameter.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/BasicAutomationHandle.h"
#include "controllablelib/toolbox/AutomatedAudioProcessor.h"

#include <cmath>

namespace tvrControllableToolbox
{

HostAutomationParameter::HostAutomationParameter (AutomatedAudioProcessor& ownerToUse, int index)
    : owner (ownerToUse), hostIndex (index)
{
}

float HostAutomationParameter::getValue() const
{
    return owner.getAutomatedParameterValue (hostIndex);
}

void HostAutomationParameter::setValue (float newValue)
{
    owner.setAutomatedParameterFromHost (hostIndex, newValue);
}

float HostAutomationParameter::getDefaultValue() const
{
    return owner.getAutomatedParameterDefault (hostIndex);
}

juce::String HostAutomationParameter::getName (int maximumStringLength) const
{
    // A negative length limit is treated as zero, giving the empty name.
    return owner.getAutomatedParameterName (hostIndex).substring (0, juce::jmax (0, maximumStringLength));
}

juce::String HostAutomationParameter::getText (float normalisedValue, int maximumStringLength) const
{
    const int limit = juce::jmax (0, maximumStringLength);
    // Only a float exactly equal to the live value takes the processor's own text.
    if (normalisedValue == getValue())
        return owner.getAutomatedParameterText (hostIndex).substring (0, limit);

    // Only a BasicAutomationHandle gives a normalizer; any other handle, or a NaN input, gives the
    // empty text.
    auto* handle = dynamic_cast<tvrControllableLib::BasicAutomationHandle*> (owner.getAutomationHandle (hostIndex));
    if (handle == nullptr || std::isnan (normalisedValue))
        return {};
    auto parameter = handle->getParameter();
    auto* type = parameter->getType();
    auto* converter = parameter->getConverter();
    // Inputs outside 0..1 are clamped, e.g. 1.3 is shown as 1.0.
    const float n = juce::jlimit (0.0f, 1.0f, normalisedValue);
    juce::String text;
    // Exactly 0.5 counts as false.
    if (type->isBool())
        converter->textFromBool (n > 0.5f, text);
    else if (type->isFloat() || type->isInt())
    {
        const double value = handle->getNormalizer().fromNormalized (n, parameter->getMinimum()->getDouble(),
                                                                     parameter->getMaximum()->getDouble());
        if (type->isInt())
            converter->textFromInt ((int) std::nearbyint (value), text);
        else
        {
            converter->textFromDouble (value, text);
            // Long decimal text is cut to 8 characters, e.g. "123.456789" becomes "123.4567"; text
            // without a point is kept whole.
            if (text.length() > 8 && text.containsChar ('.'))
                text = text.substring (0, 8);
        }
    }
    return text.substring (0, limit);
}

float HostAutomationParameter::getValueForText (const juce::String& text) const
{
    // With no handle every text maps to 0.
    auto* handle = owner.getAutomationHandle (hostIndex);
    if (handle == nullptr)
        return 0.0f;
    auto parameter = handle->getParameter();
    auto* type = parameter->getType();
    auto* converter = parameter->getConverter();
    if (type->isBool())
    {
        bool value = false;
        // 1 only when the converter succeeds (returns 0) and reads true; a failed parse gives 0.
        return converter->boolFromText (text, value) == 0 && value ? 1.0f : 0.0f;
    }
    if (! type->isFloat() && ! type->isInt())
        return 0.0f;
    double value = 0.0;
    // Text the converter rejects keeps the current position instead of jumping to 0.
    if (converter->doubleFromText (text, value) != 0)
        return getValue();
    auto* base = dynamic_cast<tvrControllableLib::BasicAutomationHandle*> (handle);
    if (base == nullptr)
        return getValue();
    const float n = base->getNormalizer().toNormalized (value, parameter->getMinimum()->getDouble(),
                                                        parameter->getMaximum()->getDouble());
    // A NaN from the normalizer also keeps the current position; anything else is clamped into
    // 0..1.
    return std::isnan (n) ? getValue() : juce::jlimit (0.0f, 1.0f, n);
}

} // namespace tvrControllableToolbox
