// Shared pieces of the note-editing tests: a piano roll in a view whose looks can say that the
// correct-time modifier is held, inside a root that records the hover help, with the display
// rebuilt whenever the mixer announces a change (as the piano-roll view does), and the state of
// a voice's notes as text for before/after comparisons.
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "resources/CtvrJContextInfo.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"

#include "PitchRollTestFixtures.h"
#include "support/juce/SyntheticInput.h"

#include <string>
#include <vector>

namespace noteedit
{
using namespace pitchtest;

struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& text, int ms) override
    {
        shown = text;
        milliseconds = ms;
        ++count;
    }
    void hideInfo (juce::Component*) override { ++hidden; }

    juce::String shown;
    int milliseconds = 0, count = 0, hidden = 0;
};

struct InfoRoot : juce::Component, CtvrJContextInfo::ContainingComponent
{
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
    RecordingInfo info;
};

// The product's default modifier rules, except that the correct-time combination can be made
// to hold.
struct EditLooks : RecordingLooks
{
    bool isModifierCombinationDown (int kind, juce::ModifierKeys mods) override
    {
        if (kind == 10)
            return correctTime;
        return RecordingLooks::isModifierCombinationDown (kind, mods);
    }
    bool correctTime = false;
};

struct MessageLog : CtvrJMessageListener
{
    struct Entry
    {
        juce::String name;
        float value;
        float value2;
    };
    void handleMessage (const juce::String& name, void*, float value, int number) override
    {
        entries.push_back ({ name, value, unpackMessageFloat (number) });
    }
    int count (const juce::String& name) const
    {
        int n = 0;
        for (auto& e : entries)
            n += e.name == name ? 1 : 0;
        return n;
    }
    std::vector<Entry> entries;
};

struct ActionLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

// The pitch display in an 800 x 400 area of a view inside a root with hover help. Voices are
// added per test; the display rebuilds its note objects when the current mixer changes.
struct NoteEditing : ::testing::Test, juce::ChangeListener
{
    static constexpr int visibleW = 800, visibleH = 400;

    NoteEditing()
    {
        view.setLookAndFeel (&look);
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        manager.addChangeListener (this);

        root.setBounds (0, 0, visibleW + 100, visibleH + 100);
        root.addAndMakeVisible (view);
        view.setBounds (root.getLocalBounds());
        view.addAndMakeVisible (area);
        area.setBounds (50, 50, visibleW, visibleH);
        area.addAndMakeVisible (display);
        display.setLength (20.0f);
        showRows77To44();
    }

    ~NoteEditing() override
    {
        manager.removeChangeListener (this);
        area.removeChildComponent (&display);
        view.setLookAndFeel (nullptr);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (rebuildOnChange)
            display.refreshNotes (nullptr);
    }

    testsupport::TestPSOLAVoice* makeVoice (int mixerTrack, std::initializer_list<NoteSpec> notes, double seconds = 2.0)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<testsupport::FakeVoiceAnalysis>());
        const float pitch = notes.size() > 0 ? notes.begin()->pitch : 60.0f;
        fake.addMarks (0, (int) (seconds * rate), spacing, [pitch] (int) { return pitch; });
        auto* voice = new testsupport::TestPSOLAVoice (fake, seconds);
        for (auto& n : notes)
            PitchRollFixture::addNote (*voice, n);
        mixer->addSourceToTrack (voice, mixerTrack, false, true);
        display.addTrack (voice);
        showRows77To44();
        return voice;
    }

    // 12-px rows with rows 77 down to 44 in view, so that drags near pitch 60 never scroll the
    // canvas. Adding a track fits the rows to its pitches, so every added voice puts this back,
    // notes included.
    void showRows77To44()
    {
        display.setBounds (0, -600, display.getWidth(), 128 * 12);
        display.refreshNotes (nullptr);
    }

    CtvrJPitchDisplayObject& noteObject (int track, int note)
    {
        auto* object = display.getNoteObject (track, note);
        EXPECT_NE (object, nullptr);
        return *object;
    }

    // Every note of the voice and the voice's placement, as text; the play state (where playback
    // last was in a note) is not part of an edit.
    static std::string stateOf (CtvrJPositionablePSOLASource& voice)
    {
        juce::String s;
        s << voice.getPlaybackOffset() << " " << voice.getRegionStart() << " " << voice.getRegionEnd() << "\n";
        for (int i = 0; i < voice.getNumPitchObjects(); ++i)
        {
            std::unique_ptr<juce::XmlElement> xml (voice.getPitchObject (i)->createXml ("pitch", 1));
            for (auto* name : { "bWasActive", "dCurrentPlayPos", "dInternalPlayPos", "dExternalPlayPos", "iCurPlayIdx" })
                xml->removeAttribute (name);
            s << xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\n";
        }
        return s.toStdString();
    }

    static juce::Point<float> middleOf (CtvrJPitchDisplayObject& note, float x)
    {
        return { x, (float) note.getHeight() / 2.0f };
    }

    std::vector<std::unique_ptr<testsupport::FakeVoiceAnalysis>> fakes;   // outlive the voices
    guitest::WidgetTestLook look;
    EditLooks looks;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    InfoRoot root;
    guitest::TestAudioView view { &looks, &undo, &manager };
    juce::Component area;
    CtvrJPitchDisplay display { &undo, &manager };
    bool rebuildOnChange = true;
};

// A do-nothing step, to see that gestures leave the steps around theirs alone.
struct MarkerAction : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return 16; }
};

// Access to the note object's gesture state.
struct NoteAccess : CtvrJPitchDisplayObject
{
    static int& dragFlag (CtvrJPitchDisplayObject& n) { return n.*(&NoteAccess::dragging); }
    static int& kindOf (CtvrJPitchDisplayObject& n) { return n.*(&NoteAccess::handleKind); }
};
} // namespace noteedit
