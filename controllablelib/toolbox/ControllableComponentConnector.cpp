/*
 * Walks a component tree and binds each named component to the controllable's parameter of the
 * same dotted name. For every supported widget, bind attaches a widget listener that writes into
 * the parameter and registers a parameter listener that updates the widget. It keeps both in a
 * Binding, with a closure that detaches the widget listener. disconnect undoes a binding in a
 * fixed order, and the destructor undoes every binding. connectCustom lets a subclass take over
 * any component before the default binding.
 */
#include "controllablelib/toolbox/ControllableComponentConnector.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/toolbox/ButtonChangeListener.h"
#include "controllablelib/toolbox/ChoiceButtonChangeListener.h"
#include "controllablelib/toolbox/ChoiceSliderChangeListener.h"
#include "controllablelib/toolbox/ComboBoxChangeListener.h"
#include "controllablelib/toolbox/CombinedTextEditorListener.h"
#include "controllablelib/toolbox/FileChooserTextEditor.h"
#include "controllablelib/toolbox/LabelChangeListener.h"
#include "controllablelib/toolbox/ParameteChoiceSliderListener.h"
#include "controllablelib/toolbox/ParameterButtonListener.h"
#include "controllablelib/toolbox/ParameterChoiceButtonListener.h"
#include "controllablelib/toolbox/ParameterComboBoxListener.h"
#include "controllablelib/toolbox/ParameterLabelListener.h"
#include "controllablelib/toolbox/ParameterSliderListener.h"
#include "controllablelib/toolbox/ParameterToggleButtonListener.h"
#include "controllablelib/toolbox/SliderChangeListener.h"
#include "controllablelib/toolbox/ToggleButtonChangeListener.h"

namespace tvrControllableToolbox
{

ControllableComponentConnector::ControllableComponentConnector() = default;

ControllableComponentConnector::~ControllableComponentConnector()
{
    // Every binding is undone here, so no widget or parameter still calls a listener once the
    // connector is gone.
    disconnectAll();
}

void ControllableComponentConnector::connect (juce::Component& component, tvrControllableAPI::Controllable& controllable)
{
    // The top component's own name adds no prefix, and the top component itself is never bound,
    // only its descendants.
    connectChildren (component, controllable, {});
}

void ControllableComponentConnector::connectChildren (juce::Component& parent, tvrControllableAPI::Controllable& controllable,
                                                      const juce::String& prefix)
{
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        auto* child = parent.getChildComponent (i);
        const auto& childName = child->getName();
        // Children are bound before their parent. A named child adds its name to the prefix of its
        // own children, so a slider "freq" inside a panel "osc" looks up "osc.freq", and the panel
        // itself looks up "osc".
        connectChildren (*child, controllable, childName.isNotEmpty() ? prefix + childName + "." : prefix);
        connectComponent (*child, controllable, prefix);
    }
}

void ControllableComponentConnector::connectComponent (juce::Component& component, tvrControllableAPI::Controllable& controllable,
                                                       const juce::String& prefix)
{
    const auto& name = component.getName();
    juce::String parameterName = prefix + name;
    int index = -1;
    if (name.containsChar ('[') && name.containsChar (']'))
    {
        const int open = name.lastIndexOfChar ('[');
        const int close = name.indexOfChar (open, ']');
        // "gain[2]" gives the index 2 and the parameter "gain". If "]" comes only before the last
        // "[", the number runs to the end of the name.
        index = name.substring (open + 1, close < 0 ? name.length() : close).getIntValue();
        parameterName = prefix + name.upToFirstOccurrenceOf ("[", false, false);
    }

    auto parameter = controllable.getParameter (parameterName);
    // The hook is called even when no parameter matches, so a subclass can bind components that
    // have no parameter of their own; returning true skips the default binding.
    if (connectCustom (component, controllable, prefix, parameter.get()) || parameter == nullptr)
        return;
    bind (component, *parameter, index);
}

bool ControllableComponentConnector::connectCustom (juce::Component&, tvrControllableAPI::Controllable&, const juce::String&,
                                                    tvrControllableAPI::ParameterDef*)
{
    return false;
}

namespace
{
// Listener names the widget's listener base, so the pointer added and later removed is the right
// base-class pointer even for a class with several bases. The detach closure holds raw pointers,
// and owner keeps the listener alive without knowing its type.
template <typename Listener, typename Control, typename WidgetListener>
void attach (Control* control, std::shared_ptr<WidgetListener> listener, std::shared_ptr<void>& owner,
             std::function<void()>& detach)
{
    Listener* asListener = listener.get();
    control->addListener (asListener);
    detach = [control, asListener] { control->removeListener (asListener); };
    owner = std::move (listener);
}
} // namespace

