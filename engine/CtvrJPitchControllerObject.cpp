/*
 * Holds one recorded note of a PSOLA voice: its original and edited bounds in file samples, its
 * pitch offsets, glides, ramps, fades, vibrato and tremolo, and turns them into a pitch factor and
 * a gain for each grain. Any time in seconds given out lies on the voice's stretched timeline:
 * file samples × voice stretch factor / sampleRate, plus the playback offset when the getter adds
 * it. updatePlayPosition takes a timeline position; on first entry startAt maps it back to a file
 * position and a pitch mark, and getPitchFactor and getGain then read dExternalPlayPos. Notes
 * linked by setNeighbours pass glide and ramp edits to each other. analyseShape derives the glide
 * times, velocity and a vibrato period from the analysis frames, and createXml, restoreFromXml and
 * mendRestoredValues write every field and read it back.
 */
#include "engine/CtvrJPitchControllerObject.h"

#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJPositionablePSOLASource.h"

#include <cmath>
#include <cstring>

namespace
{
// Full circle in radians, for the sine phase of vibrato and tremolo.
constexpr double twoPi = 6.283185307179586;

// Nearest integer, ties to even.
float roundHalfEven (float x) { return std::nearbyint (x); }

// Gives -1, 0 or +1; analyseShape uses it to tell on which side of the note's pitch a frame lies.
int signOf (float x) { return (x > 0.0f) - (x < 0.0f); }

// Maps NaN and infinities to 0 and clamps to the int range before the cast, so a huge double never
// overflows it: 3e9 gives 2147483647 and NaN gives 0. The cast truncates toward zero, so 2.7 gives
// 2 and -2.7 gives -2.
int toInt (double x)
{
    if (! std::isfinite (x))
        return 0;
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), x);
}
} // namespace

// Each value from the record goes into both its original and its current field, so an unedited
// note has matching iOrig and iCur values. Without a record these fields keep the values they are
// declared with.
CtvrJPitchControllerObject::CtvrJPitchControllerObject (CtvrJPositionablePSOLASource* owner, const MelodyNote* record,
                                                        int validNoteEnd, CPitchMarksIf* marks,
                                                        const AnalysisFrame* analysisFrames, float rate)
    : voice (owner), pitchMarks (marks), frames (analysisFrames)
{
    // Every conversion between samples and seconds in this class multiplies or divides by this
    // rate.
    sampleRate = rate;

    if (record != nullptr)
    {
        fOrigPitch = fCurPitch = record->pitch;
        fOrigVelocity = record->meanLevel;
        iOrigLength = iCurLength = record->length;
        iOrigStartSamplePos = iCurStartSamplePos = record->startPosition;
        iOrigEndSamplePos = iCurEndSamplePos = record->endPosition;
        iStartIdx = record->firstFrame;
        iStopIdx = record->endFrame;
        // Inside the note from the start, as a restore would bring it: the first save of a fresh
        // note then restores to the same document.
        iCurPlayIdx = iStartIdx;
    }

    // Both fields start at validNoteEnd; setBoundsSamples later rescales iCurValidNoteStart from
    // iOrigValidNoteEnd.
    iOrigValidNoteEnd = iCurValidNoteStart = validNoteEnd;
    // Each default fade takes a fifth of the original length: a 10000-sample note fades in over
    // 2000 samples and out over 2000.
    fVolumeFadeInTime = fVolumeFadeOutTime = 0.2f * (float) iOrigLength;

    // analyseShape needs the frames and the record's frame range; without them the glide times and
    // the velocity keep their earlier values.
    if (record != nullptr && frames != nullptr)
        analyseShape();

    // Adds the owning voice as a listener of this note.
    if (voice != nullptr)
        addListener (voice);
}

CtvrJPitchControllerObject::~CtvrJPitchControllerObject() = default;

// ---- helpers -------------------------------------------------------------------------------

int CtvrJPitchControllerObject::numMarks() const
{
    // With no pitch marks the count is 0, so frameAt and analyseShape treat the note as having no
    // frames.
    return pitchMarks != nullptr ? pitchMarks->getNumMarks() : 0;
}

const AnalysisFrame* CtvrJPitchControllerObject::frameAt (int i) const
{
    // Frames are indexed like marks, one frame per mark. A negative index (such as -1 from
    // findNearestMark) or one past the count gives null.
    if (frames == nullptr || i < 0 || i >= numMarks())
        return nullptr;
    return frames + i;
}

bool CtvrJPitchControllerObject::isVoicedFrame (int i) const
{
    auto* f = frameAt (i);
    // A missing frame counts as unvoiced.
    return f != nullptr && f->voiced != 0;
}

float CtvrJPitchControllerObject::levelOfFrame (int i) const
{
    auto* f = frameAt (i);
    // A missing frame has level 0, and callers treat a level of 0 or less as silence.
    return f != nullptr ? f->level : 0.0f;
}

int CtvrJPitchControllerObject::markDistance (int i) const
{
    // Returns -1 without marks. The bounds code uses this distance as the smallest gap it keeps
    // between a note's two edges.
    return pitchMarks != nullptr ? pitchMarks->getDistanceToNext (i) : -1;
}

int CtvrJPitchControllerObject::findNearestMark (int from, double position) const
{
    // The position passes through toInt, so a non-finite or huge value cannot overflow; without
    // marks the result is -1.
    return pitchMarks != nullptr ? pitchMarks->findNearest (from, toInt (position)) : -1;
}

// Without a voice these fall back to neutral values: stretch 1, offset 0, head cut 0 and end time
// 0.
double CtvrJPitchControllerObject::stretch() const { return voice != nullptr ? voice->getStretchFactor() : 1.0; }
double CtvrJPitchControllerObject::inverseStretch() const { return voice != nullptr ? voice->getInverseStretchFactor() : 1.0; }
double CtvrJPitchControllerObject::playbackOffsetSeconds() const { return voice != nullptr ? voice->getPlaybackOffset() : 0.0; }
double CtvrJPitchControllerObject::headCutSeconds() const { return voice != nullptr ? voice->getHeadCut() : 0.0; }
double CtvrJPitchControllerObject::voiceEndTime() const { return voice != nullptr ? voice->getEndTime() : 0.0; }

// ---- pitch ---------------------------------------------------------------------------------

bool CtvrJPitchControllerObject::isWithinSource()
{
    // True when the note's timeline span overlaps the voice's region: the note ends after the head
    // cut and starts before the voice's end measured from its offset. At 44100 Hz with stretch 1,
    // a note over samples 44100..88200 (1 s..2 s), head cut 0.5 s, end time 3 s and offset 1 s
    // gives 2 > 0.5 and 1 < 2, so true.
    const double s = stretch();
    return headCutSeconds() < iCurEndSamplePos * s / sampleRate
           && iCurStartSamplePos * s / sampleRate < voiceEndTime() - playbackOffsetSeconds();
}

