/*
 * Binds each track's pad, gain fader and voice column to the engine wiring's volume and detail
 * settings, translating in both directions. Parameter changes move the widgets without notifying
 * them back, and user drags are bracketed by automation gestures and written through the
 * parameters' automation handles. TrackActivationListener makes a hovered track the mixer's active
 * one and shades voice columns, while TrackCountChangeListener enables only the voices in use. The
 * wiring creates every listener in its constructor and calls each once by hand, so the widgets
 * match the current values and voice count before any broadcast. Its destructor unbinds the
 * connector first and then destroys the listeners, roughly in reverse order.
 */
#include "editor/CtvrJCantorelWidgetWiring.h"

#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "resources/CtvrJInputState.h"

namespace
{
// Does nothing when there is no mixer manager or it has no current mixer.
void makeTrackActive (CtvrJMixerManager* mixerManager, int track)
{
    if (auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr)
        mixer->setTrackActive (track, true);
}

// Reads a parameter value as a double; value must be non-null because it is dereferenced
// unchecked.
double doubleOf (tvrControllableAPI::ParameterValue* value) { return value->getDouble(); }
} // namespace

//==============================================================================
CtvrJCantorelWidgetWiring::NupsiChangeListener::NupsiChangeListener (CtvrJCantorelVolumeSettings::Ptr settings,
                                                                     CtvrJCantorelStereoMixer* padToMove, int trackIndex,
                                                                     CtvrJMixerManager* manager)
    : pad (padToMove),
      gainDb (settings->getGainDbParameter()),
      pan (settings->getPanParameter()),
      solo (settings->getSoloParameter()),
      mute (settings->getMuteParameter()),
      track (trackIndex),
      mixerManager (manager)
{
    // Listens to the pad's drags and to all four parameters, so a solo or mute change also
    // recomputes the handle position.
    pad->addVolumeChangeListener (this);
    for (auto* p : { gainDb.get(), pan.get(), solo.get(), mute.get() })
        p->addListener (this, false);
}

CtvrJCantorelWidgetWiring::NupsiChangeListener::~NupsiChangeListener()
{
    pad->removeVolumeChangeListener (this);
    for (auto* p : { gainDb.get(), pan.get(), solo.get(), mute.get() })
        p->removeListener (this, false);
}

// Whichever parameter changed, both axes are recomputed from gainDb and pan: pan goes on x, and
// gain goes on y inverted, so a normalized gain of 0.8 gives y = 0.2.
void CtvrJCantorelWidgetWiring::NupsiChangeListener::parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter>)
{
    const float g = gainNormalizer.toNormalized (doubleOf (gainDb->getValue()), doubleOf (gainDb->getMinimum()),
                                                 doubleOf (gainDb->getMaximum()));
    const float p = panNormalizer.toNormalized (doubleOf (pan->getValue()), doubleOf (pan->getMinimum()),
                                                doubleOf (pan->getMaximum()));
    pad->setNupsiPosition (p, 1.0f - g);
}

// Opens a gesture on both parameters so the host groups the drag's writes; a parameter without an
// automation handle gets no gesture.
void CtvrJCantorelWidgetWiring::NupsiChangeListener::nupsiDragStarted()
{
    if (auto handle = gainDb->getAutomationHandle())
        handle->beginGesture();
    if (auto handle = pan->getAutomationHandle())
        handle->beginGesture();
}

void CtvrJCantorelWidgetWiring::NupsiChangeListener::nupsiMoved()
{
    // Inverse of parameterChanged: y = 0.2 becomes normalized gain 0.8 before it is mapped back
    // into gainDb's minimum-to-maximum range.
    const auto position = pad->getNupsiPosition();
    const double newGain = gainNormalizer.fromNormalized (1.0f - position.y, doubleOf (gainDb->getMinimum()),
                                                          doubleOf (gainDb->getMaximum()));
    const double newPan = panNormalizer.fromNormalized (position.x, doubleOf (pan->getMinimum()), doubleOf (pan->getMaximum()));
    // The values come back from the host and move the handle to where they landed.
    if (auto handle = gainDb->getAutomationHandle())
        handle->sendDouble (newGain);
    if (auto handle = pan->getAutomationHandle())
        handle->sendDouble (newPan);
    // Every move, not only the drag start, makes this pad's track the active one.
    makeTrackActive (mixerManager, track);
}

