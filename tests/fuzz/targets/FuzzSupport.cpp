#include "FuzzSupport.h"

#include "support/juce/TemporaryPreferences.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzsupport
{

namespace
{
struct Process
{
    Process()
    {
        scratch = juce::File::createTempFile ("cantorel-fuzz");
        scratch.createDirectory();
    }

    ~Process() { scratch.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::TemporaryPreferences preferences;
    juce::File scratch;
};

Process* process = nullptr;
} // namespace

void initialise()
{
    if (process != nullptr)
        return;
    // No X server: nothing here opens a window, and JUCE must not find one to talk to.
    setenv ("DISPLAY", "none", 1);
    process = new Process();
    // libFuzzer ends the process with exit(): JUCE's own statics may already be gone by the
    // time an exit handler runs, so only the scratch folder goes then; JUCE stays up.
    std::atexit ([] {
        if (process != nullptr)
            process->scratch.deleteRecursively();
    });
}

void shutdown()
{
    delete process;
    process = nullptr;
}

juce::File scratchFolder()
{
    return process->scratch;
}

juce::File writeScratchFile (const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    auto file = scratchFolder().getChildFile (name);
    if (! file.replaceWithData (data, size))
        fail ("cannot write to the scratch folder");
    return file;
}

void settleMessages()
{
    // As the tests' drain, but without its idle waits: a zero-length dispatch loop delivers
    // one pending message and returns, and the marker keeps one pending until it arrives.
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    for (int round = 0; round < 3; ++round)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        while (! *reached)
        {
            if (juce::Time::getMillisecondCounterHiRes() > giveUp)
                fail ("posted messages never settled");
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        }
    }
}

void fail (const char* what)
{
    std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

} // namespace fuzzsupport
