#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJAlertWindowPrompts.h"
#include "engine/CtvrJAnalysisRunner.h"
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMainDisplayBoundsSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJProjectSettings.h"
#include "engine/CtvrJRegularFile.h"
#include "engine/CtvrJUserPrompts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

const juce::Colour CtvrJCantorelProjectManager::defaultTrackColour ((juce::uint8) 158, (juce::uint8) 209, (juce::uint8) 165);
const char* const CtvrJCantorelProjectManager::audioVoiceType = "class CtvrJPositionablePSOLASource";
const char* const CtvrJCantorelProjectManager::harmonyVoiceType = "class CtvrJHarmonizerPSOLASourceObj";
const char* const CtvrJCantorelProjectManager::midiVoiceType = "class CtvrJHarmonizerMIDISource";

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

// The voice's "Type" text; null for a source this document does not write.
const char* typeOf (juce::PositionableAudioSource* source)
{
    // Before the harmony voice: the MIDI voice is one.
    if (dynamic_cast<CtvrJHarmonizerMIDISource*> (source) != nullptr)
        return CtvrJCantorelProjectManager::midiVoiceType;
    if (dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (source) != nullptr)
        return CtvrJCantorelProjectManager::harmonyVoiceType;
    if (dynamic_cast<CtvrJPositionablePSOLASource*> (source) != nullptr)
        return CtvrJCantorelProjectManager::audioVoiceType;
    return nullptr;
}

bool isMidiPath (const juce::String& path)
{
    return path.isEmpty() || juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("mid;midi");
}

// Read as the MIDI voice's own reader does (empty when it fails), but saying whether it read: a
// file that does not would import as a lone default note.
std::unique_ptr<juce::MidiFile> readMidiFileAt (const juce::String& path, bool& read)
{
    auto midiFile = std::make_unique<juce::MidiFile>();
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    read = false;
    if (isRegularFile (file))
    {
        juce::FileInputStream in (file);
        read = in.openedOk() && midiFile->readFrom (in, false);
    }
    if (! read)
        midiFile->clear();
    return midiFile;
}

juce::AudioFormatReader* openBasicReader (const juce::File& file)
{
    if (! isRegularFile (file))
        return nullptr;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return formats.createReaderFor (file);
}

// Runs an import's analysis in place, for imports handed no prepared voice.
class InPlaceRunner : public CtvrJAnalysisRunner
{
public:
    void start (CtvrJPositionablePSOLASource& voice) override
    {
        float p = voice.runAnalysisStep (true);
        while (p < 100.0f)
            p = voice.runAnalysisStep (false);
        voice.finishAnalysis (voice.hasAnalysisFailed() ? failed : completed);
    }
    void cancelAndWait() override {}
};

// A track number beyond this goes to track 0: it would make that many tracks.
constexpr int maxTrackNumber = CtvrJPositionableMixerAudioSource::maxTracks - 1;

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

bool CtvrJCantorelProjectManager::isUsableTempo (double bpm) noexcept
{
    return bpm > minTempo && bpm < maxTempo;
}

CtvrJCantorelProjectManager::CtvrJCantorelProjectManager (CtvrJMixerManager* mixers, CtvrJLoopableTransportSource* transportSource,
                                                          CtvrJMainDisplayBoundsSource* pianoRoll, CtvrJMainDisplayBoundsSource* arranger,
                                                          CtvrJProjectSettings* owner, CtvrJHarmonizationManager* harmonization)
    : mixerManager (mixers), transport (transportSource), pianoRollView (pianoRoll), arrangerView (arranger), processor (owner),
      harmonizationManager (harmonization), keptEntries (harmonization)
{
    defaultPrompts = std::make_unique<CtvrJAlertWindowPrompts> ([this]() -> juce::Component* {
        return editor != nullptr ? editor->getDialogParent() : nullptr;
    });
    userPrompts = defaultPrompts.get();
}

CtvrJCantorelProjectManager::~CtvrJCantorelProjectManager()
{
    masterReference.clear();
    importsInAnalysis.clear();
}

