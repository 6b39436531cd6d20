// Writes and reads the "Project" document: the processor's switches, every mixer with its
// tracks and voices, the harmony controllers, the transport position and the view bounds. Also
// keeps the project tempo and time signature, rescales the timeline when the host tempo
// changes, and brings every voice in through loadSource: imports, restores, relocating files
// that moved, and collecting the files into one folder.
//
// Mixers are written and read by index; the current mixer (which the MIDI trigger may switch on
// the audio thread) is never switched for it.
//
// A restored track entry whose file is missing, or whose analysis failed, is kept as read
// (CtvrJKeptTrackEntries). The relocation dialogs for the missing files run while the editor
// content shows (see runRelocation), one file at a time.
#pragma once

#include "engine/CtvrJKeptTrackEntries.h"
#include "engine/CtvrJXMLProperties.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

class CtvrJAnalysisRunner;
class CtvrJEditorServices;
class CtvrJHarmonizationManager;
class CtvrJHarmonizerMainControllerBase;
class CtvrJLoopableTransportSource;
class CtvrJMainDisplayBoundsSource;
class CtvrJMixerManager;
class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJProjectSettings;
class CtvrJUserPrompts;

class CtvrJCantorelProjectManager : public CtvrJXMLProperties
{
public:
    // The views may be null (no editor content yet): their bounds then count as empty. The
    // harmonization manager may be null (documents without controllers).
    CtvrJCantorelProjectManager (CtvrJMixerManager* mixerManager, CtvrJLoopableTransportSource* transport,
                                 CtvrJMainDisplayBoundsSource* pianoRollView, CtvrJMainDisplayBoundsSource* arrangerView,
                                 CtvrJProjectSettings* processor, CtvrJHarmonizationManager* harmonizationManager = nullptr);
    virtual ~CtvrJCantorelProjectManager();

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    // 1 when read; 0 (and nothing changed) for a corrupt document. Never asks the user anything.
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // Message thread; the editor passes host tempos strictly between 10 and 400, and nothing
    // else is taken (from a document neither): the tempo ratio rescales the transport.
    void setTempo (double bpm);
    static constexpr double minTempo = 10.0, maxTempo = 400.0;
    static bool isUsableTempo (double bpm) noexcept;
    double getTempo() const noexcept { return tempo; }
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }

    // The bounds last read from a project.
    juce::Rectangle<int> getPianoRollBounds() const noexcept { return pianoRollBounds; }
    juce::Rectangle<int> getArrangerBounds() const noexcept { return arrangerBounds; }

    // A new mixer as the processor and the reader make them: four tracks, track 0 active.
    static const juce::Colour defaultTrackColour;

    // The most mixers a document can make (the arrangement and its snapshots).
    static constexpr int maxMixers = 256;

    // The "Type" texts of the track entries, in the document's spelling.
    static const char* const audioVoiceType;   // a recorded voice without harmony binding
    static const char* const harmonyVoiceType; // a recorded voice the controllers drive
    static const char* const midiVoiceType;    // a voice playing a MIDI file

    // ---- melody loading --------------------------------------------------------------------
    // 0 when no voice was added, 2 when the new voice analysed its file while restoring, else 1.
    // Adds to the current mixer. An import handed no voice analyses in place and asks nothing.
    int loadSource (const juce::String& path, int track, bool restoring, const juce::XmlElement* voiceElement,
                    juce::int64 position, CtvrJMovableStretchableAudioFormatReaderSource* voiceToReAdd,
                    CtvrJHarmonizerMainControllerBase* controllerToReAdd, const juce::String& expectedLength,
                    const juce::String& creationTime);

    enum class ImportOutcome
    {
        ready,     // the voice is built and analysed; the receiver owns it (none for a MIDI
                   // file: the load action builds that voice)
        cancelled, // the user declined the sample rate or stopped the analysis
        failed     // the analysis failed
    };
    using ImportDone = std::function<void (CtvrJMovableStretchableAudioFormatReaderSource*, ImportOutcome)>;

    // The first half of an import: false at once when no basic format opens the file. Else the
    // sample-rate question and the analysis follow, and done is called later on the message
    // thread (never after this manager is gone).
    bool prepareImport (const juce::String& path, ImportDone done);
    // The runner of an import's analysis; null makes the "Analyzing" window.
    void setImportRunnerFactory (std::function<std::unique_ptr<CtvrJAnalysisRunner>()> factory);

    // ---- relocation --------------------------------------------------------------------------
    // The relocation dialogs for the missing files of kept entries, one file name at a time.
    // Runs only while the editor content shows; the editor calls it again when it is shown.
    void runRelocation();
    bool isRelocating() const noexcept { return relocating; }
    int getNumKeptEntries() const noexcept { return keptEntries.size(); }
    int getNumKeptEntriesWaitingForFiles() const { return keptEntries.numWaitingForFiles(); }

    // Two entries match by file name (after the last '/' or '\') and flag.
    bool isLocated (const juce::String& path) const { return holds (locatedFiles, path, true); }
    bool isGivenUp (const juce::String& path) const { return holds (locatedFiles, path, false); }
    bool wasWarned (const juce::String& path) const { return holds (warnedFiles, path, true); }
    static juce::String fileNameOf (const juce::String& path) { return CtvrJKeptTrackEntries::fileNameOf (path); }

    // ---- collect -----------------------------------------------------------------------------
    // Copies every recorded voice's file (with its side-car analysis file) into the folder and
    // re-points the voices. Returns the files that stayed where they were (a copy failed, or the
    // folder holds another recording of that name).
    juce::StringArray collectAudioFiles (const juce::String& directory);
    // 1 when the file now names the copy (or a same-name file of the same length that was there),
    // 0 when it stays as it was. The copy is written whole or not at all. Nothing here asks:
    // dialogs do not block, so a caller that wants the question asks before it calls.
    int copyToDirectory (const juce::String& directory, juce::File& file, bool ask);

    // ---- services ----------------------------------------------------------------------------
    // Not owned; null until the editor content registers.
    void setEditorServices (CtvrJEditorServices* services) noexcept { editor = services; }
    CtvrJEditorServices* getEditorServices() const noexcept { return editor; }
    // Not owned; null restores the framework's dialogs.
    void setUserPrompts (CtvrJUserPrompts* prompts) noexcept;
    CtvrJUserPrompts& getUserPrompts() const noexcept { return *userPrompts; }

    // The snapshot list's element ("Snapshots"); not owned, null until there is one.
    void setSnapshotDocument (CtvrJXMLProperties* snapshots) noexcept { snapshotDocument = snapshots; }

