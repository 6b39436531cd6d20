// Whole "Project" documents as a host hands them back: a saved arrangement (a recording with
// three harmony voices, a MIDI-file melody, two snapshot mixers) edited in every way a probe
// found harmful. Each document restores without a crash or a hang, into a sound state that
// saves back as a fixed point, in the same instance and in a fresh one, and restoring it twice
// leaves the same state. Then the MIDI voice's times at other host rates, and voices whose
// notes come from the analysis.
#include "controllablelib/api/ParameterType.h"
#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/MidiFixtures.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
using Processor = CtvrJCantorelAudioProcessor;
using tvrControllableToolbox::StateBlock;

// Delivers what was posted so far, and what that posts in turn, as a host's message thread
// does beside its audio thread and between its calls: the voices' notes reach the output
// collector through it, and a restore's change messages reach the settings and the views.
void deliverPosted (int hops = 2)
{
    for (int hop = 0; hop < hops; ++hop)
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        while (! *reached && juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        EXPECT_TRUE (*reached);
    }
}

// What a host would read after the messages a restore posts were delivered.
juce::MemoryBlock saveOf (Processor& p)
{
    deliverPosted();
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::String textOf (const juce::MemoryBlock& block)
{
    const auto xml = StateBlock::read (block.getData(), block.getSize());
    return xml != nullptr ? StateBlock::toText (*xml) : juce::String();
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return StateBlock::read (block.getData(), block.getSize());
}

// Raw text into a block: the framework's writer itself cannot write some of the inputs.
juce::MemoryBlock blockOfText (const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    juce::MemoryBlock block (8 + utf8.size() + 1, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const juce::uint32 header[] = { StateBlock::magic, (juce::uint32) utf8.size() + 1 };
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i)
            bytes[4 * w + i] = (juce::uint8) (header[w] >> (8 * i));
    std::memcpy (bytes + 8, utf8.data(), utf8.size());
    return block;
}

void prepare (Processor& p, double sampleRate = rate)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

bool writeMelody (const juce::File& file)
{
    const auto notes = testsupport::scaleNotes ({ 60, 64, 67 }, 0.4, 0.05, 0.1);
    return testsupport::writeAudioFile (file, testsupport::noteSequence (notes, rate, 1.6), rate);
}

// The MIDI melody: notes at 0.5, 1.0 and 1.5 s of the file, placed at 2 s of the arrangement.
const std::vector<testsupport::FileNote> midiNotes { { 72, 0.5, 1.0 }, { 74, 1.0, 1.5 }, { 76, 1.5, 2.25 } };
constexpr double midiPlacement = 2.0;

// The files of the documents (a recording, a MIDI file, things that are no regular files) and
// the saved arrangement every case starts from.
struct Material
{
    testsupport::TemporaryFolder folder;
    juce::File wav = folder.file ("melody.wav"), mid = folder.file ("tune.mid");
    std::unique_ptr<juce::XmlElement> base;

    Material()
    {
        EXPECT_TRUE (writeMelody (wav));
        const auto bytes = testsupport::midiFileBytes ({ testsupport::tempoTrack(), testsupport::noteTrack (midiNotes) });
        EXPECT_TRUE (mid.replaceWithData (bytes.getData(), bytes.getSize()));
        for (const char* fifo : { "fifo.wav", "fifo.mid", "cached.wav.tva" })
            EXPECT_EQ (::mkfifo (folder.file (fifo).getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_TRUE (wav.copyFileTo (folder.file ("cached.wav")));
        EXPECT_TRUE (folder.file ("folder.wav").createDirectory());

        Processor p;
        prepare (p);
        testsupport::ScriptedPrompts prompts;
        testsupport::FakeEditorServices editor;
        auto& project = p.getProjectManager();
        project.setUserPrompts (&prompts);
        project.setEditorServices (&editor);
        project.setImportRunnerFactory ([] { return std::make_unique<testsupport::SynchronousAnalysisRunner>(); });

        EXPECT_TRUE (p.loadFile (wav.getFullPathName(), 0));
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return p.getNumImportsInProgress() == 0; }, 60000));
        auto* arrangement = p.getMixerManager().getMixer (0);
        auto* melody = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (arrangement->getSource (0));
        auto* controller = melody != nullptr ? melody->getMainController() : nullptr;
        if (controller == nullptr)
        {
            ADD_FAILURE() << "the recording did not import";
            return;
        }
        // Harmonized as the editor does it: three clones under one region.
        auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
        controller->addSubController (sub);
        for (int track = 1; track <= 3; ++track)
        {
            auto* clone = melody->cloneAsVoice();
            arrangement->addSourceToTrack (clone, track, true, true);
            clone->setHarmonizationManager (&p.getHarmonizationManager());
            sub->addVoice (clone);
        }
        sub->setInt (9, 3);
        sub->harmonize();

        EXPECT_TRUE (p.loadFile (mid.getFullPathName(), (int) (midiPlacement * rate)));
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return p.getNumImportsInProgress() == 0; }, 60000));

        // Two snapshots, each mixer holding a copy of one melody.
        for (int source : { 0, 4 })
        {
            auto* mixer = new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour);
            mixer->ensureTrack (3);
            p.getMixerManager().addMixer (mixer);
            p.getSnapshotManager().addSnapshot();
            auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (arrangement->getSource (source));
            if (voice != nullptr)
                mixer->addSourceToTrack (voice->createCopy(), 1, true, true);
        }
        p.getSnapshotManager().selectSnapshot (0);

        base = xmlOf (saveOf (p));
        project.setUserPrompts (nullptr);
        project.setEditorServices (nullptr);
    }
};