// Closes the gestures that nupsiDragStarted opened, again only on parameters that have an
// automation handle.
void CtvrJCantorelWidgetWiring::NupsiChangeListener::nupsiDragEnded()
{
    if (auto handle = pan->getAutomationHandle())
        handle->endGesture();
    if (auto handle = gainDb->getAutomationHandle())
        handle->endGesture();
}

//==============================================================================
CtvrJCantorelWidgetWiring::GainSliderListener::GainSliderListener (tvrControllableAPI::ParameterDef::Ptr gainParameter,
                                                                   juce::Slider* sliderToRun, int trackIndex,
                                                                   CtvrJMixerManager* manager)
    : gainDb (std::move (gainParameter)), slider (sliderToRun), track (trackIndex), mixerManager (manager)
{
    // The slider runs on a normalized 0 to 1 scale with continuous steps (interval 0);
    // gainNormalizer converts to and from gainDb's own range.
    slider->setRange (0.0, 1.0, 0.0);
    slider->addListener (this);
    // Also registered as a mouse listener, on the slider itself only, for the command-click reset
    // in mouseUp.
    slider->addMouseListener (this, false);
    gainDb->addListener (this, false);
}

CtvrJCantorelWidgetWiring::GainSliderListener::~GainSliderListener()
{
    gainDb->removeListener (this, false);
    slider->removeListener (this);
    slider->removeMouseListener (this);
}

// Maps the slider's 0 to 1 position into gainDb's range and sends it through the automation
// handle, if there is one.
void CtvrJCantorelWidgetWiring::GainSliderListener::sliderValueChanged (juce::Slider*)
{
    const auto value = gainNormalizer.fromNormalized ((float) slider->getValue(), doubleOf (gainDb->getMinimum()),
                                                      doubleOf (gainDb->getMaximum()));
    if (auto handle = gainDb->getAutomationHandle())
        handle->sendDouble (value);
}

// Opens the gesture that sliderDragEnded closes; the track is made active only at the start of the
// drag.
void CtvrJCantorelWidgetWiring::GainSliderListener::sliderDragStarted (juce::Slider*)
{
    if (auto handle = gainDb->getAutomationHandle())
        handle->beginGesture();
    makeTrackActive (mixerManager, track);
}

void CtvrJCantorelWidgetWiring::GainSliderListener::sliderDragEnded (juce::Slider*)
{
    if (auto handle = gainDb->getAutomationHandle())
        handle->endGesture();
}

void CtvrJCantorelWidgetWiring::GainSliderListener::parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter>)
{
    // dontSendNotification keeps this update from reaching sliderValueChanged, which would
    // otherwise send the value straight back out through the handle.
    slider->setValue (gainNormalizer.toNormalized (doubleOf (gainDb->getValue()), doubleOf (gainDb->getMinimum()),
                                                   doubleOf (gainDb->getMaximum())),
                      juce::dontSendNotification);
}

void CtvrJCantorelWidgetWiring::GainSliderListener::mouseUp (const juce::MouseEvent& e)
{
    // The keys held now, as the views ask for them.
    if (! CtvrJInputState::getCurrentModifiers().isCommandDown() || e.mouseWasDraggedSinceMouseDown())
        return;

    // A command-click without any drag resets gainDb to its default value, as one complete gesture
    // through the handle, or by assigning the default directly when there is no handle.
    if (auto handle = gainDb->getAutomationHandle())
    {
        handle->beginGesture();
        handle->sendDouble (doubleOf (gainDb->getDefaultValue()));
        handle->endGesture();
    }
    else
    {
        gainDb->getValue()->assign (*gainDb->getDefaultValue());
    }
}

