// Shared pieces of the arranger tests: voices that log when they are freed, a harmony link over
// plain test voices, and an arranger view on a mixer of known tracks inside a root that records
// hover hints.
#pragma once

#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "resources/CtvrJContextInfo.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackDisplayObject.h"
#include "views/arrangement/CtvrJTrackHarmonyLink.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "GuiTestLook.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <map>
#include <memory>
#include <vector>

namespace arrangertest
{
using Source = CtvrJMovableStretchableAudioFormatReaderSource;

// Every free of a logged voice or controller, in order.
struct FreeLog
{
    std::vector<const void*> freed;
    int count (const void* p) const { return (int) std::count (freed.begin(), freed.end(), p); }
};

// A gated test voice that logs its own destruction; its copies log into the same list.
struct LoggedVoice : testsupport::TestVoice
{
    explicit LoggedVoice (FreeLog* logIn, double seconds = 30.0) : TestVoice (seconds), log (logIn) { gate = true; }
    LoggedVoice (FreeLog* logIn, CtvrJAudioFormatReaderProviderBase* provider) : TestVoice (provider), log (logIn) { gate = true; }
    ~LoggedVoice() override
    {
        if (log != nullptr)
            log->freed.push_back (this);
    }

    Source* createCopy() override
    {
        auto* copy = new LoggedVoice (log, getProvider()->clone());
        std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 1));
        copy->restoreFromXml (xml.get(), 1);
        copy->level = level;
        ++copiesMade;
        if (onCopy)
            onCopy (copy);
        return copy;
    }

    FreeLog* log;
    std::function<void (Source*)> onCopy;
};

// Placement in seconds: audible from start for length seconds (the file is 30 s long).
inline void place (Source& voice, double start, double length, double headCut = 0.0)
{
    voice.setHeadCut (headCut);
    voice.setTailCut (voice.getStretchedFileLengthInSeconds() - headCut - length);
    voice.setPlaybackOffset (start - headCut);
}

inline double startOf (const Source& voice) { return voice.getPlaybackOffset() + voice.getHeadCut(); }

// The harmony model reduced to what the arranger asks: melodies with controllers that drive
// harmony voices, all of them plain test voices.
struct FakeController
{
    explicit FakeController (FreeLog* logIn) : log (logIn) {}
    ~FakeController() { log->freed.push_back (this); }
    FreeLog* log;
    juce::Array<Source*> voices;
    int edits = 0;
};

struct FakeManager
{
    juce::Array<FakeController*> controllers;
};

struct FakeLink : CtvrJTrackHarmonyLink
{
    explicit FakeLink (FreeLog* logIn) : log (logIn) {}
    ~FakeLink() override
    {
        for (auto* c : manager.controllers)
            delete c;
    }

    // Makes melody the voice of a controller driving the harmony voices.
    FakeController* harmonize (Source* melody, juce::Array<Source*> harmony)
    {
        auto* controller = new FakeController (log);
        controller->voices = harmony;
        manager.controllers.add (controller);
        managed.insert (melody);
        ownController[melody] = controller;
        for (auto* v : harmony)
            managed.insert (v);
        return controller;
    }

    Handle getManager (Source* v) override { return managed.count (v) != 0 ? &manager : nullptr; }
    Handle getOwnMainController (Source* v) override
    {
        auto it = ownController.find (v);
        return it != ownController.end() ? it->second : nullptr;
    }
    juce::Array<Source*> getHarmonyVoices (Handle c) override { return static_cast<FakeController*> (c)->voices; }
    void removeMainController (Handle, Handle c) override { manager.controllers.removeFirstMatchingValue (static_cast<FakeController*> (c)); }
    void addMainController (Handle, Handle c) override { manager.controllers.addIfNotAlreadyThere (static_cast<FakeController*> (c)); }
    void deleteMainController (Handle c) override { delete static_cast<FakeController*> (c); }
    Handle createMainController (Handle, Source* melody) override
    {
        auto* c = new FakeController (log);
        manager.controllers.add (c);
        managed.insert (melody);
        ownController[melody] = c;
        ++created;
        return c;
    }

