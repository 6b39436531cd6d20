// The four concrete parameter types and the eight process-wide type objects.
#pragma once

#include "controllablelib/lib/ParameterTypeImpl.h"

#include <array>

namespace tvrControllableLib
{

class ParameterTypeBool : public ParameterTypeImpl
{
public:
    explicit ParameterTypeBool (bool isListType) : ParameterTypeImpl (Kind::boolType, isListType) {}
    // Bool parameters come with the choices false and true, minimum false and maximum true.
    tvrControllableAPI::ParameterDef::Ptr createParameter (const juce::String& name) override;
    tvrControllableAPI::ParameterValue::Ptr createValue (tvrControllableAPI::Parameter* parameter, int kind) override;
    tvrControllableAPI::ParameterValue::Ptr createInitialValue (tvrControllableAPI::Parameter* parameter, int kind) override;
};

class ParameterTypeInt : public ParameterTypeImpl
{
public:
    explicit ParameterTypeInt (bool isListType) : ParameterTypeImpl (Kind::intType, isListType) {}
    tvrControllableAPI::ParameterValue::Ptr createValue (tvrControllableAPI::Parameter* parameter, int kind) override;
    tvrControllableAPI::ParameterValue::Ptr createInitialValue (tvrControllableAPI::Parameter* parameter, int kind) override;
};

class ParameterTypeFloat : public ParameterTypeImpl
{
public:
    explicit ParameterTypeFloat (bool isListType) : ParameterTypeImpl (Kind::floatType, isListType) {}
    tvrControllableAPI::ParameterValue::Ptr createValue (tvrControllableAPI::Parameter* parameter, int kind) override;
    tvrControllableAPI::ParameterValue::Ptr createInitialValue (tvrControllableAPI::Parameter* parameter, int kind) override;
};

class ParameterTypeString : public ParameterTypeImpl
{
public:
    explicit ParameterTypeString (bool isListType) : ParameterTypeImpl (Kind::stringType, isListType) {}
    tvrControllableAPI::ParameterValue::Ptr createValue (tvrControllableAPI::Parameter* parameter, int kind) override;
    tvrControllableAPI::ParameterValue::Ptr createInitialValue (tvrControllableAPI::Parameter* parameter, int kind) override;
};

// The eight type objects, built when the library loads. inOrder() is the order in which the
// timers are started and stopped.
struct ParameterTypeSingletons
{
    tvrControllableAPI::ParameterType::Ptr floatType, stringType, intType, boolType;
    tvrControllableAPI::ParameterType::Ptr floatListType, stringListType, intListType, boolListType;

    std::array<tvrControllableAPI::ParameterType*, 8> inOrder() const
    {
        return { floatType.get(),     stringType.get(),     intType.get(),     boolType.get(),
                 floatListType.get(), stringListType.get(), intListType.get(), boolListType.get() };
    }
};

const ParameterTypeSingletons& parameterTypeSingletons();

// One user of every type's delivery timer more, or less; the timers run while users remain.
void startParameterTypeTimers();
void stopParameterTypeTimers();

} // namespace tvrControllableLib
