#include "engine/CtvrJPositionablePSOLASource.h"

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "engine/CtvrJAnalysisThread.h"
#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJIndexedChildren.h"
#include "engine/CtvrJMelodyAnalysisSource.h"
#include "engine/SharedBufferingAudioReader.h"

#include <cmath>
#include <cstring>

namespace
{
// Float to int without undefined behaviour for values out of range.
int samplesFrom (float value)
{
    if (! std::isfinite (value))
        return 0;
    return (int) juce::jlimit (-2147483647.0, 2147483647.0, (double) value);
}
} // namespace

CtvrJPositionablePSOLASource::CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* readerProvider,
                                                            bool ownsReaderProvider, bool restoring, bool checkCacheAge,
                                                            std::unique_ptr<CtvrJAnalysisRunner> importRunner)
    : CtvrJMovableStretchableAudioFormatReaderSource (readerProvider, ownsReaderProvider)
{
    randomOffset = juce::Random::getSystemRandom().nextDouble();

    if (reader != nullptr)
        ring = makeRing (reader);

    bindAnalysis (restoring, checkCacheAge, std::move (importRunner));
}

CtvrJPositionablePSOLASource::CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* readerProvider,
                                                            bool ownsReaderProvider)
    : CtvrJMovableStretchableAudioFormatReaderSource (readerProvider, ownsReaderProvider)
{
    randomOffset = juce::Random::getSystemRandom().nextDouble();

    if (reader != nullptr)
    {
        buildFadeTable();
        ring = makeRing (reader);
    }
}

CtvrJPositionablePSOLASource::~CtvrJPositionablePSOLASource()
{
    // A pending import still runs steps on this voice: stop it before anything goes.
    if (runner != nullptr)
        runner->cancelAndWait();
    runner.reset();

    clearNotes();
    ring.reset();
    analyzerSource.reset();
    analyzer.reset();
    audioFile.reset();
}

// ---- analysis binding ----------------------------------------------------------------------

void CtvrJPositionablePSOLASource::bindAnalysis (bool restoring, bool checkCacheAge,
                                                 std::unique_ptr<CtvrJAnalysisRunner> importRunner)
{
    // The voice keeps the runner it was given, used or not.
    runner = std::move (importRunner);

    if (reader == nullptr)
        return;

    audioFile = std::make_unique<CtvrJAudioFileWrapper>();
    audioFile->setReader (reader);
    analyzer = std::make_unique<CMelodyAnalyzer>();
    analyzerSource = std::make_unique<CtvrJMelodyAnalysisSource> (*analyzer);
    restoringAnalysis = restoring;
    cacheAgeCheck = checkCacheAge;

    // A recording the analysis refuses (rate, channels, length) stays unbound: the run then
    // fails at its first block.
    const bool bound = analyzer->setAudioFile (audioFile.get()) == 0;

    if (bound && analyzer->openCacheFile (checkCacheAge) == CMelodyAnalyzer::cacheUsable && analyzer->loadCacheFile() == 1)
    {
        analysisState = 1;
        analysisOutcome = CtvrJAnalysisRunner::completed;
        completeBinding();
        if (! restoring)
            createNotesFromAnalysis (0);
        return;
    }

    if (restoring)
    {
        // A stored project restores without a window: the analysis runs here.
        runAnalysisHere();
        return;
    }

    if (runner == nullptr)
        runner = std::make_unique<CtvrJAnalysisThread>();
    analysisPending = true;
    runner->start (*this);
}

void CtvrJPositionablePSOLASource::runAnalysisHere()
{
    float p = runAnalysisStep (true);
    while (p < 100.0f)
        p = runAnalysisStep (false);

    analysisPending = true;
    finishAnalysis (hasAnalysisFailed() ? CtvrJAnalysisRunner::failed : CtvrJAnalysisRunner::completed);
}

float CtvrJPositionablePSOLASource::runAnalysisStep (bool first)
{
    if (analyzer == nullptr)
    {
        analysisFailed = true;
        return 100.0f;
    }

    if (first)
    {
        analysisProgress = analysisStage = 0;
        analysisFailed = false;
        // A cache that opens but does not load is analysed anew.
        if (analyzer->openCacheFile (cacheAgeCheck) == CMelodyAnalyzer::cacheUsable && analyzer->loadCacheFile() == 1)
            return 100.0f;
        return 0.0f;
    }

    const int r = analyzer->processNextBlock();

    if (r == CMelodyAnalyzer::stepReading)
    {
        const float p = (float) analysisProgress * 100.0f / (float) (analyzer->getNumBlocks() * 4 + 1);
        ++analysisProgress;
        return p;
    }

    // A driver that stops for good is not an analysis: nothing is written, the voice gets none.
    if (r == CMelodyAnalyzer::stepFailed || r == CMelodyAnalyzer::stepNotSupported)
    {
        analysisFailed = true;
        return 100.0f;
    }

    if (analysisStage < numAnalysisStages)
    {
        const float p = (float) analysisStage * 50.0f / (float) numAnalysisStages + 50.0f;
        ++analysisStage;
        return p;
    }

    analyzer->writeCacheFile (true);
    return 100.0f;
}

