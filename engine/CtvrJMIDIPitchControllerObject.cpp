#include "engine/CtvrJMIDIPitchControllerObject.h"

#include "engine/CtvrJPositionablePSOLASource.h"

#include <cmath>
#include <limits>

namespace
{
// Non-finite values give 0 and others are clamped to the int range, so no out-of-range conversion
// happens; the cast truncates towards zero.
int toInt (double x)
{
    if (! std::isfinite (x))
        return 0;
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), x);
}
} // namespace

// A MIDI note's pitch controller: pitch and level stay constant over the note, the formant shift
// stays at 1, and the play index is always 0. Bounds given in seconds become sample positions
// through the voice's playback offset, the voice's inverse stretch factor and sampleRate. Split
// and extend rewrite the original and current sample ranges, together with the stretch between
// them. Without a voice, the offset counts as 0 and the factor as 1.
CtvrJMIDIPitchControllerObject::CtvrJMIDIPitchControllerObject (CtvrJPositionablePSOLASource* owner, const MelodyNote* record,
                                                                int validNoteEnd, float rate)
    : CtvrJPitchControllerObject (owner, record, validNoteEnd, nullptr, nullptr, rate)
{
}

void CtvrJMIDIPitchControllerObject::shrinkToBounds (double a, double b)
{
    auto* v = getVoice();
    const double offset = v != nullptr ? v->getPlaybackOffset() : 0.0;
    const double inv = v != nullptr ? (double) v->getInverseStretchFactor() : 1.0;
    // Example: offset 0, factor 1, 44100 Hz, bounds 1 s to 2 s on a note at 0..132300 give
    // 44100..88200. Start is held at or before the current end and end at or after the current
    // start.
    const int start = toInt (inv * juce::jmin ((a - offset) * sampleRate, (double) iCurEndSamplePos));
    const int end = toInt (inv * juce::jmax ((double) iCurStartSamplePos, (b - offset) * sampleRate));

    // Only ever shrinks.
    if (end - start >= iCurLength)
        return;

    iCurStartSamplePos = start;
    iCurEndSamplePos = end;
    iCurLength = end - start;
    // A zero length keeps the old factor instead of dividing by zero.
    if (iCurLength > 0)
        setInvStretchFactor ((float) iOrigLength / (float) iCurLength);
}

void CtvrJMIDIPitchControllerObject::setBoundsSecondsSticky (double a, double b, bool sticky)
{
    auto* v = getVoice();
    const double offset = v != nullptr ? v->getPlaybackOffset() : 0.0;
    const double inv = v != nullptr ? (double) v->getInverseStretchFactor() : 1.0;
    const double pa = (a - offset) * sampleRate * inv;
    const double pb = (b - offset) * sampleRate * inv;

    if (! sticky)
    {
        setBoundsSamples (toInt (pa), toInt (pb), false);
        return;
    }

    // Clamped as in shrinkToBounds. Without a voice, or when the voice forbids resizing, the range
    // is also held within the head cut and the voice's end.
    double start = juce::jmin (pa, (double) iCurEndSamplePos);
    double end = juce::jmax ((double) iCurStartSamplePos, pb);

    if (v == nullptr || ! v->getAllowResizing())
    {
        const double headCut = v != nullptr ? v->getHeadCut() : 0.0;
        const double voiceEnd = v != nullptr ? v->getEndTime() : 0.0;
        start = juce::jmax (start, headCut * sampleRate);
        end = juce::jmin (end, (voiceEnd - offset) * sampleRate);
    }

    sendMessageSync (boundsStickyMessage, this, (float) start, packMessageFloat ((float) end));
}

void CtvrJMIDIPitchControllerObject::setFormantShift (float) { fCurFormantFactor = 1.0f; }

float CtvrJMIDIPitchControllerObject::getPitchFactor()
{
    // Negative exponent: a total of 12 semitones gives 0.5, and -12 gives 2.
    return std::pow (2.0f, -(fOrigPitch + fCurrentPitchOffset + fAdditionalPitchOffset) / 12.0f);
}

