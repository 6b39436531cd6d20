/*
 * Checks that UI controls bound to a BasicControllable reach their parameters through an
 * AutomatedAudioProcessor, with a listener recording what the host is told. The fixture adds seven
 * parameters to both the controllable and the processor in a fixed order, and that order sets the
 * host indices. Each test builds controls named after parameters on a panel, connects the panel,
 * then acts on the controls and checks both the stored value and the host's record. Posted
 * messages are drained before the record is read.
 */
#include "BinderTestSupport.h"
#include "support/juce/MessageLoop.h"

#include "support/juce/SyntheticInput.h"

#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/toolbox/AutomatedAudioProcessor.h"
#include "controllablelib/toolbox/ControllableComponentConnector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace tvrControllableLib;
using namespace tvrControllableToolbox;
using namespace bindertest;
using tvrControllableAPI::ParameterDef;

namespace
{
// Every audio callback is empty and there is no editor; the processor only carries the automated
// parameters.
class TestProcessor : public AutomatedAudioProcessor
{
public:
    const juce::String getName() const override { return "binders"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

// Host positions in quarters: a value the host path stored is always on a quarter of the range,
// so a value stored past the host would show.
struct QuarterNormalizer : tvrControllableAPI::AutomationNormalizer
{
    // Maps a value linearly onto 0..1 of the range.
    float toNormalized (const double& value, const double& lo, double hi) const override
    {
        return (float) ((value - lo) / (hi - lo));
    }
    double fromNormalized (float position, double lo, double hi) const override
    {
        // Snaps the position to the nearest quarter. For example, 0.3 * 4 = 1.2 rounds to 1, which
        // gives lo + 0.25 * (hi - lo).
        return lo + std::round (position * 4.0) / 4.0 * (hi - lo);
    }
};

// What the host hears, in order: "B<index>", "E<index>" and "S<index>=<normalized value>".
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The value is printed with three decimals, as in "S0=0.300".
        events.add ("S" + juce::String (index) + "=" + juce::String (value, 3));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("B" + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("E" + juce::String (index));
    }
    // Returns everything recorded so far and clears it, so each check sees only the events since
    // the last take.
    juce::String take()
    {
        auto text = events.joinIntoString (" ");
        events.clear();
        return text;
    }
    juce::StringArray events;
};

class AutomatedBinders : public ::testing::Test
{
protected:
    AutomatedBinders()
    {
        panel.setSize (300, 200);
        // gain is the only parameter with the quarter normalizer; the others are added with
        // nullptr.
        gain = add (floatParameter ("gain", 0.0, 1.0, 0.5), new QuarterNormalizer());
        step = add (floatChoices ("step", { 0.0, 10.0, 20.0 }, 0.0));
        mute = add (parameterTypeSingletons().boolType->createParameter ("mute"));
        solo = add (parameterTypeSingletons().boolType->createParameter ("solo"));
        count = add (parameterTypeSingletons().intType->createParameter ("count"));
        mode = add (floatChoices ("mode", { 1.0, 2.0, 3.0 }, 1.0));
        level = add (floatParameter ("level", 0.0, 100.0, 10.0));
        // The listener is attached after the parameters are added.
        processor.addListener (&host);
    }

    ~AutomatedBinders() override
    {
        connector.disconnectAll();
        processor.removeListener (&host);
    }

    ParameterDef::Ptr add (ParameterDef::Ptr p, tvrControllableAPI::AutomationNormalizer* normalizer = nullptr)
    {
        // count gets the range 0..10, the choices 0, 5 and 10, and starts at the last choice.
        if (p->getName() == "count")
        {
            p->getMinimum()->setInt (0);
            p->getMaximum()->setInt (10);
            for (int c : { 0, 5, 10 })
                p->getChoices()->appendInt (c);
            p->getValue()->setInt (10);
        }
        // Each parameter goes to the controllable and then to the processor, so the order of add
        // calls fixes the index.
        controllable->addParameter (p.get(), false);
        processor.addAutomatedParameter (p.get(), {}, normalizer);
        return p;
    }

    template <typename Control>
    Control& control (const juce::String& name)
    {
        // The controls array owns each control and the panel only shows it. The name is what the
        // connector matches against the parameters.
        auto* c = new Control();
        c->setName (name);
        c->setBounds (0, 0, 200, 24);
        controls.add (c);
        panel.addAndMakeVisible (c);
        return *c;
    }

