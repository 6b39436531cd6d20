// Holds a parameter's announcements back: it only notes that a change happened, and announces
// once when it is destroyed.
#pragma once

#include "controllablelib/api/Parameter.h"

namespace tvrControllableLib
{

class PostponingChangeListenerStrategy : public tvrControllableAPI::ChangeListenerStrategy
{
public:
    explicit PostponingChangeListenerStrategy (tvrControllableAPI::Parameter* p) : parameter (p) {}

    ~PostponingChangeListenerStrategy() override
    {
        if (changed)
            parameter->sendChange (false);
    }

    void announceChange() override { changed = true; }
    bool hasChanged() const { return changed; }

private:
    tvrControllableAPI::Parameter::Ptr parameter;
    bool changed = false;
};

} // namespace tvrControllableLib
