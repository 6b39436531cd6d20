#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMainDisplayBoundsSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJProjectSettings.h"
#include "engine/CtvrJProjectVoiceFiles.h"

#include <cmath>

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

// What a track entry's "Type" makes. The reader finds the class name inside the text.
enum class VoiceKind
{
    audio,
    midi,
    unknown
};

struct VoiceTypeRow
{
    const char* text;
    VoiceKind kind;
};

const VoiceTypeRow voiceTypes[] = {
    { CtvrJCantorelProjectManager::midiVoiceType, VoiceKind::midi },
    { CtvrJCantorelProjectManager::audioVoiceType, VoiceKind::audio },
    { CtvrJCantorelProjectManager::harmonyVoiceType, VoiceKind::audio },
};

VoiceKind kindOfType (const juce::String& type)
{
    for (const auto& row : voiceTypes)
        if (type.contains (juce::String (row.text).fromFirstOccurrenceOf ("class ", false, false)))
            return row.kind;
    return VoiceKind::unknown;
}

// A transport at rest has no play run: its notes are written as a restore reads them, none
// active, so that a state saved at rest saves back as it was.
juce::XmlElement* withoutPlayRun (juce::XmlElement* voice, bool playing)
{
    if (! playing)
        for (auto* note : voice->getChildIterator())
            if (note->getTagName().startsWith ("Pitch_") && note->hasAttribute ("bWasActive"))
                note->setAttribute ("bWasActive", 0);
    return voice;
}

// Beyond any timeline (over 30 years), yet a whole number of samples at any rate, exact in a
// double and in 64 bits, so that a stored position reads back as it was written.
constexpr double maxTransportSeconds = 1.0e9;

double readTransportPosition (const juce::XmlElement& element)
{
    const double seconds = readExactDouble (element, "TransportPos", 0.0);
    if (std::isnan (seconds))
        return 0.0;
    return juce::jlimit (0.0, maxTransportSeconds, seconds);
}

// A beat count or note value: a whole number above 0; anything else leaves the default 4.
int readMetre (const juce::XmlElement& element, const char* name)
{
    const auto text = element.getStringAttribute (name).trim();
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return 4;
    const int value = text.getIntValue();
    return value > 0 ? value : 4;
}
} // namespace

juce::Rectangle<int> CtvrJCantorelProjectManager::boundsOf (const CtvrJMainDisplayBoundsSource* view)
{
    return view != nullptr ? view->getMainDisplayBounds() : juce::Rectangle<int>();
}

// ---- writing -------------------------------------------------------------------------------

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

    for (int i = 0; i < numMixers; ++i)
    {
        if (numMixers == 1)
        {
            writeMixerElement (*root, mixerManager->getMixer (0));
            continue;
        }

        auto* element = new juce::XmlElement ("Mixer_" + juce::String (i));
        writeMixerElement (*element, mixerManager->getMixer (i));
        root->addChildElement (element);
    }

    // Only with a controller the element would hold: one whose melody is gone (a copy of it may
    // wait on the clipboard) is not part of the project.
    if (harmonizationManager != nullptr && ! harmonizationManager->pruneMainControllers().isEmpty())
        root->addChildElement (harmonizationManager->createXml ("HarmonizerController", 1));

    if (snapshotDocument != nullptr)
        root->addChildElement (snapshotDocument->createXml ("Snapshots", 1));

    return root;
}

void CtvrJCantorelProjectManager::writeMixerElement (juce::XmlElement& element, CtvrJPositionableMixerAudioSource* mixer)
{
    element.setAttribute ("NumOfTracks", (mixer != nullptr ? mixer->getNumSources() : 0) + keptEntries.numOf (mixer));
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

    auto* tracks = element.createNewChildElement ("Tracks");
    if (mixer != nullptr)
        writeTrackEntries (*tracks, *mixer);
    // A voice with nothing to save writes no entry: the count is of the entries written.
    element.setAttribute ("NumOfTracks", tracks->getNumChildElements());
}

void CtvrJCantorelProjectManager::writeTrackEntries (juce::XmlElement& tracks, CtvrJPositionableMixerAudioSource& mixer)
{
    keptEntries.writeMerged (tracks, &mixer, mixer.getNumSources(), [&] (int j, const juce::String& name) {
        auto* source = mixer.getSource (j);
        auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (source);
        const char* type = voiceTypeOf (source);
        if (voice == nullptr || type == nullptr || voice->getUsedLength() <= 0)
            return;

        auto* entry = tracks.createNewChildElement (name);
        entry->setAttribute ("TrackNum", mixer.getTrackOfSource (source));
        entry->setAttribute ("Type", type);

        if (type == midiVoiceType)
        {
            entry->addChildElement (withoutPlayRun (voice->createXml ("MidiObject", 1), transport->isPlaying()));
            return;
        }

        const auto file = voice->getSourceFile();
        auto* reader = voice->getReader();
        entry->setAttribute ("FilePath", file.getFullPathName());
        entry->setAttribute ("FileCreationTime", file.existsAsFile() ? file.getCreationTime().toString (true, true, true, false) : juce::String());
        entry->setAttribute ("FileLengthInSamples", juce::String (reader != nullptr ? reader->lengthInSamples : (juce::int64) 0));
        entry->addChildElement (withoutPlayRun (voice->createXml ("AudioObject", 1), transport->isPlaying()));
    });
}

// ---- reading -------------------------------------------------------------------------------

