// Snaps pans close to the centre to exactly the centre when they are stored.
#pragma once

#include "controllablelib/lib/ValueModifierImpl.h"

#include <cmath>

class PanValueModifier : public tvrControllableLib::ValueModifierImpl
{
public:
    int doubleToStored (const Value&, double shown, double& stored) const override
    {
        stored = std::abs (shown) < 0.025 ? 0.0 : shown;
        return 0;
    }
};