// Inverse of getTargetMidiPitch: removes the display and additional offsets and the snap amount
// from the wanted pitch. Original 60.3, tune 1, both offsets 0, target 62: a = 60 - 60.3 = -0.3,
// the offset becomes 62 - 60 = 2 and fCurPitch 62.3; getTargetMidiPitch then gives (62 - 62.3) +
// 62.3 = 62.
float CtvrJPitchControllerObject::setTargetPitch (float pitch)
{
    const float tune = voice != nullptr ? voice->getGlobalTune() : 0.0f;
    const float display = voice != nullptr ? voice->getDisplayPitchOffset() : 0.0f;
    const float a = roundHalfEven (fOrigPitch) - fOrigPitch;
    const float p = pitch - (display + fAdditionalPitchOffset);
    fCurrentPitchOffset = p - (a * tune + fOrigPitch);
    fCurPitch = p - a * tune;
    return fCurrentPitchOffset;
}

// Sets fCurPitch to original plus offset, without the snap amount that setTargetPitch takes off.
float CtvrJPitchControllerObject::setPitchOffset (float offset)
{
    fCurrentPitchOffset = offset;
    fCurPitch = offset + fOrigPitch;
    return fCurPitch;
}

// Snap term from the current pitch (original plus offset), scaled by the global tune, plus the
// display and additional offsets and fCurPitch.
float CtvrJPitchControllerObject::getTargetMidiPitch()
{
    const float tune = voice != nullptr ? voice->getGlobalTune() : 0.0f;
    const float display = voice != nullptr ? voice->getDisplayPitchOffset() : 0.0f;
    const float p = fCurrentPitchOffset + fOrigPitch;
    return (roundHalfEven (p) - p) * tune + display + fAdditionalPitchOffset + fCurPitch;
}

// The stored pitch leaves out the additional offset, which the getters add back.
void CtvrJPitchControllerObject::setCurPitch (float pitch) { fCurPitch = pitch - fAdditionalPitchOffset; }
float CtvrJPitchControllerObject::getAdditionalPitchOffset() { return fAdditionalPitchOffset; }
void CtvrJPitchControllerObject::setAdditionalPitchOffset (float offset) { fAdditionalPitchOffset = offset; }
float CtvrJPitchControllerObject::getRootOffset() { return fRootOffset; }

void CtvrJPitchControllerObject::setRootOffset (float offset)
{
    fRootOffset = offset;
    // After either of these setters the additional offset equals root plus scale;
    // setAdditionalPitchOffset sets it directly and breaks that sum until the next root or scale
    // change.
    fAdditionalPitchOffset = offset + fScaleOffset;
}

float CtvrJPitchControllerObject::getScaleOffset() { return fScaleOffset; }

void CtvrJPitchControllerObject::setScaleOffset (float offset)
{
    fScaleOffset = offset;
    fAdditionalPitchOffset = offset + fRootOffset;
}

// Converts between a formant factor and semitones: factor 2 is +12, factor 1 is 0, factor 0.5 is
// -12.
float CtvrJPitchControllerObject::getFormantShift() { return 12.0f * std::log (fCurFormantFactor) / std::log (2.0f); }
void CtvrJPitchControllerObject::setFormantShift (float semitones) { fCurFormantFactor = std::pow (2.0f, semitones / 12.0f); }

// ---- bounds --------------------------------------------------------------------------------

void CtvrJPitchControllerObject::setBoundsSamples (int start, int end, bool notify)
{
    // Bounds are in file samples; the time getters multiply them by the voice stretch to reach the
    // timeline.
    iCurStartSamplePos = start;
    iCurEndSamplePos = end;
    iCurLength = end - start;

    // A note of no length keeps its factor: it is silent, and nothing may divide by its length.
    if (iCurLength > 0)
    {
        // The note's own stretch is original length / current length: a 1000-sample note widened
        // to 2000 gets 0.5 and reads the recording at half speed.
        setInvStretchFactor ((float) iOrigLength / (float) iCurLength);
        if (iOrigLength > 0)
            iCurValidNoteStart = toInt ((double) (iOrigValidNoteEnd - iOrigStartSamplePos) * iCurLength / iOrigLength
                                        + iCurStartSamplePos);
    }

    // Only when asked, reports the new bounds as a sticky bounds message.
    if (notify)
        sendBounds (boundsStickyMessage, (float) start, (float) end);
}

void CtvrJPitchControllerObject::sendBounds (const char* name, float start, float end)
{
    // The start goes as it is, the end passes through packMessageFloat.
    sendMessageSync (name, this, start, packMessageFloat (end));
}

// Timeline seconds become file samples: minus the offset, times the rate, times the voice's
// inverse stretch. a = 2 s, offset 1 s, 44100 Hz, inverse 0.5 gives 22050.
void CtvrJPitchControllerObject::setBoundsSeconds (double a, double b, bool choke)
{
    const double offset = playbackOffsetSeconds();
    const double inv = inverseStretch();

    // Without choke the bounds are applied at once, with no message.
    if (! choke)
    {
        const int start = toInt ((a - offset) * sampleRate * inv);
        const int end = toInt ((b - offset) * sampleRate * inv);
        setBoundsSamples (start, end, false);
        return;
    }

    // With choke the bounds stay untouched and only a message is sent; each edge keeps 50 ms from
    // the opposite current edge. Current span 1.0 s..2.0 s after the offset and a wanted start of
    // 2.5 s give min(2.5, 1.95) = 1.95 s.
    const double start = juce::jmin (a - offset, getEndTime() - offset - 0.05);
    const double end = juce::jmax (b - offset, getStartTime() - offset + 0.05);
    sendBounds (boundsChokeMessage, (float) toInt (sampleRate * start * inv), (float) toInt (sampleRate * end * inv));
}

void CtvrJPitchControllerObject::setBoundsSecondsSticky (double a, double b, bool sticky)
{
    const double offset = playbackOffsetSeconds();
    const double inv = inverseStretch();
    const double pa = (a - offset) * sampleRate * inv;
    const double pb = (b - offset) * sampleRate * inv;

    // Without sticky the bounds are applied at once.
    if (! sticky)
    {
        setBoundsSamples (toInt (pa), toInt (pb), false);
        return;
    }

    // Each edge keeps one mark interval from the opposite current edge: the start stays before the
    // end minus the stop mark's distance, and the end after the start plus the start mark's
    // distance.
    double start = juce::jmin (pa, (double) iCurEndSamplePos - markDistance (iStopIdx));
    double end = juce::jmax (pb, (double) iCurStartSamplePos + markDistance (iStartIdx));

    // When the voice may not resize, or there is no voice, the edges are also kept within the head
    // cut and the voice's end, both turned into file samples. The result is only sent, never
    // applied here.
    if (voice == nullptr || ! voice->getAllowResizing())
    {
        start = juce::jmax (start, headCutSeconds() * sampleRate * inv);
        end = juce::jmin (end, (voiceEndTime() - offset) * sampleRate * inv);
    }

    sendBounds (boundsStickyMessage, (float) start, (float) end);
}

// Computes bounds like the sticky path but applies them, and only when they make the note shorter.
void CtvrJPitchControllerObject::shrinkToBounds (double a, double b)
{
    const double offset = playbackOffsetSeconds();
    const double inv = inverseStretch();
    const double qa = (a - offset) * sampleRate;
    const double qb = (b - offset) * sampleRate;

    double start = inv * juce::jmin (qa, (double) iCurEndSamplePos - markDistance (iStopIdx));
    double end = inv * juce::jmax (qb, (double) iCurStartSamplePos + markDistance (iStartIdx));

    if (voice == nullptr || ! voice->getAllowResizing())
    {
        start = juce::jmax (headCutSeconds() * sampleRate * inv, start);
        end = juce::jmin (end, (voiceEndTime() - offset) * sampleRate * inv);
    }

    const int s = toInt (start);
    const int e = toInt (end);

    // A result as long as the note or longer leaves it unchanged: current length 1000 and a new
    // span of 1200 return here.
    if (e - s >= iCurLength)
        return;

    iCurEndSamplePos = e;
    iCurLength = e - s;
    iCurStartSamplePos = s;
    // A span of zero or less keeps the old stretch factor, as in setBoundsSamples.
    if (iCurLength > 0)
        setInvStretchFactor ((float) iOrigLength / (float) iCurLength);
}

