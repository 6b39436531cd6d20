/*
 * Checks how named JUCE controls on a panel are bound to a controllable's parameters of the same
 * name, in both directions. BoundPanel owns the controllable, the panel, the controls and the
 * connector, and each test adds its parameters and controls before calling connect. After that,
 * parameter changes are read back from the controls and control edits from the parameters.
 * Sliders, combo boxes, buttons, labels, text editors and list items written as "name[index]" are
 * covered. Two tests drive a choice-slider listener and a reset mouse listener directly, without a
 * connector.
 */
#include "BinderTestSupport.h"
#include "support/juce/MessageLoop.h"

#include "support/juce/SyntheticInput.h"

#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/UnitAppendingConverter.h"
#include "controllablelib/toolbox/ControllableComponentConnector.h"
#include "controllablelib/toolbox/ParameteChoiceSliderListener.h"
#include "controllablelib/toolbox/SliderResetMouseListener.h"

#include <gtest/gtest.h>

using namespace tvrControllableLib;
using namespace tvrControllableToolbox;
using namespace bindertest;
using tvrControllableAPI::ParameterDef;

namespace
{
// Shorthand for the shared parameter-type singletons that create the int, bool and float-list
// parameters below.
const ParameterTypeSingletons& types() { return parameterTypeSingletons(); }

// A panel whose controls are bound to a controllable for the life of the object.
struct BoundPanel
{
    BoundPanel() { panel.setSize (300, 200); }
    // The destructor body runs before any member is destroyed, so the bindings are removed while
    // both the controls and the controllable still exist.
    ~BoundPanel() { connector.disconnectAll(); }

    // The control's name is what the connector matches against a parameter name, so "pan[2]" binds
    // to item 2 of the list parameter "pan". The control is owned by the controls array and shown
    // as a child of the panel.
    template <typename Control>
    Control& add (const juce::String& name)
    {
        auto* control = new Control();
        control->setName (name);
        control->setBounds (0, 0, 200, 24);
        controls.add (control);
        panel.addAndMakeVisible (control);
        return *control;
    }

    // The returned Ptr keeps a reference in the test, so it can change the parameter and read it
    // back after binding.
    ParameterDef::Ptr addParameter (ParameterDef::Ptr p)
    {
        controllable->addParameter (p.get(), false);
        return p;
    }

    // Binds whatever parameters and controls exist when it is called, which is why every test
    // calls it last.
    void connect() { connector.connect (panel, *controllable); }

    BasicControllable::Ptr controllable { new BasicControllable() };
    juce::Component panel;
    juce::OwnedArray<juce::Component> controls;
    ControllableComponentConnector connector;
};
} // namespace