//==============================================================================
CtvrJCantorelWidgetWiring::TrackActivationListener::TrackActivationListener (
    int trackIndex, CtvrJMixerManager* manager, CtvrJCantorelDetailSettingsTab::CVoiceContainer* containerToShade,
    CtvrJCantorelStereoMixer* padToWatch, CtvrJHarmonizationManager* harmonization)
    : track (trackIndex), mixerManager (manager), container (containerToShade), pad (padToWatch),
      harmonizationManager (containerToShade != nullptr ? harmonization : nullptr)
{
    // Exactly one of container and pad must be set; watched() relies on this to pick the
    // component.
    jassert ((container == nullptr) != (pad == nullptr));
    // With true, mouse events from the watched component's children count too, so entering any
    // control inside a column activates its track.
    watched()->addMouseListener (this, true);
    mixerManager->addChangeListener (this);
    // Only column listeners keep a harmonization manager (the constructor drops it when there is
    // no container), so only columns reshade when the voice count changes.
    if (harmonizationManager != nullptr)
        harmonizationManager->addChangeListener (this);
}

CtvrJCantorelWidgetWiring::TrackActivationListener::~TrackActivationListener()
{
    if (harmonizationManager != nullptr)
        harmonizationManager->removeChangeListener (this);
    mixerManager->removeChangeListener (this);
    watched()->removeMouseListener (this);
}

juce::Component* CtvrJCantorelWidgetWiring::TrackActivationListener::watched() const noexcept
{
    return container != nullptr ? static_cast<juce::Component*> (container) : static_cast<juce::Component*> (pad);
}

void CtvrJCantorelWidgetWiring::TrackActivationListener::mouseEnter (const juce::MouseEvent&)
{
    // A disabled pad or column, one whose voice is not in use, never takes over the active track.
    if (watched()->isEnabled())
        makeTrackActive (mixerManager, track);
}

void CtvrJCantorelWidgetWiring::TrackActivationListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Pads are not shaded here; TrackCountChangeListener sets their alpha.
    if (container == nullptr)
        return;
    auto* mixer = mixerManager->getCurrentMixer();
    const bool active = mixer != nullptr && mixer->isTrackActive (track);
    // Three shades: disabled gives 0.5, enabled and active gives 1.0, and enabled but inactive
    // gives 0.85; with no current mixer, an enabled column gets 0.85.
    container->setAlpha (! container->isEnabled() ? 0.5f : active ? 1.0f : 0.85f);
}

//==============================================================================
CtvrJCantorelWidgetWiring::TrackCountChangeListener::TrackCountChangeListener (CtvrJHarmonizationManager* manager,
                                                                               CtvrJCantorelVolumeSettingsTab* mixer,
                                                                               CtvrJCantorelDetailSettingsTab* voiceControl)
    : harmonizationManager (manager), mixerTab (mixer), voiceControlTab (voiceControl)
{
    harmonizationManager->addChangeListener (this);
}

CtvrJCantorelWidgetWiring::TrackCountChangeListener::~TrackCountChangeListener()
{
    harmonizationManager->removeChangeListener (this);
}

void CtvrJCantorelWidgetWiring::TrackCountChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // lastVoiceCount starts at -1, so the first call applies any count that is not -1.
    const int n = harmonizationManager->getMaxNumOfVoices();
    if (n == lastVoiceCount)
        return;

    if (mixerTab != nullptr)
    {
        const auto& pads = mixerTab->getStereoMixers();
        for (int i = 0; i < pads.size(); ++i)
        {
            // Voice 0 stays enabled even when n is 0; for example, with n = 2 and four pads, pads
            // 0 and 1 are enabled and pads 2 and 3 are disabled and dimmed to 0.5.
            const bool enabled = i == 0 || i < n;
            pads.getUnchecked (i)->setEnabled (enabled);
            pads.getUnchecked (i)->setAlpha (enabled ? 1.0f : 0.5f);
        }
    }
    if (voiceControlTab != nullptr)
    {
        // Their alpha follows through their track activation listeners, told next.
        const auto& columns = voiceControlTab->getVoiceContainers();
        for (int i = 0; i < columns.size(); ++i)
            columns.getUnchecked (i)->setEnabled (i == 0 || i < n);
    }
    lastVoiceCount = n;
}

