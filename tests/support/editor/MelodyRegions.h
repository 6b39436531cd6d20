// Melody regions for the melody-property panels: a harmonization manager listing real chord
// controllers, each bound to a test melody voice that plays from a start to an end time.
#pragma once

#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/TestHarmonyVoice.h"

#include <memory>
#include <vector>

namespace testsupport
{

struct MelodyRegions
{
    MelodyRegions() { fake.addMarks (0, 44100 * 4, 441, [] (int) { return 60.0f; }); }

    // A melody from start to end (seconds) with its controller, listed by the manager; the
    // melody owns the controller.
    CtvrJHarmonizerQuorvaneCtrl* addMelody (double start, double end, int key = 0, int scale = 0)
    {
        auto* v = new TestHarmonyVoice (fake, 4.0);
        for (int first = 0; first + 10 < 400; first += 10)
            v->addNote (first, first + 10, 60.0f);
        v->setPlaybackOffset (start);
        v->setEndTime (end);
        melodies.emplace_back (v);

        auto* c = new CtvrJHarmonizerQuorvaneCtrl();
        manager.addMainController (c);
        c->setMelodySource (v, false);
        v->setHarmonizationManager (&manager);
        c->setIntSetting (0, key);
        c->setIntSetting (1, scale);
        return c;
    }

    // Deletes the melody, which removes its controller from the manager and deletes it.
    void removeMelody (int index) { melodies.erase (melodies.begin() + index); }

    TestHarmonyVoice& melody (int index) { return *melodies[(size_t) index]; }

    FakeVoiceAnalysis fake;
    CtvrJHarmonizationManager manager { nullptr, nullptr, nullptr };
    // Before the manager goes: each takes its controller with it.
    std::vector<std::unique_ptr<TestHarmonyVoice>> melodies;
};

// Counts the change messages of a broadcaster while alive.
struct ChangeCount : juce::ChangeListener
{
    explicit ChangeCount (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCount() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

} // namespace testsupport