Material& material()
{
    static Material m;
    return m;
}

juce::XmlElement& mixerOf (juce::XmlElement& project, int mixer)
{
    return *project.getChildByName ("Mixer_" + juce::String (mixer));
}

juce::XmlElement& entryOf (juce::XmlElement& project, int mixer, int entry)
{
    return *mixerOf (project, mixer).getChildByName ("Tracks")->getChildByName (juce::String (entry));
}

juce::XmlElement& voiceOf (juce::XmlElement& project, int mixer, int entry)
{
    auto& e = entryOf (project, mixer, entry);
    auto* v = e.getChildByName ("AudioObject");
    return v != nullptr ? *v : *e.getChildByName ("MidiObject");
}

juce::XmlElement& settingOf (juce::XmlElement& project, const juce::String& prefix, const juce::String& name)
{
    for (auto* c : project.getChildByName ("state")->getChildIterator())
        if (c->getStringAttribute ("prefix") == prefix)
            for (auto* parameter : c->getChildIterator())
                if (parameter->getStringAttribute ("name") == name)
                    return *parameter;
    throw std::runtime_error ("no such setting");
}

void setOnEveryMixer (juce::XmlElement& project, const char* name, const juce::String& text)
{
    for (int i = 0; i < 3; ++i)
        mixerOf (project, i).setAttribute (name, text);
}

// The voice's numbers of the voice element, all at once.
const char* const voiceNumbers[] = { "OriginalFileLength", "PlaybackOffset", "Start", "End", "GlobalDrift", "GlobalTune",
                                     "RandomOffset", "GlobalTimeVariation", "GlobalTimeQuantize", "GlobalTimeQuantizeUnit",
                                     "GlobalFormantShift", "GlobalTransitionFactor", "OriginalTuningFreq", "TargetTuningFreq",
                                     "SelfBPM", "ExternalBPM" };

bool isFiniteNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.-e") && std::isfinite (text.getDoubleValue());
}

