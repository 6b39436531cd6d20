/*
 * Keeps the source's ordered list of note objects and edits it: appending, removing, clearing,
 * splitting one note at a pitch mark into two, and joining two adjacent notes into one. Every edit
 * that changes the list runs relinkNeighbours afterwards, so each note's previous and next
 * pointers match list order. Bounds messages sent by a note drive the sticky and choke rules,
 * which move its close neighbours and, for the first or last note, the head and tail cuts. Time
 * queries map seconds to note indices and cache the last hit in lastQueriedNote. Trimming head or
 * tail cuts split the note under the cut and drop the notes on the cut side.
 */
#include "engine/CtvrJPositionablePSOLASource.h"

#include "engine/CtvrJSampleCount.h"

#include <cmath>

// ---- the list ------------------------------------------------------------------------------

int CtvrJPositionablePSOLASource::getNumNotes() const { return notes.size(); }

// Gives each note the entries next to it in list order as neighbours, with nullptr at either end;
// callers hold the lock.
void CtvrJPositionablePSOLASource::relinkNeighbours()
{
    const int n = notes.size();
    for (int i = 0; i < n; ++i)
        notes.getUnchecked (i)->setNeighbours (i > 0 ? notes.getUnchecked (i - 1) : nullptr,
                                               i + 1 < n ? notes.getUnchecked (i + 1) : nullptr);
}

void CtvrJPositionablePSOLASource::appendNote (CtvrJPitchControllerObject* note)
{
    if (note == nullptr)
        return;

    // Removing before adding means a note appended again does not register this source twice.
    note->removeListener (this);
    note->addListener (this);

    const juce::ScopedLock sl (lock);
    // Notes go to the end in call order; the list is not sorted by time here.
    notes.add (note);
    relinkNeighbours();
}

void CtvrJPositionablePSOLASource::clearNotes()
{
    const juce::ScopedLock sl (lock);
    notes.clear();
    // -1 means no note is playing; lastQueriedNote 0 makes the next time query scan from the first
    // note.
    currentNote = -1;
    lastQueriedNote = 0;
}

void CtvrJPositionablePSOLASource::removeNote (CtvrJPitchControllerObject* note)
{
    const juce::ScopedLock sl (lock);
    const int index = notes.indexOf (note);
    // A pointer that is not in the list is ignored.
    if (index < 0)
        return;

    notes.remove (index);
    relinkNeighbours();
}

CtvrJPitchControllerObject* CtvrJPositionablePSOLASource::makeEmptyNote()
{
    // The new note is bound to this source with its current pitch marks, frames and rate; the
    // caller owns it until it is put into the list.
    return new CtvrJPitchControllerObject (this, nullptr, 0, getPitchMarks(), getFrames(), sampleRate);
}

// Gives t the timing, pitch, stretch, vibrato and fade values of s, so split and join start from
// the source note and only adjust what changes.
void CtvrJPositionablePSOLASource::copyNoteSettings (CtvrJPitchControllerObject& t, const CtvrJPitchControllerObject& s)
{
    // The fade gains, tremolo, enabled flag, vibrato estimate, timing offset, analysed glides
    // and the play state stay the target's own.
    t.fPitchSmoothInTime = s.fPitchSmoothInTime;
    t.fPitchSmoothOutTime = s.fPitchSmoothOutTime;
    t.fVolumeFadeInTime = s.fVolumeFadeInTime;
    t.fVolumeFadeOutTime = s.fVolumeFadeOutTime;
    t.fDrift = s.fDrift;
    t.fOrigPitch = s.fOrigPitch;
    t.fOrigVelocity = s.fOrigVelocity;
    t.iOrigLength = s.iOrigLength;
    t.iOrigStartSamplePos = s.iOrigStartSamplePos;
    t.iOrigEndSamplePos = s.iOrigEndSamplePos;
    t.iOrigValidNoteEnd = s.iOrigValidNoteEnd;
    t.iCurValidNoteStart = s.iCurValidNoteStart;
    t.fCurPitch = s.fCurPitch;
    t.iCurLength = s.iCurLength;
    t.iCurStartSamplePos = s.iCurStartSamplePos;
    t.iCurEndSamplePos = s.iCurEndSamplePos;
    t.iStartIdx = s.iStartIdx;
    t.iStopIdx = s.iStopIdx;
    t.fCurrentPitchOffset = s.fCurrentPitchOffset;
    t.fAdditionalPitchOffset = s.fAdditionalPitchOffset;
    t.fRootOffset = s.fRootOffset;
    t.fScaleOffset = s.fScaleOffset;
    t.fCurInvPitchFactor = s.fCurInvPitchFactor;
    t.fCurInvStretchFactor = s.fCurInvStretchFactor;
    t.fCurVolume = s.fCurVolume;
    t.fRampIn = s.fRampIn;
    t.fRampOut = s.fRampOut;
    t.fVibFreq = s.fVibFreq;
    t.fVibAmpStart = s.fVibAmpStart;
    t.fVibAmpEnd = s.fVibAmpEnd;
    t.fCurFormantFactor = s.fCurFormantFactor;
    t.sampleRate = s.sampleRate;
}

