// The plug-in library in a host of our own, written against fst's headers alone: the call orders,
// threads and input that hosts give a plug-in. States restored from the host's own thread while
// the audio thread plays snapshot triggers; blocks asked for after a suspend; malformed MIDI
// floods followed by a save; a melody ten hours into the session at 96 kHz; renders faster
// than real time, whose notes must leave stamped at their own time; and the host's threads
// meeting each other: parameter calls from an automation thread and the audio thread during
// restores, suspends and resumes beside the block in hand, MIDI sent to a suspended plug-in,
// and a rate change beside a restore.
// Needs CANTOREL_PLUGIN (the library) and CANTOREL_STATE_MAKER (host_scenario_states, which
// writes the projects the scenarios restore).
#include <pluginterfaces/fst/fst.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int numOutputs = 10;
// Generous: a sanitizer build on a machine whose every core is busy.
constexpr auto hangGuard = std::chrono::seconds (60);

std::string statesFolder;

std::vector<char> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::vector<char> ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}

std::string statePath (const std::string& name) { return statesFolder + "/" + name; }

// A note the maker wrote: the channel of its voice's track, its start and its pitch.
struct ExpectedNote
{
    int channel;
    double start;
    int pitch;
};

std::vector<ExpectedNote> readNotes (const std::string& name)
{
    std::vector<ExpectedNote> notes;
    std::ifstream in (statePath (name + ".notes"));
    ExpectedNote n {};
    while (in >> n.channel >> n.start >> n.pitch)
        notes.push_back (n);
    return notes;
}

// What the plug-in sent back: the raw bytes and the timeline sample they were stamped for.
struct SentEvent
{
    std::array<unsigned char, 3> bytes;
    long long sample;

