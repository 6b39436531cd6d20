// Address arithmetic shared by every processor level. Plain integer code with no vector
// instructions, so one copy serves all levels.
#pragma once

#include <cstdint>
#include <cstring>

namespace cantorel_prim
{

inline std::uintptr_t addressOf (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

// p rounded up to the next multiple of 32 bytes.
template <typename T>
T* alignUp32 (T* p)
{
    return reinterpret_cast<T*> ((addressOf (p) + 31) & ~static_cast<std::uintptr_t> (31));
}

// One float at an address that may not be a multiple of four.
inline float loadFloat (const float* p)
{
    float v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
inline void storeFloat (float* p, float v) { std::memcpy (p, &v, sizeof v); }

} // namespace cantorel_prim
