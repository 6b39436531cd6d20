// Writes the seed corpora of the fuzz targets from the same fixture code the tests use:
//   cantorel_fuzz_seeds <corpus folder>
// One sub-folder per target; existing seeds of the same name are replaced.
#include "FuzzRecording.h"
#include "FuzzSupport.h"

#include "controllablelib/toolbox/CommandLineStateSerializer.h"
#include "controllablelib/toolbox/StateBlock.h"
#include "controllablelib/toolbox/XmlStateSerializer.h"
#include "dsp/analysis/SoundFileLayer.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/core/Signals.h"
#include "support/engine/MidiFixtures.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"

#include <cstdio>
#include <vector>

namespace
{
// Corpus folder, set in main before any seed is written; each target's seeds go in a sub-folder of
// it.
juce::File root;

// Creates the target's sub-folder if it is missing, replaces any seed of the same name, and stops
// the run if the write fails.
void save (const char* target, const juce::String& name, const void* data, size_t size)
{
    auto folder = root.getChildFile (target);
    folder.createDirectory();
    if (! folder.getChildFile (name).replaceWithData (data, size))
        fuzzsupport::fail ("cannot write a seed");
}

// Puts one selector byte in front of the body, which the audio-file and state-text targets read as
// their first input byte. For example, selector 1 with an AIFF body makes the audio target name
// the file input.aiff, since 1 % 4 is 1.
void saveWithSelector (const char* target, const juce::String& name, std::uint8_t selector, const juce::MemoryBlock& body)
{
    juce::MemoryBlock bytes (&selector, 1);
    bytes.append (body.getData(), body.getSize());
    save (target, name, bytes.getData(), bytes.getSize());
}

// Changes one setting of each kind away from its default, so that the command line is not empty.
void changeSettings (CtvrJCantorelAudioProcessor& p)
{
    auto& wiring = p.getWiring();
    wiring.getVolumeSettings (1)->getGainDbParameter()->getValue()->setDouble (-12.5);
    wiring.getVolumeSettings (2)->getPanParameter()->getValue()->setDouble (0.25);
    wiring.getVolumeSettings (3)->getMuteParameter()->getValue()->setBool (true);
    wiring.getDetailSettings (0)->getTuneParameter()->getValue()->setDouble (0.5);
    fuzzsupport::settleMessages();
}

// Two seeds: the block a fresh processor saves, and one from a processor with two added mixers, a
// track name that needs escaping and changed settings.
void stateBlocks()
{
    {
        CtvrJCantorelAudioProcessor p;
        juce::MemoryBlock block;
        p.getStateInformation (block);
        save ("state_block", "default", block.getData(), block.getSize());
    }
    {
        CtvrJCantorelAudioProcessor p;
        for (int i = 0; i < 2; ++i)
        {
            auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
            mixer->ensureTrack (3);
            p.getMixerManager().addMixer (mixer);
        }
        // Ampersand, angle brackets and a two-byte UTF-8 character, so the saved text holds
        // characters that must be escaped.
        p.getMixerManager().getMixer (0)->setTrackName (1, juce::String::fromUTF8 ("Alt & <Tenor> \xc3\xa4"));
        changeSettings (p);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        save ("state_block", "three-mixers", block.getData(), block.getSize());
    }
}

// Registers each track's volume and detail settings under the same names the state-text target
// uses, then returns the written text's bytes without a terminator.
template <typename Serializer>
juce::MemoryBlock settingsText (bool changed)
{
    CtvrJCantorelAudioProcessor p;
    if (changed)
        changeSettings (p);
    juce::ReferenceCountedObjectPtr<Serializer> serializer (new Serializer());
    auto& wiring = p.getWiring();
    for (int i = 0; i < wiring.getNumTracks(); ++i)
    {
        serializer->addControllable (wiring.getVolumeSettings (i).get(), "track" + juce::String (i) + ".volume");
        serializer->addControllable (wiring.getDetailSettings (i).get(), "track" + juce::String (i) + ".detail");
    }
    const auto text = serializer->writeToString().toStdString();
    return juce::MemoryBlock (text.data(), text.size());
}

void stateTexts()
{
    // Selector 0 is even, so the target reads these with the XML serializer; the odd selector 1
    // picks the command-line reader. The command line is seeded only with changed settings, since
    // it leaves out values equal to their defaults.
    saveWithSelector ("state_text", "xml-default", 0, settingsText<tvrControllableToolbox::XmlStateSerializer> (false));
    saveWithSelector ("state_text", "xml-changed", 0, settingsText<tvrControllableToolbox::XmlStateSerializer> (true));
    saveWithSelector ("state_text", "line-changed", 1, settingsText<tvrControllableToolbox::CommandLineStateSerializer> (true));
}

// Writes the recording into the scratch folder and keeps the cache that writeCache leaves beside
// it. A missing cache file fails to load and stops the run.
void analysisCache()
{
    const auto recording = fuzzsupport::scratchFolder().getChildFile ("take.wav");
    if (! fuzzrecording::write (recording))
        fuzzsupport::fail ("cannot write the recording");
    const auto cacheFile = fuzzrecording::writeCache (recording);
    juce::MemoryBlock cache;
    if (! cacheFile.loadFileAsData (cache))
        fuzzsupport::fail ("no cache written");
    save ("analysis_cache", "take", cache.getData(), cache.getSize());
}

void audioFiles()
{
    const auto tone = testsupport::harmonicTone ({ 220.0, 0.5, 4 }, 8000.0, 256);
    const auto scratch = fuzzsupport::scratchFolder();
    // One audio seed: its seed name, the first byte that picks the target's extension, and the
    // format, sample size and channel count it is written with.
    struct Kind
    {
        const char* name;
        std::uint8_t selector;
        testsupport::AudioFileKind kind;
        int bits;
        int channels;
    };
    const Kind kinds[] = {
        { "wav16", 0, testsupport::AudioFileKind::wav, 16, 1 },
        { "wav24-stereo", 0, testsupport::AudioFileKind::wav, 24, 2 },
        { "wav32-float", 0, testsupport::AudioFileKind::wav, 32, 1 },
        { "aiff16", 1, testsupport::AudioFileKind::aiff, 16, 1 },
        { "flac16", 2, testsupport::AudioFileKind::flac, 16, 1 },
        { "ogg", 3, testsupport::AudioFileKind::ogg, 16, 1 },
    };
    for (const auto& k : kinds)
    {
        // The extension follows the selector in the same order as the audio target's name table: 0
        // is wav, 1 aiff, 2 flac, 3 ogg. Each seed is therefore opened there by the reader of the
        // format it was written in.
        const auto file = scratch.getChildFile (juce::String ("seed.") + (k.selector == 0 ? "wav" : k.selector == 1 ? "aiff" : k.selector == 2 ? "flac" : "ogg"));
        // Every channel is a copy of the same tone.
        std::vector<std::vector<float>> channels ((size_t) k.channels, tone);
        if (! testsupport::writeAudioFile (file, channels, 8000.0, k.kind, k.bits))
            fuzzsupport::fail ("cannot write an audio seed");
        juce::MemoryBlock body;
        file.loadFileAsData (body);
        saveWithSelector ("audio_file", k.name, k.selector, body);
    }

    // The AIFC kinds our own layer writes: 16-bit 'sowt' and float 'fl32'.
    for (const auto format : { tvrsnd::dataLittleEndianShort, tvrsnd::dataLittleEndianFloat })
    {
        const auto file = scratch.getChildFile ("seed.aiff");
        // createOutput returns a descriptor, negative on failure.
        const int fd = tvrsnd::createOutput (file.getFullPathName().toStdString(), 8000, 1, format, tvrsnd::headerAiff);
        const float* arrays[] = { tone.data() };
        // closeOutput is given the data's byte size: frames times 2 for 16-bit shorts or times 4
        // for floats. For example, 256 frames gives 512 or 1024 bytes.
        if (fd < 0 || tvrsnd::writeFrames (fd, 0, (int) tone.size() - 1, 1, arrays) < 0
            || tvrsnd::closeOutput (fd, (std::int64_t) tone.size() * (format == tvrsnd::dataLittleEndianShort ? 2 : 4)) != 0)
            fuzzsupport::fail ("cannot write an AIFC seed");
        juce::MemoryBlock body;
        file.loadFileAsData (body);
        // Both go in with selector 1, so the target names them .aiff like the other AIFF seed.
        saveWithSelector ("audio_file", format == tvrsnd::dataLittleEndianShort ? "aifc-sowt" : "aifc-fl32", 1, body);
    }
}
} // namespace

