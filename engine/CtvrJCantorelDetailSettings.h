// One voice's re-synthesis controls: "tune" (amount of pitch correction), "drift" (how much of
// the recorded vibrato remains), "timing" (humanizing offset) and "shape" (formant shift in
// semitones). Edited on screen, automated by the host and saved with the plug-in state.
#pragma once

#include "controllablelib/handle/ParameterHandles.h"
#include "controllablelib/lib/BasicControllable.h"

#include <memory>

class CtvrJCantorelDetailSettings : public tvrControllableLib::BasicControllable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CtvrJCantorelDetailSettings>;

    CtvrJCantorelDetailSettings();
    ~CtvrJCantorelDetailSettings() override;

    tvrControllableAPI::ParameterDef::Ptr getTuneParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getDriftParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getTimingParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getShapeParameter() const;

private:
    std::unique_ptr<tvrControllableHandle::FloatParamDefHandle> tune, drift, timing, shape;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelDetailSettings)
};
