// A value that stores one T in the modifier's stored form.
#pragma once

#include "controllablelib/lib/AbstractParameterValue.h"
#include "controllablelib/lib/ValueConversion.h"

#include <atomic>
#include <type_traits>

namespace tvrControllableLib
{

// Where a value keeps its number. Numbers are atomic: the host writes them on its own thread,
// without a lock, while the message thread reads them. Text has no such writer.
template <typename T, bool = std::is_arithmetic_v<T>>
class StoredCell
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "host writes must never take a lock");
    using Storage = std::atomic<T>;

    explicit StoredCell (T initial) : cell (initial) {}
    T load() const { return cell.load (std::memory_order_relaxed); }
    void store (T value) { cell.store (value, std::memory_order_relaxed); }
    Storage* address() { return &cell; }

private:
    Storage cell;
};

template <typename T>
class StoredCell<T, false>
{
public:
    using Storage = T;

    explicit StoredCell (T initial) : cell (std::move (initial)) {}
    T load() const { return cell; }
    void store (const T& value) { cell = value; }
    Storage* address() { return &cell; }

private:
    T cell;
};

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
            const T current = stored.load();
            T shown = current;
            if (conversion::toShown (*modifier, *this, current, shown) == 0)
                return shown;
        }
        return stored.load();
    }

    // Clamps, maps back to stored form and stores; a non-zero status stores nothing.
    virtual int setShownValue (T shown)
    {
        T newStored = stored.load();
        if (const int status = toStoredValue (shown, newStored); status != 0)
            return status;
        setStoredValue (newStored);
        return 0;
    }

    virtual int toStoredValue (T shown, T& newStored) = 0;

    virtual void setStoredValue (T value) { writeStoredValue (value); }

    virtual T getStoredValue() const { return stored.load(); }

    // Stores and announces when the value changed (a NaN always counts as a change); an
    // undefined value that receives its old number becomes defined without an announcement.
    virtual void writeStoredValue (T value)
    {
        const T old = stored.load();
        undefined = false;
        stored.store (value);
        if (old == value)
            return;
        updateChoiceIndex();
        announceChange();
    }

    void updateChoiceIndex() override
    {
        // One store, so that a reader on another thread never sees a passing -1.
        choiceIndex.store (findChoiceIndex(), std::memory_order_relaxed);
    }

    // Where the number lives, for shortcuts that write it without going through the setters.
    typename StoredCell<T>::Storage* getStorage() { return stored.address(); }

protected:
    int findChoiceIndex()
    {
        auto* choiceList = parameter->getChoices();
        if (choiceList == nullptr)
            return -1;
        const auto& choices = choiceList->getItems();
        for (int i = 0; i < choices.size(); ++i)
        {
            auto* choice = choices.getObjectPointerUnchecked (i);
            if (! choice->isUndefined() && equalsChoice (*choice))
                return i;
        }
        return -1;
    }

    virtual bool equalsChoice (tvrControllableAPI::ParameterValue& choice) = 0;

    int mapToStored (T shown, T& newStored)
    {
        if (auto* modifier = getModifier())
            return conversion::toStored (*modifier, *this, shown, newStored);
        newStored = shown;
        return 0;
    }

    StoredCell<T> stored;
};

} // namespace tvrControllableLib
