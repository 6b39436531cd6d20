// The plug-in's editor open in a host of our own over fst's headers while the host restores
// states from a thread of its own and its audio thread plays with MIDI: the host's UI thread
// idles the editor every 30 to 50 ms and clicks the view tabs (Arranger, Piano Roll, Hybrid)
// through the X server, while the state alternates between a fresh state and a harmonized
// four-voice project. Nothing may crash or be reported by a sanitizer, and afterwards the piano
// roll must show the restored project's notes (a screenshot, inspected here). The scenario runs
// for CANTOREL_EDITOR_RESTORE_SECONDS per case (20 unless set); CANTOREL_HANG_GUARD_SECONDS (120
// unless set) is how long the UI thread may stay inside one call of the plug-in's (a build with
// ThreadSanitizer paints the editor ten times slower and needs longer).
// Needs CANTOREL_PLUGIN, CANTOREL_STATE_MAKER (host_scenario_states) and an X display (DISPLAY;
// run through run-with-display.sh).
#include <pluginterfaces/fst/fst.h>

#include "support/core/CrashReport.h"
#include "support/juce/Screenshots.h"

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include "HostXClient.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numOutputs = 10;
std::chrono::seconds secondsFromEnvironment (const char* name, int otherwise)
{
    const char* text = std::getenv (name);
    const int seconds = text != nullptr ? std::atoi (text) : 0;
    return std::chrono::seconds (seconds > 0 ? seconds : otherwise);
}

// Generous: a sanitizer build on a machine whose every core is busy.
const auto hangGuard = secondsFromEnvironment ("CANTOREL_HANG_GUARD_SECONDS", 120);

// Where the editor's view tabs lie (the toolbar's tab buttons), and the piano roll's canvas
// between its keyboard column and its scroll bar, above the settings tabs.
const juce::Point<int> tabs[] = { { 53, 54 }, { 139, 54 }, { 224, 54 } };
constexpr int pianoRollTab = 1;
const juce::Rectangle<int> canvas { 62, 147, 906, 281 };
// The welcome overlay a first start of the editor shows: its button, and whether it covers the
// window (the dark look colour (80,81,90) at 0.9 over everything outside its box).
const juce::Point<int> welcomeButton { 758, 524 };

// The selected view tab is drawn white, the others in the dark look colour.
bool pianoRollTabSelected (const juce::Image& image)
{
    for (const auto p : { juce::Point<int> (140, 45), juce::Point<int> (178, 62) })
        if (image.getPixelAt (p.x, p.y).getBrightness() < 0.9f)
            return false;
    return true;
}

bool welcomeShows (const juce::Image& image)
{
    for (const auto p : { juce::Point<int> (20, 60), juce::Point<int> (500, 600), juce::Point<int> (950, 400) })
    {
        const auto c = image.getPixelAt (p.x, p.y);
        if (c.getRed() < 72 || c.getRed() > 98 || c.getGreen() < 72 || c.getGreen() > 98 || c.getBlue() < 81 || c.getBlue() > 107)
            return false;
    }
    return true;
}

std::string statesFolder;

std::vector<char> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::vector<char> ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}


// The host's transport: plays from 0 to 5 s over and over, so the playhead keeps crossing the
// project's notes. Read by the host callback on whatever thread asks.
std::atomic<long long> playPosition { 0 };
constexpr long long loopLength = (long long) (5.0 * sampleRate);

t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterGetTime:
        {
            // One record per calling thread: the audio thread and the UI thread may both ask.
            thread_local t_fstTimeInfo time {};
            const long long at = playPosition.load();
            time = {};
            time.samplePos = (double) at;
            time.sampleRate = sampleRate;
            time.tempo = 120.0;
            time.ppqPos = (double) at / sampleRate * 2.0;
            time.timeSigNumerator = 4;
            time.timeSigDenominator = 4;
            time.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstTransportPlaying;
            return (t_fstPtrInt) &time;
        }
        case audioMasterGetSampleRate: return (t_fstPtrInt) sampleRate;
        case audioMasterGetBlockSize: return blockSize;
        case audioMasterGetCurrentProcessLevel: return kVstProcessLevelRealtime;
        case audioMasterProcessEvents: return 1;
        case audioMasterCanDo:
        {
            const char* what = static_cast<const char*> (ptr);
            for (const char* yes : { "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "sendVstTimeInfo" })
                if (what != nullptr && std::strcmp (what, yes) == 0)
                    return 1;
            return 0;
        }
        default: return 0;
    }
}

