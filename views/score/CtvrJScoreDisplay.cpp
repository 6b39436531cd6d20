/*
 * Draws a grand-staff score over the piano-roll canvas and makes score note objects for it. A
 * paint fills the background, then drawKeyRows draws the staff lines across the clip, the ledger
 * lines of each visible note outside the staves, and one key signature per region that
 * collectSignatureRegions builds from the voices and their harmony controllers. The staff rows
 * follow the transposition member. collectSignatureRegions stores the last key it reads in
 * currentKey, and getLedgerLinePositions reads it. drawLedgerLines stops while the display is
 * rebuilding, and updateTrackObjects clears that state after every note object is bound again.
 */
#include "views/score/CtvrJScoreDisplay.h"

#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "resources/LoadTimeLocks.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/score/CtvrJScoreDisplayObject.h"
#include "views/score/ScoreNotation.h"

#include <algorithm>
#include <cmath>

using namespace scorenotation;

namespace
{
// Pitches of the accidental slots of a signature, indexed from 0 to 5 by getAccidentalBox and
// shifted there by the transposition.
const int sharpTreble[] = { 77, 72, 79, 74, 69, 76 };
const int sharpBass[] = { 53, 48, 55, 50, 45, 52 };
const int flatTreble[] = { 71, 76, 69, 74, 67, 72 };
const int flatBass[] = { 47, 52, 45, 50, 43, 48 };

// Folds the circle-of-fifths step into a count from 0 to 6: a step of 9 gives 3, and a step of 6
// stays 6.
int accidentalCount (int key)
{
    const int q = circleOfFifths (key);
    return q <= 6 ? q : 12 - q;
}

// Start of the voice on the timeline plus its playback offset.
double audibleStart (CtvrJPositionablePSOLASource& voice)
{
    return voice.getRegionStart() + voice.getPlaybackOffset();
}
} // namespace

CtvrJScoreDisplay::CtvrJScoreDisplay (juce::UndoManager* undo, CtvrJMixerManager* manager)
    : CtvrJPitchDisplay (undo, manager), notationTypeface (createNotationTypeface())
{
    // The override below ignores its argument, so the pitch curve stays hidden for the life of the
    // display.
    setPitchCurveVisible (false);
}

CtvrJScoreDisplay::~CtvrJScoreDisplay() = default;

void CtvrJScoreDisplay::setTransposition (int semitones)
{
    transposition = semitones;
    repaint();
}

void CtvrJScoreDisplay::setRowHeightLimits (float minimum, float maximum)
{
    minRowHeight = minimum;
    maxRowHeight = maximum;
    // The current height is applied again only when it lies outside the new limits.
    if (rowHeight < minimum || rowHeight > maximum)
        setRowHeight (rowHeight, -1.0f);
}

juce::Font CtvrJScoreDisplay::getNotationFont (float height) const
{
    return juce::Font (notationTypeface).withHeight (height);
}

void CtvrJScoreDisplay::setPitchCurveVisible (bool)
{
    // The score has no place for the pitch curve.
    CtvrJPitchDisplay::setPitchCurveVisible (false);
}

//==============================================================================
CtvrJPitchDisplayObject* CtvrJScoreDisplay::makeNoteObject (CtvrJPositionablePSOLASource& voice, int trackIndex, int noteIndex)
{
    // The object is bound to the note at the same index in the voice and reports to this display
    // as a listener.
    auto* object = new CtvrJScoreDisplayObject (this, trackIndex, noteIndex);
    object->setModel (voice.getPitchObject (noteIndex), noteIndex);
    object->addListener (this);
    return object;
}

bool CtvrJScoreDisplay::updateTrackObjects (DisplayTrack& track, int trackIndex)
{
    // The rebuild and the end of the rebuilding state happen under the same lock, so a paint sees
    // either the old set of objects or the new one.
    const juce::ScopedLock sl (lock);
    const bool changed = CtvrJPitchDisplay::updateTrackObjects (track, trackIndex);
    // Every object is bound to a live note again: the ledger lines may read them.
    setRebuilding (false);
    return changed;
}