int CtvrJPositionablePSOLASource::splitNote (CtvrJPitchControllerObject* n, float offsetSeconds)
{
    // Returns 1 when the note was replaced by two parts, and 0 when it is not in the list, there
    // are no pitch marks, or a part would get no mark.
    const int index = notes.indexOf (n);
    auto* marks = getPitchMarks();
    if (index < 0 || marks == nullptr)
        return 0;

    // The offset becomes original-file samples. Example: 0.5 s at 44100 Hz with both inverse
    // stretch factors 1 and an original start of 10000 gives target 32050, and d is the mark
    // nearest to it searched from iStartIdx.
    const double x = offsetSeconds * (double) n->sampleRate * inverseStretchFactor;
    const int d = marks->findNearest (n->iStartIdx, (std::int32_t) (x * n->fCurInvStretchFactor + n->iOrigStartSamplePos));

    // Each part keeps at least one pitch mark.
    if (d < 0 || d - n->iStartIdx < 1 || n->iStopIdx - d < 1)
        return 0;

    std::unique_ptr<CtvrJPitchControllerObject> a (makeEmptyNote()), b (makeEmptyNote());
    copyNoteSettings (*a, *n);
    copyNoteSettings (*b, *n);
    // The first part ends on this mark's sample and the second starts one sample after it, so they
    // share no sample.
    const int pos = marks->getPosition (d);

    a->iStopIdx = d;
    if (analysis != nullptr)
        if (const float pitch = analysis->getPitchOfFrameRange (a->iStartIdx, d); pitch > 0.0f)
            a->fOrigPitch = pitch;
    a->iOrigEndSamplePos = pos;
    // The valid end is clamped into the part, between its start and the split position.
    a->iOrigValidNoteEnd = juce::jmax (a->iOrigStartSamplePos, juce::jmin (pos, n->iOrigValidNoteEnd));
    // The current length is the original length divided by the note's inverse stretch factor, e.g.
    // 22050 samples at factor 0.5 give 44100.
    a->iOrigLength = pos - a->iOrigStartSamplePos;
    a->fCurPitch = a->fCurrentPitchOffset + a->fOrigPitch;
    // A stored factor of 0 must not make the length undefined: such a part gets no length (silent).
    const double scaled = a->iOrigLength / (double) a->fCurInvStretchFactor;
    a->iCurLength = std::isfinite (scaled) ? (int) juce::jlimit (-2147483647.0, 2147483647.0, scaled) : 0;
    a->iCurEndSamplePos = a->iCurStartSamplePos + a->iCurLength;
    // When the part now ends before its valid start, that start is pulled back inside the part.
    if (a->iCurEndSamplePos < a->iCurValidNoteStart)
        a->iCurValidNoteStart = juce::jmax (a->iCurStartSamplePos, juce::jmin (a->iCurEndSamplePos, n->iCurValidNoteStart));

    b->iStartIdx = d;
    if (analysis != nullptr)
        if (const float pitch = analysis->getPitchOfFrameRange (d, b->iStopIdx); pitch > 0.0f)
            b->fOrigPitch = pitch;
    b->iOrigStartSamplePos = pos + 1;
    // The second part keeps n's original end, so its valid end is clamped between its new start
    // and that end.
    b->iOrigValidNoteEnd = juce::jmax (b->iOrigStartSamplePos, juce::jmin (b->iOrigEndSamplePos, n->iOrigValidNoteEnd));
    b->iOrigLength = b->iOrigEndSamplePos - b->iOrigStartSamplePos;
    b->fCurPitch = b->fCurrentPitchOffset + b->fOrigPitch;
    // Its current start follows the first part's current end and its current end stays n's, so
    // this length takes up any rounding in the first part's length.
    b->iCurStartSamplePos = a->iCurEndSamplePos + 1;
    b->iCurLength = b->iCurEndSamplePos - b->iCurStartSamplePos;
    if (b->iCurValidNoteStart < b->iCurStartSamplePos)
        b->iCurValidNoteStart = juce::jmax (b->iCurStartSamplePos, juce::jmin (b->iCurEndSamplePos, n->iCurValidNoteStart));

    a->analyseShape();
    b->analyseShape();
    // The vibrato values are set after analyseShape, so these are the ones the parts keep.
    a->fVibFreq = b->fVibFreq = n->fVibFreq;
    a->fVibAmpStart = n->fVibAmpStart;
    const double duration = n->getDuration();
    // The depth is interpolated linearly at the split, e.g. 0.2 to 0.6 over 4 s split at 1 s gives
    // 0.3; a zero duration uses the start depth.
    const float depthAtSplit = duration > 0.0 ? (float) (n->fVibAmpStart + (n->fVibAmpEnd - n->fVibAmpStart) * offsetSeconds / duration)
                                              : n->fVibAmpStart;
    a->fVibAmpEnd = b->fVibAmpStart = depthAtSplit;
    b->fVibAmpEnd = n->fVibAmpEnd;

    // The first part keeps n's incoming smoothing, fade and ramp, clipped to its length, and gets
    // no outgoing ones; the second part takes the outgoing ones only, so the split point adds no
    // fade.
    a->fPitchSmoothInTime = juce::jmin (n->fPitchSmoothInTime, (float) a->iCurLength);
    a->fVolumeFadeInTime = juce::jmin (n->fVolumeFadeInTime, (float) a->iCurLength);
    a->fRampIn = juce::jmin (n->fRampIn, (float) a->iCurLength);
    a->fVolumeFadeOutTime = 0.0f;
    a->fRampOut = 0.0f;
    b->fPitchSmoothOutTime = juce::jmin (n->fPitchSmoothOutTime, (float) b->iCurLength);
    b->fVolumeFadeOutTime = juce::jmin (n->fVolumeFadeOutTime, (float) b->iCurLength);
    b->fRampOut = juce::jmin (n->fRampOut, (float) b->iCurLength);
    b->fVolumeFadeInTime = 0.0f;
    b->fRampIn = 0.0f;

    replaceNoteBySplit (index, std::move (a), std::move (b));
    return 1;
}