void midiFiles()
{
    // Two notes after a tempo track, as sequencers write them.
    const auto twoNotes = testsupport::noteTrack ({ { 60, 0.0, 0.5 }, { 64, 0.5, 1.0 } });
    const auto bytes = testsupport::midiFileBytes ({ testsupport::tempoTrack(), twoNotes });
    save ("midi_file", "two-notes", bytes.getData(), bytes.getSize());

    // The same in SMPTE time, 25 frames of 40 ticks.
    juce::MidiFile smpte;
    // 25 frames per second of 40 ticks each makes 1000 ticks per second.
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (twoNotes);
    juce::MemoryOutputStream out;
    // Written as MIDI file type 0, which holds a single track.
    smpte.writeTo (out, 0);
    save ("midi_file", "two-notes-smpte", out.getData(), out.getDataSize());
}

// The document's text with the scratch folder taken out of its paths: the project document
// target puts its own scratch folder back in front of them, where the same files wait.
void saveDocument (CtvrJCantorelAudioProcessor& p, const juce::String& name, const juce::String& renamed = {})
{
    // Reads the saved block back into XML and turns it into text without the scratch folder's
    // path, so paths begin with the file's name, as in "/voice.wav". renamed replaces that name,
    // for example with "/gone.wav", so the document points at a file that is not there.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto project = tvrControllableToolbox::StateBlock::read (block.getData(), block.getSize());
    if (project == nullptr)
        fuzzsupport::fail ("the processor saved no document");
    auto text = tvrControllableToolbox::StateBlock::toText (*project)
                    .replace (fuzzsupport::scratchFolder().getFullPathName(), "");
    if (renamed.isNotEmpty())
        text = text.replace ("/voice.wav", renamed);
    const auto utf8 = text.toStdString();
    save ("project_document", name, utf8.data(), utf8.size());
}

