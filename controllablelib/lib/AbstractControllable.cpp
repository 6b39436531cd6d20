/*
 * Implements lookup by name and the text listing as linear walks over getParameters(). It also
 * releases a parameter array, taking the message manager's lock only when some parameter still has
 * listeners.
 */
#include "controllablelib/lib/AbstractControllable.h"

#include <juce_events/juce_events.h>

namespace tvrControllableLib
{

// Compares exact names. With duplicate names the first match wins, and it returns null when no
// name matches.
tvrControllableAPI::ParameterDef::Ptr AbstractControllable::getParameter (const juce::String& name) const
{
    for (auto* parameter : getParameters())
        if (parameter->getName() == name)
            return parameter;
    return nullptr;
}

juce::String AbstractControllable::describe() const
{
    const auto& parameters = getParameters();
    // Example: two parameters gain=0.5 and mute=0 give "controllable defines 2 parameters:\n"
    // followed by "gain=0.5\n" and "mute=0\n".
    juce::String text = "controllable defines " + juce::String (parameters.size()) + " parameters:\n";
    for (auto* parameter : parameters)
        text << parameter->getName() << "=" << parameter->getValue()->getText() << "\n";
    return text;
}

void AbstractControllable::releaseParameters (Parameters& parameters)
{
    // The || stops calling hasListeners once one parameter reports listeners.
    bool listened = false;
    for (auto* parameter : parameters)
        listened = listened || parameter->hasListeners();

    if (! listened)
    {
        // With no listeners on any parameter, the array is cleared without taking the message
        // manager's lock.
        parameters.clear();
        return;
    }

    // Some hosts tear a plug-in down on their own thread while holding this lock already.
    const juce::MessageManagerLock lock;
    jassert (juce::MessageManager::getInstanceWithoutCreating() != nullptr
             && juce::MessageManager::getInstanceWithoutCreating()->currentThreadHasLockedMessageManager());
    parameters.clear();
}

} // namespace tvrControllableLib