//==============================================================================
int CtvrJScoreDisplay::visibleLeft() const
{
    // A display scrolled left has a negative x. For x = -300 the first visible column is 300, and
    // for x >= 0 it is 0.
    return juce::jmax (0, -getX());
}

void CtvrJScoreDisplay::paint (juce::Graphics& g)
{
    if (auto* looks = findViewLooks (this))
        looks->fillDisplayBackground (g);
    drawKeyRows (g);

    // The grid is drawn only between the rows of the pitches t+77 and t+43, the pitches that bound
    // the staff ranges in drawStaffLines.
    const float rh = rowHeight;
    const float t = (float) transposition;
    const float top = (128.0f - staffPosition (t + 77.0f, false) - 6.0f / 7.0f) * rh;
    const float bottom = (128.0f - staffPosition (t + 43.0f, false) - 6.0f / 7.0f) * rh;
    drawGrid (g, true, top, bottom);
}

void CtvrJScoreDisplay::drawKeyRows (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    drawStaffLines (g, clip);
    drawLedgerLines (g, clip);

    // The regions come sorted by start. Among regions with equal starts, only the first is drawn,
    // and the stable sort keeps track order for them.
    auto regions = collectSignatureRegions();
    bool anyDrawn = false;
    float lastStart = 0.0f;
    int lastKey = -1;
    for (auto& r : regions)
    {
        // A region with the same start as the last drawn one, or with no width, is skipped.
        if ((anyDrawn && r.startX == lastStart) || ! (r.endX > r.startX))
            continue;
        // A region that keeps the key shows only its boundaries.
        drawKeySignature (g, { r.startX, r.endX, anyDrawn && r.key == lastKey ? -1 : r.key });
        anyDrawn = true;
        lastStart = r.startX;
        lastKey = r.key;
    }
}

void CtvrJScoreDisplay::drawStaffLines (juce::Graphics& g, juce::Rectangle<int> clip)
{
    const float rh = rowHeight;
    const int t = transposition;
    // Rows start two above the clip and run four past its height. With clip y = 200 and rh = 10
    // the first row is 18, which is pitch 110.
    const int first = juce::jmax (0, (int) ((float) clip.getY() / rh - 2.0f));
    const int end = first + (int) ((float) clip.getHeight() / rh) + 4;
    const float left = (float) juce::jmax (0, clip.getX());

    g.setColour (getColourProperty (this, "black_key_color", true, juce::Colours::black));
    float previous = -1.0e9f;
    for (int r = first; r < end; ++r)
    {
        const int p = 128 - r;
        // Two bands of pitches, t+43..t+57 and t+64..t+77, hold the lines of the two staves.
        const bool inStaff = (p >= t + 43 && p <= t + 57) || (p >= t + 64 && p <= t + 77);
        float position = 0.0f;
        // Consecutive pitches that map to one staff position draw a single line, so previous holds
        // the last position drawn.
        if (inStaff && isLinePitch (p, false, t, position) && position != previous)
        {
            g.fillRect (left, (float) yOfStaffPosition (position, rh), (float) clip.getRight() - left, 1.0f);
            previous = position;
        }
    }
}

std::vector<float> CtvrJScoreDisplay::getLedgerLinePositions (int a) const
{
    const int t = transposition;
    // currentKey is the key that collectSignatureRegions last set, and it decides the flat
    // spelling of the lines.
    const bool flat = isFlatKey (currentKey);
    std::vector<float> positions;
    auto addLines = [&] (int from, int to)
    {
        for (int p = from; p <= to; ++p)
        {
            float position = 0.0f;
            // An altered pitch shares its line with its neighbour: one line each.
            if (isLinePitch (p, flat, t, position)
                && std::find (positions.begin(), positions.end(), position) == positions.end())
                positions.push_back (position);
        }
    };

    // Pitches within a band one step wider than each staff need no ledger lines.
    if ((a >= t + 42 && a <= t + 58) || (a >= t + 63 && a <= t + 78))
        return positions;
    // Below the low band, lines run from the note up to t+40. In the gap between the staves, only
    // the note's own pitch can give a line. Above the high band, lines run from t+79 up to the
    // note. With t = 0 and a note at 38, pitches 38 to 40 are tested.
    if (a < t + 42)
        addLines (a, t + 40);
    else if (a <= t + 62)
        addLines (a, a);
    else
        addLines (t + 79, a);
    return positions;
}

