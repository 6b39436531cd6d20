#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMainDisplayBoundsSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJProjectSettings.h"

const juce::Colour CtvrJCantorelProjectManager::defaultTrackColour ((juce::uint8) 158, (juce::uint8) 209, (juce::uint8) 165);

namespace
{
const char* const pianoRollKeys[] = { "PitchView_X", "PitchView_Y", "PitchView_W", "PitchView_H" };
const char* const arrangerKeys[] = { "TrackView_X", "TrackView_Y", "TrackView_W", "TrackView_H" };

void writeBounds (juce::XmlElement& element, const char* const* keys, juce::Rectangle<int> r)
{
    element.setAttribute (keys[0], r.getX());
    element.setAttribute (keys[1], r.getY());
    element.setAttribute (keys[2], r.getWidth());
    element.setAttribute (keys[3], r.getHeight());
}

juce::Rectangle<int> readBounds (const juce::XmlElement& element, const char* const* keys, juce::Rectangle<int> fallback)
{
    return { element.getIntAttribute (keys[0], fallback.getX()), element.getIntAttribute (keys[1], fallback.getY()),
             element.getIntAttribute (keys[2], fallback.getWidth()), element.getIntAttribute (keys[3], fallback.getHeight()) };
}
} // namespace

CtvrJCantorelProjectManager::CtvrJCantorelProjectManager (CtvrJMixerManager* mixers, CtvrJLoopableTransportSource* transportSource,
                                                          CtvrJMainDisplayBoundsSource* pianoRoll, CtvrJMainDisplayBoundsSource* arranger,
                                                          CtvrJProjectSettings* owner)
    : mixerManager (mixers), transport (transportSource), pianoRollView (pianoRoll), arrangerView (arranger), processor (owner)
{
}

CtvrJCantorelProjectManager::~CtvrJCantorelProjectManager() = default;

juce::Rectangle<int> CtvrJCantorelProjectManager::boundsOf (const CtvrJMainDisplayBoundsSource* view)
{
    return view != nullptr ? view->getMainDisplayBounds() : juce::Rectangle<int>();
}

juce::XmlElement* CtvrJCantorelProjectManager::createXml (const juce::String& tagName, int)
{
    auto* root = new juce::XmlElement (tagName);
    root->setAttribute ("bFollowHost", processor->getFollowHost());
    root->setAttribute ("bMidiTriggerMode", processor->getMidiTriggerMode());

    const int numMixers = mixerManager->getNumMixers();
    root->setAttribute ("NumOfMixers", numMixers);
    root->setAttribute ("TargetTuningFreq", (double) mixerManager->getTargetTuningFreq());
    root->setAttribute ("EnableTargetTuningFreqCompensation", mixerManager->isTargetTuningFreqCompensationEnabled() ? 1 : 0);
    root->setAttribute ("EnableHostTempoSync", mixerManager->isHostTempoSyncEnabled() ? 1 : 0);

    const int previous = mixerManager->getCurrentMixerIndex();

    for (int i = 0; i < numMixers; ++i)
    {
        if (numMixers == 1)
        {
            writeMixerElement (*root);
            continue;
        }

        auto* element = new juce::XmlElement ("Mixer_" + juce::String (i));
        mixerManager->setCurrentMixer (i, true);
        writeMixerElement (*element);
        root->addChildElement (element);
    }

    if (numMixers > 1)
        mixerManager->setCurrentMixer (previous, true);

    return root;
}

void CtvrJCantorelProjectManager::writeMixerElement (juce::XmlElement& element)
{
    auto* mixer = mixerManager->getCurrentMixer();

    element.setAttribute ("NumOfTracks", mixer != nullptr ? mixer->getNumSources() : 0);
    element.setAttribute ("BPM", tempo);
    element.setAttribute ("Numerator", numerator);
    element.setAttribute ("Denominator", denominator);
    element.setAttribute ("TransportPos", transport->getCurrentPosition());
    element.setAttribute ("SoloFollowsActivation", mixer != nullptr && mixer->getSoloFollowsActivation() ? 1 : 0);
    element.setAttribute ("ShowOnlyActive", mixer != nullptr && mixer->getShowOnlyActive() ? 1 : 0);
    writeBounds (element, pianoRollKeys, boundsOf (pianoRollView));
    writeBounds (element, arrangerKeys, boundsOf (arrangerView));

    if (mixer != nullptr)
        element.addChildElement (mixer->createXml ("Mixer", 1));

    // The voices write their own track entries; they join with the melody loader.
    element.createNewChildElement ("Tracks");
}