// start and end are changed in place. With side < 0, a start before this note's start is pushed
// one mark interval past it, and this note then ends one sample before that start. Note
// 1000..2000, distance 100, start 900: start becomes 1100 and the note 1000..1099. With side > 0
// the end is handled the same way from this note's end.
void CtvrJPitchControllerObject::followNeighbourSticky (int& start, int& end, int side)
{
    if (side < 0 && start < iCurStartSamplePos)
        start = iCurStartSamplePos + markDistance (iStartIdx);
    else if (side > 0 && end > iCurEndSamplePos)
        end = iCurEndSamplePos - markDistance (iStopIdx);

    if (side < 0 && start >= iCurStartSamplePos)
        setBoundsSamples (iCurStartSamplePos, start - 1, false);
    else if (side > 0 && start <= iCurStartSamplePos)
        setBoundsSamples (end + 1, iCurEndSamplePos, false);
}

// Same pushing of start or end as followNeighbourSticky, but this note is cut only when the given
// start lies strictly inside it (side < 0), or when the given range spans this note's start (side
// > 0), which then moves to one past the given end.
void CtvrJPitchControllerObject::followNeighbourChoke (int& start, int& end, int side)
{
    if (side < 0 && start < iCurStartSamplePos)
        start = iCurStartSamplePos + markDistance (iStartIdx);
    else if (side > 0 && end > iCurEndSamplePos)
        end = iCurEndSamplePos - markDistance (iStopIdx);

    if (side < 0 && iCurStartSamplePos < start && start < iCurEndSamplePos)
        setBoundsSamples (iCurStartSamplePos, start - 1, false);
    else if (side > 0 && end > iCurStartSamplePos && start < iCurStartSamplePos)
        setBoundsSamples (end + 1, iCurEndSamplePos, false);
}

// Neither pointer is owned; either may be null at the ends of a line of notes. Glides, ramps and
// transition terms read them.
void CtvrJPitchControllerObject::setNeighbours (CtvrJPitchControllerObject* previous, CtvrJPitchControllerObject* next)
{
    previousNote = previous;
    nextNote = next;
}

// ---- glides, fades, ramps ------------------------------------------------------------------

float CtvrJPitchControllerObject::getSmoothInTime()
{
    // Glide times are stored in samples of the original recording; this divides by both inverse
    // stretches and the rate. 4410 stored with both factors 1 at 44100 Hz is 0.1 s; with the
    // note's factor 0.5 it is 0.2 s.
    return (float) (fPitchSmoothInTime / (inverseStretch() * fCurInvStretchFactor * sampleRate));
}

float CtvrJPitchControllerObject::getSmoothOutTime()
{
    return (float) (fPitchSmoothOutTime / (inverseStretch() * fCurInvStretchFactor * sampleRate));
}

void CtvrJPitchControllerObject::setSmoothInTime (float seconds, bool propagate)
{
    // Inverse of the getter's conversion, then capped at the current length times the voice
    // stretch.
    const float x = (float) (seconds * fCurInvStretchFactor * inverseStretch() * sampleRate);
    const float old = fPitchSmoothInTime;
    fPitchSmoothInTime = (float) juce::jmin ((double) iCurLength * stretch(), (double) x);

    // The previous note's smooth-out moves by the change in the stored value over the rate;
    // propagate false stops the change bouncing back.
    if (propagate && previousNote != nullptr)
        previousNote->setSmoothOutTime (previousNote->getSmoothOutTime() + (x - old) / sampleRate, false);
}

void CtvrJPitchControllerObject::setSmoothOutTime (float seconds, bool propagate)
{
    const float x = (float) (seconds * fCurInvStretchFactor * inverseStretch() * sampleRate);
    const float old = fPitchSmoothOutTime;
    fPitchSmoothOutTime = (float) juce::jmin ((double) iCurLength * stretch(), (double) x);

    // Mirror of setSmoothInTime: the next note's smooth-in follows the change.
    if (propagate && nextNote != nullptr)
        nextNote->setSmoothInTime (nextNote->getSmoothInTime() + (x - old) / sampleRate, false);
}

float CtvrJPitchControllerObject::getFadeInTime()
{
    // Fade times use the same stored units and conversion as the glide times.
    return (float) (fVolumeFadeInTime / (inverseStretch() * fCurInvStretchFactor * sampleRate));
}

float CtvrJPitchControllerObject::getFadeOutTime()
{
    return (float) (fVolumeFadeOutTime / (inverseStretch() * fCurInvStretchFactor * sampleRate));
}

void CtvrJPitchControllerObject::setFadeInTime (float seconds)
{
    // Capped at the current length, without the voice stretch that the glide setters apply.
    fVolumeFadeInTime = (float) juce::jmin ((double) iCurLength, seconds * fCurInvStretchFactor * inverseStretch() * sampleRate);
}

void CtvrJPitchControllerObject::setFadeOutTime (float seconds)
{
    fVolumeFadeOutTime = (float) juce::jmin ((double) iCurLength, seconds * fCurInvStretchFactor * inverseStretch() * sampleRate);
}

// Gain at the very start of the fade-in and the very end of the fade-out; getGainAt blends from it
// to 1.
float CtvrJPitchControllerObject::getFadeInGain() { return fVolumeFadeInGain; }
void CtvrJPitchControllerObject::setFadeInGain (float gain) { fVolumeFadeInGain = gain; }
float CtvrJPitchControllerObject::getFadeOutGain() { return fVolumeFadeOutGain; }
void CtvrJPitchControllerObject::setFadeOutGain (float gain) { fVolumeFadeOutGain = gain; }

float CtvrJPitchControllerObject::getRampIn() { return fRampIn; }
float CtvrJPitchControllerObject::getRampOut() { return fRampOut; }

void CtvrJPitchControllerObject::setRampIn (float value, bool propagate)
{
    const float old = fRampIn;
    // The previous note's ramp-out moves by the opposite of the change, so this ramp-in plus that
    // ramp-out stays the same: in 0→2 with a ramp-out of 1 makes it -1, and the sum stays 1.
    fRampIn = value;
    if (propagate && previousNote != nullptr)
        previousNote->setRampOut (previousNote->getRampOut() - (value - old), false);
}

void CtvrJPitchControllerObject::setRampOut (float value, bool propagate)
{
    const float old = fRampOut;
    // Mirror of setRampIn, moving the next note's ramp-in the other way.
    fRampOut = value;
    if (propagate && nextNote != nullptr)
        nextNote->setRampIn (nextNote->getRampIn() - (value - old), false);
}

// ---- simple fields -------------------------------------------------------------------------