    bool isNoteOn() const { return (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0; }
    int channel() const { return (bytes[0] & 0x0f) + 1; }
};

class Plugin;
Plugin* current = nullptr; // the host callback's instance: one plug-in at a time

// One plug-in instance of the library and the host around it. The audio thread's calls
// (processReplacing and the events before it) come from one thread at a time; the state calls
// may come from any thread.
class Plugin
{
public:
    Plugin (double rate, int blockSize, int processLevel = kVstProcessLevelRealtime)
        : sampleRate (rate), blockSize (blockSize), processLevel (processLevel), channels (numOutputs, std::vector<float> ((size_t) blockSize))
    {
        static void* library = dlopen (std::getenv ("CANTOREL_PLUGIN"), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using Entry = AEffect* (*) (audioMasterCallback);
        auto entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain"));
        current = this;
        effect = entry != nullptr ? entry (&callback) : nullptr;
        for (auto& c : channels)
            outputs.push_back (c.data());

        if (effect != nullptr)
        {
            dispatch (effOpen);
            dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
            dispatch (effSetBlockSize, 0, blockSize);
        }
    }

    ~Plugin() { close(); }

    void close()
    {
        if (effect != nullptr)
        {
            dispatch (effMainsChanged, 0, 0);
            dispatch (effClose);
            effect = nullptr;
        }
        current = nullptr;
    }

    bool loaded() const { return effect != nullptr && effect->numOutputs == numOutputs; }

    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void resume() { dispatch (effMainsChanged, 0, 1); }
    void suspend() { dispatch (effMainsChanged, 0, 0); }

    // As hosts change the rate: suspended, the new rate given, resumed.
    void changeRate (double rate)
    {
        suspend();
        sampleRate = rate;
        dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
        resume();
    }

    int numParameters() const { return effect->numParams; }
    void setParameter (int index, float value) { effect->setParameter (effect, index, value); }
    float getParameter (int index) { return effect->getParameter (effect, index); }

    bool setState (const std::vector<char>& block)
    {
        auto copy = block;
        dispatch (effSetChunk, 0, (t_fstPtrInt) copy.size(), copy.data());
        return ! copy.empty();
    }

    std::vector<char> getState()
    {
        void* chunk = nullptr;
        const auto size = dispatch (effGetChunk, 0, 0, &chunk);
        if (size <= 0 || chunk == nullptr)
            return {};
        return std::vector<char> (static_cast<const char*> (chunk), static_cast<const char*> (chunk) + size);
    }

    // Events for the next block, raw bytes as a host's MIDI port would give them.
    void queueMidi (const std::vector<std::array<unsigned char, 3>>& messages)
    {
        midiEvents.assign (messages.size(), t_fstMidiEvent {});
        eventList.assign (sizeof (t_fstEvents) + messages.size() * sizeof (t_fstEvent*), 0);
        auto* list = reinterpret_cast<t_fstEvents*> (eventList.data());
        list->numEvents = (int) messages.size();
        for (size_t i = 0; i < messages.size(); ++i)
        {
            auto& e = midiEvents[i];
            e.type = kVstMidiType;
            e.byteSize = (int) sizeof (t_fstMidiEvent);
            e.deltaFrames = (int) i % blockSize;
            std::memcpy (e.midiData, messages[i].data(), 3);
            list->events[i] = reinterpret_cast<t_fstEvent*> (&e);
        }
        dispatch (effProcessEvents, 0, 0, list);
    }

    // One block with the host at this sample (playing or not); the outputs start full of a
    // value the plug-in never writes, so that an untouched buffer shows.
    void process (long long samplePosition, bool playing)
    {
        time = {};
        time.samplePos = (double) samplePosition;
        time.sampleRate = sampleRate;
        time.tempo = 120.0;
        time.ppqPos = (double) samplePosition / sampleRate * 2.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | (playing ? kVstTransportPlaying : 0);
        blockStart = samplePosition;
        for (auto& c : channels)
            std::fill (c.begin(), c.end(), untouched);
        float* noInputs[1] = { nullptr };
        effect->processReplacing (effect, noInputs, outputs.data(), blockSize);
    }

    // The loudest sample of the last block, or -1 when a channel kept the untouched value.
    float lastBlockPeak() const
    {
        float peak = 0.0f;
        for (const auto& c : channels)
            for (float x : c)
            {
                if (x == untouched)
                    return -1.0f;
                peak = std::max (peak, std::abs (x));
            }
        return peak;
    }

    std::vector<SentEvent> noteOns() const
    {
        std::vector<SentEvent> ons;
        for (const auto& e : sent)
            if (e.isNoteOn())
                ons.push_back (e);
        return ons;
    }

    // Changed by a rate change on the host's thread, read by the audio thread's blocks.
    std::atomic<double> sampleRate;
    const int blockSize;
    std::vector<SentEvent> sent;

private:
    static constexpr float untouched = 12345.0f;

    static t_fstPtrInt callback (AEffect*, int opcode, int, t_fstPtrInt, void* const ptr, float)
    {
        auto* self = current;
        switch (opcode)
        {
            case audioMasterVersion: return 2400;
            case audioMasterGetTime: return self != nullptr ? (t_fstPtrInt) &self->time : 0;
            case audioMasterGetSampleRate: return self != nullptr ? (t_fstPtrInt) self->sampleRate.load() : 0;
            case audioMasterGetBlockSize: return self != nullptr ? self->blockSize : 0;
            case audioMasterGetCurrentProcessLevel: return self != nullptr ? self->processLevel : 0;
            case audioMasterProcessEvents:
                if (self != nullptr)
                    self->receive (static_cast<const t_fstEvents*> (ptr));
                return 1;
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

    void receive (const t_fstEvents* events)
    {
        for (int i = 0; i < events->numEvents; ++i)
        {
            const auto* e = events->events[i];
            if (e->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const t_fstMidiEvent*> (e);
            sent.push_back ({ { midi->midiData[0], midi->midiData[1], midi->midiData[2] }, blockStart + e->deltaFrames });
        }
    }

    const int processLevel;
    AEffect* effect = nullptr;
    t_fstTimeInfo time {};
    long long blockStart = 0;
    std::vector<std::vector<float>> channels;
    std::vector<float*> outputs;
    std::vector<t_fstMidiEvent> midiEvents;
    std::vector<char> eventList;
};

// Runs a call that may hang inside the plug-in, on the calling thread as a host would, while a
// watchdog waits for it; true when it returned within the guard. A call that hangs leaves the
// plug-in unusable: the watchdog ends the test process there.
template <typename Call>
bool returnsWithinGuard (Call&& call)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog ([&] {
        std::unique_lock<std::mutex> lock (mutex);
        if (returned.wait_for (lock, hangGuard, [&] { return done; }))
            return;
        std::printf ("the call did not return within %lld s: ending the test process\n", (long long) hangGuard.count());
        std::fflush (stdout);
        std::_Exit (1);
    });

    call();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    return true;
}

class StatesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char folder[] = "/tmp/cantorel-host-states-XXXXXX";
        ASSERT_NE (mkdtemp (folder), nullptr);
        statesFolder = folder;
        const char* maker = std::getenv ("CANTOREL_STATE_MAKER");
        ASSERT_NE (maker, nullptr) << "CANTOREL_STATE_MAKER names host_scenario_states";
        ASSERT_NE (std::getenv ("CANTOREL_PLUGIN"), nullptr) << "CANTOREL_PLUGIN names the plug-in library";
        const std::string command = std::string (maker) + " " + statesFolder;
        ASSERT_EQ (std::system (command.c_str()), 0) << command;
    }

    void TearDown() override
    {
        if (! statesFolder.empty())
            std::filesystem::remove_all (statesFolder);
    }
};

const auto* const statesEnvironment = ::testing::AddGlobalTestEnvironment (new StatesEnvironment());
} // namespace

TEST (PluginInHost, SnapshotTriggersPlayWhileTheHostRestoresFromItsOwnThread)
{
    // The restores alternate between four snapshots and two, so that every second one deletes
    // the mixers the triggers switch to.
    const struct
    {
        double rate;
        int blockSize;
        int restores;
    } cases[] = { { 44100.0, 512, 150 }, { 96000.0, 64, 150 }, { 22050.0, 2048, 60 } };

    const auto many = readFile (statePath ("trigger-many.bin"));
    const auto few = readFile (statePath ("trigger-few.bin"));
    ASSERT_FALSE (many.empty());
    ASSERT_FALSE (few.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate) + ", block " + std::to_string (c.blockSize));
        Plugin plugin (c.rate, c.blockSize);
        ASSERT_TRUE (plugin.loaded());
        plugin.resume();
        plugin.setState (many);

