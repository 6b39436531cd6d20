// Shared pieces of the timeline-canvas tests: a view holding a canvas (or a ruler) in a visible
// area of known size, display objects that record what is done to them, and recorders of the
// action strings and change messages the displays send.
#pragma once

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioDisplayObject.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "TestAudioView.h"
#include "views/arrangement/CtvrJMainDisplay.h"

#include "GuiTestLook.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace timelinetest
{

struct ActionRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    int count (const juce::String& message) const
    {
        int n = 0;
        for (auto& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    juce::StringArray messages;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A display object that paints a plain block and logs +id when selected, -id when deselected.
struct TestObject : CtvrJAudioDisplayObject
{
    TestObject (int idIn, std::vector<int>* logIn, const CtvrJSelectedAudioObjects* setIn)
        : id (idIn), log (logIn), set (setIn)
    {
    }

    ~TestObject() override
    {
        if (diedSelected != nullptr)
            *diedSelected = set != nullptr && set->isSelected (this);
    }

    void setSelected (bool shouldBeSelected) override
    {
        CtvrJAudioDisplayObject::setSelected (shouldBeSelected);
        if (log != nullptr)
            log->push_back (shouldBeSelected ? id : -id);
    }
    void updateFromModel (int) override {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (158, 209, 165));
        if (isSelected())
        {
            g.setColour (juce::Colours::red);
            g.drawRect (getLocalBounds(), 2);
        }
    }

    int id;
    std::vector<int>* log;
    const CtvrJSelectedAudioObjects* set;
    bool* diedSelected = nullptr;   // set at destruction: was it still in the selection?
};

// The base canvas with a way to fill its track list as a subclass would.
struct TestMainDisplay : CtvrJMainDisplay
{
    using CtvrJMainDisplay::CtvrJMainDisplay;

    DisplayTrack* addDisplayTrack (juce::PositionableAudioSource* source)
    {
        const juce::ScopedLock sl (lock);
        return tracks.add (new DisplayTrack (source));
    }

    TestObject* addObject (DisplayTrack* track, juce::Rectangle<int> bounds, std::vector<int>* log = nullptr)
    {
        auto* object = new TestObject (nextId++, log, &selection);
        object->setBounds (bounds);
        addAndMakeVisible (object);
        addChangeListener (object);
        const juce::ScopedLock sl (lock);
        track->objects.add (object);
        return object;
    }

    // Takes an object out of its track as a subclass's model update would, without deselecting.
    void dropFromTrack (DisplayTrack* track, CtvrJAudioDisplayObject* object)
    {
        const juce::ScopedLock sl (lock);
        track->objects.removeFirstMatchingValue (object);
        removeChildComponent (object);
        removeChangeListener (object);
    }

    bool isClickPending() const noexcept { return clickPending; }

    int nextId = 1;
};

// A mixer (current in its manager) with voices on tracks 0 and 1, and a view whose visible
// area of 800 x 400 holds a 20 s canvas at 200 pixels per second with 128 rows of 12.
struct CanvasFixture : ::testing::Test
{
    static constexpr int visibleW = 800, visibleH = 400;

    CanvasFixture()
    {
        view.setLookAndFeel (&look);
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        voiceA = new testsupport::TestVoice();
        voiceB = new testsupport::TestVoice();
        mixer->addSourceToTrack (voiceA, 0, false, true);
        mixer->addSourceToTrack (voiceB, 1, false, true);

        view.setBounds (0, 0, visibleW + 100, visibleH + 100);
        view.addAndMakeVisible (area);
        area.setBounds (50, 50, visibleW, visibleH);
        area.addAndMakeVisible (display);
        display.setLength (20.0f);
        display.addActionListener (&actions);
        display.addChangeListener (&changes);
        display.getSelection().addChangeListener (&selectionChanges);
    }

    ~CanvasFixture() override
    {
        display.getSelection().removeChangeListener (&selectionChanges);
        display.removeChangeListener (&changes);
        display.removeActionListener (&actions);
        area.removeChildComponent (&display);
        view.setLookAndFeel (nullptr);
    }

    // Lets queued action strings and change messages arrive, then forgets them.
    void settle()
    {
        EXPECT_TRUE (testsupport::drainPostedMessages());
        actions.messages.clear();
        changes.count = 0;
        selectionChanges.count = 0;
    }

    guitest::WidgetTestLook look;
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    testsupport::TestVoice* voiceA = nullptr;
    testsupport::TestVoice* voiceB = nullptr;
    guitest::TestAudioView view;
    juce::Component area;
    TestMainDisplay display { &undo, &manager };
    ActionRecorder actions;
    ChangeCounter changes, selectionChanges;
};

} // namespace timelinetest
