// The processor's switches that the project document carries. The project manager reads and
// writes them through this, so that it does not depend on the processor class.
#pragma once

class CtvrJProjectSettings
{
public:
    virtual ~CtvrJProjectSettings() = default;

    virtual int getFollowHost() const = 0;
    virtual void setFollowHost (int follow) = 0;
    virtual int getMidiTriggerMode() const = 0;
    virtual void setMidiTriggerMode (int triggerMode) = 0;
};