void CtvrJPositionablePSOLASource::finishAnalysis (CtvrJAnalysisRunner::Outcome outcome)
{
    if (! analysisPending.exchange (false))
        return;

    if (outcome == CtvrJAnalysisRunner::completed && (analyzer == nullptr || ! analyzer->isDone()))
        outcome = CtvrJAnalysisRunner::failed;

    analysisOutcome = outcome;

    if (outcome == CtvrJAnalysisRunner::completed)
    {
        analysisState = restoringAnalysis ? 2 : 1;
        completeBinding();
        // Computed now, the stored notes would not match: build them as an import does.
        createNotesFromAnalysis (0);
    }
    else
    {
        analysisState = 0;
    }

    // The runner may be the caller: it stays until the voice goes.
    if (onAnalysisFinished)
        onAnalysisFinished (*this);
}

void CtvrJPositionablePSOLASource::completeBinding()
{
    setAnalysis (analyzerSource.get());
    buildFadeTable();
}

void CtvrJPositionablePSOLASource::buildFadeTable()
{
    fadeTable.resize ((size_t) fadeTableSize);
    const float halfPi = 1.5707964f;

    for (int j = 0; j < fadeTableSize; ++j)
    {
        const float x = std::sin ((float) j * halfPi / (float) (fadeTableSize - 1));
        fadeTable[(size_t) j] = x * x * x;
    }
}

std::unique_ptr<SharedBufferingAudioReader> CtvrJPositionablePSOLASource::makeRing (juce::AudioFormatReader* source) const
{
    const int requested = (int) (sampleRate * 8192.0f / 44100.0f);
    return std::make_unique<SharedBufferingAudioReader> (source, false, requested, 2);
}

void CtvrJPositionablePSOLASource::createNotesFromAnalysis (int count)
{
    // Empty notes for a stored element need only the marks, whoever analysed them.
    if (count > 0)
    {
        const juce::ScopedLock sl (lock);
        for (int i = 0; i < count; ++i)
            appendNote (makeEmptyNote());
        return;
    }

    if (analyzer == nullptr || ! analyzer->isDone())
        return;

    auto* pitchMarks = analyzer->getPitchMarks();
    AnalysisFrame* frames = nullptr;
    analyzer->getFrames (&frames);
    MelodyNote* analysed = nullptr;
    const int n = analyzer->getNotes (&analysed);

    const int numMarks = pitchMarks != nullptr ? pitchMarks->getNumMarks() : 0;
    auto add = [&] (float pitch, float level, int start, int end, int first, int stop, int validEnd)
    {
        const MelodyNote record { pitch, level, end - start, start, end, first, stop };
        appendNote (new CtvrJPitchControllerObject (this, &record, validEnd, pitchMarks, frames, sampleRate));
    };

    if (n >= 1)
    {
        const auto& first = analysed[0];
        const int firstFrame0 = pitchMarks->findNearest (0, first.startPosition);
        add (first.pitch, 0.0f, 0, first.startPosition, 0, firstFrame0, 0);

        for (int i = 0; i < n; ++i)
        {
            const auto& note = analysed[i];
            const int firstFrame = pitchMarks->findNearest (0, note.startPosition);
            const bool last = i == n - 1;
            const int end = last ? originalFileLength : analysed[i + 1].startPosition;
            const int stop = last ? numMarks - 1 : pitchMarks->findNearest (0, analysed[i + 1].startPosition);
            add (note.pitch, note.meanLevel, note.startPosition, end, firstFrame, stop, note.endPosition);
        }
    }
    else
    {
        add (60.0f, 1.0f, 0, originalFileLength, 0, numMarks - 1, 0);
    }

    relinkNeighbours();
    numOfPitches = notes.size();
    keyIdx = analyzer->estimateKey (0);
    originalTuningFreq = targetTuningFreq = analyzer->getReferenceFrequency();
    updateTuningOffsets();
}

CPitchMarksIf* CtvrJPositionablePSOLASource::getPitchMarks() const
{
    return analysis != nullptr ? analysis->getPitchMarks() : nullptr;
}

const AnalysisFrame* CtvrJPositionablePSOLASource::getFrames() const
{
    return analysis != nullptr ? analysis->getFrames() : nullptr;
}

// ---- the list ------------------------------------------------------------------------------

int CtvrJPositionablePSOLASource::getNumNotes() const { return notes.size(); }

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

    note->removeListener (this);
    note->addListener (this);

    const juce::ScopedLock sl (lock);
    notes.add (note);
    relinkNeighbours();
}

void CtvrJPositionablePSOLASource::clearNotes()
{
    const juce::ScopedLock sl (lock);
    notes.clear();
    currentNote = -1;
    lastQueriedNote = 0;
}

void CtvrJPositionablePSOLASource::removeNote (CtvrJPitchControllerObject* note)
{
    const juce::ScopedLock sl (lock);
    const int index = notes.indexOf (note);
    if (index < 0)
        return;

    notes.remove (index);
    relinkNeighbours();
}

