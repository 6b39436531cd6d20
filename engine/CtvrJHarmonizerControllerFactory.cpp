#include "engine/CtvrJHarmonizerControllerFactory.h"

CtvrJHarmonizerMainControllerBase* CtvrJHarmonizerControllerFactory::createMainController() { return nullptr; }

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerControllerFactory::createSubController() { return nullptr; }

CtvrJHarmonizerControllerFactory& CtvrJHarmonizerControllerFactory::getDefault()
{
    static CtvrJHarmonizerControllerFactory factory;
    return factory;
}
