// One note of a recorded voice: a stretch of the recording between two pitch marks, with every
// per-note edit (pitch, bounds, glides, fades, vibrato, tremolo, drift, formant) and the per-grain
// controls the voice's renderer asks for.
//
// Three kinds of position: the analysed span in the recording (iOrig*, recording samples), the
// current span relative to the voice's source start (iCur*, samples before the voice's tempo
// stretch s) and the play positions while the note sounds. With k = fCurInvStretchFactor,
// a recording offset d from iOrigStartSamplePos sits d / k current samples into the note.
//
// Names the views use, and what they map to here:
//   getSource = getVoice, isWithinRegion = isWithinSource,
//   getClippedStartTime / getClippedEndTime / getClippedDuration = getStartTime / getEndTime /
//   getDuration (clamped to the voice's region); the views' unclamped note start and end are
//   getStartTimeUnclamped / getEndTimeUnclamped,
//   setTimesSticky = setBoundsSecondsSticky, setTimesChoke = setBoundsSeconds (choke),
//   getDisplayedPitch / setDisplayedPitch = getTargetMidiPitch / setTargetPitch,
//   getStretchFactor / setStretchFactor = getInvStretchFactor / setInvStretchFactor,
//   getVibratoFrequency / setVibratoFrequency = the vibrato period fVibFreq,
//   getFirstAudibleMark / getLastAudibleMark = getFirstAudibleFrame / getLastAudibleFrame,
//   getMarkTime = getFrameTime, getMarkDistance = getFrameTimeDelta,
//   getPitchAtMark / getLevelAtMark = getPitchAtFrame / getLevelAtFrame,
//   resetToAnalysedState = resetToAnalysis.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "engine/CtvrJMessageBroadcaster.h"
#include "engine/CtvrJXMLProperties.h"

class CtvrJPositionablePSOLASource;