// Unblocks a restore that waits on a FIFO of the folder, should one ever do so again: a hang
// fails the case instead of the whole suite's time limit. A guard, not a timing assertion.
class Watchdog
{
public:
    explicit Watchdog (const juce::File& folder)
        : thread ([this, folder] {
              std::unique_lock<std::mutex> lock (mutex);
              if (wake.wait_for (lock, std::chrono::minutes (2), [this] { return done; }))
                  return;
              fired = true;
              // A writer that comes and goes ends a reader's wait (it reads nothing); every
              // later open waits again.
              do
              {
                  for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
                      if (const int fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                          ::close (fd);
              } while (! wake.wait_for (lock, std::chrono::milliseconds (100), [this] { return done; }));
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }

    bool hasFired() const { return fired; }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> fired { false };
    std::thread thread;
};

struct Case
{
    juce::String name;
    std::function<void (juce::XmlElement&)> edit;
    // What the restored arrangement must be: checked on the instance the case was restored into
    // (after the saved arrangement) and on its first save.
    std::function<void (Processor&, juce::XmlElement& saved)> check;
    // Text edits after the tree was written, for input the framework's writer cannot write.
    std::function<juce::String (juce::String)> textEdit = nullptr;
    // A voice restored without its element is a new voice each time (its own identifier and
    // random draw), so only its saved state is a fixed point, not two restores of the input.
    bool newVoiceEachRestore = false;
    // What the host does after handing the document over, before it saves.
    std::function<void (Processor&)> host = nullptr;
};

// A 48 kHz stereo recording of 1.2 s, at a path where the cache of another recording lies.
juce::File replacedRecording()
{
    static const juce::File file = [] {
        auto& m = material();
        const auto replaced = m.folder.file ("replaced.wav");
        EXPECT_TRUE (juce::File (m.wav.getFullPathName() + ".tva").copyFileTo (juce::File (replaced.getFullPathName() + ".tva")));
        const auto other = testsupport::noteSequence (testsupport::scaleNotes ({ 62, 65 }, 0.5, 0.05, 0.05), 48000.0, 1.2);
        EXPECT_TRUE (testsupport::writeAudioFile (replaced, std::vector<std::vector<float>> { other, other }, 48000.0));
        return replaced;
    }();
    return file;
}

// A host's run: plays from one time to another, stops (the block after says so; the message
// thread then stops the transport) and goes on calling blocks.
void playThenStop (Processor& p, double from, double to)
{
    testsupport::FakePlayHead head { rate };
    p.setPlayHead (&head);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    head.playing = true;
    for (int n = 0; from + n * blockSize / rate < to; ++n)
    {
        head.seconds = from + n * blockSize / rate;
        midi.clear();
        p.processBlock (buffer, midi);
        if (n % 16 == 15)
            deliverPosted (1);
    }
    head.playing = false;
    for (int n = 0; n < 4; ++n)
    {
        midi.clear();
        p.processBlock (buffer, midi);
        deliverPosted (1);
    }
    p.setPlayHead (nullptr);
}

// Every saved number setting lies within its parameter's range.
void expectSettingsWithinRange (Processor& p, juce::XmlElement& saved)
{
    auto& wiring = p.getWiring();
    int seen = 0;
    for (int t = 0; t < wiring.getNumTracks(); ++t)
    {
        const std::pair<juce::String, tvrControllableAPI::Controllable*> sets[] = {
            { "track" + juce::String (t) + ".volume", wiring.getVolumeSettings (t).get() },
            { "track" + juce::String (t) + ".detail", wiring.getDetailSettings (t).get() } };
        for (const auto& [prefix, settings] : sets)
            for (auto parameter : settings->getParameters())
            {
                if (! parameter->getType()->isFloat())
                    continue;
                const auto name = parameter->getName();
                double value = 0.0;
                try
                {
                    value = settingOf (saved, prefix, name).getDoubleAttribute ("value");
                }
                catch (const std::runtime_error&)
                {
                    continue; // not saved (a view of another setting)
                }
                ++seen;
                // Written with ten decimals.
                EXPECT_GE (value, parameter->getMinimum()->getDouble() - 1.0e-10) << prefix << " " << name;
                EXPECT_LE (value, parameter->getMaximum()->getDouble() + 1.0e-10) << prefix << " " << name;
            }
    }
    EXPECT_EQ (seen, 6 * wiring.getNumTracks());
}

std::vector<Case> restoreCases()
{
    std::vector<Case> cases;
    auto& m = material();

    cases.push_back ({ "the saved arrangement", [] (juce::XmlElement&) {}, [] (Processor& p, juce::XmlElement& saved) {
                          EXPECT_EQ (StateBlock::toText (saved), StateBlock::toText (*material().base));
                          EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 5);
                          EXPECT_EQ (p.getHarmonizationManager().getNumMainControllers(), 2);
                      } });

    // A parameter value that is no finite number is refused: the parameter keeps its value.
    for (const auto& [gain, tune] : { std::pair<const char*, const char*> { "nan", "inf" }, { "-inf", "-nan" } })
        cases.push_back ({ juce::String ("gain ") + gain + ", tune " + tune,
                           [gain = gain, tune = tune] (juce::XmlElement& x) {
                               settingOf (x, "track0.volume", "gain").setAttribute ("value", gain);
                               settingOf (x, "track1.detail", "tune").setAttribute ("value", tune);
                           },
                           [] (Processor& p, juce::XmlElement& saved) {
                               EXPECT_EQ (settingOf (saved, "track0.volume", "gain").getStringAttribute ("value"), "1.0000000000");
                               EXPECT_EQ (settingOf (saved, "track1.detail", "tune").getStringAttribute ("value"),
                                          settingOf (*material().base, "track1.detail", "tune").getStringAttribute ("value"));
                               EXPECT_TRUE (std::isfinite (p.getWiring().getVolumeSettings (0)->getGainDbParameter()->getValue()->getDouble()));
                           } });

    cases.push_back ({ "two controllers of one identifier",
                       [] (juce::XmlElement& x) {
                           auto* h = x.getChildByName ("HarmonizerController");
                           auto* copy = new juce::XmlElement (*h->getChildByName ("HarmonizerMainController_0"));
                           copy->setTagName ("HarmonizerMainController_2");
                           h->addChildElement (copy);
                           h->setAttribute ("NumOfMainControllers", 3);
                       },
                       [] (Processor& p, juce::XmlElement& saved) {
                           EXPECT_EQ (saved.getChildByName ("HarmonizerController")->getIntAttribute ("NumOfMainControllers"), 2);
                           auto* arrangement = p.getMixerManager().getMixer (0);
                           for (int i = 1; i <= 3; ++i)
                           {
                               auto* voice = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (arrangement->getSource (i));
                               ASSERT_NE (voice, nullptr);
                               ASSERT_NE (voice->getSubController(), nullptr);
                               EXPECT_EQ (voice->getSubController()->getMainController(), p.getHarmonizationManager().getMainController (0));
                           }
                       } });

    // Restored after the saved arrangement, the arrangement keeps its voices with their own
    // controllers; the document's controllers find no voice of their own and are not saved.
    auto keepsItsVoices = [] (Processor& p, juce::XmlElement& saved) {
        auto* arrangement = p.getMixerManager().getMixer (0);
        ASSERT_EQ (arrangement->getNumSources(), 5);
        auto& manager = p.getHarmonizationManager();
        for (int i : { 0, 4 })
        {
            auto* melody = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (arrangement->getSource (i));
            ASSERT_NE (melody, nullptr);
            EXPECT_GE (manager.indexOfMainController (melody->getMainController()), 0) << i;
        }
        EXPECT_EQ (saved.getChildByName ("HarmonizerController")->getIntAttribute ("NumOfMainControllers"), 2);
    };
    cases.push_back ({ "the arrangement's element missing", [] (juce::XmlElement& x) { x.removeChildElement (&mixerOf (x, 0), true); },
                       keepsItsVoices });
    cases.push_back ({ "every mixer element missing",
                       [] (juce::XmlElement& x) {
                           for (int i = 0; i < 3; ++i)
                               x.removeChildElement (&mixerOf (x, i), true);
                       },
                       [keepsItsVoices] (Processor& p, juce::XmlElement& saved) {
                           EXPECT_EQ (p.getMixerManager().getNumMixers(), 1);
                           keepsItsVoices (p, saved);
                       } });

    // The host sets every parameter at an end of its range (values beyond it clamp to the end),
    // plays into the MIDI melody's first note and stops, then from the start into the
    // recording's third note and stops, then saves.
    for (const float value : { 1.0f, 2.0f, std::numeric_limits<float>::infinity(), 1.0e30f,
                               std::numeric_limits<float>::denorm_min() })
        cases.push_back ({ "every host parameter set to " + juce::String (value) + ", played and stopped",
                           [] (juce::XmlElement&) {},
                           [] (Processor& p, juce::XmlElement& saved) {
                               expectSettingsWithinRange (p, saved);
                               EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 5);
                           },
                           nullptr, false,
                           [value] (Processor& p) {
                               for (auto* parameter : p.getParameters())
                                   parameter->setValue (value);
                               playThenStop (p, midiPlacement, midiPlacement + 0.8);
                               playThenStop (p, 0.0, 1.0);
                           } });