CtvrJPitchControllerObject* CtvrJPositionablePSOLASource::makeEmptyNote()
{
    return new CtvrJPitchControllerObject (this, nullptr, 0, getPitchMarks(), getFrames(), sampleRate);
}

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
    const int index = notes.indexOf (n);
    auto* marks = getPitchMarks();
    if (index < 0 || marks == nullptr)
        return 0;

    const double x = offsetSeconds * (double) n->sampleRate * inverseStretchFactor;
    const int d = marks->findNearest (n->iStartIdx, (std::int32_t) (x * n->fCurInvStretchFactor + n->iOrigStartSamplePos));

    // Each part keeps at least one pitch mark.
    if (d < 0 || d - n->iStartIdx < 1 || n->iStopIdx - d < 1)
        return 0;

    std::unique_ptr<CtvrJPitchControllerObject> a (makeEmptyNote()), b (makeEmptyNote());
    copyNoteSettings (*a, *n);
    copyNoteSettings (*b, *n);
    const int pos = marks->getPosition (d);

    a->iStopIdx = d;
    if (analysis != nullptr)
        if (const float pitch = analysis->getPitchOfFrameRange (a->iStartIdx, d); pitch > 0.0f)
            a->fOrigPitch = pitch;
    a->iOrigEndSamplePos = pos;
    a->iOrigValidNoteEnd = juce::jmax (a->iOrigStartSamplePos, juce::jmin (pos, n->iOrigValidNoteEnd));
    a->iOrigLength = pos - a->iOrigStartSamplePos;
    a->fCurPitch = a->fCurrentPitchOffset + a->fOrigPitch;
    // A stored factor of 0 must not make the length undefined: such a part gets no length (silent).
    const double scaled = a->iOrigLength / (double) a->fCurInvStretchFactor;
    a->iCurLength = std::isfinite (scaled) ? (int) juce::jlimit (-2147483647.0, 2147483647.0, scaled) : 0;
    a->iCurEndSamplePos = a->iCurStartSamplePos + a->iCurLength;
    if (a->iCurEndSamplePos < a->iCurValidNoteStart)
        a->iCurValidNoteStart = juce::jmax (a->iCurStartSamplePos, juce::jmin (a->iCurEndSamplePos, n->iCurValidNoteStart));

    b->iStartIdx = d;
    if (analysis != nullptr)
        if (const float pitch = analysis->getPitchOfFrameRange (d, b->iStopIdx); pitch > 0.0f)
            b->fOrigPitch = pitch;
    b->iOrigStartSamplePos = pos + 1;
    b->iOrigValidNoteEnd = juce::jmax (b->iOrigStartSamplePos, juce::jmin (b->iOrigEndSamplePos, n->iOrigValidNoteEnd));
    b->iOrigLength = b->iOrigEndSamplePos - b->iOrigStartSamplePos;
    b->fCurPitch = b->fCurrentPitchOffset + b->fOrigPitch;
    b->iCurStartSamplePos = a->iCurEndSamplePos + 1;
    b->iCurLength = b->iCurEndSamplePos - b->iCurStartSamplePos;
    if (b->iCurValidNoteStart < b->iCurStartSamplePos)
        b->iCurValidNoteStart = juce::jmax (b->iCurStartSamplePos, juce::jmin (b->iCurEndSamplePos, n->iCurValidNoteStart));

    a->analyseShape();
    b->analyseShape();
    a->fVibFreq = b->fVibFreq = n->fVibFreq;
    a->fVibAmpStart = n->fVibAmpStart;
    const double duration = n->getDuration();
    const float depthAtSplit = duration > 0.0 ? (float) (n->fVibAmpStart + (n->fVibAmpEnd - n->fVibAmpStart) * offsetSeconds / duration)
                                              : n->fVibAmpStart;
    a->fVibAmpEnd = b->fVibAmpStart = depthAtSplit;
    b->fVibAmpEnd = n->fVibAmpEnd;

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
    notes.remove (index);
    notes.insert (index, second.release());
    notes.insert (index, first.release());
    numOfPitches = notes.size();
    relinkNeighbours();
}

void CtvrJPositionablePSOLASource::joinNotes (CtvrJPitchControllerObject* first, CtvrJPitchControllerObject* second)
{
    const int ia = notes.indexOf (first);
    const int ib = notes.indexOf (second);
    if (ia < 0 || ib < 0 || std::abs (ia - ib) != 1)
        return;

    const int index = juce::jmin (ia, ib);
    auto* f = notes.getUnchecked (index);
    auto* g = notes.getUnchecked (index + 1);

    std::unique_ptr<CtvrJPitchControllerObject> j (makeEmptyNote());
    copyNoteSettings (*j, *f);
    j->iStopIdx = g->iStopIdx;
    j->iOrigEndSamplePos = g->iOrigEndSamplePos;
    j->iCurEndSamplePos = g->iCurEndSamplePos;
    j->iOrigValidNoteEnd = juce::jmax (f->iOrigValidNoteEnd, g->iOrigValidNoteEnd);
    j->iCurValidNoteStart = juce::jmax (f->iCurValidNoteStart, g->iCurValidNoteStart);
    j->iOrigLength = j->iOrigEndSamplePos - j->iOrigStartSamplePos;
    j->iCurLength = j->iCurEndSamplePos - j->iCurStartSamplePos;
    if (j->iCurLength > 0)
        j->fCurInvStretchFactor = (float) j->iOrigLength / (float) j->iCurLength;
    if (analysis != nullptr)
        if (const float pitch = analysis->getPitchOfFrameRange (j->iStartIdx, j->iStopIdx); pitch > 0.0f)
            j->fOrigPitch = pitch;
    j->fCurrentPitchOffset = 0.0f;
    j->fCurPitch = j->fOrigPitch;
    j->fDrift = 0.5f * (f->fDrift + g->fDrift);
    j->estimateVibratoPeriod();
    j->fVibFreq = 0.5f * (f->fVibFreq + g->fVibFreq);
    j->fVibAmpEnd = g->fVibAmpEnd;
    j->fPitchSmoothOutTime = g->fPitchSmoothOutTime;
    j->fVolumeFadeOutTime = g->fVolumeFadeOutTime;
    j->fRampOut = g->fRampOut;

    const juce::ScopedLock sl (lock);
    notes.remove (index + 1);
    notes.remove (index);
    notes.insert (index, j.release());
    numOfPitches = notes.size();
    relinkNeighbours();
}