void CtvrJPositionablePSOLASource::replaceNoteBySplit (int index, std::unique_ptr<CtvrJPitchControllerObject> first,
                                                       std::unique_ptr<CtvrJPitchControllerObject> second)
{
    const juce::ScopedLock sl (lock);
    // Inserting the second part and then the first at the same index leaves the first at index and
    // the second at index + 1.
    notes.remove (index);
    notes.insert (index, second.release());
    notes.insert (index, first.release());
    // numOfPitches follows the list's size after each split, join or removal.
    numOfPitches = notes.size();
    relinkNeighbours();
}

void CtvrJPositionablePSOLASource::joinNotes (CtvrJPitchControllerObject* first, CtvrJPitchControllerObject* second)
{
    const int ia = notes.indexOf (first);
    const int ib = notes.indexOf (second);
    // Only two notes next to each other in the list are joined, given in either order.
    if (ia < 0 || ib < 0 || std::abs (ia - ib) != 1)
        return;

    const int index = juce::jmin (ia, ib);
    auto* f = notes.getUnchecked (index);
    auto* g = notes.getUnchecked (index + 1);

    std::unique_ptr<CtvrJPitchControllerObject> j (makeEmptyNote());
    // The merged note starts as a copy of the earlier note, keeping its start and incoming fades,
    // and takes the later note's end below.
    copyNoteSettings (*j, *f);
    j->iStopIdx = g->iStopIdx;
    j->iOrigEndSamplePos = g->iOrigEndSamplePos;
    j->iCurEndSamplePos = g->iCurEndSamplePos;
    // The valid end and the valid start each take the later of the two notes' values.
    j->iOrigValidNoteEnd = juce::jmax (f->iOrigValidNoteEnd, g->iOrigValidNoteEnd);
    j->iCurValidNoteStart = juce::jmax (f->iCurValidNoteStart, g->iCurValidNoteStart);
    j->iOrigLength = j->iOrigEndSamplePos - j->iOrigStartSamplePos;
    j->iCurLength = j->iCurEndSamplePos - j->iCurStartSamplePos;
    // The inverse stretch factor is recomputed from the merged lengths, e.g. 30000 original over
    // 60000 current samples gives 0.5; a length of 0 or below keeps the copied factor.
    if (j->iCurLength > 0)
        j->fCurInvStretchFactor = (float) j->iOrigLength / (float) j->iCurLength;
    if (analysis != nullptr)
        if (const float pitch = analysis->getPitchOfFrameRange (j->iStartIdx, j->iStopIdx); pitch > 0.0f)
            j->fOrigPitch = pitch;
    // The pitch offset is cleared, so the merged note plays at its measured pitch.
    j->fCurrentPitchOffset = 0.0f;
    j->fCurPitch = j->fOrigPitch;
    j->fDrift = 0.5f * (f->fDrift + g->fDrift);
    j->estimateVibratoPeriod();
    // This average replaces whatever estimateVibratoPeriod left in fVibFreq.
    j->fVibFreq = 0.5f * (f->fVibFreq + g->fVibFreq);
    j->fVibAmpEnd = g->fVibAmpEnd;
    j->fPitchSmoothOutTime = g->fPitchSmoothOutTime;
    j->fVolumeFadeOutTime = g->fVolumeFadeOutTime;
    j->fRampOut = g->fRampOut;

    const juce::ScopedLock sl (lock);
    // The later entry goes first, so index still points at the earlier note when it is removed.
    notes.remove (index + 1);
    notes.remove (index);
    notes.insert (index, j.release());
    numOfPitches = notes.size();
    relinkNeighbours();
}

