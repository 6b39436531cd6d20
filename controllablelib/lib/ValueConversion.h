// Picks the converter or modifier operation for a pair of C++ types.
#pragma once

#include "controllablelib/api/ValueConverter.h"
#include "controllablelib/api/ValueModifier.h"

#include <type_traits>

namespace tvrControllableLib::conversion
{

// Picks one of sixteen converter methods at compile time from To and From, so only the chosen
// branch is compiled for a given pair. For example, To int with From juce::String calls
// intFromText. The converter's return code is passed through unchanged.
template <typename To, typename From>
int convert (const tvrControllableAPI::ValueConverter& c, const From& in, To& out)
{
    // Any source type other than these four fails to compile.
    static_assert (std::is_same_v<From, bool> || std::is_same_v<From, int> || std::is_same_v<From, double>
                   || std::is_same_v<From, juce::String>);
    if constexpr (std::is_same_v<To, bool>)
    {
        // Within each target branch the source is tested as bool, int, double and otherwise text,
        // which the static_assert above guarantees.
        if constexpr (std::is_same_v<From, bool>) return c.boolFromBool (in, out);
        else if constexpr (std::is_same_v<From, int>) return c.boolFromInt (in, out);
        else if constexpr (std::is_same_v<From, double>) return c.boolFromDouble (in, out);
        else return c.boolFromText (in, out);
    }
    else if constexpr (std::is_same_v<To, int>)
    {
        if constexpr (std::is_same_v<From, bool>) return c.intFromBool (in, out);
        else if constexpr (std::is_same_v<From, int>) return c.intFromInt (in, out);
        else if constexpr (std::is_same_v<From, double>) return c.intFromDouble (in, out);
        else return c.intFromText (in, out);
    }
    else if constexpr (std::is_same_v<To, double>)
    {
        if constexpr (std::is_same_v<From, bool>) return c.doubleFromBool (in, out);
        else if constexpr (std::is_same_v<From, int>) return c.doubleFromInt (in, out);
        else if constexpr (std::is_same_v<From, double>) return c.doubleFromDouble (in, out);
        else return c.doubleFromText (in, out);
    }
    else
    {
        // Any target that is not bool, int or double must be juce::String, or compilation fails.
        static_assert (std::is_same_v<To, juce::String>);
        if constexpr (std::is_same_v<From, bool>) return c.textFromBool (in, out);
        else if constexpr (std::is_same_v<From, int>) return c.textFromInt (in, out);
        else if constexpr (std::is_same_v<From, double>) return c.textFromDouble (in, out);
        else return c.textFromText (in, out);
    }
}

// These overloads are chosen by the C++ type of in and out; the value itself is passed on so the
// modifier can see it.
inline int toShown (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, bool in, bool& out) { return m.boolToShown (v, in, out); }
inline int toShown (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, int in, int& out) { return m.intToShown (v, in, out); }
inline int toShown (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, double in, double& out) { return m.doubleToShown (v, in, out); }
inline int toShown (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, const juce::String& in, juce::String& out) { return m.textToShown (v, in, out); }

// The same overload choice, for the opposite direction.
inline int toStored (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, bool in, bool& out) { return m.boolToStored (v, in, out); }
inline int toStored (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, int in, int& out) { return m.intToStored (v, in, out); }
inline int toStored (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, double in, double& out) { return m.doubleToStored (v, in, out); }
inline int toStored (const tvrControllableAPI::ValueModifier& m, const tvrControllableAPI::ParameterValue& v, const juce::String& in, juce::String& out) { return m.textToStored (v, in, out); }

// The value a fresh, undefined value holds: 0, false, or the digit zero as text.
template <typename T>
T initialStored()
{
    // T{} gives false, 0 or 0.0.
    if constexpr (std::is_same_v<T, juce::String>)
        return juce::String ("0");
    else
        return T {};
}

} // namespace tvrControllableLib::conversion
