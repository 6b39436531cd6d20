/*
 * Implements the shared base of every parameter type. The constructor sets exactly one kind flag,
 * the list flag and a default converter. The factories make parameters and value lists bound to
 * this type. Change announcements go into a lock-free FIFO. A timer drains that FIFO through
 * deliverQueued, which first prints the overruns the FIFO counted. The timer is shared by a
 * reference count, so acquireTimer and releaseTimer calls must pair up.
 */
#include "controllablelib/lib/ParameterTypeImpl.h"

#include "controllablelib/lib/ParameterValueListImpl.h"
#include "controllablelib/lib/ValueHoldingParameter.h"

#include <cstdio>

namespace tvrControllableLib
{

ParameterTypeImpl::ParameterTypeImpl (Kind kind, bool isListType)
    : stringFlag (kind == Kind::stringType), floatFlag (kind == Kind::floatType), intFlag (kind == Kind::intType),
      boolFlag (kind == Kind::boolType), listFlag (isListType), converter (new DefaultValueConverter())
{
}

ParameterTypeImpl::~ParameterTypeImpl()
{
    // The timer is the first-declared member, so it would otherwise be destroyed after the queue
    // and converter it works on; resetting it here ends it first.
    timer.reset();
}

tvrControllableAPI::ParameterDef::Ptr ParameterTypeImpl::createParameter (const juce::String& name)
{
    return new ValueHoldingParameter (name, this);
}

tvrControllableAPI::ParameterValueList::Ptr ParameterTypeImpl::createValueList (tvrControllableAPI::Parameter* parameter, int kind)
{
    return new ParameterValueListImpl (parameter, kind);
}

bool ParameterTypeImpl::enqueueChange (tvrControllableAPI::Parameter* parameter)
{
    // A full queue is only counted here (this may be the audio thread); the timer prints it.
    return queue.push (parameter);
}

bool ParameterTypeImpl::removeFromQueue (tvrControllableAPI::Parameter* parameter)
{
    return queue.blank (parameter);
}

void ParameterTypeImpl::clearQueue()
{
    queue.blankAll();
}

void ParameterTypeImpl::acquireTimer()
{
    // fetch_add returns the old count, so only the caller that moves it from 0 to 1 creates and
    // starts the timer; later callers only count.
    if (timerUsers.fetch_add (1) == 0)
    {
        timer = std::make_unique<AsyncUpdateTimer> (*this);
        timer->startTimer (timer->getInterval());
    }
}

void ParameterTypeImpl::releaseTimer()
{
    // Only the call that brings the count from 1 to 0 stops and destroys the timer.
    if (timerUsers.fetch_sub (1) == 1)
    {
        timer->stopTimer();
        timer.reset();
    }
}

void ParameterTypeImpl::reportDrops()
{
    int freeSlots = 0;
    // Returns the number of dropped pushes and fills freeSlots with the queue's free space.
    const int dropped = queue.takeDrops (freeSlots);
    for (int i = 0; i < dropped; ++i)
        std::printf ("overrun in LockFreeParameterFifo, freespace is %d/%d\n", freeSlots, LockFreeParameterFifo::capacity);
    if (dropped > 0)
        std::fflush (stdout);
}

void ParameterTypeImpl::deliverQueued()
{
    reportDrops();
    tvrControllableAPI::Parameter* parameter = nullptr;
    // The running check is repeated on every pass, so releasing the timer ends delivery even with
    // entries left; null entries are skipped below.
    while (isTimerRunning() && queue.pop (parameter))
    {
        if (parameter != nullptr)
            parameter->sendChange (true);
    }
}

} // namespace tvrControllableLib
