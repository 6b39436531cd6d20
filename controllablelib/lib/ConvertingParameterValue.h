// Reads and writes a T value as bool, int, double and text through the parameter's converter.
#pragma once

#include "controllablelib/lib/GenericParameterValue.h"

#include <type_traits>

namespace tvrControllableLib
{

// A value whose own type is T answers every other type by converting through the parameter's
// converter. Asking for T itself bypasses the converter.
template <typename T>
class ConvertingParameterValue : public GenericParameterValue<T>
{
public:
    using GenericParameterValue<T>::GenericParameterValue;

    juce::String getText() override
    {
        // Text values return their shown text even when undefined. Other types return the
        // converter's undefined text instead of a converted number.
        if constexpr (std::is_same_v<T, juce::String>)
            return this->getShownValue();
        else
            return this->isUndefined() ? this->getConverter()->getUndefinedText() : getAs<juce::String>();
    }
    double getDouble() override { return getAs<double>(); }
    int getInt() override { return getAs<int>(); }
    bool getBool() override { return getAs<bool>(); }

    int setText (const juce::String& text) override { return setAs (text); }
    int setDouble (double value) override { return setAs (value); }
    int setInt (int value) override { return setAs (value); }
    int setBool (bool value) override { return setAs (value); }

private:
    template <typename X>
    X getAs()
    {
        const T shown = this->getShownValue();
        if constexpr (std::is_same_v<X, T>)
            return shown;
        else
        {
            // The target starts from the stored default for X, or empty for text, so a conversion
            // that writes nothing leaves that start value. The conversion's status is not checked
            // on reads.
            X result = conversion::initialStored<X>();
            if constexpr (std::is_same_v<X, juce::String>)
                result = {};
            conversion::convert (*this->getConverter(), shown, result);
            return result;
        }
    }

    template <typename X>
    int setAs (const X& value)
    {
        if constexpr (std::is_same_v<X, T>)
            return this->setShownValue (value);
        else
        {
            // A non-zero conversion status is returned as it is, and setShownValue is never
            // reached, so the value stays unchanged.
            T converted = conversion::initialStored<T>();
            if (const int status = conversion::convert (*this->getConverter(), value, converted); status != 0)
                return status;
            return this->setShownValue (converted);
        }
    }
};

} // namespace tvrControllableLib