    // A recording that is away is kept as read, its controller too, once however often it is
    // restored.
    auto keptAsRead = [] (const juce::String& path) {
        return [path] (Processor& p, juce::XmlElement& saved) {
            EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 4);
            EXPECT_EQ (p.getProjectManager().getNumKeptEntries(), 1);
            EXPECT_EQ (mixerOf (saved, 0).getIntAttribute ("NumOfTracks"), 5);
            EXPECT_EQ (mixerOf (saved, 0).getChildByName ("Tracks")->getNumChildElements(), 5);
            auto* entry = mixerOf (saved, 0).getChildByName ("Tracks")->getChildByName ("0");
            ASSERT_NE (entry, nullptr);
            EXPECT_EQ (entry->getStringAttribute ("FilePath"), path);
            EXPECT_EQ (saved.getChildByName ("HarmonizerController")->getIntAttribute ("NumOfMainControllers"), 2);
        };
    };
    cases.push_back ({ "a missing recording", [] (juce::XmlElement& x) { entryOf (x, 0, 0).setAttribute ("FilePath", "/nonexistent/away.wav"); },
                       keptAsRead ("/nonexistent/away.wav") });
    cases.push_back ({ "a missing recording whose entry holds text before its voice",
                       [] (juce::XmlElement& x) { entryOf (x, 0, 0).setAttribute ("FilePath", "/nonexistent/away.wav"); },
                       [keptAsRead] (Processor& p, juce::XmlElement& saved) {
                           keptAsRead ("/nonexistent/away.wav") (p, saved);
                           EXPECT_EQ (entryOf (saved, 0, 0).getNumChildElements(), 1);
                       },
                       [] (juce::String text) { return text.replaceFirstOccurrenceOf ("<AudioObject", "stray<AudioObject"); } });
    // The melody was an 8 kHz recording of 1.6 s whose region starts at its first note (0.3 s);
    // a file of another rate, channel count and length now sits at its path, its side-car cache
    // left from the old one. The stored region does not fit the new file: the voice is not
    // built, and its entry is kept as written, so that a restore with the right file brings it
    // back.
    cases.push_back ({ "the melody's recording replaced by one of another rate, channel count and length",
                       [path = replacedRecording().getFullPathName()] (juce::XmlElement& x) {
                           entryOf (x, 0, 0).setAttribute ("FilePath", path);
                           voiceOf (x, 0, 0).setAttribute ("OriginalFileLength", (int) (1.6 * 8000.0));
                           voiceOf (x, 0, 0).setAttribute ("Start", 0.3);
                       },
                       keptAsRead (replacedRecording().getFullPathName()) });

    for (const char* name : { "fifo.wav", "folder.wav" })
    {
        const auto path = m.folder.file (name).getFullPathName();
        cases.push_back ({ juce::String ("a recording path naming ") + name, [path] (juce::XmlElement& x) { entryOf (x, 0, 0).setAttribute ("FilePath", path); },
                           keptAsRead (path) });
    }
    cases.push_back ({ "a recording whose side-car cache is a FIFO",
                       [path = m.folder.file ("cached.wav").getFullPathName()] (juce::XmlElement& x) {
                           entryOf (x, 0, 0).setAttribute ("FilePath", path);
                       },
                       [] (Processor& p, juce::XmlElement&) { EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 5); } });

    // A recorded voice's entry that names no recording is left out, not counted.
    for (const auto& path : { m.mid.getFullPathName(), m.folder.file ("fifo.mid").getFullPathName(), juce::String() })
        cases.push_back ({ "a recorded voice's entry naming '" + path + "'",
                           [path] (juce::XmlElement& x) { entryOf (x, 0, 0).setAttribute ("FilePath", path); },
                           [] (Processor& p, juce::XmlElement& saved) {
                               EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 4);
                               EXPECT_EQ (mixerOf (saved, 0).getIntAttribute ("NumOfTracks"), 4);
                               EXPECT_EQ (mixerOf (saved, 0).getChildByName ("Tracks")->getNumChildElements(), 4);
                           } });

    // A MIDI voice whose stored region holds nothing has nothing to save: it writes no entry,
    // and the count says so.
    cases.push_back ({ "a MIDI voice whose region holds nothing",
                       [] (juce::XmlElement& x) { voiceOf (x, 0, 4).setAttribute ("Start", 1000.0); },
                       [] (Processor&, juce::XmlElement& saved) {
                           EXPECT_EQ (mixerOf (saved, 0).getIntAttribute ("NumOfTracks"), 4);
                           EXPECT_EQ (mixerOf (saved, 0).getChildByName ("Tracks")->getNumChildElements(), 4);
                       } });

    // A timing above 0 moves the notes once; saved and restored, they stay.
    for (const char* timing : { "0.7", "1.0" })
        cases.push_back ({ juce::String ("timing ") + timing, [timing] (juce::XmlElement& x) {
                              settingOf (x, "track0.detail", "timing").setAttribute ("value", timing);
                          },
                           [timing] (Processor& p, juce::XmlElement&) {
                               auto* melody = dynamic_cast<CtvrJPositionablePSOLASource*> (p.getMixerManager().getMixer (0)->getSource (4));
                               ASSERT_NE (melody, nullptr);
                               EXPECT_FLOAT_EQ (melody->getGlobalTimeVariation(), juce::String (timing).getFloatValue());
                           } });

    // The project's tempo and metre are taken only where they are usable, else it keeps 120 and
    // 4/4; the transport position is held within 0 and 1e9 s (beyond the 64-bit sample range),
    // NaN reading as 0.
    juce::String digits ("9");
    for (int i = 0; i < 17; ++i)
        digits = digits + digits;
    digits = digits + digits.substring (0, 200000 - digits.length()); // 200000 digits
    struct Value
    {
        juce::String text;
        double expected;
    };
    struct MixerValues
    {
        Value bpm, numerator, denominator, position;
    };
    for (const auto& v : { MixerValues { { "0", 120 }, { "0", 4 }, { "0", 4 }, { "1e26", 1.0e9 } },
                           MixerValues { { "-3", 120 }, { "-3", 4 }, { "-8", 4 }, { "1e300", 1.0e9 } },
                           MixerValues { { "inf", 120 }, { "inf", 4 }, { "inf", 4 }, { "inf", 1.0e9 } },
                           MixerValues { { "nan", 120 }, { "nan", 4 }, { "nan", 4 }, { "nan", 0.0 } },
                           MixerValues { { "1e300", 120 }, { "1e300", 4 }, { "1e300", 4 }, { digits, 1.0e9 } },
                           MixerValues { { "400", 120 }, { "7", 7 }, { "8", 8 }, { "-5", 0.0 } },
                           MixerValues { { "96.5", 96.5 }, { "3", 3 }, { "2", 2 }, { "12.5", 12.5 } } })
        cases.push_back ({ "BPM " + v.bpm.text + ", metre " + v.numerator.text + "/" + v.denominator.text + ", TransportPos "
                               + v.position.text.substring (0, 8) + (v.position.text.length() > 8 ? "..." : ""),
                           [v] (juce::XmlElement& x) {
                               setOnEveryMixer (x, "BPM", v.bpm.text);
                               setOnEveryMixer (x, "Numerator", v.numerator.text);
                               setOnEveryMixer (x, "Denominator", v.denominator.text);
                               setOnEveryMixer (x, "TransportPos", v.position.text);
                           },
                           [v] (Processor& p, juce::XmlElement& saved) {
                               auto& project = p.getProjectManager();
                               EXPECT_EQ (project.getTempo(), v.bpm.expected);
                               EXPECT_EQ (project.getNumerator(), (int) v.numerator.expected);
                               EXPECT_EQ (project.getDenominator(), (int) v.denominator.expected);
                               EXPECT_EQ (p.getTransportPositionSeconds(), v.position.expected);
                               auto& mixer = mixerOf (saved, 0);
                               EXPECT_EQ (mixer.getDoubleAttribute ("BPM"), v.bpm.expected);
                               EXPECT_EQ (mixer.getIntAttribute ("Numerator"), (int) v.numerator.expected);
                               EXPECT_EQ (mixer.getIntAttribute ("Denominator"), (int) v.denominator.expected);
                               EXPECT_EQ (mixer.getDoubleAttribute ("TransportPos"), v.position.expected);
                           } });

    // A voice's numbers that are not finite take usable values; the voice keeps its length.
    for (const char* text : { "nan", "-inf" })
        cases.push_back ({ juce::String ("every number of a recorded and a MIDI voice ") + text,
                           [text] (juce::XmlElement& x) {
                               for (int entry : { 0, 4 })
                                   for (const char* name : voiceNumbers)
                                       voiceOf (x, 0, entry).setAttribute (name, text);
                           },
                           [] (Processor& p, juce::XmlElement& saved) {
                               EXPECT_EQ (mixerOf (saved, 0).getChildByName ("Tracks")->getNumChildElements(), 5);
                               for (int entry : { 0, 4 })
                               {
                                   SCOPED_TRACE (entry);
                                   auto& voice = voiceOf (saved, 0, entry);
                                   for (const char* name : voiceNumbers)
                                       EXPECT_TRUE (isFiniteNumber (voice.getStringAttribute (name))) << name << "=" << voice.getStringAttribute (name);
                                   EXPECT_EQ (voice.getIntAttribute ("OriginalFileLength"), voiceOf (*material().base, 0, entry).getIntAttribute ("OriginalFileLength"));
                               }
                               EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 5);
                           } });

    // No stored notes: the notes of the analysis (read from the cache here).
    cases.push_back ({ "the recorded voices without notes",
                       [] (juce::XmlElement& x) {
                           for (int e = 0; e < 4; ++e)
                           {
                               auto& v = voiceOf (x, 0, e);
                               v.setAttribute ("NumOfPitches", 0);
                               v.deleteAllChildElements();
                           }
                       },
                       [] (Processor&, juce::XmlElement& saved) {
                           for (int e = 0; e < 4; ++e)
                               EXPECT_EQ (voiceOf (saved, 0, e).getIntAttribute ("NumOfPitches"), 4) << e;
                       } });

    // No voice element at all (the melody's, a harmony voice's): notes of the analysis too.
    for (int entry : { 0, 1 })
        cases.push_back ({ "a recorded voice's entry without its voice element (entry " + juce::String (entry) + ")",
                           [entry] (juce::XmlElement& x) { entryOf (x, 0, entry).deleteAllChildElements(); },
                           [entry] (Processor& p, juce::XmlElement& saved) {
                               EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 5);
                               EXPECT_EQ (voiceOf (saved, 0, entry).getIntAttribute ("NumOfPitches"), 4);
                           },
                           nullptr, true });
    return cases;
}
} // namespace

