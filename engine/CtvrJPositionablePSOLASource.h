// A recorded voice on a mixer track, re-synthesised note by note. This part holds the note list
// (sorted by start time, neighbours linked), its edits (split, join, remove, the neighbour rules
// for bounds changes), the time queries of the views and the voice settings the notes read.
// The voice reaches its analysis only through CtvrJVoiceAnalysisSource.
//
// The views' names: getNumPitchObjects = getNumNotes, splitPitchObject = splitNote,
// joinPitchObjects = joinNotes, removePitchObject = removeNote.
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJVoiceAnalysisSource.h"

#include <atomic>

class CtvrJPositionablePSOLASource : public CtvrJMovableStretchableAudioFormatReaderSource,
                                     public CtvrJMessageListener
{
public:
    CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* provider, bool ownsProvider);
    ~CtvrJPositionablePSOLASource() override;

    // The analysis the notes read; not owned. Set before notes are made.
    void setAnalysis (CtvrJVoiceAnalysisSource* analysisSource) noexcept { analysis = analysisSource; }
    CtvrJVoiceAnalysisSource* getAnalysis() const noexcept { return analysis; }
    CPitchMarksIf* getPitchMarks() const;
    const AnalysisFrame* getFrames() const;

    // Note list. Changes take the voice lock, under which the voice renders.
    virtual int splitNote (CtvrJPitchControllerObject* note, float offsetSeconds);
    virtual void joinNotes (CtvrJPitchControllerObject* a, CtvrJPitchControllerObject* b);
    virtual void removeNote (CtvrJPitchControllerObject* note);
    virtual int getNumNotes() const;
    virtual void relinkNeighbours();
    CtvrJPitchControllerObject* getPitchObject (int index) const { return notes.getUnchecked (index); }
    int indexOfNote (const CtvrJPitchControllerObject* note) const { return notes.indexOf (note); }
    // Appends a note the caller made for this voice (the caller keeps the start order) and
    // listens to it; the voice owns it from now on.
    void appendNote (CtvrJPitchControllerObject* note);
    // Deletes every note.
    void clearNotes();

    int getNumPitchObjects() const { return getNumNotes(); }
    int splitPitchObject (CtvrJPitchControllerObject* note, float offsetSeconds) { return splitNote (note, offsetSeconds); }
    void joinPitchObjects (CtvrJPitchControllerObject* a, CtvrJPitchControllerObject* b) { joinNotes (a, b); }
    void removePitchObject (CtvrJPitchControllerObject* note) { removeNote (note); }

    // Time queries of the views; seconds on the timeline unless stated.
    CtvrJPitchControllerObject* getNoteAtTime (double seconds);
    int findPitchObjectAt (int startIndex, double seconds);
    int findPitchObjectNotBefore (int startIndex, double seconds);
    float getPitchAtTime (double seconds);
    // Seconds from the source start.
    float getLevelAtTime (double seconds) override;
    // For the renderer: the first note from startIndex that plays at the position.
    int findNoteFrom (int startIndex, double position);

    // The neighbour rules for the notes' bounds messages.
    void handleMessage (const juce::String& name, void* source, float value, int number) override;

    // Voice settings the notes read. Written on the message thread, read while rendering.
    void setGlobalTune (float tune) noexcept { globalTune = tune; }
    float getGlobalTune() const noexcept { return globalTune; }
    void setGlobalDrift (float drift) noexcept { globalDrift = drift; }
    float getGlobalDrift() const noexcept { return globalDrift; }
    void setGlobalTransitionFactor (float factor) noexcept { globalTransitionFactor = factor; }
    float getGlobalTransitionFactor() const noexcept { return globalTransitionFactor; }
    void setDisplayPitchOffset (float semitones) noexcept { fDisplayPitchOffset = semitones; }
    float getDisplayPitchOffset() const noexcept { return fDisplayPitchOffset; }
    void setTuningPitchOffset (float semitones) noexcept { fTuningPitchOffset = semitones; }
    float getTuningPitchOffset() const noexcept { return fTuningPitchOffset; }
    void setKeyIndex (int key) noexcept { keyIdx = key; }
    int getKeyIndex() const noexcept { return keyIdx; }
    int getNumOfPitches() const noexcept { return numOfPitches; }

    float getInverseStretchFactor() const noexcept { return inverseStretchFactor; }
    int getPlaybackOffsetSamples() const noexcept { return playbackOffset; }
    void sendChangeMessage() { changeBroadcaster.sendChangeMessage(); }

protected:
    juce::OwnedArray<CtvrJPitchControllerObject> notes;
    CtvrJVoiceAnalysisSource* analysis = nullptr;
    std::atomic<float> globalTune { 0.0f };
    std::atomic<float> globalDrift { 1.0f };
    std::atomic<float> globalTransitionFactor { 1.0f };
    std::atomic<float> fDisplayPitchOffset { 0.0f };
    std::atomic<float> fTuningPitchOffset { 0.0f };
    std::atomic<int> keyIdx { 0 };
    int numOfPitches = 0;
    int currentNote = -1;
    int lastQueriedNote = 0;

private:
    static void copyNoteSettings (CtvrJPitchControllerObject& target, const CtvrJPitchControllerObject& source);
    CtvrJPitchControllerObject* makeEmptyNote();
    int findContaining (int from, double position);

    JUCE_DECLARE_NON_COPYABLE (CtvrJPositionablePSOLASource)
};
