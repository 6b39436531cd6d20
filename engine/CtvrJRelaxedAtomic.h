// A value one thread writes while others read it, where a read that sees the previous value is
// harmless (a control the next block picks up, a meter the next tick shows): stored atomically
// with relaxed order, and copyable, so that it can live in the framework's arrays.
#pragma once

#include <atomic>

template <typename T>
class CtvrJRelaxedAtomic
{
public:
    CtvrJRelaxedAtomic (T initial = T {}) noexcept : value (initial) {}
    CtvrJRelaxedAtomic (const CtvrJRelaxedAtomic& other) noexcept : value (other.load()) {}

    CtvrJRelaxedAtomic& operator= (const CtvrJRelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    CtvrJRelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