TEST (WidgetBinders, ParameterToControl)
{
    BoundPanel b;
    auto unit = b.addParameter (floatParameter ("unit", 0.0, 1.0, 0.25));
    auto count = b.addParameter (types().intType->createParameter ("count"));
    count->getMinimum()->setInt (0);
    count->getMaximum()->setInt (10);
    count->getValue()->setInt (4);
    auto step = b.addParameter (floatChoices ("step", { 10.0, 20.0, 30.0 }, 20.0));
    auto mode = b.addParameter (stringChoices ("mode", { "Off", "Slow", "Fast" }));
    mode->getValue()->setText ("Fast");

    auto& unitSlider = b.add<juce::Slider> ("unit");
    auto& countSlider = b.add<juce::Slider> ("count");
    auto& stepSlider = b.add<juce::Slider> ("step");
    auto& box = b.add<juce::ComboBox> ("mode");
    // Counts listener callbacks on the controls. The check after the updates expects zero, so
    // values pushed from parameters must reach the controls without notifying their listeners.
    ControlCallCounter counter;
    unitSlider.addListener (&counter);
    countSlider.addListener (&counter);
    stepSlider.addListener (&counter);
    box.addListener (&counter);
    b.connect();

    struct RangeCase { juce::Slider* slider; double lo, hi, interval, value; };
    // The choice slider runs over indices, not values: three choices give 0..2 in steps of 1, and
    // the default 20.0 is index 1. The float slider's interval is 0.00001 over its 0..1 range.
    for (const auto& c : { RangeCase { &unitSlider, 0.0, 1.0, 0.00001, 0.25 }, RangeCase { &countSlider, 0.0, 10.0, 1.0, 4.0 },
                           RangeCase { &stepSlider, 0.0, 2.0, 1.0, 1.0 } })
    {
        EXPECT_EQ (c.slider->getMinimum(), c.lo) << c.slider->getName();
        EXPECT_EQ (c.slider->getMaximum(), c.hi) << c.slider->getName();
        EXPECT_DOUBLE_EQ (c.slider->getInterval(), c.interval) << c.slider->getName();
        EXPECT_DOUBLE_EQ (c.slider->getValue(), c.value) << c.slider->getName();
    }

    // An interval set by hand on the same limits stays when the limits are announced again.
    unitSlider.setRange (0.0, 1.0, 0.1);
    // The limits are sent again unchanged, so the 0.1 interval set by hand must stay.
    unit->sendChange (false);
    EXPECT_DOUBLE_EQ (unitSlider.getInterval(), 0.1);
    // Once the limits really change, the binder sets the interval itself: 0.00002 over a span of
    // 2, which is the 0.00001 seen for the span of 1 scaled up.
    unit->getMaximum()->setDouble (2.0);
    EXPECT_DOUBLE_EQ (unitSlider.getInterval(), 0.00002);

    // A value that is none of the choices leaves the choice slider where it was.
    step->getValue()->setDouble (25.0);
    // 25.0 lies between the choices, so its choice index is -1 and the slider keeps index 1. 30.0
    // is index 2.
    ASSERT_EQ (step->getValue()->getChoiceIndex(), -1);
    EXPECT_EQ (stepSlider.getValue(), 1.0);
    step->getValue()->setDouble (30.0);
    EXPECT_EQ (stepSlider.getValue(), 2.0);

    // Item ids are the choice index plus one, because a JUCE ComboBox reserves id 0 for "nothing
    // selected". "Fast" is index 2, so id 3 is selected.
    ASSERT_EQ (box.getNumItems(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (box.getItemId (i), i + 1);
    EXPECT_EQ (box.getItemText (1), "Slow");
    EXPECT_EQ (box.getSelectedId(), 3);
    mode->getValue()->setText ("Off");
    EXPECT_EQ (box.getText(), "Off");
    // A text outside the choices is still shown, with no item selected (id 0).
    mode->getValue()->setText ("Sideways");
    EXPECT_EQ (box.getText(), "Sideways");
    EXPECT_EQ (box.getSelectedId(), 0);

    unit->getValue()->setDouble (0.75);
    EXPECT_DOUBLE_EQ (unitSlider.getValue(), 0.75);
    count->getValue()->setInt (7);
    EXPECT_EQ (countSlider.getValue(), 7.0);

    // Posted messages are run first, so any listener call queued by the updates above is counted
    // before the check.
    testsupport::drainPostedMessages();
    EXPECT_EQ (counter.calls, 0) << "a control update called the control's listeners";
    unitSlider.removeListener (&counter);
    countSlider.removeListener (&counter);
    stepSlider.removeListener (&counter);
    box.removeListener (&counter);
}

TEST (WidgetBinders, ButtonsStoreWithoutAHandle)
{
    BoundPanel b;
    auto mute = b.addParameter (types().boolType->createParameter ("mute"));
    auto solo = b.addParameter (types().boolType->createParameter ("solo"));
    auto step = b.addParameter (floatChoices ("step", { 10.0, 20.0, 30.0 }, 30.0));
    auto& muteButton = b.add<juce::TextButton> ("mute");
    auto& soloToggle = b.add<juce::ToggleButton> ("solo");
    auto& stepButton = b.add<juce::TextButton> ("step");
    b.connect();
    // A button bound to a choice parameter shows the current choice as its text.
    EXPECT_EQ (stepButton.getButtonText(), "30");

    // A plain button toggles its bool on every click: twice is back where it started.
    muteButton.triggerClick();
    // triggerClick works through the message queue, so the queue is drained before the parameter
    // is read.
    testsupport::drainPostedMessages();
    EXPECT_TRUE (mute->getValue()->getBool());
    EXPECT_TRUE (muteButton.getToggleState());
    muteButton.triggerClick();
    testsupport::drainPostedMessages();
    EXPECT_FALSE (mute->getValue()->getBool());
    EXPECT_FALSE (muteButton.getToggleState());

    soloToggle.triggerClick();
    testsupport::drainPostedMessages();
    EXPECT_TRUE (soloToggle.getToggleState());
    EXPECT_TRUE (solo->getValue()->getBool());

    // The choice button wraps from the last choice to the first; from no choice it goes to the first.
    struct Case { double before, after; };
    // Traced: 30 is the last choice and wraps to 10; 10 steps to 20; 15 is no choice (index -1)
    // and goes to the first, 10.
    for (const auto c : { Case { 30.0, 10.0 }, Case { 10.0, 20.0 }, Case { 15.0, 10.0 } })
    {
        step->getValue()->setDouble (c.before);
        stepButton.triggerClick();
        testsupport::drainPostedMessages();
        EXPECT_EQ (step->getValue()->getDouble(), c.after) << c.before;
        EXPECT_EQ (stepButton.getButtonText(), juce::String (c.after)) << c.before;
    }
}

TEST (WidgetBinders, ComboBoxLabelAndListItemsStoreWithoutAHandle)
{
    BoundPanel b;
    auto level = b.addParameter (floatChoices ("level", { 0.0, 0.5, 1.0 }, 0.5));
    // With this converter the value is shown multiplied by 100 and followed by "%": 0.5 reads
    // "50%", and "42%" typed in stores 0.42.
    level->setConverter (new UnitAppendingConverter ("%", 0, false, 100.0));
    auto tune = b.addParameter (floatParameter ("tune", 0.0, 1.0, 0.0));
    tune->setConverter (new UnitAppendingConverter ("%", 0, false, 100.0));
    // An empty choice gets no item; the items after it still store their own choice.
    auto shape = b.addParameter (stringChoices ("shape", { "Round", "", "Square" }));
    // A list parameter with three items, -0.5, 0 and 0.5, within -1..1. The sliders below address
    // its items by index.
    auto pan = b.addParameter (types().floatListType->createParameter ("pan"));
    pan->getMinimum()->setDouble (-1.0);
    pan->getMaximum()->setDouble (1.0);
    for (double v : { -0.5, 0.0, 0.5 })
        pan->getValueList()->appendDouble (v);

    auto& levelBox = b.add<juce::ComboBox> ("level");
    levelBox.setEditableText (true);
    auto& tuneLabel = b.add<juce::Label> ("tune");
    auto& shapeBox = b.add<juce::ComboBox> ("shape");
    auto& panBeyond = b.add<juce::Slider> ("pan[5]");
    auto& panItem = b.add<juce::Slider> ("pan[2]");
    b.connect();

    EXPECT_EQ (levelBox.getText(), "50%");
    // Id 3 is index 2 of the choices, which stores 1.0.
    levelBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (level->getValue()->getDouble(), 1.0);
    // The box is editable, so a text that is none of the choices is converted and stored (0.42)
    // rather than refused.
    levelBox.setText ("42%", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (level->getValue()->getDouble(), 0.42);
    EXPECT_EQ (levelBox.getText(), "42%");

    // The space before "%" is accepted, and the label shows the text formatted again as "50%".
    tuneLabel.setText ("50 %", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tune->getValue()->getDouble(), 0.5);
    EXPECT_EQ (tuneLabel.getText(), "50%");

    // The empty choice gets no item, so only two items exist. "Square" keeps id 3 (index 2 + 1)
    // rather than taking id 2.
    ASSERT_EQ (shapeBox.getNumItems(), 2);
    EXPECT_EQ (shapeBox.getItemId (1), 3);
    shapeBox.setText ("Square", juce::sendNotificationSync);
    EXPECT_EQ (shape->getValue()->getText(), "Square");
    EXPECT_EQ (shape->getValue()->getChoiceIndex(), 2);
    shape->getValue()->setText ("Round");
    EXPECT_EQ (shapeBox.getSelectedId(), 1);
    EXPECT_EQ (shapeBox.getText(), "Round");

    // A list index beyond the list binds nothing: the slider moves, the parameter stays.
    EXPECT_DOUBLE_EQ (panItem.getValue(), 0.5);
    // Index 5 lies beyond the three items, so moving this slider must leave every item at -0.5, 0
    // and 0.5.
    panBeyond.setValue (0.9, juce::sendNotificationSync);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ (pan->getValueList()->getItem (i)->getDouble(), -0.5 + 0.5 * i);
    panItem.setValue (-0.25, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (pan->getValueList()->getItem (2)->getDouble(), -0.25);
    EXPECT_DOUBLE_EQ (pan->getValueList()->getItem (0)->getDouble(), -0.5);
}

TEST (WidgetBinders, SliderShowsTheStoredValue)
{
    BoundPanel b;
    auto gain = b.addParameter (floatParameter ("gain", 0.0, 1.0, 0.5));
    auto& slider = b.add<juce::Slider> ("gain");
    b.connect();

    slider.setValue (0.3, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), 0.3);
    // The limits shrink under the slider: it shows what was stored.
    gain->getMaximum()->setDouble (0.2);
    // The limit change above narrows the slider's range. Widening it again lets the test set 0.9,
    // which the parameter clamps to 0.2, and the slider is then moved back to 0.2.
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.9, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), 0.2);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.2);

    // Halves round to the even index. A bound slider steps by whole indices, so this one is
    // free of steps and has only the control-side listener.
    auto step = floatChoices ("step", { 10.0, 20.0, 30.0 }, 20.0);
    juce::Slider stepSlider;
    // Interval 0 lets the slider sit at fractional positions, so rounding happens only in the
    // listener.
    stepSlider.setRange (0.0, 2.0, 0.0);
    ParameteChoiceSliderListener listener (std::make_unique<ParameterValueProvider> (step.get(), -1));
    stepSlider.addListener (&listener);
    struct Case { double position, stored, shown; };
    // Traced: 1.5 rounds to the even index 2, which stores 30 and shows 2; 0.5 rounds to 0, which
    // stores 10; 1.2 rounds to 1, which stores 20.
    for (const auto c : { Case { 1.5, 30.0, 2.0 }, Case { 0.5, 10.0, 0.0 }, Case { 1.2, 20.0, 1.0 } })
    {
        stepSlider.setValue (c.position, juce::sendNotificationSync);
        EXPECT_EQ (step->getValue()->getDouble(), c.stored) << c.position;
        EXPECT_EQ (stepSlider.getValue(), c.shown) << c.position;
    }
    stepSlider.removeListener (&listener);
}

