/*
 * Places the region inside one vector that starts out all canary bytes: the constructor aligns the
 * region, shifts it by the offset and zeroes it, and guardsIntact rescans the 64 bytes on each
 * side after the code under test has run.
 */
#include "support/core/GuardedBuffer.h"

namespace testsupport
{

GuardedBuffer::GuardedBuffer (std::size_t count, std::size_t elemSize, std::size_t offsetBytes)
    : regionBytes (count * elemSize)
{
    // The two spare 32-byte slots absorb the alignment step and the offset, each under 32 bytes,
    // so the after-guard always ends inside storage.
    storage.assign (kGuardBytes + 32 + 32 + regionBytes + kGuardBytes, kCanary);
    auto base = reinterpret_cast<std::uintptr_t> (storage.data()) + kGuardBytes;
    auto aligned = (base + 31) & ~static_cast<std::uintptr_t> (31);
    region = reinterpret_cast<unsigned char*> (aligned + (offsetBytes % 32));
    guardBefore = region - kGuardBytes;
    guardAfter = region + regionBytes;
    std::memset (region, 0, regionBytes);
}

bool GuardedBuffer::guardsIntact() const noexcept
{
    for (std::size_t i = 0; i < kGuardBytes; ++i)
        if (guardBefore[i] != kCanary || guardAfter[i] != kCanary)
            return false;
    return true;
}

} // namespace testsupport
