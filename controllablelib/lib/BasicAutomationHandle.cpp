/*
 * Connects a parameter to one host parameter slot of a processor. User-side sends turn values into
 * numbers from 0 to 1 through the normalizer and pass them to the host parameter at the handle's
 * index, and beginGesture and endGesture bracket them. The host answers through setFromHost, which
 * maps the number back and writes it straight into the stored value through a shortcut, then
 * announces it only when it changed. Host reads come through the same shortcuts. Every host call
 * is skipped when there is no processor or no host parameter at the index.
 */
#include "controllablelib/lib/BasicAutomationHandle.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/AutomationNormalizers.h"
#include "controllablelib/toolbox/AutomatedAudioProcessor.h"

#include <cmath>
#include <limits>

namespace tvrControllableLib
{

BasicAutomationHandle::BasicAutomationHandle (tvrControllableToolbox::AutomatedAudioProcessor* processorToUse, int index,
                                              const juce::String& name, tvrControllableAPI::ParameterDef* parameterToUse,
                                              tvrControllableAPI::AutomationNormalizer* normalizerToUse)
    : parameter (parameterToUse), normalizer (normalizerToUse), hostIndex (index),
      hostName (name.isEmpty() ? parameterToUse->getName() : name), processor (processorToUse)
{
    // Only the shortcut matching the type is bound to the current value object. Text parameters
    // bind none, so host writes to them are ignored and their reads give 0.
    auto* type = parameter->getType();
    if (type->isFloat())
    {
        doubleShortcut.bind (parameter->getValue());
        doubleShortcut.refresh();
    }
    else if (type->isInt())
    {
        intShortcut.bind (parameter->getValue());
        intShortcut.refresh();
    }
    else if (type->isBool())
        boolShortcut.rebind (parameter->getValue());

    // With no normalizer given, bools map directly, parameters without choices map linearly with
    // no dead zone, and the rest map by choice position.
    if (normalizer == nullptr)
    {
        if (type->isBool())
            normalizer = std::make_unique<BoolAutomationNormalizer>();
        else if (parameter->getChoices()->size() == 0)
            normalizer = std::make_unique<LinearAutomationNormalizer> (0.0f);
        else
            normalizer = std::make_unique<ChoiceAutomationNormalizer> (parameter.get());
    }
}

// The normalizer may point at the parameter: it goes first.
BasicAutomationHandle::~BasicAutomationHandle()
{
    normalizer.reset();
}

void BasicAutomationHandle::beginGesture()
{
    if (auto* hostParameter = processor != nullptr ? processor->getHostParameter (hostIndex) : nullptr)
        hostParameter->beginChangeGesture();
}

void BasicAutomationHandle::endGesture()
{
    if (auto* hostParameter = processor != nullptr ? processor->getHostParameter (hostIndex) : nullptr)
        hostParameter->endChangeGesture();
}

void BasicAutomationHandle::sendNormalized (float normalized)
{
    // NaN would pass through jlimit unchanged, so it is dropped here.
    if (std::isnan (normalized))
        return;
    // The host takes the value and sets the parameter back through setFromHost.
    if (auto* hostParameter = processor != nullptr ? processor->getHostParameter (hostIndex) : nullptr)
        hostParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalized));
}

void BasicAutomationHandle::sendBool (bool value)
{
    sendNormalized (value ? 1.0f : 0.0f);
}

void BasicAutomationHandle::sendInt (int value)
{
    // The int range is passed as doubles so one normalizer serves both types; for example, 3 on a
    // linear 0 to 10 sends 0.3.
    sendNormalized (normalizer->toNormalized ((double) value, (double) parameter->getMinimum()->getInt(),
                                              (double) parameter->getMaximum()->getInt()));
}

void BasicAutomationHandle::sendDouble (double value)
{
    // A double for an int parameter goes through sendInt, so 7.9 on 0 to 10 is truncated to 7 and
    // sent as 0.7. Infinities and NaN have no int and are dropped.
    if (parameter->getType()->isInt())
    {
        if (! std::isfinite (value))
            return;
        // Truncated toward zero, within what an int holds.
        const double limited = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                             (double) std::numeric_limits<int>::max(), value);
        sendInt ((int) limited);
        return;
    }
    sendNormalized (normalizer->toNormalized (value, parameter->getMinimum()->getDouble(), parameter->getMaximum()->getDouble()));
}

