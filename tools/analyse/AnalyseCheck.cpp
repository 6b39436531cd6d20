// Runs the built analyse tool on a synthesized C-major scale and checks its JSON; a file it
// cannot read must give a message on stderr and a non-zero exit.
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
juce::String toolPath;

struct ToolRun
{
    int exitCode;
    juce::String output;
};

ToolRun runTool (const juce::File& file, bool mergeStderr)
{
    juce::ChildProcess process;
    const int streams = mergeStderr ? (juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
                                    : juce::ChildProcess::wantStdOut;
    if (! process.start (juce::StringArray { toolPath, file.getFullPathName() }, streams))
        return { -1, {} };
    const juce::String output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}

TEST (AnalyseTool, PrintsTheNotesOfASynthesizedScaleAndWritesTheCache)
{
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("scale.wav");
    const std::vector<int> pitches { 60, 62, 64, 65, 67, 69, 71, 72 };
    const auto notes = testsupport::scaleNotes (pitches, 0.4, 0.05, 0.1);
    ASSERT_TRUE (testsupport::writeAudioFile (wav, testsupport::noteSequence (notes, 44100.0, 3.8), 44100.0));

    for (int run = 0; run < 2; ++run)  // the second run reads the cache
    {
        const ToolRun result = runTool (wav, false);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const juce::var json = juce::JSON::parse (result.output);
        ASSERT_TRUE (json.isObject()) << result.output;
        EXPECT_EQ (static_cast<int> (json["sampleRate"]), 44100);
        EXPECT_EQ (static_cast<int> (json["key"]), 0);
        // In tune to within a cent or two: E4's period of 133.79 samples no longer reads as 133.
        EXPECT_NEAR (static_cast<double> (json["referenceHz"]), 440.0, 0.5);
        EXPECT_GT (static_cast<int> (json["marks"]), 100);
        const juce::Array<juce::var>* found = json["notes"].getArray();
        ASSERT_NE (found, nullptr);
        ASSERT_EQ (found->size(), 8) << result.output;
        for (int i = 0; i < 8; ++i)
        {
            const juce::var& note = found->getReference (i);
            EXPECT_NEAR (static_cast<double> (note["pitch"]), pitches[static_cast<std::size_t> (i)], 0.02);
            EXPECT_NEAR (static_cast<double> (note["start"]) / 44100.0, notes[static_cast<std::size_t> (i)].startSeconds, 0.03);
            EXPECT_GT (static_cast<int> (note["end"]), static_cast<int> (note["start"]));
        }
        EXPECT_TRUE (wav.withFileExtension ("wav.tva").existsAsFile());
    }
}

TEST (AnalyseTool, AFileItCannotReadGivesAMessageAndAFailure)
{
    testsupport::TemporaryFolder folder;
    const juce::File text = folder.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));
    const ToolRun result = runTool (text, true);
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("analyse:")) << result.output;

    const ToolRun missing = runTool (folder.file ("absent.wav"), true);
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_TRUE (missing.output.contains ("no such file")) << missing.output;
}
} // namespace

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
