/*
 * The default factory makes the chord-engine main controller and sub-controller; getDefault
 * returns a function-local static, created on its first call and shared by every caller.
 */
#include "engine/CtvrJHarmonizerControllerFactory.h"

#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"

CtvrJHarmonizerMainControllerBase* CtvrJHarmonizerControllerFactory::createMainController()
{
    return new CtvrJHarmonizerQuorvaneCtrl();
}

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerControllerFactory::createSubController()
{
    return new CtvrJHarmonizerQuorvaneSubCtrl();
}

CtvrJHarmonizerControllerFactory& CtvrJHarmonizerControllerFactory::getDefault()
{
    static CtvrJHarmonizerControllerFactory factory;
    return factory;
}