// ---- neighbour rules -----------------------------------------------------------------------

void CtvrJPositionablePSOLASource::handleMessage (const juce::String& name, void* source, float value, int number)
{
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
    for (auto* note : notes)
        if (note->getStartTime() < seconds && seconds < note->getEndTime())
            return note;
    return nullptr;
}

int CtvrJPositionablePSOLASource::findPitchObjectAt (int startIndex, double seconds)
{
    const double p = seconds * sampleRate - playbackOffset * (double) stretchFactor;
    for (int i = juce::jmax (startIndex, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->containsTime (p))
            return i;
    return -1;
}

int CtvrJPositionablePSOLASource::findPitchObjectNotBefore (int startIndex, double seconds)
{
    const double p = seconds * sampleRate - playbackOffset * (double) stretchFactor;
    for (int i = juce::jmax (startIndex, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->endsNotBefore (p))
            return i;
    return -1;
}

int CtvrJPositionablePSOLASource::findContaining (int from, double position)
{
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
    const int i = findContaining (lastQueriedNote, p);
    if (i < 0)
        return -1.0f;
    lastQueriedNote = i;
    return notes.getUnchecked (i)->getPitchAt (p, -1);
}

float CtvrJPositionablePSOLASource::getLevelAtTime (double seconds)
{
    const double p = seconds * sampleRate;
    const int i = findContaining (lastQueriedNote, p);
    if (i < 0)
        return 0.0f;
    lastQueriedNote = i;
    return notes.getUnchecked (i)->getLevelAt (p);
}

int CtvrJPositionablePSOLASource::findNoteFrom (int startIndex, double position)
{
    for (int i = juce::jmax (startIndex, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->updatePlayPosition (position))
            return i;
    return -1;
}


// ---- settings ------------------------------------------------------------------------------

void CtvrJPositionablePSOLASource::setGlobalFormantShift (float semitones) noexcept
{
    globalFormantShift = std::pow (2.0f, semitones / 12.0f);
}

void CtvrJPositionablePSOLASource::setPitchBend (float semitones) noexcept
{
    pitchBendFactor = 1.0f / std::pow (2.0f, semitones / 12.0f);
}

void CtvrJPositionablePSOLASource::setTargetTuningFreq (float hz)
{
    targetTuningFreq = hz;
    updateTuningOffsets();
}

void CtvrJPositionablePSOLASource::setOriginalTuningFreq (float hz)
{
    originalTuningFreq = hz;
    updateTuningOffsets();
}

void CtvrJPositionablePSOLASource::setTuningCompensation (bool enabled)
{
    enableTuningPrefCompensation = enabled ? 1 : 0;
    updateTuningOffsets();
}

void CtvrJPositionablePSOLASource::updateTuningOffsets()
{
    if (enableTuningPrefCompensation != 0)
    {
        const float original = originalTuningFreq;
        fDisplayPitchOffset = 12.0f * std::log2 (440.0f / original);
        fTuningPitchOffset = 12.0f * std::log2 (targetTuningFreq / original);
    }
    else
    {
        fDisplayPitchOffset = 0.0f;
        fTuningPitchOffset = 0.0f;
    }
}

// ---- rendering -----------------------------------------------------------------------------

void CtvrJPositionablePSOLASource::prepareToPlay (int blockSize, double rate)
{
    if (ring != nullptr)
        ring->prepareToPlay (blockSize, rate);

    const juce::ScopedLock sl (lock);
    preparedBlockSize = juce::jmax (1, blockSize);
    preparedRate = rate;

    if (ring == nullptr)
        return;

    // Each grain is read whole from the ring: both its halves together stay below what it serves.
    maxHop = juce::jmax (1, ring->getMaxWholeRequest() / 2);
    grainBuffer.setSize (2, juce::jmax (minBufferSamples, 2 * preparedBlockSize, 2 * maxHop + 2));
    accumulator.setSize (2, juce::jmax (minBufferSamples, 8 * preparedBlockSize, preparedBlockSize + 2 * maxHop + 2));
    accumulator.clear();
    grainBuffer.clear();
    runFactor = 1.0f;
    outputFill = hop = nextHop = 0;
    // Nothing was rendered since: the next reposition starts playback, it does not scrub.
    previousPlayPosition = playPosition;

    for (auto* note : notes)
        note->setNoteSampleRate (sampleRate);
}

void CtvrJPositionablePSOLASource::releaseResources() {}

juce::int64 CtvrJPositionablePSOLASource::getNextReadPosition() const { return playPosition; }

void CtvrJPositionablePSOLASource::sendNoteOff (int number, double seconds)
{
    sendMidiMessage (juce::MidiMessage::noteOff (1, juce::jlimit (0, 127, number), (juce::uint8) 0), seconds, this);
}

namespace
{
int midiNumber (float pitch)
{
    return std::isfinite (pitch) ? (int) juce::jlimit (0.0f, 127.0f, std::nearbyint (pitch)) : 0;
}
} // namespace

void CtvrJPositionablePSOLASource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock sl (lock);
    const int total = info.numSamples;

    if (total > 0 && notes.size() > 0 && currentNote < notes.size() && accumulator.getNumSamples() > 0)
    {
        // A block longer than the one prepared for goes in pieces the accumulator holds.
        for (int done = 0; done < total;)
        {
            const int n = juce::jmin (total - done, preparedBlockSize);
            const float s = stretchFactor;
            // Hours away from the voice this is far outside it, not a wrapped 32-bit number.
            const int c = (int) juce::jlimit (-2147483647.0, 2147483647.0, (double) playPosition - ((double) playbackOffset + headCut) * s);
            const int used = getUsedLength();
            const int channels = juce::jmin (2, info.buffer->getNumChannels());
            const int start = info.startSample + done;

            if ((juce::int64) c + n >= 0 && c < used)
            {
                if (renderNotes (n) != 0)
                    outputFill = n;

                for (int ch = 0; ch < channels; ++ch)
                    info.buffer->copyFrom (ch, start, accumulator, ch, 0, n);

                shiftAccumulator (n);

                for (int ch = 0; ch < channels; ++ch)
                {
                    if (c < 0 && headCut > 0)
                        info.buffer->applyGainRamp (ch, start, n + c, 0.0f, 1.0f);

                    if ((juce::int64) c + n > used && tailCut > 0)
                    {
                        const int fading = used - c;
                        info.buffer->applyGainRamp (ch, start, fading, 1.0f, 0.0f);
                        info.buffer->clear (ch, start + fading, n - fading);
                    }
                }
            }
            else
            {
                // Leaving the voice ends its note whatever SendMIDI says.
                if (currentNote >= 0 && currentNote < notes.size())
                {
                    sendNoteOff (midiNumber (notes.getUnchecked (currentNote)->getTargetMidiPitch()),
                                 (double) playPosition / sampleRate);
                    currentNote = -1;
                }

                for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
                    info.buffer->clear (ch, start, n);
            }

            previousPlayPosition = playPosition;
            playPosition += n;
            done += n;
        }
    }

    if (++blocksSinceReposition > 2)
        runFactor = 1.0f;
}

int CtvrJPositionablePSOLASource::renderNotes (int n)
{
    if (noteInternalPosition < 0.0)
    {
        accumulator.clear();
        return 0;
    }

    if (outputFill > n)
        return 0;

    auto* const marks = getPitchMarks();
    const int numMarks = marks != nullptr ? marks->getNumMarks() : 0;
    const float s = stretchFactor;
    const float bend = pitchBendFactor;
    int t = samplesFrom ((float) ((double) playPosition - timelineOrigin() + (double) (outputFill + hop) * runFactor));

    for (;;)
    {
        const int previousNote = currentNote;
        currentNote = findNoteFrom (currentNote, t);
        if (currentNote < 0 || currentNote >= notes.size())
            break;

        auto* note = notes.getUnchecked (currentNote);
        currentMark = note->updatePlayIndex();
        if (currentMark < 0 || currentMark >= numMarks)
            break;

        noteInternalPosition = note->getInternalPlayPos();
        notePitchFactor = note->getPitchFactor();
        noteStretchFactor = note->getInvStretchFactor();
        noteFormantFactor = note->getFormantFactor();
        noteEnabled = note->isEnabled();

        if (currentNote != previousNote && sendMidi != 0 && runFactor == 1.0f)
        {
            if (soundingMidiNote >= 0)
            {
                sendNoteOff (soundingMidiNote, (double) (playPosition + outputFill) / sampleRate);
                soundingMidiNote = -1;
            }

            soundingMidiNote = midiNumber (note->getTargetMidiPitch());
            const float velocity = juce::jlimit (0.0f, 1.0f, note->fCurVolume * note->fOrigVelocity);
            sendMidiMessage (juce::MidiMessage::noteOn (1, soundingMidiNote, velocity),
                             (double) (playPosition + 1 + outputFill) / sampleRate, this);
        }

        const float formant = globalFormantShift * noteFormantFactor;
        formantLimit = formant > 1.0f ? 1.0f / formant : 1.0f;
        noteGain = note->getGain();

        const int distance = marks->getDistanceToNext (currentMark);
        if (distance < 0)
            return -1;

        const int markPosition = marks->getPosition (currentMark);

        // The synthesis period: at least a sample (0 would never advance), at most half of what
        // the ring serves in one read.
        const double period = std::floor ((double) distance * bend * notePitchFactor + 0.5);
        const int wanted = std::isfinite (period) ? (int) juce::jlimit (-1.0e9, 1.0e9, period) : maxHop + 1;
        nextHop = juce::jlimit (1, maxHop, wanted);
        if (nextHop != wanted)
            ++clampedHops;

        const int length = hop + nextHop;
        grainBuffer.clear (0, length + 1);
        ring->read (grainBuffer, 0, length, (juce::int64) markPosition - hop);

        overlapAdd();

        outputFill += hop;
        hop = nextHop;
        t = samplesFrom ((float) ((double) t + (double) nextHop * runFactor));

        note->advanceInternalPlayPos ((double) distance * bend * runFactor * (1.0 / s) * notePitchFactor * noteStretchFactor);

        if (outputFill > n)
            return 0;
    }

    if (sendMidi != 0)
    {
        const double when = (double) (playPosition + outputFill) / sampleRate;
        if (soundingMidiNote >= 0)
        {
            sendNoteOff (soundingMidiNote, when);
            soundingMidiNote = -1;
        }
        else
        {
            sendMidiMessage (juce::MidiMessage::allNotesOff (1), when, this);
        }
    }

    return -1;
}

void CtvrJPositionablePSOLASource::getHalfWindows (int h, int next, float pitchFactor, float bend, float formant,
                                                   int& left, int& right)
{
    const float e = pitchFactor * bend * formant;
    const float limit = formant > 1.0f ? 1.0f / formant : 1.0f;
    auto half = [&] (int period)
    {
        const float byPitch = e > 0.0f ? 1.5f * (float) period / e + 0.5f : (float) period;
        return (int) juce::jmin (limit * (float) period, byPitch);
    };
    left = half (h);
    right = half (next);
}

void CtvrJPositionablePSOLASource::overlapAdd()
{
    const float formant = globalFormantShift * noteFormantFactor;
    int left = 0, right = 0;
    getHalfWindows (hop, nextHop, notePitchFactor, pitchBendFactor, formant, left, right);

    const float stepLeft = left > 1 ? 32767.0f / (float) (left - 1) : 32768.0f;
    const float stepRight = right > 1 ? 32767.0f / (float) (right - 1) : 32768.0f;
    auto index = [] (int j, float step) { return juce::jmin (fadeTableSize - 1, (int) ((double) ((float) j * step) + 0.5)); };
    const float* table = fadeTable.data();
    const double f = formant;
    const int centre = hop + outputFill;

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* grain = grainBuffer.getReadPointer (ch);
        float* out = accumulator.getWritePointer (ch);
        auto sample = [grain] (double u)
        {
            const int i = (int) u;
            const float frac = (float) (u - i);
            return grain[i] * (1.0f - frac) + grain[i + 1] * frac;
        };

        double u = (double) hop - (double) left * f;
        for (int j = 0; j < left; ++j, u += f)
            out[centre - left + j] += sample (u) * table[index (j, stepLeft)] * noteGain;

        u = hop;
        for (int k = 0; k < right; ++k, u += f)
            out[centre + k] = (1.0f - table[index (k, stepRight)]) * noteGain * sample (u);

        if (! noteEnabled)
            juce::FloatVectorOperations::clear (out + centre - left, left + right);
    }
}

void CtvrJPositionablePSOLASource::shiftAccumulator (int n)
{
    // Below 0 the next grain would be written before the accumulator's start.
    outputFill = juce::jmax (0, outputFill - n);
    const int keep = outputFill + hop;

    for (int ch = 0; ch < accumulator.getNumChannels(); ++ch)
    {
        float* data = accumulator.getWritePointer (ch);
        std::memmove (data, data + n, sizeof (float) * (size_t) keep);
        juce::FloatVectorOperations::clear (data + keep, n);
    }
}

void CtvrJPositionablePSOLASource::setNextReadPosition (juce::int64 p)
{
    const juce::ScopedLock sl (lock);

    if (playPosition != previousPlayPosition)
    {
        runFactor = 0.0f;
        if (blocksSinceReposition > 2)
        {
            // A real jump; scrubbing repositions every block and keeps the frozen grain.
            runFactor = 1.0f;
            outputFill = hop = nextHop = 0;
        }
        currentNote = -2;
    }

    if (p != playPosition && hop == 0 && nextHop == 0)
    {
        accumulator.clear();
        grainBuffer.clear();
    }

    if (getPitchMarks() != nullptr)
    {
        for (auto* note : notes)
            note->resetActive();

        const double x = (double) p - timelineOrigin();
        currentNote = notes.isEmpty() ? -1 : findNoteFrom (0, (int) (x + (double) (hop + outputFill) * runFactor));

        if (currentNote >= 0 && x + outputFill + hop > headCut)
            notes.getUnchecked (currentNote)->updatePlayIndex();
    }

    playPosition = previousPlayPosition = p;
    blocksSinceReposition = 0;
}

void CtvrJPositionablePSOLASource::setPlaybackOffset (double seconds)
{
    CtvrJMovableStretchableAudioFormatReaderSource::setPlaybackOffset (seconds);
    // The notes sit elsewhere on the timeline now: find them again.
    setNextReadPosition (playPosition);
}

void CtvrJPositionablePSOLASource::setStretchFactor (float factor)
{
    const juce::ScopedLock sl (lock);

    if (getPitchMarks() != nullptr)
    {
        if (currentNote >= 0 && currentNote < notes.size())
            notes.getUnchecked (currentNote)->resetActive();
        currentNote = -1;
    }

    CtvrJMovableStretchableAudioFormatReaderSource::setStretchFactor (factor);
}

void CtvrJPositionablePSOLASource::setProvider (CtvrJAudioFormatReaderProviderBase* newProvider)
{
    auto* newReader = newProvider != nullptr ? newProvider->getReader() : nullptr;

    // The new ring is built and filled before the audio thread can see it: a grain must never
    // read from a ring that was not prepared.
    std::unique_ptr<SharedBufferingAudioReader> newRing;
    if (newReader != nullptr)
    {
        newRing = makeRing (newReader);
        if (preparedRate > 0.0)
            newRing->prepareToPlay (preparedBlockSize, preparedRate);
    }

    {
        const juce::ScopedLock sl (lock);
        CtvrJMovableStretchableAudioFormatReaderSource::setProvider (newProvider);
        std::swap (ring, newRing);

        // The analysis' file keeps reading through the reader the old provider owned.
        if (audioFile != nullptr)
            audioFile->setReader (reader);
    }

    newRing.reset();
}

// ---- edits ---------------------------------------------------------------------------------

void CtvrJPositionablePSOLASource::removeNotesFrom (int first, int count)
{
    const juce::ScopedLock sl (lock);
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
    if (! (externalBPM > 0.0f))
        return;

    // The notes move under the renderer's feet otherwise.
    const juce::ScopedLock sl (lock);
    const double g = (double) globalTimeQuantizeUnit * 60.0 / (double) externalBPM;
    numOfPitches = notes.size();
    globalTimeVariation = v;

    const double audibleStart = getHeadCut() + getPlaybackOffset();
    const double random = randomOffset;

    for (int i = 0; i < notes.size(); ++i)
    {
        auto* note = notes.getUnchecked (i);
        const double base = note->getStartTime() - note->getTimeVariationOffset();
        if (base <= audibleStart)
            continue;

        double a = note->getDuration();
        if (i > 0)
            a = juce::jmin (notes.getUnchecked (i - 1)->getDuration(), a);
        if (a < 0.0)
            continue;

        // A triangle over two grid steps: 1 on even steps, -1 on odd ones.
        const float w = std::fmod ((float) ((base + random) / g), 2.0f);
        const float tri = 2.0f * std::abs (w - 1.0f) - 1.0f;
        const float offset = (float) (0.25 * std::abs (v) * (tri + v) * a);
        note->setTimeVariationOffset (offset);
        note->setBoundsSecondsSticky (juce::jmax (base + offset, audibleStart), note->getEndTime(), true);
    }
}

void CtvrJPositionablePSOLASource::setHeadCut (double seconds)
{
    {
        const juce::ScopedLock sl (lock);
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
        const double t = getPlaybackOffset() + seconds;
        if (auto* note = getNoteAtTime (t))
        {
            const int j = notes.indexOf (note);
            // A refused split (the cut within a mark of the note's edges) keeps the note whole.
            splitNote (note, (float) (t - note->getStartTime()));
            removeNotesFrom (0, j);
        }
    }

    setHeadCut (seconds);
}

void CtvrJPositionablePSOLASource::setTailCut (double seconds, bool trimNotes)
{
    if (trimNotes)
    {
        const juce::ScopedLock sl (lock);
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

    setTailCut (seconds);
}

// ---- copies and the voice element ---------------------------------------------------------

CtvrJPositionablePSOLASource* CtvrJPositionablePSOLASource::makeCopyOver (CtvrJAudioFormatReaderProviderBase* clone)
{
    return new CtvrJPositionablePSOLASource (clone, true, true, false);
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionablePSOLASource::restoreCopy (CtvrJPositionablePSOLASource* copy,
                                                                                             const juce::XmlElement& xml)
{
    if (copy == nullptr)
        return nullptr;

    // The copy varies its timing differently from the original.
    const double ownRandomOffset = copy->getRandomOffset();
    copy->restoreFromXml (&xml, 1);
    copy->setRandomOffset (ownRandomOffset);
    return copy;
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionablePSOLASource::createCopy()
{
    auto* clone = provider != nullptr ? provider->clone() : nullptr;
    if (clone == nullptr)
        return nullptr;

    std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 1));
    return restoreCopy (makeCopyOver (clone), *xml);
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionablePSOLASource::createCopyOfNotes (const juce::Array<int>& indices)
{
    auto* clone = provider != nullptr ? provider->clone() : nullptr;
    if (clone == nullptr)
        return nullptr;

    std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 0));
    juce::Array<int> sorted (indices);
    sorted.sort();

    int k = 0;
    {
        const juce::ScopedLock sl (lock);
        for (const int index : sorted)
            if (index >= 0 && index < notes.size())
                xml->addChildElement (notes.getUnchecked (index)->createXml ("Pitch_" + juce::String (k++), 1));
    }
    xml->setAttribute ("NumOfPitches", k);

    return restoreCopy (makeCopyOver (clone), *xml);
}

CtvrJPitchControllerObject* CtvrJPositionablePSOLASource::addNoteFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    auto* note = makeEmptyNote();
    note->restoreFromXml (element, 1);
    note->removeListener (this);
    note->addListener (this);

    const juce::ScopedLock sl (lock);
    const double start = note->getStartTime();
    int index = 0;
    while (index < notes.size() && notes.getUnchecked (index)->getStartTime() <= start)
        ++index;

    notes.insert (index, note);
    numOfPitches = notes.size();
    relinkNeighbours();
    return note;
}

