#include "engine/CtvrJCantorelAudioProcessor.h"

#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMessageThreadScope.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJTimedMidiCollector.h"
#include "engine/CtvrJUserPrompts.h"
#include "engine/CtvrJcantorelLoadAction.h"
#include "resources/VoiceColours.h"

#include <cmath>
#include <thread>

namespace
{
constexpr int numVoiceTracks = 4;
constexpr int numOutputChannels = 2 + 2 * numVoiceTracks;

std::atomic<CtvrJCantorelAudioProcessor::InstanceHook> addedHook { nullptr };
std::atomic<CtvrJCantorelAudioProcessor::InstanceHook> removedHook { nullptr };
std::atomic<CtvrJCantorelAudioProcessor::EditorFactory> editorFactory { nullptr };
std::atomic<CtvrJCantorelAudioProcessor::ContentFactory> contentFactory { nullptr };

// What a MIDI wire can carry: a status byte, then data bytes below 128, as many as the status
// asks for (a system-exclusive message ends with its end byte). Anything else is dropped at the
// input: a note number past 127 has no place in a set of MIDI notes.
bool isWellFormedMidi (const juce::uint8* data, int size)
{
    if (size < 1 || data[0] < 0x80 || data[0] == 0xf7)
        return false;

    int dataEnd = size;
    if (data[0] == 0xf0)
    {
        if (size < 2 || data[size - 1] != 0xf7)
            return false;
        --dataEnd;
    }
    else if (size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
    {
        return false;
    }

    for (int i = 1; i < dataEnd; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}

// The timeline sample of a host time: the integer part, kept to where 64 bits still hold a
// block's end.
juce::int64 timelineSample (double seconds, double sampleRate)
{
    constexpr double limit = 4611686018427387904.0; // 2^62
    const double samples = seconds * sampleRate;
    if (! (samples > -limit))
        return (juce::int64) -limit;
    return samples >= limit ? (juce::int64) limit : (juce::int64) samples;
}
} // namespace

// The restore swaps and deletes what the audio thread plays (mixers, voices): while it runs,
// blocks are silent and touch nothing, and it starts only once the block in hand has ended.
// The audio thread never waits; the restore waits for at most one block.
struct CtvrJCantorelAudioProcessor::AudioHold
{
    explicit AudioHold (CtvrJCantorelAudioProcessor& p) : processor (p)
    {
        processor.audioHeld.store (true);
        while (processor.rendering.load())
            std::this_thread::yield();
    }

    ~AudioHold() { processor.audioHeld.store (false); }

    CtvrJCantorelAudioProcessor& processor;
};

void CtvrJCantorelAudioProcessor::setInstanceHooks (InstanceHook added, InstanceHook removed)
{
    addedHook = added;
    removedHook = removed;
}

void CtvrJCantorelAudioProcessor::setEditorFactory (EditorFactory factory)
{
    editorFactory = factory;
}

bool CtvrJCantorelAudioProcessor::hasEditor() const
{
    return editorFactory.load() != nullptr;
}

juce::AudioProcessorEditor* CtvrJCantorelAudioProcessor::createEditor()
{
    auto factory = editorFactory.load();
    if (factory == nullptr)
        return nullptr;
    auto* editor = factory (*this);
    if (editor != nullptr)
        editor->setSize (editorWidth, editorHeight);
    return editor;
}

void CtvrJCantorelAudioProcessor::setContentFactory (ContentFactory factory)
{
    contentFactory = factory;
}

juce::Component* CtvrJCantorelAudioProcessor::getUIComponent() const
{
    return content != nullptr ? content->getContentComponent() : nullptr;
}

CtvrJCantorelAudioProcessor::CtvrJCantorelAudioProcessor()
    : tvrControllableToolbox::AutomatedAudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::discreteChannels (numOutputChannels), true))
{
    commandManager = std::make_unique<juce::ApplicationCommandManager>();

    mixerManager = std::make_unique<CtvrJMixerManager> (true);
    midiOutputCollector = std::make_unique<CtvrJTimedMidiCollector> (mixerManager.get());
    midiInputCollector = std::make_unique<CtvrJTimedMidiCollector>();

    auto* arrangement = new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour);
    mixerManager->addMixer (arrangement);
    mixerManager->setCurrentMixer (0, true);
    arrangement->setMultiTrackOutputEnabled (true);
    arrangement->ensureTrack (numVoiceTracks - 1);
    arrangement->setMidiListener (midiOutputCollector.get());
    arrangement->setTrackActive (0, true);
    for (int t = 0; t < numVoiceTracks; ++t)
        arrangement->setTrackColour (t, voiceColourOf (t));
    mixerManager->addChangeListener (this);

    undoManager = std::make_unique<juce::UndoManager> (30000, 30);
    audioClipboard = std::make_unique<CtvrJAudioClipboard> (mixerManager.get());
    transport = std::make_unique<CtvrJLoopableTransportSource>();
    transport->setSource (arrangement, 0, 0.0);

    harmonizationManager = std::make_unique<CtvrJHarmonizationManager> (arrangement, transport.get(), midiInputCollector.get());
    snapshotManager = std::make_unique<CtvrJSnapshotManager> (mixerManager.get(), transport.get());
    snapshotManager->addListener (this);
    midiOutputCollector->addListener (harmonizationManager.get());
    addChangeListener (this);

    if (auto added = addedHook.load())
    {
        instanceRemoved = removedHook.load();
        added();
    }

    if (auto makeContent = contentFactory.load())
        content = makeContent (*this);

    if (content != nullptr)
    {
        if (auto* broadcaster = content->getContentMessageBroadcaster())
            broadcaster->addListener (this);
        if (auto* listener = content->getContentChangeListener())
        {
            mixerManager->addChangeListener (listener);
            transport->addChangeListener (listener);
        }
        if (auto* listener = content->getContentMessageListener())
            CtvrJMessageBroadcaster::addListener (listener);
        if (auto* target = content->getContentCommandTarget())
        {
            commandManager->registerAllCommandsForTarget (target);
            commandManager->setFirstCommandTarget (target);
        }
        commandManager->getKeyMappings()->resetToDefaultMappings();
        if (auto* component = content->getContentComponent())
            component->addKeyListener (commandManager->getKeyMappings());
    }

    wiring = std::make_unique<CtvrJCantorelControllableWiring> (mixerManager.get());
    if (content != nullptr)
        content->attachParameterWiring (*wiring);

    // Host parameter index = (voice - 1) × 6 + k.
    static const char* const suffixes[] = { "Gain", "Pan", "Tune", "Drift", "Timing", "Shape" };
    for (int track = 0; track < wiring->getNumTracks(); ++track)
    {
        auto volume = wiring->getVolumeSettings (track);
        auto detail = wiring->getDetailSettings (track);
        const tvrControllableAPI::ParameterDef::Ptr parameters[] = { volume->getGainDbParameter(), volume->getPanParameter(),
                                                                     detail->getTuneParameter(),   detail->getDriftParameter(),
                                                                     detail->getTimingParameter(), detail->getShapeParameter() };
        for (int k = 0; k < 6; ++k)
            addAutomatedParameter (parameters[k].get(), "Voice " + juce::String (track + 1) + "-" + suffixes[k], nullptr);
    }

    projectManager = std::make_unique<CtvrJCantorelProjectManager> (mixerManager.get(), transport.get(),
                                                                    content != nullptr ? content->getPianoRollBoundsSource() : nullptr,
                                                                    content != nullptr ? content->getArrangerBoundsSource() : nullptr,
                                                                    this, harmonizationManager.get());
    projectManager->setSnapshotDocument (snapshotManager.get());
    projectManager->setEditorServices (content.get());

    if (content != nullptr)
        content->bindToolbarCommands();

    startTimer (100);
}

