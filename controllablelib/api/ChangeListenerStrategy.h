// Decides how a stored value's change becomes an announcement of its parameter.
#pragma once

#include <juce_core/juce_core.h>

namespace tvrControllableAPI
{

class ChangeListenerStrategy : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ChangeListenerStrategy>;

    ~ChangeListenerStrategy() override = default;
    virtual void announceChange() = 0;
};

} // namespace tvrControllableAPI
