#include "engine/CtvrJSharedBufferingAudioReaderThread.h"

#include "engine/SharedBufferingAudioReader.h"
#include "resources/LoadTimeLocks.h"

#include <atomic>

namespace
{
// Read and written only under readerThreadSingletonLock.
CtvrJSharedBufferingAudioReaderThread* instance = nullptr;
std::atomic<int> numCreated { 0 };
} // namespace

CtvrJSharedBufferingAudioReaderThread::CtvrJSharedBufferingAudioReaderThread()
    : juce::Thread ("Audio Reader Buffer")
{
    numCreated.fetch_add (1, std::memory_order_relaxed);
}

CtvrJSharedBufferingAudioReaderThread::~CtvrJSharedBufferingAudioReaderThread()
{
    stopTimer();
    stopThread (10000);

    const juce::ScopedLock sl (readerThreadSingletonLock);
    if (instance == this)
        instance = nullptr;
}

CtvrJSharedBufferingAudioReaderThread* CtvrJSharedBufferingAudioReaderThread::getInstance()
{
    const juce::ScopedLock sl (readerThreadSingletonLock);

    if (instance == nullptr)
        instance = new CtvrJSharedBufferingAudioReaderThread();

    return instance;
}

void CtvrJSharedBufferingAudioReaderThread::registerReader (SharedBufferingAudioReader* ring)
{
    // Under the process-wide lock the idle timer cannot delete the thread between the look-up
    // and the registration.
    const juce::ScopedLock sl (readerThreadSingletonLock);
    getInstance()->addReader (ring);
}

void CtvrJSharedBufferingAudioReaderThread::unregisterReader (SharedBufferingAudioReader* ring)
{
    const juce::ScopedLock sl (readerThreadSingletonLock);
    if (instance != nullptr)
        instance->removeReader (ring);
}

void CtvrJSharedBufferingAudioReaderThread::wakeIfRunning()
{
    // The audio thread must not wait behind a deletion (which stops the thread, up to seconds):
    // when the lock is busy the wake is skipped and the thread's own 50 ms wait covers it.
    const juce::ScopedTryLock stl (readerThreadSingletonLock);
    if (stl.isLocked() && instance != nullptr)
        instance->notify();
}

bool CtvrJSharedBufferingAudioReaderThread::exists()
{
    const juce::ScopedLock sl (readerThreadSingletonLock);
    return instance != nullptr;
}

int CtvrJSharedBufferingAudioReaderThread::getNumCreated()
{
    return numCreated.load (std::memory_order_relaxed);
}

void CtvrJSharedBufferingAudioReaderThread::addReader (SharedBufferingAudioReader* ring)
{
    {
        const juce::ScopedLock sl (readersLock);
        readers.addIfNotAlreadyThere (ring);
    }

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::highest);

    stopTimer();
    notify();
}

void CtvrJSharedBufferingAudioReaderThread::removeReader (SharedBufferingAudioReader* ring)
{
    bool nowEmpty = false;
    {
        const juce::ScopedLock sl (readersLock);
        const int before = readers.size();
        readers.removeAllInstancesOf (ring);
        nowEmpty = before > 0 && readers.isEmpty();
    }

    if (nowEmpty)
        startTimer (idleTimeoutMs);
}

int CtvrJSharedBufferingAudioReaderThread::getNumReaders() const
{
    const juce::ScopedLock sl (readersLock);
    return readers.size();
}

void CtvrJSharedBufferingAudioReaderThread::run()
{
    while (! threadShouldExit())
    {
        bool anyRead = false;
        {
            // Held across each fill, so a ring cannot leave the list while it is being filled.
            const juce::ScopedLock sl (readersLock);

            for (int i = readers.size(); --i >= 0;)
            {
                if (threadShouldExit())
                    return;

                if (readers.getUnchecked (i)->fill())
                    anyRead = true;
            }
        }

        if (! anyRead)
            wait (50);
    }
}

void CtvrJSharedBufferingAudioReaderThread::timerCallback()
{
    stopTimer();

    const juce::ScopedLock sl (readerThreadSingletonLock);

    if (getNumReaders() > 0)
        return;

    if (instance == this)
        instance = nullptr;

    delete this;
}