TEST (WidgetBinders, TextEditorCompletesChoices)
{
    BoundPanel b;
    auto mode = b.addParameter (stringChoices ("mode", { "High", "Low", "Half" }));
    auto& editor = b.add<juce::TextEditor> ("mode");
    b.connect();
    // Clears the bound text without a notification, so the sequence starts from an empty editor.
    editor.setText ({}, false);

    auto type = [&] (juce::KeyPress key) {
        testsupport::sendKey (editor, key);
        testsupport::drainPostedMessages();
    };
    const juce::KeyPress backspace (juce::KeyPress::backspaceKey);

    struct Step { juce::KeyPress key; const char* text; juce::Range<int> selected; };
    // Typing completes on a unique match and selects what was added; deleting completes only
    // back at one character.
    const Step steps[] = {
        { juce::KeyPress ('h', {}, 'h'), "h", { 1, 1 } },
        { juce::KeyPress ('i', {}, 'i'), "High", { 2, 4 } },
        { backspace, "Hi", { 2, 2 } },
        { backspace, "H", { 1, 1 } },
        { backspace, "", { 0, 0 } },
        { juce::KeyPress ('l', {}, 'l'), "Low", { 1, 3 } },
        { juce::KeyPress ('o', {}, 'o'), "Low", { 2, 3 } },
        { backspace, "Lo", { 2, 2 } },
        { backspace, "Low", { 1, 3 } },
    };
    // Traced: "h" matches both "High" and "Half", so there is no completion. "hi" matches only
    // "High", which is completed with "gh" selected (2..4). Typing 'o' over the selected "ow" of
    // "Low" completes it again (2..3). The last backspace leaves "L", one character with a unique
    // match, so "Low" returns.
    for (const auto& s : steps)
    {
        type (s.key);
        EXPECT_EQ (editor.getText(), s.text) << s.text;
        EXPECT_EQ (editor.getHighlightedRegion(), s.selected) << s.text;
    }
    EXPECT_EQ (mode->getValue()->getText(), "") << "typing alone stores nothing";
}

