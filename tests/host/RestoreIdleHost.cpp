// A host of the plug-in format over fst's headers alone, doing what hosts do after they restored
// a project: they call the plug-in's idle routine again and again. The project is four voices on
// one recording the host has just made (so the plug-in analyses it afresh), each stored without
// notes, with a region in parallel mode and chords that belong to other notes: none, fewer than
// the recording has, or more and elsewhere. Every idle call must return; afterwards the saved
// state pairs one chord with each melody note and the region's voices are harmonized. Twenty runs, each on a new instance and a new
// recording.
//   restore_idle_host PLUGIN.so
// Exits 0 when every run passes, 1 otherwise, 2 when the plug-in cannot be loaded.
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
// Runs cycle through the three chord cases in order, so 20 runs give them 7, 7 and 6 runs.
constexpr int runs = 20;
// Each run calls the idle routine for this long, sleeping idleInterval between calls, so it makes
// at most about 150 idle calls.
constexpr auto idlePeriod = std::chrono::milliseconds (1500);
constexpr auto idleInterval = std::chrono::milliseconds (10);
// The longest any single call into the plug-in may take before HangGuard ends the process.
constexpr auto hangGuard = std::chrono::seconds (60);

// Kept at namespace scope because the callback hands out its address; samplePos stays zero and the
// playing flag is never set, so the plug-in sees a stopped transport.
t_fstTimeInfo timeInfo {};

// Answers only the version, time, sample rate and block size queries; every other opcode gets 0.
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterGetTime:
            timeInfo.sampleRate = sampleRate;
            timeInfo.tempo = 120.0;
            timeInfo.timeSigNumerator = 4;
            timeInfo.timeSigDenominator = 4;
            timeInfo.flags = kVstTempoValid | kVstTimeSigValid;
            return (t_fstPtrInt) &timeInfo;
        case audioMasterGetSampleRate: return (t_fstPtrInt) sampleRate;
        case audioMasterGetBlockSize: return blockSize;
        default: return 0;
    }
}

// Ends the process when a call into the plug-in does not come back within the guard.
class HangGuard
{
public:
    // The watcher starts here; thread is declared after the mutex, condition and flags, so those
    // are constructed before watch runs.
    HangGuard()
        : thread ([this] { watch(); })
    {
    }

    // Setting quit under the lock and then notifying wakes watch whether it waits idle or on a
    // deadline, so join returns.
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> l (mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }

    // Each call restarts the deadline, so the limit applies to one call, not to a whole run; the
    // name is what the failure message prints.
    void enter (const std::string& what)
    {
        std::lock_guard<std::mutex> l (mutex);
        call = what;
        deadline = std::chrono::steady_clock::now() + hangGuard;
        inside = true;
        changed.notify_all();
    }