void CtvrJCantorelProjectManager::setUserPrompts (CtvrJUserPrompts* prompts) noexcept
{
    userPrompts = prompts != nullptr ? prompts : defaultPrompts.get();
}

void CtvrJCantorelProjectManager::setImportRunnerFactory (std::function<std::unique_ptr<CtvrJAnalysisRunner>()> factory)
{
    importRunnerFactory = std::move (factory);
}

juce::Rectangle<int> CtvrJCantorelProjectManager::boundsOf (const CtvrJMainDisplayBoundsSource* view)
{
    return view != nullptr ? view->getMainDisplayBounds() : juce::Rectangle<int>();
}

bool CtvrJCantorelProjectManager::holds (const juce::Array<RememberedFile>& list, const juce::String& path, bool flag)
{
    const auto name = fileNameOf (path);
    for (const auto& entry : list)
        if (entry.flag == flag && fileNameOf (entry.path) == name)
            return true;
    return false;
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
}

void CtvrJCantorelProjectManager::writeTrackEntries (juce::XmlElement& tracks, CtvrJPositionableMixerAudioSource& mixer)
{
    keptEntries.writeMerged (tracks, &mixer, mixer.getNumSources(), [&] (int j, const juce::String& name) {
        auto* source = mixer.getSource (j);
        auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (source);
        const char* type = typeOf (source);
        if (voice == nullptr || type == nullptr || voice->getUsedLength() <= 0)
            return;

        auto* entry = tracks.createNewChildElement (name);
        entry->setAttribute ("TrackNum", mixer.getTrackOfSource (source));
        entry->setAttribute ("Type", type);

        if (type == midiVoiceType)
        {
            entry->addChildElement (voice->createXml ("MidiObject", 1));
            return;
        }

        const auto file = voice->getSourceFile();
        auto* reader = voice->getReader();
        entry->setAttribute ("FilePath", file.getFullPathName());
        entry->setAttribute ("FileCreationTime", file.existsAsFile() ? file.getCreationTime().toString (true, true, true, false) : juce::String());
        entry->setAttribute ("FileLengthInSamples", juce::String (reader != nullptr ? reader->lengthInSamples : (juce::int64) 0));
        entry->addChildElement (voice->createXml ("AudioObject", 1));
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

    if (miss != Miss::missing && miss != Miss::analysisFailed)
        return;

    // Saved work does not vanish because its file is away or would not analyse today.
    keptEntries.keep (&mixer, entry, liveBefore, miss == Miss::missing, path, length,
                      voiceXml != nullptr ? voiceXml->getStringAttribute ("ControllerUUID") : juce::String());
}

// ---- loading -------------------------------------------------------------------------------

int CtvrJCantorelProjectManager::loadSource (const juce::String& path, int track, bool restoring, const juce::XmlElement* voiceElement,
                                             juce::int64 position, CtvrJMovableStretchableAudioFormatReaderSource* voiceToReAdd,
                                             CtvrJHarmonizerMainControllerBase* controllerToReAdd, const juce::String& expectedLength,
                                             const juce::String&)
{
    auto* mixer = mixerManager->getCurrentMixer();
    if (mixer == nullptr)
        return 0;
    Miss miss = Miss::none;
    return loadSourceInto (*mixer, path, track, restoring, voiceElement, position, voiceToReAdd, controllerToReAdd, expectedLength, miss);
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJCantorelProjectManager::buildMidiVoice (const juce::String& path, bool restoring)
{
    std::unique_ptr<juce::MidiFile> midiFile;
    if (path.isNotEmpty())
    {
        bool read = false;
        midiFile = readMidiFileAt (path, read);
        if (! read && ! restoring)
            return nullptr;
    }

    // At the rate the document counts MIDI notes in, whatever the host runs at: the voice maps
    // the host's samples onto it.
    return new CtvrJHarmonizerMIDISource (midiFile.release(), CtvrJHarmonizerMIDISource::documentRate, true, restoring);
}

std::unique_ptr<juce::AudioFormatReader> CtvrJCantorelProjectManager::openLocated (const juce::String& path, const juce::String& expectedLength,
                                                                                   juce::File& found) const
{
    // Another recording of the same name is not this file: the length must match too.
    const auto name = fileNameOf (path);
    for (const auto& entry : locatedFiles)
    {
        if (! entry.flag || fileNameOf (entry.path) != name)
            continue;
        std::unique_ptr<juce::AudioFormatReader> reader (openBasicReader (juce::File (entry.path)));
        if (reader != nullptr && juce::String (reader->lengthInSamples) == expectedLength)
        {
            found = juce::File (entry.path);
            return reader;
        }
    }
    return nullptr;
}

int CtvrJCantorelProjectManager::loadSourceInto (CtvrJPositionableMixerAudioSource& mixer, const juce::String& path, int track,
                                                 bool restoring, const juce::XmlElement* voiceElement, juce::int64 position,
                                                 CtvrJMovableStretchableAudioFormatReaderSource* voiceToReAdd,
                                                 CtvrJHarmonizerMainControllerBase* controllerToReAdd, const juce::String& expectedLength,
                                                 Miss& miss)
{
    miss = Miss::none;
    auto* voice = voiceToReAdd;

    if (voice == nullptr)
    {
        if (isMidiPath (path))
        {
            voice = buildMidiVoice (path, restoring);
            if (voice == nullptr)
            {
                miss = Miss::unreadable;
                return 0;
            }
        }
    }

    if (voice == nullptr)
    {
        juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
        std::unique_ptr<juce::AudioFormatReader> probe (openBasicReader (file));

        if (probe == nullptr)
        {
            if (! restoring)
            {
                miss = Miss::unreadable;
                return 0;
            }
            if (isGivenUp (path))
            {
                miss = Miss::givenUp;
                return 0;
            }
            probe = openLocated (path, expectedLength, file);
            if (probe == nullptr)
            {
                miss = Miss::missing;
                return 0;
            }
        }
        probe.reset();

        // Restoring never asks about the sample rate, and leaves the name unwarned for a later
        // import; an import handed no prepared voice asks nothing either.
        auto* harmonyVoice = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (file), true, restoring, true,
                                                                restoring ? nullptr : std::make_unique<InPlaceRunner>());
        if (harmonyVoice->getAnalysisState() == 0 || harmonyVoice->isAnalysisPending())
        {
            delete harmonyVoice;
            miss = Miss::analysisFailed;
            return 0;
        }
        voice = harmonyVoice;
    }

    auto* harmonyVoice = dynamic_cast<CtvrJHarmonizerBaseObj*> (voice);

    if (! restoring)
    {
        voice->setOwnTempo ((float) tempo, false);
        voice->setExternalTempo ((float) tempo);
    }

    if (voiceElement != nullptr)
        voice->restoreFromXml (voiceElement, 1);
    else if (position < 0)
        voice->setPlaybackOffset (transport->getCurrentPosition());
    else
    {
        const double rate = transport->getSampleRate() > 0.0 ? transport->getSampleRate()
                                                             : (voice->getReader() != nullptr ? voice->getReader()->sampleRate : 44100.0);
        voice->setPlaybackOffset ((double) position / rate);
    }

    if (track < 0)
        mixer.addSourceToTrack (voice, 0, true, true);
    else if (track > maxTrackNumber)
        mixer.addSourceToTrack (voice, 0, false, true);
    else
        mixer.addSourceToTrack (voice, track, ! restoring, true);

    if (harmonyVoice != nullptr && harmonizationManager != nullptr)
        harmonyVoice->setHarmonizationManager (harmonizationManager);

    if (! restoring && harmonyVoice != nullptr && harmonizationManager != nullptr)
    {
        auto* controller = controllerToReAdd != nullptr ? controllerToReAdd : harmonizationManager->getControllerFactory().createMainController();
        if (controller != nullptr)
        {
            controller->setMelodySource (harmonyVoice, true);
            harmonizationManager->addMainController (controller);
        }
    }

    transport->setPosition (transport->getCurrentPosition(), false);

    auto* psola = dynamic_cast<CtvrJPositionablePSOLASource*> (voice);
    return psola != nullptr && psola->getAnalysisState() == 2 ? 2 : 1;
}

// ---- imports -------------------------------------------------------------------------------

bool CtvrJCantorelProjectManager::prepareImport (const juce::String& path, ImportDone done)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    // A MIDI file needs neither the rate question nor an analysis: the load action builds its
    // voice. Only whether it reads is known here.
    if (path.isNotEmpty() && isMidiPath (path))
    {
        bool read = false;
        readMidiFileAt (path, read);
        if (! read)
            return false;

        juce::WeakReference<CtvrJCantorelProjectManager> self (this);
        juce::MessageManager::callAsync ([self, done] {
            if (self != nullptr && done)
                done (nullptr, ImportOutcome::ready);
        });
        return true;
    }

    std::unique_ptr<juce::AudioFormatReader> probe (openBasicReader (file));
    if (probe == nullptr)
        return false;

    const double fileRate = probe->sampleRate;
    probe.reset();

    juce::WeakReference<CtvrJCantorelProjectManager> self (this);
    auto build = [self, file, done] {
        if (self == nullptr)
            return;
        std::unique_ptr<CtvrJAnalysisRunner> runner;
        if (self->importRunnerFactory)
            runner = self->importRunnerFactory();
        auto* voice = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (file), true, false, true, std::move (runner));
        self->importsInAnalysis.emplace_back (voice);
        if (voice->isAnalysisPending())
        {
            // The runner may be the caller: the voice is taken on after it returned.
            voice->onAnalysisFinished = [self, voice, done] (CtvrJPositionablePSOLASource&) {
                juce::MessageManager::callAsync ([self, voice, done] {
                    if (self != nullptr)
                        self->finishImport (voice, done);
                });
            };
        }
        else
        {
            juce::MessageManager::callAsync ([self, voice, done] {
                if (self != nullptr)
                    self->finishImport (voice, done);
            });
        }
    };

    // Before the host prepared the plug-in there is no project rate to compare with.
    const double projectRate = transport->getSampleRate();
    if (projectRate > 0.0 && fileRate != projectRate && ! wasWarned (path))
    {
        warnedFiles.add ({ path, true });
        userPrompts->ask (juce::MessageBoxIconType::QuestionIcon, "Samplerate mismatch",
                          "The selected audio file has a different samplerate than your project. Load it anyway?",
                          { TRANS ("OK"), TRANS ("Cancel") }, [self, build, done] (int answer) {
                              if (self == nullptr)
                                  return;
                              if (answer == 0)
                                  build();
                              else if (done)
                                  done (nullptr, ImportOutcome::cancelled);
                          });
        return true;
    }

    build();
    return true;
}

