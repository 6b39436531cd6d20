// Holds back the announcements of the parameters entered into it until it closes; then each
// parameter that changed announces once, the last postponed first.
#pragma once

#include "controllablelib/api/Controllable.h"

namespace tvrControllableLib
{

class PostponedChangeScope
{
public:
    PostponedChangeScope() = default;
    ~PostponedChangeScope();

    void postponeParameter (tvrControllableAPI::Parameter* parameter);
    void postponeControllable (tvrControllableAPI::Controllable& controllable);
    void restoreAndAnnounce();

private:
    juce::ReferenceCountedArray<tvrControllableAPI::Parameter> parameters;
    juce::ReferenceCountedArray<tvrControllableAPI::ChangeListenerStrategy> savedStrategies;

    JUCE_DECLARE_NON_COPYABLE (PostponedChangeScope)
};

} // namespace tvrControllableLib
