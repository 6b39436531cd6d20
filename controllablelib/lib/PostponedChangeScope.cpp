#include "controllablelib/lib/PostponedChangeScope.h"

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
    savedStrategies.add (parameter->getChangeStrategy());
    parameter->setChangeStrategy (new PostponingChangeListenerStrategy (parameter));
    parameters.add (parameter);
}

void PostponedChangeScope::postponeControllable (tvrControllableAPI::Controllable& controllable)
{
    for (auto* parameter : controllable.getParameters())
        postponeParameter (parameter);
}

void PostponedChangeScope::restoreAndAnnounce()
{
    // Restored from the last entry back, so that a parameter entered twice gets its original
    // strategy back rather than the first postponing one.
    std::vector<tvrControllableAPI::ChangeListenerStrategy::Ptr> postponing ((size_t) parameters.size());
    for (int i = parameters.size(); --i >= 0;)
    {
        auto* parameter = parameters.getObjectPointerUnchecked (i);
        postponing[(size_t) i] = parameter->getChangeStrategy();
        parameter->setChangeStrategy (savedStrategies.getObjectPointerUnchecked (i));
    }

    for (int i = parameters.size(); --i >= 0;)
    {
        parameters.remove (i);
        savedStrategies.remove (i);
    }

    // Each postponing strategy announces as it dies: the last postponed first.
    while (! postponing.empty())
        postponing.pop_back();
}

} // namespace tvrControllableLib
