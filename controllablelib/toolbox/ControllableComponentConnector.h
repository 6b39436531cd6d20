// Binds the controls of a component tree to the parameters of a controllable by name: a control
// named "gain" inside a component named "volume" is bound to "volume.gain", and "pan[2]" on a
// slider or toggle button to item 2 of the value list of "pan". The connector owns every binding
// and undoes them all on disconnectAll and when it is destroyed; the controls must outlive them.
#pragma once

#include "controllablelib/api/Controllable.h"
#include "controllablelib/toolbox/ParameterToolboxListener.h"
#include "controllablelib/toolbox/SliderResetMouseListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tvrControllableToolbox
{

class ControllableComponentConnector : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ControllableComponentConnector>;

    ControllableComponentConnector();
    ~ControllableComponentConnector() override;

    // Binds the descendants of the component (not the component itself), descendants before
    // their ancestors. Connecting a tree twice binds everything twice.
    void connect (juce::Component& component, tvrControllableAPI::Controllable& controllable);

    // Undoes one binding. Without remove the entry stays, emptied; with it the entry goes.
    void disconnect (int index, bool remove);
    void disconnectAll();

    int getNumBindings() const noexcept { return (int) bindings.size(); }
    juce::Component* getBoundComponent (int index) const;
    tvrControllableAPI::ParameterDef* getBoundParameter (int index) const;
    ParameterToolboxListener* getParameterListener (int index) const;

protected:
    // A hook that may bind the control its own way and return true; binds nothing here.
    virtual bool connectCustom (juce::Component& component, tvrControllableAPI::Controllable& controllable,
                                const juce::String& prefix, tvrControllableAPI::ParameterDef* parameter);

private:
    struct Binding
    {
        juce::Component* component = nullptr;
        // The control-side listener, deleted as its own class, and how to take it off the control.
        std::shared_ptr<void> widgetListener;
        std::function<void()> detachWidgetListener;
        tvrControllableAPI::ParameterDef::Ptr parameter;
        ParameterToolboxListener* parameterListener = nullptr;
        bool ownsParameterListener = true;
        std::unique_ptr<SliderResetMouseListener> resetMouseListener;
    };

    void connectChildren (juce::Component& parent, tvrControllableAPI::Controllable& controllable, const juce::String& prefix);
    void connectComponent (juce::Component& component, tvrControllableAPI::Controllable& controllable, const juce::String& prefix);
    void bind (juce::Component& component, tvrControllableAPI::ParameterDef& parameter, int index);

    std::vector<Binding> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllableComponentConnector)
};

} // namespace tvrControllableToolbox
