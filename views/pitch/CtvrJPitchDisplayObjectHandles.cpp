// The note's handles: which handle lies under the mouse in each view (with its cursor and
// help text), and what dragging, turning or typing into each handle does to the note.
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/CtvrJInputState.h"
#include "resources/NoteHandleHelpTexts.h"
#include "views/pitch/CtvrJPitchCurveComponent.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"
#include "views/pitch/PitchNoteHandleGeometry.h"

#include <cmath>

namespace
{
// How long drag and wheel feedback stays up, in milliseconds. Hover help from setHandle passes -1
// instead.
constexpr int feedbackMilliseconds = 700;

juce::String noteName (float pitch)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int n = juce::jmax (0, juce::roundToInt (pitch));
    return juce::String (names[n % 12]) + "-" + juce::String (n / 12);
}

// Kinds whose edit in applyHandleDrag touches pitch, ramps, transition times or the reset. These
// kinds also repaint the pitch curve.
bool changesPitchCurve (int kind)
{
    return (kind >= 1 && kind <= 7) || (kind >= 23 && kind <= 27) || kind == 135;
}
} // namespace

// t is a time offset in seconds and v a value offset: rows from mouseDrag, tenths from the wheel,
// or a typed number. Each edit starts from the cached value and adds the offset, so repeated calls
// during one gesture replace earlier results instead of adding up.
void CtvrJPitchDisplayObject::applyHandleDrag (int kind, float t, float v)
{
    auto* m = getModel();
    auto* display = getOwnerDisplay();
    // A drag that outlives its display, or a note detached by a delete, changes nothing.
    if (m == nullptr || display == nullptr)
        return;

    using S = juce::String;
    S text;
    const float clippedDuration = (float) m->getClippedDuration();

    // Whole semitones for the stepping handles, two decimals otherwise. Note names are added only
    // during a drag, not for wheel steps.
    auto pitchFeedback = [&] (float newPitch, bool whole)
    {
        text = whole ? S::formatted ("%d", juce::roundToInt (newPitch - cachedPitch)) + " semitones"
                     : S::formatted ("%1.2f", (double) (newPitch - cachedPitch)) + " semitones";
        if (dragging != 0)
            text << "\n" << noteName (cachedPitch) << " -> " << noteName (newPitch);
    };
    // Skips the setter when the pitch has not changed, so moves below the step threshold leave the
    // note untouched.
    auto setPitch = [&] (float newPitch)
    {
        if (newPitch != m->getDisplayedPitch())
            m->setDisplayedPitch (newPitch);
    };
    // Moves under a quarter row keep the cached pitch. Beyond that, the row offset rounds to whole
    // semitones, and dragging down lowers the pitch: cached 60 with v = 1.4 gives 59, limited to
    // 1..127.
    auto wholePitch = [&] { return std::abs (v) <= 0.25f ? cachedPitch : juce::jlimit (1.0f, 127.0f, cachedPitch - (float) juce::roundToInt (v)); };
    auto formant = [&] (float semitones)
    {
        const float f = juce::jlimit (-24.0f, 24.0f, semitones);
        m->setFormantShift (f);
        text = S::formatted ("formant shift: %1.2f st", (double) f);
    };
    auto volume = [&] (float value)
    {
        m->setVolume (value);
        text = S::formatted ("volume: %1.2f%%", (double) (100.0f * value));
    };
    auto drift = [&] (float value)
    {
        const float d = juce::jlimit (-4.0f, 4.0f, value);
        m->setDrift (d);
        text = getStringProperty (this, "drift_text", true, "drift") + S::formatted (": %1.2f%%", (double) (100.0f * d));
    };
    // Fade and transition times stay between 0 and the clipped duration. On a 2 s note, a cached
    // fade of 1.8 plus t = 0.5 gives 2.
    auto fadeTime = [&] (float value) { return juce::jmin (clippedDuration, juce::jmax (0.0f, value)); };

    switch (kind)
    {
        // Kinds 1 and 2 step in whole semitones. Kinds 3 and 5 follow the drag continuously, so v
        // = 0.5 lowers the pitch by half a semitone.
        case 1: case 2: { const float p = wholePitch(); setPitch (p); pitchFeedback (p, true); break; }
        case 3: case 5: { const float p = juce::jlimit (1.0f, 127.0f, cachedPitch - v); setPitch (p); pitchFeedback (p, false); break; }
        // Kind 4 changes the pitch only past the quarter-row threshold and sets no feedback text.
        case 4: if (std::abs (v) > 0.25f) setPitch (wholePitch()); break;
        // Kinds 6 and 7 take v as the absolute pitch, with no limit and no text.
        case 6: case 7: m->setDisplayedPitch (v); break;
        // Text-field kinds are the handle kind plus one, as set in startTextEntry. Kinds 9, 11 and
        // 22 set formant, volume and drift straight from the typed number, where 8, 10 and 21
        // apply a drag offset.
        case 8: formant (cachedFormantShift - v); break;
        case 9: formant (v); break;
        // Volume moves half a unit per row, inverted. Cached 1.0 with a drag 0.4 rows down gives
        // 0.8, and one wheel notch up (v = -0.1) gives 1.05.
        case 10: volume (juce::jmax (0.0f, cachedVolume - 0.5f * v)); break;
        case 11: volume (juce::jmax (0.0f, v / 100.0f)); break;
        // The fade-in end follows the drag. The fade-out start also follows it, so dragging right
        // by t shortens the fade-out by t.
        case 12: m->setVolumeFadeInTime (fadeTime (cachedFadeInTime + t)); break;
        case 13: m->setVolumeFadeOutTime (fadeTime (cachedFadeOutTime - t)); break;
        case 14:
        {
            // Both gains move by the same offset, and each is floored at zero on its own.
            const float in = juce::jmax (0.0f, cachedFadeInGain - v), out = juce::jmax (0.0f, cachedFadeOutGain - v);
            m->setVolumeFadeInGain (in);
            m->setVolumeFadeOutGain (out);
            text = S::formatted ("fade in gain: %1.2f%%\nfade out gain: %1.2f%% ", (double) (100.0f * in), (double) (100.0f * out));
            break;
        }
        case 15:
        {
            const float in = juce::jmax (0.0f, cachedFadeInGain - v);
            m->setVolumeFadeInGain (in);
            text = S::formatted ("fade in gain: %1.2f%%", (double) (100.0f * in));
            break;
        }
        case 16:
        {
            const float out = juce::jmax (0.0f, cachedFadeOutGain - v);
            m->setVolumeFadeOutGain (out);
            text = S::formatted ("fade out gain: %1.2f%%", (double) (100.0f * out));
            break;
        }
        case 17:
        {
            // The drag moves the value by t as a fraction of the clipped duration, limited to
            // 0..1: a 2 s note with cached 0.5 and t = 0.5 gives 0.25. A zero-length note keeps
            // the cached value. Zero reads as vibrato off, and any other value is shown as its
            // reciprocal in Hz.
            const float rate = clippedDuration > 0.0f ? juce::jlimit (0.0f, 1.0f, cachedVibratoRate - t / clippedDuration)
                                                      : cachedVibratoRate;
            m->setVibratoFrequency (rate);
            text = rate > 0.0f ? S::formatted ("vibrato frequency: %1.2fHz", (double) (1.0f / rate)) : S ("vibrato OFF");
            break;
        }
        case 18:
            // Vibrato amplitudes have no limit here, and dragging up raises them.
            m->setVibratoAmpStart (cachedVibratoStart - v);
            text = S::formatted ("vibrato start amplitude: %1.2fst", (double) (cachedVibratoStart - v));
            break;
        case 19:
            m->setVibratoAmpEnd (cachedVibratoEnd - v);
            text = S::formatted ("vibrato end amplitude: %1.2fst", (double) (cachedVibratoEnd - v));
            break;
        case 20:
        {
            // Tremolo is limited to -1..1 and shown as a percentage with its sign flipped.
            const float a = juce::jlimit (-1.0f, 1.0f, cachedTremolo - v);
            m->setTremoloAmp (a);
            text = S::formatted ("tremolo amplitude: %1.2f%%", (double) (-100.0f * a));
            break;
        }
        // Dragging moves drift by a quarter per row, while typed drift is a percentage. Both are
        // limited to -4..4, that is ±400%.
        case 21: drift (cachedDrift + 0.25f * v); break;
        case 22: drift (v / 100.0f); break;
        case 23:
            // Ramps move one unit per row with no limit and are shown as percentages: cached 0.2
            // with v = -0.1 shows 30%.
            m->setRampIn (cachedRampIn - v, false);
            text = S::formatted ("ramp in: %1.2f%%", (double) (100.0f * (cachedRampIn - v)));
            break;
        case 24:
            m->setRampOut (cachedRampOut - v, false);
            text = S::formatted ("ramp out: %1.2f%%", (double) (100.0f * (cachedRampOut - v)));
            break;
        case 25:
            m->setRampIn (cachedRampIn - v, false);
            m->setRampOut (cachedRampOut - v, false);
            text = S::formatted ("ramp in: %1.2f%%\nramp out: %1.2f%% ", (double) (100.0f * (cachedRampIn - v)),
                                 (double) (100.0f * (cachedRampOut - v)));
            break;
        // Transition times behave like fade times and are clamped by fadeTime.
        case 26: m->setPitchSmoothInTime (fadeTime (cachedTransitionInTime + t), 0); break;
        case 27: m->setPitchSmoothOutTime (fadeTime (cachedTransitionOutTime - t), 0); break;
        // Kinds 128 to 130 move both ends, only the start, or only the end through setTimesChoke.
        // Kinds 131 to 133 do the same through setTimesSticky, and mouseDrag switches between the
        // two sets by adding or subtracting 3.
        case 128: m->setTimesChoke (cachedStartTime + t, cachedEndTime + t, 1); break;
        case 129: m->setTimesChoke (cachedStartTime + t, cachedEndTime, 1); break;
        case 130: m->setTimesChoke (cachedStartTime, cachedEndTime + t, 1); break;
        case 131: m->setTimesSticky (cachedStartTime + t, cachedEndTime + t, 1); break;
        case 132: m->setTimesSticky (cachedStartTime + t, cachedEndTime, 1); break;
        case 133: m->setTimesSticky (cachedStartTime, cachedEndTime + t, 1); break;
        case 134:
            if (auto* voice = m->getSource())
            {
                // Places the source so that the region starts at the snapped timeline time. With
                // offset 1, region start 2 and t = 0.5 this gives snap(3.5) - 2, which is 1.5 when
                // 3.5 is on the grid. The offset never goes below minus the region start.
                const double regionStart = cachedRegionStart;
                const double start = display->snapTime ((double) cachedTimelineOffset + regionStart + t);
                voice->setPlaybackOffset (juce::jmax (start - regionStart, -regionStart));
            }
            break;
        case 135: m->resetToAnalysedState(); break;
        default: break;
    }

    // Timing edits notify the display's change listeners. All other edits repaint the envelope and
    // the display and reload the note's state from the model.
    if (kind >= 128 && kind <= 134)
    {
        display->sendChangeMessage();
    }
    else
    {
        envelope->repaint();
        display->repaint();
        updateFromModel (-1);
        if (changesPitchCurve (kind))
            if (auto* curve = display->getPitchCurveComponent())
                curve->repaint();
    }

    // Kinds that build no text, such as the time handles and the reset, show no feedback.
    if (text.isNotEmpty())
        showFeedback (text);
}