// One instance of the library. The UI thread makes it, opens and idles its editor and is its
// message thread; the state calls come from another thread, the blocks from the audio thread.
class EditorHost
{
public:
    EditorHost()
    {
        static void* library = dlopen (std::getenv ("CANTOREL_PLUGIN"), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto entry = reinterpret_cast<AEffect* (*) (audioMasterCallback)> (dlsym (library, "VSTPluginMain"));
        effect = entry != nullptr ? entry (&hostCallback) : nullptr;
        if (effect == nullptr)
            return;
        dispatch (effOpen);
        dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch (effSetBlockSize, 0, blockSize);
        dispatch (effMainsChanged, 0, 1);
        for (auto& c : channels)
            c.assign (blockSize, 0.0f);
        for (auto& c : channels)
            outputs.push_back (c.data());
    }

    ~EditorHost()
    {
        if (effect != nullptr)
        {
            dispatch (effMainsChanged, 0, 0);
            dispatch (effClose);
        }
    }

    bool loaded() const { return effect != nullptr && effect->numOutputs == numOutputs; }

    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    juce::Rectangle<int> editorSize()
    {
        ERect* rect = nullptr;
        dispatch (effEditGetRect, 0, 0, &rect);
        return rect != nullptr ? juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top) : juce::Rectangle<int>();
    }

    void setState (const std::vector<char>& block)
    {
        auto copy = block;
        dispatch (effSetChunk, 0, (t_fstPtrInt) copy.size(), copy.data());
    }

    std::vector<char> getState()
    {
        void* chunk = nullptr;
        const auto size = dispatch (effGetChunk, 0, 0, &chunk);
        if (size <= 0 || chunk == nullptr)
            return {};
        return std::vector<char> (static_cast<const char*> (chunk), static_cast<const char*> (chunk) + size);
    }

    // One block at the host's play position, with a note-on and the previous note's note-off.
    void playBlock (int b)
    {
        for (auto& e : midi)
        {
            e = {};
            e.type = kVstMidiType;
            e.byteSize = (int) sizeof (t_fstMidiEvent);
        }
        const unsigned char note = (unsigned char) (60 + b % 7), last = (unsigned char) (60 + (b + 6) % 7);
        const unsigned char on[] = { 0x90, note, 90 }, off[] = { 0x80, last, 0 };
        std::memcpy (midi[0].midiData, on, 3);
        std::memcpy (midi[1].midiData, off, 3);
        midi[1].deltaFrames = blockSize / 2;
        events.numEvents = 2;
        events.events[0] = reinterpret_cast<t_fstEvent*> (&midi[0]);
        events.events[1] = reinterpret_cast<t_fstEvent*> (&midi[1]);
        dispatch (effProcessEvents, 0, 0, &events);
        float* noInputs[1] = { nullptr };
        effect->processReplacing (effect, noInputs, outputs.data(), blockSize);
    }

private:
    AEffect* effect = nullptr;
    std::array<std::vector<float>, numOutputs> channels;
    std::vector<float*> outputs;
    std::array<t_fstMidiEvent, 2> midi {};
    struct
    {
        int numEvents;
        t_fstPtrInt reserved;
        t_fstEvent* events[2];
    } events {};
};