int CtvrJCantorelProjectManager::restoreFromXml (const juce::XmlElement* root, int)
{
    if (root == nullptr || hasNegativeCount (*root))
        return 0;

    const int previous = mixerManager->getCurrentMixerIndex();
    const int existing = mixerManager->getNumMixers();

    // A new document: what waited for the last one goes with it, its controllers too.
    if (harmonizationManager != nullptr)
        harmonizationManager->removeControllersWithoutMelody();
    keptEntries.clear();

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
        mixer->ensureTrack (3);
        mixer->setTrackActive (0, true);
        for (int t = 0; t < 4; ++t)
            mixer->setTrackColour (t, namedColours[t]);
        mixerManager->addMixer (mixer);
    }

    // The restored project has exactly the mixers its document names, so that it saves back as
    // it was read; the arrangement always stays.
    removeMixersFrom (juce::jmax (1, numMixers));

    for (int j = 0; j < numMixers; ++j)
    {
        const juce::XmlElement* element = stated == 1 ? root : root->getChildByName ("Mixer_" + juce::String (j));
        auto* mixer = mixerManager->getMixer (j);
        if (element == nullptr || mixer == nullptr)
            continue;

        readMixerElement (*element, *mixer);
    }

    if (harmonizationManager != nullptr)
        if (auto* controllers = root->getChildByName ("HarmonizerController"))
            harmonizationManager->restoreFromXml (controllers, 1);

    if (snapshotDocument != nullptr)
        if (auto* snapshots = root->getChildByName ("Snapshots"))
            snapshotDocument->restoreFromXml (snapshots, 1);

    mixerManager->setCurrentMixer (previous < mixerManager->getNumMixers() ? previous : 0, true);
    // Every voice at the transport's read position, also those of a mixer whose element was
    // missing (it kept its voices), as a restore of the saved document would place them.
    transport->setPosition (transport->getCurrentPosition(), false);

    // Asking the user is for later: a host's restore cannot wait for an answer.
    if (getNumKeptEntriesWaitingForFiles() > 0 && editor != nullptr && editor->isContentShowing())
    {
        juce::WeakReference<CtvrJCantorelProjectManager> self (this);
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->runRelocation();
        });
    }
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
    {
        keptEntries.dropMixer (mixerManager->getMixer (mixerManager->getNumMixers() - 1));
        mixerManager->removeMixer (mixerManager->getNumMixers() - 1, true);
    }
}

void CtvrJCantorelProjectManager::readMixerElement (const juce::XmlElement& element, CtvrJPositionableMixerAudioSource& mixer)
{
    mixer.setTrackActive (0, true);

    // Refused as setTempo refuses them: a tempo of 0 would send the transport and the loop to 0
    // at the next tempo change, a huge one would overflow them.
    if (const double bpm = readExactDouble (element, "BPM", tempo); isUsableTempo (bpm))
        tempo = bpm;
    numerator = readMetre (element, "Numerator");
    denominator = readMetre (element, "Denominator");

    mixer.removeAllSources();
    while (mixer.getNumTracks() > 1)
        mixer.removeTrack (mixer.getNumTracks() - 1);

    const juce::XmlElement* entries = &element;
    if (auto* mixerXml = element.getChildByName ("Mixer"))
    {
        mixer.restoreFromXml (mixerXml, 1);
        entries = element.getChildByName ("Tracks");
    }

    // The voices are placed where the document's transport stands as they are built, as in an
    // instance that holds them already: not first at 0, which would restart a note there.
    transport->setPosition (readTransportPosition (element), false);

    if (entries != nullptr)
        for (auto* entry : entries->getChildIterator())
            readTrackEntry (*entry, mixer);

    mixer.setSoloFollowsActivation (element.getIntAttribute ("SoloFollowsActivation", 0) != 0);
    mixer.setShowOnlyActive (element.getIntAttribute ("ShowOnlyActive", 0) != 0);

    pianoRollBounds = readBounds (element, pianoRollKeys, boundsOf (pianoRollView));
    arrangerBounds = readBounds (element, arrangerKeys, boundsOf (arrangerView));

    transport->setPosition (readTransportPosition (element), false);
}

void CtvrJCantorelProjectManager::readTrackEntry (const juce::XmlElement& entry, CtvrJPositionableMixerAudioSource& mixer)
{
    const auto kind = kindOfType (entry.getStringAttribute ("Type"));
    if (kind == VoiceKind::unknown)
        return;

    if (kind == VoiceKind::midi)
    {
        // Its notes are in its element, and there is no file to find: without the element there
        // is nothing to read.
        if (auto* voiceXml = entry.getChildByName ("MidiObject"))
        {
            Miss ignored = Miss::none;
            loadSourceInto (mixer, {}, entry.getIntAttribute ("TrackNum", -1), true, voiceXml, -1, nullptr, nullptr, {}, ignored);
        }
        return;
    }

    const int liveBefore = mixer.getNumSources();
    const auto path = entry.getStringAttribute ("FilePath");
    // A recorded voice's entry that names no recording (no path, or a MIDI file) is left out:
    // a MIDI voice made of it would hold no notes of the file and save back as nothing.
    if (isMidiPath (path))
        return;
    const auto length = entry.getStringAttribute ("FileLengthInSamples");
    const auto* voiceXml = entry.getChildByName ("AudioObject");
    Miss miss = Miss::none;

    if (loadSourceInto (mixer, path, entry.getIntAttribute ("TrackNum", -1), true, voiceXml, -1, nullptr, nullptr, length, miss) != 0)
        return;

    if (miss != Miss::missing && miss != Miss::analysisFailed && miss != Miss::doesNotFit)
        return;

    // Saved work does not vanish because its file is away, would not analyse today or is not
    // the one it was made of.
    keptEntries.keep (&mixer, entry, liveBefore, miss == Miss::missing, path, length,
                      voiceXml != nullptr ? voiceXml->getStringAttribute ("ControllerUUID") : juce::String());
}
