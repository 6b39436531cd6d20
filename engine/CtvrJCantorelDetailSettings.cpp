/*
 * Builds the four float parameters of a voice's detail settings from a table of name, default,
 * range and display format. It also implements the listener that carries their values into PSOLA
 * voices. A parameter change or a mixer-manager change calls parameterChanged, which works out
 * which of the four values to apply and finds the current mixer's sources on its track that are
 * PSOLA voices. It writes the values there and then sends a change message. setHeld suppresses all
 * of this while a project loads and applies all four values once on release.
 */
#include "engine/CtvrJCantorelDetailSettings.h"

#include "controllablelib/lib/ParameterTypes.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "controllablelib/lib/UnitAppendingConverter.h"

namespace
{
// One parameter per row: name, default, minimum and maximum, then what the unit-appending
// converter is given for display: unit text, decimal places, whether positive values get a plus
// sign, and a display factor.
struct Row
{
    const char* name;
    double defaultValue, minimum, maximum;
    const char* unit;
    int decimals;
    bool plusSign;
    double displayFactor;
};

std::unique_ptr<tvrControllableHandle::FloatParamDefHandle> makeParameter (tvrControllableLib::BasicControllable& owner, const Row& row)
{
    auto parameter = tvrControllableLib::parameterTypeSingletons().floatType->createParameter (row.name);
    auto handle = std::make_unique<tvrControllableHandle::FloatParamDefHandle> (parameter.get());
    handle->setConverter (new tvrControllableLib::UnitAppendingConverter (row.unit, row.decimals, row.plusSign, row.displayFactor));
    // Default first: it also sets the current value, so a new object holds its defaults.
    handle->getDefault().set (row.defaultValue);
    handle->getMinimum().set (row.minimum);
    handle->getMaximum().set (row.maximum);
    // Registering with the owner, with the handle kept in a member, is what the get...Parameter
    // methods below reach through getDefinition.
    handle->registerWith (owner, false);
    return handle;
}
} // namespace

CtvrJCantorelDetailSettings::CtvrJCantorelDetailSettings()
{
    // Stored ranges: tune 0 to 1 (default 0) and drift 0 to 2 (default 1), both handed to the
    // converter with factor 100 and "%"; timing -1 to 1 with two decimals and a sign; shape -6 to
    // 6 "st" with one decimal and a sign.
    tune = makeParameter (*this, { "tune", 0.0, 0.0, 1.0, "%", 0, false, 100.0 });
    drift = makeParameter (*this, { "drift", 1.0, 0.0, 2.0, "%", 0, false, 100.0 });
    timing = makeParameter (*this, { "timing", 0.0, -1.0, 1.0, "", 2, true, 1.0 });
    shape = makeParameter (*this, { "shape", 0.0, -6.0, 6.0, "st", 1, true, 1.0 });
}

CtvrJCantorelDetailSettings::~CtvrJCantorelDetailSettings() = default;

tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getTuneParameter() const { return tune->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getDriftParameter() const { return drift->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getTimingParameter() const { return timing->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getShapeParameter() const { return shape->getDefinition(); }

//==============================================================================
CtvrJCantorelDetailSettings::ChangeListener::ChangeListener (int trackIndex, CtvrJMixerManager* manager, Ptr detailSettings,
                                                             juce::ChangeListener* userInterface)
    : track (trackIndex), mixerManager (manager), ui (userInterface), settings (std::move (detailSettings))
{
    // The shortcut values are bound once to each parameter's value, so parameterChanged reads
    // current values without going back through the settings object.
    tuneValue.rebind (settings->getTuneParameter()->getValue());
    driftValue.rebind (settings->getDriftParameter()->getValue());
    timingValue.rebind (settings->getTimingParameter()->getValue());
    shapeValue.rebind (settings->getShapeParameter()->getValue());
    if (ui != nullptr)
        addChangeListener (ui);
}

CtvrJCantorelDetailSettings::ChangeListener::~ChangeListener()
{
    // Listeners are dropped first so no change message reaches the interface from a half-destroyed
    // object. The parameter and mixer-manager unregistration below is what lets the wiring simply
    // delete these listeners.
    removeAllChangeListeners();
    for (auto parameter : { settings->getTuneParameter(), settings->getDriftParameter(), settings->getTimingParameter(),
                            settings->getShapeParameter() })
        parameter->removeListener (this, false);
    if (mixerManager != nullptr)
        mixerManager->removeChangeListener (this);
}

void CtvrJCantorelDetailSettings::ChangeListener::setHeld (bool shouldHold)
{
    // Repeating the current state returns at once, so a second release does not push the values
    // again.
    if (held == shouldHold)
        return;
    held = shouldHold;
    // Releasing behaves like a change of all four parameters, as a null parameter means all.
    if (! held)
        parameterChanged (nullptr);
}

void CtvrJCantorelDetailSettings::ChangeListener::parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter> parameter)
{
    // A change arriving while held is dropped, not queued; the release covers it by applying all
    // four current values.
    if (held)
        return;

    auto* changed = parameter.get();
    // With a null parameter all four flags are true; otherwise only the flag whose parameter
    // pointer equals the changed one is set, so a tune change writes only tune.
    const bool all = changed == nullptr;
    const bool tune = all || changed == settings->getTuneParameter().get();
    const bool drift = all || changed == settings->getDriftParameter().get();
    const bool timing = all || changed == settings->getTimingParameter().get();
    const bool shape = all || changed == settings->getShapeParameter().get();

    // Without a mixer manager or a current mixer no voice is written, but the change message below
    // is still sent.
    if (auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr)
    {
        for (int i = 0; i < mixer->getNumSources(); ++i)
        {
            auto* source = mixer->getSource (i);
            // Sources on other tracks are skipped, and so are sources on this track that are not
            // PSOLA voices.
            if (mixer->getTrackOfSource (source) != track)
                continue;
            auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (source);
            if (voice == nullptr)
                continue;

            if (tune)
                voice->setGlobalTune ((float) tuneValue.read());
            if (drift)
                voice->setGlobalDrift ((float) driftValue.read());
            if (timing)
            {
                // The setter moves every note onset (from where they are, so a second call does not
                // give the first result), so skip it when the voice has the value already, also
                // when the mixer manager asks for all four; NaN counts as a change.
                const float value = (float) timingValue.read();
                // For example, if the voice already holds 0.25 and timing is 0.25, the setter is
                // skipped; if timing is 0.5, it is called once.
                if (! (voice->getGlobalTimeVariation() == value))
                    voice->setGlobalTimeVariation (value);
            }
            if (shape)
                voice->setGlobalFormantShift ((float) shapeValue.read());
        }
    }

    // Sent whenever the listener is not held, even if no voice matched; ChangeBroadcaster delivers
    // it later on the message thread.
    sendChangeMessage();
}

void CtvrJCantorelDetailSettings::ChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any message from the mixer manager, for example after the current mixer changes, re-applies
    // all four values to that mixer's voices.
    parameterChanged (nullptr);
}