float CtvrJMIDIPitchControllerObject::getPitchAt (double, int) { return fCurrentPitchOffset + fOrigPitch + fAdditionalPitchOffset; }

// Volume times velocity, the same at any time.
float CtvrJMIDIPitchControllerObject::getLevelAt (double) { return fCurVolume * fOrigVelocity; }

float CtvrJMIDIPitchControllerObject::getLevelAtFrame (int) { return fCurVolume * fOrigVelocity; }

int CtvrJMIDIPitchControllerObject::updatePlayIndex()
{
    iCurPlayIdx = 0;
    return 0;
}

void CtvrJMIDIPitchControllerObject::followNeighbourSticky (int& start, int& end, int side)
{
    if (side < 0 && start < iCurStartSamplePos)
        start = iCurStartSamplePos;
    else if (side > 0 && end > iCurEndSamplePos)
        end = iCurEndSamplePos;

    // Negative side: this note's end moves to just before the neighbour's start, growing or
    // shrinking it. Example: 100..500 with a neighbour start of 300 gives 100..299, and a
    // neighbour start of 600 gives 100..599.
    if (side < 0 && start >= iCurStartSamplePos)
        setBoundsSamples (iCurStartSamplePos, start - 1, false);
    else if (side > 0 && start <= iCurStartSamplePos)
        setBoundsSamples (end + 1, iCurEndSamplePos, false);
}

void CtvrJMIDIPitchControllerObject::followNeighbourChoke (int& start, int& end, int side)
{
    if (side < 0 && start < iCurStartSamplePos)
        start = iCurStartSamplePos;
    else if (side > 0 && end > iCurEndSamplePos)
        end = iCurEndSamplePos;

    // Unlike the sticky variant, this only cuts: on the negative side, a neighbour start of 600
    // outside 100..500 leaves this note unchanged.
    if (side < 0 && iCurStartSamplePos < start && start < iCurEndSamplePos)
        setBoundsSamples (iCurStartSamplePos, start - 1, false);
    else if (side > 0 && end > iCurStartSamplePos && start < iCurStartSamplePos)
        setBoundsSamples (end + 1, iCurEndSamplePos, false);
}

float CtvrJMIDIPitchControllerObject::getPitchAtFrame (int) { return getTargetMidiPitch(); }

void CtvrJMIDIPitchControllerObject::startAt (double x)
{
    iCurPlayIdx = 0;
    // Seconds to samples at sampleRate, restarting from index 0.
    dInternalPlayPos = x * sampleRate;
}

void CtvrJMIDIPitchControllerObject::takeFirstPartOfSplit (int e, CtvrJMIDIPitchControllerObject& b)
{
    const float k = fCurInvStretchFactor;

    iOrigEndSamplePos = e;
    iOrigValidNoteEnd = e;
    iOrigLength = e - iOrigStartSamplePos;
    // A stored factor of 0 must not make the length undefined: such a part gets no length.
    iCurLength = toInt ((double) iOrigLength / (double) k);
    iCurEndSamplePos = iCurStartSamplePos + iCurLength;
    iCurValidNoteStart = iCurEndSamplePos;

    b.iOrigStartSamplePos = e + 1;
    b.iOrigValidNoteEnd = e + 1;
    b.iOrigLength = b.iOrigEndSamplePos - e - 1;
    b.iCurStartSamplePos = iCurEndSamplePos + 1;
    b.iCurLength = b.iCurEndSamplePos - b.iCurStartSamplePos;
}

void CtvrJMIDIPitchControllerObject::extendOver (const CtvrJMIDIPitchControllerObject& g)
{
    iOrigEndSamplePos = g.iOrigEndSamplePos;
    iCurEndSamplePos = g.iCurEndSamplePos;
    iOrigValidNoteEnd = g.iOrigEndSamplePos;
    iCurValidNoteStart = g.iCurEndSamplePos;
    iOrigLength = iOrigEndSamplePos - iOrigStartSamplePos;
    iCurLength = iCurEndSamplePos - iCurStartSamplePos;
    // A zero current length keeps the old factor instead of dividing by zero.
    if (iCurLength != 0)
        fCurInvStretchFactor = (float) iOrigLength / (float) iCurLength;
}
