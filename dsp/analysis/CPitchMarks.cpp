/*
 * Keeps pitch marks in one growable array with a count and a capacity. appendMark grows the array
 * one record at a time up to 16, then by doubling. allocate and setMarks size it outright and set
 * the reserved flag, after which allocate fails. keepLast, removeLast and clear lower the count
 * without freeing memory, and the getters return -1 for an index outside the count. findNearest
 * and findNextBeyond walk forward from a given record.
 */
#include "dsp/analysis/CPitchMarks.h"

#include <cstdlib>
#include <cstring>
#include <limits>

int CPitchMarksIf::create (CPitchMarksIf** store)
{
    if (store == nullptr)
        return tvrfErrBadArgument;
    tvrfSelectProcessorLevel (-1);
    *store = new CPitchMarks();
    return *store != nullptr ? tvrfOk : tvrfErrOutOfMemory;
}

int CPitchMarksIf::destroy (CPitchMarksIf** store)
{
    if (store == nullptr || *store == nullptr)
        return tvrfErrBadArgument;
    delete *store;
    *store = nullptr;
    return tvrfOk;
}

CPitchMarks::~CPitchMarks()
{
    tvrfFree (records);
}

PitchMark* CPitchMarks::allocateRecords (int n)
{
    // Refuses any size whose byte count would overflow int; blocks are 16-byte aligned, and
    // callers zero or fill them.
    if (n < 1 || n > std::numeric_limits<int>::max() / static_cast<int> (sizeof (PitchMark)))
        return nullptr;
    return static_cast<PitchMark*> (tvrfAllocate (n * static_cast<int> (sizeof (PitchMark)), 16));
}

int CPitchMarks::clear()
{
    // Zeroes the whole capacity, not only the used records; the memory and the reserved flag stay.
    if (records != nullptr)
        std::memset (records, 0, static_cast<std::size_t> (capacity) * sizeof (PitchMark));
    count = 0;
    return tvrfOk;
}

int CPitchMarks::keepLast (int n)
{
    if (n < 0 || n > count)
        return tvrfErrBadArgument;
    if (n > 0)
        std::memmove (records, records + (count - n), static_cast<std::size_t> (n) * sizeof (PitchMark));
    count = n;
    return tvrfOk;
}

int CPitchMarks::allocate (int n)
{
    if (reserved)
        return tvrfErrWrongState;
    if (n < 1)
        return tvrfErrBadArgument;
    PitchMark* fresh = allocateRecords (n);
    if (fresh == nullptr)
        return tvrfErrOutOfMemory;
    std::memset (fresh, 0, static_cast<std::size_t> (n) * sizeof (PitchMark));
    // The old records are freed only once the new block exists, and their contents are dropped:
    // count restarts at 0.
    tvrfFree (records);
    records = fresh;
    capacity = n;
    count = 0;
    reserved = true;
    return tvrfOk;
}

int CPitchMarks::getMarks (PitchMark** marks)
{
    if (marks != nullptr)
        *marks = records;
    return count;
}

int CPitchMarks::setMarks (const PitchMark* marks, int n)
{
    if (n < 0 || (n > 0 && marks == nullptr))
        return tvrfErrBadArgument;
    // A reserved store, or one never given memory, takes a fresh copy of exactly n records; n of 0
    // frees the array and leaves capacity 0.
    if (reserved || capacity == 0)
    {
        // The new array is made before the old one goes, so a failure changes nothing.
        PitchMark* fresh = nullptr;
        if (n > 0)
        {
            fresh = allocateRecords (n);
            if (fresh == nullptr)
                return tvrfErrOutOfMemory;
            std::memcpy (fresh, marks, static_cast<std::size_t> (n) * sizeof (PitchMark));
        }
        tvrfFree (records);
        records = fresh;
        capacity = n;
    }
    else
    {
        // A store grown only by appendMark is overwritten in place and must be given exactly
        // capacity records; memmove lets marks point into records, as getMarks lends them.
        if (n != capacity)
            return tvrfErrBadArgument;
        std::memmove (records, marks, static_cast<std::size_t> (n) * sizeof (PitchMark));
    }
    count = n;
    reserved = true;
    return tvrfOk;
}