float BasicAutomationHandle::normalize (tvrControllableAPI::ParameterValue& value)
{
    auto* type = parameter->getType();
    if (type->isBool())
        return value.getBool() ? 1.0f : 0.0f;
    if (type->isFloat() || type->isInt())
        return normalizer->toNormalized (value.getDouble(), parameter->getMinimum()->getDouble(),
                                         parameter->getMaximum()->getDouble());
    // Text parameters have no host position and report 0.
    return 0.0f;
}

float BasicAutomationHandle::getNormalizedValue()
{
    // The host reads on its own threads: the number the shortcut reaches without a lock, not
    // the value's getter, which would bring a forwarding value up to date (a write) and announce
    // that on the host's thread.
    auto* type = parameter->getType();
    if (type->isFloat() && doubleShortcut.isBound())
        return normalizer->toNormalized (doubleShortcut.read(), parameter->getMinimum()->getDouble(),
                                         parameter->getMaximum()->getDouble());
    if (type->isInt() && intShortcut.isBound())
        return normalizer->toNormalized ((double) intShortcut.read(), parameter->getMinimum()->getDouble(),
                                         parameter->getMaximum()->getDouble());
    if (type->isBool() && boolShortcut.isBound())
        return boolShortcut.read() ? 1.0f : 0.0f;
    return normalize (*parameter->getValue());
}

float BasicAutomationHandle::getNormalizedDefault()
{
    return normalize (*parameter->getDefaultValue());
}

void BasicAutomationHandle::setFromHost (float normalized)
{
    if (std::isnan (normalized))
        return;
    normalized = juce::jlimit (0.0f, 1.0f, normalized);
    // A subnormal host value is the range's start: no saved state could hold the tiny distance
    // from it, and a restore would not give it back.
    if (normalized < std::numeric_limits<float>::min())
        normalized = 0.0f;

    auto* type = parameter->getType();
    bool changed = false;
    tvrControllableAPI::Parameter* storageParameter = nullptr;

    if (type->isFloat())
    {
        if (! doubleShortcut.isBound())
            return;
        const double lo = parameter->getMinimum()->getDouble();
        const double hi = parameter->getMaximum()->getDouble();
        // The shortcut's write reports whether the number changed; only a change is announced
        // below.
        changed = doubleShortcut.write (normalizer->fromNormalized (normalized, lo, hi));
        storageParameter = doubleShortcut.getStorageParameter();
    }
    else if (type->isInt())
    {
        if (! intShortcut.isBound())
            return;
        const double lo = parameter->getMinimum()->getDouble();
        const double hi = parameter->getMaximum()->getDouble();
        // Example on a linear 0 to 10: host 0.25 gives 2.5, which rounds to 2, and 0.75 gives 7.5,
        // which rounds to 8.
        const double value = normalizer->fromNormalized (normalized, lo, hi);
        // A NaN here would make the int cast undefined, so it is dropped.
        if (std::isnan (value))
            return;
        // Halves to even in the default rounding mode; kept within what an int holds.
        const double rounded = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                             (double) std::numeric_limits<int>::max(), std::nearbyint (value));
        changed = intShortcut.write ((int) rounded);
        storageParameter = intShortcut.getStorageParameter();
    }
    else if (type->isBool())
    {
        if (! boolShortcut.isBound())
            return;
        // Exactly 0.5 counts as false.
        changed = boolShortcut.write (normalized > 0.5f);
        storageParameter = boolShortcut.getStorageParameter();
    }

    // The change is announced by the parameter that holds the stored number, which may differ from
    // this handle's parameter. Passing false keeps the immediate listeners in the notification.
    if (changed && storageParameter != nullptr)
        storageParameter->sendChange (false);
}

} // namespace tvrControllableLib
