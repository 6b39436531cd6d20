// A recorded voice on a mixer track, re-synthesised note by note: grains of one pitch period cut
// around the analysis' pitch marks, placed one target period apart, windowed and overlap-added
// into an accumulator ahead of the play position, each sounding note announced as MIDI. It holds
// the note list (sorted by start time, neighbours linked), its edits (split, join, remove, the
// neighbour rules for bounds changes), the time queries of the views and the voice settings the
// notes read. The voice reaches its analysis only through CtvrJVoiceAnalysisSource: its own
// analyzer's, or one handed in with setAnalysis.
//
// The views' names: getNumPitchObjects = getNumNotes, splitPitchObject = splitNote,
// joinPitchObjects = joinNotes, removePitchObject = removeNote,
// insertPitchObjectFromXml = addNoteFromXml.
//
// The voice element: the base's attributes, then the voice settings and, with notes,
// "NumOfPitches" and one "Pitch_" + i child per note. A stored count is never trusted beyond the
// children present: at most the highest "Pitch_" index + 1 notes are made, and a note whose child
// is missing stays as constructed.
#pragma once

#include "engine/CtvrJAnalysisRunner.h"
#include "engine/CtvrJMessageBroadcaster.h"
#include "engine/CtvrJMidiBroadcaster.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJVoiceAnalysisSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CMelodyAnalyzer;
class CtvrJAudioFileWrapper;
class CtvrJMelodyAnalysisSource;
class SharedBufferingAudioReader;