private:
    enum class Miss
    {
        none,
        unreadable,     // an import of a file no format opens
        missing,        // restoring: the file is not there and was not given up
        givenUp,        // restoring: the user gave this file up before
        analysisFailed, // the voice could not analyse its file
        doesNotFit      // restoring: the stored region lies beyond the file now at the path
    };

    struct RememberedFile
    {
        juce::String path;
        bool flag;
    };

    int loadSourceInto (CtvrJPositionableMixerAudioSource& mixer, const juce::String& path, int track, bool restoring,
                        const juce::XmlElement* voiceElement, juce::int64 position,
                        CtvrJMovableStretchableAudioFormatReaderSource* voiceToReAdd,
                        CtvrJHarmonizerMainControllerBase* controllerToReAdd, const juce::String& expectedLength, Miss& miss);
    // A MIDI voice on the file (none for an empty path). Null for an import of a file that does
    // not read; a restore keeps the voice with its default note.
    CtvrJMovableStretchableAudioFormatReaderSource* buildMidiVoice (const juce::String& path, bool restoring);
    // A reader provider on the located file of that name whose length is the expected one.
    std::unique_ptr<juce::AudioFormatReader> openLocated (const juce::String& path, const juce::String& expectedLength,
                                                          juce::File& found) const;
    void finishImport (CtvrJMovableStretchableAudioFormatReaderSource* voice, ImportDone done);

    // A negative "NumOfMixers" or "NumOfMixerTracks" marks a corrupt document, read not at all.
    static bool hasNegativeCount (const juce::XmlElement& root);
    static int numMixersToRead (const juce::XmlElement& root);
    void removeMixersFrom (int keep);
    void writeMixerElement (juce::XmlElement& element, CtvrJPositionableMixerAudioSource* mixer);
    void readMixerElement (const juce::XmlElement& element, CtvrJPositionableMixerAudioSource& mixer);
    void readTrackEntry (const juce::XmlElement& entry, CtvrJPositionableMixerAudioSource& mixer);
    void writeTrackEntries (juce::XmlElement& tracks, CtvrJPositionableMixerAudioSource& mixer);
    static juce::Rectangle<int> boundsOf (const CtvrJMainDisplayBoundsSource* view);

    void askForFile (const juce::String& path, const juce::String& expectedLength);
    void onFileChosen (const juce::String& oldPath, const juce::String& expectedLength, const juce::File& chosen);
    void askRetry (const juce::String& oldPath, const juce::String& expectedLength, const juce::String& text);
    void loadKeptGroup (const juce::String& oldPath, const juce::String& expectedLength, const juce::String& newPath);
    void giveUpKeptGroup (const juce::String& oldPath, const juce::String& expectedLength);
    void relocationStepDone();

    static bool holds (const juce::Array<RememberedFile>& list, const juce::String& path, bool flag);

    CtvrJMixerManager* const mixerManager;
    CtvrJLoopableTransportSource* const transport;
    CtvrJMainDisplayBoundsSource* const pianoRollView;
    CtvrJMainDisplayBoundsSource* const arrangerView;
    CtvrJProjectSettings* const processor;
    CtvrJHarmonizationManager* const harmonizationManager;
    CtvrJXMLProperties* snapshotDocument = nullptr;
    CtvrJEditorServices* editor = nullptr;

    std::unique_ptr<CtvrJUserPrompts> defaultPrompts;
    CtvrJUserPrompts* userPrompts = nullptr;
    std::function<std::unique_ptr<CtvrJAnalysisRunner>()> importRunnerFactory;
    std::vector<std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource>> importsInAnalysis;

    CtvrJKeptTrackEntries keptEntries;
    bool relocating = false;

    juce::Array<RememberedFile> locatedFiles, warnedFiles;

    juce::Rectangle<int> pianoRollBounds, arrangerBounds;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CtvrJCantorelProjectManager)
    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelProjectManager)
};
