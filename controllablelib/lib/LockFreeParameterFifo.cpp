/*
 * Stores parameter pointers in a fixed ring of slots indexed by the framework's fifo. Push takes a
 * lock so that several threads can write, while the message thread pops, blanks and collects drop
 * counts without one.
 */
#include "controllablelib/lib/LockFreeParameterFifo.h"

namespace tvrControllableLib
{

LockFreeParameterFifo::LockFreeParameterFifo() : slots ((size_t) capacity, nullptr) {}

bool LockFreeParameterFifo::push (tvrControllableAPI::Parameter* parameter)
{
    const juce::ScopedLock sl (writeLock);
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    // Nothing is stored in this case. The drop is counted, and its free-slot figure replaces the
    // one from the previous drop.
    if (size1 + size2 == 0)
    {
        freeSlotsAtLastDrop.store (fifo.getTotalSize() - fifo.getNumReady());
        drops.fetch_add (1);
        return false;
    }
    // For a request of one slot, exactly one of the two blocks is non-empty.
    slots[(size_t) (size1 > 0 ? start1 : start2)] = parameter;
    fifo.finishedWrite (1);
    return true;
}

bool LockFreeParameterFifo::pop (tvrControllableAPI::Parameter*& parameter)
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return false;
    // A blanked slot still counts as an entry, so pop returns true with a null parameter.
    parameter = slots[(size_t) (size1 > 0 ? start1 : start2)];
    fifo.finishedRead (1);
    return true;
}

bool LockFreeParameterFifo::blank (tvrControllableAPI::Parameter* parameter)
{
    int start1, size1, start2, size2;
    // Read positions are prepared for every waiting entry but never finished, so nothing is
    // consumed. Both blocks are scanned because the waiting region can wrap past the ring's end.
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    bool found = false;
    auto blankRange = [&] (int start, int size) {
        for (int i = start; i < start + size; ++i)
        {
            if (slots[(size_t) i] == parameter)
            {
                slots[(size_t) i] = nullptr;
                found = true;
            }
        }
    };
    blankRange (start1, size1);
    blankRange (start2, size2);
    return found;
}

void LockFreeParameterFifo::blankAll()
{
    // Free slots are cleared as well. Waiting entries stay waiting, and each one pops as null.
    std::fill (slots.begin(), slots.end(), nullptr);
}

int LockFreeParameterFifo::takeDrops (int& freeSlotsAtDrop)
{
    freeSlotsAtDrop = freeSlotsAtLastDrop.load();
    // The count resets in the same atomic step that reads it; the free-slot figure is kept.
    return drops.exchange (0);
}

} // namespace tvrControllableLib
