// A small host of the plug-in format, written against fst's headers alone: it loads the built
// plug-in library, plays it the way hosts do (the position advances by exactly one block per
// block, the playing flag, a tempo of 120) and counts the MIDI events the plug-in sends back,
// phase by phase: steady play, a stop, a restart, a jump back, a jump past the end of the
// material, and steady play again after the state was restored.
//   midi_counting_host PLUGIN.so
// Exits 0 when every phase stays within its limit, 1 otherwise, 2 when the plug-in cannot be
// loaded.
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numOutputs = 10;
const int tenSeconds = (int) std::ceil (10.0 * sampleRate / blockSize);
constexpr double mixerEnd = 9007199254740992.0; // the plug-in's arrangement is this many samples long (2^53)

struct Host
{
    t_fstTimeInfo time {};
    int block = 0;
    std::vector<int> blocksWithEvents; // one entry per event
    std::vector<std::string> strangeEvents;

    void setTime (double samplePos, bool playing)
    {
        time.samplePos = samplePos;
        time.sampleRate = sampleRate;
        time.tempo = 120.0;
        time.ppqPos = samplePos / sampleRate * time.tempo / 60.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | (playing ? kVstTransportPlaying : 0);
    }

    void receive (const t_fstEvents* events)
    {
        for (int i = 0; i < events->numEvents; ++i)
        {
            blocksWithEvents.push_back (block);
            const auto* event = events->events[i];
            const auto* midi = reinterpret_cast<const t_fstMidiEvent*> (event);

            // Expected: all notes off on channel 1 at the start of the block.
            if (event->type != kVstMidiType || event->deltaFrames != 0 || midi->midiData[0] != 0xb0
                || midi->midiData[1] != 0x7b || midi->midiData[2] != 0)
            {
                char text[96];
                std::snprintf (text, sizeof (text), "block %d: type %d at %d, %02x %02x %02x", block, (int) event->type,
                               event->deltaFrames, midi->midiData[0], midi->midiData[1], midi->midiData[2]);
                strangeEvents.push_back (text);
            }
        }
    }
};

Host host;

t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* const ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterGetTime: return (t_fstPtrInt) &host.time;
        case audioMasterProcessEvents: host.receive (static_cast<const t_fstEvents*> (ptr)); return 1;
        case audioMasterGetSampleRate: return (t_fstPtrInt) sampleRate;
        case audioMasterGetBlockSize: return blockSize;
        case audioMasterGetCurrentProcessLevel: return kVstProcessLevelRealtime;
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

struct Phase
{
    const char* name;
    double startSample; // where the host is at the phase's first block
    bool playing;
    int blocks;
    int maxEvents;
    int minEvents = 0;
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
        entry = reinterpret_cast<Entry> (dlsym (library, "main"));
    AEffect* effect = entry != nullptr ? entry (&hostCallback) : nullptr;
    if (effect == nullptr || effect->magic != kEffectMagic || effect->processReplacing == nullptr)
    {
        std::fprintf (stderr, "%s gives no plug-in\n", argv[1]);
        return 2;
    }

    auto dispatch = [effect] (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    };

    std::printf ("plug-in: %d inputs, %d outputs\n", effect->numInputs, effect->numOutputs);
    if (effect->numOutputs != numOutputs)
    {
        std::printf ("FAIL: expected %d outputs\n", numOutputs);
        return 1;
    }

    dispatch (effOpen);
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, blockSize);
    dispatch (effMainsChanged, 0, 1);
    dispatch (effStartProcess);

    std::vector<std::vector<float>> channels (numOutputs, std::vector<float> (blockSize));
    std::vector<float*> outputs;
    for (auto& c : channels)
        outputs.push_back (c.data());
    float* noInputs[1] = { nullptr };

    double position = 0.0;
    bool failed = false;

    auto run = [&] (const Phase& phase) {
        host.blocksWithEvents.clear();
        host.strangeEvents.clear();
        position = phase.startSample < 0 ? position : phase.startSample;

        for (host.block = 0; host.block < phase.blocks; ++host.block)
        {
            host.setTime (position, phase.playing);
            effect->processReplacing (effect, noInputs, outputs.data(), blockSize);
            if (phase.playing)
                position += blockSize;
        }

        const int count = (int) host.blocksWithEvents.size();
        std::printf ("%-44s %4d blocks: %3d MIDI events", phase.name, phase.blocks, count);
        for (size_t i = 0; i < host.blocksWithEvents.size() && i < 8; ++i)
            std::printf ("%s%d", i == 0 ? " in blocks " : ",", host.blocksWithEvents[i]);
        std::printf ("%s\n", host.blocksWithEvents.size() > 8 ? ",..." : "");

        for (const auto& s : host.strangeEvents)
            std::printf ("  not an all-notes-off on channel 1 at 0: %s\n", s.c_str());

        if (count > phase.maxEvents || count < phase.minEvents || ! host.strangeEvents.empty())
        {
            std::printf ("FAIL: %s expects %d to %d all-notes-off events\n", phase.name, phase.minEvents, phase.maxEvents);
            failed = true;
        }
    };

    // The empty project the plug-in starts with. A start or a jump may send one all-notes-off
    // each; steady play sends nothing. A restart may come a little later than the host's start,
    // when the plug-in's message thread had not stopped the transport yet.
    run ({ "steady play from 0 for 10 s", 0.0, true, tenSeconds, 2 });
    run ({ "stop for 1 s", -1.0, false, tenSeconds / 10, 1, 1 });
    run ({ "play on from there for 10 s", -1.0, true, tenSeconds, 1 });
    run ({ "jump back to 0, play 10 s", 0.0, true, tenSeconds, 2 });
    run ({ "jump past the end of the material, play 10 s", mixerEnd + sampleRate, true, tenSeconds, 2 });
    run ({ "stop there for 1 s", -1.0, false, tenSeconds / 10, 1 });

    // The same after the plug-in's state went out and came back in.
    void* chunk = nullptr;
    const auto size = dispatch (effGetChunk, 0, 0, &chunk);
    if (size <= 0 || chunk == nullptr)
    {
        std::printf ("FAIL: no state from the plug-in\n");
        failed = true;
    }
    else
    {
        std::vector<char> copy (static_cast<const char*> (chunk), static_cast<const char*> (chunk) + size);
        dispatch (effSetChunk, 0, (t_fstPtrInt) copy.size(), copy.data());
        std::printf ("state restored (%ld bytes)\n", (long) size);
    }

    run ({ "after the restore, steady play from 0 for 10 s", 0.0, true, tenSeconds, 2 });
    run ({ "stop for 1 s", -1.0, false, tenSeconds / 10, 1, 1 });

    dispatch (effStopProcess);
    dispatch (effMainsChanged, 0, 0);
    dispatch (effClose);

    std::printf ("%s\n", failed ? "midi counting host: FAILED" : "midi counting host: passed");
    return failed ? 1 : 0;
}