//==============================================================================
CtvrJCantorelWidgetWiring::CtvrJCantorelWidgetWiring (CtvrJCantorelControllableWiring& wiring, CtvrJCantorelWidgetHost& host,
                                                      CtvrJMixerManager& mixers, CtvrJHarmonizationManager& harmonization,
                                                      CtvrJLoopableTransportSource& transport)
    : connector (new tvrControllableToolbox::ControllableComponentConnector()),
      engineWiring (wiring),
      ui (host),
      mixerManager (mixers),
      harmonizationManager (harmonization)
{
    auto& mixerTab = ui.getVolumeSettingsTab();
    auto& voiceControlTab = ui.getDetailSettingsTab();
    // Wires only as many tracks as the engine, the pads and the voice columns all have; for
    // example, 4 engine tracks and 3 columns wire tracks 0 to 2.
    const int numTracks = juce::jmin (engineWiring.getNumTracks(), mixerTab.getStereoMixers().size(),
                                      voiceControlTab.getVoiceContainers().size());

    // Volume side.
    for (int i = 0; i < numTracks; ++i)
    {
        auto settings = engineWiring.getVolumeSettings (i);
        auto* pad = mixerTab.getStereoMixers()[i];
        auto* faders = mixerTab.getSliderOverlays()[i];

        // The OwnedArrays own these listeners, which live until the destructor clears them.
        auto* padListener = padListeners.add (new NupsiChangeListener (settings, pad, i, &mixerManager));
        auto* gainListener = gainSliderListeners.add (
            new GainSliderListener (settings->getGainDbParameter(), &faders->getGainSlider(), i, &mixerManager));
        // Besides the listeners above, both the pad and its fader overlay are bound to the same
        // settings through the connector.
        connector->connect (*pad, *settings);
        connector->connect (*faders, *settings);
        // Pad activation listener: with no container and no harmonization manager, it only
        // activates its track on hover.
        trackActivationListeners.add (new TrackActivationListener (i, &mixerManager, nullptr, pad, nullptr));

        // The settings hold their values already: show them now.
        padListener->parameterChanged (nullptr);
        gainListener->parameterChanged (nullptr);
    }
    // Called once by hand so the pads are enabled and dimmed for the current voice count before
    // any change arrives.
    mixerTabCountListener = std::make_unique<TrackCountChangeListener> (&harmonizationManager, &mixerTab, nullptr);
    mixerTabCountListener->changeListenerCallback (&harmonizationManager);
    meterTimer = std::make_unique<MixerMeterUpdateTimer> (mixerTab.getStereoMixers(), mixerManager, transport);
    meterTimer->start();

    // Detail side.
    detailChangeListener = ui.getDetailChangeListener();
    for (int i = 0; i < numTracks; ++i)
    {
        auto* column = voiceControlTab.getVoiceContainers()[i];
        // Each voice's detail broadcaster, where one exists, notifies the host's listener.
        if (detailChangeListener != nullptr)
            if (auto* listener = engineWiring.getDetailChangeListener (i))
                listener->addChangeListener (detailChangeListener);
        connector->connect (*column, *engineWiring.getDetailSettings (i));
        // A column binds to both its detail settings and its volume settings.
        connector->connect (*column, *engineWiring.getVolumeSettings (i));
        trackActivationListeners.add (new TrackActivationListener (i, &mixerManager, column, nullptr, &harmonizationManager));
    }
    voiceControlTabCountListener = std::make_unique<TrackCountChangeListener> (&harmonizationManager, nullptr, &voiceControlTab);
    // Runs before the shading pass below, because TrackActivationListener reads each column's
    // isEnabled to choose its alpha.
    voiceControlTabCountListener->changeListenerCallback (&harmonizationManager);
    // The columns' shades, before any change arrives.
    for (auto* listener : trackActivationListeners)
        listener->changeListenerCallback (nullptr);
}

CtvrJCantorelWidgetWiring::~CtvrJCantorelWidgetWiring()
{
    // Unbinds the widgets from the settings first, while every listener still exists.
    connector->disconnectAll();

    // Detaches from every engine track's broadcaster, not only the wired ones, as the counterpart
    // of the constructor's attach loop.
    if (detailChangeListener != nullptr)
        for (int i = 0; i < engineWiring.getNumTracks(); ++i)
            if (auto* listener = engineWiring.getDetailChangeListener (i))
                listener->removeChangeListener (detailChangeListener);

    // Each listener unregisters itself as it goes.
    meterTimer = nullptr;
    voiceControlTabCountListener = nullptr;
    trackActivationListeners.clear();
    mixerTabCountListener = nullptr;
    gainSliderListeners.clear();
    padListeners.clear();
    connector = nullptr;
}
