/*
 * Draws the pitch overlay. paint asks createCurve for one path over a window twice the clip width,
 * rounds its corners by the pixels-per-second value and strokes it twice, a 3-pixel line under a
 * 1.2-pixel one. createCurve walks the owner's tracks under its lock, draws each visible voice's
 * region start and end lines when given a Graphics, and, for active tracks above the curve
 * threshold, joins the pitch marks of visible note objects into subpaths. Running sums carried
 * across marks, notes and tracks decide where an unvoiced stretch breaks the line and where it is
 * bridged.
 */
#include "views/pitch/CtvrJPitchCurveComponent.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

namespace
{
// Sign of v with a dead zone: 0.3 gives 1, -0.3 gives -1, and anything within 0.1 of zero gives 0,
// so small wobbles count as flat.
int direction (float v)
{
    return v > 0.1f ? 1 : (v < -0.1f ? -1 : 0);
}
} // namespace

CtvrJPitchCurveComponent::CtvrJPitchCurveComponent (CtvrJPitchDisplay* ownerIn) : owner (ownerIn)
{
    setInterceptsMouseClicks (false, false);
}

void CtvrJPitchCurveComponent::paint (juce::Graphics& g)
{
    if (owner == nullptr)
        return;
    const auto curve = createCurve (g.getClipBounds(), &g);
    const auto rounded = curve.createPathWithRoundedCorners ((float) owner->getPixelsPerSecond());
    g.setColour (getColourProperty (this, "curve_outside_color", true, juce::Colours::black));
    g.strokePath (rounded, juce::PathStrokeType (3.0f));
    g.setColour (getColourProperty (this, "curve_inside_color", true, juce::Colours::black));
    g.strokePath (rounded, juce::PathStrokeType (1.2f));
}