void CtvrJCantorelProjectManager::finishImport (CtvrJMovableStretchableAudioFormatReaderSource* voice, ImportDone done)
{
    auto it = std::find_if (importsInAnalysis.begin(), importsInAnalysis.end(), [voice] (auto& v) { return v.get() == voice; });
    if (it == importsInAnalysis.end())
        return;

    std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> owned (it->release());
    importsInAnalysis.erase (it);

    auto* psola = dynamic_cast<CtvrJPositionablePSOLASource*> (owned.get());
    if (psola == nullptr || psola->getAnalysisState() == 0)
    {
        const bool cancelled = psola != nullptr && psola->getAnalysisOutcome() == CtvrJAnalysisRunner::cancelled;
        owned.reset();
        if (done)
            done (nullptr, cancelled ? ImportOutcome::cancelled : ImportOutcome::failed);
        return;
    }

    psola->onAnalysisFinished = nullptr;
    if (done)
        done (owned.release(), ImportOutcome::ready);
}

// ---- relocation ----------------------------------------------------------------------------

void CtvrJCantorelProjectManager::runRelocation()
{
    if (relocating || editor == nullptr || ! editor->isContentShowing())
        return;

    juce::String path, length;
    while (keptEntries.nextWaitingFile (path, length))
    {
        // Answers given meanwhile (another restore, another group) settle a group without a dialog.
        if (isGivenUp (path))
        {
            giveUpKeptGroup (path, length);
            continue;
        }
        juce::File found;
        if (openLocated (path, length, found) != nullptr)
        {
            loadKeptGroup (path, length, found.getFullPathName());
            continue;
        }

        relocating = true;
        askForFile (path, length);
        return;
    }
}

