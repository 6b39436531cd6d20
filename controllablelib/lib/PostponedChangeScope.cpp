#include "controllablelib/lib/PostponedChangeScope.h"

#include "controllablelib/lib/InformOnChangeStrategy.h"
#include "controllablelib/lib/PostponingChangeListenerStrategy.h"

#include <vector>

namespace tvrControllableLib
{

PostponedChangeScope::~PostponedChangeScope()
{
    restoreAndAnnounce();
}

void PostponedChangeScope::postponeParameter (tvrControllableAPI::Parameter* parameter)
{
    if (parameter == nullptr)
        return;
    auto strategy = parameter->getChangeStrategy();
    // A parameter's own strategy is held in place: a host thread may be announcing through it
    // right now, and must never meet a strategy that is being replaced or deleted.
    if (auto* informing = dynamic_cast<InformOnChangeStrategy*> (strategy.get()))
    {
        informing->hold();
        holdingStrategies.add (strategy);
        savedStrategies.add (nullptr);
    }
    else
    {
        holdingStrategies.add (nullptr);
        savedStrategies.add (strategy);
        parameter->setChangeStrategy (new PostponingChangeListenerStrategy (parameter));
    }
    parameters.add (parameter);
}

void PostponedChangeScope::postponeControllable (tvrControllableAPI::Controllable& controllable)
{
    for (auto* parameter : controllable.getParameters())
        postponeParameter (parameter);
}

void PostponedChangeScope::restoreAndAnnounce()
{
    // What each entry announces: its parameter, or its postponing strategy as it dies.
    struct Pending
    {
        tvrControllableAPI::Parameter::Ptr parameter;
        tvrControllableAPI::ChangeListenerStrategy::Ptr postponing;
    };

    // From the last entry back, so that a parameter entered twice ends its holds in the order
    // they began, or gets its original strategy back rather than the first postponing one.
    std::vector<Pending> pending ((size_t) parameters.size());
    for (int i = parameters.size(); --i >= 0;)
    {
        auto* parameter = parameters.getObjectPointerUnchecked (i);
        if (auto* holding = dynamic_cast<InformOnChangeStrategy*> (holdingStrategies.getObjectPointerUnchecked (i)))
        {
            if (holding->release())
                pending[(size_t) i].parameter = parameter;
        }
        else
        {
            pending[(size_t) i].postponing = parameter->getChangeStrategy();
            parameter->setChangeStrategy (savedStrategies.getObjectPointerUnchecked (i));
        }
    }

    for (int i = parameters.size(); --i >= 0;)
    {
        parameters.remove (i);
        holdingStrategies.remove (i);
        savedStrategies.remove (i);
    }

    // The last postponed first, each parameter at most once.
    while (! pending.empty())
    {
        if (auto parameter = pending.back().parameter)
            parameter->sendChange (false);
        pending.pop_back();
    }
}

} // namespace tvrControllableLib
