// Address arithmetic shared by every processor level. Plain integer code with no vector
// instructions, so one copy serves all levels.
#pragma once

#include <cstdint>

namespace cantorel_prim
{

inline std::uintptr_t addressOf (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

// p rounded up to the next multiple of 32 bytes.
template <typename T>
T* alignUp32 (T* p)
{
    return reinterpret_cast<T*> ((addressOf (p) + 31) & ~static_cast<std::uintptr_t> (31));
}

} // namespace cantorel_prim