CtvrJCantorelAudioProcessor::~CtvrJCantorelAudioProcessor()
{
    stopTimer();
    // The widget half of the wiring goes with it, before the tabs it binds.
    wiring.reset();
    destroyContent();
    removeAllChangeListeners();
    mixerManager->removeChangeListener (this);

    undoManager.reset();
    transport.reset();
    // Before the mixers: it asks them which of its copies they hold.
    audioClipboard.reset();
    mixerManager.reset();
    // After the voices: a melody voice takes its main controller out of the manager.
    midiOutputCollector->removeListener (harmonizationManager.get());
    harmonizationManager.reset();
    snapshotManager->removeListener (this);
    projectManager->setSnapshotDocument (nullptr);
    snapshotManager.reset();
    midiOutputCollector.reset();
    midiInputCollector.reset();
    projectManager.reset();

    if (instanceRemoved != nullptr)
        instanceRemoved();

    commandManager.reset();
}

void CtvrJCantorelAudioProcessor::destroyContent()
{
    if (content == nullptr)
        return;

    projectManager->setEditorServices (nullptr);
    if (auto* broadcaster = content->getContentMessageBroadcaster())
        broadcaster->removeListener (this);
    if (auto* listener = content->getContentChangeListener())
    {
        mixerManager->removeChangeListener (listener);
        transport->removeChangeListener (listener);
    }
    if (auto* listener = content->getContentMessageListener())
        CtvrJMessageBroadcaster::removeListener (listener);
    commandManager->setFirstCommandTarget (nullptr);
    if (auto* component = content->getContentComponent())
        component->removeKeyListener (commandManager->getKeyMappings());
    content.reset();
}

