// A type's queue of parameters whose announcements wait for the message thread. Writers are
// serialised by a lock; the one reader (the message thread) takes none. Entries hold no
// reference: a parameter blanks its own entries before it dies.
#pragma once

#include "controllablelib/api/Parameter.h"

#include <atomic>
#include <vector>

namespace tvrControllableLib
{

class LockFreeParameterFifo
{
public:
    static constexpr int capacity = 65536;

    LockFreeParameterFifo();

    // Any thread. False when the queue is full: the entry is dropped and counted.
    bool push (tvrControllableAPI::Parameter* parameter);
    // Message thread. Null when nothing waits; a blanked entry reads as a blank (see isBlank).
    bool pop (tvrControllableAPI::Parameter*& parameter);
    // Message thread: blanks every waiting entry of the parameter; true when one was found.
    bool blank (tvrControllableAPI::Parameter* parameter);
    // Message thread: blanks every slot without moving the read or write positions.
    void blankAll();

    int getNumReady() const { return fifo.getNumReady(); }

    // Drops since the last call, and the free-slot figure of the most recent one. The figure
    // counts the slot the ring keeps empty, so a full queue reports 1 free of 65536.
    int takeDrops (int& freeSlotsAtDrop);

private:
    juce::CriticalSection writeLock;
    juce::AbstractFifo fifo { capacity };
    std::vector<tvrControllableAPI::Parameter*> slots;
    std::atomic<int> drops { 0 };
    std::atomic<int> freeSlotsAtLastDrop { 0 };
};

} // namespace tvrControllableLib
