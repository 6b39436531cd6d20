// The harmony settings of one harmonized region, served through numbered settings (ids 0-22),
// handed to the main controller's engine, and turned into per-note pitch shifts of the region's
// voices. In "MIDI input" mode the held input notes sing through the voices instead.
//
// Roots outside 0-11 and scales outside 0-12 are refused by every setter and by reading: they
// would index past the scale tables.
//
// The views' names: getIntSetting / setIntSetting = getInt / setInt, getFloatSetting /
// setFloatSetting = getFloat / setFloat, getSettingText = getText, applySettings = harmonize,
// applyEngineSettings = pushSettingsToEngine.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"

#include <array>

class CtvrJHarmonizerQuorvaneCtrl;

class CtvrJHarmonizerQuorvaneSubCtrl : public CtvrJHarmonizerSubCtrlBase
{
public:
    enum Mode
    {
        fourVoicedIntelligent = 0,
        threeVoicedIntelligent,
        twoVoicedIntelligent,
        parallel,
        blockChords,
        fauxbourdon,
        organum,
        midiInput,
        numModes
    };

    CtvrJHarmonizerQuorvaneSubCtrl();
    ~CtvrJHarmonizerQuorvaneSubCtrl() override;

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // Copies root, scales, mode and quantize flags from the controller's engine.
    void setMainController (CtvrJHarmonizerMainControllerBase* controller) override;
    void setFloat (int id, float value) override;
    void setInt (int id, int value) override;
    int getInt (int id) override;
    float getFloat (int id) override;
    int getNumModes() override { return numModes; }
    juce::String getText (int id, int index) override;
    void applyHarmonyToVoices() override;
    // Every value reaches the engine only here (harmonize calls it first).
    void pushSettingsToEngine() override;
    void harmonize() override;
    bool isIntelligentMode() override { return harmonizationMode >= 0 && harmonizationMode <= twoVoicedIntelligent; }
    void applyHeldNotesAsVoices (const juce::BigInteger& heldNotes, double seconds) override;

    bool usesChords() { return harmonizationMode < parallel; }
    int getIntSetting (int id) { return getInt (id); }
    void setIntSetting (int id, int value) { setInt (id, value); }
    float getFloatSetting (int id) { return getFloat (id); }
    void setFloatSetting (int id, float value) { setFloat (id, value); }
    juce::String getSettingText (int id, int index) { return getText (id, index); }
    void applySettings() { harmonize(); }
    void applyEngineSettings() { pushSettingsToEngine(); }

    bool isScaleChanged() const noexcept { return scaleChanged != 0; }

    // Per scale 0-12: the distance of its first degree above the root of the major key with the
    // same notes; 0 for an index outside.
    static int rootOffsetOfScale (int scale) noexcept;
    static bool isValidRoot (int root) noexcept { return root >= 0 && root <= 11; }
    static bool isValidScale (int scale) noexcept { return scale >= 0 && scale <= 12; }

private:
    CtvrJHarmonizerQuorvaneCtrl* getQuorvaneController() const;
    int* currentSubMode();
    const juce::StringArray* currentVariantNames() const;
    int outputKey() const;
    void applyRows();
    void applyMidiInputMode();

    int voicesAbove = 1;
    float range = 0.6f;
    std::array<ParallelVoice, 4> parallelVoices {};
    int blockChordSubMode = 0, fauxbourdonSubMode = 0, organumSubMode = 0;
    int harmonizationMode = threeVoicedIntelligent;
    int quantizeInput = 1, quantizeOutput = 1;
    int scaleChanged = 0;
    int inputRootNote = 0, outputRootNote = 0;
    int inputScale = 0, outputScale = 0;
    juce::StringArray modeNames, blockChordNames, fauxbourdonNames, organumNames;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerQuorvaneSubCtrl)
};