const juce::String CtvrJCantorelAudioProcessor::getName() const
{
    return "cantorel2";
}

bool CtvrJCantorelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Exactly the channels the product has: no input, the stereo mix and four stereo voices.
    return layouts.inputBuses.isEmpty() && layouts.outputBuses.size() == 1
           && layouts.outputBuses.getReference (0).size() == numOutputChannels;
}

const juce::String CtvrJCantorelAudioProcessor::getInputChannelName (int index) const
{
    return juce::String (index + 1);
}

const juce::String CtvrJCantorelAudioProcessor::getOutputChannelName (int index) const
{
    return juce::String (index + 1);
}

void CtvrJCantorelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Every mixer, not only the one playing: the MIDI trigger switches between them on the audio
    // thread, where nothing may be prepared.
    transport->prepareToPlay (samplesPerBlock, sampleRate, juce::jmax (2, getTotalNumOutputChannels()));
    mixerManager->prepareMixers (samplesPerBlock, sampleRate, transport->getSource());
    midiOutputCollector->setSampleRate (sampleRate);
    midiInputCollector->setSampleRate (sampleRate);
    suspendProcessing (false);
}

void CtvrJCantorelAudioProcessor::releaseResources()
{
    // The wrapper frees its channel table when the host suspends the plug-in: a block rendered
    // now would write through it.
    suspendProcessing (true);
}

void CtvrJCantorelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi);
}

void CtvrJCantorelAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Announced before the hold is looked at, and the hold set before a restore looks at this:
    // one of the two always sees the other.
    struct Rendering
    {
        explicit Rendering (std::atomic<bool>& f) : flag (f) { flag.store (true); }
        ~Rendering() { flag.store (false); }
        std::atomic<bool>& flag;
    } const renderingNow { rendering };

    if (audioHeld.load())
    {
        buffer.clear();
        midi.clear();
        return;
    }

    const int n = buffer.getNumSamples();
    const bool follow = followHost.load() != 0;
    // Faster than real time the message thread cannot keep up: the voices' notes are taken on
    // this thread as they are rendered.
    midiOutputCollector->setTakesNotesAtOnce (isNonRealtime());

    // 1. Where the host is; its defaults when it has no play head or says nothing.
    double hostTime = 0.0;
    double hostBpm = 120.0;
    bool hostPlaying = false;
    CtvrJHostPositionRecord::Position published;
    if (auto* playHead = getPlayHead())
    {
        published.hasPlayHead = true;
        if (const auto position = playHead->getPosition())
        {
            hostTime = position->getTimeInSeconds().orFallback (0.0);
            hostBpm = position->getBpm().orFallback (120.0);
            hostPlaying = position->getIsPlaying();
            const auto signature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});
            published.numerator = signature.numerator;
            published.denominator = signature.denominator;
        }
        published.bpm = hostBpm;
    }
    // For the editor's timer, which must not ask the play head itself.
    hostPosition.publish (published);

    // 2.
    buffer.clear();

    // 3. Host MIDI goes to the live harmonization (or the snapshot trigger), never to the output.
    if (! midi.isEmpty())
    {
        if (midiTriggerMode.load() != 0)
        {
            for (const auto meta : midi)
                if (isWellFormedMidi (meta.data, meta.numBytes))
                    snapshotManager->handleMidiTrigger (meta.getMessage());
        }
        else
        {
            const double now = transport->getCurrentPosition();
            for (const auto meta : midi)
            {
                if (! isWellFormedMidi (meta.data, meta.numBytes))
                    continue;
                auto message = meta.getMessage();
                message.setTimeStamp (now);
                midiInputCollector->addMessage (message);
            }
        }
        midi.clear();
    }

    const auto allNotesOff = juce::MidiMessage::allNotesOff (1);

    // 4. A jump of the host's position.
    if (std::abs (hostTime - expectedHostTime) > 0.001 && ! transport->isScrubbing())
    {
        expectedHostTime = hostTime;
        if (follow)
        {
            if (! (hostWasPlaying && ! hostPlaying))
                transport->setPosition (hostTime, false);
            midi.addEvent (allNotesOff, 0);
            midiOutputCollector->flushHeldNotes (midi);
        }
    }

    // 5. Host tempo.
    const float bpm = (float) hostBpm;
    if (bpm != lastHostTempo && bpm > 0.0f && bpm < 400.0f)
    {
        lastHostTempo = bpm;
        mixerManager->setHostTempo (bpm);
    }

    // 6. Host start and stop. Stopping happens on the message thread, so this block still plays.
    if (hostPlaying || ! transport->isPlaying())
        stopAnnounced = false;

    if (hostPlaying)
    {
        // Past the end of its material the transport would stop again within the block: it stays
        // stopped until the host moves it back.
        if (! transport->isPlaying() && follow && ! transport->isPastEnd())
        {
            // A transport that played on while its stop was pending starts where the host is.
            if (std::abs (transport->getCurrentPosition() - hostTime) > 0.001)
                transport->setPosition (hostTime, false);

            transport->start (true);
            if (transport->isPlaying())
                midi.addEvent (allNotesOff, 0);
        }
    }
    else if (transport->isPlaying() && ! transport->isScrubbing() && follow)
    {
        // Until the message thread stops the transport, blocks keep coming: the host hears of
        // the stop once, held notes are released on every one of them.
        if (! stopAnnounced)
            midi.addEvent (allNotesOff, 0);
        stopAnnounced = true;
        midiOutputCollector->flushHeldNotes (midi);
        sendChangeMessage();
    }

    // 7.
    const double transportWas = transport->getCurrentPosition();
    transport->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));

    // Where the host will be next. While the transport moves, it is where the transport goes, so
    // that a transport moved elsewhere is put back on the host's time. A transport that stands
    // still (nothing to play, past its end, stopped) says nothing about the host: then it is
    // one block on from the host itself, or every other block would look like a jump.
    if (hostPlaying)
    {
        const bool transportMoved = transport->getCurrentPosition() != transportWas;
        expectedHostTime = (transportMoved ? transportWas : hostTime) + n / getSampleRate();
    }

    // 8. The voices' notes of this block.
    if (transport->isPlaying() && ! transport->isScrubbing() && follow)
        midiOutputCollector->moveBlockTo (timelineSample (hostTime, transport->getSampleRate()), midi, n);

    // 9.
    hostWasPlaying = hostPlaying;
}

double CtvrJCantorelAudioProcessor::getTransportPositionSeconds() const
{
    return transport != nullptr ? transport->getCurrentPosition() : 0.0;
}

double CtvrJCantorelAudioProcessor::arrangementLengthFor (double longestTrackSeconds)
{
    // Material ends at least one step before the timeline does; an empty arrangement shows
    // two minutes.
    if (! (longestTrackSeconds > 0.0))
        return 120.0;
    return (std::floor (longestTrackSeconds / 30.0) + 1.0) * 30.0;
}

void CtvrJCantorelAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == this)
    {
        transport->stop (true);
        return;
    }

    if (source == mixerManager.get() && getSampleRate() != 0.0)
    {
        auto* mixer = mixerManager->getCurrentMixer();
        if (mixer == nullptr)
            return;

        const float longest = (float) mixer->getTrackLength (-1);
        arrangementLength = arrangementLengthFor (longest / getSampleRate());

        // After a MIDI trigger the transport plays the current mixer already: nothing is rebuilt.
        if (transport->getSource() != mixer)
            playCurrentMixer();
        if (content != nullptr)
            content->setArrangementLength (arrangementLength);
    }
}

void CtvrJCantorelAudioProcessor::snapshotSelected (CtvrJSnapshotManager::MidiSnapshot* snapshot)
{
    // The trigger's own selection arrives here too, with its mixer current and playing already.
    // An equal index alone proves nothing: removing the selected snapshot may have moved the
    // current index before this call while the transport still plays the mixer that goes.
    if (snapshot == nullptr)
        return;
    if (snapshot->getIndex() == mixerManager->getCurrentMixerIndex() && transport->getSource() == mixerManager->getCurrentMixer())
        return;

    mixerManager->setCurrentMixer (snapshot->getIndex(), true);
    playCurrentMixer();
    if (content != nullptr)
        content->setTransportPosition (0.0, true);
}

void CtvrJCantorelAudioProcessor::playCurrentMixer()
{
    auto* mixer = mixerManager->getCurrentMixer();

    if (mixer == nullptr)
        return;

    // The other mixers stay prepared: a later trigger switches back to them on the audio thread.
    if (transport->isPrepared() && mixer->getSampleRate() != transport->getSampleRate())
        mixer->prepareToPlay (transport->getBlockSize(), transport->getSampleRate());

    if (! transport->switchToPreparedSource (mixer))
        transport->setSource (mixer, 0, 0.0);
}

void CtvrJCantorelAudioProcessor::timerCallback()
{
    if (getSampleRate() != lastSeenSampleRate)
    {
        mixerManager->sendChangeMessage();
        lastSeenSampleRate = getSampleRate();
    }
}

void CtvrJCantorelAudioProcessor::handleMessage (const juce::String& name, void*, float value, int)
{
    if (name == "AudioView_TransportChanged")
    {
        transport->setPosition (value, false);
        if (content != nullptr)
            content->setTransportPosition (value, true);
    }
    else if (name == "AudioView_ScrubbingOn")
    {
        if (! transport->isPlaying())
        {
            transport->setScrubbing (true);
            transport->setPosition (value, false);
            transport->start (true);
        }
    }
    else if (name == "AudioView_ScrubbingOff")
    {
        if (transport->isPlaying() && transport->isScrubbing())
        {
            transport->setScrubbing (false);
            transport->stop (true);
        }
    }
}

bool CtvrJCantorelAudioProcessor::loadFile (const juce::String& path, int samplePosition)
{
    // An import edits the arrangement: the snapshot list goes back to it first (its mixers stay),
    // whether or not the file then loads. Each removal moves the selection, which plays mixer 0
    // again once snapshot 0 is selected.
    for (int i = snapshotManager->getNumSnapshots() - 1; i >= 1; --i)
        snapshotManager->removeSnapshot (i);

    if (mixerManager->getCurrentMixerIndex() != 0)
        return false;

    auto* editor = projectManager->getEditorServices();
    const bool accepted = projectManager->prepareImport (path, [this, path, samplePosition] (CtvrJMovableStretchableAudioFormatReaderSource* voice,
                                                                                                     CtvrJCantorelProjectManager::ImportOutcome outcome) {
        // The project manager never calls after it is gone, and it goes with this processor.
        --importsInProgress;
        if (outcome == CtvrJCantorelProjectManager::ImportOutcome::ready)
            finishLoad (path, samplePosition, voice);
        else if (outcome == CtvrJCantorelProjectManager::ImportOutcome::failed)
            showUnsupportedFormat();
        // A user who cancelled has seen enough.
    });

    if (! accepted)
    {
        showUnsupportedFormat();
        return false;
    }

    ++importsInProgress;
    mixerManager->getMixer (0)->setTrackActive (0, true);
    if (editor != nullptr)
        editor->selectViewTab (1);
    return true;
}

