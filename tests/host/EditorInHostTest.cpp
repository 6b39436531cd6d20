// The plug-in's editor in a real host window: the host of tools/plughost loads the built
// library, opens the editor on the test's own X server (run-with-display.sh) and takes
// screenshots and clicks as told. A fresh home and configuration folder make it a first start,
// so the welcome overlay shows; after its "Close" the toolbar's settings button opens the
// preferences, the settings file appears, and five closings and reopenings of the editor
// neither show the welcome again nor leave JUCE's leak detector anything to say.
// Needs CANTOREL_PLUGHOST and CANTOREL_PLUGIN (the host and the library).
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

#include <iostream>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int hangGuardMs = 60000;

// The host as a child process: commands go to its stdin, answers come from its stdout; its
// stderr and every stdout line that is no answer are kept for the leak check.
class HostProcess
{
public:
    HostProcess (const juce::String& host, const juce::String& plugin, const juce::File& home, const juce::File& config,
                 const juce::File& errors, const juce::String& seconds = {})
    {
        // A host that dies must fail the test with its own output, not end the test by SIGPIPE.
        signal (SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe (in) != 0 || pipe (out) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2 (in[0], 0);
            dup2 (out[1], 1);
            const auto errorPath = errors.getFullPathName();
            if (! freopen (errorPath.toRawUTF8(), "w", stderr))
                _exit (126);
            close (in[1]);
            close (out[0]);
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
            if (seconds.isNotEmpty())
                execl (host.toRawUTF8(), host.toRawUTF8(), plugin.toRawUTF8(), "--seconds", seconds.toRawUTF8(), (char*) nullptr);
            else
                execl (host.toRawUTF8(), host.toRawUTF8(), plugin.toRawUTF8(), (char*) nullptr);
            _exit (127);
        }
        close (in[0]);
        close (out[1]);
        toHost = in[1];
        fromHost = out[0];
    }

    ~HostProcess()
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

    bool started() const { return pid > 0; }

    // The next answer ("ok ..." or "error ..."), or empty after the hang guard.
    juce::String answer()
    {
        for (;;)
        {
            const auto line = readLine();
            if (line.isEmpty() || line.startsWith ("ok") || line.startsWith ("error"))
                return line;
            otherOutput << line << "\n";
        }
    }

    juce::String command (const juce::String& line)
    {
        const auto text = line + "\n";
        if (write (toHost, text.toRawUTF8(), text.getNumBytesAsUTF8()) < 0)
            return {};
        return answer();
    }

    // Tells the host to quit and waits for it; the exit status.
    int quit (juce::String& finalAnswer)
    {
        finalAnswer = command ("quit");
        return waitForExit();
    }

    int waitForExit()
    {
        close (toHost);
        toHost = -1;
        int status = 0;
        waitpid (pid, &status, 0);
        exited = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    juce::String otherOutput;

private:
    juce::String readLine()
    {
        std::string line;
        for (;;)
        {
            pollfd p { fromHost, POLLIN, 0 };
            if (poll (&p, 1, hangGuardMs) <= 0)
                return {};
            char c = 0;
            if (read (fromHost, &c, 1) != 1)
                return {};
            if (c == '\n')
                return juce::String (line);
            line += c;
        }
    }

    pid_t pid = -1;
    int toHost = -1, fromHost = -1;
    bool exited = false;
};

juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

// Points outside the welcome box (200,140,600,400), clear of the resize corner.
const std::vector<juce::Point<int>> outsideBox {
    { 20, 60 }, { 100, 300 }, { 150, 600 }, { 500, 80 }, { 500, 600 }, { 850, 200 }, { 950, 400 }, { 900, 640 }
};

bool inOverlayBlend (juce::Colour c)
{
    // The dark look colour (80,81,90) at 0.9 over anything.
    return c.getRed() >= 72 && c.getRed() <= 98 && c.getGreen() >= 72 && c.getGreen() <= 98 && c.getBlue() >= 81
           && c.getBlue() <= 107;
}

bool allOutsideInBlend (const juce::Image& image)
{
    for (auto p : outsideBox)
        if (! inOverlayBlend (image.getPixelAt (p.x, p.y)))
            return false;
    return true;
}

int whitePixelsInTitleStrip (const juce::Image& image)
{
    int count = 0;
    for (int y = 140; y < 180; ++y)
        for (int x = 200; x < 800; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200)
                ++count;
        }
    return count;
}