void CtvrJCantorelProjectManager::relocationStepDone()
{
    relocating = false;
    runRelocation();
}

void CtvrJCantorelProjectManager::askForFile (const juce::String& path, const juce::String& expectedLength)
{
    juce::WeakReference<CtvrJCantorelProjectManager> self (this);
    const juce::File folder = juce::File::isAbsolutePath (path) ? juce::File (path).getParentDirectory() : juce::File();
    userPrompts->chooseFile ("Please locate: " + fileNameOf (path), folder, "*.wav; *.aif; *.aiff",
                             [self, path, expectedLength] (const juce::File& chosen) {
                                 if (self != nullptr)
                                     self->onFileChosen (path, expectedLength, chosen);
                             });
}

void CtvrJCantorelProjectManager::onFileChosen (const juce::String& oldPath, const juce::String& expectedLength, const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
    {
        locatedFiles.add ({ oldPath, false });
        giveUpKeptGroup (oldPath, expectedLength);
        relocationStepDone();
        return;
    }

    if (chosen.getFileName() != fileNameOf (oldPath))
    {
        askRetry (oldPath, expectedLength,
                  "The selected audio file has a different name than the previously used file. Do you want to retry locating the file?");
        return;
    }

    // A same-name file no format opens cannot show its length: it counts as another length.
    std::unique_ptr<juce::AudioFormatReader> reader (openBasicReader (chosen));
    if (reader == nullptr || juce::String (reader->lengthInSamples) != expectedLength)
    {
        askRetry (oldPath, expectedLength,
                  "The selected audio file has a different length than the previously used file. Do you want to retry locating the file?");
        return;
    }
    reader.reset();

    locatedFiles.add ({ chosen.getFullPathName(), true });
    loadKeptGroup (oldPath, expectedLength, chosen.getFullPathName());
    relocationStepDone();
}

