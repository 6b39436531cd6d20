#include "views/pitch/CtvrJPitchObjectEnvelope.h"

#include "engine/CtvrJPitchControllerObject.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

CtvrJPitchObjectEnvelope::CtvrJPitchObjectEnvelope (CtvrJPitchDisplay* owner, int trackIndexIn,
                                                    CtvrJPitchDisplayObject* note)
    : ownerDisplay (owner), trackIndex (trackIndexIn), noteObject (note)
{
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
}

void CtvrJPitchObjectEnvelope::setModel (CtvrJPitchControllerObject* m)
{
    const juce::ScopedLock sl (lock);
    model = m;
}

CtvrJPitchControllerObject* CtvrJPitchObjectEnvelope::getModel() const
{
    const juce::ScopedLock sl (lock);
    return model;
}

void CtvrJPitchObjectEnvelope::paint (juce::Graphics& g)
{
    auto* display = dynamic_cast<CtvrJPitchDisplay*> (ownerDisplay.getComponent());
    if (display == nullptr || noteObject == nullptr || ! noteObject->isDrawable())
        return;
    // Asked before the envelope's lock is taken: the display rebinds the model under its own
    // lock, which it takes first.
    const bool active = display->isTrackActive (trackIndex);

    const juce::ScopedLock sl (lock);
    if (model == nullptr)
        return;

    const float h = (float) getHeight(), w = (float) getWidth();
    const double pps = display->getPixelsPerSecond();
    const int first = model->getFirstAudibleMark();
    const int last = model->getLastAudibleMark();

    const auto light = getColourProperty (this, "light_envelope_color", true, juce::Colours::black);
    auto dark = getColourProperty (this, "dark_envelope_color", true, juce::Colours::black);
    if (! active)
        dark = dark.withAlpha (0.3f);

    const float mid = h * 0.5f;
    juce::Path upper, lower;
    upper.startNewSubPath (0.0f, mid);
    lower.startNewSubPath (0.0f, mid);

    float m = 0.0f;
    float lastX = 0.0f;
    bool advanced = false;
    for (int i = first; i <= last; ++i)
    {
        m = juce::jmax (m, model->getLevelAtMark (i));
        const float x = juce::jmin (w, (float) (pps * model->getMarkDistance (i, first)));
        if (x - lastX >= 1.0f)
        {
            upper.lineTo (x, (1.0f - m) * mid);
            lower.lineTo (x, (1.0f + m) * mid);
            m = 0.0f;
            lastX = x;
            advanced = true;
        }
    }
    // Marks that never leave the first pixel column (a MIDI note has one mark, at its start, and
    // one level over its whole length): that level holds across the note, instead of a wedge
    // rising from nothing at the start to full height at the end.
    if (! advanced)
    {
        upper.lineTo (0.0f, (1.0f - m) * mid);
        lower.lineTo (0.0f, (1.0f + m) * mid);
    }
    upper.lineTo (w, (1.0f - m) * mid);
    lower.lineTo (w, (1.0f + m) * mid);
    upper.lineTo (w, mid);
    lower.lineTo (w, mid);
    upper.closeSubPath();
    lower.closeSubPath();

    if (getBoolProperty (this, "use_waveform_gradient", true, true))
    {
        g.setGradientFill (juce::ColourGradient (light.withAlpha (0.1f), 0.0f, 0.0f, dark, 0.0f, mid, false));
        g.fillPath (upper);
        g.setGradientFill (juce::ColourGradient (dark, 0.0f, mid, light.withAlpha (0.1f), 0.0f, h, false));
        g.fillPath (lower);
    }
    else
    {
        g.setColour (dark);
        g.fillPath (upper);
        g.fillPath (lower);
    }
}