bool isUniform (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

struct EditorInHost : public ::testing::Test
{
    juce::TemporaryFile folder { "editor-in-host" };
    juce::File home, config, errors, shots;
    std::unique_ptr<HostProcess> host;
    int shotCount = 0;

    void SetUp() override
    {
        if (! testsupport::hasDisplay())
            GTEST_SKIP() << "needs an X display (run through run-with-display.sh)";
        const auto hostPath = environment ("CANTOREL_PLUGHOST");
        const auto pluginPath = environment ("CANTOREL_PLUGIN");
        ASSERT_TRUE (hostPath.isNotEmpty() && pluginPath.isNotEmpty()) << "CANTOREL_PLUGHOST and CANTOREL_PLUGIN";

        const auto root = folder.getFile();
        home = root.getChildFile ("home");
        config = root.getChildFile ("config");
        errors = root.getChildFile ("host-errors.txt");
        shots = testsupport::screenshotFolder();
        ASSERT_TRUE (home.createDirectory() && config.createDirectory() && shots.createDirectory());
    }

    void startHost (const juce::String& seconds = {})
    {
        host = std::make_unique<HostProcess> (environment ("CANTOREL_PLUGHOST"), environment ("CANTOREL_PLUGIN"), home, config,
                                              errors, seconds);
        ASSERT_TRUE (host->started());
        const auto opened = host->answer();
        ASSERT_EQ (opened, "ok open 1000x680");
    }

    void TearDown() override
    {
        host.reset();
        if (HasFailure())
            std::cerr << "host's own output:\n" << errors.loadFileAsString() << "\n";
        folder.getFile().deleteRecursively();
    }

    // The window as the server shows it now.
    juce::Image screenshot (const juce::String& name)
    {
        const auto file = shots.getChildFile ("editor-in-host-" + name + ".png");
        const auto answer = host->command ("screenshot " + file.getFullPathName().quoted());
        EXPECT_TRUE (answer.startsWith ("ok screenshot")) << answer;
        ++shotCount;
        return juce::ImageFileFormat::loadFrom (file);
    }

    // Screenshots until the condition holds or the hang guard passes; the last one.
    juce::Image screenshotUntil (const juce::String& name, const std::function<bool (const juce::Image&)>& condition)
    {
        const auto start = juce::Time::getMillisecondCounter();
        for (;;)
        {
            auto image = screenshot (name);
            if ((image.isValid() && condition (image)) || juce::Time::getMillisecondCounter() - start > (juce::uint32) hangGuardMs)
                return image;
            host->command ("wait 100");
        }
    }
};
} // namespace

TEST_F (EditorInHost, KeepsTheEditorOpenForAGivenTime)
{
    ASSERT_NO_FATAL_FAILURE (startHost ("0.5"));
    EXPECT_EQ (host->answer(), "ok wait");
    EXPECT_EQ (host->answer(), "ok quit");
    EXPECT_EQ (host->waitForExit(), 0);
}

TEST_F (EditorInHost, WelcomeThenPreferencesThenReopeningWithoutWelcome)
{
    ASSERT_NO_FATAL_FAILURE (startHost());
    {
        SCOPED_TRACE ("first opening: the welcome overlay over the interface");
        const auto image = screenshotUntil ("welcome", [] (const juce::Image& i) {
            return allOutsideInBlend (i) && whitePixelsInTitleStrip (i) > 20;
        });
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1000);
        EXPECT_EQ (image.getHeight(), 680);
        EXPECT_FALSE (isUniform (image));
        EXPECT_TRUE (allOutsideInBlend (image));
        EXPECT_GT (whitePixelsInTitleStrip (image), 20) << "no title text";
    }
    {
        SCOPED_TRACE ("the welcome's Close");
        // The overlay button (83 x 31) sits in the lower right corner of the 600 x 400 box.
        EXPECT_EQ (host->command ("click 758 524"), "ok click");
        const auto image = screenshotUntil ("welcome-closed", [] (const juce::Image& i) { return ! allOutsideInBlend (i); });
        EXPECT_FALSE (allOutsideInBlend (image));
    }
    {
        SCOPED_TRACE ("the toolbar's settings button");
        EXPECT_EQ (host->command ("click 235 22"), "ok click");
        const auto image = screenshotUntil ("preferences", [] (const juce::Image& i) {
            return allOutsideInBlend (i) && whitePixelsInTitleStrip (i) > 20;
        });
        EXPECT_TRUE (allOutsideInBlend (image));
        EXPECT_GT (whitePixelsInTitleStrip (image), 20) << "no title text";
        const auto settings = config.getChildFile ("tavrune/cantorel2.settings");
        const auto start = juce::Time::getMillisecondCounter();
        while (! settings.existsAsFile() && juce::Time::getMillisecondCounter() - start < (juce::uint32) hangGuardMs)
            host->command ("wait 100");
        EXPECT_TRUE (settings.existsAsFile()) << settings.getFullPathName();

        EXPECT_EQ (host->command ("click 758 524"), "ok click");
        const auto closed = screenshotUntil ("preferences-closed", [] (const juce::Image& i) { return ! allOutsideInBlend (i); });
        EXPECT_FALSE (allOutsideInBlend (closed));
    }
    {
        SCOPED_TRACE ("five closings and reopenings");
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (host->command ("close"), "ok close");
            // Some with the plug-in idle a while in between: its own message thread then waits
            // for work, and the reopening must take it off that wait.
            if (i % 2 == 0)
            {
                EXPECT_EQ (host->command ("wait 600"), "ok wait");
            }
            EXPECT_EQ (host->command ("open"), "ok open 1000x680");
        }
        // The interface is painted first; the welcome would follow at once if it came at all.
        screenshotUntil ("reopened", [] (const juce::Image& i) { return ! isUniform (i); });
        host->command ("wait 1000");
        const auto image = screenshot ("reopened");
        EXPECT_FALSE (isUniform (image));
        EXPECT_FALSE (allOutsideInBlend (image)) << "the welcome showed again";
    }

    juce::String finalAnswer;
    EXPECT_EQ (host->quit (finalAnswer), 0);
    EXPECT_EQ (finalAnswer, "ok quit");
    const auto output = host->otherOutput + errors.loadFileAsString();
    // JUCE's leak detector speaks only in debug builds (JUCE_DEBUG); in release builds this holds
    // by construction.
    EXPECT_FALSE (output.contains ("Leaked objects")) << output;
}
