/*
 * Exercises ControllableComponentConnector, which walks a component tree and binds controls to the
 * parameters named like them, with a control's name joined by a dot after the names of its named
 * containers. Tree builds a SpyControllable holding six parameters and a hierarchy of controls.
 * The controls cover a nested name, an unnamed container, a list item, a label, a file field and a
 * name with no parameter. boundNames renders the bindings as "component->parameter" so that their
 * order can be compared. The tests check the first display, changes in both directions, connecting
 * twice, undoing bindings and destroying the connector.
 */
#include "BinderTestSupport.h"
#include "support/juce/MessageLoop.h"

#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/toolbox/ControllableComponentConnector.h"
#include "controllablelib/toolbox/FileChooserTextEditor.h"

#include <gtest/gtest.h>

using namespace tvrControllableLib;
using namespace tvrControllableToolbox;
using namespace bindertest;
using tvrControllableAPI::ParameterDef;

namespace
{
const ParameterTypeSingletons& types() { return parameterTypeSingletons(); }

// Remembers every name it was asked for.
class SpyControllable : public BasicControllable
{
public:
    // Records the name before the lookup, so names that match no parameter show up in asked as
    // well.
    ParameterDef::Ptr getParameter (const juce::String& name) const override
    {
        asked.add (name);
        return BasicControllable::getParameter (name);
    }
    // mutable so that the const lookup can record into it.
    mutable juce::StringArray asked;
};

template <typename Control>
Control& addChild (juce::Component& parent, juce::OwnedArray<juce::Component>& owner, const juce::String& name)
{
    // The control is created here and owned by owner, which deletes it; parent only displays it.
    auto* c = new Control();
    c->setName (name);
    c->setBounds (0, 0, 100, 20);
    owner.add (c);
    parent.addAndMakeVisible (c);
    return *c;
}

// Controls of every class, each bound to a parameter of the spy.
struct Tree
{
    Tree()
    {
        // The slider "gain" sits in the container "volume", so this dotted name is the one it
        // binds to.
        gain = add (floatParameter ("volume.gain", 0.0, 1.0, 0.5));
        // The same slider name inside the unnamed container binds with no prefix.
        plainGain = add (floatParameter ("gain", 0.0, 1.0, 0.25));
        pan = add (types().floatListType->createParameter ("pan"));
        pan->getMinimum()->setDouble (-1.0);
        pan->getMaximum()->setDouble (1.0);
        pan->getValue()->setDouble (0.125);
        // Item 2 of the list is 0.75, unlike the value 0.125, so the tests can tell which one a
        // control shows.
        for (double v : { -0.5, 0.0, 0.75 })
            pan->getValueList()->appendDouble (v);
        mute = add (types().boolType->createParameter ("mute"));
        name = add (types().stringType->createParameter ("name"));
        name->getValue()->setText ("Lead");
        file = add (types().stringType->createParameter ("file"));
        file->getValue()->setText ("take1.wav");

        root.setSize (300, 300);
        volume.setName ("volume");
        root.addAndMakeVisible (volume);
        root.addAndMakeVisible (unnamed);
        volumeGain = &addChild<juce::Slider> (volume, owned, "gain");
        gainSlider = &addChild<juce::Slider> (unnamed, owned, "gain");
        // The slider and the label are both named "pan[2]" and bind to pan: the slider to list
        // item 2, the label to the current value.
        panSlider = &addChild<juce::Slider> (root, owned, "pan[2]");
        panLabel = &addChild<juce::Label> (root, owned, "pan[2]");
        muteButton = &addChild<juce::ToggleButton> (root, owned, "mute");
        nameEditor = &addChild<juce::TextEditor> (root, owned, "name");
        fileField = &addChild<FileChooserTextEditor> (root, owned, "file");
        // No parameter has this name, so the control stays unbound.
        stray = &addChild<juce::Slider> (root, owned, "nothing");
    }

    ParameterDef::Ptr add (ParameterDef::Ptr p)
    {
        spy->addParameter (p.get(), false);
        return p;
    }

    juce::ReferenceCountedObjectPtr<SpyControllable> spy { new SpyControllable() };
    ParameterDef::Ptr gain, plainGain, pan, mute, name, file;
    juce::Component root, volume, unnamed;
    // Declared after the containers, so it is destroyed first and each control is deleted before
    // the component it sits in.
    juce::OwnedArray<juce::Component> owned;
    juce::Slider *volumeGain, *gainSlider, *panSlider, *stray;
    juce::Label* panLabel;
    juce::ToggleButton* muteButton;
    juce::TextEditor* nameEditor;
    FileChooserTextEditor* fileField;
};

juce::StringArray boundNames (const ControllableComponentConnector& connector)
{
    juce::StringArray names;
    for (int i = 0; i < connector.getNumBindings(); ++i)
        names.add (connector.getBoundComponent (i)->getName() + "->" + connector.getBoundParameter (i)->getName());
    return names;
}
} // namespace