void CtvrJScoreDisplay::drawLedgerLines (juce::Graphics& g, juce::Rectangle<int> clip)
{
    const double pps = pixelsPerSecond;
    const float rh = rowHeight;
    const int left = visibleLeft();
    // The scan starts half a clip width left of the clip, but never before the first visible
    // column, so wide note bars that begin off-clip still get their lines.
    const int x0 = juce::jmax (left, clip.getX() - juce::roundToInt ((float) clip.getWidth() * 0.5f));
    const int width = juce::jmin (2 * clip.getWidth(), visibleWidth() > 0 ? visibleWidth() : 2 * clip.getWidth());

    g.setColour (getColourProperty (this, "black_key_color", true, juce::Colours::black));
    for (int t = 0; t < tracks.size(); ++t)
    {
        auto* track = tracks[t];
        auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (track->source);
        if (voice == nullptr)
            continue;

        // Deletes take this lock and detach their objects first; an object whose note went is
        // left with no note, and indices past the voice's notes are never read.
        const juce::ScopedLock sl (pitchViewDeleteLock);
        if (isRebuilding())
            return;
        // Taking the smaller of the two counts keeps i valid both for the voice's notes and for
        // the track's objects.
        const int count = juce::jmin (voice->getNumPitchObjects(), track->objects.size());
        if (count == 0)
            continue;
        const int last = count - 1;
        const int a = voice->findPitchObjectAt (0, x0 / pps);
        // The search starts two notes before the first note found at x0. Together with b + 2
        // below, this keeps a margin of two notes on each side.
        const int s = juce::jmin (juce::jmax (a - 2, 0), last);
        int b = voice->findPitchObjectAt (s, (x0 + width) / pps);
        // A negative result from the search means no note was found before the right edge, so the
        // scan runs to the last note.
        if (b < 0)
            b = voice->getNumPitchObjects();

        for (int i = s; i <= juce::jmin (b + 2, last); ++i)
        {
            auto* object = dynamic_cast<CtvrJPitchDisplayObject*> (track->objects[i]);
            if (object == nullptr || ! object->isVisible())
                continue;
            auto* note = object->getModel();
            if (note == nullptr || voice->indexOfNote (note) < 0)
                continue;
            const int pitch = juce::roundToInt (note->getDisplayedPitch());
            // Each ledger line reaches 0.02 s past both ends of the note.
            const float x = (float) ((note->getClippedStartTime() - 0.02) * pps);
            const float w = (float) ((note->getClippedDuration() + 0.04) * pps);
            for (float position : getLedgerLinePositions (pitch))
                g.fillRect (x, (float) yOfStaffPosition (position, rh), w, 1.0f);
        }
    }
}