// ---- neighbour rules -----------------------------------------------------------------------

void CtvrJPositionablePSOLASource::handleMessage (const juce::String& name, void* source, float value, int number)
{
    // Only sticky and choke bounds messages from a note in the list are handled. value carries the
    // new start and number the packed end; both become samples, and the sender's bounds are set
    // last, after its neighbours have moved.
    const bool sticky = name == CtvrJPitchControllerObject::boundsStickyMessage;
    const bool choke = name == CtvrJPitchControllerObject::boundsChokeMessage;
    if (! sticky && ! choke)
        return;

    const int i = notes.indexOf (static_cast<CtvrJPitchControllerObject*> (source));
    if (i < 0)
        return;

    auto* sender = notes.getUnchecked (i);
    const int n = notes.size();

    const float endValue = unpackMessageFloat (number);
    int start = samplesFrom (value);
    int end = samplesFrom (endValue);

    if (choke)
        start = (int) juce::jmax ((juce::int64) start, -playbackOffset);

    auto* previous = i > 0 ? notes.getUnchecked (i - 1) : nullptr;
    auto* next = i + 1 < n ? notes.getUnchecked (i + 1) : nullptr;
    // Closeness is judged with a 50 ms tolerance on the sender's bounds from before this edit is
    // applied.
    const bool previousClose = previous != nullptr && sender->getStartTime() <= previous->getEndTime() + 0.05;
    const bool nextClose = next != nullptr && sender->getEndTime() >= next->getStartTime() - 0.05;

    if (sticky)
    {
        if (previous != nullptr && previousClose)
            previous->followNeighbourSticky (start, end, -1);
        if (next != nullptr && nextClose)
            next->followNeighbourSticky (start, end, +1);

        if (getAllowResizing())
        {
            // From the sender's bounds before this edit.
            const int oldHead = headCut, oldTail = tailCut;
            const double rate = sampleRate;
            if (i == 0)
                headCut = (int) std::lround ((sender->getStartTimeUnclamped() - getPlaybackOffset()) * rate * inverseStretchFactor);
            if (i == n - 1)
                tailCut = (int) std::lround ((getPlaybackOffset() + getStretchedFileLength() / rate - sender->getEndTimeUnclamped())
                                             * rate * inverseStretchFactor);
            // Listeners are told only when a cut has changed.
            if (headCut != oldHead || tailCut != oldTail)
                changeBroadcaster.sendChangeMessage();
        }
    }
    else
    {
        // The first and last notes' neighbours are cut back without the closeness test.
        if (previous != nullptr && (previousClose || i == n - 1))
            previous->followNeighbourChoke (start, end, -1);
        if (next != nullptr && (nextClose || i == 0))
            next->followNeighbourChoke (start, end, +1);
    }

    sender->setBoundsSamples (start, end, false);
}