// A default document, then a processor that imports the recording and the MIDI file with scripted
// prompts and a synchronous analysis runner, and then gains mixers and snapshots.
void projectDocuments()
{
    {
        CtvrJCantorelAudioProcessor p;
        saveDocument (p, "default");
    }
    const auto scratch = fuzzsupport::scratchFolder();
    const auto recording = scratch.getChildFile ("voice.wav");
    const auto midi = testsupport::midiFileBytes ({ testsupport::tempoTrack(), testsupport::noteTrack ({ { 60, 0.0, 0.5 }, { 64, 0.5, 1.0 } }) });
    // The same names and the same MIDI bytes the project-document target writes in its initialise,
    // so a restored seed finds its files there.
    if (! fuzzrecording::write (recording) || ! scratch.getChildFile ("melody.mid").replaceWithData (midi.getData(), midi.getSize()))
        fuzzsupport::fail ("cannot write the project's files");

    constexpr double rate = 44100.0;
    CtvrJCantorelAudioProcessor p;
    testsupport::ScriptedPrompts prompts;
    // Rate and block size are set before the imports.
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);
    auto& project = p.getProjectManager();
    project.setUserPrompts (&prompts);
    project.setImportRunnerFactory ([] { return std::make_unique<testsupport::SynchronousAnalysisRunner>(); });
    for (const auto& name : { "voice.wav", "melody.mid" })
    {
        if (! p.loadFile (scratch.getChildFile (name).getFullPathName(), 0))
            fuzzsupport::fail ("a seed's file was not imported");
        fuzzsupport::settleMessages();
        // Waits up to 60 seconds, running the message loop in 1 ms steps, until no import is in
        // progress.
        const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        while (p.getNumImportsInProgress() > 0)
        {
            if (juce::Time::getMillisecondCounterHiRes() > giveUp)
                fuzzsupport::fail ("a seed's import never finished");
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }
    // Two more mixers, each made to hold track 3, and one snapshot added with each.
    for (int i = 0; i < 2; ++i)
    {
        auto* mixer = new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour);
        mixer->ensureTrack (3);
        p.getMixerManager().addMixer (mixer);
        p.getSnapshotManager().addSnapshot();
    }
    p.getSnapshotManager().setSnapshotName (1, "Verse");
    // Snapshot 1 answers MIDI note 48 and snapshot 2 answers note 50.
    p.getSnapshotManager().setMidiNoteForSnapshot (1, 48);
    p.getSnapshotManager().setMidiNoteForSnapshot (2, 50);
    fuzzsupport::settleMessages();
    saveDocument (p, "voices-snapshots");
    // The same processor saved a second time, now naming a recording that is missing.
    saveDocument (p, "missing-recording", "/gone.wav");
    // prompts is declared after p, so it is destroyed first; clearing it here keeps the processor
    // from holding it past its lifetime.
    project.setUserPrompts (nullptr);
}

int main (int argc, char** argv)
{
    // Exactly one argument, the corpus folder; anything else prints the usage and exits with 2.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    fuzzsupport::initialise();
    // A relative folder is taken from the current working directory.
    root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    stateBlocks();
    stateTexts();
    analysisCache();
    audioFiles();
    midiFiles();
    projectDocuments();
    fuzzsupport::settleMessages();
    // Settled messages first, then the shared fuzz support is shut down before exit.
    fuzzsupport::shutdown();
    return 0;
}