juce::Path CtvrJPitchCurveComponent::createCurve (juce::Rectangle<int> clip, juce::Graphics* g)
{
    juce::Path p;
    auto* manager = owner != nullptr ? owner->getMixerManager() : nullptr;
    auto* mixer = manager != nullptr ? manager->getCurrentMixer() : nullptr;
    if (mixer == nullptr)
        return p;

    const float rh = owner->getRowHeight();
    const double pps = owner->getPixelsPerSecond();
    const float height = (float) getHeight();
    auto* parent = owner->getParentComponent();

    // The window is twice the clip width and centred on it, never starting left of -owner->getX():
    // clip x 400 and width 200 give left 300 and, with a parent at least 400 wide, right 700.
    const int left = juce::jmax (juce::roundToInt (clip.getX() - clip.getWidth() / 2.0), -owner->getX());
    const int width = juce::jmin (parent != nullptr ? parent->getWidth() : 2 * clip.getWidth(), 2 * clip.getWidth());
    const int right = left + width;

    // Carried from note to note and track to track.
    float lastPitch = -1.0f, lastVoiced = 0.0f, slope = 0.0f;
    int voicedSum = 0, gapSum = 0;

    // A path holding only a start point counts as empty, so whether one was started is kept here.
    bool started = false;
    auto addPoint = [&p, &started] (float x, float y, bool newSubPath)
    {
        if (newSubPath || ! started)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
        started = true;
    };

    const juce::ScopedLock sl (owner->getLock());
    for (int t = 0; t < owner->getNumDisplayTracks(); ++t)
    {
        auto* track = owner->getDisplayTrack (t);
        auto* voice = owner->getVoiceOfTrack (t);
        if (voice == nullptr || ! mixer->isTrackVisible (mixer->getTrackOfSource (voice)))
            continue;

        const double offset = voice->getPlaybackOffset();
        const double xs = (voice->getRegionStart() + offset) * pps;
        // A region starting right of the window is skipped whole; one ending left of it still gets
        // its start line.
        if (xs > right)
            continue;
        if (g != nullptr)
        {
            g->setColour (juce::Colour (0xff006400).withAlpha (0.25f));
            g->drawVerticalLine ((int) xs - 1, 0.0f, height);
            g->drawVerticalLine ((int) xs, 0.0f, height);
        }

        const double xe = voice->getEndTime() * pps;
        if (xe < left)
            continue;
        if (g != nullptr)
        {
            g->setColour (juce::Colour (0xff8b0000).withAlpha (0.25f));
            g->drawVerticalLine ((int) xe, 0.0f, height);
            g->drawVerticalLine ((int) xe + 1, 0.0f, height);
        }

        // Below the threshold zoom only the region lines are drawn.
        if (pps < owner->getCurveThreshold() || ! owner->isTrackActive (t))
            continue;

        const int count = voice->getNumPitchObjects();
        if (count == 0)
            continue;
        // u is clamped into range; a v of -1 means to the end, and w takes one object past v so
        // the line runs out past the right edge.
        const int u = juce::jlimit (0, count - 1, voice->findPitchObjectNotBefore (0, left / pps));
        int v = voice->findPitchObjectNotBefore (u, right / pps);
        if (v < 0)
            v = count;
        const int w = juce::jmin (count, v + 1);

        lastPitch = -1.0f;
        int previousLastMark = -1;
        double previousEnd = 0.0;

        for (int j = u; j < w && j < track->objects.size(); ++j)
        {
            auto* object = dynamic_cast<CtvrJPitchDisplayObject*> (track->objects.getUnchecked (j));
            auto* model = object != nullptr ? object->getModel() : nullptr;
            if (model == nullptr || ! object->isDrawable())
                continue;
            if (object->isTextEntryOpen() || ! object->isVisible())
            {
                lastPitch = -1.0f;
                continue;
            }

            const int k0 = juce::jmax (0, model->getFirstAudibleMark());
            const int k1 = juce::jmax (k0, model->getLastAudibleMark());
            // A note continues the previous note's line only when its first audible mark is that
            // note's last and it starts within 10 ms of that note's end.
            if (k0 != previousLastMark || model->getClippedStartTime() > previousEnd + 0.01)
                lastPitch = -1.0f;

            int a = k0;
            float pending = -1.0f;
            for (int k = k0; k < k1; ++k)
            {
                const float pk = model->getPitchAtMark (k);
                if (pk > -1.0f)
                {
                    const float x = (float) ((model->getMarkTime (k) + offset) * pps);
                    // The half step puts the point at the row's centre: pitch 60 with 12-pixel
                    // rows gives y = 67.5 * 12 = 810.
                    const float hk = pk + 0.5f;
                    // Only every third voiced mark since the last unvoiced one adds a point; the
                    // marks between leave their x in pending.
                    if ((k - a) % 3 == 0)
                    {
                        const float y = (128.0f - hk) * rh;
                        // A broken line starts a new subpath and a new voiced sum; after a bridged
                        // gap the line continues only if it keeps heading the same way, so a slope
                        // of 0.5 before and -0.3 now starts a new subpath.
                        if (lastPitch < 0.0f)
                        {
                            addPoint (x, y, true);
                            voicedSum = 0;
                        }
                        else if (gapSum <= 0)
                            addPoint (x, y, false);
                        else
                            addPoint (x, y, direction (slope) != direction (hk - lastVoiced));
                        pending = -1.0f;
                    }
                    else
                    {
                        pending = x;
                    }
                    slope = hk - lastVoiced;
                    lastVoiced = hk;
                    gapSum = 0;
                    voicedSum += (int) (128.0f - hk);
                    lastPitch = pk;
                }
                else
                {
                    // A pending point is drawn at the last voiced height, so the line reaches the
                    // end of the voiced run before the gap.
                    if (pending > 0.0f)
                    {
                        addPoint (pending, (128.0f - lastVoiced) * rh, false);
                        pending = -1.0f;
                    }
                    a = k + 1;
                    // A curve whose voiced sum of (128 - height) is at most 512 breaks at any gap:
                    // at height 60.5 each mark adds 67, so eight voiced marks (536) are needed.
                    if (voicedSum <= 512)
                    {
                        gapSum = 0;
                        lastPitch = pk;
                    }
                    else
                    {
                        // A short unvoiced gap inside a long enough curve is bridged.
                        gapSum += (int) (128.0f - lastVoiced);
                        // A bridged gap breaks once its own sum passes 2048, which at height 60.5
                        // happens on the 31st unvoiced mark.
                        if (gapSum == 0 || gapSum > 2048)
                            lastPitch = pk;
                    }
                }
            }
            // Kept for the continuation test of the next note.
            previousLastMark = k1;
            previousEnd = model->getClippedEndTime();
        }
    }
    return p;
}