bool CtvrJPitchControllerObject::isAudioNote() { return true; }
CtvrJPositionablePSOLASource* CtvrJPitchControllerObject::getVoice() { return voice; }
int CtvrJPitchControllerObject::getKeyIndex() { return voice != nullptr ? voice->getKeyIndex() : 0; }
float CtvrJPitchControllerObject::getDrift() { return fDrift; }
void CtvrJPitchControllerObject::setDrift (float drift) { fDrift = drift; }
// Position in samples of the original recording; startAt sets it and advanceInternalPlayPos moves
// it on.
double CtvrJPitchControllerObject::getInternalPlayPos() { return dInternalPlayPos; }
void CtvrJPitchControllerObject::advanceInternalPlayPos (double delta) { dInternalPlayPos += delta; }
// The next updatePlayPosition inside the note calls startAt again.
void CtvrJPitchControllerObject::resetActive() { bWasActive = false; }
float CtvrJPitchControllerObject::getFormantFactor() { return fCurFormantFactor; }
// Holds the period in seconds that estimateVibratoPeriod found; 0 when none scored.
float CtvrJPitchControllerObject::getBestVibratoPeriod() { return fBestVibFreq; }
float CtvrJPitchControllerObject::getTimeVariationOffset() { return fTimeVariationOffset; }
void CtvrJPitchControllerObject::setTimeVariationOffset (float seconds) { fTimeVariationOffset = seconds; }
float CtvrJPitchControllerObject::getVolume() { return fCurVolume; }
void CtvrJPitchControllerObject::setVolume (float volume) { fCurVolume = volume; }
float CtvrJPitchControllerObject::getVibratoPeriod() { return fVibFreq; }
// Period in seconds; 0 turns off both vibrato and tremolo.
void CtvrJPitchControllerObject::setVibratoPeriod (float seconds) { fVibFreq = seconds; }
float CtvrJPitchControllerObject::getVibratoEndDepth() { return fVibAmpEnd; }
void CtvrJPitchControllerObject::setVibratoEndDepth (float semitones) { fVibAmpEnd = semitones; }
float CtvrJPitchControllerObject::getVibratoStartDepth() { return fVibAmpStart; }
void CtvrJPitchControllerObject::setVibratoStartDepth (float semitones) { fVibAmpStart = semitones; }
float CtvrJPitchControllerObject::getTremoloDepth() { return fTremAmp; }
void CtvrJPitchControllerObject::setTremoloDepth (float depth) { fTremAmp = depth; }
bool CtvrJPitchControllerObject::isEnabled() { return bIsEnabled; }
void CtvrJPitchControllerObject::setEnabled (bool enabled) { bIsEnabled = enabled; }
float CtvrJPitchControllerObject::getInvStretchFactor() { return fCurInvStretchFactor; }
// setBoundsSamples and shrinkToBounds set it to original length / current length.
void CtvrJPitchControllerObject::setInvStretchFactor (float factor) { fCurInvStretchFactor = factor; }

// ---- times ---------------------------------------------------------------------------------

double CtvrJPitchControllerObject::getStartTime()
{
    // Never earlier than the head cut: offset 1 s, head cut 0.5 s and start sample 0 give 1.5 s.
    return playbackOffsetSeconds() + juce::jmax (headCutSeconds(), iCurStartSamplePos * stretch() / sampleRate);
}

double CtvrJPitchControllerObject::getStartTimeUnclamped()
{
    // Same sum without the head-cut clamp, so it can lie before the region.
    return playbackOffsetSeconds() + iCurStartSamplePos * stretch() / sampleRate;
}

double CtvrJPitchControllerObject::getOrigStartTime()
{
    // Relative to the voice, without the offset, and not before the head cut.
    return juce::jmax (iOrigStartSamplePos * stretch() / sampleRate, headCutSeconds());
}

double CtvrJPitchControllerObject::getOrigEndTime()
{
    return juce::jmax (iOrigEndSamplePos * stretch() / sampleRate, voice != nullptr ? voice->getTailCut() : 0.0);
}

double CtvrJPitchControllerObject::getOrigDuration()
{
    const int length = iOrigEndSamplePos - iOrigStartSamplePos;
    // An empty or inverted span gives 0.
    return length > 0 ? length * stretch() / sampleRate : 0.0;
}

void CtvrJPitchControllerObject::setStartTime (double seconds)
{
    // Moves only the start sample; length and the note's stretch factor stay as they were, unlike
    // setBoundsSamples.
    iCurStartSamplePos = toInt ((inverseStretch() * seconds - playbackOffsetSeconds()) * sampleRate);
}

double CtvrJPitchControllerObject::getEndTime()
{
    // Cut at the voice's end time.
    return juce::jmin (voiceEndTime(), playbackOffsetSeconds() + iCurEndSamplePos * stretch() / sampleRate);
}

double CtvrJPitchControllerObject::getEndTimeUnclamped()
{
    return playbackOffsetSeconds() + iCurEndSamplePos * stretch() / sampleRate;
}

void CtvrJPitchControllerObject::setEndTime (double seconds)
{
    // Moves only the end sample, like setStartTime.
    iCurEndSamplePos = toInt ((inverseStretch() * seconds - playbackOffsetSeconds()) * sampleRate);
}

double CtvrJPitchControllerObject::getValidNoteStartTime()
{
    // Timeline time of the valid start, not before the head cut.
    return playbackOffsetSeconds() + juce::jmax (headCutSeconds(), iCurValidNoteStart * stretch() / sampleRate);
}

// Seconds times the rate, with neither offset nor stretch taken off.
void CtvrJPitchControllerObject::setValidNoteStart (double seconds) { iCurValidNoteStart = toInt (sampleRate * seconds); }

double CtvrJPitchControllerObject::getDuration() { return getEndTime() - getStartTime(); }

// ---- playing -------------------------------------------------------------------------------

bool CtvrJPitchControllerObject::updatePlayPosition (double x)
{
    // x is in timeline samples from the voice's start. Outside the note's stretched span the note
    // goes inactive and reports false. With stretch 2 and a note over 1000..2000, x from 2000 to
    // 4000 counts.
    const double s = stretch();

    if (x < iCurStartSamplePos * s || x > iCurEndSamplePos * s)
    {
        bWasActive = false;
        return false;
    }

    // On the first position inside the note startAt sets the reading place, so a note entered
    // midway starts at the matching point of the recording.
    if (! bWasActive)
    {
        startAt (x);
        bWasActive = true;
    }

    // Timeline samples since the note's start; getPitchFactor and getGain read it.
    dExternalPlayPos = x - iCurStartSamplePos * s;
    return true;
}

void CtvrJPitchControllerObject::startAt (double x)
{
    // Maps the time into the note back to the recording: through the voice's inverse stretch and
    // the note's factor, plus the original start. Stretch 1, note factor 0.5, 1000 samples in,
    // original start 5000 gives 5500. It then moves to the nearest mark's position so grains start
    // on a mark.
    dInternalPlayPos = (x - iCurStartSamplePos * stretch()) * fCurInvStretchFactor * inverseStretch() + iOrigStartSamplePos;
    iCurPlayIdx = findNearestMark (iStartIdx, dInternalPlayPos);
    if (pitchMarks != nullptr && iCurPlayIdx >= 0)
        dInternalPlayPos = pitchMarks->getPosition (iCurPlayIdx);
}