TEST (ComponentConnector, BindsByDottedNameAndShowsEverythingAtOnce)
{
    Tree t;
    ControllableComponentConnector connector;
    connector.connect (t.root, *t.spy);

    // Descendants before their ancestors, children in order; the stray name was still asked for.
    EXPECT_EQ (boundNames (connector).joinIntoString (", "),
               "gain->volume.gain, gain->gain, pan[2]->pan, pan[2]->pan, mute->mute, name->name, file->file");
    // asked also holds names that bound to nothing.
    EXPECT_TRUE (t.spy->asked.contains ("nothing"));
    EXPECT_TRUE (t.spy->asked.contains ("volume.gain"));
    EXPECT_TRUE (t.spy->asked.contains ("volume")) << "containers are looked up too";

    EXPECT_DOUBLE_EQ (t.volumeGain->getValue(), 0.5);
    EXPECT_DOUBLE_EQ (t.gainSlider->getValue(), 0.25);
    EXPECT_DOUBLE_EQ (t.panSlider->getValue(), 0.75) << "item 2 of the list";
    // The slider takes its range from the parameter's limits.
    EXPECT_EQ (t.panSlider->getMinimum(), -1.0);
    EXPECT_EQ (t.panLabel->getText(), "0.125") << "a label binds the current value";
    EXPECT_EQ (t.nameEditor->getText(), "Lead");
    EXPECT_EQ (t.fileField->getTextEditor().getText(), "take1.wav");

    // Changes go both ways through the bindings.
    t.panSlider->setValue (-0.25, juce::sendNotificationSync);
    // The slider writes back into list item 2 and not into the plain value.
    EXPECT_DOUBLE_EQ (t.pan->getValueList()->getItem (2)->getDouble(), -0.25);
    t.fileField->getTextEditor().setText ("take2.wav", false);
    static_cast<juce::Component&> (t.fileField->getTextEditor()).handleCommandMessage (0x10003002);
    EXPECT_EQ (t.file->getValue()->getText(), "take2.wav");
    // A change on the parameter side reaches the control.
    t.mute->getValue()->setBool (true);
    EXPECT_TRUE (t.muteButton->getToggleState());
}

TEST (ComponentConnector, ConnectTwiceBindsTwice)
{
    Tree t;
    ControllableComponentConnector connector;
    connector.connect (t.root, *t.spy);
    const int once = connector.getNumBindings();
    // A second connect adds a full second set of bindings beside the first instead of replacing
    // it.
    connector.connect (t.root, *t.spy);
    EXPECT_EQ (connector.getNumBindings(), 2 * once);
    t.volumeGain->setValue (0.75, juce::sendNotificationSync);
    // With both sets bound, the change still reaches the parameter.
    EXPECT_DOUBLE_EQ (t.gain->getValue()->getDouble(), 0.75);
}

TEST (ComponentConnector, DisconnectedControlsAndParametersNoLongerMeet)
{
    Tree t;
    ControllableComponentConnector connector;
    connector.connect (t.root, *t.spy);
    connector.disconnectAll();
    EXPECT_EQ (connector.getNumBindings(), 0);
    // No listener is left on the parameter side.
    EXPECT_FALSE (t.gain->hasListeners());

    t.gain->getValue()->setDouble (0.9);
    t.name->getValue()->setText ("Bass");
    EXPECT_DOUBLE_EQ (t.volumeGain->getValue(), 0.5);
    EXPECT_EQ (t.nameEditor->getText(), "Lead");

    t.volumeGain->setValue (0.1, juce::sendNotificationSync);
    t.muteButton->triggerClick();
    t.nameEditor->setText ("Pad", false);
    static_cast<juce::Component&> (*t.nameEditor).handleCommandMessage (0x10003002);
    // Anything the controls posted is handled before the checks, so a late update would show.
    testsupport::drainPostedMessages();
    EXPECT_DOUBLE_EQ (t.gain->getValue()->getDouble(), 0.9);
    EXPECT_FALSE (t.mute->getValue()->getBool());
    EXPECT_EQ (t.name->getValue()->getText(), "Bass");
}

TEST (ComponentConnector, UndoingOneBindingTwiceDeletesNothingTwice)
{
    Tree t;
    ControllableComponentConnector connector;
    connector.connect (t.root, *t.spy);
    const int count = connector.getNumBindings();
    // Kept but emptied, then emptied again: the entry holds nothing it deleted already.
    connector.disconnect (0, false);
    connector.disconnect (0, false);
    EXPECT_EQ (connector.getNumBindings(), count);
    // The kept entry at index 0 no longer holds a parameter listener.
    EXPECT_EQ (connector.getParameterListener (0), nullptr);
    t.gain->getValue()->setDouble (0.2);
    EXPECT_DOUBLE_EQ (t.volumeGain->getValue(), 0.5);

    // With true the entry itself goes. Index 1 is still gain->gain, so plainGain loses its
    // listener.
    connector.disconnect (1, true);
    EXPECT_EQ (connector.getNumBindings(), count - 1);
    EXPECT_FALSE (t.plainGain->hasListeners());
    connector.disconnectAll();
}

TEST (ComponentConnector, DestroyedWithBindingsLeavesNoListenerBehind)
{
    Tree t;
    {
        // Ptr counts references, so the connector is destroyed at the end of the block with its
        // bindings still in place.
        ControllableComponentConnector::Ptr connector (new ControllableComponentConnector());
        connector->connect (t.root, *t.spy);
    }
    for (auto* p : t.spy->getParameters())
        EXPECT_FALSE (p->hasListeners()) << p->getName();
    // A listener left on a control would be used after its deletion here (the sanitizer build
    // reports it).
    t.volumeGain->setValue (0.3, juce::sendNotificationSync);
    t.muteButton->triggerClick();
    t.nameEditor->setText ("Pad", true);
    static_cast<juce::Component&> (*t.nameEditor).handleCommandMessage (0x10003002);
    t.panLabel->setText ("0.5", juce::sendNotificationSync);
    testsupport::drainPostedMessages();
    // The slider change to 0.3 never reached gain.
    EXPECT_DOUBLE_EQ (t.gain->getValue()->getDouble(), 0.5);
}