TEST (ProjectRestore, EveryDocumentRestoresToASoundStateThatSavesBackAsAFixedPoint)
{
    auto& m = material();
    ASSERT_NE (m.base, nullptr);
    const auto saved = [&] {
        juce::MemoryBlock block;
        StateBlock::write (*m.base, block);
        return block;
    }();

    for (const auto& c : restoreCases())
    {
        SCOPED_TRACE (c.name.toStdString());
        juce::XmlElement document (*m.base);
        c.edit (document);
        const auto given = c.textEdit ? blockOfText (c.textEdit (StateBlock::toText (document))) : [&] {
            juce::MemoryBlock block;
            StateBlock::write (document, block);
            return block;
        }();

        const Watchdog watchdog (m.folder.get());
        juce::MemoryBlock first;
        {
            // Into an instance that holds the saved arrangement already, as a host reloads.
            Processor p;
            prepare (p);
            restore (p, saved);
            restore (p, given);
            if (c.host)
                c.host (p);
            first = saveOf (p);
            auto firstXml = xmlOf (first);
            ASSERT_NE (firstXml, nullptr);
            for (auto* mixer : firstXml->getChildIterator())
            {
                if (auto* tracks = mixer->getChildByName ("Tracks"))
                {
                    EXPECT_EQ (mixer->getIntAttribute ("NumOfTracks"), tracks->getNumChildElements())
                        << mixer->getTagName() << ": the count is of the entries written";
                }
            }
            if (c.check)
                c.check (p, *firstXml);

            restore (p, given);
            if (c.host)
                c.host (p);
            if (! c.newVoiceEachRestore)
            {
                EXPECT_EQ (textOf (saveOf (p)), textOf (first)) << "restoring the same document again";
            }
            restore (p, first);
            EXPECT_EQ (textOf (saveOf (p)), textOf (first)) << "its own state, in the same instance";
        }
        {
            Processor fresh;
            prepare (fresh);
            restore (fresh, first);
            EXPECT_EQ (textOf (saveOf (fresh)), textOf (first)) << "its own state, in a fresh instance";
        }
        {
            // Straight into a fresh instance, which then closes with what it read.
            Processor fresh;
            prepare (fresh);
            restore (fresh, given);
            if (c.host)
                c.host (fresh);
            const auto own = saveOf (fresh);
            restore (fresh, own);
            EXPECT_EQ (textOf (saveOf (fresh)), textOf (own)) << "a fresh instance's restore";
        }
        EXPECT_FALSE (watchdog.hasFired()) << "a restore hung";
    }
}