// Ends the test process when the UI thread stops coming round: a hang inside the plug-in
// leaves nothing to clean up.
class Watchdog
{
public:
    Watchdog()
        : thread ([this] {
              std::unique_lock<std::mutex> lock (mutex);
              auto seen = beats.load();
              while (! done)
              {
                  if (woken.wait_for (lock, hangGuard, [this, seen] { return done || beats.load() != seen; }))
                  {
                      seen = beats.load();
                      continue;
                  }
                  std::printf ("the host's UI thread did not come round within %lld s: ending the test process\n",
                               (long long) hangGuard.count());
                  std::fflush (stdout);
                  std::_Exit (1);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        woken.notify_one();
        thread.join();
    }

    void beat()
    {
        ++beats;
        woken.notify_one();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    std::atomic<long long> beats { 0 };
    bool done = false;
    std::thread thread;
};

// Sets an environment variable for its lifetime.
class ScopedVariable
{
public:
    ScopedVariable (const char* nameIn, const std::string& value) : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = old, hadValue = true;
        setenv (name, value.c_str(), 1);
    }

    ~ScopedVariable()
    {
        if (hadValue)
            setenv (name, previous.c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};

// Pixels of the piano roll's canvas in the colours of the four voices' note bars (yellow, red,
// blue, green, drawn translucent over the rows), by hue; the rows, the grid and the background
// are greys, with a tint of blue too faint to count.
struct VoiceColours
{
    int yellow = 0, red = 0, blue = 0, green = 0;

    int total() const { return yellow + red + blue + green; }
    int fewest() const { return std::min ({ yellow, red, blue, green }); }
};

VoiceColours voiceColoursOnCanvas (const juce::Image& image)
{
    VoiceColours counts;
    for (int y = canvas.getY(); y < canvas.getBottom(); ++y)
        for (int x = canvas.getX(); x < canvas.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int high = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
            const int low = std::min ({ c.getRed(), c.getGreen(), c.getBlue() });
            if (high - low <= 25)
                continue;
            const float hue = c.getHue();
            if (hue < 0.04f || hue > 0.93f)
                ++counts.red;
            else if (hue >= 0.08f && hue < 0.18f)
                ++counts.yellow;
            else if (hue >= 0.25f && hue < 0.45f)
                ++counts.green;
            else if (hue >= 0.55f && hue < 0.72f)
                ++counts.blue;
        }
    return counts;
}

class StatesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char folder[] = "/tmp/cantorel-editor-states-XXXXXX";
        ASSERT_NE (mkdtemp (folder), nullptr);
        statesFolder = folder;
        const char* maker = std::getenv ("CANTOREL_STATE_MAKER");
        ASSERT_NE (maker, nullptr) << "CANTOREL_STATE_MAKER names host_scenario_states";
        ASSERT_NE (std::getenv ("CANTOREL_PLUGIN"), nullptr) << "CANTOREL_PLUGIN names the plug-in library";
        // The maker's own JUCE must not open the test's display.
        const std::string command = "DISPLAY=none " + std::string (maker) + " " + statesFolder;
        ASSERT_EQ (std::system (command.c_str()), 0) << command;
    }

    void TearDown() override
    {
        if (! statesFolder.empty())
            std::filesystem::remove_all (statesFolder);
    }
};
} // namespace

TEST (EditorThroughRestores, TheViewsFollowTheRestoresWhileTheAudioThreadPlays)
{
    const auto harmonized = readFile (statesFolder + "/harmonized.bin");
    ASSERT_FALSE (harmonized.empty());
    const int seconds = (int) secondsFromEnvironment ("CANTOREL_EDITOR_RESTORE_SECONDS", 20).count();

    const struct
    {
        const char* name;
        int clickMinMs, clickMaxMs;
        bool pointerCrossesNotes; // between clicks the pointer passes over the canvas
        int reopenEveryMs;        // 0: the editor stays open
    } cases[] = {
        { "tab clicks every 0.1 to 0.4 s", 100, 400, false, 0 },
        { "the pointer crossing the notes between tab clicks", 100, 400, true, 0 },
        { "the editor closed and opened again every 2 s", 150, 500, true, 2000 },
    };

    hosttest::XClient x ({});
    ASSERT_TRUE (x.isOpen()) << "needs an X display";
    ASSERT_TRUE (x.canClick()) << "needs the XTEST extension (libXtst)";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A first start of the editor for a user of its own: the welcome overlay shows.
        const juce::TemporaryFile home ("editor-restores");
        ASSERT_TRUE (home.getFile().createDirectory());
        const ScopedVariable config ("XDG_CONFIG_HOME", home.getFile().getFullPathName().toStdString());

        EditorHost host;
        ASSERT_TRUE (host.loaded());
        const auto fresh = host.getState();
        ASSERT_FALSE (fresh.empty());
        const auto size = host.editorSize();
        ASSERT_EQ (size, juce::Rectangle<int> (1000, 680));

        Watchdog watchdog;
        std::mt19937 random (1234);
        auto between = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

        const auto window = x.makeWindow (size.getWidth(), size.getHeight());
        ASSERT_NE (host.dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) window), 0);
        auto idle = [&] (int ms) {
            const auto until = Clock::now() + milliseconds (ms);
            do
            {
                host.dispatch (effEditIdle);
                watchdog.beat();
                std::this_thread::sleep_for (milliseconds (between (30, 50)));
            } while (Clock::now() < until);
        };
        auto screen = [&] { return x.grab (window, size.getWidth(), size.getHeight()); };
        auto idleUntil = [&] (const std::function<bool (const juce::Image&)>& condition) {
            const auto since = Clock::now();
            auto image = screen();
            while (! condition (image) && Clock::now() - since < hangGuard)
            {
                idle (100);
                image = screen();
            }
            return image;
        };
        // The editor paints with the welcome overlay over it, which a click closes.
        ASSERT_TRUE (welcomeShows (idleUntil (welcomeShows)));
        x.click (window, welcomeButton.x, welcomeButton.y);
        ASSERT_FALSE (welcomeShows (idleUntil ([] (const juce::Image& i) { return ! welcomeShows (i); })));

        std::atomic<bool> running { true }, restoring { true };
        std::atomic<int> blocks { 0 }, restores { 0 };
        std::thread audio ([&] {
            auto next = Clock::now();
            long long at = 0;
            for (int b = 0; running.load(); ++b)
            {
                playPosition = at;
                host.playBlock (b);
                ++blocks;
                at = (at + blockSize) % loopLength;
                // Blocks at the pace of real time, as an audio device asks for them.
                next += std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
                std::this_thread::sleep_until (next);
                if (Clock::now() > next + milliseconds (200))
                    next = Clock::now();
            }
        });
        std::thread states ([&] {
            std::mt19937 stateRandom (99);
            for (int r = 0; restoring.load(); ++r)
            {
                host.setState (r % 2 == 0 ? harmonized : fresh);
                ++restores;
                if (r % 5 == 4)
                    host.getState();
                std::this_thread::sleep_for (milliseconds (std::uniform_int_distribution<int> (20, 250) (stateRandom)));
            }
        });

        int clicks = 0, reopens = 0;
        const auto end = Clock::now() + std::chrono::seconds (seconds);
        auto nextReopen = Clock::now() + milliseconds (c.reopenEveryMs);
        while (Clock::now() < end)
        {
            if (c.reopenEveryMs > 0 && Clock::now() >= nextReopen)
            {
                host.dispatch (effEditClose);
                idle (between (30, 200));
                // No fatal assertion while the threads run: they are ended below either way.
                const bool reopened = host.dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) window) != 0;
                EXPECT_TRUE (reopened);
                if (! reopened)
                    break;
                ++reopens;
                nextReopen = Clock::now() + milliseconds (c.reopenEveryMs);
            }
            if (c.pointerCrossesNotes)
            {
                // Across the canvas in a few steps, idling between them.
                const int y = between (canvas.getY(), canvas.getBottom());
                for (int step = 0; step < 4; ++step)
                {
                    x.moveTo (window, canvas.getX() + step * canvas.getWidth() / 4 + between (0, 40),
                              juce::jlimit (canvas.getY(), canvas.getBottom() - 1, y + between (-30, 30)));
                    idle (between (30, 80));
                }
            }
            const auto& tab = tabs[between (0, 2)];
            x.click (window, tab.x, tab.y);
            ++clicks;
            idle (between (c.clickMinMs, c.clickMaxMs));
        }

        // The state thread's last call waits for this thread's idle: idled until it ends.
        restoring = false;
        std::atomic<bool> statesDone { false };
        std::thread joiner ([&] {
            states.join();
            statesDone = true;
        });
        while (! statesDone.load())
            idle (50);
        joiner.join();

        EXPECT_GT (restores.load(), 10);
        EXPECT_GT (clicks, 10);
        EXPECT_GT (blocks.load(), 100);
        std::printf ("[ %s ] %d restores, %d tab clicks, %d reopens, %d blocks in %d s\n", c.name, restores.load(), clicks,
                     reopens, blocks.load(), seconds);
        std::fflush (stdout);

        // Afterwards: the piano roll of a fresh state shows no note; that of the project shows
        // its notes once the views have caught up.
        // A click right after the random ones can land while a tab still handles the last
        // one: clicked again until the piano roll's tab shows as selected.
        const auto since = Clock::now();
        do
        {
            x.click (window, tabs[pianoRollTab].x, tabs[pianoRollTab].y);
            idle (300);
        } while (! pianoRollTabSelected (screen()) && Clock::now() - since < hangGuard);
        x.moveTo (window, 990, 670);
        host.setState (fresh);
        const auto empty = idleUntil ([] (const juce::Image& i) {
            return pianoRollTabSelected (i) && voiceColoursOnCanvas (i).total() < 50;
        });
        host.setState (harmonized);
        const auto shot = idleUntil ([] (const juce::Image& i) {
            return pianoRollTabSelected (i) && voiceColoursOnCanvas (i).fewest() >= 500;
        });
        running = false;
        audio.join();

        const auto name = "editor-through-restores-" + juce::String (&c - cases);
        EXPECT_TRUE (testsupport::writeScreenshot (empty, name + "-fresh").existsAsFile());
        EXPECT_TRUE (testsupport::writeScreenshot (shot, name).existsAsFile());
        const auto before = voiceColoursOnCanvas (empty), after = voiceColoursOnCanvas (shot);
        EXPECT_TRUE (pianoRollTabSelected (shot)) << "the piano roll is not the view shown";
        EXPECT_LT (before.total(), 50) << "the fresh state shows notes";
        EXPECT_GE (after.fewest(), 500) << "the piano roll does not show the notes of all four voices: yellow " << after.yellow
                                        << ", red " << after.red << ", blue " << after.blue << ", green " << after.green;

        host.dispatch (effEditClose);
        x.removeWindow (window);
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::installCrashReport();
    ::testing::AddGlobalTestEnvironment (new StatesEnvironment());
    return RUN_ALL_TESTS();
}