void CtvrJPitchDisplayObject::showFeedback (const juce::String& text)
{
    // The info area shows every feedback. The bubble, and the text kept in bubbleText, appear only
    // during a drag, so wheel edits use the info area alone.
    CtvrJContextInfo::showInfo (this, text, feedbackMilliseconds);
    if (dragging == 0)
        return;
    bubbleText = text;
    if (auto* b = getBubble())
    {
        juce::AttributedString s;
        s.append (text, juce::Font (13.0f), juce::Colours::black);
        s.setJustification (juce::Justification::centred);
        b->showAt (this, s, feedbackMilliseconds, false, false);
    }
}

//==============================================================================
// Hover map.

void CtvrJPitchDisplayObject::setHandle (int kind, const juce::MouseCursor& mouseCursor, const juce::String& help)
{
    // The next press, drag or wheel acts on the kind stored here. Empty help leaves the info area
    // as it is.
    handleKind = kind;
    setMouseCursor (mouseCursor);
    if (help.isNotEmpty())
        CtvrJContextInfo::showInfo (this, help, -1);
}

void CtvrJPitchDisplayObject::chooseHandle (juce::Point<int> p)
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return;

    using C = juce::MouseCursor;
    auto* looks = getLooks();
    const auto mods = CtvrJInputState::getCurrentModifiers();
    const int x = p.x, y = p.y;
    const int w = getWidth(), h = getHeight();
    // Rows are thirds of the height with strict bounds, so the exact boundary lines belong to no
    // row: with h = 60, y = 20 and y = 40 pick none.
    const bool top = y < h / 3, middle = h / 3 < y && y < (2 * h) / 3, bottom = y > (2 * h) / 3;
    const double pps = display->getPixelsPerSecond();
    const double d = m->getClippedDuration();
    const float fw = (float) w;

    if (display->isCutGlueMode())
    {
        if (middle)
        {
            mouseX = (float) x;
            const bool join = looks != nullptr && looks->isModifierCombinationDown (11, mods);
            // Cut/glue mode offers handle 29 in the middle row only. Combination 11 picks the
            // cursor passed as 6, anything else the one passed as 5.
            setHandle (29, looks != nullptr ? looks->getMouseCursorFor (join ? 6 : 5) : C (C::IBeamCursor), helpCutNote);
            // The cut cursor moves to the cut offset in pixels and hides while combination 11 is
            // down.
            cursor->setTopLeftPosition ((int) (getCutOffset() * pps), 0);
            cursor->setVisible (! join);
        }
        else
        {
            setMouseCursor (C::NormalCursor);
        }
        return;
    }

    if (handlesShown != 0 && vibratoView != 0)
    {
        // The top 11 px strip is the tremolo handle. Below it, the vibrato frequency handle is
        // within 3 px of xv, end amplitude lies to the right and start amplitude to the left. A
        // point exactly 3 px away gets the normal cursor.
        if (y > 11)
        {
            const float xv = pitchhandles::vibratoRateX (m->getVibratoFrequency(), d, pps, fw);
            if (std::abs ((float) x - xv) < 3.0f)
                setHandle (17, C::LeftRightResizeCursor, helpVibratoFrequency);
            else if ((float) x > xv + 3.0f)
                setHandle (19, C::UpDownResizeCursor, helpVibratoEndAmplitude);
            else if ((float) x < xv - 3.0f)
                setHandle (18, C::UpDownResizeCursor, helpVibratoStartAmplitude);
            else
                setMouseCursor (C::NormalCursor);
        }
        else
        {
            setHandle (20, C::UpDownResizeCursor, helpTremolo);
        }
        return;
    }

    const float fx = (float) x;
    if (handlesShown != 0 && bottom)
    {
        // Transition handle positions in pixels: ti is where the in-transition ends and to is
        // where the out-transition starts.
        const float ti = (float) (m->getPitchSmoothInTime() * pps);
        const float to = (float) ((d - m->getPitchSmoothOutTime()) * pps);
        if (std::abs (fx - ti) < 3.0f)
            setHandle (26, C::LeftRightResizeCursor, helpTransitionInTime);
        else if (std::abs (fx - to) < 3.0f)
            setHandle (27, C::LeftRightResizeCursor, helpTransitionOutTime);
        else if (fx < ti - 6.0f && fx > to + 6.0f)
            setHandle (21, C::UpDownResizeCursor, helpDrift);
        else if (y > h - 6)
            setHandle (21, C::BottomEdgeResizeCursor, helpDrift);
        else if (fx < ti - 3.0f)
            setHandle (23, C::UpDownResizeCursor, helpTransitionIn);
        else if (fx > to + 3.0f)
            setHandle (24, C::UpDownResizeCursor, helpTransitionOut);
        else
            setHandle (0, C::NormalCursor, {});
        return;
    }

    if (handlesShown != 0 && top)
    {
        // fi and fo come from the same geometry helpers the drawing uses, so hits match the drawn
        // handles.
        const float fi = pitchhandles::startSideEnd (m->getVolumeFadeInTime(), pps, fw);
        const float fo = pitchhandles::endSideStart ((float) (d - m->getVolumeFadeOutTime()), pps, fw);
        // Overlapping fades below the top 6 px move both gains. After that, the two time handles
        // take priority over the gain areas.
        if (fx < fi - 3.0f && fx > fo + 3.0f && y > 6)
            setHandle (14, C::UpDownResizeCursor, helpFadeInOutVolume);
        else if (std::abs (fx - fi) < 3.0f)
            setHandle (12, C::LeftRightResizeCursor, helpFadeInTime);
        else if (std::abs (fx - fo) < 3.0f)
            setHandle (13, C::LeftRightResizeCursor, helpFadeOutTime);
        else if (fx < fi - 3.0f && y > 6)
            setHandle (15, C::UpDownResizeCursor, helpFadeInVolume);
        else if (fx > fo + 3.0f && y > 6)
            setHandle (16, C::UpDownResizeCursor, helpFadeOutVolume);
        else if (y > 5)
            setHandle (0, C::NormalCursor, {});
        else
            setHandle (10, C::UpDownResizeCursor, helpVolume);
        return;
    }

    // Outside the handle views only the middle row has handles. Other rows keep the current kind
    // and cursor.
    if (! middle)
        return;

    const auto moveCursor = looks != nullptr ? looks->getMouseCursorFor (2) : C (C::DraggingHandCursor);
    // Edge handles need a note at least 25 px wide and cover 5 px on the left and 6 px on the
    // right. They take priority over the thirds below.
    if (x <= 5 && w >= 25)
        setHandle (132, C::LeftEdgeResizeCursor, helpNoteBegin + helpEnterAdvancedSuffix);
    else if (x > w - 6 && w > 24)
        setHandle (133, C::RightEdgeResizeCursor, helpNoteEnd + helpEnterAdvancedSuffix);
    else if (handlesShown != 0 && display->isTrackActive (trackIndex))
    {
        // In the handle view of the active track the row splits into thirds: move, pitch and
        // formant. The exact third lines give handle 0.
        if (0.0f < fx && fx < fw / 3.0f)
            setHandle (131, moveCursor, helpMoveNote);
        else if (fw / 3.0f < fx && fx < 2.0f * fw / 3.0f)
            setHandle (1, C::UpDownResizeCursor, helpNotePitch);
        else if (2.0f * fw / 3.0f < fx && fx < fw)
            setHandle (8, C::PointingHandCursor, helpFormantShift);
        else
            setHandle (0, C::NormalCursor, {});
    }
    else if (0.0f < fx && fx < fw / 3.0f && w > 24)
        setHandle (131, moveCursor, helpMoveNote + helpEnterAdvancedSuffix);
    else
        setHandle (1, C::UpDownResizeCursor, helpNotePitch + helpEnterAdvancedSuffix);
}
