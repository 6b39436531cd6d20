// The canvas's zooms: to a range of pitches, to the sung range of the visible voices, to fit
// the whole take or the selection, and into one note and back.
#include "views/pitch/CtvrJPitchDisplay.h"

#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

//==============================================================================
float CtvrJPitchDisplay::sampledPitchRange (int track, double from, double to, float& lowest, float& highest) const
{
    // Pitch is sampled every 0.05 s from `from` up to, not including, `to`; each value above -1
    // widens the caller's running bounds, so the caller seeds lowest high (128) and highest low
    // (0). With no voice the bounds stay untouched and 0 is returned.
    auto* voice = getVoiceOfTrack (track);
    if (voice == nullptr)
        return 0.0f;
    for (float t = (float) from; t < (float) to; t += 0.05f)
    {
        const float p = voice->getPitchAtTime (t);
        if (p > -1.0f)
        {
            lowest = juce::jmin (lowest, p);
            highest = juce::jmax (highest, p);
        }
    }
    // The voice's end time goes back to getZoomToFitBounds, which keeps the latest one as the
    // right edge of a whole-take fit.
    return (float) voice->getEndTime();
}

// Ranges narrower than 18 semitones grow evenly on both sides: 60..70 grows by 4 each way to
// 56..74. Seeds left unsampled at 128 and 0 come out as 55 and 73.
static void widenTo18 (float& lowest, float& highest)
{
    if (highest - lowest < 18.0f)
    {
        const float grow = (18.0f - (highest - lowest)) * 0.5f;
        lowest -= grow;
        highest += grow;
    }
}

void CtvrJPitchDisplay::zoomToPitchRange (float low, float high)
{
    // Before the view is laid out there is no area to fit into (every range would give the
    // smallest rows): the canvas keeps its zoom.
    if (visibleHeight() <= 0)
        return;
    const float rowsAbove = 128.0f - high - 1.0f;
    // The range gets two spare rows: 600 px over 56..74 gives 600 / 20 = 30 px rows.
    const float h = (float) visibleHeight() / (high + 2.0f - low);
    if (h > 6.0f)
    {
        setTopLeftPosition (getX(), -juce::roundToInt (rowsAbove * rowHeight));
        setRowHeight (h, 0.0f);
    }
    else
    {
        // Rows of 6 px; the range's top stays as high in view as the canvas allows.
        rowHeight = 6.0f;
        // The canvas's top is held between 0 and the most it can scroll: with 400 px visible and
        // high 72, the top is -330 (55 rows of 6 px), inside the limit -368; high 40 would ask for
        // -522 and stops at -368.
        const int y = juce::jlimit (juce::jmin (0, visibleHeight() - 768), 0, -juce::roundToInt (rowsAbove * 6.0f));
        setBounds (getX(), y, getWidth(), 768);
    }
    repaint();
    sendActionMessage ("VerZoomChanged");
}

void CtvrJPitchDisplay::zoomToTrackPitchRange (int track)
{
    // A negative track takes every visible track.
    float lowest = 128.0f, highest = 0.0f;
    for (int t = 0; t < getNumDisplayTracks(); ++t)
        if ((track < 0 || t == track) && isTrackVisible (t))
            sampledPitchRange (t, 0.0, length, lowest, highest);
    widenTo18 (lowest, highest);
    if (highest > lowest)
        zoomToPitchRange (lowest, highest);
}

juce::Rectangle<int> CtvrJPitchDisplay::getZoomToFitBounds (bool all)
{
    // With nothing selected, a selection fit becomes a whole-take fit.
    const bool whole = all || selection.getNumSelected() == 0;
    double start = 1e31, end = 0.0;
    bool any = false;
    for (int t = 0; t < getNumDisplayTracks(); ++t)
        if (auto* voice = getVoiceOfTrack (t); voice != nullptr && isTrackVisible (t))
        {
            any = true;
            // Each voice starts at its region start plus playback offset, never before 0.
            start = juce::jmin (start, juce::jmax (0.0, voice->getRegionStart() + voice->getPlaybackOffset()));
            end = juce::jmax (end, voice->getEndTime());
        }
    // Nothing visible gives nothing to fit: the canvas stays where it is.
    if (! any)
        return getBounds();
    if (! whole)
        getSelectionTimeRange (start, end);

    float lowest = 128.0f, highest = 0.0f, latest = 0.0f;
    for (int t = 0; t < getNumDisplayTracks(); ++t)
        if (isTrackVisible (t))
            latest = juce::jmax (latest, sampledPitchRange (t, start, end, lowest, highest));
    widenTo18 (lowest, highest);

    // One beat of margin on each side, 0.5 s at 120 bpm; a whole-take fit's right edge is the
    // latest voice end, without margin.
    const double beat = 60.0 / tempo;
    start = juce::jmax (0.0, start - beat);
    end += beat;
    const double right = whole ? (double) latest : end;
    const double span = right - start;
    // All 128 rows are sized so the range plus two rows fills the view: 600 px over 18 semitones
    // gives 600 * 128 / 20 = 3840 px.
    const double contentH = visibleHeight() * 128.0 / (highest - lowest + 2.0);
    // Width scales the take so the span fills the view: 1000 px, a 100 s take and a 10 s span give
    // 10000 px. A zero span keeps the visible width.
    const double contentW = span > 0.0 ? visibleWidth() * (double) length / span : (double) visibleWidth();
    return { (int) -(contentW * start / length), (int) ((128.0 - highest - 1.0) * contentH * (-1.0 / 128.0)),
             (int) contentW, (int) contentH };
}

//==============================================================================
void CtvrJPitchDisplay::zoomToNote (CtvrJPitchDisplayObject* note)
{
    sendActionMessage ("AudioScrubOff");
    // Bounds are saved only on the first zoom, so zooming from note to note still returns to the
    // view before the first.
    if (zoomedToNote == 0)
        savedBounds = getBounds();

    const float k = noteZoomFactor, h = rowHeight;
    const int W = visibleWidth(), H = visibleHeight();
    auto r = getBounds();
    // The note is centred: in a 1000 px view, a 200 px note at x 3000 puts the canvas at x 400 -
    // 3000 = -2600.
    r.setX ((int) ((float) (W - note->getWidth()) * 0.5f - (float) note->getX()));
    r.setY ((int) (h * (2.0f * k - 0.5f) - (h + (float) note->getY())));
    // Rows become H / 4k high, so 4k rows fill the view; 600 px with k 2 gives 75 px rows.
    zoomBoundsVertically (r, (float) H / (4.0f * k), 0.0f);
    if (note->getWidth() > 0)
        zoomBoundsHorizontally (r, pixelsPerSecond * W / ((double) note->getWidth() * k), -1.0);
    animator.animateComponent (this, r, getAlpha(), 200, false, 1.0, 1.0);

    setAdvancedEditMode (editModesAllowed);
    // The follow state is kept for zoomBackFromNote to restore.
    followBeforeZoom = followCursor;
    if (followCursor)
    {
        setFollowCursor (false);
        sendActionMessage ("MainFollowCursorChanged");
    }
    zoomedToNote = 1;
}

void CtvrJPitchDisplay::zoomBackFromNote()
{
    stopTimer();
    // The saved bounds stay, and the next zoomToNote overwrites them.
    zoomedToNote = 0;
    setAdvancedEditMode (false);
    setFollowCursor (followBeforeZoom);
    sendActionMessage ("MainFollowCursorChanged");
    animator.animateComponent (this, savedBounds, getAlpha(), 200, false, 1.0, 1.0);
}