        std::atomic<bool> restoring { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&] {
            long long at = 0;
            for (int b = 0; restoring.load(); ++b, at += c.blockSize)
            {
                // Note-on of one snapshot's note, note-off of the last one; now and then the
                // pitch wheel, which bends every voice of the mixer playing.
                const unsigned char note = (unsigned char) (60 + b % 4), last = (unsigned char) (60 + (b + 3) % 4);
                std::vector<std::array<unsigned char, 3>> midi { { 0x90, note, 100 }, { 0x80, last, 0 } };
                if (b % 5 == 0)
                    midi.push_back ({ 0xe0, 0x00, (unsigned char) (b % 128) });
                plugin.queueMidi (midi);
                plugin.process (at, true);
                ++blocks;
            }
        });

        for (int r = 0; r < c.restores; ++r)
            plugin.setState (r % 2 == 0 ? few : many);
        // The audio thread kept going through the restores.
        const auto deadline = std::chrono::steady_clock::now() + hangGuard;
        while (blocks.load() < 10 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_GE (blocks.load(), 10);
        restoring = false;
        audio.join();

        EXPECT_FALSE (plugin.getState().empty());
    }
}

TEST (PluginInHost, BlocksAskedForAfterASuspendAreSilentAndChangeNothing)
{
    const auto melody = readFile (statePath ("melody-96k-at-0.bin"));
    ASSERT_FALSE (melody.empty());

    enum Call
    {
        resume,
        suspend,
        setState,
        playBlocks, // ten blocks, the host playing from where it was
        // Ten blocks, the first since a resume: the format wrapper resumes again at the first
        // block, whatever came between, as it does at a first block before any resume.
        playFirstBlocks
    };
    const struct
    {
        const char* name;
        std::vector<Call> calls;
    } cases[] = {
        { "before the first resume", { playFirstBlocks, setState, playBlocks } },
        { "after a suspend", { resume, setState, playBlocks, suspend, playBlocks } },
        { "after a suspend, then resumed", { resume, setState, playBlocks, suspend, playBlocks, resume, playBlocks } },
        { "after two suspends", { resume, setState, playBlocks, suspend, suspend, playBlocks, resume, playBlocks } },
        { "after a suspend and a new state", { resume, setState, playBlocks, suspend, setState, playBlocks, resume, playBlocks } },
        { "suspended before any block", { resume, setState, suspend, playFirstBlocks, playBlocks } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Offline, so that the melody's notes leave with their blocks.
        Plugin plugin (96000.0, 4800, kVstProcessLevelOffline);
        ASSERT_TRUE (plugin.loaded());

        bool suspended = false;
        long long at = 0;
        for (auto call : c.calls)
        {
            switch (call)
            {
                case resume: plugin.resume(); suspended = false; break;
                case suspend: plugin.suspend(); suspended = true; break;
                case setState: plugin.setState (melody); break;
                case playFirstBlocks:
                    suspended = false;
                    [[fallthrough]];
                case playBlocks:
                {
                    const auto before = suspended ? plugin.getState() : std::vector<char>();
                    const auto sentBefore = plugin.sent.size();
                    for (int b = 0; b < 10; ++b, at += plugin.blockSize)
                    {
                        plugin.process (at, true);
                        EXPECT_EQ (plugin.lastBlockPeak(), 0.0f) << "silence written in every channel";
                    }
                    if (suspended)
                    {
                        EXPECT_EQ (plugin.sent.size(), sentBefore) << "nothing sent while suspended";
                        EXPECT_EQ (plugin.getState(), before) << "the transport did not move";
                    }
                    break;
                }
            }
        }

        // Played (not suspended) past the melody's first notes at least once.
        EXPECT_FALSE (plugin.noteOns().empty());
    }
}

TEST (PluginInHost, ASaveAfterAMidiFloodReturns)
{
    const struct
    {
        const char* name;
        std::array<unsigned char, 3> bytes;
    } cases[] = {
        { "note-ons with data bytes above 127", { 0x90, 0xc8, 0xc8 } },
        { "note-offs with data bytes above 127", { 0x80, 0xff, 0x80 } },
        { "a note-on whose note is above 127", { 0x91, 0x80, 0x40 } },
        { "controllers with data bytes above 127", { 0xb0, 0x90, 0xff } },
        { "pitch wheel with data bytes above 127", { 0xe0, 0x80, 0x80 } },
        { "data bytes where the status belongs", { 0x40, 0x40, 0x40 } },
        { "well-formed note-ons", { 0x90, 0x40, 0x64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Plugin plugin (44100.0, 512);
        ASSERT_TRUE (plugin.loaded());
        plugin.resume();

        const std::vector<std::array<unsigned char, 3>> flood (100, c.bytes);
        long long at = 0;
        for (int b = 0; b < 40; ++b, at += plugin.blockSize)
        {
            plugin.queueMidi (flood);
            plugin.process (at, true);
        }

        // Each of these waits for the plug-in's message thread.
        std::vector<char> saved;
        EXPECT_TRUE (returnsWithinGuard ([&] { saved = plugin.getState(); }));
        EXPECT_FALSE (saved.empty());
        EXPECT_TRUE (returnsWithinGuard ([&] { plugin.setState (saved); }));
        EXPECT_TRUE (returnsWithinGuard ([&] { plugin.close(); }));
    }
}

namespace
{
// Plays a restored project from about a second before `from` (from 0 at the session's start),
// on a grid of blocks that meets `from`, for the given seconds; in a real-time
// render the notes come through the plug-in's message thread, so it goes on until they all came
// (or the guard ran out).
void render (Plugin& plugin, const std::string& state, double from, double seconds, size_t expectedNoteOns)
{
    // Prepared first, so that the project is read at the rate it plays at.
    plugin.resume();
    plugin.setState (readFile (statePath (state + ".bin")));
    const long long blocksBefore = from > 0.0 ? (long long) std::ceil (plugin.sampleRate / plugin.blockSize) : 0;
    const long long first = (long long) std::llround (from * plugin.sampleRate) - blocksBefore * plugin.blockSize;
    const long long blocks = (long long) std::ceil ((seconds + 1.0) * plugin.sampleRate / plugin.blockSize);
    const auto guardEnd = std::chrono::steady_clock::now() + hangGuard;
    for (long long b = 0; b < blocks || (plugin.noteOns().size() < expectedNoteOns && std::chrono::steady_clock::now() < guardEnd); ++b)
        plugin.process (first + b * plugin.blockSize, true);
}

// Each note-on the host heard, matched to the note it plays: same channel and pitch, at or after
// its start and less than a block after it.
void expectEachNoteOnWithinABlockOfItsNote (const Plugin& plugin, const std::vector<ExpectedNote>& notes, double offset)
{
    const auto ons = plugin.noteOns();
    EXPECT_EQ (ons.size(), notes.size());
    std::vector<bool> heard (notes.size(), false);
    for (const auto& on : ons)
    {
        bool matched = false;
        for (size_t k = 0; k < notes.size() && ! matched; ++k)
        {
            const long long start = (long long) std::llround ((notes[k].start + offset) * plugin.sampleRate);
            if (heard[k] || notes[k].channel != on.channel() || notes[k].pitch != on.bytes[1])
                continue;
            // A sample early at most: the stamp is taken in seconds and back.
            if (on.sample >= start - 1 && on.sample <= start + plugin.blockSize)
                matched = heard[k] = true;
        }
        EXPECT_TRUE (matched) << "note " << (int) on.bytes[1] << " on channel " << on.channel() << " at sample " << on.sample;
    }
}
} // namespace

TEST (PluginInHost, AMelodyTenHoursIntoTheSessionReachesTheHostAtItsStamps)
{
    const auto notes = readNotes ("melody-96k-at-0");
    ASSERT_FALSE (notes.empty());
    constexpr double tenHours = 36000.0;

    const struct
    {
        const char* name;
        const char* state;
        double from;
        int processLevel;
    } cases[] = {
        { "from 0:00:00, offline", "melody-96k-at-0", 0.0, kVstProcessLevelOffline },
        { "from 10:00:00, offline", "melody-96k-at-10h", tenHours, kVstProcessLevelOffline },
        { "from 10:00:00, real time", "melody-96k-at-10h", tenHours, kVstProcessLevelRealtime },
    };

    std::vector<long long> atSessionStart;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Plugin plugin (96000.0, 512, c.processLevel);
        ASSERT_TRUE (plugin.loaded());
        render (plugin, c.state, c.from, notes.back().start + 1.0, notes.size());

        const auto ons = plugin.noteOns();
        ASSERT_EQ (ons.size(), notes.size());
        for (size_t k = 0; k < notes.size(); ++k)
            EXPECT_EQ (ons[k].bytes[1], notes[k].pitch) << k;

        if (c.processLevel == kVstProcessLevelOffline)
        {
            expectEachNoteOnWithinABlockOfItsNote (plugin, notes, c.from);
            // Where they are at the start of a session, the melody's start moved: to the
            // sample, give or take the one a stamp may lose on its way through seconds.
            std::vector<long long> relative;
            for (const auto& on : ons)
                relative.push_back (on.sample - (long long) std::llround (c.from * plugin.sampleRate));
            if (atSessionStart.empty())
                atSessionStart = relative;
            ASSERT_EQ (relative.size(), atSessionStart.size());
            for (size_t k = 0; k < relative.size(); ++k)
                EXPECT_LE (std::abs (relative[k] - atSessionStart[k]), 1) << k;
        }
        else
        {
            // A real-time host at full speed outruns the message thread: later, but all there.
            for (size_t k = 0; k < notes.size(); ++k)
                EXPECT_GE (ons[k].sample, (long long) std::llround ((notes[k].start + c.from) * plugin.sampleRate)) << k;
        }
    }
}

TEST (PluginInHost, AnOfflineRenderAtFullSpeedStampsEveryNoteOnWithinABlockOfItsNote)
{
    const auto notes = readNotes ("harmonized");
    ASSERT_GE (notes.size(), 20u);

    for (const int blockSize : { 512, 64, 4096 })
    {
        SCOPED_TRACE ("block " + std::to_string (blockSize));
        Plugin plugin (44100.0, blockSize, kVstProcessLevelOffline);
        ASSERT_TRUE (plugin.loaded());
        double last = 0.0;
        for (const auto& n : notes)
            last = std::max (last, n.start);
        render (plugin, "harmonized", 0.0, last + 1.0, notes.size());

        std::vector<int> channels;
        for (const auto& n : notes)
            channels.push_back (n.channel);
        EXPECT_EQ (*std::min_element (channels.begin(), channels.end()), 1);
        EXPECT_EQ (*std::max_element (channels.begin(), channels.end()), 4);
        expectEachNoteOnWithinABlockOfItsNote (plugin, notes, 0.0);
    }
}

TEST (PluginInHost, HostParameterCallsFromOtherThreadsMeetRestores)
{
    // The host's own thread restores and saves; its automation thread sets a parameter and
    // reads it back every 0.5 to 2 ms; its audio thread plays automation between blocks. The
    // restores bring back values the automation moved, so every one of them announces changes.
    const auto many = readFile (statePath ("trigger-many.bin"));
    const auto few = readFile (statePath ("trigger-few.bin"));
    ASSERT_FALSE (many.empty());
    ASSERT_FALSE (few.empty());

    Plugin plugin (44100.0, 256);
    ASSERT_TRUE (plugin.loaded());
    const int numParameters = plugin.numParameters();
    ASSERT_EQ (numParameters, 24);
    plugin.resume();

    std::atomic<bool> running { true };
    std::atomic<int> automationCalls { 0 }, blocks { 0 };
    std::thread automation ([&] {
        std::minstd_rand random (1);
        while (running.load())
        {
            const int index = (int) (random() % (unsigned) numParameters);
            plugin.setParameter (index, (float) (random() % 1001) / 1000.0f);
            const float read = plugin.getParameter (index);
            EXPECT_TRUE (read >= 0.0f && read <= 1.0f) << read;
            ++automationCalls;
            // The pace of a host's automation (the message thread drains what it announces).
            std::this_thread::sleep_for (std::chrono::microseconds (500 + random() % 1500));
        }
    });
    std::thread audio ([&] {
        std::minstd_rand random (2);
        auto nextChange = std::chrono::steady_clock::now();
        for (long long at = 0; running.load(); at += plugin.blockSize)
        {
            // Blocks come faster than real time; their automation at a host's pace.
            if (std::chrono::steady_clock::now() >= nextChange)
            {
                plugin.setParameter ((int) (random() % (unsigned) numParameters), (float) (random() % 1001) / 1000.0f);
                nextChange += std::chrono::milliseconds (2);
            }
            plugin.process (at, true);
            ++blocks;
        }
    });

    for (int r = 0; r < 200; ++r)
    {
        plugin.setState (r % 2 == 0 ? many : few);
        EXPECT_FALSE (plugin.getState().empty());
    }
    // Both threads had their turn beside the restores.
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    while ((automationCalls.load() < 100 || blocks.load() < 10) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    running = false;
    automation.join();
    audio.join();
    EXPECT_GE (automationCalls.load(), 100);
    EXPECT_GE (blocks.load(), 10);

    // What a host sets, it reads back.
    for (int i = 0; i < numParameters; ++i)
    {
        plugin.setParameter (i, 0.25f);
        EXPECT_NEAR (plugin.getParameter (i), 0.25f, 1e-4f) << i;
    }
}

TEST (PluginInHost, SuspendAndResumeFromTheHostsThreadBesideTheBlockInHand)
{
    // The host's thread sets the state, saves it, sets a parameter and every fourth round
    // suspends and resumes, while its audio thread plays snapshot triggers.
    const auto many = readFile (statePath ("trigger-many.bin"));
    const auto few = readFile (statePath ("trigger-few.bin"));
    ASSERT_FALSE (many.empty());
    ASSERT_FALSE (few.empty());

    Plugin plugin (44100.0, 512);
    ASSERT_TRUE (plugin.loaded());
    plugin.resume();
    plugin.setState (many);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        long long at = 0;
        for (int b = 0; running.load(); ++b, at += plugin.blockSize)
        {
            const unsigned char note = (unsigned char) (60 + b % 4), last = (unsigned char) (60 + (b + 3) % 4);
            plugin.queueMidi ({ { 0x90, note, 100 }, { 0x80, last, 0 } });
            plugin.process (at, true);
            ++blocks;
        }
    });

    for (int r = 0; r < 80; ++r)
    {
        plugin.setState (r % 2 == 0 ? few : many);
        EXPECT_FALSE (plugin.getState().empty());
        plugin.setParameter (r % plugin.numParameters(), (float) (r % 10) / 10.0f);
        if (r % 4 == 3)
        {
            plugin.suspend();
            plugin.resume();
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    while (blocks.load() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_GE (blocks.load(), 10);

    // The instance still takes each state and gives back what it took: three mixers, then five.
    const struct
    {
        const std::vector<char>& state;
        const char* mixers;
    } givenBack[] = { { few, "NumOfMixers=\"3\"" }, { many, "NumOfMixers=\"5\"" } };
    for (const auto& g : givenBack)
    {
        plugin.setState (g.state);
        const auto saved = plugin.getState();
        EXPECT_NE (std::string (saved.begin(), saved.end()).find (g.mixers), std::string::npos) << g.mixers;
    }


}

TEST (PluginInHost, HostMidiNeverComesBackFromASuspendedPlugin)
{
    // Notes, the pitch wheel and bytes no MIDI wire carries, sent with every block after a
    // suspend: the blocks are silent and nothing goes back to the host, in real time and
    // offline; after a resume the voices' notes come again.
    const auto harmonized = readFile (statePath ("harmonized.bin"));
    ASSERT_FALSE (harmonized.empty());
    const std::vector<std::array<unsigned char, 3>> input { { 0x90, 0x40, 0x64 }, { 0xe0, 0x00, 0x40 }, { 0x80, 0xff, 0xff },
                                                            { 0x80, 0x40, 0x00 } };

    for (const int level : { kVstProcessLevelRealtime, kVstProcessLevelOffline })
    {
        SCOPED_TRACE (level == kVstProcessLevelOffline ? "offline" : "real time");
        Plugin plugin (44100.0, 512, level);
        ASSERT_TRUE (plugin.loaded());
        plugin.resume();
        plugin.setState (harmonized);

        long long at = 0;
        for (int b = 0; b < 20; ++b, at += plugin.blockSize)
        {
            plugin.queueMidi (input);
            plugin.process (at, true);
        }

        plugin.suspend();
        const auto sentBefore = plugin.sent.size();
        for (int b = 0; b < 50; ++b, at += plugin.blockSize)
        {
            plugin.queueMidi (input);
            plugin.process (at, true);
            EXPECT_EQ (plugin.lastBlockPeak(), 0.0f) << "block " << b;
            EXPECT_EQ (plugin.sent.size(), sentBefore) << "block " << b;
        }

        plugin.resume();
        const auto noteOnsBefore = plugin.noteOns().size();
        const auto guardEnd = std::chrono::steady_clock::now() + hangGuard;
        for (int b = 0; (b < 200 || plugin.noteOns().size() == noteOnsBefore) && std::chrono::steady_clock::now() < guardEnd;
             ++b, at += plugin.blockSize)
            plugin.process (at, true);
        EXPECT_GT (plugin.noteOns().size(), noteOnsBefore);
    }
}

TEST (PluginInHost, VoicesRestoredBesideARateChangePlayAtTheNewRate)
{
    // One host thread restores a harmonized melody (four voices) while another changes the
    // rate; the change starts at a different point of the restore in each round. Afterwards
    // every voice plays at the rate in force: each note leaves within a block of its own time,
    // at its pitch, on its track's channel (a voice left at the previous rate is off by 48/44.1).
    const auto harmonized = readFile (statePath ("harmonized.bin"));
    const auto notes = readNotes ("harmonized");
    ASSERT_FALSE (harmonized.empty());
    ASSERT_GE (notes.size(), 20u);
    double last = 0.0;
    for (const auto& n : notes)
        last = std::max (last, n.start);

    // Offline, so that the notes leave with their blocks.
    Plugin plugin (44100.0, 512, kVstProcessLevelOffline);
    ASSERT_TRUE (plugin.loaded());
    plugin.resume();
    const auto restoreStart = std::chrono::steady_clock::now();
    plugin.setState (harmonized);
    const auto restoreTime = std::chrono::steady_clock::now() - restoreStart;

    constexpr int rounds = 24;
    for (int r = 0; r < rounds; ++r)
    {
        const double rate = r % 2 == 0 ? 48000.0 : 44100.0;
        SCOPED_TRACE ("round " + std::to_string (r) + " to " + std::to_string (rate));
        std::atomic<bool> go { false };
        std::thread rateChange ([&] {
            while (! go.load())
                std::this_thread::yield();
            // Only spreads the change over the restore; nothing waits on it.
            std::this_thread::sleep_for (restoreTime * r / rounds);
            plugin.changeRate (rate);
        });
        go = true;
        plugin.setState (harmonized);
        rateChange.join();

        plugin.sent.clear();
        const long long blocks = (long long) std::ceil ((last + 1.0) * rate / plugin.blockSize);
        for (long long b = 0; b < blocks; ++b)
            plugin.process (b * plugin.blockSize, true);
        expectEachNoteOnWithinABlockOfItsNote (plugin, notes, 0.0);
    }
}