    FreeLog* log;
    FakeManager manager;
    std::set<Source*> managed;
    std::map<Source*, FakeController*> ownController;
    int created = 0;
};

struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& text, int) override { shown.add (text); }
    void hideInfo (juce::Component*) override {}
    juce::StringArray shown;
};

struct HintRoot : juce::Component, CtvrJContextInfo::ContainingComponent
{
    RecordingInfo info;
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
};

// An arranger on a mixer with the given number of tracks. The visible canvas area is 800 x 256
// (no scroll bars, no header column), so one lane of 256 px fills it.
struct ArrangerFixture : ::testing::Test
{
    explicit ArrangerFixture (int tracks = 3, bool productLooks = true)
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        mixer->ensureTrack (tracks - 1);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);

        looks = productLooks ? std::unique_ptr<CtvrJAudioViewLooks> (new CtvrJCantorelAudioViewLooks())
                             : std::make_unique<CtvrJAudioViewLooks>();
        root.setLookAndFeel (&look);
        view = std::make_unique<CtvrJTrackView> (&undo, &manager, nullptr, looks.get(), nullptr);
        view->setScrollBarsShown (false, false);
        view->setVerticalDisplayVisible (false);
        root.setBounds (0, 0, 800, 18 + 256);
        root.addAndMakeVisible (*view);
        view->setBounds (root.getLocalBounds());
        display = view->getTrackDisplay();
    }

    ~ArrangerFixture() override
    {
        root.removeChildComponent (view.get());
        view.reset();
        root.setLookAndFeel (nullptr);
    }

    LoggedVoice* addVoice (int track, double start, double length, double headCut = 0.0)
    {
        auto* v = new LoggedVoice (&log);
        place (*v, start, length, headCut);
        mixer->addSourceToTrack (v, track, false, true);
        return v;
    }

    CtvrJTrackDisplayObject* objectOf (juce::PositionableAudioSource* s) const { return display->getObjectForSource (s); }

    // Repaints the canvas into an image, which also brings every object up to date.
    juce::Image paintCanvas() { return display->createComponentSnapshot (display->getLocalBounds()); }

    juce::Point<float> centreOf (CtvrJTrackDisplayObject* o) const { return o->getLocalBounds().getCentre().toFloat(); }

    // A press, drags through the steps and a release on the object, as the mouse would give them.
    void dragObject (CtvrJTrackDisplayObject* o, juce::Point<float> from, juce::Point<float> by,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        testsupport::sendMouseMove (*o, from);
        testsupport::sendMouseDown (*o, from, mods);
        testsupport::sendMouseDrag (*o, from, from + by * 0.5f, mods);
        testsupport::sendMouseDrag (*o, from, from + by, mods);
        testsupport::sendMouseUp (*o, from, from + by, mods);
    }

    // Each source's state without anything that playback changes.
    juce::StringArray snapshot() const
    {
        juce::StringArray states;
        for (int i = 0; i < mixer->getNumSources(); ++i)
        {
            auto* s = dynamic_cast<Source*> (mixer->getSource (i));
            std::unique_ptr<juce::XmlElement> xml (s->createXml ("s", 1));
            states.add (juce::String (mixer->getTrackOfSource (s)) + ":" + xml->toString (juce::XmlElement::TextFormat().singleLine()));
        }
        return states;
    }

    testsupport::ScopedInputState input;
    FreeLog log;
    guitest::WidgetTestLook look;
    // Before the undo manager: dropped steps free controllers through it.
    FakeLink harmony { &log };
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    std::unique_ptr<CtvrJAudioViewLooks> looks;
    HintRoot root;
    std::unique_ptr<CtvrJTrackView> view;
    CtvrJTrackDisplay* display = nullptr;
};

} // namespace arrangertest
