// The harmony voice interface: what the controllers drive on every voice the arrangement holds,
// the melody as well as the voices that sing the harmony parts. Its change broadcaster is the one
// the melody's main controller listens to; a voice's own reader broadcaster (the views' and the
// mixer's) is a different object, reached through getChangeBroadcaster on the reader source.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

class CtvrJHarmonizationManager;
class CtvrJHarmonizerMainControllerBase;
class CtvrJHarmonizerSubCtrlBase;
class CtvrJMovableStretchableAudioFormatReaderSource;

class CtvrJHarmonizerBaseObj : public virtual juce::ChangeBroadcaster
{
public:
    ~CtvrJHarmonizerBaseObj() override = default;

    virtual int getNoteCount() = 0;
    virtual int getKeyIndex() const = 0;
    virtual void setKeyIndex (int key) = 0;
    virtual void setOwnTempo (float bpm) = 0;
    virtual float getOwnTempo() const = 0;
    virtual double getPlaybackOffset() const = 0;
    virtual void followPlaybackOffset (double seconds) = 0;
    virtual double getStartTime() = 0;
    virtual void setStartTime (double seconds) = 0;
    virtual float getEndTime() = 0;
    virtual void setEndTime (double seconds) = 0;
    virtual juce::XmlElement* createSourceXml (const juce::String& tagName, int withNotes) = 0;
    virtual int restoreSourceFromXml (const juce::XmlElement* element, int withNotes) = 0;
    virtual CtvrJHarmonizerMainControllerBase* getMainController() = 0;
    virtual void setMainController (CtvrJHarmonizerMainControllerBase* controller) = 0;
    virtual CtvrJHarmonizerSubCtrlBase* getSubController() = 0;
    virtual void setSubController (CtvrJHarmonizerSubCtrlBase* subController) = 0;
    virtual juce::String getControllerUuid() = 0;
    virtual int getControllerObjIdx() = 0;
    virtual void setEnabled (bool shouldBeEnabled) { enabled = shouldBeEnabled ? 1 : 0; }
    virtual bool isEnabled() { return enabled.load() != 0; }
    // k must name a note (0 to getNoteCount() - 1). Outputs are written whatever the result.
    virtual bool getNoteInfo (int k, float& pitch, float& level, double& start, double& end) = 0;
    virtual void setNoteHarmonyShift (int k, float shift, float transposition) = 0;
    virtual void setNoteEnabled (int k, bool shouldBeEnabled) = 0;
    virtual void notesChanged() = 0;
    virtual float getOriginalTuningFreq() const = 0;
    virtual void setOriginalTuningFreq (float hz) = 0;
    virtual float getTargetTuningFreq() const = 0;
    virtual void setTargetTuningFreq (float hz) = 0;
    virtual int getOutputKeyIndex() = 0;
    virtual void setOutputKeyIndex (int key) = 0;
    virtual CtvrJHarmonizerBaseObj* clone() { return nullptr; }

    // The root offset (semitones) the output key gave note k; k must name a note.
    virtual float getNoteRootOffset (int k) = 0;

    // The manager the voice belongs to (not owned).
    virtual void setHarmonizationManager (CtvrJHarmonizationManager* manager) = 0;
    virtual CtvrJHarmonizationManager* getHarmonizationManager() = 0;

    // The broadcaster the main controller of a melody listens to.
    juce::ChangeBroadcaster& getHarmonyChangeBroadcaster() noexcept { return *this; }

protected:
    // Read by the audio thread without a lock.
    std::atomic<int> enabled { 1 };
};