//==============================================================================
std::vector<CtvrJScoreDisplay::SignatureRegion> CtvrJScoreDisplay::collectSignatureRegions()
{
    std::vector<SignatureRegion> regions;
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    const double pps = pixelsPerSecond;
    const float left = (float) visibleLeft();

    for (int t = 0; t < tracks.size(); ++t)
    {
        auto* voice = getVoiceOfTrack (t);
        if (voice == nullptr)
            continue;
        // Regions span the audible part of the track, from its region start plus offset to its end
        // time.
        const double trackStart = audibleStart (*voice);
        const double trackEnd = voice->getEndTime();
        bool first = true;
        auto add = [&] (double from, double to, int key)
        {
            float startX = (float) (from * pps);
            // Only the first region of each track is pulled to the visible left edge, so a track's
            // opening signature stays in view when scrolled.
            if (first)
                startX = juce::jmax (startX, left);
            first = false;
            regions.push_back ({ startX, (float) (to * pps), key });
        };

        if (auto* harmony = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (voice))
        {
            auto* controller = harmony->getMainController();
            if (controller == nullptr)
            {
                // A harmony voice with no controller gets one region in its own key, and only when
                // it has notes.
                if (voice->getNumPitchObjects() > 0)
                {
                    currentKey = voice->getKeyIndex();
                    add (trackStart, trackEnd, currentKey);
                }
                continue;
            }

            // This setting gives the controller's key, which is used for the whole track when
            // there are no sub-controllers and for any lead-in or tail around them.
            currentKey = controller->getIntSetting (5);
            const int subs = controller->getNumSubControllers();
            if (subs == 0)
            {
                add (trackStart, trackEnd, currentKey);
                continue;
            }

            double runningEnd = trackStart;
            int runningKey = currentKey;
            for (int i = 0; i < subs; ++i)
            {
                auto* sub = controller->getSubController (i);
                if (sub == nullptr)
                    continue;
                const double subStart = sub->getStartTime(), subEnd = sub->getEndTime();
                // Before any sub-controller has moved runningEnd, a lead-in region from the track
                // start to the first sub-controller's start takes the controller key.
                if (runningEnd == trackStart)
                    add (runningEnd, subStart, runningKey);
                runningKey = sub->getInt (22);
                add (subStart, subEnd, runningKey);
                runningEnd = subEnd;

                double lastStart = subStart;
                // Every third voice object of a sub-controller is checked. One whose start lies
                // more than half its own length from the last start opens a new region in the
                // sub-controller's key.
                for (int j = 0; j < sub->getNumVoiceObjects(); j += 3)
                    if (auto* v = sub->getVoiceObject (j))
                    {
                        const double vs = v->getStartTime(), ve = v->getEndTime();
                        if (std::abs (vs - lastStart) > (ve - vs) * 0.5)
                        {
                            add (vs, ve, runningKey);
                            lastStart = vs;
                            runningEnd = ve;
                        }
                    }
            }
            // A tail region in the controller key covers the rest of the track when its end is at
            // least 0.01 px past the last region.
            if (std::abs (runningEnd * pps - trackEnd * pps) >= 0.01)
                add (runningEnd, trackEnd, currentKey);
        }
        else if (mixer != nullptr)
        {
            const int mixerTrack = mixer->getTrackOfSource (voice);
            // A plain voice shows its key only when its track is visible, has notes and is the
            // mixer's active track.
            if (isTrackVisible (t) && voice->getNumPitchObjects() > 0 && mixerTrack == mixer->getActiveTrack())
            {
                currentKey = voice->getKeyIndex();
                add (trackStart, trackEnd, currentKey);
            }
        }
    }

    std::stable_sort (regions.begin(), regions.end(),
                      [] (const SignatureRegion& a, const SignatureRegion& b) { return a.startX < b.startX; });
    return regions;
}

juce::Rectangle<float> CtvrJScoreDisplay::getAccidentalBox (const SignatureRegion& region, int index, bool treble) const
{
    const float rh = rowHeight;
    // The glyph height is 72/7 rows, so rh = 7 gives a font 72 px high.
    const float fontHeight = rh * 72.0f / 7.0f;
    const int count = accidentalCount (region.key);
    const bool flat = isFlatKey (region.key);
    // Start is clamped to the visible left edge, but pulled back so that all boxes, each 2 rows
    // wide, end by endX. For start 0, end 150, visible left 120, three accidentals and rh = 10,
    // this gives min(120, 90) = 90.
    const float x0 = juce::jmin (juce::jmax (region.startX, (float) visibleLeft()), region.endX - (float) count * 2.0f * rh);
    // index must lie in 0..5 because the tables have six entries. drawKeySignature caps the count
    // at six.
    const int pitch = flat ? (treble ? flatTreble : flatBass)[index] : (treble ? sharpTreble : sharpBass)[index];
    const float y = (128.0f - staffPosition ((float) (pitch + transposition), flat)) * rh - fontHeight * 0.55f;
    return { x0 + (float) index * 2.0f * rh, y, 2.0f * rh, fontHeight };
}