int CtvrJCantorelProjectManager::restoreFromXml (const juce::XmlElement* root, int)
{
    if (root == nullptr || hasNegativeCount (*root))
        return 0;

    const int previous = mixerManager->getCurrentMixerIndex();
    const int existing = mixerManager->getNumMixers();

    processor->setFollowHost (root->getIntAttribute ("bFollowHost", processor->getFollowHost()) != 0 ? 1 : 0);
    processor->setMidiTriggerMode (root->getIntAttribute ("bMidiTriggerMode", processor->getMidiTriggerMode()) != 0 ? 1 : 0);
    const int stated = root->getIntAttribute ("NumOfMixers", 1);
    const int numMixers = numMixersToRead (*root);
    mixerManager->setTargetTuningFreq ((float) root->getDoubleAttribute ("TargetTuningFreq", mixerManager->getTargetTuningFreq()));
    mixerManager->setTargetTuningFreqCompensationEnabled (
        root->getIntAttribute ("EnableTargetTuningFreqCompensation", mixerManager->isTargetTuningFreqCompensationEnabled() ? 1 : 0) != 0);
    mixerManager->setHostTempoSyncEnabled (root->getIntAttribute ("EnableHostTempoSync", mixerManager->isHostTempoSyncEnabled() ? 1 : 0) != 0);

    static const juce::Colour namedColours[] = { juce::Colours::orange, juce::Colours::red, juce::Colours::blue, juce::Colours::green };

    for (int i = existing; i < numMixers; ++i)
    {
        auto* mixer = new CtvrJPositionableMixerAudioSource (defaultTrackColour);
        mixerManager->addMixer (mixer);
        mixerManager->setCurrentMixer (mixerManager->indexOfMixer (mixer), true);
        mixer->ensureTrack (3);
        mixer->setTrackActive (0, true);
        for (int t = 0; t < 4; ++t)
            mixer->setTrackColour (t, namedColours[t]);
    }

    // The restored project has exactly the mixers its document names, so that it saves back as
    // it was read; the arrangement always stays.
    removeMixersFrom (juce::jmax (1, numMixers));

    for (int j = 0; j < numMixers; ++j)
    {
        const juce::XmlElement* element = stated == 1 ? root : root->getChildByName ("Mixer_" + juce::String (j));
        if (element == nullptr || j >= mixerManager->getNumMixers())
            continue;

        mixerManager->setCurrentMixer (j, true);
        readMixerElement (*element);
    }

    mixerManager->setCurrentMixer (previous < mixerManager->getNumMixers() ? previous : 0, true);
    return 1;
}

bool CtvrJCantorelProjectManager::hasNegativeCount (const juce::XmlElement& root)
{
    if (root.getIntAttribute ("NumOfMixers", 1) < 0)
        return true;

    auto tracksNegative = [] (const juce::XmlElement& element) {
        const auto* mixerXml = element.getChildByName ("Mixer");
        return mixerXml != nullptr && mixerXml->getIntAttribute ("NumOfMixerTracks", 0) < 0;
    };

    if (tracksNegative (root))
        return true;
    for (auto* child : root.getChildIterator())
        if (child->getTagName().startsWith ("Mixer_") && tracksNegative (*child))
            return true;
    return false;
}

int CtvrJCantorelProjectManager::numMixersToRead (const juce::XmlElement& root)
{
    const int stated = root.getIntAttribute ("NumOfMixers", 1);
    if (stated <= 1)
        return stated;

    // A count says how much to allocate, so it is taken no further than the mixer elements
    // that are there: up to the highest one present below it (a missing one in between is
    // skipped when read).
    int highest = -1;
    for (auto* child : root.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (! tag.startsWith ("Mixer_"))
            continue;
        const auto digits = tag.substring (6);
        if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
            continue;
        const auto index = digits.getLargeIntValue();
        if (juce::String (index) == digits && index < stated)
            highest = juce::jmax (highest, (int) index);
    }
    return juce::jmin (highest + 1, maxMixers);
}

void CtvrJCantorelProjectManager::removeMixersFrom (int keep)
{
    if (mixerManager->getNumMixers() <= keep)
        return;

    // The transport must not be left playing a mixer that goes.
    const auto* playing = transport->getSource();
    for (int i = keep; i < mixerManager->getNumMixers(); ++i)
        if (mixerManager->getMixer (i) == playing)
            transport->setSource (mixerManager->getMixer (0), 0, 0.0);

    while (mixerManager->getNumMixers() > keep)
        mixerManager->removeMixer (mixerManager->getNumMixers() - 1, true);
}

void CtvrJCantorelProjectManager::readMixerElement (const juce::XmlElement& element)
{
    auto* mixer = mixerManager->getCurrentMixer();
    mixer->setTrackActive (0, true);

    tempo = element.getDoubleAttribute ("BPM", tempo);
    numerator = element.getIntAttribute ("Numerator", 4);
    denominator = element.getIntAttribute ("Denominator", 4);

    mixer->removeAllSources();
    while (mixer->getNumTracks() > 1)
        mixer->removeTrack (mixer->getNumTracks() - 1);

    if (auto* mixerXml = element.getChildByName ("Mixer"))
        mixer->restoreFromXml (mixerXml, 1);

    // Track entries ("Tracks" children, or the element's own children in a document without a
    // "Mixer" child) are loaded by the melody loader, which joins with the voices.

    mixer->setSoloFollowsActivation (element.getIntAttribute ("SoloFollowsActivation", 0) != 0);
    mixer->setShowOnlyActive (element.getIntAttribute ("ShowOnlyActive", 0) != 0);

    pianoRollBounds = readBounds (element, pianoRollKeys, boundsOf (pianoRollView));
    arrangerBounds = readBounds (element, arrangerKeys, boundsOf (arrangerView));

    transport->setPosition (element.getDoubleAttribute ("TransportPos", 0.0), false);
}

void CtvrJCantorelProjectManager::setTempo (double bpm)
{
    if (! (bpm > 0.0))
        return;

    for (int m = 0; m < mixerManager->getNumMixers(); ++m)
        if (auto* mixer = mixerManager->getMixer (m))
            for (int s = 0; s < mixer->getNumSources(); ++s)
                if (auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer->getSource (s)))
                    voice->setExternalTempo ((float) bpm);

    const double ratio = tempo / bpm;
    transport->setPosition (transport->getCurrentPosition() * ratio, false);
    transport->setLoopStart (transport->getLoopStart() * ratio);
    transport->setLoopEnd (transport->getLoopEnd() * ratio);
    tempo = bpm;
}
