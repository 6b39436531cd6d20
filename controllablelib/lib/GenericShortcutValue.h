// Finds, once, the value object that really stores a number (behind any chain of forwarding
// values) and keeps a direct pointer to it with the chain's modifiers, so that the host's
// thread reads and writes the number with no lock and no allocation.
#pragma once

#include "controllablelib/lib/GenericParameterValue.h"

#include <atomic>
#include <cmath>
#include <type_traits>

namespace tvrControllableLib
{

template <typename T>
class GenericShortcutValue
{
public:
    using Storage = std::atomic<T>;

    GenericShortcutValue() = default;
    virtual ~GenericShortcutValue() = default;

    // Adds the chain that starts at the value; it does not empty the arrays first.
    virtual void bind (tvrControllableAPI::ParameterValue* value) = 0;

    void refresh()
    {
        storageParameter = values.isEmpty() ? nullptr : values.getLast()->getParameter();
        auto* choices = storageParameter != nullptr ? storageParameter->getChoices() : nullptr;
        hasChoices = choices != nullptr && choices->size() > 0;
        hasModifiers = false;
        for (auto* modifier : modifiers)
            hasModifiers = hasModifiers || modifier != nullptr;
        lowest = limitStorage (storageParameter != nullptr ? storageParameter->getMinimum() : nullptr);
        highest = limitStorage (storageParameter != nullptr ? storageParameter->getMaximum() : nullptr);
    }

    void rebind (tvrControllableAPI::ParameterValue* value)
    {
        values.clear();
        modifiers.clear();
        converters.clear();
        storage = nullptr;
        bind (value);
        refresh();
    }

    bool isBound() const { return storage != nullptr; }

    // The number as the outermost value shows it; the fallback while unbound.
    T read() const
    {
        if (storage == nullptr)
            return fallback;
        T value = storage->load (std::memory_order_relaxed);
        if (hasModifiers)
        {
            // From the storage outwards: each value's shown number is the stored number of the
            // value that forwards to it.
            for (int i = values.size(); --i >= 0;)
            {
                if (auto* modifier = modifiers.getObjectPointerUnchecked (i))
                {
                    T shown = value;
                    if (conversion::toShown (*modifier, *values.getObjectPointerUnchecked (i), value, shown) == 0)
                        value = shown;
                }
            }
        }
        return value;
    }

    // Stores a number given as the outermost value shows it: through the chain's modifiers,
    // then straight into the storage, without setters or change strategy. A number the chain's
    // rounding carried past a limit of the storage lands on that limit, as a restore would
    // store it. True when the stored number changed (a NaN on either side counts as a change).
    // Nothing is announced here; an unbound shortcut ignores the write.
    bool write (T value)
    {
        if (storage == nullptr)
            return false;
        if (hasModifiers)
        {
            for (int i = 0; i < values.size(); ++i)
            {
                if (auto* modifier = modifiers.getObjectPointerUnchecked (i))
                {
                    T stored = value;
                    if (conversion::toStored (*modifier, *values.getObjectPointerUnchecked (i), value, stored) == 0)
                        value = stored;
                }
            }
        }
        if constexpr (std::is_arithmetic_v<T> && ! std::is_same_v<T, bool>)
        {
            if (lowest != nullptr && value < lowest->load (std::memory_order_relaxed))
                value = lowest->load (std::memory_order_relaxed);
            if (highest != nullptr && value > highest->load (std::memory_order_relaxed))
                value = highest->load (std::memory_order_relaxed);
        }
        const T old = storage->exchange (value, std::memory_order_relaxed);
        bool changed = old != value;
        if constexpr (std::is_floating_point_v<T>)
            changed = changed || std::isnan (old) || std::isnan (value);
        if (hasChoices)
            values.getLast()->updateChoiceIndex();
        return changed;
    }

    Storage* getStorage() const { return storage; }
    bool getHasChoices() const { return hasChoices; }
    bool getHasModifiers() const { return hasModifiers; }
    tvrControllableAPI::Parameter* getStorageParameter() const { return storageParameter; }
    const juce::ReferenceCountedArray<tvrControllableAPI::ParameterValue>& getValues() const { return values; }

protected:
    // Follows the forwarding values down to the storing one.
    template <typename ForwardingClass, typename StorageClass>
    void bindChain (tvrControllableAPI::ParameterValue* value)
    {
        while (auto* forwarding = dynamic_cast<ForwardingClass*> (value))
        {
            append (forwarding);
            value = forwarding->getTarget();
        }
        if (auto* storing = dynamic_cast<StorageClass*> (value))
        {
            storage = storing->getStorage();
            append (storing);
        }
    }

private:
    // A defined limit's stored number (limits are set before the host can write).
    static Storage* limitStorage (tvrControllableAPI::ParameterValue* limit)
    {
        auto* value = dynamic_cast<GenericParameterValue<T>*> (limit);
        return value != nullptr && ! value->isUndefined() ? value->getStorage() : nullptr;
    }

    template <typename ValueClass>
    void append (ValueClass* value)
    {
        values.add (value);
        modifiers.add (value->getModifier());
        converters.add (value->getConverter());
    }

    Storage* storage = nullptr;
    Storage* lowest = nullptr;
    Storage* highest = nullptr;
    bool hasChoices = false;
    bool hasModifiers = false;
    tvrControllableAPI::Parameter* storageParameter = nullptr;
    juce::ReferenceCountedArray<tvrControllableAPI::ParameterValue> values;
    juce::ReferenceCountedArray<tvrControllableAPI::ValueModifier> modifiers;
    juce::ReferenceCountedArray<tvrControllableAPI::ValueConverter> converters;
    T fallback {};

    JUCE_DECLARE_NON_COPYABLE (GenericShortcutValue)
};

} // namespace tvrControllableLib