void CtvrJCantorelAudioProcessor::showUnsupportedFormat()
{
    projectManager->getUserPrompts().tell (juce::MessageBoxIconType::NoIcon, "Unsupported audio format",
                                           "The file you selected does not seem to be a supported audio or MIDI file.");
}

void CtvrJCantorelAudioProcessor::finishLoad (const juce::String& path, int samplePosition, CtvrJMovableStretchableAudioFormatReaderSource* voice)
{
    auto* mixer = mixerManager->getMixer (0);
    undoManager->beginNewTransaction ("add new audio file");
    if (! undoManager->perform (new CtvrJcantorelLoadAction (path, mixer, projectManager.get(), harmonizationManager.get(), 1, samplePosition, voice)))
    {
        showUnsupportedFormat();
        return;
    }

    auto* editor = projectManager->getEditorServices();
    // Before the host prepared the plug-in there is no rate to measure the arrangement with; the
    // mixer manager's next change message does it.
    const double rate = getSampleRate();
    if (rate > 0.0)
    {
        arrangementLength = juce::jmax (120.0, arrangementLengthFor ((double) mixer->getTrackLength (-1) / rate));
        if (editor != nullptr)
            editor->setArrangementLength (arrangementLength);
    }

    if (editor != nullptr)
        editor->showPianoRollTimeRange (editor->getPianoRollTransportPosition(), 20.0);

    sendMessage ("CantorelSelectLastMessage", nullptr, 0.0f, 0);

    if (editor != nullptr)
    {
        const double seenRate = lastSeenSampleRate > 0.0 ? lastSeenSampleRate : rate;
        const double position = samplePosition < 1 || ! (seenRate > 0.0) ? editor->getCursorPosition() : samplePosition / seenRate;
        editor->showImportOverlay (position);
    }
}

float CtvrJCantorelAudioProcessor::getAutomatedParameterDefault (int index) const
{
    return getAutomatedParameterValue (index);
}

std::unique_ptr<juce::XmlElement> CtvrJCantorelAudioProcessor::createProjectXml()
{
    std::unique_ptr<juce::XmlElement> project (projectManager->createXml ("Project", 1));
    if (auto state = wiring->createStateXml())
        project->addChildElement (state.release()); // always the last child
    return project;
}

void CtvrJCantorelAudioProcessor::restoreProjectXml (const juce::XmlElement& project)
{
    // A voice comes back with its notes where its timing put them: the track's settings must
    // not move them again half-way (from the settings of before), only once the "state" is in.
    wiring->holdDetailChanges (true);
    // A corrupt document is refused whole: the settings stay as they are too.
    const bool read = projectManager->restoreFromXml (&project, 1) == 1;
    if (read)
        if (auto* state = project.getChildByName ("state"))
            wiring->restoreStateFromXml (*state);
    wiring->holdDetailChanges (false);
    if (! read)
        return;
    if (auto* editor = projectManager->getEditorServices())
        editor->updateSettingsTabsRange();
}

void CtvrJCantorelAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const CtvrJMessageThreadScope onMessageThread;
    // The mixer's copy of the host parameters must match the "state" element written with it.
    wiring->applyPendingChanges();
    if (auto project = createProjectXml())
        tvrControllableToolbox::StateBlock::write (*project, destination);
}

void CtvrJCantorelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const CtvrJMessageThreadScope onMessageThread;
    const AudioHold holdAudio (*this);
    undoManager->clearUndoHistory();

    if (data == nullptr || sizeInBytes <= 0)
        return;

    if (auto project = tvrControllableToolbox::StateBlock::read (data, (size_t) sizeInBytes))
        if (project->getTagName().equalsIgnoreCase ("Project"))
            restoreProjectXml (*project);
}
