/*
 * Builds one track's five parameters. "gainDb" forwards to "gain" and shows it in decibels through
 * a modifier and a converter that share the -40 dB floor. MixerChangeListener binds shortcut
 * values to the parameters and, when a parameter or the mixer manager changes, writes them into
 * its track of the current mixer. Solo and mute are written only when they differ from the mixer,
 * and only then is the solo/mute mirror refreshed.
 */
#include "engine/CtvrJCantorelVolumeSettings.h"

#include "controllablelib/lib/DecibelValueConverter.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSoloMuteMirror.h"
#include "engine/PanValueConverter.h"
#include "engine/PanValueModifier.h"

#include <cmath>

namespace
{
// The lowest value of the decibel view, passed to both its modifier and its converter.
constexpr double floorDb = -40.0;

// Creates a parameter of the given type under this name and wraps it in a handle of the requested
// kind.
template <typename Handle>
std::unique_ptr<Handle> makeHandle (tvrControllableAPI::ParameterType* type, const juce::String& name)
{
    auto parameter = type->createParameter (name);
    return std::make_unique<Handle> (parameter.get());
}
} // namespace

CtvrJCantorelVolumeSettings::CtvrJCantorelVolumeSettings()
{
    const auto& types = tvrControllableLib::parameterTypeSingletons();

    gain = makeHandle<tvrControllableHandle::FloatParamDefHandle> (types.floatType.get(), "gain");
    // A factor of 1.0 is 0 dB. The maximum is 10^0.1 ≈ 1.259, so 20·log10 gives +2 dB.
    gain->getDefault().set (1.0);
    gain->getMinimum().set (0.0);
    gain->getMaximum().set (std::pow (10.0, 0.1)); // +2 dB
    gain->registerWith (*this, false);

    // A view of "gain" in decibels, with no storage of its own; the state carries "gain".
    auto gainDbParameter = gain->getDefinition()->createForwardingParameter ("gainDb", nullptr);
    gainDb = std::make_unique<tvrControllableHandle::FloatParamDefHandle> (gainDbParameter.get());
    gainDb->setModifier (new tvrControllableLib::DecibelValueModifier (floorDb, 20.0, 1.0));
    gainDb->setConverter (new tvrControllableLib::DecibelValueConverter (floorDb, 1));
    gainDb->registerWith (*this, true);

    // Pan runs from -1 to 1, with 0 as the default.
    pan = makeHandle<tvrControllableHandle::FloatParamDefHandle> (types.floatType.get(), "pan");
    pan->setModifier (new PanValueModifier());
    pan->setConverter (new PanValueConverter());
    pan->getDefault().set (0.0);
    pan->getMinimum().set (-1.0);
    pan->getMaximum().set (1.0);
    pan->registerWith (*this, false);

    solo = makeHandle<tvrControllableHandle::BoolParamDefHandle> (types.boolType.get(), "solo");
    solo->getDefault().set (false);
    solo->registerWith (*this, false);

    mute = makeHandle<tvrControllableHandle::BoolParamDefHandle> (types.boolType.get(), "mute");
    mute->getDefault().set (false);
    mute->registerWith (*this, false);
}

CtvrJCantorelVolumeSettings::~CtvrJCantorelVolumeSettings() = default;

tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelVolumeSettings::getGainParameter() const { return gain->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelVolumeSettings::getGainDbParameter() const { return gainDb->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelVolumeSettings::getPanParameter() const { return pan->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelVolumeSettings::getSoloParameter() const { return solo->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelVolumeSettings::getMuteParameter() const { return mute->getDefinition(); }

//==============================================================================
CtvrJCantorelVolumeSettings::MixerChangeListener::MixerChangeListener (int trackIndex, CtvrJMixerManager* manager,
                                                                       Ptr volumeSettings, CtvrJSoloMuteMirror* soloMuteMirror)
    : track (trackIndex), mixerManager (manager), settings (std::move (volumeSettings)), mirror (soloMuteMirror)
{
    // updateTrack reads these shortcut values instead of going through the definitions each time.
    gain.rebind (settings->getGainParameter()->getValue());
    pan.rebind (settings->getPanParameter()->getValue());
    solo.rebind (settings->getSoloParameter()->getValue());
    mute.rebind (settings->getMuteParameter()->getValue());
    // Switching the current mixer triggers the callback, so the new mixer's track receives the
    // values too.
    mixerManager->addChangeListener (this);
}

CtvrJCantorelVolumeSettings::MixerChangeListener::~MixerChangeListener()
{
    // Unregistered from the manager first, so no change callback can reach a listener that is half
    // torn down.
    mixerManager->removeChangeListener (this);
    for (auto parameter : { settings->getGainParameter(), settings->getPanParameter(), settings->getSoloParameter(),
                            settings->getMuteParameter() })
        parameter->removeListener (this, false);
}

void CtvrJCantorelVolumeSettings::MixerChangeListener::parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter>)
{
    updateTrack();
}

void CtvrJCantorelVolumeSettings::MixerChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateTrack();
}

void CtvrJCantorelVolumeSettings::MixerChangeListener::updateTrack()
{
    // A mixer being emptied for a restore may have fewer tracks for a moment; the track's
    // values follow when it is back (the mixer announces that too). Writing now would add it.
    auto* mixer = mixerManager->getCurrentMixer();
    if (mixer == nullptr || track >= mixer->getNumTracks())
        return;

    // Volume and pan are written on every update, even when they are unchanged.
    mixer->setTrackVolume (track, (float) gain.read());
    mixer->setTrackPan (track, (float) pan.read());

    bool changed = false;
    // Written only on a real difference, so changed tells whether the mirror has to follow.
    if (mixer->isTrackSoloed (track) != solo.read())
    {
        mixer->setTrackSoloed (track, solo.read());
        changed = true;
    }
    if (mixer->isTrackMuted (track) != mute.read())
    {
        mixer->setTrackMuted (track, mute.read());
        changed = true;
    }

    // The mirror is optional. When it is null, nothing beyond the mixer is updated.
    if (changed && mirror != nullptr)
        mirror->updateFromMixer (*mixer);
}