TEST (ProjectRestore, AVoiceKeptForAnotherRecordingAtItsPathComesBackWithTheRightOne)
{
    auto& m = material();
    ASSERT_NE (m.base, nullptr);
    testsupport::TemporaryFolder folder;
    const auto path = folder.file ("take.wav");
    const auto stereo = testsupport::noteSequence (testsupport::scaleNotes ({ 62, 65 }, 0.5, 0.05, 0.05), 48000.0, 1.2);
    ASSERT_TRUE (testsupport::writeAudioFile (path, std::vector<std::vector<float>> { stereo, stereo }, 48000.0));

    // Saved with an 8 kHz take of 1.6 s whose region starts at 0.3 s.
    juce::XmlElement document (*m.base);
    entryOf (document, 0, 0).setAttribute ("FilePath", path.getFullPathName());
    voiceOf (document, 0, 0).setAttribute ("OriginalFileLength", (int) (1.6 * 8000.0));
    voiceOf (document, 0, 0).setAttribute ("Start", 0.3);
    juce::MemoryBlock block;
    StateBlock::write (document, block);

    Processor p;
    prepare (p);
    restore (p, block);
    EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumSources(), 4);
    const auto kept = saveOf (p);

    // The right take is back at its path (written later than the other one).
    const auto take = testsupport::noteSequence (testsupport::scaleNotes ({ 60, 64, 67 }, 0.4, 0.05, 0.3), 8000.0, 1.6);
    ASSERT_TRUE (testsupport::writeAudioFile (path, take, 8000.0));
    ASSERT_TRUE (path.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1)));
    restore (p, kept);
    auto* arrangement = p.getMixerManager().getMixer (0);
    ASSERT_EQ (arrangement->getNumSources(), 5);
    EXPECT_EQ (p.getProjectManager().getNumKeptEntries(), 0);
    auto* melody = dynamic_cast<CtvrJPositionablePSOLASource*> (arrangement->getSource (0));
    ASSERT_NE (melody, nullptr);
    EXPECT_EQ (melody->getSourceFile(), path);
    EXPECT_DOUBLE_EQ (melody->getRegionStart(), 0.3);
    EXPECT_EQ (melody->getNumNotes(), voiceOf (document, 0, 0).getIntAttribute ("NumOfPitches")) << "its stored notes";
}

