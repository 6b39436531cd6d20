// Base for the toolkit's objects: their memory comes from the toolkit's allocator, and a
// failed allocation makes the new-expression yield null instead of throwing, so factories
// can answer 1000001.
#pragma once

#include "dsp/analysis/TvrfLibrary.h"

#include <cstddef>
#include <new>

struct TvrfAllocated
{
    static void* operator new (std::size_t bytes) noexcept
    {
        if (bytes > static_cast<std::size_t> (INT32_MAX))
            return nullptr;
        return tvrfAllocate (static_cast<int> (bytes), static_cast<int> (alignof (std::max_align_t)));
    }
    static void operator delete (void* block) noexcept { tvrfFree (block); }
};
