// Runs the built analyse tool on a synthesized C-major scale and checks its JSON; a file it
// cannot read must give a message on stderr and a non-zero exit. With an emulator command
// (CANTOREL_ANALYSE_EMULATOR, such as "qemu-x86_64 -cpu Nehalem") the scale is analysed
// again on the emulated processor and must give the native run's notes; CANTOREL_EXPECT_LEVEL
// names the processor level the toolkit must install there.
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
// Path of the analyse executable. main sets it from the first argument left after gtest has taken
// its own flags, and every runTool call launches it.
juce::String toolPath;

// Result of one run of the tool. A process that could not start gives exitCode -1 and empty
// output.
struct ToolRun
{
    int exitCode;
    juce::String output;
};

// Builds the command line as the emulator's words, then the tool path, then the audio file.
// Setting mergeStderr adds the error stream to output; the failure test needs that, while the JSON
// tests leave it off because they parse output as JSON.
ToolRun runTool (const juce::File& file, bool mergeStderr, const juce::String& emulator = {})
{
    juce::ChildProcess process;
    const int streams = mergeStderr ? (juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
                                    : juce::ChildProcess::wantStdOut;
    juce::StringArray command;
    // Splits the emulator command on spaces, with double quotes keeping a quoted word whole. With
    // no emulator the empty tokens are dropped, so the tool itself is launched directly.
    command.addTokens (emulator, " ", "\"");
    command.removeEmptyStrings();
    command.add (toolPath);
    command.add (file.getFullPathName());
    if (! process.start (command, streams))
        return { -1, {} };
    // The output is read to its end first. The wait that follows allows up to 600000 ms, which
    // leaves room for a slow emulated run.
    const juce::String output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    return { static_cast<int> (process.getExitCode()), output };
}

// An unset variable gives an empty string, and both callers treat that as "not given".
juce::String environment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

// Synthesizes eight notes of the C-major scale at 44100 Hz into a WAV file, then checks the tool's
// JSON twice on the same file.
TEST (AnalyseTool, PrintsTheNotesOfASynthesizedScaleAndWritesTheCache)
{
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("scale.wav");
    const std::vector<int> pitches { 60, 62, 64, 65, 67, 69, 71, 72 };
    const auto notes = testsupport::scaleNotes (pitches, 0.4, 0.05, 0.1);
    ASSERT_TRUE (testsupport::writeAudioFile (wav, testsupport::noteSequence (notes, 44100.0, 3.8), 44100.0));

    for (int run = 0; run < 2; ++run)  // the second run reads the cache
    {
        // The error stream is left out so that output is pure JSON.
        const ToolRun result = runTool (wav, false);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const juce::var json = juce::JSON::parse (result.output);
        ASSERT_TRUE (json.isObject()) << result.output;
        EXPECT_EQ (static_cast<int> (json["sampleRate"]), 44100);
        // This scale of white keys must give key 0.
        EXPECT_EQ (static_cast<int> (json["key"]), 0);
        // In tune to within a cent or two: E4's period of 133.79 samples no longer reads as 133.
        EXPECT_NEAR (static_cast<double> (json["referenceHz"]), 440.0, 0.5);
        // The analysis must find more than 100 pitch marks in the 3.8-second signal.
        EXPECT_GT (static_cast<int> (json["marks"]), 100);
        const juce::Array<juce::var>* found = json["notes"].getArray();
        ASSERT_NE (found, nullptr);
        // There must be exactly one note per written pitch, in order, so index i pairs with
        // pitches[i] and notes[i] below.
        ASSERT_EQ (found->size(), 8) << result.output;
        for (int i = 0; i < 8; ++i)
        {
            const juce::var& note = found->getReference (i);
            // Pitch is compared with the MIDI note number. A tolerance of 0.02 semitones is two
            // cents.
            EXPECT_NEAR (static_cast<double> (note["pitch"]), pitches[static_cast<std::size_t> (i)], 0.02);
            // start is a sample position; dividing by 44100 turns it into seconds, which must lie
            // within 30 ms of the synthesized start.
            EXPECT_NEAR (static_cast<double> (note["start"]) / 44100.0, notes[static_cast<std::size_t> (i)].startSeconds, 0.03);
            EXPECT_GT (static_cast<int> (note["end"]), static_cast<int> (note["start"]));
        }
        // The cache sits next to the audio file with ".tva" appended, so scale.wav gets
        // scale.wav.tva.
        EXPECT_TRUE (wav.withFileExtension ("wav.tva").existsAsFile());
    }
}

// A recording the emulated run must analyse as the native one does, and the notes both find.
struct Recording
{
    const char* name;
    // Mono samples at 44100 Hz, written to WAV unchanged for both runs.
    std::vector<float> signal;
    // The MIDI numbers the analysis must find, one per note, in order.
    std::vector<int> pitches;
};

// Three signals: a plain scale, square-wave notes and a legato line. These exercise different
// stages of the analysis.
std::vector<Recording> recordingsToCompare()
{
    const std::vector<int> scale { 60, 62, 64, 65, 67, 69, 71, 72 };
    // Square waves, whose octave guess the tracker checks at half the frequency, and a
    // legato line, split only by the glide stage.
    const std::vector<int> odd { 64, 66, 68, 69, 71 };
    const std::vector<int> legato { 67, 69, 71, 72, 74 };
    return { { "scale", testsupport::noteSequence (testsupport::scaleNotes (scale, 0.4, 0.05, 0.1), 44100.0, 3.8), scale },
             { "square", testsupport::oddHarmonicNotes (testsupport::scaleNotes (odd, 0.35, 0.05, 0.3, 0.4), 44100.0, 2.6), odd },
             { "legato", testsupport::legatoLine (legato, 0.4, 0.3, 44100.0), legato } };
}

// Skipped unless an emulator command is given. Otherwise each recording is analysed natively and
// under the emulator, and the two JSON results must agree with each other and with the written
// pitches.
TEST (AnalyseTool, AnEmulatedProcessorGivesTheNativeNotes)
{
    const juce::String emulator = environment ("CANTOREL_ANALYSE_EMULATOR");
    if (emulator.isEmpty())
        GTEST_SKIP() << "no emulator named";
    for (const Recording& recording : recordingsToCompare())
    {
        SCOPED_TRACE (recording.name);
        // Each run gets its own folder. If they shared one, the emulated run would find the native
        // run's cache file beside the WAV and load it instead of analysing.
        testsupport::TemporaryFolder nativeFolder, emulatedFolder;
        const juce::File nativeWav = nativeFolder.file ("recording.wav"), emulatedWav = emulatedFolder.file ("recording.wav");
        ASSERT_TRUE (testsupport::writeAudioFile (nativeWav, recording.signal, 44100.0));
        ASSERT_TRUE (testsupport::writeAudioFile (emulatedWav, recording.signal, 44100.0));

        const ToolRun native = runTool (nativeWav, false);
        const ToolRun emulated = runTool (emulatedWav, false, emulator);
        ASSERT_EQ (native.exitCode, 0) << native.output;
        ASSERT_EQ (emulated.exitCode, 0) << emulated.output;
        const juce::var a = juce::JSON::parse (native.output), b = juce::JSON::parse (emulated.output);
        ASSERT_TRUE (a.isObject() && b.isObject()) << emulated.output;
        // The installed level is printed and recorded as a test property either way. It is checked
        // only when CANTOREL_EXPECT_LEVEL is set.
        const int level = static_cast<int> (b["processorLevel"]);
        std::printf ("  %s, %s: processor level %d (native %d)\n", emulator.toRawUTF8(), recording.name, level,
                     static_cast<int> (a["processorLevel"]));
        ::testing::Test::RecordProperty ("emulatedProcessorLevel", level);
        const juce::String expected = environment ("CANTOREL_EXPECT_LEVEL");
        if (expected.isNotEmpty())
        {
            EXPECT_EQ (level, expected.getIntValue());
        }
        EXPECT_EQ (static_cast<int> (b["key"]), static_cast<int> (a["key"]));
        // The emulated reference frequency may differ from the native one by up to 1.5 Hz.
        EXPECT_NEAR (static_cast<double> (b["referenceHz"]), static_cast<double> (a["referenceHz"]), 1.5);
        const juce::Array<juce::var>* nativeNotes = a["notes"].getArray();
        const juce::Array<juce::var>* emulatedNotes = b["notes"].getArray();
        ASSERT_TRUE (nativeNotes != nullptr && emulatedNotes != nullptr);
        ASSERT_EQ (emulatedNotes->size(), nativeNotes->size()) << emulated.output;
        // The counts must match each other and the recording's pitch list, so the per-note loop
        // can index all three together.
        ASSERT_EQ (emulatedNotes->size(), static_cast<int> (recording.pitches.size())) << emulated.output;
        for (int i = 0; i < emulatedNotes->size(); ++i)
        {
            const juce::var& x = nativeNotes->getReference (i);
            const juce::var& y = emulatedNotes->getReference (i);
            // Pitches are held to 0.15 semitones, both against the native run and against the
            // written pitch.
            EXPECT_NEAR (static_cast<double> (y["pitch"]), static_cast<double> (x["pitch"]), 0.15) << "note " << i;
            EXPECT_NEAR (static_cast<double> (y["pitch"]), recording.pitches[static_cast<std::size_t> (i)], 0.15) << "note " << i;
            // The start difference is taken in samples, then turned into seconds, and must stay
            // within 30 ms.
            EXPECT_NEAR ((static_cast<double> (y["start"]) - static_cast<double> (x["start"])) / 44100.0, 0.0, 0.03) << "note " << i;
        }
    }
}

// Feeds the tool a text file named .wav and then a path that does not exist. The error stream is
// merged into output so the messages can be searched.
TEST (AnalyseTool, AFileItCannotReadGivesAMessageAndAFailure)
{
    testsupport::TemporaryFolder folder;
    const juce::File text = folder.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));
    const ToolRun result = runTool (text, true);
    EXPECT_NE (result.exitCode, 0);
    // The tool prefixes every error with "analyse:".
    EXPECT_TRUE (result.output.contains ("analyse:")) << result.output;

    const ToolRun missing = runTool (folder.file ("absent.wav"), true);
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_TRUE (missing.output.contains ("no such file")) << missing.output;
}
} // namespace

// InitGoogleTest removes gtest's own flags first, so argv[1] is the tool path. Without that path
// the program exits with 2 before running any test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: analyse_check PATH_TO_ANALYSE\n");
        return 2;
    }
    toolPath = juce::String::fromUTF8 (argv[1]);
    return RUN_ALL_TESTS();
}
