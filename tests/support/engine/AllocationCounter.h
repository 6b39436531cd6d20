// Counts the heap allocations the counting thread makes while a CountAllocations lives: operator
// new, and malloc, calloc and realloc, which JUCE's buffers and arrays call directly (the engine
// suite links them wrapped). The counter and the replaced operators live in AllocationTest.cpp.
#pragma once

namespace testsupport
{

void beginCountingAllocations();
void endCountingAllocations();
int allocationsCounted();

struct CountAllocations
{
    CountAllocations() { beginCountingAllocations(); }
    ~CountAllocations() { endCountingAllocations(); }

    int count() const { return allocationsCounted(); }
};

} // namespace testsupport