TEST (WidgetBinders, TextEditorCommitsOnReturnAndFocusLossAndEscapeDiscards)
{
    BoundPanel b;
    auto level = b.addParameter (floatParameter ("level", 0.0, 1.0, 0.25));
    level->setConverter (new UnitAppendingConverter ("%", 0, false, 100.0));
    auto& editor = b.add<juce::TextEditor> ("level");
    b.connect();
    EXPECT_EQ (editor.getText(), "25%");

    // Counts change notifications, so the test can tell an unchanged Return from a stored value.
    int changes = 0;
    struct Counter : tvrControllableAPI::ParameterChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void parameterChanged (tvrControllableAPI::Parameter::Ptr) override { ++count; }
        int& count;
    } counter (changes);
    level->addListener (&counter, true);

    // Return with the shown text unchanged stores nothing.
    testsupport::sendKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
    testsupport::drainPostedMessages();
    EXPECT_EQ (changes, 0);

    editor.setText ("40", false);
    testsupport::sendKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
    testsupport::drainPostedMessages();
    EXPECT_DOUBLE_EQ (level->getValue()->getDouble(), 0.4);
    EXPECT_EQ (editor.getText(), "40%");
    // The caret ends after the reformatted "40%", at position 3, with nothing selected.
    EXPECT_EQ (editor.getCaretPosition(), 3);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    EXPECT_EQ (changes, 1);

    editor.setText ("99", false);
    // Escape throws away "99" and puts back the stored value's text.
    testsupport::sendKey (editor, juce::KeyPress (juce::KeyPress::escapeKey));
    testsupport::drainPostedMessages();
    EXPECT_EQ (editor.getText(), "40%");
    EXPECT_DOUBLE_EQ (level->getValue()->getDouble(), 0.4);

    // Losing the focus commits: JUCE's own focus-loss message, as the editor posts it.
    editor.setText ("70", false);
    // The message is handed to the component directly, so the commit happens before the next line
    // without running the message loop.
    static_cast<juce::Component&> (editor).handleCommandMessage (0x10003004);
    EXPECT_DOUBLE_EQ (level->getValue()->getDouble(), 0.7);
    EXPECT_EQ (editor.getText(), "70%");
    EXPECT_EQ (editor.getCaretPosition(), 3);

    level->removeListener (&counter, true);
}

