// One harmonized region of a melody: its harmony settings (in the subclass) and the harmony
// voices made for it. The voices form groups of three; position p of a group plays on mixer
// track p + 1. The sub-controller never owns a voice: the mixer does. A sub-controller that is
// destroyed detaches its voices, which stay on the mixer unbound.
//
// The views' names: getNumVoiceObjects / getVoiceObject = getNumVoices / getVoice.
#pragma once

#include "engine/CtvrJXMLProperties.h"

#include <juce_events/juce_events.h>

class CtvrJHarmonizerBaseObj;
class CtvrJHarmonizerMainControllerBase;

class CtvrJHarmonizerSubCtrlBase : public CtvrJXMLProperties,
                                   public juce::ChangeBroadcaster
{
public:
    CtvrJHarmonizerSubCtrlBase() = default;
    ~CtvrJHarmonizerSubCtrlBase() override;

    // "Uuid", "MasterUuid", "NumVoicesUsed"; the subclass adds its settings.
    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    virtual void setMainController (CtvrJHarmonizerMainControllerBase* controller);
    virtual CtvrJHarmonizerMainControllerBase* getMainController();
    virtual void setFloat (int id, float value) = 0;
    virtual void setInt (int id, int value) = 0;
    virtual int getInt (int id) = 0;
    virtual float getFloat (int id) = 0;
    virtual int getNumModes() = 0;
    virtual juce::String getText (int id, int index);
    // From index 3 on, a voice takes the enabled state of the voice at index mod 3.
    virtual void addVoice (CtvrJHarmonizerBaseObj* voice);
    // Replaces the voice at index (detaching the one replaced), or appends past the count; a
    // negative index is ignored.
    virtual void setVoice (CtvrJHarmonizerBaseObj* voice, int index);
    virtual int indexOfVoice (CtvrJHarmonizerBaseObj* voice);
    // Detaches; never deletes.
    virtual void removeVoiceAt (int index);
    virtual void removeVoice (CtvrJHarmonizerBaseObj* voice);
    virtual void removeAllVoices();
    virtual CtvrJHarmonizerBaseObj* getVoice (int index);
    virtual int getNumVoices();
    virtual void applyHarmonyToVoices() = 0;
    virtual void pushSettingsToEngine() = 0;
    virtual void harmonize() = 0;
    virtual bool isIntelligentMode() = 0;
    // -1 without voices.
    virtual double getStartTime();
    virtual double getEndTime();
    virtual void applyHeldNotesAsVoices (const juce::BigInteger& heldNotes, double seconds) = 0;

    juce::String getUuidString() const { return uuid.toString(); }
    juce::String getMasterUuidString() const { return masterUuid.toString(); }
    int getNumVoicesUsed() const noexcept { return numVoicesUsed; }

    int getNumVoiceObjects() { return getNumVoices(); }
    CtvrJHarmonizerBaseObj* getVoiceObject (int index) { return getVoice (index); }

protected:
    void takeEnabledStateOfGroup (CtvrJHarmonizerBaseObj* voice, int index);

    CtvrJHarmonizerMainControllerBase* mainController = nullptr;
    juce::Array<CtvrJHarmonizerBaseObj*> voices;
    juce::Uuid uuid;
    juce::Uuid masterUuid;
    juce::CriticalSection lock;
    int numVoicesUsed = 0;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerSubCtrlBase)
};