namespace
{
// The MIDI melody's note-on times, in seconds of the host's timeline, while the host plays from
// 0 on; at switchAt the host changes its rate, as a host does between two blocks.
std::vector<double> midiMelodyOnsets (Processor& p, double hostRate, double seconds, double switchAt = -1.0, double newRate = 0.0)
{
    testsupport::FakePlayHead head { hostRate };
    head.playing = true;
    p.setPlayHead (&head);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    std::vector<double> onsets;
    juce::int64 sample = 0; // at the current rate, from where it started
    double startOfRate = 0.0;
    for (int block = 0; startOfRate + (double) sample / hostRate < seconds; ++block)
    {
        double now = startOfRate + (double) sample / hostRate;
        if (switchAt >= 0.0 && now >= switchAt && hostRate != newRate)
        {
            startOfRate = now;
            sample = 0;
            hostRate = newRate;
            head.sampleRate = newRate;
            prepare (p, newRate);
        }
        head.seconds = now;
        midi.clear();
        p.processBlock (buffer, midi);
        for (const auto meta : midi)
        {
            const auto message = meta.getMessage();
            if (message.isNoteOn() && message.getChannel() == 1 && message.getNoteNumber() >= 72)
                onsets.push_back (now + meta.samplePosition / hostRate);
        }
        sample += blockSize;
        deliverPosted (1);
    }
    p.setPlayHead (nullptr);
    return onsets;
}

std::vector<double> chordOnsetsOf (juce::XmlElement& saved, int controller)
{
    std::vector<double> onsets;
    auto* element = saved.getChildByName ("HarmonizerController")->getChildByName ("HarmonizerMainController_" + juce::String (controller));
    for (int i = 0; auto* chord = element->getChildByName ("Chord_" + juce::String (i)); ++i)
        onsets.push_back (chord->getDoubleAttribute ("OnsetTime"));
    return onsets;
}
} // namespace

