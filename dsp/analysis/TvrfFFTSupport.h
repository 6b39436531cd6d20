// What every level's FFT class shares: the size checks of the factories, the analysis
// windows, and the create/destroy steps over the toolkit's allocator.
#pragma once

#include "dsp/analysis/CtvrfFFT_If.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <new>
#include <typeinfo>

namespace tvrffft
{
constexpr int kMaxWindowType = 7;

// 0 when the sizes and the window type are accepted (and N = L * P in transformLength),
// else 5000003.
int checkSizes (int windowLength, int zeroPadding, int windowType, int& transformLength) noexcept;

// Fills L floats with the window of the given type (0 to 7).
void fillWindow (float* window, int windowLength, int windowType) noexcept;

// Allocates, constructs and checks an object of class T (which reports its construction
// status through getStatus()); on any failure nothing is left allocated.
template <class T>
int create (CtvrfFFT_If** handle, int windowLength, int zeroPadding, int windowType)
{
    if (handle == nullptr)
        return tvrfErrBadArgument;
    *handle = nullptr;
    int transformLength = 0;
    if (const int refused = checkSizes (windowLength, zeroPadding, windowType, transformLength))
        return refused;

    void* memory = tvrfAllocate (static_cast<int> (sizeof (T)), static_cast<int> (alignof (T)));
    if (memory == nullptr)
        return tvrfErrOutOfMemory;
    T* object = new (memory) T (windowLength, transformLength, windowType);
    if (const int status = object->getStatus())
    {
        object->~T();
        tvrfFree (memory);
        return status;
    }
    *handle = object;
    return tvrfOk;
}

// A level's destroyer: only objects of exactly its own class.
template <class T>
int destroy (CtvrfFFT_If** handle)
{
    if (handle == nullptr || *handle == nullptr || typeid (**handle) != typeid (T))
        return tvrfErrBadArgument;
    return CtvrfFFT_If::destroyOwn (handle);
}
} // namespace tvrffft