juce::XmlElement* CtvrJPositionablePSOLASource::createXml (const juce::String& tagName, int withNotes)
{
    auto* xml = CtvrJMovableStretchableAudioFormatReaderSource::createXml (tagName, withNotes);
    xml->setAttribute ("GlobalDrift", (double) globalDrift);
    xml->setAttribute ("GlobalTune", (double) globalTune);
    xml->setAttribute ("RandomOffset", (double) randomOffset);
    xml->setAttribute ("GlobalTimeVariation", (double) globalTimeVariation);
    xml->setAttribute ("GlobalTimeQuantize", (double) globalTimeQuantize);
    xml->setAttribute ("GlobalTimeQuantizeUnit", (double) globalTimeQuantizeUnit);
    xml->setAttribute ("GlobalFormantShift", (double) globalFormantShift);
    xml->setAttribute ("GlobalTransitionFactor", (double) globalTransitionFactor);
    xml->setAttribute ("AllowResizingOfObject", allowResizingOfObject != 0 ? 1 : 0);
    xml->setAttribute ("SendMIDI", sendMidi != 0 ? 1 : 0);
    xml->setAttribute ("KeyIdx", (int) keyIdx);
    xml->setAttribute ("OriginalTuningFreq", (double) originalTuningFreq);
    xml->setAttribute ("TargetTuningFreq", (double) targetTuningFreq);
    xml->setAttribute ("EnableTuningPrefCompensation", enableTuningPrefCompensation != 0 ? 1 : 0);

    if (withNotes != 0)
    {
        const juce::ScopedLock sl (lock);
        numOfPitches = notes.size();
        xml->setAttribute ("NumOfPitches", numOfPitches);
        for (int i = 0; i < notes.size(); ++i)
            xml->addChildElement (notes.getUnchecked (i)->createXml ("Pitch_" + juce::String (i), 1));
    }

    return xml;
}