bool CtvrJPitchControllerObject::containsTime (double x)
{
    const double s = stretch();
    // Both ends count as inside.
    return iCurStartSamplePos * s <= x && x <= iCurEndSamplePos * s;
}

bool CtvrJPitchControllerObject::endsNotBefore (double x) { return x <= iCurEndSamplePos * stretch(); }

int CtvrJPitchControllerObject::updatePlayIndex()
{
    // Finds the mark for the current internal position, searching from the start mark.
    iCurPlayIdx = findNearestMark (iStartIdx, dInternalPlayPos);
    return iCurPlayIdx;
}

// ---- per-grain controls --------------------------------------------------------------------

float CtvrJPitchControllerObject::snap() const
{
    // Amount that brings the current pitch to the nearest semitone, scaled by the global tune:
    // pitch 60.3 with tune 0.5 gives -0.15.
    const float tune = voice != nullptr ? voice->getGlobalTune() : 0.0f;
    const float p = fOrigPitch + fCurrentPitchOffset;
    return (roundHalfEven (p) - p) * tune;
}

float CtvrJPitchControllerObject::drift (int frame) const
{
    // Unvoiced frames have no drift. The term removes (1 - globalDrift × fDrift) of the frame's
    // deviation: frame 60.5, note 60 and a product of 0.25 give -0.375, leaving the frame 0.125
    // above the note.
    if (! isVoicedFrame (frame))
        return 0.0f;
    const float globalDrift = voice != nullptr ? voice->getGlobalDrift() : 1.0f;
    return -(1.0f - globalDrift * fDrift) * (frameAt (frame)->pitch - fOrigPitch);
}

float CtvrJPitchControllerObject::vibrato (int frame, double t) const
{
    // Off when the period is 0, negative or NaN, and on unvoiced frames. t is in timeline samples;
    // depth runs linearly from start to end depth over the note's length. A 0.2 s period at 44100
    // Hz repeats every 8820 samples.
    if (! (fVibFreq > 0.0f) || ! isVoicedFrame (frame))
        return 0.0f;
    const double progress = iCurLength > 0 ? t / iCurLength : 0.0;
    return (float) (std::sin (twoPi * t / (sampleRate * fVibFreq)) * (fVibAmpStart + (fVibAmpEnd - fVibAmpStart) * progress));
}

// e weighs how far the frame lies from this note's pitch against its distance to both pitches,
// capped at 1: frame 61, this note 60 and the neighbour 62 give 0.5. The offset difference counts
// with weight g and the current pitch difference with 1 - g; the 0.00001 floor keeps the division
// finite when both distances are 0.
float CtvrJPitchControllerObject::transitionTerm (const CtvrJPitchControllerObject* q, int frame) const
{
    if (q == nullptr)
        return 0.0f;

    const float globalDrift = voice != nullptr ? voice->getGlobalDrift() : 1.0f;
    const float factor = voice != nullptr ? voice->getGlobalTransitionFactor() : 1.0f;
    auto* f = frameAt (frame);
    const float d = f != nullptr ? f->pitch : 0.0f;
    const float e = juce::jmin (1.0f, std::abs (d - fOrigPitch)
                                          / juce::jmax (std::abs (d - q->fOrigPitch) + std::abs (d - fOrigPitch), 0.00001f));
    const float g = globalDrift * fDrift;
    const float term = ((q->fAdditionalPitchOffset + q->fCurrentPitchOffset) - (fAdditionalPitchOffset + fCurrentPitchOffset)) * g * e
                       + (q->fCurPitch - fCurPitch) * (1.0f - g) * e;
    return term * factor;
}

// Linear glide from c at the note's start down to 0 once t reaches the stored time / b. Stored
// 4410, b 1 and c 2 give 1 at t = 2205 and 0 from 4410 on.
float CtvrJPitchControllerObject::smoothIn (double t) const
{
    if (! (fPitchSmoothInTime > 0.0f))
        return 0.0f;
    const double b = fCurInvStretchFactor * inverseStretch();
    if (t >= fPitchSmoothInTime / b)
        return 0.0f;
    const double c = fRampIn + transitionTerm (previousNote, iStartIdx);
    return (float) (c - b * c * t / fPitchSmoothInTime);
}

// d counts samples into the last stretch before the note's end; the glide rises from 0 there to c
// at the end.
float CtvrJPitchControllerObject::smoothOut (double t) const
{
    if (! (fPitchSmoothOutTime > 0.0f))
        return 0.0f;
    const double b = fCurInvStretchFactor * inverseStretch();
    const double d = fPitchSmoothOutTime / b + t - iCurLength * stretch();
    if (! (d > 0.0))
        return 0.0f;
    const double c = fRampOut + transitionTerm (nextNote, iStopIdx);
    return (float) (b * c * d / fPitchSmoothOutTime);
}

// Sum in semitones of all the edits; it holds the tuning offset but neither the frame's pitch nor
// the display offset.
float CtvrJPitchControllerObject::pitchShiftAt (int frame, double t) const
{
    const float tuning = voice != nullptr ? voice->getTuningPitchOffset() : 0.0f;
    return smoothIn (t) + snap() + fCurrentPitchOffset + fAdditionalPitchOffset + tuning + smoothOut (t)
           + drift (frame) + vibrato (frame, t);
}

// The negative exponent makes the factor the inverse of the frequency ratio: a shift of +12 gives
// 0.5 and -12 gives 2.
float CtvrJPitchControllerObject::getPitchFactor()
{
    return std::pow (2.0f, -pitchShiftAt (iCurPlayIdx, dExternalPlayPos) / 12.0f);
}

float CtvrJPitchControllerObject::tremolo (double t) const
{
    // Returns 1 (no change) when there is no vibrato period or tremolo depth, and before the note
    // starts.
    if (fVibFreq == 0.0f || fTremAmp == 0.0f || t <= 0.0)
        return 1.0f;

    // Both depths 0: the tremolo keeps its own depth over the whole note.
    const float m = juce::jmax (std::abs (fVibAmpStart), std::abs (fVibAmpEnd));
    double envelope = 1.0;
    if (m > 0.0f)
    {
        const double progress = iCurLength > 0 ? t / iCurLength : 0.0;
        // The depth envelope runs from |start depth| / m to |end depth| / m over the note: start 0
        // and end 0.5 go from 0 to 1.
        envelope = std::abs (fVibAmpStart) / m + (std::abs (fVibAmpEnd) - std::abs (fVibAmpStart)) / m * progress;
    }

    // Finds the mark for t in the original recording, to read the level recorded there.
    const int j = findNearestMark (iStartIdx, fCurInvStretchFactor * t * inverseStretch() + iOrigStartSamplePos);
    const float level = levelOfFrame (j);
    double lg = 0.0;
    if (level > 0.0f)
    {
        // r compares the note's mean √level with this frame's √level, limited to 0.5..2. Drift 1
        // keeps lg at 1 and drift 0 uses r. Level 0.25 with velocity 0.6 gives r 1.2, and drift
        // 0.5 gives 1.1. A level of 0 or less leaves lg at 0, so the whole result is 0.
        const double r = juce::jlimit (0.5, 2.0, (double) fOrigVelocity / std::sqrt ((double) level));
        lg = 1.0 + (1.0 - std::abs (fDrift)) * (r - 1.0);
    }

    return (float) ((1.0 + std::sin (twoPi * t / (sampleRate * fVibFreq)) * fTremAmp * envelope) * lg);
}

