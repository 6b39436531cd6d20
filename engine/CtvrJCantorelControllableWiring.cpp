/*
 * Builds the per-voice settings for four tracks and ties them to the engine. Each track gets one
 * volume and one detail settings object, and a per-track listener on their parameters writes the
 * values into the mixer manager's voices. Every settings object is registered with one XML
 * serializer under a track key, and the default mix is applied last. The destructor tears things
 * down in a fixed order: the attachment and serializer first, then each listener array before the
 * settings array it listens to.
 */
#include "engine/CtvrJCantorelControllableWiring.h"

#include "engine/CtvrJMixerManager.h"

namespace
{
// This sets both the length of defaultMix and how many volume/detail pairs the constructor makes,
// so getNumTracks on the wiring equals it.
constexpr int numVoiceTracks = 4;

// The default mix: the melody in the middle at full level, three voices around it.
const struct
{
    // One row per track in track order: track 0 at 0 dB and pan 0, tracks 1 and 2 at -6 dB panned
    // -0.66 and +0.66, track 3 at -6 dB and pan 0.
    double gainDb, pan;
} defaultMix[numVoiceTracks] = { { 0.0, 0.0 }, { -6.0, -0.66 }, { -6.0, 0.66 }, { -6.0, 0.0 } };
} // namespace

CtvrJCantorelControllableWiring::CtvrJCantorelControllableWiring (CtvrJMixerManager* manager)
    : mixerManager (manager), serializer (new tvrControllableToolbox::XmlStateSerializer())
{
    for (int i = 0; i < numVoiceTracks; ++i)
    {
        CtvrJCantorelVolumeSettings::Ptr settings (new CtvrJCantorelVolumeSettings());
        volumeSettings.add (settings);
        soloMuteMirror.addVolumeSettings (*settings);

        // The listener is owned by mixerChangeListeners and keeps the track index, the mixer
        // manager and the mirror; the settings object is shared with volumeSettings by reference
        // count.
        auto* listener = mixerChangeListeners.add (
            new CtvrJCantorelVolumeSettings::MixerChangeListener (i, mixerManager, settings, &soloMuteMirror));
        for (auto parameter : { settings->getGainParameter(), settings->getPanParameter(), settings->getSoloParameter(),
                                settings->getMuteParameter() })
            parameter->addListener (listener, false);

        // Keys run "track0.volume" to "track3.volume" (and ".detail" below); they name each object
        // in the state XML, so restoring matches saved state by these exact strings.
        serializer->addControllable (settings.get(), "track" + juce::String (i) + ".volume");
    }

    for (int i = 0; i < numVoiceTracks; ++i)
    {
        CtvrJCantorelDetailSettings::Ptr settings (new CtvrJCantorelDetailSettings());
        detailSettings.add (settings);

        auto* listener = detailChangeListeners.add (new CtvrJCantorelDetailSettings::ChangeListener (i, mixerManager, settings));
        for (auto parameter : { settings->getTuneParameter(), settings->getDriftParameter(), settings->getTimingParameter(),
                                settings->getShapeParameter() })
            parameter->addListener (listener, false);
        // The detail listener also follows the mixer manager, whose change messages make it resend
        // all four values to the voices of the current mixer.
        mixerManager->addChangeListener (listener);

        serializer->addControllable (settings.get(), "track" + juce::String (i) + ".detail");
    }

    // This runs after both loops, so every listener is already registered when these defaults are
    // written.
    for (int i = 0; i < numVoiceTracks; ++i)
    {
        volumeSettings[i]->getGainDbParameter()->getValue()->setDouble (defaultMix[i].gainDb);
        volumeSettings[i]->getPanParameter()->getValue()->setDouble (defaultMix[i].pan);
    }
}

CtvrJCantorelControllableWiring::~CtvrJCantorelControllableWiring()
{
    attachment = nullptr; // the bindings go before what they bind
    serializer = nullptr;
    soloMuteMirror.clear();
    detailChangeListeners.clear(); // each unregisters itself
    detailSettings.clear();
    mixerChangeListeners.clear(); // each unregisters itself
    volumeSettings.clear();
}

void CtvrJCantorelControllableWiring::setAttachment (std::unique_ptr<Attachment> newAttachment)
{
    attachment = nullptr;
    attachment = std::move (newAttachment);
}

std::unique_ptr<juce::XmlElement> CtvrJCantorelControllableWiring::createStateXml()
{
    return serializer->createStateXml();
}

void CtvrJCantorelControllableWiring::applyPendingChanges()
{
    for (auto* listener : mixerChangeListeners)
        listener->updateTrack();
}

void CtvrJCantorelControllableWiring::restoreStateFromXml (const juce::XmlElement& state)
{
    serializer->restoreFromXml (state);
}

void CtvrJCantorelControllableWiring::holdDetailChanges (bool shouldHold)
{
    // On release each listener applies all four detail values to its track's voices once; holding
    // or releasing twice in a row does nothing extra.
    for (auto* listener : detailChangeListeners)
        listener->setHeld (shouldHold);
}
