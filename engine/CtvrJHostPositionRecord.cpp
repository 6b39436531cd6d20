/*
 * Passes host transport data (playhead flag, tempo, time signature) from one writing thread to
 * readers without blocking, using a sequence counter. The counter is odd while a publish is in
 * progress and even when it is done. read copies the fields and retries until it saw the same even
 * count before and after the copy. Only one thread may publish at a time, because the increment is
 * a separate load and store.
 */
#include "engine/CtvrJHostPositionRecord.h"

#include <thread>

void CtvrJHostPositionRecord::publish (const Position& position) noexcept
{
    const auto start = sequence.load (std::memory_order_relaxed);
    sequence.store (start + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    hasPlayHead.store (position.hasPlayHead, std::memory_order_relaxed);
    bpm.store (position.bpm, std::memory_order_relaxed);
    numerator.store (position.numerator, std::memory_order_relaxed);
    denominator.store (position.denominator, std::memory_order_relaxed);

    sequence.store (start + 2, std::memory_order_release);
}

CtvrJHostPositionRecord::Position CtvrJHostPositionRecord::read() const noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        Position copy;
        copy.hasPlayHead = hasPlayHead.load (std::memory_order_relaxed);
        copy.bpm = bpm.load (std::memory_order_relaxed);
        copy.numerator = numerator.load (std::memory_order_relaxed);
        copy.denominator = denominator.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        // An odd value means a write was in progress, and a changed value means one overlapped the
        // copy. Either way the copy may mix old and new fields, so it is retried.
        if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
            return copy;
        // The writer is preempted mid-publish only rarely; give it the processor back.
        if (attempt > 16)
            std::this_thread::yield();
    }
}