    void leave()
    {
        std::lock_guard<std::mutex> l (mutex);
        inside = false;
        changed.notify_all();
    }

private:
    // Waits with no deadline while no call is in progress; during a call it waits until the
    // deadline, and any enter or leave wakes it to re-check the current state.
    void watch()
    {
        std::unique_lock<std::mutex> l (mutex);
        while (! quit)
        {
            if (! inside)
            {
                changed.wait (l);
                continue;
            }
            // A timeout alone is not enough: the call must still be in progress and the current
            // deadline past, so a call that left, or a new one with a later deadline, just as the
            // wait timed out does not count.
            if (changed.wait_until (l, deadline) == std::cv_status::timeout && inside && std::chrono::steady_clock::now() >= deadline)
            {
                std::printf ("FAIL: %s did not return within %d s\n", call.c_str(), (int) hangGuard.count());
                // _exit runs no destructors and flushes no stdio buffers, so the message is
                // flushed by hand first.
                std::fflush (stdout);
                _exit (1);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::string call;
    std::chrono::steady_clock::time_point deadline;
    bool inside = false, quit = false;
    std::thread thread;
};

// Appends the low 16 bits little-endian, low byte first, as the WAV format and the state block
// header use.
void put16 (std::string& s, std::uint32_t v)
{
    s += (char) (v & 0xff);
    s += (char) ((v >> 8) & 0xff);
}

void put32 (std::string& s, std::uint32_t v)
{
    put16 (s, v & 0xffff);
    put16 (s, v >> 16);
}

// A sung-like melody: harmonic tones with short fades and gaps, mono 16-bit; its length.
std::int64_t writeRecording (const std::string& path)
{
    // Note k starts at 0.2 + 0.45k s, so the last of the seven starts at 2.9 s and ends at 3.25 s;
    // with its trailing gap and 0.2 s more the file is 3.55 s, 156555 samples.
    const int pitches[] = { 60, 64, 67, 72, 67, 64, 62 };
    const double lead = 0.2, note = 0.35, gap = 0.1;
    const int count = (int) (sizeof (pitches) / sizeof (pitches[0]));
    const auto length = (std::int64_t) std::llround ((lead + count * (note + gap) + 0.2) * sampleRate);
    std::vector<double> samples ((size_t) length, 0.0);
    for (int k = 0; k < count; ++k)
    {
        // Equal-tempered frequency from the MIDI number: 69 gives 440 Hz, 60 about 261.6 Hz.
        const double hz = 440.0 * std::pow (2.0, (pitches[k] - 69) / 12.0);
        const auto first = (std::int64_t) std::llround ((lead + k * (note + gap)) * sampleRate);
        const auto n = (std::int64_t) std::llround (note * sampleRate);
        const double fade = 0.01 * sampleRate;
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = (double) i / sampleRate;
            double v = 0.0;
            // Four harmonics at amplitude 1/h add up to at most about 2.08, so after the 0.3 scale
            // the peak stays near 0.63.
            for (int h = 1; h <= 4; ++h)
                v += std::sin (2.0 * M_PI * hz * h * t) / h;
            // A linear ramp over 441 samples (10 ms) at both ends keeps each note's edges from
            // jumping; samples between notes stay zero.
            samples[(size_t) (first + i)] = 0.3 * v * std::min (1.0, std::min ((double) i, (double) (n - i)) / fade);
        }
    }

    std::string data;
    for (double v : samples)
        put16 (data, (std::uint32_t) (std::uint16_t) (std::int16_t) std::lround (std::max (-1.0, std::min (1.0, v)) * 32767.0));
    std::string file = "RIFF";
    // The RIFF size counts everything after it: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the
    // data header, plus the samples.
    put32 (file, (std::uint32_t) (36 + data.size()));
    file += "WAVEfmt ";
    // A 16-byte fmt chunk: PCM format 1, one channel, the rate, bytes per second (rate × 2), block
    // align 2 and 16 bits per sample.
    put32 (file, 16);
    put16 (file, 1);
    put16 (file, 1);
    put32 (file, (std::uint32_t) sampleRate);
    put32 (file, (std::uint32_t) sampleRate * 2);
    put16 (file, 2);
    put16 (file, 16);
    file += "data";
    put32 (file, (std::uint32_t) data.size());
    file += data;
    std::ofstream (path, std::ios::binary) << file;
    return length;
}

// The project document of the four voices and their region, as the plug-in's state block.
std::vector<char> stateBlock (const std::string& recording, std::int64_t length, const std::vector<double>& chordOnsets)
{
    const std::string melodyController = "6b1d2c0e4f3a4d5e8a9b0c1d2e3f4a5b";
    const std::string region = "0f1e2d3c4b5a49687766554433221100";
    const std::string colours[] = { "ffffcb2a", "ffee3732", "ff9cb3f4", "ff30d234" };

    // Only track 0 is marked active.
    std::string x = "<Project bFollowHost=\"1\" bMidiTriggerMode=\"0\" NumOfMixers=\"1\" NumOfTracks=\"4\" BPM=\"120.0\" "
                    "Numerator=\"4\" Denominator=\"4\" TransportPos=\"0.0\"><Mixer NumOfMixerTracks=\"4\">";
    for (int t = 0; t < 4; ++t)
        x += "<" + std::to_string (t) + " MixerTrack=\"" + std::to_string (t) + "\" Name=\"Track " + std::to_string (t + 1)
             + "\" Volume=\"1.0\" Pan=\"0.0\" Mute=\"0\" Solo=\"0\" Visible=\"1\" Active=\"" + (t == 0 ? "1" : "0")
             + "\" Color=\"" + colours[t] + "\" MixerState=\"0\"/>";
    x += "</Mixer><Tracks>";
    // All four tracks name the same recording with NumOfPitches 0; ControllerObjIdx is t − 1, so
    // track 0 gets -1 under melodyController and tracks 1 to 3 get 0 to 2 under region.
    for (int t = 0; t < 4; ++t)
        x += "<" + std::to_string (t) + " TrackNum=\"" + std::to_string (t) + "\" Type=\"class CtvrJHarmonizerPSOLASourceObj\" FilePath=\""
             + recording + "\" FileLengthInSamples=\"" + std::to_string (length) + "\"><AudioObject PlaybackOffset=\"0.0\" SourceName=\"melody.wav\" "
             + "OriginalFileLength=\"" + std::to_string (length) + "\" NumOfPitches=\"0\" bEnabled=\"1\" ControllerUUID=\""
             + (t == 0 ? melodyController : region) + "\" ControllerObjIdx=\"" + std::to_string (t - 1) + "\"/></" + std::to_string (t) + ">";
    // NumOfChords comes from the same vector as the Chord_ elements below, so the count and the
    // elements agree, including zero for the empty case.
    x += "</Tracks><HarmonizerController NumOfMainControllers=\"1\" MaxNumOfVoices=\"4\"><HarmonizerMainController_0 Uuid=\""
         + melodyController + "\" NumOfSubControllers=\"1\" NumOfChords=\"" + std::to_string (chordOnsets.size())
         + "\" InputRoot=\"0\" InputScale=\"0\"><SubCtrl_0 Uuid=\"" + region + "\" MasterUuid=\"" + melodyController
         + "\" NumVoicesUsed=\"4\" HarmonizationMode=\"3\" ParallelVoice1Interval=\"0\" ParallelVoice2Interval=\"2\" "
           "ParallelVoice3Interval=\"5\" ParallelVoice4Interval=\"2\"/>";
    // Every chord is the same C chord; only the onsets differ. The fewer case's 0.2 and 0.65 are
    // the starts of the recording's first two notes; std::to_string writes them as 0.200000 and
    // 0.650000.
    for (size_t i = 0; i < chordOnsets.size(); ++i)
        x += "<Chord_" + std::to_string (i) + " Root=\"0\" Inversion=\"-1\" TriadType=\"0\" FourVoicedType=\"16\" ChordString=\"C\" OnsetTime=\""
             + std::to_string (chordOnsets[i]) + "\"/>";
    x += "</HarmonizerMainController_0></HarmonizerController></Project>";

    std::string block;
    // The header is this fixed value, then the text's length; the NUL appended after the text is
    // not counted in that length.
    put32 (block, 0x21324356u);
    put32 (block, (std::uint32_t) x.size());
    block += x;
    block += '\0';
    return { block.begin(), block.end() };
}

// The value of a numeric attribute in an element's text; -1 when it is not there.
long attribute (const std::string& element, const std::string& name)
{
    // The leading space keeps a longer name ending in the same letters from matching; only the
    // first occurrence counts.
    const auto at = element.find (" " + name + "=\"");
    // The value starts three characters past the name (space, equals sign, quote); a value without
    // leading digits reads as 0.
    return at == std::string::npos ? -1 : std::strtol (element.c_str() + at + name.size() + 3, nullptr, 10);
}

// The melody's note count, the chord count and the number of notes the harmonization moved
// (a harmony voice's note with a scale offset) in a saved state; -1 for what is missing.
void countsInState (const char* data, size_t size, long& notes, long& chords, long& moved)
{
    const std::string text (data, size);
    notes = chords = -1;
    moved = 0;
    // 15 is the length of the searched text, so strtod starts at the value; each search resumes
    // one past the last hit.
    for (auto at = text.find (" fScaleOffset=\""); at != std::string::npos; at = text.find (" fScaleOffset=\"", at + 1))
        if (std::strtod (text.c_str() + at + 15, nullptr) != 0.0)
            ++moved;
    for (auto at = text.find ("<AudioObject "); at != std::string::npos; at = text.find ("<AudioObject ", at + 1))
    {
        // When no '>' follows, the length becomes huge and substr clamps it to the end of the
        // text.
        const auto element = text.substr (at, text.find ('>', at) - at);
        // Only the track with ControllerObjIdx -1, the melody's, gives the note count; if several
        // match, the last wins.
        if (element.find (" ControllerObjIdx=\"-1\"") != std::string::npos)
            notes = attribute (element, "NumOfPitches");
    }
    const auto controller = text.find ("<HarmonizerMainController_0 ");
    if (controller != std::string::npos)
        chords = attribute (text.substr (controller, text.find ('>', controller) - controller), "NumOfChords");
}

struct ChordCase
{
    const char* name;
    std::vector<double> onsets;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s PLUGIN.so\n", argv[0]);
        return 2;
    }

    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    using Entry = AEffect* (*) (audioMasterCallback);
    auto entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain"));
    if (entry == nullptr)
    {
        std::fprintf (stderr, "%s has no entry point\n", argv[1]);
        return 2;
    }

    const char* tmp = std::getenv ("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the six X of the buffer in
    // place.
    std::string folderTemplate = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/restore-idle-XXXXXX";
    const char* folderName = mkdtemp (folderTemplate.data());
    if (folderName == nullptr)
    {
        std::fprintf (stderr, "no scratch folder\n");
        return 2;
    }
    const std::string folder (folderName);
    const std::string recording = folder + "/melody.wav";

    const std::vector<ChordCase> cases {
        { "no chords", {} },
        { "fewer chords than notes", { 0.2, 0.65 } },
        { "more chords, elsewhere", { 0.0, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3.0, 3.3 } },
    };

    HangGuard guard;
    bool failed = false;
    for (int run = 0; run < runs; ++run)
    {
        // Run r takes case r mod 3.
        const auto& chordCase = cases[(size_t) run % cases.size()];
        // Whatever file an earlier run left beside the recording under this name is removed before
        // the recording is rewritten.
        std::remove ((recording + ".tva").c_str());
        const auto length = writeRecording (recording);
        const auto block = stateBlock (recording, length, chordCase.onsets);

        // Creating the instance is guarded too, so a hang there is reported by name.
        guard.enter ("creating the plug-in");
        AEffect* effect = entry (&hostCallback);
        guard.leave();
        if (effect == nullptr || effect->magic != kEffectMagic)
        {
            std::fprintf (stderr, "%s gives no plug-in\n", argv[1]);
            return 2;
        }
        // Every dispatcher call goes through the guard under a name, so a call that never returns
        // ends the process naming it.
        auto dispatch = [&guard, effect] (const char* what, int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f) {
            guard.enter (what);
            const auto result = effect->dispatcher (effect, opcode, index, value, ptr, opt);
            guard.leave();
            return result;
        };

        dispatch ("effOpen", effOpen);
        dispatch ("effSetSampleRate", effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch ("effSetBlockSize", effSetBlockSize, 0, blockSize);
        dispatch ("effMainsChanged", effMainsChanged, 0, 1);
        // Each run hands the plug-in its own copy, so the block built for the run stays as
        // stateBlock made it.
        std::vector<char> copy (block);
        dispatch ("effSetChunk", effSetChunk, 0, (t_fstPtrInt) copy.size(), copy.data());

        int calls = 0;
        const auto start = std::chrono::steady_clock::now();
        // The loop runs for a fixed time, not a fixed count, so the number of calls depends on how
        // long each idle call takes.
        while (std::chrono::steady_clock::now() - start < idlePeriod)
        {
            dispatch ("the idle call after the restore", effEditIdle);
            ++calls;
            std::this_thread::sleep_for (idleInterval);
        }

        void* saved = nullptr;
        const auto size = dispatch ("effGetChunk", effGetChunk, 0, 0, &saved);
        long notes = -1, chords = -1, moved = 0;
        if (size > 0 && saved != nullptr)
            countsInState (static_cast<const char*> (saved), (size_t) size, notes, chords, moved);
        // Requires at least one note; for example 7 notes pass with 7 chords and, by the next
        // check, 21 moved notes.
        const bool paired = notes > 0 && chords == notes;
        // The region's voices take their intervals (a step, a fourth, a step above) on every note.
        const bool harmonized = moved == 3 * notes;
        std::printf ("run %2d, %-24s %3d idle calls returned; melody notes %ld, chords %ld, harmonized notes %ld%s%s\n", run + 1,
                     chordCase.name, calls, notes, chords, moved, paired ? "" : "  FAIL: one chord per melody note expected",
                     harmonized ? "" : "  FAIL: every harmony voice's note moved expected");
        // One failing run keeps the result failed while later runs still go on.
        failed = failed || ! paired || ! harmonized;

        // No effStartProcess or audio block is sent; each instance is switched off and closed
        // before the next run creates a new one.
        dispatch ("effMainsChanged", effMainsChanged, 0, 0);
        dispatch ("effClose", effClose);
    }

    std::remove ((recording + ".tva").c_str());
    std::remove (recording.c_str());
    // rmdir removes only an empty folder, so both files are removed first.
    rmdir (folder.c_str());
    std::printf ("%s\n", failed ? "restore idle host: FAILED" : "restore idle host: passed");
    return failed ? 1 : 0;
}
