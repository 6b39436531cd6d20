// A value that stores one T in the modifier's stored form.
#pragma once

#include "controllablelib/lib/AbstractParameterValue.h"
#include "controllablelib/lib/ValueConversion.h"

namespace tvrControllableLib
{

template <typename T>
class GenericParameterValue : public AbstractParameterValue
{
public:
    using ValueType = T;

    GenericParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse)
        : AbstractParameterValue (owner, kindToUse), stored (conversion::initialStored<T>())
    {
    }

    // The stored value mapped through the parameter's modifier, if it has one.
    virtual T getShownValue()
    {
        if (auto* modifier = getModifier())
        {
            T shown = stored;
            if (conversion::toShown (*modifier, *this, stored, shown) == 0)
                return shown;
        }
        return stored;
    }

    // Clamps, maps back to stored form and stores; a non-zero status stores nothing.
    virtual int setShownValue (T shown)
    {
        T newStored = stored;
        if (const int status = toStoredValue (shown, newStored); status != 0)
            return status;
        setStoredValue (newStored);
        return 0;
    }

    virtual int toStoredValue (T shown, T& newStored) = 0;

    virtual void setStoredValue (T value) { writeStoredValue (value); }

    virtual T getStoredValue() const { return stored; }

    // Stores and announces when the value changed (a NaN always counts as a change); an
    // undefined value that receives its old number becomes defined without an announcement.
    virtual void writeStoredValue (T value)
    {
        const T old = stored;
        undefined = false;
        stored = value;
        if (old == value)
            return;
        updateChoiceIndex();
        announceChange();
    }

    void updateChoiceIndex() override
    {
        choiceIndex = -1;
        auto* choiceList = parameter->getChoices();
        if (choiceList == nullptr)
            return;
        const auto& choices = choiceList->getItems();
        for (int i = 0; i < choices.size(); ++i)
        {
            auto* choice = choices.getObjectPointerUnchecked (i);
            if (choice->isUndefined())
                continue;
            if (equalsChoice (*choice))
            {
                choiceIndex = i;
                return;
            }
        }
    }

    // Where the number lives, for shortcuts that write it without going through the setters.
    T* getStorage() { return &stored; }

protected:
    virtual bool equalsChoice (tvrControllableAPI::ParameterValue& choice) = 0;

    int mapToStored (T shown, T& newStored)
    {
        if (auto* modifier = getModifier())
            return conversion::toStored (*modifier, *this, shown, newStored);
        newStored = shown;
        return 0;
    }

    T stored;
};

} // namespace tvrControllableLib
