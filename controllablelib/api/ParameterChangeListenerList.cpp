/*
 * Keeps one parameter's listeners in an array sorted by pointer order, so add and remove find a
 * listener's slot by binary search and turn away duplicates. deliver calls every listener with the
 * lock let go around each call. deliverOnMessageThread either delivers at once or posts a single
 * ParameterChangeMessage, which handleMessage turns back into deliver on the message thread.
 * messagePending is set when a message is posted and cleared at the start of deliver, so
 * announcements from other threads that arrive before the message is handled all share that one
 * message.
 */
#include "controllablelib/api/ParameterChangeListenerList.h"

#include "controllablelib/api/Parameter.h"
#include "controllablelib/api/ParameterChangeMessage.h"

#include <functional>

namespace tvrControllableAPI
{

ParameterChangeListenerList::ParameterChangeListenerList (Parameter* ownerToUse) : owner (ownerToUse) {}

ParameterChangeListenerList::~ParameterChangeListenerList()
{
    clear();
}

// Lower-bound search: returns the first index whose listener does not sort before the given one.
// std::less gives a total order on pointers, which the raw < operator does not promise. Example:
// with A<B<C and list [A,C], searching B gives mid=1 (C is not before B, hi=1), then mid=0 (A is
// before B, lo=1), so the result is 1. Callers hold the lock.
int ParameterChangeListenerList::findInsertIndex (ParameterChangeListener* listener) const
{
    int lo = 0, hi = listeners.size();
    const std::less<const ParameterChangeListener*> before;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (before (listeners.getUnchecked (mid), listener))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A listener equal to the given one can only sit at the lower-bound index, so a single comparison
// there finds a duplicate. Inserting at that index keeps the array sorted.
bool ParameterChangeListenerList::add (ParameterChangeListener* listener)
{
    if (listener == nullptr)
        return false;
    const juce::ScopedLock sl (lock);
    const int index = findInsertIndex (listener);
    if (index < listeners.size() && listeners.getUnchecked (index) == listener)
        return false;
    listeners.insert (index, listener);
    return true;
}

// add never stores null, so removing null finds nothing and returns false.
bool ParameterChangeListenerList::remove (ParameterChangeListener* listener)
{
    const juce::ScopedLock sl (lock);
    const int index = findInsertIndex (listener);
    if (index < listeners.size() && listeners.getUnchecked (index) == listener)
    {
        listeners.remove (index);
        return true;
    }
    return false;
}

bool ParameterChangeListenerList::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return listeners.isEmpty();
}

int ParameterChangeListenerList::size() const
{
    const juce::ScopedLock sl (lock);
    return listeners.size();
}

// The entries are plain pointers, so clearing only forgets the listeners and destroys none of
// them. The destructor relies on this.
void ParameterChangeListenerList::clear()
{
    const juce::ScopedLock sl (lock);
    listeners.clear();
}

// messagePending is cleared before the walk starts, so a change announced from another thread
// while listeners run posts a new message instead of being lost.
void ParameterChangeListenerList::deliver (Parameter* parameter)
{
    const juce::ScopedLock sl (lock);
    messagePending = false;
    if (listeners.isEmpty())
        return;

    // Keeps the parameter alive while its listeners run, whatever they release.
    const Parameter::Ptr keepAlive (parameter);
    // Walks from the end and rereads the size after each call. Example: with three listeners, if
    // the one at index 2 removes itself and another listener, the size drops to 1, so i becomes
    // min(2,1)-1 = 0 and only the survivor at index 0 is visited.
    for (int i = listeners.size() - 1; i >= 0;)
    {
        auto* listener = listeners.getUnchecked (i);
        {
            // The lock is released for the call, so other threads can add, remove or post while a
            // listener runs.
            const juce::ScopedUnlock unlock (lock);
            listener->parameterChanged (keepAlive);
        }
        // Listeners removed during the call are not visited, and the walk never runs past the end.
        i = juce::jmin (i, listeners.size()) - 1;
    }
}

// On the message thread the call delivers at once. On any other thread it posts only when no
// message is waiting and someone is listening, so an empty list never posts anything.
void ParameterChangeListenerList::deliverOnMessageThread (Parameter* parameter)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        deliver (parameter);
        return;
    }
    const juce::ScopedLock sl (lock);
    if (! messagePending && ! listeners.isEmpty())
    {
        messagePending = true;
        postMessage (new ParameterChangeMessage (parameter));
    }
}

// Messages of any other class are ignored. The parameter delivered is the one the message carries.
void ParameterChangeListenerList::handleMessage (const juce::Message& message)
{
    if (auto* change = dynamic_cast<const ParameterChangeMessage*> (&message))
        deliver (change->parameter);
}

} // namespace tvrControllableAPI
