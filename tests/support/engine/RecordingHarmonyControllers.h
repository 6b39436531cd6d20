// Controllers for the harmonization model's tests: they keep what they are told and record the
// calls the manager and the voices make, and a factory that makes them.
#pragma once

#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"

#include <utility>
#include <vector>

namespace testsupport
{

// One recorded call: the set of held note numbers and the time in seconds it was given.
struct HeldNotesCall
{
    juce::BigInteger notes;
    double seconds;
};

class RecordingSubController : public CtvrJHarmonizerSubCtrlBase
{
public:
    void setFloat (int, float) override {}
    // Only setting 9 is kept, as the mode; writes to any other id are dropped and read back as 0.
    void setInt (int id, int value) override
    {
        if (id == 9)
            mode = value;
    }
    int getInt (int id) override { return id == 9 ? mode : 0; }
    float getFloat (int) override { return 0.0f; }
    // Reports eight modes, numbered 0 to 7.
    int getNumModes() override { return 8; }
    void applyHarmonyToVoices() override {}
    void pushSettingsToEngine() override {}
    void harmonize() override { ++harmonizeCalls; }
    // Modes 0 to 2 count as intelligent, so the default mode 1 starts intelligent and setting 9 to
    // 3 or higher turns it off.
    bool isIntelligentMode() override { return mode < 3; }
    void applyHeldNotesAsVoices (const juce::BigInteger& held, double seconds) override { voiceCalls.push_back ({ held, seconds }); }

    // Only assigns the count; no change message goes out, so callers must send one themselves for
    // the manager to hear it.
    void setNumVoicesUsed (int n) { numVoicesUsed = n; }

    int mode = 1;
    int harmonizeCalls = 0;
    std::vector<HeldNotesCall> voiceCalls;
};

class RecordingHarmonyMainController : public CtvrJHarmonizerMainControllerBase
{
public:
    void setFloatSetting (int, float) override {}
    void setIntSetting (int, int) override {}
    int getIntSetting (int) override { return 0; }
    float getFloatSetting (int) override { return 0.0f; }
    void applyHeldNotesAsChord (const juce::BigInteger& held, double seconds) override { chordCalls.push_back ({ held, seconds }); }
    // Each call is appended with both flags, in call order, so tests can check how many updates
    // happened and with which flags.
    void updateMelody (int forceChords, int forceReset) override { updateCalls.emplace_back (forceChords, forceReset); }
    void pushChordsToEngine() override {}
    void refreshHarmonization() override {}
    void resetOutputScaleToInput() override {}

    std::vector<HeldNotesCall> chordCalls;
    std::vector<std::pair<int, int>> updateCalls;
};

class RecordingControllerFactory : public CtvrJHarmonizerControllerFactory
{
public:
    // The new controller goes to the caller, and only its address is kept here.
    CtvrJHarmonizerMainControllerBase* createMainController() override
    {
        auto* c = new RecordingHarmonyMainController();
        mains.push_back (c);
        return c;
    }

    // The same as for main controllers: the caller gets the sub-controller, and subs records its
    // address.
    CtvrJHarmonizerSubCtrlBase* createSubController() override
    {
        auto* s = new RecordingSubController();
        subs.push_back (s);
        return s;
    }

    // Every controller made, deleted or not: compare addresses only.
    std::vector<RecordingHarmonyMainController*> mains;
    std::vector<RecordingSubController*> subs;
};

} // namespace testsupport
