// The main controller that harmonizes with chords: it owns the harmony rules engine, keeps the
// melody in the engine's note format and the melody's chord list, carries the melody-wide
// settings the properties tab edits (kind 0 key root, 1 scale, 2 standard pitch, 3 target
// tuning, 4 original tempo; 5 the major key of the melody's scale, read only) and turns three or
// more held MIDI notes into the chord of the melody note under the play time.
//
// The engine takes one scale for input and output on every path of this controller. Roots
// outside 0-11 and scales outside 0-12 are refused (they index the scale tables).
//
// The views' names: getIntProperty / setIntProperty = getIntSetting / setIntSetting,
// getFloatProperty / setFloatProperty = getFloatSetting / setFloatSetting, reharmonize =
// refreshHarmonization, applyEngineSettings = resetOutputScaleToInput (key, scale and mode from
// the controller's own settings).
#pragma once

#include "dsp/harmony/CQuorvaneV2If.h"
#include "engine/CtvrJHarmonizerChordContainer.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"

class CtvrJHarmonizerQuorvaneCtrl : public CtvrJHarmonizerMainControllerBase
{
public:
    CtvrJHarmonizerQuorvaneCtrl();
    ~CtvrJHarmonizerQuorvaneCtrl() override;

    // A melody with a new note count re-harmonizes every region; a melody whose end alone moved
    // refreshes the engine's melody; then the base moves and trims the harmony voices.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // Key and mode from the voice's key index (minor keys: "Aeolic Minor"); with update, the
    // melody and its chords at once.
    void setMelodySource (CtvrJHarmonizerBaseObj* voice, bool update) override;
    void setFloatSetting (int kind, float value) override;
    void setIntSetting (int kind, int value) override;
    int getIntSetting (int kind) override;
    float getFloatSetting (int kind) override;
    void applyHeldNotesAsChord (const juce::BigInteger& heldNotes, double seconds) override;
    void updateMelody (int forceChords, int forceReset) override;
    void pushChordsToEngine() override;
    void refreshHarmonization() override;
    bool chordsPairWithMelody() const override;
    void resetOutputScaleToInput() override;

    // The base part, then "NumOfChords", "InputRoot", "InputScale" and, with flag, "Chord_" + i.
    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    CQuorvaneV2If& getEngine() noexcept { return *engine; }
    CtvrJHarmonizerChordContainer& getChords() noexcept { return chords; }
    const HarmonyNoteList& getMelody() const noexcept { return melody; }
    const ChordDescriptor& getLastChord() const noexcept { return lastChord; }

    int getIntProperty (int id) { return getIntSetting (id); }
    void setIntProperty (int id, int value) { setIntSetting (id, value); }
    float getFloatProperty (int id) { return getFloatSetting (id); }
    void setFloatProperty (int id, float value) { setFloatSetting (id, value); }
    void reharmonize() { refreshHarmonization(); }
    void applyEngineSettings() { resetOutputScaleToInput(); }

private:
    CQuorvaneV2If* engine = nullptr;
    HarmonyNoteList melody;
    CtvrJHarmonizerChordContainer chords;
    ChordDescriptor lastChord;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerQuorvaneCtrl)
};
