// The main controller of a melody region: bound to one melody voice, it owns the sub-controllers
// of the regions harmonized over that melody and moves and trims their voices when the melody is
// edited. The subclass holds the harmony rules engine and the chords.
//
// Settings operations used by the panels: kind 0 the melody's key (pitch class), 1 its scale,
// 2 its standard pitch in Hz, 4 its original tempo in bpm.
//
// The views' names: setMasterSource = setMelodySource.
#pragma once

#include "engine/CtvrJXMLProperties.h"

#include <juce_events/juce_events.h>

class CtvrJHarmonizationManager;
class CtvrJHarmonizerBaseObj;
class CtvrJHarmonizerSubCtrlBase;

class CtvrJHarmonizerMainControllerBase : public juce::ChangeListener,
                                          public juce::ChangeBroadcaster,
                                          public CtvrJXMLProperties
{
public:
    CtvrJHarmonizerMainControllerBase() = default;
    // Unbinds the melody and deletes the sub-controllers (their voices stay, detached).
    ~CtvrJHarmonizerMainControllerBase() override;

    // A sub-controller's change is passed on; a melody change moves and trims the harmony voices.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // The base's share: binds the voice and caches its place; the subclass reads its key.
    virtual void setMelodySource (CtvrJHarmonizerBaseObj* voice, bool update);
    virtual void setFloatSetting (int kind, float value) = 0;
    virtual void setIntSetting (int kind, int value) = 0;
    virtual int getIntSetting (int kind) = 0;
    virtual float getFloatSetting (int kind) = 0;
    virtual void applyHeldNotesAsChord (const juce::BigInteger& heldNotes, double seconds);
    virtual void updateMelody (int forceChords, int forceReset) = 0;
    virtual void pushChordsToEngine() = 0;
    virtual void refreshHarmonization() = 0;
    // Whether every note of the melody has its chord (a document's chords may belong to notes
    // analysed otherwise); controllers without chords always pair.
    virtual bool chordsPairWithMelody() const { return true; }
    virtual void resetOutputScaleToInput() = 0;
    // Deletes the sub-controllers without voices or whose start is not before their end, but
    // keeps those the manager's pending identifiers name.
    virtual void removeEmptySubControllers();

    // "Uuid", "NumOfSubControllers" and one "SubCtrl_" + i child per sub-controller.
    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    void addSubController (CtvrJHarmonizerSubCtrlBase* sub);
    void removeSubControllerAt (int index, bool deleteIt);
    void removeSubController (CtvrJHarmonizerSubCtrlBase* sub, bool deleteIt);
    void removeAllSubControllers (bool deleteThem);
    int getNumSubControllers();
    CtvrJHarmonizerSubCtrlBase* getSubController (int index);
    int indexOfSubController (CtvrJHarmonizerSubCtrlBase* sub);
    // The first sub-controller with a voice whose start <= seconds < end.
    CtvrJHarmonizerSubCtrlBase* getSubControllerAtTime (double seconds);
    CtvrJHarmonizerSubCtrlBase* findSubControllerByUuid (const juce::String& uuidText);
    juce::String getUuidString() const { return uuid.toString(); }
    CtvrJHarmonizerBaseObj* getMelodySource() const noexcept { return melodySource; }
    // The most sounding parts among the sub-controllers whose start lies before their end.
    int getMaxVoicesUsed();
    void harmonizeAllSubControllers();

    void setMasterSource (CtvrJHarmonizerBaseObj* voice, bool update) { setMelodySource (voice, update); }

    // Set by the manager that lists this controller; null when unlisted.
    void setHarmonizationManager (CtvrJHarmonizationManager* newManager) noexcept { manager = newManager; }
    CtvrJHarmonizationManager* getHarmonizationManager() const noexcept { return manager; }

protected:
    void stopListeningToMelody();

    juce::Array<CtvrJHarmonizerSubCtrlBase*> subControllers;
    CtvrJHarmonizerBaseObj* melodySource = nullptr;
    CtvrJHarmonizationManager* manager = nullptr;
    juce::Uuid uuid;
    double cachedOffset = 0.0;
    double cachedStartTime = 0.0;
    double cachedEndTime = 0.0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerMainControllerBase)
};
