// Everything a parameter does besides holding its values: texts, flags, listener lists,
// change strategy and automation handle.
#pragma once

#include "controllablelib/api/ParameterChangeListenerList.h"
#include "controllablelib/api/ParameterDef.h"

#include <atomic>

namespace tvrControllableLib
{

class AbstractParameter : public tvrControllableAPI::ParameterDef
{
public:
    explicit AbstractParameter (const juce::String& name);
    ~AbstractParameter() override;

    const juce::String& getName() const override { return name; }
    const juce::String& getDescription() const override { return description; }
    const juce::String& getRemark() const override { return remark; }
    bool isTransient() const override { return transient; }
    void setDescription (const juce::String& text) override { description = text; }
    void setRemark (const juce::String& text) override { remark = text; }
    void setTransient (bool isTransient) override { transient = isTransient; }

    void addListener (tvrControllableAPI::ParameterChangeListener* listener, bool immediate) override;
    void removeListener (tvrControllableAPI::ParameterChangeListener* listener, bool immediate) override;
    // Immediate listeners run in the calling thread; message-thread listeners run now on the
    // message thread, or later through the type's queue from any other thread.
    void sendChange (bool skipImmediate) override;
    bool hasListeners() const override;
    tvrControllableAPI::ChangeListenerStrategy::Ptr getChangeStrategy() const override;
    void setChangeStrategy (tvrControllableAPI::ChangeListenerStrategy* strategy) override;

    tvrControllableAPI::AutomationHandle::Ptr createAutomationHandle (tvrControllableToolbox::AutomatedAudioProcessor* processor,
                                                                      int index, const juce::String& hostName,
                                                                      tvrControllableAPI::AutomationNormalizer* normalizer) override;
    void removeAutomationHandle() override { automationHandle = nullptr; }
    tvrControllableAPI::AutomationHandle::Ptr getAutomationHandle() const override { return automationHandle; }

    ParameterDef::Ptr createForwardingParameter (const juce::String& name, tvrControllableAPI::ParameterType* type) override;
    ParameterDef::Ptr createCopy() override;

protected:
    void setAutomationHandle (tvrControllableAPI::AutomationHandle* handle) { automationHandle = handle; }

private:
    const juce::String name;
    juce::String description, remark;
    bool transient = false;
    tvrControllableAPI::ParameterChangeListenerList messageThreadListeners;
    tvrControllableAPI::ParameterChangeListenerList immediateListeners;
    // Read on any thread: decides whether a change away from the message thread is queued.
    std::atomic<int> listenerCount { 0 };
    // Lets a host write skip the immediate list's lock when nobody listens there.
    std::atomic<int> immediateCount { 0 };
    tvrControllableAPI::ChangeListenerStrategy::Ptr changeStrategy;
    tvrControllableAPI::AutomationHandle::Ptr automationHandle;
};

} // namespace tvrControllableLib