float CtvrJPitchControllerObject::getGainAt (double t)
{
    // A note of no length is silent, and this also keeps the fades away from a zero length.
    if (iCurLength <= 0)
        return 0.0f;

    const double b = fCurInvStretchFactor * inverseStretch();

    double fadeIn = 1.0;
    // Fade-in runs linearly from the fade-in gain to 1: gain 0, stored time 2000, b 1 and t 500
    // give 0.25.
    if (fVolumeFadeInTime > 0.0f && t < fVolumeFadeInTime / b)
    {
        const double x = b * t / fVolumeFadeInTime;
        fadeIn = (1.0 - x) * fVolumeFadeInGain + x;
    }

    double fadeOut = 1.0;
    // c counts samples into the fade-out window, and x falls from 1 to 0 across it, so the factor
    // moves from 1 to the fade-out gain. toInt truncates, so c just below 0 already counts.
    const double c = fVolumeFadeOutTime / b + t - iCurLength * stretch();
    if (fVolumeFadeOutTime > 0.0f && toInt (c) >= 0)
    {
        const double x = 1.0 - b * c / fVolumeFadeOutTime;
        fadeOut = (1.0 - x) * fVolumeFadeOutGain + x;
    }

    return (float) (fadeIn * fCurVolume * fadeOut * tremolo (t));
}

// Gain at the position updatePlayPosition stored last.
float CtvrJPitchControllerObject::getGain() { return getGainAt (dExternalPlayPos); }

// x is in timeline samples from the voice's start; a negative frame means the mark is looked up
// from x.
float CtvrJPitchControllerObject::getPitchAt (double x, int frame)
{
    const double s = stretch();
    if (frame < 0)
        frame = findNearestMark (iStartIdx, (x - iCurStartSamplePos * s) * fCurInvStretchFactor * inverseStretch() + iOrigStartSamplePos);

    // Frame -1 (no mark found) counts as unvoiced.
    if (! isVoicedFrame (frame) || ! bIsEnabled)
        return -1.0f;

    // Clamped at 0, so before the note the glides give their starting value.
    const double t = juce::jmax (0.0, x - iCurStartSamplePos * s);
    const float display = voice != nullptr ? voice->getDisplayPitchOffset() : 0.0f;
    // Unlike pitchShiftAt this holds the recorded frame pitch and the display offset, but not the
    // tuning offset.
    return smoothIn (t) + fCurrentPitchOffset + frameAt (frame)->pitch + display + fAdditionalPitchOffset + snap()
           + smoothOut (t) + drift (frame) + vibrato (frame, t);
}

float CtvrJPitchControllerObject::getLevelAt (double x)
{
    if (! bIsEnabled)
        return 0.0f;

    const double s = stretch();
    // Mark for x in the original recording, found as in startAt.
    const int frame = findNearestMark (iStartIdx, (x - iCurStartSamplePos * s) * fCurInvStretchFactor * inverseStretch() + iOrigStartSamplePos);
    const float level = levelOfFrame (frame);
    if (! (level > 0.0f))
        return 0.0f;
    // The recorded amplitude (√level) scaled by the note's gain at that time.
    return getGainAt (x - iCurStartSamplePos * s) * std::sqrt (level);
}

float CtvrJPitchControllerObject::getPitchAtFrame (int frame)
{
    // The frame's time in seconds times the rate gives the timeline sample position getPitchAt
    // expects.
    return getPitchAt (getFrameTime (frame) * sampleRate, frame);
}

float CtvrJPitchControllerObject::getLevelAtFrame (int frame)
{
    const float level = levelOfFrame (frame);
    if (! (level > 0.0f))
        return 0.0f;
    // Gain at the frame's distance from the start mark, turned back into samples.
    return getGainAt (getFrameTimeDelta (frame, iStartIdx) * sampleRate) * std::sqrt (level);
}

double CtvrJPitchControllerObject::getFrameTimeDelta (int frame, int fromFrame)
{
    if (pitchMarks == nullptr)
        return 0.0;
    // Distance between two marks in original samples, turned into timeline seconds through both
    // inverse stretches and the rate.
    return (pitchMarks->getPosition (frame) - pitchMarks->getPosition (fromFrame))
           / (sampleRate * fCurInvStretchFactor * inverseStretch());
}

double CtvrJPitchControllerObject::getFrameTime (int frame)
{
    if (pitchMarks == nullptr)
        return 0.0;
    // Relative to the voice, without the offset: mark 5500, original start 5000 and factors 1 and
    // 0.5 put it 2000 samples after the stretched current start.
    return ((pitchMarks->getPosition (frame) - iOrigStartSamplePos) / (inverseStretch() * fCurInvStretchFactor)
            + iCurStartSamplePos * stretch())
           / sampleRate;
}

int CtvrJPitchControllerObject::getFirstAudibleFrame()
{
    if (pitchMarks == nullptr)
        return iStopIdx;

    const double limit = headCutSeconds() * sampleRate;
    // First frame at or after the head cut; iStopIdx when none is, or without marks.
    for (int i = iStartIdx; i <= iStopIdx; ++i)
        if (getFrameTime (i) * sampleRate >= limit)
            return i;
    return iStopIdx;
}

int CtvrJPitchControllerObject::getLastAudibleFrame()
{
    if (pitchMarks == nullptr)
        return iStartIdx;

    // Last frame not after the voice's end, with half a sample of slack; it never goes below
    // iStartIdx.
    const double limit = (voiceEndTime() - playbackOffsetSeconds()) * sampleRate + 0.5;
    int i = iStopIdx;
    while (i > iStartIdx && getFrameTime (i) * sampleRate > limit)
        --i;
    return i;
}

// ---- analysis of the recorded shape --------------------------------------------------------

void CtvrJPitchControllerObject::resetToAnalysis()
{
    // Drops every edit and restores the values a fresh note gets from analysis; the vibrato depths
    // come back but the period is 0, so it stays off.
    fCurPitch = fOrigPitch;
    fCurInvPitchFactor = 1.0f;
    fVolumeFadeInGain = fVolumeFadeOutGain = 1.0f;
    fVibFreq = 0.0f;
    fVolumeFadeInTime = fVolumeFadeOutTime = 0.2f * (float) iOrigLength;
    fVibAmpEnd = 0.5f;
    fVibAmpStart = 0.0f;
    fTremAmp = 0.0f;
    fCurrentPitchOffset = 0.0f;
    fDrift = 1.0f;
    fRampIn = fRampOut = 0.0f;
    fBestVibFreq = 0.0f;
    fPitchSmoothInTime = fPitchSmoothOutTime = fOrigPitchSmoothInTime = fOrigPitchSmoothOutTime = 0.0f;

    const double offset = playbackOffsetSeconds();
    // Asks for the original bounds through the sticky path, which with sticky true sends them as a
    // message rather than applying them.
    setBoundsSecondsSticky (offset + iOrigStartSamplePos / (double) sampleRate,
                            offset + iOrigEndSamplePos / (double) sampleRate, true);
    // Recomputes the glide times, the velocity and the best vibrato period from the frames.
    analyseShape();
    setDrift (1.0f);
    bWasActive = false;
}