int CtvrJPositionablePSOLASource::restoreFromXml (const juce::XmlElement* element, int withNotes)
{
    if (element == nullptr)
        return 0;

    const juce::ScopedLock sl (lock);

    // A number that is not finite (the framework reads "nan" and "inf") takes the default: it
    // would reach the synthesis and the note positions, and could not be saved back as read.
    auto readFloat = [element] (const char* name, auto& field, double fallback) {
        const auto value = (float) element->getDoubleAttribute (name, fallback);
        field = std::isfinite (value) ? value : (float) fallback;
    };
    auto readFlag = [element] (const char* name, std::atomic<int>& field)
    { field = element->getIntAttribute (name, field) != 0 ? 1 : 0; };

    readFloat ("GlobalDrift", globalDrift, 1.0);
    readFloat ("GlobalTune", globalTune, 0.0);
    // Not the voice's own random draw: the same document must restore to the same notes.
    const double offset = readExactDouble (*element, "RandomOffset", randomOffset);
    randomOffset = std::isfinite (offset) ? offset : 0.0;
    readFloat ("GlobalTimeVariation", globalTimeVariation, globalTimeVariation);
    readFloat ("GlobalTimeQuantize", globalTimeQuantize, globalTimeQuantize);
    readFloat ("GlobalTimeQuantizeUnit", globalTimeQuantizeUnit, globalTimeQuantizeUnit);
    readFloat ("GlobalFormantShift", globalFormantShift, globalFormantShift);
    readFloat ("GlobalTransitionFactor", globalTransitionFactor, globalTransitionFactor);
    allowResizingOfObject = element->getIntAttribute ("AllowResizingOfObject", allowResizingOfObject) != 0 ? 1 : 0;
    readFlag ("SendMIDI", sendMidi);
    keyIdx = element->getIntAttribute ("KeyIdx", keyIdx);
    // Read as they stand: the display and tuning offsets derived from them stay as they are.
    readFloat ("OriginalTuningFreq", originalTuningFreq, originalTuningFreq);
    readFloat ("TargetTuningFreq", targetTuningFreq, targetTuningFreq);
    readFlag ("EnableTuningPrefCompensation", enableTuningPrefCompensation);

    if (withNotes != 0)
    {
        const int stored = juce::jmax (0, element->getIntAttribute ("NumOfPitches", 0));
        const auto children = indexedChildren (*element, "Pitch_", stored);
        const int count = (int) children.size();
        // No stored notes: they come from the analysis, whether it ran now or came from the
        // cache (which builds none by itself while restoring).
        const bool fromAnalysis = count == 0 && analyzer != nullptr && analyzer->isDone();

        if (count != notes.size() || fromAnalysis)
        {
            // Notes rebuilt from the analysis must not overwrite what the element just set.
            const int key = keyIdx;
            const float original = originalTuningFreq, target = targetTuningFreq;
            const float display = fDisplayPitchOffset, tuning = fTuningPitchOffset;
            clearNotes();
            createNotesFromAnalysis (count);
            keyIdx = key;
            originalTuningFreq = original;
            targetTuningFreq = target;
            fDisplayPitchOffset = display;
            fTuningPitchOffset = tuning;
        }

        for (int i = 0; i < juce::jmin (count, notes.size()); ++i)
            if (children[(size_t) i] != nullptr)
                notes.getUnchecked (i)->restoreFromXml (children[(size_t) i], 1);

        relinkNeighbours();
        numOfPitches = notes.size();
        currentNote = -1;
    }

    return CtvrJMovableStretchableAudioFormatReaderSource::restoreFromXml (element, withNotes);
}
