// Every parameter's usual strategy: each change is announced at once.
#pragma once

#include "controllablelib/lib/AbstractChangeListenerStrategy.h"

namespace tvrControllableLib
{

class InformOnChangeStrategy : public AbstractChangeListenerStrategy
{
public:
    using AbstractChangeListenerStrategy::AbstractChangeListenerStrategy;

    void announceChange() override { parameter->sendChange (false); }
};

} // namespace tvrControllableLib
