// The level band under a note: the loudness of the note's pitch marks drawn like a waveform,
// one column per pixel showing the loudest mark it covers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchControllerObject;
class CtvrJPitchDisplay;
class CtvrJPitchDisplayObject;

class CtvrJPitchObjectEnvelope : public juce::Component
{
public:
    CtvrJPitchObjectEnvelope (CtvrJPitchDisplay* owner, int trackIndex, CtvrJPitchDisplayObject* note);
    ~CtvrJPitchObjectEnvelope() override = default;

    // The display replaces the model while it rebuilds, holding its own lock; painting reads it
    // under the same lock and asks the display nothing while it holds it.
    void setModel (CtvrJPitchControllerObject* model);
    CtvrJPitchControllerObject* getModel() const;
    void setTrackIndex (int index) noexcept { trackIndex = index; }
    int getTrackIndex() const noexcept { return trackIndex; }

    void paint (juce::Graphics&) override;

private:
    juce::Component::SafePointer<juce::Component> ownerDisplay;
    int trackIndex;
    CtvrJPitchDisplayObject* noteObject;
    juce::WeakReference<CtvrJPitchControllerObject> model; // null once the note is deleted
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJPitchObjectEnvelope)
};