TEST (WidgetBinders, CtrlClickResetsToTheDefault)
{
    testsupport::ScopedInputState input;
    auto gain = floatParameter ("gain", 0.0, 1.0, 0.8);
    gain->getDefaultValue()->setDouble (0.5);
    juce::Slider slider;
    slider.setBounds (0, 0, 200, 24);
    SliderResetMouseListener reset (gain.get());
    const juce::Point<float> at (50.0f, 10.0f);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);

    struct Case { const char* name; juce::ModifierKeys mods; bool dragged; bool defaultDefined; double after; };
    // Only a ctrl click with no drag, and with a default defined, resets the value to 0.5. A plain
    // click, a ctrl drag and a ctrl click with an undefined default all leave 0.8.
    for (const auto& c : { Case { "plain click", juce::ModifierKeys::leftButtonModifier, false, true, 0.8 },
                           Case { "ctrl drag", ctrl, true, true, 0.8 },
                           Case { "ctrl click, no default", ctrl, false, false, 0.8 },
                           Case { "ctrl click", ctrl, false, true, 0.5 } })
    {
        // The value and the default are set again for each case, so no case depends on the one
        // before it.
        gain->getValue()->setDouble (0.8);
        if (c.defaultDefined)
            gain->getDefaultValue()->setDouble (0.5);
        else
            gain->getDefaultValue()->setUndefined();
        // A drag is made by giving the mouse-down a different position, (10, 10), from the
        // mouse-up at (50, 10).
        reset.mouseUp (testsupport::makeMouseEvent (slider, at, c.mods, 1, c.dragged ? juce::Point<float> (10.0f, 10.0f) : at,
                                                    c.dragged));
        EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), c.after) << c.name;
    }
}
