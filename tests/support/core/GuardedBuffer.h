// A buffer with canary bytes before and after the region under test, so that a routine
// writing one element too many (or too early) is caught. The region can start at any byte
// offset from a 32-byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{

class GuardedBuffer
{
public:
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr unsigned char kCanary = 0xA5;

    // count elements of elemSize bytes, starting offsetBytes past a 32-byte boundary.
    GuardedBuffer (std::size_t count, std::size_t elemSize, std::size_t offsetBytes = 0);

    void* data() noexcept { return region; }
    const void* data() const noexcept { return region; }
    template <typename T> T* as() noexcept { return static_cast<T*> (static_cast<void*> (region)); }
    template <typename T> const T* as() const noexcept { return static_cast<const T*> (static_cast<const void*> (region)); }

    std::size_t bytes() const noexcept { return regionBytes; }

    // True while every canary byte before and after the region is intact.
    bool guardsIntact() const noexcept;

    // Fills the region (not the guards) with a byte pattern.
    void fillRegion (unsigned char byte) noexcept { std::memset (region, byte, regionBytes); }

private:
    std::vector<unsigned char> storage;
    unsigned char* region = nullptr;
    std::size_t regionBytes = 0;
    unsigned char* guardBefore = nullptr;
    unsigned char* guardAfter = nullptr;
};

template <typename T>
class GuardedArray
{
public:
    GuardedArray (std::size_t count, std::size_t offsetBytes = 0)
        : buffer (count, sizeof (T), offsetBytes), n (count) {}

    T* data() noexcept { return buffer.as<T>(); }
    const T* data() const noexcept { return buffer.as<T>(); }
    T& operator[] (std::size_t i) noexcept { return data()[i]; }
    const T& operator[] (std::size_t i) const noexcept { return data()[i]; }
    std::size_t size() const noexcept { return n; }
    bool guardsIntact() const noexcept { return buffer.guardsIntact(); }

private:
    GuardedBuffer buffer;
    std::size_t n;
};

} // namespace testsupport
