// Makes the controllers that reading a project and copying a melody need. The default makes the
// chord-engine controllers; a manager can be given another factory (tests record with theirs).
#pragma once

class CtvrJHarmonizerMainControllerBase;
class CtvrJHarmonizerSubCtrlBase;

class CtvrJHarmonizerControllerFactory
{
public:
    virtual ~CtvrJHarmonizerControllerFactory() = default;

    // New objects, owned by the caller; null when this factory makes none.
    virtual CtvrJHarmonizerMainControllerBase* createMainController();
    virtual CtvrJHarmonizerSubCtrlBase* createSubController();

    static CtvrJHarmonizerControllerFactory& getDefault();
};