void CtvrJPitchControllerObject::analyseShape()
{
    const int count = numMarks();
    // Needs frames and a frame range that lies inside the marks with start not after stop.
    if (frames == nullptr || count == 0 || iStartIdx < 0 || iStopIdx >= count || iStartIdx > iStopIdx)
        return;

    const float a = fOrigPitch;
    // The attack and release searches reach at most a quarter of the note or 75 ms: at 44100 Hz an
    // 8000-sample note gets 2000 samples.
    const double window = juce::jmin (iOrigLength * 0.25, sampleRate * 0.075);
    auto p = [this] (int i) { return frames[i].pitch; };
    auto v = [this] (int i) { return frames[i].voiced != 0; };
    auto x = [this] (int i) { return (double) frames[i].position; };

    int i = iStartIdx;
    const int startSign = signOf (p (iStartIdx) - a);
    // First passes unvoiced frames and frames on the same side of the note's pitch as the first
    // one, within the window.
    while (i < iStopIdx && (! v (i) || (signOf (p (i) - a) == startSign && x (i) - iOrigStartSamplePos < window)))
        ++i;
    // Then walks on while the next frame lies farther from the note's pitch, through any
    // overshoot, stopping at its peak or at the window's end.
    while (i < iStopIdx && (! v (i) || (std::abs (p (i + 1) - a) > std::abs (p (i) - a) && x (i) - iOrigStartSamplePos < window)))
        ++i;

    // An attack that never leaves the first frame would need the frame before the note: none.
    fPitchSmoothInTime = fOrigPitchSmoothInTime = i > iStartIdx ? (float) juce::jmax (0.0, x (i - 1) - iOrigStartSamplePos) : 0.0f;

    int j = iStopIdx;
    const int endSign = signOf (p (iStopIdx) - a);
    // Release mirrors the attack from the stop frame backwards, and stays after the attack's end
    // frame.
    while (signOf (p (j) - a) == endSign && i - 1 < j && iOrigEndSamplePos - x (j) < window && j > iStartIdx)
        --j;
    if (j > 0)
        while (j > iStartIdx && (! v (j) || (std::abs (p (j - 1) - a) > std::abs (p (j) - a) && iOrigEndSamplePos - x (j) < window)))
            --j;

    // Likewise a release that never leaves the stop frame would need the frame after the note.
    fPitchSmoothOutTime = fOrigPitchSmoothOutTime = j < iStopIdx ? (float) juce::jmax (0.0, iOrigEndSamplePos - x (j + 1)) : 0.0f;

    // Velocity is the mean √level over iStartIdx..iStopIdx-1, with negative levels as 0; a
    // one-frame note divides by 1.
    double sum = 0.0;
    for (int k = iStartIdx; k < iStopIdx; ++k)
        sum += std::sqrt ((double) juce::jmax (0.0f, frames[k].level));
    fOrigVelocity = (float) (sum / juce::jmax (iStopIdx - iStartIdx, 1));

    estimateVibratoPeriod();
}

void CtvrJPitchControllerObject::estimateVibratoPeriod()
{
    fBestVibFreq = 0.0f;
    const int count = numMarks();

    // Needs at least one mark between start and stop, all inside the marks.
    if (frames != nullptr && pitchMarks != nullptr && iStartIdx >= 0 && iStopIdx < count && iStartIdx + 1 < iStopIdx)
    {
        double bestCorrelation = 0.0;

        for (int i = iStartIdx + 1; i < iStopIdx; ++i)
        {
            // Each mark's time after the note's start is tried as a vibrato period; the search
            // ends at the first over 0.25 s.
            const float period = (float) ((pitchMarks->getPosition (i) - iOrigStartSamplePos) / (double) sampleRate);
            if (period > 0.25f)
                break;

            // vibrato() reads fVibFreq, so it holds each candidate while scoring; it is set back
            // to 0 at the end, leaving vibrato off and only fBestVibFreq set.
            fVibFreq = period;
            double dv = 0.0, dd = 0.0, vv = 0.0;
            for (int j = iStartIdx; j <= iStopIdx; ++j)
            {
                if (frames[j].voiced == 0)
                    continue;
                const double dev = frames[j].pitch - fOrigPitch;
                // With both vibrato depths 0 every vib is 0, so each candidate scores 0 and
                // fBestVibFreq stays 0.
                const double vib = vibrato (j, juce::jmax (0.0, (double) pitchMarks->getPosition (j) - iOrigStartSamplePos));
                dv += dev * vib;
                dd += dev * dev;
                vv += vib * vib;
            }

            // Normalised correlation of the recorded deviation with the model vibrato; 0 when the
            // product is not positive or either sum is 0.
            const double c = (dv > 0.0 && dd * vv > 0.0) ? dv / std::sqrt (dd * vv) : 0.0;
            if (c > bestCorrelation)
            {
                bestCorrelation = c;
                fBestVibFreq = period;
            }
        }
    }

    fVibFreq = 0.0f;
}

// ---- element -------------------------------------------------------------------------------

juce::XmlElement* CtvrJPitchControllerObject::createXml (const juce::String& tagName, int)
{
    // The caller takes ownership of the returned element.
    auto* e = new juce::XmlElement (tagName);
    e->setAttribute ("bWasActive", bWasActive ? 1 : 0);
    e->setAttribute ("bIsEnabled", bIsEnabled ? 1 : 0);
    e->setAttribute ("dCurrentPlayPos", dCurrentPlayPos);
    e->setAttribute ("dInternalPlayPos", dInternalPlayPos);
    e->setAttribute ("dExternalPlayPos", dExternalPlayPos);
    e->setAttribute ("fPitchSmoothInTime", (double) fPitchSmoothInTime);
    e->setAttribute ("fPitchSmoothOutTime", (double) fPitchSmoothOutTime);
    e->setAttribute ("fOrigPitchSmoothInTime", (double) fOrigPitchSmoothInTime);
    e->setAttribute ("fOrigPitchSmoothOutTime", (double) fOrigPitchSmoothOutTime);
    e->setAttribute ("fVolumeFadeInTime", (double) fVolumeFadeInTime);
    e->setAttribute ("fVolumeFadeOutTime", (double) fVolumeFadeOutTime);
    e->setAttribute ("fVolumeFadeInGain", (double) fVolumeFadeInGain);
    e->setAttribute ("fVolumeFadeOutGain", (double) fVolumeFadeOutGain);
    e->setAttribute ("fVibFreq", (double) fVibFreq);
    e->setAttribute ("fVibAmpEnd", (double) fVibAmpEnd);
    e->setAttribute ("fVibAmpStart", (double) fVibAmpStart);
    e->setAttribute ("fTremAmp", (double) fTremAmp);
    e->setAttribute ("fBestVibFreq", (double) fBestVibFreq);
    e->setAttribute ("fDrift", (double) fDrift);
    // As a restore reads it back: the renderer leaves a finished note one past its last mark.
    int playIndex = iCurPlayIdx;
    // The saved index is kept within start..stop inside the marks: with 50 marks, start 10 and
    // stop 20, an index of 21 saves as 20.
    if (const int count = numMarks(); count > 0)
    {
        const int first = juce::jlimit (0, count - 1, iStartIdx);
        playIndex = juce::jlimit (first, juce::jlimit (first, count - 1, iStopIdx), playIndex);
    }
    e->setAttribute ("iCurPlayIdx", playIndex);
    e->setAttribute ("fOrigPitch", (double) fOrigPitch);
    e->setAttribute ("fOrigVelocity", (double) fOrigVelocity);
    e->setAttribute ("iOrigLength", iOrigLength);
    e->setAttribute ("iOrigStartSamplePos", iOrigStartSamplePos);
    e->setAttribute ("iOrigEndSamplePos", iOrigEndSamplePos);
    e->setAttribute ("iOrigValidNoteEnd", iOrigValidNoteEnd);
    e->setAttribute ("iCurValidNoteStart", iCurValidNoteStart);
    e->setAttribute ("fCurPitch", (double) fCurPitch);
    e->setAttribute ("iCurLength", iCurLength);
    e->setAttribute ("iCurStartSamplePos", iCurStartSamplePos);
    e->setAttribute ("iCurEndSamplePos", iCurEndSamplePos);
    e->setAttribute ("iStartIdx", iStartIdx);
    e->setAttribute ("iStopIdx", iStopIdx);
    e->setAttribute ("fCurrentPitchOffset", (double) fCurrentPitchOffset);
    e->setAttribute ("fAdditionalPitchOffset", (double) fAdditionalPitchOffset);
    e->setAttribute ("fRootOffset", (double) fRootOffset);
    e->setAttribute ("fScaleOffset", (double) fScaleOffset);
    e->setAttribute ("fCurInvPitchFactor", (double) fCurInvPitchFactor);
    e->setAttribute ("fCurInvStretchFactor", (double) fCurInvStretchFactor);
    e->setAttribute ("fCurVolume", (double) fCurVolume);
    e->setAttribute ("fRampIn", (double) fRampIn);
    e->setAttribute ("fRampOut", (double) fRampOut);
    e->setAttribute ("fCurFormantFactor", (double) fCurFormantFactor);
    e->setAttribute ("fTimeVariationOffset", (double) fTimeVariationOffset);
    return e;
}

