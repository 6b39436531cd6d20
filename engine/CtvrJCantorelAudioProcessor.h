// The one object a host talks to. Builds and owns the engine (mixers, transport, MIDI
// collectors, project document, undo history, the per-voice settings and their 24 host
// parameters), runs the block routine on the host's audio
// thread (host play head, MIDI in, following the host's transport and tempo, rendering, MIDI
// out) and saves and restores the whole project as the plug-in state.
#pragma once

#include "controllablelib/toolbox/AutomatedAudioProcessor.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJHostPositionRecord.h"
#include "engine/CtvrJMessageBroadcaster.h"
#include "engine/CtvrJProjectSettings.h"
#include "engine/CtvrJSnapshotManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CtvrJAudioClipboard;
class CtvrJCantorelControllableWiring;
class CtvrJCantorelProjectManager;
class CtvrJHarmonizationManager;
class CtvrJLoopableTransportSource;
class CtvrJMixerManager;
class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJTimedMidiCollector;

class CtvrJCantorelAudioProcessor : public tvrControllableToolbox::AutomatedAudioProcessor,
                                    public juce::ChangeBroadcaster,
                                    public CtvrJMessageListener,
                                    public CtvrJMessageBroadcaster,
                                    public juce::Timer,
                                    public juce::ChangeListener,
                                    public CtvrJSnapshotManager::Listener,
                                    public CtvrJProjectSettings
{
public:
    // Process-wide calls made by every processor's constructor and destructor. The plug-in sets
    // them before it builds the first processor (the shared look-and-feel lives above the
    // engine); each processor keeps the pair it was built with, so its removal matches its
    // addition.
    using InstanceHook = void (*)();
    static void setInstanceHooks (InstanceHook added, InstanceHook removed);

    // The editor window lives above the engine: the plug-in sets the factory that makes it.
    // Without one the processor has no editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (CtvrJCantorelAudioProcessor&);
    static void setEditorFactory (EditorFactory factory);

    // Builds the editor content, which lives in the editor library above the engine. Set by the
    // plug-in beside the instance hooks; without it (engine tests) a processor has no content.
    using ContentFactory = std::unique_ptr<CtvrJEditorServices> (*) (CtvrJCantorelAudioProcessor&);
    static void setContentFactory (ContentFactory factory);

    CtvrJCantorelAudioProcessor();
    ~CtvrJCantorelAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // A host may still call for blocks after it released the plug-in: the format wrapper then
    // gives silence and leaves the processor alone until it is prepared again.
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void numChannelsChanged() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    const juce::String getInputChannelName (int index) const override;
    const juce::String getOutputChannelName (int index) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return true; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A host asking for a parameter's default gets the value in force.
    float getAutomatedParameterDefault (int index) const override;

    // The block routine on the host's buffers (audio thread).
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // CtvrJMessageListener: transport messages of the views (value in seconds).
    void handleMessage (const juce::String& name, void* source, float value, int number) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // CtvrJSnapshotManager::Listener: a snapshot chosen in the views plays its mixer.
    void snapshotsChanged() override {}
    void snapshotSelected (CtvrJSnapshotManager::MidiSnapshot* snapshot) override;

    // CtvrJProjectSettings
    int getFollowHost() const override { return followHost.load(); }
    void setFollowHost (int follow) override { followHost = follow != 0 ? 1 : 0; }
    int getMidiTriggerMode() const override { return midiTriggerMode.load(); }
    void setMidiTriggerMode (int triggerMode) override { midiTriggerMode = triggerMode != 0 ? 1 : 0; }

    // Imports an audio file as a further melody, as one undoable step "add new audio file". False
    // at once when the arrangement is not the current mixer or no format opens the file (a
    // message box says so); else true, while the sample-rate question, the analysis, the step
    // and the updates of the editor content follow on the message thread. samplePosition below 1
    // places the voice at the editor's cursor (the transport position without an editor).
    bool loadFile (const juce::String& path, int samplePosition);
    // The number of imports that loadFile accepted and that have not finished yet.
    int getNumImportsInProgress() const noexcept { return importsInProgress; }

    double getTransportPositionSeconds() const;
    // The host's tempo and time signature as the last block saw them, and whether it had a play
    // head: the editor's timer reads this instead of the play head itself.
    CtvrJHostPositionRecord::Position getHostPosition() const noexcept { return hostPosition.read(); }
    // The length the timeline shows, in seconds: whole 30 s steps past the longest track.
    double getArrangementLength() const noexcept { return arrangementLength; }
    static double arrangementLengthFor (double longestTrackSeconds);

    juce::ApplicationCommandManager& getCommandManager() noexcept { return *commandManager; }
    CtvrJMixerManager& getMixerManager() noexcept { return *mixerManager; }
    CtvrJLoopableTransportSource& getTransport() noexcept { return *transport; }
    CtvrJTimedMidiCollector& getMidiOutputCollector() noexcept { return *midiOutputCollector; }
    CtvrJTimedMidiCollector& getMidiInputCollector() noexcept { return *midiInputCollector; }
    CtvrJCantorelProjectManager& getProjectManager() noexcept { return *projectManager; }
    juce::UndoManager& getUndoManager() noexcept { return *undoManager; }
    CtvrJAudioClipboard& getAudioClipboard() noexcept { return *audioClipboard; }
    CtvrJCantorelControllableWiring& getWiring() noexcept { return *wiring; }
    CtvrJHarmonizationManager& getHarmonizationManager() noexcept { return *harmonizationManager; }
    CtvrJSnapshotManager& getSnapshotManager() noexcept { return *snapshotManager; }

    // The editor content the host's window shows; null without a content factory.
    juce::Component* getUIComponent() const;
    CtvrJEditorServices* getEditorContent() const noexcept { return content.get(); }

    int getEditorWidth() const noexcept { return editorWidth; }
    int getEditorHeight() const noexcept { return editorHeight; }

private:
    void finishLoad (const juce::String& path, int samplePosition, CtvrJMovableStretchableAudioFormatReaderSource* voice);
    void showUnsupportedFormat();
    std::unique_ptr<juce::XmlElement> createProjectXml();
    void restoreProjectXml (const juce::XmlElement& project);
    // Message thread: the transport onto the current mixer, prepared at the transport's rate.
    void playCurrentMixer();
    // Unregisters the editor content everywhere it was registered, then deletes it.
    void destroyContent();

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<CtvrJMixerManager> mixerManager;
    std::unique_ptr<CtvrJTimedMidiCollector> midiOutputCollector;
    std::unique_ptr<CtvrJTimedMidiCollector> midiInputCollector;
    std::unique_ptr<juce::UndoManager> undoManager;
    std::unique_ptr<CtvrJAudioClipboard> audioClipboard;
    std::unique_ptr<CtvrJLoopableTransportSource> transport;
    std::unique_ptr<CtvrJHarmonizationManager> harmonizationManager;
    std::unique_ptr<CtvrJSnapshotManager> snapshotManager;
    std::unique_ptr<CtvrJCantorelControllableWiring> wiring;
    std::unique_ptr<CtvrJCantorelProjectManager> projectManager;
    std::unique_ptr<CtvrJEditorServices> content;

    InstanceHook instanceRemoved = nullptr;
    CtvrJHostPositionRecord hostPosition;

    // Set while a restore rebuilds the engine; set while a block renders.
    struct AudioHold;
    std::atomic<bool> audioHeld { false };
    std::atomic<bool> rendering { false };

    std::atomic<int> followHost { 1 };
    std::atomic<int> midiTriggerMode { 0 };
    double expectedHostTime = -1.0;
    float lastHostTempo = 0.0f;
    bool hostWasPlaying = false;
    bool stopAnnounced = false; // the host's stop was sent; the transport has not stopped yet
    double lastSeenSampleRate = 0.0;
    double arrangementLength = 120.0;
    int importsInProgress = 0;
    int editorWidth = 1000;
    int editorHeight = 680;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelAudioProcessor)
};