// ---- time queries --------------------------------------------------------------------------

CtvrJPitchControllerObject* CtvrJPositionablePSOLASource::getNoteAtTime (double seconds)
{
    // The interval is open, so a time exactly on a note's start or end matches no note; -1-style
    // misses return nullptr.
    for (auto* note : notes)
        if (note->getStartTime() < seconds && seconds < note->getEndTime())
            return note;
    return nullptr;
}

int CtvrJPositionablePSOLASource::findPitchObjectAt (int startIndex, double seconds)
{
    // The query time becomes a sample position with the stretched playback offset taken off, e.g.
    // 2 s at 44100 Hz, offset 22050 and stretch 1 give 66150; -1 when no note from startIndex on
    // contains it.
    const double p = seconds * sampleRate - playbackOffset * (double) stretchFactor;
    for (int i = juce::jmax (startIndex, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->containsTime (p))
            return i;
    return -1;
}

int CtvrJPositionablePSOLASource::findPitchObjectNotBefore (int startIndex, double seconds)
{
    const double p = seconds * sampleRate - playbackOffset * (double) stretchFactor;
    // Returns the first note from startIndex that does not end before p, or -1.
    for (int i = juce::jmax (startIndex, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->endsNotBefore (p))
            return i;
    return -1;
}

int CtvrJPositionablePSOLASource::findContaining (int from, double position)
{
    // Scans from the cached index to the end, then wraps round to the notes before it.
    for (int i = juce::jmax (from, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->containsTime (position))
            return i;

    // The views sample early to late on every pass: an earlier time starts again from the first.
    if (from > 0)
        for (int i = 0; i < juce::jmin (from, notes.size()); ++i)
            if (notes.getUnchecked (i)->containsTime (position))
                return i;

    return -1;
}

float CtvrJPositionablePSOLASource::getPitchAtTime (double seconds)
{
    const double p = seconds * sampleRate - playbackOffset * (double) stretchFactor;
    // Returns -1 when no note holds the time; a hit becomes the cached start for the next query.
    const int i = findContaining (lastQueriedNote, p);
    if (i < 0)
        return -1.0f;
    lastQueriedNote = i;
    return notes.getUnchecked (i)->getPitchAt (p, -1);
}

float CtvrJPositionablePSOLASource::getLevelAtTime (double seconds)
{
    // The level query uses seconds times the rate without the playback-offset term, and returns 0
    // when no note holds the time.
    const double p = seconds * sampleRate;
    const int i = findContaining (lastQueriedNote, p);
    if (i < 0)
        return 0.0f;
    lastQueriedNote = i;
    return notes.getUnchecked (i)->getLevelAt (p);
}

// ---- edits ---------------------------------------------------------------------------------

void CtvrJPositionablePSOLASource::removeNotesFrom (int first, int count)
{
    const juce::ScopedLock sl (lock);
    // Removes at most count notes starting at first, detaching this source from each; a count of 0
    // or below removes none.
    for (int k = 0; k < count && first < notes.size(); ++k)
    {
        notes.getUnchecked (first)->removeListener (this);
        notes.remove (first);
    }
    numOfPitches = notes.size();
    relinkNeighbours();
}

void CtvrJPositionablePSOLASource::setGlobalTimeVariation (float v)
{
    // A BPM that is not above 0, including NaN, leaves everything unchanged.
    if (! (externalBPM > 0.0f))
        return;

    // The notes move under the renderer's feet otherwise.
    const juce::ScopedLock sl (lock);
    // g is one grid step in seconds, e.g. a unit of 0.25 at 120 BPM gives 0.125 s.
    const double g = (double) globalTimeQuantizeUnit * 60.0 / (double) externalBPM;
    numOfPitches = notes.size();
    globalTimeVariation = v;

    const double audibleStart = getHeadCut() + getPlaybackOffset();
    const double random = randomOffset;

    for (int i = 0; i < notes.size(); ++i)
    {
        auto* note = notes.getUnchecked (i);
        // The base start subtracts the offset applied last time, so repeated calls do not add up.
        const double base = note->getStartTime() - note->getTimeVariationOffset();
        if (base <= audibleStart)
            continue;

        // The shift scales with the shorter of this note and the one before it.
        double a = note->getDuration();
        if (i > 0)
            a = juce::jmin (notes.getUnchecked (i - 1)->getDuration(), a);
        if (a < 0.0)
            continue;

        // A triangle over two grid steps: 1 on even steps, -1 on odd ones.
        const float w = std::fmod ((float) ((base + random) / g), 2.0f);
        const float tri = 2.0f * std::abs (w - 1.0f) - 1.0f;
        // For example, v 0.5, tri 1 and a 0.4 s give 0.25 × 0.5 × 1.5 × 0.4 = 0.075 s; the new
        // start is never earlier than the audible start.
        const float offset = (float) (0.25 * std::abs (v) * (tri + v) * a);
        note->setTimeVariationOffset (offset);
        note->setBoundsSecondsSticky (juce::jmax (base + offset, audibleStart), note->getEndTime(), true);
    }
}

void CtvrJPositionablePSOLASource::setHeadCut (double seconds)
{
    {
        const juce::ScopedLock sl (lock);
        // -1 makes the renderer look up the current note again after the cut changes.
        currentNote = -1;
    }
    CtvrJMovableStretchableAudioFormatReaderSource::setHeadCut (seconds);
}

void CtvrJPositionablePSOLASource::setTailCut (double seconds)
{
    {
        const juce::ScopedLock sl (lock);
        currentNote = -1;
    }
    CtvrJMovableStretchableAudioFormatReaderSource::setTailCut (seconds);
}

void CtvrJPositionablePSOLASource::setHeadCut (double seconds, bool trimNotes)
{
    if (trimNotes)
    {
        const juce::ScopedLock sl (lock);
        // t is the cut's position on the timeline.
        const double t = getPlaybackOffset() + seconds;
        if (auto* note = getNoteAtTime (t))
        {
            const int j = notes.indexOf (note);
            // A refused split (the cut within a mark of the note's edges) keeps the note whole.
            splitNote (note, (float) (t - note->getStartTime()));
            // The j notes before the note under the cut are dropped; that note or its parts
            // remain.
            removeNotesFrom (0, j);
        }
    }

    // The one-argument overload then clears currentNote and applies the cut itself.
    setHeadCut (seconds);
}

void CtvrJPositionablePSOLASource::setTailCut (double seconds, bool trimNotes)
{
    if (trimNotes)
    {
        const juce::ScopedLock sl (lock);
        // t is the timeline point that lies seconds before the end.
        const double t = getTailCut() + getEndTime() - seconds;
        if (auto* note = getNoteAtTime (t))
        {
            const int j = notes.indexOf (note);
            // Whether the split was made or refused, note j now ends at or after the cut: only the
            // notes after it go (a refused split must not take the note under the cut with them).
            splitNote (note, (float) (t - note->getStartTime()));
            removeNotesFrom (j + 1, notes.size() - (j + 1));
        }
    }

    // The one-argument overload then clears currentNote and applies the cut itself.
    setTailCut (seconds);
}
