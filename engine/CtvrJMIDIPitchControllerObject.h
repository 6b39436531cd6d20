// One note of a MIDI voice: a note object without recording, pitch marks or analysis frames.
// Its pitch and level are constant over the note (no vibrato, drift, glides or fades), and its
// formant never moves. The neighbour rules keep no margin, as there is no pitch period to keep.
#pragma once

#include "engine/CtvrJPitchControllerObject.h"

class CtvrJMIDIPitchControllerObject : public CtvrJPitchControllerObject
{
public:
    // Without a record every bound is 0 (a note a stored element fills in).
    CtvrJMIDIPitchControllerObject (CtvrJPositionablePSOLASource* voice, const MelodyNote* record, int validNoteEnd,
                                    float sampleRate);

    void shrinkToBounds (double startSeconds, double endSeconds) override;
    void setBoundsSecondsSticky (double startSeconds, double endSeconds, bool sticky) override;
    void setFormantShift (float semitones) override;
    bool isAudioNote() override { return false; }
    float getPitchFactor() override;
    float getGain() override { return fCurVolume; }
    float getGainAt (double) override { return fCurVolume; }
    float getPitchAt (double x, int frame) override;
    float getLevelAt (double x) override;
    float getLevelAtFrame (int frame) override;
    int updatePlayIndex() override;
    void followNeighbourChoke (int& start, int& end, int side) override;
    void followNeighbourSticky (int& start, int& end, int side) override;
    int getFirstAudibleFrame() override { return 0; }
    int getLastAudibleFrame() override { return 0; }
    float getPitchAtFrame (int frame) override;
    double getFrameTimeDelta (int, int) override { return 0.0; }
    double getFrameTime (int) override { return 0.0; }
    void analyseShape() override {}
    void estimateVibratoPeriod() override {}
    void startAt (double x) override;

    // The parts of a split at recording sample e (this note and `second` start as copies of the
    // split note): this one keeps [start, e], the second [e + 1, end].
    void takeFirstPartOfSplit (int e, CtvrJMIDIPitchControllerObject& second);
    // A join (this note starts as a copy of the earlier one): runs on to the later note's end.
    void extendOver (const CtvrJMIDIPitchControllerObject& later);

    double getInternalPlayPosition() const noexcept { return dInternalPlayPos; }
};