int CtvrJPitchControllerObject::restoreFromXml (const juce::XmlElement* e, int)
{
    // Null gives 0; any element gives 1, even when no attribute was read.
    if (e == nullptr)
        return 0;

    // A missing attribute, or a number that is not finite, keeps the current value.
    auto readFlag = [e] (const char* name, bool& field) {
        if (e->hasAttribute (name))
            field = e->getBoolAttribute (name);
    };
    // Read as a double, truncated and clamped: 12.9 gives 12 and 1e12 gives the int maximum.
    auto readInt = [e] (const char* name, int& field) {
        if (e->hasAttribute (name))
        {
            const double value = e->getDoubleAttribute (name);
            if (std::isfinite (value))
                field = toInt (std::trunc (value));
        }
    };
    auto readFloat = [e] (const char* name, float& field) {
        if (e->hasAttribute (name))
        {
            const double value = e->getDoubleAttribute (name);
            // A double beyond float range, such as 1e300, turns infinite as a float and is
            // refused.
            if (std::isfinite (value) && std::isfinite ((float) value))
                field = (float) value;
        }
    };
    auto readDouble = [e] (const char* name, double& field) {
        if (e->hasAttribute (name))
        {
            // Read through readExactDouble; a non-finite result is refused.
            const double value = readExactDouble (*e, name, 0.0);
            if (std::isfinite (value))
                field = value;
        }
    };

    readFlag ("bWasActive", bWasActive);
    readFlag ("bIsEnabled", bIsEnabled);
    readDouble ("dCurrentPlayPos", dCurrentPlayPos);
    readDouble ("dInternalPlayPos", dInternalPlayPos);
    readDouble ("dExternalPlayPos", dExternalPlayPos);
    readFloat ("fPitchSmoothInTime", fPitchSmoothInTime);
    readFloat ("fPitchSmoothOutTime", fPitchSmoothOutTime);
    readFloat ("fOrigPitchSmoothInTime", fOrigPitchSmoothInTime);
    readFloat ("fOrigPitchSmoothOutTime", fOrigPitchSmoothOutTime);
    readFloat ("fVolumeFadeInTime", fVolumeFadeInTime);
    readFloat ("fVolumeFadeOutTime", fVolumeFadeOutTime);
    readFloat ("fVolumeFadeInGain", fVolumeFadeInGain);
    readFloat ("fVolumeFadeOutGain", fVolumeFadeOutGain);
    readFloat ("fVibFreq", fVibFreq);
    readFloat ("fVibAmpEnd", fVibAmpEnd);
    readFloat ("fVibAmpStart", fVibAmpStart);
    readFloat ("fTremAmp", fTremAmp);
    readFloat ("fBestVibFreq", fBestVibFreq);
    readFloat ("fDrift", fDrift);
    readInt ("iCurPlayIdx", iCurPlayIdx);
    readFloat ("fOrigPitch", fOrigPitch);
    readFloat ("fOrigVelocity", fOrigVelocity);
    readInt ("iOrigLength", iOrigLength);
    readInt ("iOrigStartSamplePos", iOrigStartSamplePos);
    readInt ("iOrigEndSamplePos", iOrigEndSamplePos);
    readInt ("iOrigValidNoteEnd", iOrigValidNoteEnd);
    readInt ("iCurValidNoteStart", iCurValidNoteStart);
    readFloat ("fCurPitch", fCurPitch);
    readInt ("iCurLength", iCurLength);
    readInt ("iCurStartSamplePos", iCurStartSamplePos);
    readInt ("iCurEndSamplePos", iCurEndSamplePos);
    readInt ("iStartIdx", iStartIdx);
    readInt ("iStopIdx", iStopIdx);
    readFloat ("fCurrentPitchOffset", fCurrentPitchOffset);
    readFloat ("fAdditionalPitchOffset", fAdditionalPitchOffset);
    readFloat ("fRootOffset", fRootOffset);
    readFloat ("fScaleOffset", fScaleOffset);
    readFloat ("fCurInvPitchFactor", fCurInvPitchFactor);
    readFloat ("fCurInvStretchFactor", fCurInvStretchFactor);
    readFloat ("fCurVolume", fCurVolume);
    readFloat ("fRampIn", fRampIn);
    readFloat ("fRampOut", fRampOut);
    readFloat ("fCurFormantFactor", fCurFormantFactor);
    readFloat ("fTimeVariationOffset", fTimeVariationOffset);

    // Indices are clamped only after all reads, because the stop limit depends on the restored
    // start.
    mendRestoredValues();
    // The next position inside the note calls startAt from the restored state.
    resetActive();

    // Sends a change message through the voice after a restore.
    if (voice != nullptr)
        voice->sendChangeMessage();
    return 1;
}

void CtvrJPitchControllerObject::mendRestoredValues()
{
    // Frame indices reach the audio thread: keep them inside the marks. Notes without marks
    // (MIDI notes) keep theirs.
    const int count = numMarks();
    // Without marks the restored indices stay as they were read.
    if (count > 0)
    {
        // Start, then stop at or after start, then the play index between them: 10 marks with
        // start -3, stop 15 and play 12 give 0, 9 and 9.
        iStartIdx = juce::jlimit (0, count - 1, iStartIdx);
        iStopIdx = juce::jlimit (iStartIdx, count - 1, iStopIdx);
        iCurPlayIdx = juce::jlimit (iStartIdx, iStopIdx, iCurPlayIdx);
    }
}
