// A change strategy bound to one parameter (plain pointer: the parameter owns its strategy).
#pragma once

#include "controllablelib/api/Parameter.h"

namespace tvrControllableLib
{

class AbstractChangeListenerStrategy : public tvrControllableAPI::ChangeListenerStrategy
{
public:
    explicit AbstractChangeListenerStrategy (tvrControllableAPI::Parameter* p) : parameter (p) {}

protected:
    tvrControllableAPI::Parameter* const parameter;
};

} // namespace tvrControllableLib
