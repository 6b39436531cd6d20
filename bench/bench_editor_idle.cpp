// What an idle instance costs: tools/plughost with the built library, nothing playing and no
// mouse, first with the editor closed, then with it open. Counters: the host process's processor
// time (all its threads, user and system) over the measured stretch, in per cent of one core, and
// its threads' context switches a second.
// Needs an X display; run it on a private one:
//   tests/support/juce/run-with-display.sh build/bench/bench_editor_idle
// CANTOREL_IDLE_SECONDS sets the measured stretch (20 s by default); CANTOREL_IDLE_HOST and
// CANTOREL_IDLE_PLUGIN name another host or library (an earlier build, to compare). The figure
// depends on how busy the machine is: compare runs made side by side.
#include "support/juce/TestDisplay.h"

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The host as a child process, commands on its stdin, one answer line each on its stdout.
class Host
{
public:
    Host (const juce::File& home)
    {
        signal (SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe (in) != 0 || pipe (out) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2 (in[0], 0);
            dup2 (out[1], 1);
            if (freopen ("/dev/null", "w", stderr) == nullptr)
                _exit (126);
            close (in[1]);
            close (out[0]);
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
            const char* host = std::getenv ("CANTOREL_IDLE_HOST");
            const char* plugin = std::getenv ("CANTOREL_IDLE_PLUGIN");
            host = host != nullptr ? host : CANTOREL_PLUGHOST;
            plugin = plugin != nullptr ? plugin : CANTOREL_PLUGIN;
            execl (host, host, plugin, (char*) nullptr);
            _exit (127);
        }
        close (in[0]);
        close (out[1]);
        toHost = in[1];
        fromHost = out[0];
    }

    ~Host()
    {
        if (toHost >= 0)
            close (toHost);
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (fromHost >= 0)
            close (fromHost);
    }

    // Sends the command and answers the host's reply (empty when it gave none within a minute).
    std::string run (const std::string& command)
    {
        const auto line = command + "\n";
        if (write (toHost, line.data(), line.size()) != (ssize_t) line.size())
            return {};
        return answer();
    }

    std::string answer()
    {
        std::string line;
        for (;;)
        {
            pollfd p { fromHost, POLLIN, 0 };
            if (poll (&p, 1, 60000) <= 0)
                return {};
            char c = 0;
            if (read (fromHost, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line += c;
        }
    }

    // Processor time of all the host's threads so far, in seconds.
    double processorSeconds() const
    {
        std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
        std::string content ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
        // Fields after the command name (which is in parentheses): state is field 3; utime and
        // stime are fields 14 and 15.
        const auto close = content.rfind (')');
        if (close == std::string::npos)
            return 0.0;
        std::istringstream fields (content.substr (close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
        {
            if (i == 14)
                utime = std::stoull (field);
            if (i == 15)
                stime = std::stoull (field);
        }
        return (double) (utime + stime) / (double) sysconf (_SC_CLK_TCK);
    }

    // Context switches of all the host's threads so far: how often they were woken (or put off),
    // a figure that depends far less on the machine's load than processor time does.
    double contextSwitches() const
    {
        double total = 0.0;
        const juce::File tasks ("/proc/" + juce::String (pid) + "/task");
        for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        {
            juce::StringArray lines;
            task.getChildFile ("status").readLines (lines);
            for (const auto& line : lines)
                if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                    total += line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        }
        return total;
    }

private:
    pid_t pid = -1;
    int toHost = -1, fromHost = -1;
};

int idleSeconds()
{
    const char* value = std::getenv ("CANTOREL_IDLE_SECONDS");
    const int seconds = value != nullptr ? std::atoi (value) : 0;
    return seconds > 0 ? seconds : 20;
}

// A user who has seen the welcome: the overlay would not be there in a normal session.
void writeSettings (const juce::File& home)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "cantorel2";
    options.filenameSuffix = "settings";
    options.folderName = "tavrune";
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    const auto file = home.getChildFile (".config/tavrune/cantorel2.settings");
    file.getParentDirectory().createDirectory();
    juce::PropertiesFile settings (file, options);
    settings.setValue ("say-welcome", juce::var (juce::String()));
    settings.saveIfNeeded();
}

void idle (benchmark::State& state, bool editorOpen)
{
    if (! testsupport::hasDisplay())
    {
        state.SkipWithError ("needs an X display (run-with-display.sh)");
        return;
    }
    testsupport::prepareTestDisplay();
    const auto home = juce::File::createTempFile ("idle-home");
    home.createDirectory();
    writeSettings (home);

    for (auto _ : state)
    {
        Host host (home);
        if (host.answer().rfind ("ok open", 0) != 0)
        {
            state.SkipWithError ("the host did not open the editor");
            break;
        }
        if (! editorOpen && host.run ("close") != "ok close")
        {
            state.SkipWithError ("the host did not close the editor");
            break;
        }
        // Settling: the first paint, the welcome check, the views' first layout.
        host.run ("wait 3000");

        const int seconds = idleSeconds();
        const double before = host.processorSeconds();
        const double switchesBefore = host.contextSwitches();
        const auto start = std::chrono::steady_clock::now();
        host.run ("wait " + std::to_string (seconds * 1000));
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double used = host.processorSeconds() - before;
        const double switches = host.contextSwitches() - switchesBefore;
        state.SetIterationTime (wall);
        state.counters["cpu_percent"] = 100.0 * used / wall;
        state.counters["switches_per_s"] = switches / wall;
        host.run ("quit");
    }
    home.deleteRecursively();
}

void editorClosed (benchmark::State& state) { idle (state, false); }
void editorOpen (benchmark::State& state) { idle (state, true); }

// Opening the editor of an instance that has idled a while with it closed: the time the host
// waits for the plug-in (whose message thread must first be taken off its wait).
void reopenAfterIdle (benchmark::State& state)
{
    if (! testsupport::hasDisplay())
    {
        state.SkipWithError ("needs an X display (run-with-display.sh)");
        return;
    }
    testsupport::prepareTestDisplay();
    const auto home = juce::File::createTempFile ("idle-home");
    home.createDirectory();
    writeSettings (home);
    Host host (home);
    if (host.answer().rfind ("ok open", 0) != 0)
    {
        state.SkipWithError ("the host did not open the editor");
        return;
    }
    for (auto _ : state)
    {
        host.run ("close");
        host.run ("wait 1000");
        const auto start = std::chrono::steady_clock::now();
        const auto answer = host.run ("open");
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        if (answer.rfind ("ok open", 0) != 0)
        {
            state.SkipWithError ("the host did not reopen the editor");
            break;
        }
    }
    host.run ("quit");
    home.deleteRecursively();
}
} // namespace

BENCHMARK (editorClosed)->Name ("EditorIdle/closed")->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (editorOpen)->Name ("EditorIdle/open")->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (reopenAfterIdle)->Name ("EditorIdle/reopen")->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