void CtvrJScoreDisplay::drawKeySignature (juce::Graphics& g, const SignatureRegion& region)
{
    // The box top is 0.55 of the font height above the pitch's row.
    if (region.startX > region.endX)
        return;
    const float rh = rowHeight;
    g.setColour (getColourProperty (this, "bar_line_color", true, juce::Colours::black).withAlpha (0.3f));
    // Both boundaries are drawn for every region, including those with key -1.
    g.fillRect (region.startX, 0.0f, 1.0f, (float) getHeight());
    g.fillRect (region.endX, 0.0f, 1.0f, (float) getHeight());
    if (region.key < 0)
        return;

    const float fontHeight = rh * 72.0f / 7.0f;
    g.setFont (getNotationFont (fontHeight));
    const auto glyph = juce::String::charToString (isFlatKey (region.key) ? flatChar : sharpChar);
    // Each accidental is drawn on both staves, treble first.
    const int count = juce::jmin (6, accidentalCount (region.key));
    for (int i = 0; i < count; ++i)
        for (bool treble : { true, false })
        {
            // Drawn in a box wide enough for the glyph: a narrower one would drop it.
            const auto box = getAccidentalBox (region, i, treble);
            g.drawText (glyph, box.withWidth (fontHeight), juce::Justification::topLeft, false);
        }
}

//==============================================================================
float CtvrJScoreDisplay::sampledScoreRange (double from, double to, float& lowest, float& highest) const
{
    // Widens lowest and highest from every visible track and returns the largest value that
    // sampledPitchRange gives, or 0 when no track is visible.
    float latest = 0.0f;
    for (int t = 0; t < tracks.size(); ++t)
        if (isTrackVisible (t))
            latest = juce::jmax (latest, sampledPitchRange (t, from, to, lowest, highest));
    return latest;
}

void CtvrJScoreDisplay::zoomToTrackPitchRange (int)
{
    // Both staves always show, whatever the notes; the range only ever grows from them.
    float lowest = (float) (transposition + 36), highest = (float) (transposition + 84);
    // The track argument is ignored, so every visible track is sampled over the whole length.
    sampledScoreRange (0.0, length, lowest, highest);
    zoomToPitchRange (lowest, highest);
}

juce::Rectangle<int> CtvrJScoreDisplay::getZoomToFitBounds (bool all)
{
    // With all set, or with nothing selected, the fit covers every visible voice. Otherwise it
    // covers the selection's time range.
    const bool whole = all || selection.getNumSelected() == 0;
    double start = 1e31, end = length;
    if (whole)
    {
        for (int t = 0; t < getNumDisplayTracks(); ++t)
            if (auto* voice = getVoiceOfTrack (t); voice != nullptr && isTrackVisible (t))
                start = juce::jmin (start, audibleStart (*voice));
        // When no voice is visible, start stays at 1e31 and is clamped to length.
        start = juce::jmax (0.0, juce::jmin (start, (double) length));
    }
    else
    {
        getSelectionTimeRange (start, end);
    }

    float lowest = (float) (transposition + 36), highest = (float) (transposition + 84);
    const float latest = sampledScoreRange (start, end, lowest, highest);

    // One beat of padding goes on each side of the range.
    const double beat = 60.0 / tempo;
    start = juce::jmax (0.0, start - beat);
    end += beat;
    // The whole fit ends at the latest value from the sampling, not at the padded end.
    const double right = whole ? (double) latest : end;
    const double span = right - start;
    // The pitch range plus two rows fills the visible height. For a height of 600 and pitches
    // 36..84, contentH = 600*128/50 = 1536, or 12 px a row, and y = -(128-84-1)*12 = -516.
    const double contentH = visibleHeight() * 128.0 / (highest - lowest + 2.0);
    // The span fills the visible width. For length 100, span 20 and width 1000, contentW = 5000,
    // and a start of 10 gives x = -500.
    const double contentW = span > 0.0 ? visibleWidth() * (double) length / span : (double) visibleWidth();
    return { (int) -(contentW * start / length), (int) ((128.0 - highest - 1.0) * contentH * (-1.0 / 128.0)),
             (int) contentW, (int) contentH };
}