    TestProcessor processor;
    HostRecorder host;
    BasicControllable::Ptr controllable { new BasicControllable() };
    ParameterDef::Ptr gain, step, mute, solo, count, mode, level;
    juce::Component panel;
    juce::OwnedArray<juce::Component> controls;
    ControllableComponentConnector connector;
};
} // namespace

TEST_F (AutomatedBinders, EveryControlGoesThroughTheHost)
{
    auto& gainSlider = control<juce::Slider> ("gain");
    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    auto& stepSlider = control<juce::Slider> ("step");
    auto& muteButton = control<juce::TextButton> ("mute");
    auto& soloToggle = control<juce::ToggleButton> ("solo");
    auto& countButton = control<juce::TextButton> ("count");
    auto& modeBox = control<juce::ComboBox> ("mode");
    auto& levelEditor = control<juce::TextEditor> ("level");
    connector.connect (panel, *controllable);
    // Delivers what connecting posted, then throws away anything the host heard during the
    // connection.
    testsupport::drainPostedMessages();
    host.take();

    testsupport::ScopedInputState input;
    // Index order of the host parameters: gain 0, step 1, mute 2, solo 3, count 4, mode 5, level 6.
    struct Row
    {
        const char* name;
        std::function<void()> act;
        const char* heard;
        std::function<bool()> stored;
    };
    // A row whose heard is nullptr has no exact sequence to match; the drag's sequence is checked
    // on its own below.
    const Row rows[] = {
        // A drag to 30 % of the width: the host stores a quarter, the slider follows it.
        { "slider drag",
          [&] {
              // x 100 to 60 on a 200-wide slider moves the value down to 0.3 of the range. The
              // host's normalizer snaps 0.3 to 0.25, and the slider is expected to show that.
              const float y = 12.0f;
              testsupport::sendMouseDown (gainSlider, { 100.0f, y });
              testsupport::sendMouseDrag (gainSlider, { 100.0f, y }, { 80.0f, y });
              testsupport::sendMouseDrag (gainSlider, { 100.0f, y }, { 60.0f, y });
              testsupport::sendMouseUp (gainSlider, { 100.0f, y }, { 60.0f, y });
          },
          nullptr, [&] { return gain->getValue()->getDouble() == 0.25 && gainSlider.getValue() == 0.25; } },
        { "choice slider", [&] { stepSlider.setValue (2.0, juce::sendNotificationSync); }, "S1=1.000",
          [&] { return step->getValue()->getDouble() == 20.0; } },
        { "button", [&] { muteButton.triggerClick(); }, "S2=1.000", [&] { return mute->getValue()->getBool(); } },
        { "toggle button", [&] { soloToggle.triggerClick(); }, "S3=1.000",
          [&] { return solo->getValue()->getBool() && soloToggle.getToggleState(); } },
        // Stored first (10 wraps to 0), then the stored value sent.
        { "choice button", [&] { countButton.triggerClick(); }, "S4=0.000",
          [&] { return count->getValue()->getInt() == 0 && countButton.getButtonText() == "0"; } },
        { "combo box", [&] { modeBox.setSelectedId (3, juce::sendNotificationSync); }, "S5=1.000",
          [&] { return mode->getValue()->getDouble() == 3.0; } },
        { "text editor return",
          [&] {
              levelEditor.setText ("40", false);
              testsupport::sendKey (levelEditor, juce::KeyPress (juce::KeyPress::returnKey));
          },
          "B6 S6=0.400 E6",
          [&] {
              return std::abs (level->getValue()->getDouble() - 40.0) < 1e-4 && levelEditor.getText() == level->getValue()->getText();
          } },
        // The text already shown is no edit: nothing stored, nothing sent.
        { "text editor return, unchanged",
          [&] { testsupport::sendKey (levelEditor, juce::KeyPress (juce::KeyPress::returnKey)); }, "",
          [&] { return std::abs (level->getValue()->getDouble() - 40.0) < 1e-4; } },
    };

    for (const auto& row : rows)
    {
        row.act();
        testsupport::drainPostedMessages();
        const auto heard = host.take();
        // Only rows that name an exact sequence compare the text.
        if (row.heard != nullptr)
        {
            EXPECT_EQ (heard, row.heard) << row.name;
        }
        EXPECT_TRUE (row.stored()) << row.name << ": heard " << heard;

        // The drag sends a varying number of moves, so only its shape is checked: one begin, sends
        // for index 0 only, one end.
        if (juce::String (row.name) == "slider drag")
        {
            // One gesture around the sends, and only the slider's own index.
            juce::StringArray events;
            events.addTokens (heard, " ", {});
            ASSERT_GE (events.size(), 3) << heard;
            EXPECT_EQ (events[0], "B0");
            EXPECT_EQ (events[events.size() - 1], "E0");
            for (int i = 1; i < events.size() - 1; ++i)
                EXPECT_TRUE (events[i].startsWith ("S0=")) << heard;
        }
    }
}

TEST_F (AutomatedBinders, HandleIsLookedUpAtEveryMove)
{
    auto& gainSlider = control<juce::Slider> ("gain");
    connector.connect (panel, *controllable);
    gainSlider.setValue (0.3, juce::sendNotificationSync);
    // 0.3 goes through the host and is snapped to the quarter 0.25.
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), 0.25);
    // Once the host lets go of the parameter, the slider stores directly.
    gain->removeAutomationHandle();
    gainSlider.setValue (0.8, juce::sendNotificationSync);
    // With the handle gone, 0.8 is stored without snapping, and the only host event is the first
    // move, sent as the unsnapped position 0.3.
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), 0.8);
    EXPECT_EQ (host.take(), "S0=0.300");
}

TEST_F (AutomatedBinders, HostWriteFromAnotherThreadReachesTheControl)
{
    auto& gainSlider = control<juce::Slider> ("gain");
    auto& muteToggle = control<juce::ToggleButton> ("mute");
    connector.connect (panel, *controllable);
    ASSERT_DOUBLE_EQ (gainSlider.getValue(), 0.5);

    std::thread writer ([this] {
        // Indices 0 and 2 are gain and mute, in the order the fixture added them. 0.75 is already
        // a quarter, so gain is stored as exactly 0.75.
        processor.getParameters()[0]->setValue (0.75f);
        processor.getParameters()[2]->setValue (1.0f);
    });
    // The writer is joined before any check, so both writes have finished.
    writer.join();
    // Stored at once, shown only when the type's queue is delivered on the message thread.
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), 0.75);
    EXPECT_DOUBLE_EQ (gainSlider.getValue(), 0.5);
    // The message loop runs until the slider shows 0.75 and the toggle is on, or until the limit
    // of 10000 is reached.
    EXPECT_TRUE (testsupport::runMessageLoopUntil (
        [&] { return std::abs (gainSlider.getValue() - 0.75) < 1e-9 && muteToggle.getToggleState(); }, 10000))
        << gainSlider.getValue() << " " << muteToggle.getToggleState();
}
