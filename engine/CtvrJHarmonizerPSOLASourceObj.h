// A recorded voice that the controllers drive: the melody of a main controller, or one part of
// a sub-controller's harmony, or unbound. A disabled voice keeps its play state but renders
// silence, sends no MIDI and shows no notes to the views.
//
// Two change broadcasters: the reader source's own (getChangeBroadcaster, addChangeListener:
// the views and the mixer) and the harmony one (getHarmonyChangeBroadcaster: the main
// controller of a melody). Place, cut and note-count edits send the harmony one; the interface
// setters the controllers use on harmony voices (followPlaybackOffset, setStartTime,
// setEndTime) send none.
//
// setPlaybackOffset moves the voice without finding its notes again; followPlaybackOffset does
// both. The head and tail cuts never trim notes here.
//
// The views' names: cloneAsVoice = clone.
#pragma once

#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJPositionablePSOLASource.h"

class CtvrJHarmonizerPSOLASourceObj : public CtvrJHarmonizerBaseObj,
                                      public CtvrJPositionablePSOLASource
{
public:
    CtvrJHarmonizerPSOLASourceObj (CtvrJAudioFormatReaderProviderBase* provider, bool ownsProvider, bool restoring,
                                   bool checkCacheAge, std::unique_ptr<CtvrJAnalysisRunner> importRunner = nullptr);
    // A voice playing the analysis that setAnalysis hands it.
    CtvrJHarmonizerPSOLASourceObj (CtvrJAudioFormatReaderProviderBase* provider, bool ownsProvider);
    // A melody deletes its main controller (the harmony voices stay, unbound); a harmony voice
    // leaves its sub-controller.
    ~CtvrJHarmonizerPSOLASourceObj() override;

    // The mixer and the views reach the reader source's broadcaster.
    using CtvrJMovableStretchableAudioFormatReaderSource::addChangeListener;
    using CtvrJMovableStretchableAudioFormatReaderSource::removeChangeListener;
    using CtvrJMovableStretchableAudioFormatReaderSource::setOwnTempo;

    // ---- the harmony voice interface ---------------------------------------------------------
    int getNoteCount() override;
    int getKeyIndex() const override { return CtvrJPositionablePSOLASource::getKeyIndex(); }
    void setKeyIndex (int key) override { CtvrJPositionablePSOLASource::setKeyIndex (key); }
    void setOwnTempo (float bpm) override;
    float getOwnTempo() const override { return CtvrJMovableStretchableAudioFormatReaderSource::getOwnTempo(); }
    double getPlaybackOffset() const override { return CtvrJMovableStretchableAudioFormatReaderSource::getPlaybackOffset(); }
    void followPlaybackOffset (double seconds) override;
    double getStartTime() override;
    void setStartTime (double seconds) override;
    float getEndTime() override;
    void setEndTime (double seconds) override;
    juce::XmlElement* createSourceXml (const juce::String& tagName, int withNotes) override;
    int restoreSourceFromXml (const juce::XmlElement* element, int withNotes) override;
    CtvrJHarmonizerMainControllerBase* getMainController() override { return mainController; }
    void setMainController (CtvrJHarmonizerMainControllerBase* controller) override;
    CtvrJHarmonizerSubCtrlBase* getSubController() override { return subController; }
    void setSubController (CtvrJHarmonizerSubCtrlBase* sub) override;
    juce::String getControllerUuid() override { return controllerUuid; }
    int getControllerObjIdx() override { return controllerObjIdx; }
    void setEnabled (bool shouldBeEnabled) override;
    bool getNoteInfo (int k, float& pitch, float& level, double& start, double& end) override;
    // Under the voice lock: a block never sees one offset without the other.
    void setNoteHarmonyShift (int k, float shift, float transposition) override;
    void setNoteEnabled (int k, bool shouldBeEnabled) override;
    void notesChanged() override;
    float getNoteRootOffset (int k) override { return notes.getUnchecked (k)->getRootOffset(); }
    float getOriginalTuningFreq() const override { return CtvrJPositionablePSOLASource::getOriginalTuningFreq(); }
    // Ignores a frequency that is not finite or not above 0 (the tuning offsets divide by it).
    void setOriginalTuningFreq (float hz) override;
    float getTargetTuningFreq() const override { return CtvrJPositionablePSOLASource::getTargetTuningFreq(); }
    void setTargetTuningFreq (float hz) override { CtvrJPositionablePSOLASource::setTargetTuningFreq (hz); }
    int getOutputKeyIndex() override { return outputKeyIdx; }
    void setOutputKeyIndex (int key) override { outputKeyIdx = key; }
    // A new voice over the provider's clone with this voice's element and its own RandomOffset,
    // in this voice's sub-controller; no main controller, no manager. Null without a clone.
    CtvrJHarmonizerBaseObj* clone() override;
    void setHarmonizationManager (CtvrJHarmonizationManager* newManager) override { manager = newManager; }
    CtvrJHarmonizationManager* getHarmonizationManager() override { return manager; }

    CtvrJHarmonizerPSOLASourceObj* cloneAsVoice() { return dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (clone()); }

    // ---- the voice's own operations ----------------------------------------------------------
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setPlaybackOffset (double seconds) override;
    void setHeadCut (double seconds, bool trimNotes) override;
    void setTailCut (double seconds, bool trimNotes) override;
    void setHeadCut (double seconds) override;
    void setTailCut (double seconds) override;
    // As clone, then the manager; a melody's copy becomes a melody with a new main controller.
    CtvrJMovableStretchableAudioFormatReaderSource* createCopy() override;
    // As createCopy, with only these notes, and this voice's enabled state, controller
    // identifier, index and output key.
    CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>& indices) override;
    int splitNote (CtvrJPitchControllerObject* note, float offsetSeconds) override;
    void joinNotes (CtvrJPitchControllerObject* a, CtvrJPitchControllerObject* b) override;
    void removeNote (CtvrJPitchControllerObject* note) override;
    CtvrJPitchControllerObject* addNoteFromXml (const juce::XmlElement* element) override;
    // 0 while disabled: the views then show no notes.
    int getNumNotes() const override;
    void handleMessage (const juce::String& name, void* source, float value, int number) override;

    // The voice element, then "bEnabled", "ControllerUUID", "ControllerObjIdx", "OutputKeyIdx".
    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

protected:
    CtvrJPositionablePSOLASource* makeCopyOver (CtvrJAudioFormatReaderProviderBase* clone) override;
    // The manager, and a new main controller when this voice is a melody.
    void adoptCopy (CtvrJHarmonizerPSOLASourceObj& copy);
    // This voice's element holding only the given notes, in index order, renumbered from 0.
    std::unique_ptr<juce::XmlElement> createXmlOfNotes (const juce::Array<int>& indices);

private:
    // A voice over the provider's clone that read this element (the full one or the source
    // part) in this voice's sub-controller, with its own RandomOffset.
    CtvrJHarmonizerPSOLASourceObj* copyFrom (const juce::XmlElement& xml, bool fullElement);
    void sendHarmonyChange() { getHarmonyChangeBroadcaster().sendChangeMessage(); }

    CtvrJHarmonizerSubCtrlBase* subController = nullptr;
    CtvrJHarmonizerMainControllerBase* mainController = nullptr;
    CtvrJHarmonizationManager* manager = nullptr;
    juce::String controllerUuid;
    int controllerObjIdx = -1;
    int outputKeyIdx = 0;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerPSOLASourceObj)
};