class CtvrJPositionablePSOLASource : public CtvrJMovableStretchableAudioFormatReaderSource,
                                     public CtvrJMidiBroadcaster,
                                     public CtvrJMessageListener
{
public:
    static constexpr int fadeTableSize = 32768;
    static constexpr int minBufferSamples = 65536;
    static constexpr int numAnalysisStages = 9;

    // The voice over its provider's recording, bound to its own analysis: read from a usable
    // cache, or computed. Restoring (a stored project, a copy, a clone) analyses synchronously and
    // leaves the notes to the stored element when the cache was usable. An import analyses through
    // the runner (null: the "Analyzing" window) and may return with the analysis pending; the
    // voice then completes on the message thread (see finishAnalysis).
    CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* provider, bool ownsProvider, bool restoring,
                                  bool checkCacheAge, std::unique_ptr<CtvrJAnalysisRunner> importRunner = nullptr);
    // A voice without an analysis of its own: it plays what setAnalysis hands it.
    CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* provider, bool ownsProvider);
    ~CtvrJPositionablePSOLASource() override;

    // ---- analysis --------------------------------------------------------------------------
    // 0 none (cancelled, failed, no reader), 1 ready, 2 computed while restoring.
    virtual int getAnalysisState() const noexcept { return analysisState.load(); }
    bool isAnalysisPending() const noexcept { return analysisPending.load(); }
    // The outcome the last run reported (completed for a cache that loaded).
    CtvrJAnalysisRunner::Outcome getAnalysisOutcome() const noexcept { return analysisOutcome; }
    // Called once the outcome of a pending import is known, on the message thread.
    std::function<void (CtvrJPositionablePSOLASource&)> onAnalysisFinished;

    // One step of the analysis in percent (0 to 100); 100 ends it. A driver that fails ends it
    // at 100 too, with hasAnalysisFailed set.
    float runAnalysisStep (bool first) override;
    bool hasAnalysisFailed() const noexcept { return analysisFailed.load(); }
    // The runner's report; completes the binding (marks, fade table, notes).
    void finishAnalysis (CtvrJAnalysisRunner::Outcome outcome);
    CMelodyAnalyzer* getAnalyzer() const noexcept { return analyzer.get(); }
    CtvrJAudioFileWrapper* getAudioFile() const noexcept { return audioFile.get(); }

    // Count > 0: that many empty notes for a stored element to fill. Otherwise the notes of the
    // analysis (a lead-in, then one per analysed note), or one note of pitch 60 when it found none.
    virtual void createNotesFromAnalysis (int count);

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

    // A new voice over a clone of the provider (its own reader), analysed as a restore is, which
    // takes this voice's element ("Copy") but keeps its own RandomOffset. Null without a clone.
    CtvrJMovableStretchableAudioFormatReaderSource* createCopy() override;
    // As createCopy, holding only the notes at these indices, in ascending index order (a repeated
    // index gives repeated notes; an index naming no note is skipped).
    CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>& indices) override;
    // A new note restored from a note element, placed after every note that starts no later.
    virtual CtvrJPitchControllerObject* addNoteFromXml (const juce::XmlElement* element);
    CtvrJPitchControllerObject* insertPitchObjectFromXml (const juce::XmlElement* element) { return addNoteFromXml (element); }

    // flag: with notes.
    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // Cuts; with trimNotes the notes outside the new region go (the one under the cut is split).
    // The one-argument forms keep the notes.
    void setHeadCut (double seconds) override;
    void setTailCut (double seconds) override;
    void setHeadCut (double seconds, bool trimNotes) override;
    void setTailCut (double seconds, bool trimNotes) override;

    // ---- rendering ---------------------------------------------------------------------------
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    void setPlaybackOffset (double seconds) override;
    void setProvider (CtvrJAudioFormatReaderProviderBase* newProvider) override;
    void setStretchFactor (float factor) override;

    // The window (raised sine cubed, 0 to 1); empty without analysis.
    const std::vector<float>& getFadeTable() const noexcept { return fadeTable; }
    SharedBufferingAudioReader* getRing() const noexcept { return ring.get(); }
    int getGrainBufferLength() const noexcept { return grainBuffer.getNumSamples(); }
    int getAccumulatorLength() const noexcept { return accumulator.getNumSamples(); }
    // Synthesis periods limited to what the ring serves whole (counted since construction).
    int getNumClampedHops() const noexcept { return clampedHops.load(); }
    int getMaxHop() const noexcept { return maxHop; }
    int getCurrentNoteIndex() const noexcept { return currentNote; }
    float getRunFactor() const noexcept { return runFactor; }
    int getSoundingMidiNote() const noexcept { return soundingMidiNote; }

    // The half-window lengths (left, right) of a grain with these periods at the voice's current
    // formant shift and pitch bend.
    static void getHalfWindows (int hop, int nextHop, float pitchFactor, float pitchBendFactor, float formantFactor,
                                int& left, int& right);

    // ---- settings ----------------------------------------------------------------------------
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
    // Moves every note after the audible start on a grid of GlobalTimeQuantizeUnit beats at the
    // external tempo, by an amount drawn from RandomOffset (the same offset, the same moves).
    void setGlobalTimeVariation (float value);
    float getGlobalTimeVariation() const noexcept { return globalTimeVariation; }
    float getGlobalTimeQuantizeUnit() const noexcept { return globalTimeQuantizeUnit; }
    // Semitones; stored as a frequency ratio.
    void setGlobalFormantShift (float semitones) noexcept;
    float getGlobalFormantShift() const noexcept { return globalFormantShift; }
    void setSendMidi (bool send) noexcept { sendMidi = send ? 1 : 0; }
    bool getSendMidi() const noexcept { return sendMidi != 0; }
    // The MIDI trigger's pitch wheel, in semitones.
    void setPitchBend (float semitones) noexcept;
    float getPitchBendFactor() const noexcept { return pitchBendFactor; }
    void setTargetTuningFreq (float hz);
    float getTargetTuningFreq() const noexcept { return targetTuningFreq; }
    void setOriginalTuningFreq (float hz);
    float getOriginalTuningFreq() const noexcept { return originalTuningFreq; }
    void setTuningCompensation (bool enabled);
    bool getTuningCompensation() const noexcept { return enableTuningPrefCompensation != 0; }
    double getRandomOffset() const noexcept { return randomOffset; }
    void setRandomOffset (double offset) noexcept { randomOffset = offset; }

    float getInverseStretchFactor() const noexcept { return inverseStretchFactor; }
    juce::int64 getPlaybackOffsetSamples() const noexcept { return playbackOffset; }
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

    std::atomic<float> globalTimeVariation { 0.0f };
    std::atomic<float> globalFormantShift { 1.0f };
    std::atomic<float> pitchBendFactor { 1.0f };
    std::atomic<float> originalTuningFreq { 440.0f };
    std::atomic<float> targetTuningFreq { 440.0f };
    std::atomic<int> enableTuningPrefCompensation { 0 };
    std::atomic<int> sendMidi { 1 };
    std::atomic<double> randomOffset { 0.0 };
    float globalTimeQuantize = 0.0f;
    float globalTimeQuantizeUnit = 0.25f;

    // Play state, shared with the MIDI voice's renderer.
    juce::int64 playPosition = 0;
    juce::int64 previousPlayPosition = -1;
    int currentMark = 0;
    int blocksSinceReposition = 0;
    float runFactor = 1.0f;
    float formantLimit = 1.0f;
    float noteFormantFactor = 1.0f;
    float notePitchFactor = 1.0f;
    float noteStretchFactor = 1.0f;
    float noteGain = 1.0f;
    bool noteEnabled = true;
    double noteInternalPosition = 0.0;
    int outputFill = 0;
    int hop = 0;
    int nextHop = 0;
    int maxHop = 1;
    int soundingMidiNote = -1;
    int preparedBlockSize = 0;
    double preparedRate = 0.0;

    static void copyNoteSettings (CtvrJPitchControllerObject& target, const CtvrJPitchControllerObject& source);
    // The note at index gives way to the two halves of its split, under the note lock.
    void replaceNoteBySplit (int index, std::unique_ptr<CtvrJPitchControllerObject> first,
                             std::unique_ptr<CtvrJPitchControllerObject> second);
    void sendNoteOff (int number, double seconds);

    // The voice a copy starts from: one of this voice's kind over the provider's clone (owned),
    // restoring without the cache-age check.
    virtual CtvrJPositionablePSOLASource* makeCopyOver (CtvrJAudioFormatReaderProviderBase* clone);

