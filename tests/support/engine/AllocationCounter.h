// Counts the heap allocations the counting thread makes while a CountAllocations lives: operator
// new, and malloc, calloc and realloc, which JUCE's buffers and arrays call directly (the engine
// suite links them wrapped). The counter and the replaced operators live in AllocationTest.cpp.
#pragma once

#include <atomic>

namespace testsupport
{

extern thread_local bool countingAllocations;
extern std::atomic<int> countedAllocations;

struct CountAllocations
{
    CountAllocations()
    {
        countedAllocations = 0;
        countingAllocations = true;
    }

    ~CountAllocations() { countingAllocations = false; }

    int count() const { return countedAllocations.load(); }
};

} // namespace testsupport
