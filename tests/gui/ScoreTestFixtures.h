// Shared pieces of the score tests: a hybrid view over a mixer of hand-made voices, headless,
// with looks that record the note drawings; harmony controllers whose keys the test sets; and
// pixel helpers that find the ink one drawing adds over another.
#pragma once

#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/score/CtvrJScoreDisplay.h"
#include "views/score/CtvrJScoreDisplayObject.h"
#include "views/score/CtvrJScoreVerticalDisplay.h"
#include "views/score/CtvrJScoreView.h"

#include "NoteEditingFixtures.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"

namespace scoretest
{
using namespace noteedit;
using namespace testsupport;

// A main controller whose key (setting 5) the test chooses.
struct KeyedMainController : RecordingHarmonyMainController
{
    int getIntSetting (int kind) override { return kind == 5 ? key : 0; }
    int key = 0;
};

// A sub-controller whose output key (setting 22) the test chooses.
struct KeyedSubController : RecordingSubController
{
    int getInt (int id) override { return id == 22 ? key : RecordingSubController::getInt (id); }
    int key = 0;
};

// Pixels that differ between two images of the same size inside the area.
inline int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    const auto r = area.getIntersection (a.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += coloursNear (pixelAt (a, x, y), pixelAt (b, x, y), 8) ? 0 : 1;
    return n;
}

// Ink of a faded clef in a capture: pixels of the area off the staff lines that differ from
// the background, and those near black.
struct ClefInk
{
    int inked = 0, black = 0;
};

inline ClefInk clefInk (const juce::Image& shot, juce::Rectangle<int> area, juce::Colour background)
{
    ClefInk ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pixelAt (shot, x, y);
            const bool onLine = c.getBrightness() < 0.1f && pixelAt (shot, x - 1, y).getBrightness() < 0.1f
                                && pixelAt (shot, x + 1, y).getBrightness() < 0.1f;
            if (onLine)
                continue;
            ink.inked += coloursNear (c, background, 20) ? 0 : 1;
            ink.black += c.getBrightness() < 0.25f ? 1 : 0;
        }
    return ink;
}

// Rows of an image column that hold ink (any alpha) between y0 and y1.
inline std::vector<int> inkRows (const juce::Image& image, int x, int y0, int y1)
{
    std::vector<int> rows;
    for (int y = y0; y < y1; ++y)
        if (pixelAt (image, x, y).getAlpha() > 0)
            rows.push_back (y);
    return rows;
}

// A hybrid view of 1000 x 500 in a root with hover help, over a mixer whose voices each test
// adds. The view refreshes from the model whenever the mixer announces a change.
struct ScoreFixture : ::testing::Test, juce::ChangeListener
{
    ScoreFixture()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        manager.addChangeListener (this);
        mixer->ensureTrack (3);
        mixer->setTrackActive (0, true);

        root.setLookAndFeel (&look);
        root.setBounds (0, 0, 1000, 500);
        view = std::make_unique<CtvrJScoreView> (&undo, &manager, nullptr, &looks, nullptr);
        root.addAndMakeVisible (*view);
        view->setBounds (root.getLocalBounds());
        display = view->getScoreDisplay();
        clefs = view->getClefColumn();
    }

    ~ScoreFixture() override
    {
        manager.removeChangeListener (this);
        view.reset();
        root.setLookAndFeel (nullptr);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (view != nullptr && refreshOnChange)
            view->refreshFromModel();
    }

    FakeVoiceAnalysis& newAnalysis (double seconds, float pitch)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
        fake.addMarks (0, (int) (seconds * rate), spacing, [pitch] (int) { return pitch; });
        return fake;
    }

    // A recorded (melody) voice on the mixer track with notes over mark ranges, each shown at its
    // own pitch.
    TestPSOLAVoice* addVoice (int mixerTrack, std::initializer_list<NoteSpec> notes, int key = 0, double seconds = 3.0)
    {
        auto* voice = new TestPSOLAVoice (newAnalysis (seconds, notes.size() > 0 ? notes.begin()->pitch : 60.0f), seconds);
        for (auto& n : notes)
            PitchRollFixture::addNote (*voice, n)->setDisplayedPitch (n.pitch);
        voice->setKeyIndex (key);
        mixer->addSourceToTrack (voice, mixerTrack, false, true);
        view->refreshFromModel();
        return voice;
    }

    // A harmony-capable voice, not yet on the mixer.
    TestHarmonyVoice* makeHarmonyVoice (std::initializer_list<NoteSpec> notes, double seconds = 3.0)
    {
        auto* voice = new TestHarmonyVoice (newAnalysis (seconds, notes.size() > 0 ? notes.begin()->pitch : 60.0f), seconds);
        for (auto& n : notes)
            voice->addNote (n.first, n.stop, n.pitch)->setDisplayedPitch (n.pitch);
        return voice;
    }

    void addToMixer (juce::PositionableAudioSource* voice, int mixerTrack)
    {
        mixer->addSourceToTrack (voice, mixerTrack, false, true);
        view->refreshFromModel();
    }

    CtvrJScoreDisplayObject& note (int track, int index)
    {
        auto* object = dynamic_cast<CtvrJScoreDisplayObject*> (display->getNoteObject (track, index));
        EXPECT_NE (object, nullptr) << track << " " << index;
        return *object;
    }

    // The score background alone, painted over the canvas's top-left w x h pixels.
    juce::Image background (int w, int h)
    {
        return drawToImage (w, h, [this] (juce::Graphics& g) { display->drawKeyRows (g); });
    }

    std::vector<std::unique_ptr<FakeVoiceAnalysis>> fakes;   // outlive the voices
    guitest::WidgetTestLook look;
    RecordingLooks looks;
    ScopedInputState input;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    InfoRoot root;
    std::unique_ptr<CtvrJScoreView> view;
    CtvrJScoreDisplay* display = nullptr;
    CtvrJScoreVerticalDisplay* clefs = nullptr;
    bool refreshOnChange = true;
};
} // namespace scoretest
