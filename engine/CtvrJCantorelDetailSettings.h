// One voice's re-synthesis controls: "tune" (amount of pitch correction), "drift" (how much of
// the recorded vibrato remains), "timing" (humanizing offset) and "shape" (formant shift in
// semitones). Edited on screen, automated by the host and saved with the plug-in state.
#pragma once

#include "controllablelib/handle/ParameterHandles.h"
#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/ShortcutValues.h"

#include <juce_events/juce_events.h>

#include <memory>

class CtvrJMixerManager;

class CtvrJCantorelDetailSettings : public tvrControllableLib::BasicControllable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CtvrJCantorelDetailSettings>;

    CtvrJCantorelDetailSettings();
    ~CtvrJCantorelDetailSettings() override;

    tvrControllableAPI::ParameterDef::Ptr getTuneParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getDriftParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getTimingParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getShapeParameter() const;

    // Carries the four values into every PSOLA voice on its track of the current mixer, on each
    // change of a parameter (message-thread lists) and of the mixer manager, then tells its own
    // change listeners (the interface, which redraws the moved notes) asynchronously.
    class ChangeListener : public tvrControllableAPI::ParameterChangeListener,
                           public juce::ChangeListener,
                           public juce::ChangeBroadcaster
    {
    public:
        // The interface may be null; it can join later through addChangeListener.
        ChangeListener (int trackIndex, CtvrJMixerManager* mixerManager, Ptr settings, juce::ChangeListener* ui = nullptr);
        ~ChangeListener() override;

        // A null parameter stands for all four.
        void parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter> parameter) override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        int getTrackIndex() const noexcept { return track; }

        // While a project is read, its voices arrive with their own settings and the "state"
        // element comes last: held, nothing reaches the voices; released, all four do, once.
        void setHeld (bool shouldHold);

    private:
        const int track;
        CtvrJMixerManager* const mixerManager;
        juce::ChangeListener* const ui;
        Ptr settings;
        tvrControllableLib::FloatShortcutValue tuneValue, driftValue, timingValue, shapeValue;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (ChangeListener)
    };

private:
    std::unique_ptr<tvrControllableHandle::FloatParamDefHandle> tune, drift, timing, shape;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelDetailSettings)
};
