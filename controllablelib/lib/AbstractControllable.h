// Lookup by name and the text listing, on top of a controllable's parameter array.
#pragma once

#include "controllablelib/api/Controllable.h"

namespace tvrControllableLib
{

class AbstractControllable : public tvrControllableAPI::Controllable
{
public:
    tvrControllableAPI::ParameterDef::Ptr getParameter (const juce::String& name) const override;
    juce::String describe() const override;

protected:
    // Releases the parameters; while any of them still has listeners, under the message
    // manager's lock, so that no message-thread delivery runs meanwhile.
    static void releaseParameters (Parameters& parameters);
};

} // namespace tvrControllableLib