void CtvrJCantorelProjectManager::askRetry (const juce::String& oldPath, const juce::String& expectedLength, const juce::String& text)
{
    juce::WeakReference<CtvrJCantorelProjectManager> self (this);
    userPrompts->ask (juce::MessageBoxIconType::QuestionIcon, "File mismatch", text, { "Retry", "Ignore this file" },
                      [self, oldPath, expectedLength] (int answer) {
                          if (self == nullptr)
                              return;
                          if (answer == 0)
                          {
                              self->askForFile (oldPath, expectedLength);
                              return;
                          }
                          self->locatedFiles.add ({ oldPath, false });
                          self->giveUpKeptGroup (oldPath, expectedLength);
                          self->relocationStepDone();
                      });
}

void CtvrJCantorelProjectManager::loadKeptGroup (const juce::String& oldPath, const juce::String& expectedLength, const juce::String& newPath)
{
    auto group = keptEntries.takeWaiting (oldPath, expectedLength);

    for (auto& k : group)
    {
        if (mixerManager->indexOfMixer (k->mixer) < 0)
            continue;

        const auto& entry = *k->element;
        Miss miss = Miss::none;
        const int before = k->mixer->getNumSources();
        if (loadSourceInto (*k->mixer, newPath, entry.getIntAttribute ("TrackNum", -1), true, entry.getChildByName ("AudioObject"), -1,
                            nullptr, nullptr, expectedLength, miss) == 0)
        {
            // The located file would not analyse: the entry stays kept, no longer waiting.
            if (miss == Miss::analysisFailed)
            {
                k->waitingForFile = false;
                keptEntries.putBack (std::move (k));
            }
            continue;
        }

        // The controllers harmonize the arrangement; a snapshot's voices stay unbound as read.
        if (k->mixer->getNumSources() > before && harmonizationManager != nullptr && k->mixer == harmonizationManager->getMixer())
            if (auto* voice = dynamic_cast<CtvrJHarmonizerBaseObj*> (k->mixer->getSource (k->mixer->getNumSources() - 1)))
                harmonizationManager->bindVoice (voice);
    }

    for (auto& k : group)
        if (k != nullptr)
            keptEntries.release (k->controllerUuid);
}

