// A growable array of plain records in the toolkit's aligned memory. Growing keeps the
// contents; a failed allocation leaves the array as it was and reports false.
#pragma once

#include "dsp/analysis/TvrfLibrary.h"

#include <climits>
#include <cstring>
#include <type_traits>

template <typename T>
class TvrfArray
{
    static_assert (std::is_trivially_copyable<T>::value, "plain records only");

public:
    TvrfArray() = default;
    ~TvrfArray() { tvrfFree (items); }
    TvrfArray (const TvrfArray&) = delete;
    TvrfArray& operator= (const TvrfArray&) = delete;

    // Room for at least n records; the size is unchanged.
    bool reserve (int n)
    {
        if (n <= capacity)
            return true;
        if (n < 0 || n > INT_MAX / static_cast<int> (sizeof (T)))
            return false;
        void* grown = items == nullptr ? tvrfAllocate (n * static_cast<int> (sizeof (T)), 32)
                                       : tvrfReallocate (items, n * static_cast<int> (sizeof (T)), 32);
        if (grown == nullptr)
            return false;
        items = static_cast<T*> (grown);
        capacity = n;
        return true;
    }

    bool resize (int n)
    {
        if (! reserve (n))
            return false;
        count = n;
        return true;
    }

    bool assign (const T* source, int n)
    {
        if (n < 0 || ! reserve (n))
            return false;
        if (n > 0)
            std::memmove (items, source, static_cast<std::size_t> (n) * sizeof (T));
        count = n;
        return true;
    }

    // Drops the room beyond the size.
    void trim()
    {
        if (count > 0 && count < capacity)
            if (void* shrunk = tvrfReallocate (items, count * static_cast<int> (sizeof (T)), 32))
                items = static_cast<T*> (shrunk), capacity = count;
    }

    void erase (int index)
    {
        if (index < 0 || index >= count)
            return;
        std::memmove (items + index, items + index + 1, static_cast<std::size_t> (count - index - 1) * sizeof (T));
        --count;
    }

    T* data() noexcept { return items; }
    const T* data() const noexcept { return items; }
    int size() const noexcept { return count; }
    T& operator[] (int i) noexcept { return items[i]; }
    const T& operator[] (int i) const noexcept { return items[i]; }

private:
    T* items = nullptr;
    int count = 0;
    int capacity = 0;
};
