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
    // At each parameter's index, one of the two: the strategy that holds it (its own, which it
    // keeps), or the strategy it had before a postponing one took its place.
    juce::ReferenceCountedArray<tvrControllableAPI::ChangeListenerStrategy> holdingStrategies;
    juce::ReferenceCountedArray<tvrControllableAPI::ChangeListenerStrategy> savedStrategies;

    JUCE_DECLARE_NON_COPYABLE (PostponedChangeScope)
};

} // namespace tvrControllableLib