void ControllableComponentConnector::bind (juce::Component& component, tvrControllableAPI::ParameterDef& parameter, int index)
{
    Binding binding;
    binding.component = &component;
    binding.parameter = &parameter;
    // Each call makes a new provider, so the widget listener and the parameter listener never
    // share one.
    auto provider = [&parameter] (int i) { return std::make_unique<ParameterValueProvider> (&parameter, i); };
    const bool hasChoices = parameter.getChoices()->size() > 0;

    // The editor's single listener serves both directions and is owned by the widget listener's
    // shared pointer, which is why the binding must not delete it as well.
    auto bindEditor = [&] (juce::TextEditor* editor) {
        auto listener = std::make_shared<CombinedTextEditorListener> (&parameter, editor);
        // The editor's binder is its own parameter listener.
        binding.parameterListener = listener.get();
        binding.ownsParameterListener = false;
        attach<juce::TextEditor::Listener> (editor, listener, binding.widgetListener, binding.detachWidgetListener);
    };

    // The order of the tests matters: ToggleButton is tried before its base class Button, or
    // toggles would get the plain button binding.
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        bindEditor (editor);
    }
    else if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        // Every slider gets the reset mouse listener, whether it shows choices or a range.
        binding.resetMouseListener = std::make_unique<SliderResetMouseListener> (&parameter);
        slider->addMouseListener (binding.resetMouseListener.get(), false);
        if (hasChoices)
        {
            // Only sliders and toggles use the index taken from the name; the other widgets bind
            // to the whole value with -1.
            attach<juce::Slider::Listener> (slider, std::make_shared<ParameteChoiceSliderListener> (provider (index)),
                                            binding.widgetListener, binding.detachWidgetListener);
            binding.parameterListener = new ChoiceSliderChangeListener (provider (index), slider);
        }
        else
        {
            attach<juce::Slider::Listener> (slider, std::make_shared<ParameterSliderListener> (provider (index)),
                                            binding.widgetListener, binding.detachWidgetListener);
            binding.parameterListener = new SliderChangeListener (provider (index), slider);
        }
    }
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
    {
        attach<juce::Button::Listener> (toggle, std::make_shared<ParameterToggleButtonListener> (provider (index)),
                                        binding.widgetListener, binding.detachWidgetListener);
        binding.parameterListener = new ToggleButtonChangeListener (provider (index), toggle);
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&component))
    {
        if (parameter.getType()->isBool())
        {
            // A button whose parameter is neither bool nor has choices gets no listeners, but its
            // binding is still recorded.
            attach<juce::Button::Listener> (button, std::make_shared<ParameterButtonListener> (provider (-1)),
                                            binding.widgetListener, binding.detachWidgetListener);
            binding.parameterListener = new ButtonChangeListener (provider (-1), button);
        }
        else if (hasChoices)
        {
            attach<juce::Button::Listener> (button, std::make_shared<ParameterChoiceButtonListener> (provider (-1)),
                                            binding.widgetListener, binding.detachWidgetListener);
            binding.parameterListener = new ChoiceButtonChangeListener (provider (-1), button);
        }
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
    {
        attach<juce::ComboBox::Listener> (box, std::make_shared<ParameterComboBoxListener> (provider (-1)),
                                          binding.widgetListener, binding.detachWidgetListener);
        binding.parameterListener = new ComboBoxChangeListener (provider (-1), box);
    }
    else if (auto* fileField = dynamic_cast<FileChooserTextEditor*> (&component))
    {
        bindEditor (&fileField->getTextEditor());
    }
    else if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        attach<juce::Label::Listener> (label, std::make_shared<ParameterLabelListener> (provider (-1)),
                                       binding.widgetListener, binding.detachWidgetListener);
        binding.parameterListener = new LabelChangeListener (provider (-1), label);
    }
    else
    {
        // A component of any other type is not recorded, so it takes no binding index.
        return;
    }

    if (binding.parameterListener != nullptr)
        parameter.addListener (binding.parameterListener, false);
    bindings.push_back (std::move (binding));
    // The new parameter listener shows choices, range and value at once.
    parameter.sendChange (false);
}

void ControllableComponentConnector::disconnect (int index, bool remove)
{
    if (index < 0 || index >= (int) bindings.size())
        return;
    auto& binding = bindings[(size_t) index];

    // The parameter listener is removed before it can be deleted below, so the parameter never
    // calls a deleted object.
    if (binding.parameterListener != nullptr && binding.parameter != nullptr)
        binding.parameter->removeListener (binding.parameterListener, false);
    if (binding.detachWidgetListener)
        binding.detachWidgetListener();
    if (binding.resetMouseListener != nullptr && binding.component != nullptr)
        binding.component->removeMouseListener (binding.resetMouseListener.get());
    if (binding.ownsParameterListener)
        delete binding.parameterListener;

    // What was deleted is forgotten, so that undoing the entry again deletes nothing twice.
    binding.parameterListener = nullptr;
    binding.detachWidgetListener = nullptr;
    binding.widgetListener.reset();
    binding.resetMouseListener.reset();

    // Without remove the emptied entry keeps its place, so the indices of the later bindings do
    // not change. disconnect(1, true) instead moves every later binding down by one.
    if (remove)
        bindings.erase (bindings.begin() + index);
}

void ControllableComponentConnector::disconnectAll()
{
    // Each entry is undone in place with remove false, and the vector is emptied only afterwards,
    // so the loop's indices stay valid.
    for (int i = 0; i < (int) bindings.size(); ++i)
        disconnect (i, false);
    bindings.clear();
}

juce::Component* ControllableComponentConnector::getBoundComponent (int index) const
{
    // Each getter gives nullptr for an index outside the bindings.
    return index >= 0 && index < (int) bindings.size() ? bindings[(size_t) index].component : nullptr;
}

tvrControllableAPI::ParameterDef* ControllableComponentConnector::getBoundParameter (int index) const
{
    return index >= 0 && index < (int) bindings.size() ? bindings[(size_t) index].parameter.get() : nullptr;
}

ParameterToolboxListener* ControllableComponentConnector::getParameterListener (int index) const
{
    return index >= 0 && index < (int) bindings.size() ? bindings[(size_t) index].parameterListener : nullptr;
}

} // namespace tvrControllableToolbox