int CPitchMarks::appendMark (std::int32_t position, float voicing, float level, float onsetStrength,
                             float peakSpread, float period)
{
    if (count == capacity)
    {
        // Doubling keeps long recordings (hundreds of thousands of marks) linear in time.
        if (capacity > std::numeric_limits<int>::max() / 2)
            return tvrfErrOutOfMemory;
        // Example: capacity 0 becomes 1, 2, ... 16, then 32, 64. Existing records are copied and
        // the new tail is zeroed.
        const int grown = capacity < 16 ? capacity + 1 : capacity * 2;
        PitchMark* fresh = allocateRecords (grown);
        if (fresh == nullptr)
            return tvrfErrOutOfMemory;
        if (count > 0)
            std::memcpy (fresh, records, static_cast<std::size_t> (count) * sizeof (PitchMark));
        std::memset (fresh + count, 0, static_cast<std::size_t> (grown - count) * sizeof (PitchMark));
        tvrfFree (records);
        records = fresh;
        capacity = grown;
    }
    // The braces take the fields in the order position, level, onset strength, voicing, spread,
    // period, which is not the parameter order.
    records[count++] = PitchMark { position, level, onsetStrength, voicing, peakSpread, period };
    return tvrfOk;
}

int CPitchMarks::appendMarkWithoutPeriod (std::int32_t position, float voicing, float level,
                                          float onsetStrength, float peakSpread)
{
    return appendMark (position, voicing, level, onsetStrength, peakSpread, 0.0f);
}

int CPitchMarks::removeLast()
{
    // An empty store stays empty and no error is reported.
    if (count > 0)
        --count;
    return tvrfOk;
}

std::int32_t CPitchMarks::getLastPosition() const
{
    return count > 0 ? records[count - 1].position : -1;
}

std::int32_t CPitchMarks::getPosition (int i) const
{
    return inRange (i) ? records[i].position : -1;
}

std::int32_t CPitchMarks::getDistanceToNext (int i) const
{
    // The last record has no successor, so it gives -1 like an out-of-range index.
    if (i < 0 || i >= count - 1)
        return -1;
    return records[i + 1].position - records[i].position;
}

std::int32_t CPitchMarks::getPeriod (int i) const
{
    // The stored float period is truncated toward zero, so 123.7 gives 123.
    return inRange (i) ? static_cast<std::int32_t> (records[i].period) : -1;
}

float CPitchMarks::getOnsetStrength (int i) const { return inRange (i) ? records[i].onsetStrength : -1.0f; }
float CPitchMarks::getLevel (int i) const { return inRange (i) ? records[i].level : -1.0f; }
float CPitchMarks::getVoicing (int i) const { return inRange (i) ? records[i].voicing : -1.0f; }
float CPitchMarks::getPeakSpread (int i) const { return inRange (i) ? records[i].peakSpread : -1.0f; }

int CPitchMarks::findNearest (int a, std::int32_t p) const
{
    // Needs a to have a successor. The walk only moves forward and stops at the first record whose
    // successor is not strictly closer. With positions 100, 200, 300, p 260 and a 0, the distances
    // are 160, 60, 40, so it returns 2. With p 250 it returns 1, because the tie at 50 is not
    // closer.
    if (count <= 1 || a < 0 || a >= count - 1)
        return -1;
    // Distances are taken in long long, so positions far apart cannot overflow.
    auto distance = [&] (int i) { return std::llabs (static_cast<long long> (records[i].position) - p); };
    int i = a;
    while (i + 1 < count && distance (i + 1) < distance (i))
        ++i;
    return i;
}

std::int32_t CPitchMarks::findNextBeyond (int& index, std::int32_t d) const
{
    if (! inRange (index))
        return -1;
    // The walk starts at index itself, which only qualifies when d is negative; base + d is in
    // long long. With positions 0, 80, 170, index 0 and d 100, it returns 170 and sets index to 2.
    const long long base = records[index].position;
    for (int i = index; i < count; ++i)
    {
        if (records[i].position > base + d)
        {
            index = i;
            return static_cast<std::int32_t> (records[i].position - base);
        }
    }
    return -1;
}
