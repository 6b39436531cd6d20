#include "plugin/CtvrJIdleMessageGate.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
// The name the format wrapper gives the thread that runs the loop while the host does not.
const char* const wrapperThreadName = "JUCE Plugin Message Thread";
// The longest wait: whatever might come without a ready source is seen this late at the most.
constexpr int longestWaitMs = 100;
// How soon after an editor closes the wrapper's thread waits again instead of sleeping.
constexpr int rearmIntervalMs = 250;

void signal (int fd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
}

void drain (int fd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read (fd, &count, sizeof (count));
}

class Rearmer;

// What the run loop's callback holds: it may be called once more after the gate has gone.
struct GateState : juce::Thread::Listener
{
    GateState() : readyFd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC)), wakeFd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    ~GateState() override
    {
        if (readyFd >= 0)
            ::close (readyFd);
        if (wakeFd >= 0)
            ::close (wakeFd);
    }

    bool usable() const { return readyFd >= 0 && wakeFd >= 0; }

    // The wrapper's thread is told to stop (an editor opens, an instance is made): end the wait.
    void exitSignalSent() override { signal (wakeFd); }

    void arm()
    {
        signal (readyFd);
        armed = true;
    }

    void disarm()
    {
        drain (readyFd);
        armed = false;
    }

    // Called on the thread that runs the loop, whenever the gate is ready.
    void onReady();

    const int readyFd, wakeFd;
    std::atomic<bool> closed { false }, armed { false };
    std::mutex mutex;                    // guards the two below
    juce::Thread* listened = nullptr;    // the wrapper's thread, once seen
    Rearmer* rearmer = nullptr;
};

// Sets the gate up again once the wrapper's thread runs the loop (its callbacks run on whichever
// thread dispatches).
class Rearmer : public juce::Timer
{
public:
    explicit Rearmer (GateState& s) : state (s) {}
    ~Rearmer() override { stopTimer(); }

    void timerCallback() override
    {
        auto* thread = juce::Thread::getCurrentThread();
        if (state.closed || thread == nullptr || thread->getThreadName() != wrapperThreadName)
            return;
        stopTimer();
        state.arm();
    }

private:
    GateState& state;
};

void GateState::onReady()
{
    if (closed)
        return;

    auto* thread = juce::Thread::getCurrentThread();
    if (thread == nullptr || thread->getThreadName() != wrapperThreadName)
    {
        // The host drives the loop and returns once nothing is ready: the gate must not be.
        disarm();
        const std::lock_guard<std::mutex> lock (mutex);
        if (rearmer != nullptr)
            rearmer->startTimer (rearmIntervalMs);
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (listened != thread)
        {
            if (listened != nullptr)
                listened->removeListener (this);
            thread->addListener (this);
            listened = thread;
        }
    }
    if (thread->threadShouldExit())
        return;

    std::vector<pollfd> sources;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (fd != readyFd)
            sources.push_back ({ fd, POLLIN, 0 });
    sources.push_back ({ wakeFd, POLLIN, 0 });
    ::poll (sources.data(), (nfds_t) sources.size(), longestWaitMs);
    drain (wakeFd);
}

class Gate
{
public:
    Gate() : state (std::make_shared<GateState>()), rearmer (*state)
    {
        if (! state->usable())
            return;
        state->rearmer = &rearmer;
        juce::LinuxEventLoop::registerFdCallback (state->readyFd, [s = state] (int) { s->onReady(); });
        registered = true;
        // The instance is made while the host drives the loop; the wrapper's thread takes it up
        // again afterwards.
        rearmer.startTimer (rearmIntervalMs);
    }

    ~Gate()
    {
        state->closed = true;
        {
            const std::lock_guard<std::mutex> lock (state->mutex);
            state->rearmer = nullptr;
            if (state->listened != nullptr)
                state->listened->removeListener (state.get());
            state->listened = nullptr;
        }
        rearmer.stopTimer();
        if (registered)
            juce::LinuxEventLoop::unregisterFdCallback (state->readyFd);
    }

private:
    std::shared_ptr<GateState> state;
    Rearmer rearmer;
    bool registered = false;
};

std::mutex gateMutex;
int gateUsers = 0;
// Not a static object: nothing of it may be torn down as the library unloads, after the toolkit.
Gate* gate = nullptr;
} // namespace

void CtvrJIdleMessageGate::acquire()
{
    const std::lock_guard<std::mutex> lock (gateMutex);
    if (gateUsers++ == 0)
        gate = new Gate();
}

void CtvrJIdleMessageGate::release()
{
    const std::lock_guard<std::mutex> lock (gateMutex);
    if (--gateUsers == 0)
    {
        delete gate;
        gate = nullptr;
    }
}
