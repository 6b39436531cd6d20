// Links one parameter to one host parameter index of an automated processor: translates
// between the parameter's values and the host's range 0 to 1 with its normalizer, writes host
// values straight into the stored number and sends user changes to the host.
#pragma once

#include "controllablelib/api/AutomationHandle.h"
#include "controllablelib/api/AutomationNormalizer.h"
#include "controllablelib/api/ParameterDef.h"
#include "controllablelib/lib/ShortcutValues.h"

#include <memory>

namespace tvrControllableLib
{

class BasicAutomationHandle : public tvrControllableAPI::AutomationHandle
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BasicAutomationHandle>;

    // Takes over the normalizer; null picks one that fits the parameter. An empty host name
    // takes the parameter's name.
    BasicAutomationHandle (tvrControllableToolbox::AutomatedAudioProcessor* processor, int hostIndex,
                           const juce::String& hostName, tvrControllableAPI::ParameterDef* parameter,
                           tvrControllableAPI::AutomationNormalizer* normalizer);
    ~BasicAutomationHandle() override;

    void beginGesture() override;
    void endGesture() override;
    void sendBool (bool value) override;
    void sendInt (int value) override;
    void sendDouble (double value) override;
    // Host thread: reads the stored number through the shortcut; writes and announces nothing.
    float getNormalizedValue() override;
    float getNormalizedDefault() override;
    // Host thread: no lock but the type queue's, no allocation. NaN is ignored, the rest is
    // limited to 0 to 1.
    void setFromHost (float normalizedValue) override;
    tvrControllableAPI::ParameterDef::Ptr getParameter() const override { return parameter; }
    juce::String getName() const override { return hostName; }
    float normalize (tvrControllableAPI::ParameterValue& value) override;

    int getHostIndex() const { return hostIndex; }
    tvrControllableAPI::AutomationNormalizer& getNormalizer() const { return *normalizer; }
    const FloatShortcutValue& getDoubleShortcut() const { return doubleShortcut; }
    const IntShortcutValue& getIntShortcut() const { return intShortcut; }
    const BoolShortcutValue& getBoolShortcut() const { return boolShortcut; }

private:
    void sendNormalized (float normalized);

    tvrControllableAPI::ParameterDef::Ptr parameter;
    std::unique_ptr<tvrControllableAPI::AutomationNormalizer> normalizer;
    BoolShortcutValue boolShortcut;
    IntShortcutValue intShortcut;
    FloatShortcutValue doubleShortcut;
    const int hostIndex;
    const juce::String hostName;
    tvrControllableToolbox::AutomatedAudioProcessor* const processor;
};

} // namespace tvrControllableLib