void CtvrJCantorelProjectManager::giveUpKeptGroup (const juce::String& oldPath, const juce::String& expectedLength)
{
    for (auto& k : keptEntries.takeWaiting (oldPath, expectedLength))
        keptEntries.release (k->controllerUuid);
}

// ---- collect -------------------------------------------------------------------------------

juce::StringArray CtvrJCantorelProjectManager::collectAudioFiles (const juce::String& directory)
{
    juce::StringArray stayed;
    if (directory.isEmpty())
        return stayed;

    std::map<juce::String, juce::File> copied; // source path -> where its voices now read
    std::vector<std::unique_ptr<CtvrJAudioFormatReaderProviderBase>> oldProviders;

    for (int m = 0; m < mixerManager->getNumMixers(); ++m)
    {
        auto* mixer = mixerManager->getMixer (m);
        for (int s = 0; mixer != nullptr && s < mixer->getNumSources(); ++s)
        {
            auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer->getSource (s));
            const char* type = typeOf (voice);
            if (voice == nullptr || type == nullptr || type == midiVoiceType)
                continue;

            const auto file = voice->getSourceFile();
            if (file == juce::File())
                continue;

            const auto key = file.getFullPathName();
            if (copied.find (key) == copied.end())
            {
                juce::File target = file;
                if (copyToDirectory (directory, target, false) == 0)
                    stayed.addIfNotAlreadyThere (key);
                copied[key] = target;
            }

            const auto& target = copied[key];
            if (target == file)
                continue;

            auto* provider = new CtvrJAudioFormatReaderProvider (target);
            if (provider->getReader() == nullptr)
            {
                delete provider;
                stayed.addIfNotAlreadyThere (key);
                continue;
            }
            // Every voice the product makes owns its provider: the old one goes at the end.
            oldProviders.emplace_back (voice->getProvider());
            voice->setProvider (provider);
        }
    }

    oldProviders.clear();
    return stayed;
}

int CtvrJCantorelProjectManager::copyToDirectory (const juce::String& directory, juce::File& file, bool ask)
{
    const juce::File target = juce::File (directory).getChildFile (file.getFileName());
    const juce::File sideCarSource (file.getFullPathName() + ".tva");
    const juce::File sideCarTarget (target.getFullPathName() + ".tva");

    if (target == file)
        return 1;

    auto lengthOf = [] (const juce::File& f) -> juce::int64 {
        std::unique_ptr<juce::AudioFormatReader> reader (openBasicReader (f));
        return reader != nullptr ? reader->lengthInSamples : -1;
    };

    if (target.existsAsFile())
    {
        // Only the same recording may stand in for the voice's file.
        const auto length = lengthOf (target);
        if (length < 0 || length != lengthOf (file))
            return 0;
        file = target;
        return 1;
    }

    // Dialogs cannot block here: a caller that wants the question asks it before calling.
    juce::ignoreUnused (ask);

    // Written whole or not at all: a temporary file, then a rename.
    auto copyWhole = [] (const juce::File& from, const juce::File& to) {
        const juce::File temp (to.getFullPathName() + ".part");
        if (! from.copyFileTo (temp))
        {
            temp.deleteFile();
            return false;
        }
        if (! temp.moveFileTo (to))
        {
            temp.deleteFile();
            return false;
        }
        return true;
    };

    if (! juce::File (directory).isDirectory() || ! copyWhole (file, target))
        return 0;

    if (lengthOf (target) != lengthOf (file))
    {
        target.deleteFile();
        return 0;
    }

    if (isRegularFile (sideCarSource))
        copyWhole (sideCarSource, sideCarTarget);

    file = target;
    return 1;
}

void CtvrJCantorelProjectManager::setTempo (double bpm)
{
    if (! isUsableTempo (bpm))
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
