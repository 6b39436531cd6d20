// The one background thread of the process that keeps every buffering reader's ring filled.
// Created when the first ring registers, deleted by its idle timer five seconds after the last
// ring has gone. Creation and deletion happen under readerThreadSingletonLock.
#pragma once

#include <juce_events/juce_events.h>

class SharedBufferingAudioReader;

class CtvrJSharedBufferingAudioReaderThread : public juce::DeletedAtShutdown,
                                              public juce::Thread,
                                              private juce::Timer
{
public:
    static constexpr int idleTimeoutMs = 5000;

    ~CtvrJSharedBufferingAudioReaderThread() override;

    // The live thread, created when there is none. Takes the process-wide lock, so a caller
    // never receives a thread that the idle timer is deleting.
    static CtvrJSharedBufferingAudioReaderThread* getInstance();

    // Registers the ring with the live thread (created when needed) and starts it.
    static void registerReader (SharedBufferingAudioReader* ring);
    // Removes the ring; the last one out starts the idle timer.
    static void unregisterReader (SharedBufferingAudioReader* ring);
    // Wakes the thread if it exists, without ever waiting: safe on the audio thread.
    static void wakeIfRunning();

    // For tests and diagnostics: whether a thread exists, and how many were ever created.
    static bool exists();
    static int getNumCreated();

    void addReader (SharedBufferingAudioReader* ring);
    void removeReader (SharedBufferingAudioReader* ring);
    int getNumReaders() const;

    void run() override;

private:
    CtvrJSharedBufferingAudioReaderThread();
    void timerCallback() override;

    juce::Array<SharedBufferingAudioReader*> readers;
    juce::CriticalSection readersLock;

    JUCE_DECLARE_NON_COPYABLE (CtvrJSharedBufferingAudioReaderThread)
};