TEST (ProjectRestore, TheMidiMelodyPlaysAtItsTimesAtAnyHostRateAndSavesBackAsItWas)
{
    auto& m = material();
    ASSERT_NE (m.base, nullptr);
    juce::MemoryBlock saved;
    StateBlock::write (*m.base, saved);
    const auto chords = chordOnsetsOf (*m.base, 1);
    ASSERT_EQ (chords.size(), midiNotes.size());

    struct Run
    {
        double rate, switchAt, newRate;
    };
    for (const auto& run : { Run { 22050.0, -1.0, 0.0 }, Run { 48000.0, -1.0, 0.0 }, Run { 96000.0, -1.0, 0.0 },
                             Run { 44100.0, 1.0, 96000.0 }, Run { 96000.0, 1.0, 22050.0 } })
    {
        SCOPED_TRACE (juce::String (run.rate) + " Hz" + (run.switchAt >= 0.0 ? ", then " + juce::String (run.newRate) + " Hz" : juce::String()));
        Processor p;
        prepare (p, run.rate);
        restore (p, saved);
        const auto state = saveOf (p);
        EXPECT_EQ (textOf (state), textOf (saved)) << "the stored positions are the same at any rate";
        auto xml = xmlOf (state);
        ASSERT_NE (xml, nullptr);
        const auto restoredChords = chordOnsetsOf (*xml, 1);
        ASSERT_EQ (restoredChords.size(), chords.size());
        for (size_t i = 0; i < chords.size(); ++i)
            EXPECT_NEAR (restoredChords[i], midiPlacement + midiNotes[i].start, 1e-3) << "chord " << i;

        // A note reaches the host in the block after the one it falls in (it is posted),
        // and the voice steps in periods of 128 samples of its own: a note after a rest may
        // sound a few milliseconds after its start.
        const auto onsets = midiMelodyOnsets (p, run.rate, midiPlacement + 2.5, run.switchAt, run.newRate);
        ASSERT_EQ (onsets.size(), midiNotes.size());
        const double lastRate = run.switchAt >= 0.0 ? run.newRate : run.rate;
        for (size_t i = 0; i < onsets.size(); ++i)
        {
            const double late = onsets[i] - (midiPlacement + midiNotes[i].start);
            EXPECT_GT (late, -0.005) << "note " << i;
            EXPECT_LT (late, blockSize / lastRate + 0.015) << "note " << i;
        }
    }
}

namespace
{
// Peak of each voice track's own output pair while the host plays.
std::vector<float> trackPeaks (Processor& p, double seconds)
{
    testsupport::FakePlayHead head { rate };
    head.playing = true;
    p.setPlayHead (&head);
    std::vector<float> peaks (4, 0.0f);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < (int) (seconds * rate / blockSize); ++n)
    {
        head.seconds = n * blockSize / rate;
        midi.clear();
        p.processBlock (buffer, midi);
        for (int t = 0; t < 4; ++t)
            peaks[(size_t) t] = juce::jmax (peaks[(size_t) t], buffer.getMagnitude (2 + 2 * t, 0, blockSize));
        if (n % 16 == 15)
        {
            EXPECT_TRUE (testsupport::drainPostedMessages());
        }
    }
    p.setPlayHead (nullptr);
    return peaks;
}
} // namespace

TEST (ProjectRestore, VoicesWithoutStoredNotesTakeThemFromTheAnalysisWithOrWithoutItsCache)
{
    auto& m = material();
    ASSERT_NE (m.base, nullptr);
    testsupport::TemporaryFolder folder;
    const auto fresh = folder.file ("fresh.wav");
    ASSERT_TRUE (writeMelody (fresh));
    const juce::File cache (fresh.getFullPathName() + ".tva");

    // The melody and its three harmony voices on one recording that was never analysed.
    juce::XmlElement document (*m.base);
    for (int e = 0; e < 4; ++e)
    {
        entryOf (document, 0, e).setAttribute ("FilePath", fresh.getFullPathName());
        auto& voice = voiceOf (document, 0, e);
        voice.setAttribute ("NumOfPitches", 0);
        voice.deleteAllChildElements();
    }
    juce::MemoryBlock block;
    StateBlock::write (document, block);

    for (const bool cached : { false, true })
    {
        SCOPED_TRACE (cached ? "with the cache" : "without the cache");
        EXPECT_EQ (cache.existsAsFile(), cached) << "the first restore analyses and writes it";
        Processor p;
        prepare (p);
        restore (p, block);
        auto* arrangement = p.getMixerManager().getMixer (0);
        ASSERT_EQ (arrangement->getNumSources(), 5);
        for (int e = 0; e < 4; ++e)
        {
            auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (arrangement->getSource (e));
            ASSERT_NE (voice, nullptr);
            EXPECT_EQ (voice->getNumNotes(), 4) << e;
        }
        const auto peaks = trackPeaks (p, 1.6);
        for (int t = 0; t < 4; ++t)
            EXPECT_GT (peaks[(size_t) t], 0.05f) << "track " << t << " sounds";
    }
}
