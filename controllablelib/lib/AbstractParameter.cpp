/*
 * Handles a parameter's listener bookkeeping and its change announcements, and makes automation
 * handles, forwarding parameters and copies. There are two listener lists: immediate ones run on
 * the announcing thread, and message-thread ones either run at once or are handed to the type's
 * queue when the announcement comes from another thread. listenerCount and immediateCount mirror
 * what the lists hold, so sendChange can decide without taking a list's lock.
 */
#include "controllablelib/lib/AbstractParameter.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/BasicAutomationHandle.h"
#include "controllablelib/lib/ForwardingParameterValues.h"
#include "controllablelib/lib/InformOnChangeStrategy.h"

namespace tvrControllableLib
{

// Both lists and the default InformOnChangeStrategy are built with this as their parameter.
AbstractParameter::AbstractParameter (const juce::String& nameToUse)
    : name (nameToUse), messageThreadListeners (this), immediateListeners (this),
      changeStrategy (new InformOnChangeStrategy (this))
{
}

AbstractParameter::~AbstractParameter() = default;

void AbstractParameter::addListener (tvrControllableAPI::ParameterChangeListener* listener, bool immediate)
{
    // Counts what is on the lists, so a listener added twice is counted once.
    if ((immediate ? immediateListeners : messageThreadListeners).add (listener))
    {
        ++listenerCount;
        if (immediate)
            ++immediateCount;
    }
}

// The immediate flag must match the one used when adding. Removing from the other list returns
// false and leaves the counters unchanged.
void AbstractParameter::removeListener (tvrControllableAPI::ParameterChangeListener* listener, bool immediate)
{
    if ((immediate ? immediateListeners : messageThreadListeners).remove (listener))
    {
        --listenerCount;
        if (immediate)
            --immediateCount;
    }
}

// Reads the lists themselves, each under its own lock, rather than the counters.
bool AbstractParameter::hasListeners() const
{
    return ! immediateListeners.isEmpty() || ! messageThreadListeners.isEmpty();
}

// Example: on a host thread with no listeners it returns at once. With an immediate listener and
// skipImmediate false, that listener runs here, and then the parameter is handed to its type's
// queue.
void AbstractParameter::sendChange (bool skipImmediate)
{
    // The framework's own thread test takes a mutex; the host's thread must take none but the
    // queue's, so compare with the message thread's id directly.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = messageManager != nullptr
                                 && messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
    // On the message thread the call continues even with no listeners. Delivery then only clears
    // the pending flag.
    if (! onMessageThread && listenerCount.load() == 0)
        return;

    if (! skipImmediate && immediateCount.load() > 0)
        immediateListeners.deliver (this);

    if (! onMessageThread)
    {
        // A parameter without a type queues nothing.
        if (auto* type = getType())
            type->enqueueChange (this);
        return;
    }
    // Reached only on the message thread, so delivery happens at once.
    messageThreadListeners.deliverOnMessageThread (this);
}

tvrControllableAPI::AutomationHandle::Ptr AbstractParameter::createAutomationHandle (tvrControllableToolbox::AutomatedAudioProcessor* processor,
                                                                                    int index, const juce::String& hostName,
                                                                                    tvrControllableAPI::AutomationNormalizer* normalizer)
{
    // The handle holds this parameter and the parameter holds the handle: whoever registered
    // it breaks the cycle with removeAutomationHandle.
    tvrControllableAPI::AutomationHandle::Ptr handle (new BasicAutomationHandle (processor, index, hostName, this, normalizer));
    setAutomationHandle (handle.get());
    return handle;
}

tvrControllableAPI::ChangeListenerStrategy::Ptr AbstractParameter::getChangeStrategy() const
{
    return changeStrategy;
}

void AbstractParameter::setChangeStrategy (tvrControllableAPI::ChangeListenerStrategy* strategy)
{
    changeStrategy = strategy;
}

// A null type means this parameter's type. The new parameter's current value, minimum, maximum and
// default are each replaced by forwarding values that target this parameter's matching values.
// Each forwarding value registers as a message-thread listener here. Choices and value list are
// not forwarded. When the type answers false to all four tests, the new parameter keeps its own
// values.
tvrControllableAPI::ParameterDef::Ptr AbstractParameter::createForwardingParameter (const juce::String& newName,
                                                                                    tvrControllableAPI::ParameterType* type)
{
    if (type == nullptr)
        type = getType();
    auto forwarding = type->createParameter (newName);

    // Takes a factory that makes a forwarding value from a source value, and applies it to each of
    // the four values in turn.
    auto forwardAll = [&] (auto makeValue) {
        auto* target = forwarding.get();
        target->getValue()->replaceWith (makeValue (*getValue()).get());
        target->getMinimum()->replaceWith (makeValue (*getMinimum()).get());
        target->getMaximum()->replaceWith (makeValue (*getMaximum()).get());
        target->getDefaultValue()->replaceWith (makeValue (*getDefaultValue()).get());
    };

    // The lambdas capture a plain pointer. The forwarding Ptr keeps the new parameter alive while
    // they run.
    auto* owner = forwarding.get();
    if (type->isFloat())
        forwardAll ([owner] (auto& v) { return tvrControllableAPI::ParameterValue::Ptr (new ForwardingFloatParameterValue (owner, &v)); });
    else if (type->isString())
        forwardAll ([owner] (auto& v) { return tvrControllableAPI::ParameterValue::Ptr (new ForwardingStringParameterValue (owner, &v)); });
    else if (type->isInt())
        forwardAll ([owner] (auto& v) { return tvrControllableAPI::ParameterValue::Ptr (new ForwardingIntParameterValue (owner, &v)); });
    else if (type->isBool())
        forwardAll ([owner] (auto& v) { return tvrControllableAPI::ParameterValue::Ptr (new ForwardingBoolParameterValue (owner, &v)); });

    return forwarding;
}

// Makes a new parameter of the same type and name. Choices and value list are rebuilt item by
// item, then the four single values are assigned. Listeners, strategy and automation handle are
// not copied.
tvrControllableAPI::ParameterDef::Ptr AbstractParameter::createCopy()
{
    auto copy = getType()->createParameter (name);

    auto copyList = [] (tvrControllableAPI::ParameterValueList& from, tvrControllableAPI::ParameterValueList& to) {
        // The target list is cleared first, so items the new parameter starts with do not remain
        // alongside the copied ones.
        to.clear();
        for (auto* item : from.getItems())
            to.appendDefault()->assign (*item);
    };
    copyList (*getChoices(), *copy->getChoices());
    copyList (*getValueList(), *copy->getValueList());

    copy->getValue()->assign (*getValue());
    copy->getMinimum()->assign (*getMinimum());
    copy->getMaximum()->assign (*getMaximum());
    copy->getDefaultValue()->assign (*getDefaultValue());
    return copy;
}

} // namespace tvrControllableLib
