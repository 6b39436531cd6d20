// A named, typed setting: a current value with default, limits, a value list and choices.
#pragma once

#include "controllablelib/api/AutomationHandle.h"
#include "controllablelib/api/ChangeListenerStrategy.h"
#include "controllablelib/api/ParameterChangeListener.h"
#include "controllablelib/api/ParameterValue.h"
#include "controllablelib/api/ParameterValueList.h"
#include "controllablelib/api/ValueConverter.h"
#include "controllablelib/api/ValueModifier.h"

namespace tvrControllableToolbox
{
class AutomatedAudioProcessor;
}

namespace tvrControllableAPI
{

class AutomationNormalizer;
class ParameterType;
class ParameterDef;

class Parameter : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Parameter>;

    ~Parameter() override = default;

    virtual const juce::String& getName() const = 0;
    virtual const juce::String& getDescription() const = 0;
    virtual const juce::String& getRemark() const = 0;
    virtual ParameterType* getType() const = 0;
    virtual bool isTransient() const = 0;
    virtual ValueConverter* getConverter() const = 0;
    virtual ValueModifier* getModifier() const = 0;
    virtual ParameterValue* getValue() const = 0;
    virtual ParameterValueList* getValueList() const = 0;
    virtual ParameterValue* getDefaultValue() const = 0;
    virtual ParameterValue* getMinimum() const = 0;
    virtual ParameterValue* getMaximum() const = 0;
    virtual ParameterValueList* getChoices() const = 0;
    // Put a new value or list object in the place of one of the parameter's own; both
    // announce a change at once, whatever the change strategy.
    virtual int replaceValue (ParameterValue* oldValue, ParameterValue* newValue) = 0;
    virtual int replaceList (ParameterValueList* oldList, ParameterValueList* newList) = 0;
    // immediate: called at once in the changing thread; otherwise only on the message thread.
    virtual void addListener (ParameterChangeListener* listener, bool immediate) = 0;
    virtual void removeListener (ParameterChangeListener* listener, bool immediate) = 0;
    virtual void sendChange (bool skipImmediate) = 0;
    virtual bool hasListeners() const = 0;
    virtual ChangeListenerStrategy::Ptr getChangeStrategy() const = 0;
    virtual void setChangeStrategy (ChangeListenerStrategy* strategy) = 0;
    // Links this parameter to host index `index` of the processor and keeps the new handle.
    // The handle takes over the normalizer; null picks one that fits the parameter.
    virtual AutomationHandle::Ptr createAutomationHandle (tvrControllableToolbox::AutomatedAudioProcessor* processor,
                                                          int index, const juce::String& hostName,
                                                          AutomationNormalizer* normalizer) = 0;
    virtual void removeAutomationHandle() = 0;
    virtual AutomationHandle::Ptr getAutomationHandle() const = 0;
    // A second view of this parameter on its own scale; type null means this parameter's type.
    virtual juce::ReferenceCountedObjectPtr<ParameterDef> createForwardingParameter (const juce::String& name,
                                                                                       ParameterType* type) = 0;
    virtual juce::ReferenceCountedObjectPtr<ParameterDef> createCopy() = 0;
};

} // namespace tvrControllableAPI
