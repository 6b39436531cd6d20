// Values that hold no number of their own but follow a value of another parameter: reads
// synchronise first, writes go to the target through its own setters.
#pragma once

#include "controllablelib/lib/AbstractForwardingParameterValue.h"
#include "controllablelib/lib/BoolParameterValue.h"
#include "controllablelib/lib/FloatParameterValue.h"
#include "controllablelib/lib/IntParameterValue.h"
#include "controllablelib/lib/StringParameterValue.h"

namespace tvrControllableLib
{

namespace forwarding
{
// These overloads are chosen by a null pointer of the wanted type, because the return type alone
// cannot pick one. getTargetValue passes static_cast<T*> (nullptr).
inline double read (tvrControllableAPI::ParameterValue& v, double*) { return v.getDouble(); }
inline int read (tvrControllableAPI::ParameterValue& v, int*) { return v.getInt(); }
inline bool read (tvrControllableAPI::ParameterValue& v, bool*) { return v.getBool(); }
inline juce::String read (tvrControllableAPI::ParameterValue& v, juce::String*) { return v.getText(); }

// Each write goes through the target's own setter for that type rather than its storage, so the
// target's own rules apply to the number.
inline int write (tvrControllableAPI::ParameterValue& v, double x) { return v.setDouble (x); }
inline int write (tvrControllableAPI::ParameterValue& v, int x) { return v.setInt (x); }
inline int write (tvrControllableAPI::ParameterValue& v, bool x) { return v.setBool (x); }
inline int write (tvrControllableAPI::ParameterValue& v, const juce::String& x) { return v.setText (x); }
} // namespace forwarding

// ValueBase supplies the forwarding parameter's own number handling: limits, modifier and choices.
// The forwarding base holds the target, and a stored number here is the number the target shows.
template <typename ValueBase>
class ForwardingParameterValue : public ValueBase,
                                 public AbstractForwardingParameterValue<typename ValueBase::ValueType>
{
public:
    using T = typename ValueBase::ValueType;
    using Listener = AbstractForwardingParameterValue<T>;

    // owner: the forwarding parameter; target: the value followed (its kind is taken over).
    ForwardingParameterValue (tvrControllableAPI::Parameter* owner, tvrControllableAPI::ParameterValue* targetValue)
        : ValueBase (owner, targetValue->getKind()), Listener (targetValue)
    {
    }

    bool isUndefined() const override { return this->target->isUndefined(); }

    T getShownValue() override
    {
        this->syncFromTarget();
        // After the sync, the local stored number mirrors the target, and this value's own
        // modifier maps it to shown form.
        return ValueBase::getShownValue();
    }

    int setShownValue (T shown) override
    {
        // This value's own limits and modifier apply first. A failing conversion returns its
        // status and leaves the target untouched.
        T newStored = this->stored.load();
        if (const int status = this->toStoredValue (shown, newStored); status != 0)
            return status;
        // The sync runs even when the target refuses, and the status returned is the target's, not
        // this value's.
        const int status = setTargetValue (newStored);
        // The target clamps and maps again: keep what it really kept.
        this->syncFromTarget();
        return status;
    }

    // These adapters give the forwarding base this value's own storage, undefined flag and
    // parameter. The qualified calls bypass the overrides in this class.
    T getLocalStoredValue() const override { return ValueBase::getStoredValue(); }
    void setLocalStoredValue (T value) override { ValueBase::writeStoredValue (value); }
    void setLocalUndefined() override { ValueBase::setUndefined(); }
    tvrControllableAPI::Parameter* getLocalParameter() const override { return ValueBase::getParameter(); }
    T getTargetValue() const override { return forwarding::read (*this->target, static_cast<T*> (nullptr)); }
    int setTargetValue (T value) override { return forwarding::write (*this->target, value); }
};

// The concrete classes only pick a value base and take over the constructor.
class ForwardingFloatParameterValue : public ForwardingParameterValue<FloatParameterValue>
{
public:
    using ForwardingParameterValue::ForwardingParameterValue;
};

class ForwardingIntParameterValue : public ForwardingParameterValue<IntParameterValue>
{
public:
    using ForwardingParameterValue::ForwardingParameterValue;
};

class ForwardingBoolParameterValue : public ForwardingParameterValue<BoolParameterValue>
{
public:
    using ForwardingParameterValue::ForwardingParameterValue;
};

class ForwardingStringParameterValue : public ForwardingParameterValue<StringParameterValue>
{
public:
    using ForwardingParameterValue::ForwardingParameterValue;
};

} // namespace tvrControllableLib
