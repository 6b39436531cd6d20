// The Harmony Settings tab over a harmonization manager of its own: a stand-in settings object
// that keeps the numbered settings as the region's settings controller does and counts its
// harmonize calls, a region from 2 s to 5 s that it drives, and a tab of 980 x 201 that counts
// its refreshes.
#pragma once

#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJTimedMidiCollector.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport
{

// The settings protocol of a harmonized region, without an engine.
class CountingSettingsSubController : public CtvrJHarmonizerSubCtrlBase
{
public:
    // One recorded set call. Integer writes keep their value as a float with isInt set, and
    // equality compares all three fields, so tests can match a whole expected sequence.
    struct Write
    {
        int id;
        float value;
        bool isInt;
        bool operator== (const Write& o) const { return id == o.id && value == o.value && isInt == o.isInt; }
    };

    CountingSettingsSubController()
    {
        // Four voices by default; the intervals and directions writes and reads below map ids
        // 14–17 and 18–21 onto these slots.
        intervals = { 0, 2, 5, 2 };
        directions = { 1, 1, 1, -1 };
    }

    void setFloat (int id, float value) override
    {
        // Every float write is logged, but only id 12 is kept, as range; getFloat answers 0 for
        // all others.
        writes.push_back ({ id, value, false });
        if (id == 12)
            range = value;
    }

    void setInt (int id, int value) override
    {
        writes.push_back ({ id, (float) value, true });
        switch (id)
        {
            case 5: outputRoot = value; break;
            case 6: outputScale = value; break;
            case 7: quantizeInput = value; break;
            case 8: quantizeOutput = value; break;
            case 9: mode = value; break;
            // The variant goes to the slot of the current mode (4, 5, 6 give slots 0, 1, 2), so
            // mode (id 9) must be set before id 10. In any other mode the write is logged and
            // dropped.
            case 10: if (mode >= 4 && mode <= 6) subModes[(size_t) (mode - 4)] = value; break;
            case 13: voicesAbove = value; break;
            default:
                // Ids outside every case and both ranges are only logged.
                if (id >= 14 && id <= 17) intervals[(size_t) (id - 14)] = value;
                if (id >= 18 && id <= 21) directions[(size_t) (id - 18)] = value;
                break;
        }
    }

    // Reads mirror what setInt stores; unknown ids answer 0.
    int getInt (int id) override
    {
        switch (id)
        {
            case 5: return outputRoot;
            case 6: return outputScale;
            case 7: return quantizeInput;
            case 8: return quantizeOutput;
            case 9: return mode;
            case 10: return mode >= 4 && mode <= 6 ? subModes[(size_t) (mode - 4)] : 0;
            // Id 11 is the number of variants for the current mode: 9 for mode 4, 4 for mode 5, 7
            // for mode 6, and 0 otherwise.
            case 11: return mode >= 4 && mode <= 6 ? variantNames()->size() : 0;
            case 13: return voicesAbove;
            default:
                if (id >= 14 && id <= 17) return intervals[(size_t) (id - 14)];
                if (id >= 18 && id <= 21) return directions[(size_t) (id - 18)];
                return 0;
        }
    }

    float getFloat (int id) override { return id == 12 ? range : 0.0f; }
    int getNumModes() override { return 8; }

    // Id 9 indexes the eight mode names and id 10 the current mode's variants; an index out of
    // range gives an empty string, as juce::StringArray does. Other ids give an empty string.
    juce::String getText (int id, int index) override
    {
        static const juce::StringArray modes { "4 voiced intelligent", "3 voiced intelligent", "2 voiced intelligent", "Parallel",
                                               "Block Chords", "Fauxbourdon", "Organum", "MIDI input" };
        if (id == 9)
            return modes[index];
        if (id == 10 && variantNames() != nullptr)
            return (*variantNames())[index];
        return {};
    }

    void applyHarmonyToVoices() override {}
    void pushSettingsToEngine() override {}
    void harmonize() override { ++harmonizeCalls; }
    // Only modes 0–2, the three intelligent names, count as intelligent; the default mode 1 is one
    // of them.
    bool isIntelligentMode() override { return mode < 3; }
    void applyHeldNotesAsVoices (const juce::BigInteger&, double) override {}

    const juce::StringArray* variantNames() const
    {
        static const juce::StringArray block { "Block", "Block intelligent", "Shearing", "Shearing intelligent", "Drop2",
                                               "Drop2 intelligent", "Block free", "Shearing free", "Drop2 free" };
        static const juce::StringArray fauxbourdon { "Tenor diatonic", "Tenor intelligent", "Descant diatonic", "Descant intelligent" };
        static const juce::StringArray organum { "Fourth above", "Fourth below", "Fifth above", "Fifth below", "Octave above",
                                                 "Octave below", "Octave around" };
        switch (mode)
        {
            case 4: return &block;
            case 5: return &fauxbourdon;
            case 6: return &organum;
            default: return nullptr;
        }
    }

    int outputRoot = 0, outputScale = 0, quantizeInput = 1, quantizeOutput = 1, mode = 1, voicesAbove = 1;
    float range = 0.6f;
    std::array<int, 3> subModes {};
    std::array<int, 4> intervals {}, directions {};
    int harmonizeCalls = 0;
    std::vector<Write> writes;
};

// The tab, counting refreshes.
class CountingSettingsTab : public CtvrJCantorelHarmonizationSettingsTab
{
public:
    using CtvrJCantorelHarmonizationSettingsTab::CtvrJCantorelHarmonizationSettingsTab;

    void refreshFromSettings() override
    {
        ++refreshes;
        // Counts first, then delegates, so the tab still refreshes while the test sees how often
        // it did.
        CtvrJCantorelHarmonizationSettingsTab::refreshFromSettings();
    }

    int refreshes = 0;
};

// A four-track mixer, its transport, a MIDI-in collector and the manager over them; one melody
// from 0 s to 8 s with its main controller, and regions added on request.
struct HarmonySettingsModel
{
    HarmonySettingsModel()
    {
        // The fake analysis is filled before any voice is made, since every voice built below
        // reads from it.
        fake.addMarks (0, 44100 * 9, 441, [] (int) { return 60.0f; });
        mixer = std::make_unique<CtvrJPositionableMixerAudioSource> (juce::Colours::grey);
        mixer->ensureTrack (3);
        mixer->prepareToPlay (512, 44100.0);
        transport.setSource (mixer.get(), 0, 0.0);
        transport.prepareToPlay (512, 44100.0);
        midiIn.setSampleRate (44100.0);
        // The manager is built only after the mixer, transport and collector are prepared, since
        // it takes pointers to all three; the factory is set before the main controller is added.
        manager = std::make_unique<CtvrJHarmonizationManager> (mixer.get(), &transport, &midiIn);
        manager->setControllerFactory (&factory);

        melody = voice (0, 0.0, 8.0);
        controller = new RecordingHarmonyMainController();
        manager->addMainController (controller);
        controller->setMelodySource (melody, false);
        melody->setHarmonizationManager (manager.get());
    }

    ~HarmonySettingsModel()
    {
        // The transport lets go of the mixer before the mixer is reset; the mixer and then the
        // manager are released here, before the members they were built over are destroyed.
        transport.setSource (nullptr, 0, 0.0);
        mixer.reset();
        manager.reset();
    }

    TestHarmonyVoice* voice (int track, double start, double end)
    {
        auto* v = new TestHarmonyVoice (fake, 9.0);
        // Notes [0,10), [10,20) and so on up to [880,890), 89 in all, each at pitch 60, so every
        // voice carries the same note pattern.
        for (int first = 0; first + 10 < 900; first += 10)
            v->addNote (first, first + 10, 60.0f);
        v->setPlaybackOffset (start);
        v->setEndTime (end);
        // The voice goes onto the given track: the melody sits on track 0 and every region's voice
        // on track 1.
        mixer->addSourceToTrack (v, track, false, true);
        return v;
    }

    // A region whose one voice spans start to end.
    CountingSettingsSubController* region (double start, double end)
    {
        auto* s = new CountingSettingsSubController();
        // The sub controller joins the main controller before its voice is added, one voice per
        // region.
        controller->addSubController (s);
        s->addVoice (voice (1, start, end));
        return s;
    }

    FakeVoiceAnalysis fake;
    RecordingControllerFactory factory;
    std::unique_ptr<CtvrJPositionableMixerAudioSource> mixer;
    CtvrJLoopableTransportSource transport;
    CtvrJTimedMidiCollector midiIn;
    std::unique_ptr<CtvrJHarmonizationManager> manager;
    TestHarmonyVoice* melody = nullptr;
    RecordingHarmonyMainController* controller = nullptr;
};

// The model, a region from 2 s to 5 s, an undo manager as the processor's, and the tab.
struct HarmonySettingsFixture
{
    HarmonySettingsFixture()
    {
        // The region spans the same 2 s to 5 s that select() later sets as the tab's time range.
        settings = model.region (2.0, 5.0);
        // The lambda reads snapshotIndex at each call, so a test changes the snapshot the tab sees
        // just by assigning the field.
        tab = std::make_unique<CountingSettingsTab> (*model.manager, [this] { return snapshotIndex; }, undo);
        tab->setBounds (0, 0, 980, 201);
    }

    // Releases the tab before the model and undo manager it was built over are destroyed.
    ~HarmonySettingsFixture() { tab.reset(); }

    // Selects the region and starts counting from there.
    void select()
    {
        // Set-up writes, harmonize calls and refreshes caused by selecting are cleared right
        // after, so a test counts only what follows.
        tab->setTimeRange (2.0, 5.0);
        settings->harmonizeCalls = 0;
        settings->writes.clear();
        tab->refreshes = 0;
    }

    HarmonySettingsModel model;
    CountingSettingsSubController* settings = nullptr;
    // Keeps up to 30000 units and at least 30 transactions.
    juce::UndoManager undo { 30000, 30 };
    int snapshotIndex = 0;
    std::unique_ptr<CountingSettingsTab> tab;
};

} // namespace testsupport