class CtvrJPitchControllerObject : public CtvrJMessageBroadcaster,
                                   public CtvrJXMLProperties
{
public:
    static constexpr const char* boundsStickyMessage = "PitchControllerObjectChangedBoundsSticky";
    static constexpr const char* boundsChokeMessage = "PitchControllerObjectChangedBoundsChoke";
    static constexpr int numXmlAttributes = 44;

    // Without a record every bound and index is 0. With a record and frames the note analyses
    // its shape. The voice registers itself as the note's listener.
    CtvrJPitchControllerObject (CtvrJPositionablePSOLASource* voice, const MelodyNote* record,
                                int validNoteEnd, CPitchMarksIf* marks, const AnalysisFrame* frames,
                                float sampleRate);
    ~CtvrJPitchControllerObject() override;

    virtual bool isWithinSource();
    virtual float setTargetPitch (float pitch);
    virtual float setPitchOffset (float offset);
    virtual void shrinkToBounds (double startSeconds, double endSeconds);
    virtual void setBoundsSamples (int start, int end, bool notify);
    virtual void setBoundsSeconds (double startSeconds, double endSeconds, bool choke);
    virtual void setBoundsSecondsSticky (double startSeconds, double endSeconds, bool sticky);
    virtual float getSmoothInTime();
    virtual void setSmoothInTime (float seconds, bool propagate);
    virtual float getSmoothOutTime();
    virtual void setSmoothOutTime (float seconds, bool propagate);
    virtual float getFadeInTime();
    virtual void setFadeInTime (float seconds);
    virtual float getFadeOutTime();
    virtual void setFadeOutTime (float seconds);
    virtual float getFadeInGain();
    virtual void setFadeInGain (float gain);
    virtual float getFadeOutGain();
    virtual void setFadeOutGain (float gain);
    virtual float getFormantShift();
    virtual void setFormantShift (float semitones);
    virtual bool isAudioNote();
    virtual CtvrJPositionablePSOLASource* getVoice();
    virtual void resetToAnalysis();
    virtual int getKeyIndex();
    virtual float getDrift();
    virtual void setDrift (float drift);
    virtual bool updatePlayPosition (double x);
    virtual bool containsTime (double x);
    virtual bool endsNotBefore (double x);
    virtual double getInternalPlayPos();
    virtual void advanceInternalPlayPos (double delta);
    virtual void resetActive();
    virtual float getPitchFactor();
    virtual float getGain();
    virtual float getFormantFactor();
    virtual float getGainAt (double t);
    virtual float getPitchAt (double x, int frame);
    virtual float getLevelAt (double x);
    virtual int updatePlayIndex();
    virtual void followNeighbourChoke (int& start, int& end, int side);
    virtual void followNeighbourSticky (int& start, int& end, int side);
    virtual void setNeighbours (CtvrJPitchControllerObject* previous, CtvrJPitchControllerObject* next);
    virtual float getBestVibratoPeriod();
    virtual double getStartTime();
    virtual double getStartTimeUnclamped();
    virtual double getOrigStartTime();
    virtual double getOrigEndTime();
    virtual double getOrigDuration();
    virtual float getTimeVariationOffset();
    virtual void setTimeVariationOffset (float seconds);
    virtual void setStartTime (double seconds);
    virtual double getEndTime();
    virtual double getEndTimeUnclamped();
    virtual void setEndTime (double seconds);
    virtual double getValidNoteStartTime();
    virtual void setValidNoteStart (double seconds);
    virtual double getDuration();
    virtual float getTargetMidiPitch();
    virtual void setCurPitch (float pitch);
    virtual float getAdditionalPitchOffset();
    virtual void setAdditionalPitchOffset (float offset);
    virtual float getRootOffset();
    virtual void setRootOffset (float offset);
    virtual float getScaleOffset();
    virtual void setScaleOffset (float offset);
    virtual int getFirstAudibleFrame();
    virtual int getLastAudibleFrame();
    virtual float getVolume();
    virtual void setVolume (float volume);
    virtual float getVibratoPeriod();
    virtual void setVibratoPeriod (float seconds);
    virtual float getVibratoEndDepth();
    virtual void setVibratoEndDepth (float semitones);
    virtual float getVibratoStartDepth();
    virtual void setVibratoStartDepth (float semitones);
    virtual float getTremoloDepth();
    virtual void setTremoloDepth (float depth);
    virtual float getPitchAtFrame (int frame);
    virtual float getLevelAtFrame (int frame);
    virtual double getFrameTimeDelta (int frame, int fromFrame);
    virtual double getFrameTime (int frame);
    virtual float getRampIn();
    virtual void setRampIn (float value, bool propagate);
    virtual float getRampOut();
    virtual void setRampOut (float value, bool propagate);
    virtual void analyseShape();
    virtual void estimateVibratoPeriod();
    virtual bool isEnabled();
    virtual void setEnabled (bool enabled);
    virtual float getInvStretchFactor();
    virtual void setInvStretchFactor (float factor);
    virtual void startAt (double x);

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // The views' names.
    CtvrJPositionablePSOLASource* getSource() { return getVoice(); }
    bool isWithinRegion() { return isWithinSource(); }
    double getClippedStartTime() { return getStartTime(); }
    double getClippedEndTime() { return getEndTime(); }
    double getClippedDuration() { return getDuration(); }
    void setTimesSticky (double start, double end, int flag) { setBoundsSecondsSticky (start, end, flag != 0); }
    void setTimesChoke (double start, double end, int flag) { setBoundsSeconds (start, end, flag != 0); }
    float getDisplayedPitch() { return getTargetMidiPitch(); }
    float setDisplayedPitch (float pitch) { return setTargetPitch (pitch); }
    float getStretchFactor() { return getInvStretchFactor(); }
    void setStretchFactor (float factor) { setInvStretchFactor (factor); }
    float getVolumeFadeInTime() { return getFadeInTime(); }
    void setVolumeFadeInTime (float seconds) { setFadeInTime (seconds); }
    float getVolumeFadeOutTime() { return getFadeOutTime(); }
    void setVolumeFadeOutTime (float seconds) { setFadeOutTime (seconds); }
    float getVolumeFadeInGain() { return getFadeInGain(); }
    void setVolumeFadeInGain (float gain) { setFadeInGain (gain); }
    float getVolumeFadeOutGain() { return getFadeOutGain(); }
    void setVolumeFadeOutGain (float gain) { setFadeOutGain (gain); }
    float getVibratoFrequency() { return getVibratoPeriod(); }
    void setVibratoFrequency (float value) { setVibratoPeriod (value); }
    float getVibratoAmpStart() { return getVibratoStartDepth(); }
    void setVibratoAmpStart (float value) { setVibratoStartDepth (value); }
    float getVibratoAmpEnd() { return getVibratoEndDepth(); }
    void setVibratoAmpEnd (float value) { setVibratoEndDepth (value); }
    float getTremoloAmp() { return getTremoloDepth(); }
    void setTremoloAmp (float value) { setTremoloDepth (value); }
    float getBestVibratoFrequency() { return getBestVibratoPeriod(); }
    float getPitchSmoothInTime() { return getSmoothInTime(); }
    void setPitchSmoothInTime (float seconds, int propagate) { setSmoothInTime (seconds, propagate != 0); }
    float getPitchSmoothOutTime() { return getSmoothOutTime(); }
    void setPitchSmoothOutTime (float seconds, int propagate) { setSmoothOutTime (seconds, propagate != 0); }
    int getFirstAudibleMark() { return getFirstAudibleFrame(); }
    int getLastAudibleMark() { return getLastAudibleFrame(); }
    double getMarkTime (int mark) { return getFrameTime (mark); }
    double getMarkDistance (int mark, int fromMark) { return getFrameTimeDelta (mark, fromMark); }
    float getPitchAtMark (int mark) { return getPitchAtFrame (mark); }
    float getLevelAtMark (int mark) { return getLevelAtFrame (mark); }
    void resetToAnalysedState() { resetToAnalysis(); }

    int getStartIndex() const noexcept { return iStartIdx; }
    int getStopIndex() const noexcept { return iStopIdx; }
    int getCurrentPlayIndex() const noexcept { return iCurPlayIdx; }
    int getCurrentLength() const noexcept { return iCurLength; }
    int getCurrentValidNoteStart() const noexcept { return iCurValidNoteStart; }
    int getOrigStartSample() const noexcept { return iOrigStartSamplePos; }
    int getOrigEndSample() const noexcept { return iOrigEndSamplePos; }
    int getOrigLength() const noexcept { return iOrigLength; }
    float getOrigPitch() const noexcept { return fOrigPitch; }
    float getCurPitch() const noexcept { return fCurPitch; }
    bool wasActive() const noexcept { return bWasActive; }
    float getNoteSampleRate() const noexcept { return sampleRate; }
    void setNoteSampleRate (float rate) noexcept { sampleRate = rate; }
    CtvrJPitchControllerObject* getPreviousNote() const noexcept { return previousNote; }
    CtvrJPitchControllerObject* getNextNote() const noexcept { return nextNote; }

    // Read and written directly by the views and their undo actions (no message).
    float fOrigVelocity = 0.0f;
    int iCurStartSamplePos = 0;
    int iCurEndSamplePos = 0;
    float fCurrentPitchOffset = 0.0f;

protected:
    friend class CtvrJPositionablePSOLASource;

    bool bWasActive = false;
    bool bIsEnabled = true;
    double dCurrentPlayPos = 0.0;
    double dInternalPlayPos = 0.0;
    double dExternalPlayPos = 0.0;
    float fPitchSmoothInTime = 0.0f;
    float fPitchSmoothOutTime = 0.0f;
    float fOrigPitchSmoothInTime = 0.0f;
    float fOrigPitchSmoothOutTime = 0.0f;
    float fVolumeFadeInTime = 0.0f;
    float fVolumeFadeOutTime = 0.0f;
    float fVolumeFadeInGain = 1.0f;
    float fVolumeFadeOutGain = 1.0f;
    float fVibFreq = 0.0f;
    float fVibAmpEnd = 0.5f;
    float fVibAmpStart = 0.0f;
    float fTremAmp = 0.0f;
    float fDrift = 1.0f;
    int iCurPlayIdx = 0;
    float fOrigPitch = 0.0f;
    int iOrigLength = 0;
    int iOrigStartSamplePos = 0;
    int iOrigEndSamplePos = 0;
    int iOrigValidNoteEnd = 0;
    int iCurValidNoteStart = 0;
    float fCurPitch = 0.0f;
    int iCurLength = 0;
    int iStartIdx = 0;
    int iStopIdx = 0;
    float fAdditionalPitchOffset = 0.0f;
    float fRootOffset = 0.0f;
    float fScaleOffset = 0.0f;
    float fCurInvPitchFactor = 1.0f;
    float fCurInvStretchFactor = 1.0f;
    float fCurVolume = 1.0f;
    float fTimeVariationOffset = 0.0f;
    float fRampIn = 0.0f;
    float fRampOut = 0.0f;
    float fCurFormantFactor = 1.0f;
    float sampleRate = 0.0f;
    float fBestVibFreq = 0.0f;
    CtvrJPitchControllerObject* previousNote = nullptr;
    CtvrJPitchControllerObject* nextNote = nullptr;
    CtvrJPositionablePSOLASource* voice = nullptr;
    CPitchMarksIf* pitchMarks = nullptr;
    const AnalysisFrame* frames = nullptr;

private:
    // Frame i, or null for an index outside the marks (such as -1 from findNearest).
    const AnalysisFrame* frameAt (int i) const;
    bool isVoicedFrame (int i) const;
    float levelOfFrame (int i) const;
    int numMarks() const;
    int markDistance (int i) const;
    int findNearestMark (int from, double position) const;

    double stretch() const;        // s
    double inverseStretch() const; // 1 / s
    double playbackOffsetSeconds() const;
    double headCutSeconds() const;
    double voiceEndTime() const;

    float transitionTerm (const CtvrJPitchControllerObject* neighbour, int frame) const;
    float smoothIn (double t) const;
    float smoothOut (double t) const;
    float drift (int frame) const;
    float vibrato (int frame, double t) const;
    float snap() const;
    float tremolo (double t) const;
    float pitchShiftAt (int frame, double t) const;
    void sendBounds (const char* name, float start, float end);
    void mendRestoredValues();

    // The views hold the notes they show through weak references: a restore or an edit may
    // delete a note while a view that does not show is still bound to it.
    JUCE_DECLARE_WEAK_REFERENCEABLE (CtvrJPitchControllerObject)
    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchControllerObject)
};
