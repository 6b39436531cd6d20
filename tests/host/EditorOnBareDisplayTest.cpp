// The editor on an X display without a window manager, where no window-manager atom exists until
// someone makes one. Each test starts an Xvfb of its own, checks that it is bare (this process
// makes no atom: its main does not prepare the display as the GUI suites' does), and opens the
// editor there: once in the developer host (tools/plughost), once in a host that makes nothing
// itself (this test, over fst's headers, in a plain Xlib window). The window must show, its
// screenshot is written and inspected, and no host may die of an X error.
// Needs CANTOREL_PLUGHOST and CANTOREL_PLUGIN.
#include "support/core/CrashReport.h"
#include "support/juce/Screenshots.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/fst/fst.h>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include "HostXClient.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{
using hosttest::pixelsUnlikeTheCorner;
using hosttest::XClient;

constexpr int hangGuardMs = 60000;

juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

// Reads one line from fd, or gives up after the hang guard; false at the end or on time-out.
bool readLine (int fd, std::string& line)
{
    line.clear();
    for (;;)
    {
        pollfd p { fd, POLLIN, 0 };
        if (poll (&p, 1, hangGuardMs) <= 0)
            return false;
        char c = 0;
        if (read (fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

// An Xvfb of the test's own, which picks a free display number itself.
class PrivateXvfb
{
public:
    explicit PrivateXvfb (const juce::File& log)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            // A test process that an X error ends leaves no server behind.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            close (fds[0]);
            const int out = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0)
            {
                dup2 (out, 1);
                dup2 (out, 2);
            }
            const auto fd = std::to_string (fds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);
        std::string number;
        if (pid > 0 && readLine (fds[0], number) && ! number.empty())
            name = ":" + number;
        close (fds[0]);
    }

    ~PrivateXvfb()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    std::string name; // empty when the server did not start

private:
    pid_t pid = -1;
};

// The developer host as a child process on the given display: commands to its stdin, answers
// from its stdout, its stderr into a file.
class PlugHost
{
public:
    PlugHost (const std::string& displayName, const juce::File& home, const juce::File& errors)
    {
        signal (SIGPIPE, SIG_IGN);
        const auto host = environment ("CANTOREL_PLUGHOST"), plugin = environment ("CANTOREL_PLUGIN");
        int in[2], out[2];
        if (pipe (in) != 0 || pipe (out) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2 (in[0], 0);
            dup2 (out[1], 1);
            if (! freopen (errors.getFullPathName().toRawUTF8(), "w", stderr))
                _exit (126);
            close (in[1]);
            close (out[0]);
            setenv ("DISPLAY", displayName.c_str(), 1);
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
            execl (host.toRawUTF8(), host.toRawUTF8(), plugin.toRawUTF8(), (char*) nullptr);
            _exit (127);
        }
        close (in[0]);
        close (out[1]);
        toHost = in[1];
        fromHost = out[0];
    }

    ~PlugHost()
    {
        if (toHost >= 0)
            close (toHost);
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (fromHost >= 0)
            close (fromHost);
    }

    // The next answer ("ok ..." or "error ..."); empty when the host ended or hung.
    std::string answer()
    {
        std::string line;
        while (readLine (fromHost, line))
            if (line.rfind ("ok", 0) == 0 || line.rfind ("error", 0) == 0)
                return line;
        return {};
    }

    std::string command (const std::string& line)
    {
        const auto text = line + "\n";
        if (write (toHost, text.data(), text.size()) < 0)
            return {};
        return answer();
    }

    // Closes its stdin and waits for it; its exit status, -1 when a signal ended it.
    int waitForExit()
    {
        close (toHost);
        toHost = -1;
        int status = 0;
        waitpid (pid, &status, 0);
        exited = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

private:
    pid_t pid = -1;
    int toHost = -1, fromHost = -1;
    bool exited = false;
};

// Sets an environment variable for its lifetime.
class ScopedVariable
{
public:
    ScopedVariable (const char* nameIn, const juce::String& value)
        : name (nameIn), previous (std::getenv (nameIn) != nullptr ? std::optional<std::string> (std::getenv (nameIn)) : std::nullopt)
    {
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedVariable()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

t_fstPtrInt pluginHostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 44100;
        case audioMasterGetBlockSize: return 512;
        default: return 0;
    }
}

struct EditorOnBareDisplay : public ::testing::Test
{
    juce::TemporaryFile folder { "bare-display" };
    std::unique_ptr<PrivateXvfb> server;

    void SetUp() override
    {
        ASSERT_TRUE (environment ("CANTOREL_PLUGHOST").isNotEmpty() && environment ("CANTOREL_PLUGIN").isNotEmpty())
            << "CANTOREL_PLUGHOST and CANTOREL_PLUGIN";
        ASSERT_TRUE (folder.getFile().createDirectory());
        server = std::make_unique<PrivateXvfb> (folder.getFile().getChildFile ("xvfb.log"));
        ASSERT_FALSE (server->name.empty()) << "Xvfb did not start: " << folder.getFile().getChildFile ("xvfb.log").loadFileAsString();
    }

    void TearDown() override
    {
        server.reset();
        folder.getFile().deleteRecursively();
    }
};
} // namespace

TEST_F (EditorOnBareDisplay, TheDeveloperHostShowsTheEditor)
{
    {
        XClient x (server->name);
        ASSERT_TRUE (x.isOpen());
        ASSERT_FALSE (x.hasWindowManagerAtoms()) << "the display is not bare";
    }

    const auto errors = folder.getFile().getChildFile ("host-errors.txt");
    PlugHost host (server->name, folder.getFile(), errors);
    const auto opened = host.answer();
    ASSERT_EQ (opened, "ok open 1000x680") << errors.loadFileAsString();

    // Painted once the window is more than its background.
    const auto shot = testsupport::screenshotFolder().getChildFile ("bare-display-plughost.png");
    ASSERT_TRUE (shot.getParentDirectory().createDirectory());
    juce::Image image;
    const auto start = std::chrono::steady_clock::now();
    do
    {
        const auto answer = host.command ("screenshot " + shot.getFullPathName().quoted().toStdString());
        ASSERT_EQ (answer.rfind ("ok screenshot", 0), 0u) << answer << errors.loadFileAsString();
        image = juce::ImageFileFormat::loadFrom (shot);
        if (image.isValid() && pixelsUnlikeTheCorner (image) > 1000)
            break;
        host.command ("wait 100");
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds (hangGuardMs));

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 680);
    EXPECT_GT (pixelsUnlikeTheCorner (image), 1000) << "the editor did not paint";

    EXPECT_EQ (host.command ("quit"), "ok quit");
    EXPECT_EQ (host.waitForExit(), 0) << errors.loadFileAsString();
    const auto output = errors.loadFileAsString();
    EXPECT_FALSE (output.contains ("X error") || output.contains ("BadAtom")) << output;
}

TEST_F (EditorOnBareDisplay, APluginInAHostThatMakesNoAtomsShowsItsEditor)
{
    XClient x (server->name);
    ASSERT_TRUE (x.isOpen());
    ASSERT_FALSE (x.hasWindowManagerAtoms()) << "the display is not bare";

    // The plug-in's JUCE opens the display DISPLAY names; this process's own never opens one.
    // Its settings go to the test's folder.
    const ScopedVariable display ("DISPLAY", server->name);
    const ScopedVariable config ("XDG_CONFIG_HOME", folder.getFile().getChildFile ("config").getFullPathName());
    void* library = dlopen (environment ("CANTOREL_PLUGIN").toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    auto entry = reinterpret_cast<AEffect* (*) (audioMasterCallback)> (dlsym (library, "VSTPluginMain"));
    ASSERT_NE (entry, nullptr);
    AEffect* effect = entry (&pluginHostCallback);
    ASSERT_NE (effect, nullptr);
    auto dispatch = [effect] (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    };
    dispatch (effOpen);
    dispatch (effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch (effSetBlockSize, 0, 512);
    dispatch (effMainsChanged, 0, 1);

    ERect* rect = nullptr;
    dispatch (effEditGetRect, 0, 0, &rect);
    ASSERT_NE (rect, nullptr);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    EXPECT_EQ (width, 1000);
    EXPECT_EQ (height, 680);

    // As hosts embed an editor: a window of the host's, handed over, then idle calls.
    const auto window = x.makeWindow (width, height);
    dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) window);
    juce::Image image;
    const auto start = std::chrono::steady_clock::now();
    do
    {
        dispatch (effEditIdle);
        image = x.grab (window, width, height);
        if (image.isValid() && pixelsUnlikeTheCorner (image) > 1000)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds (hangGuardMs));

    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (testsupport::writeScreenshot (image, "bare-display-plugin").existsAsFile());
    EXPECT_GT (pixelsUnlikeTheCorner (image), 1000) << "the editor did not paint";
    EXPECT_TRUE (x.hasWindowManagerAtoms()) << "the plug-in made none";

    dispatch (effEditClose);
    dispatch (effMainsChanged, 0, 0);
    dispatch (effClose);
    x.removeWindow (window);
    dlclose (library);
}

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { init.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};
} // namespace

// Not the GUI suites' main: that one makes the window-manager atoms on the display first.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::installCrashReport();
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