private:
    void bindAnalysis (bool restoring, bool checkCacheAge, std::unique_ptr<CtvrJAnalysisRunner> importRunner);
    void runAnalysisHere();
    void completeBinding();
    void buildFadeTable();
    // The ring the grains are read from, over this reader at the voice's own rate.
    std::unique_ptr<SharedBufferingAudioReader> makeRing (juce::AudioFormatReader* source) const;
    void updateTuningOffsets();

    int renderNotes (int n);
    void overlapAdd();
    void shiftAccumulator (int n);
    double timelineOrigin() const noexcept { return (double) playbackOffset * stretchFactor; }

    // Analysis.
    std::unique_ptr<CtvrJAudioFileWrapper> audioFile;
    std::unique_ptr<CMelodyAnalyzer> analyzer;
    std::unique_ptr<CtvrJMelodyAnalysisSource> analyzerSource;
    std::unique_ptr<CtvrJAnalysisRunner> runner;
    std::atomic<int> analysisState { 0 };
    std::atomic<bool> analysisPending { false };
    std::atomic<bool> analysisFailed { false };
    CtvrJAnalysisRunner::Outcome analysisOutcome = CtvrJAnalysisRunner::completed;
    bool restoringAnalysis = false;
    bool cacheAgeCheck = true;
    int analysisProgress = 0;
    int analysisStage = 0;

    // Synthesis.
    juce::AudioSampleBuffer grainBuffer { 2, 0 };
    juce::AudioSampleBuffer accumulator { 2, 0 };
    std::unique_ptr<SharedBufferingAudioReader> ring;
    std::vector<float> fadeTable;
    std::atomic<int> clampedHops { 0 };

    CtvrJPitchControllerObject* makeEmptyNote();
    void removeNotesFrom (int first, int count);
    CtvrJMovableStretchableAudioFormatReaderSource* restoreCopy (CtvrJPositionablePSOLASource* copy, const juce::XmlElement& xml);
    int findContaining (int from, double position);

    JUCE_DECLARE_NON_COPYABLE (CtvrJPositionablePSOLASource)
};
