// The listeners of one parameter, sorted by address and without duplicates. The lock is never
// held while a listener runs, so listeners may add, remove or announce from inside the call.
#pragma once

#include "controllablelib/api/ChangeListenerList.h"
#include "controllablelib/api/ParameterChangeListener.h"

namespace tvrControllableAPI
{

class ParameterChangeListenerList : public ChangeListenerList
{
public:
    explicit ParameterChangeListenerList (Parameter* owner);
    ~ParameterChangeListenerList() override;

    // True when the listener was not on the list yet.
    bool add (ParameterChangeListener* listener);
    // True when the listener was on the list.
    bool remove (ParameterChangeListener* listener);
    bool isEmpty() const;
    int size() const;
    void clear();

    // Calls every listener now, in the calling thread, from the last to the first.
    void deliver (Parameter* parameter);
    // Delivers now on the message thread; from any other thread posts one message (at most
    // one waits at a time) and delivers when it arrives.
    void deliverOnMessageThread (Parameter* parameter);

    void handleMessage (const juce::Message& message) override;

private:
    juce::Array<ParameterChangeListener*> listeners;
    Parameter* const owner;

    int findInsertIndex (ParameterChangeListener* listener) const;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeListenerList)
};

} // namespace tvrControllableAPI
