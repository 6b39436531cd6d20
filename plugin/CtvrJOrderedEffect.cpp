#include "plugin/CtvrJOrderedEffect.h"

#include "engine/CtvrJMessageThreadScope.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace
{
// One instance: the wrapper's own entry points and what orders the calls to them.
struct Instance
{
    // What the wrapper's entry points are handed: a copy of the effect whose object is still the
    // wrapper (the effect the host holds now points at this instance).
    AEffect forWrapper {};
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectProcessProc processReplacing = nullptr;
    AEffectProcessDoubleProc processDoubleReplacing = nullptr;
    AEffectSetParameterProc setParameter = nullptr;
    AEffectGetParameterProc getParameter = nullptr;

    // Suspends and resumes under way; audio-thread calls (blocks, their events) under way.
    std::atomic<int> holds { 0 };
    std::atomic<int> audioCalls { 0 };
    // The wrapper's own state, followed: suspended until resumed, and it resumes by itself at
    // its first block, whatever came between the last resume (or its start) and that block.
    std::atomic<bool> suspended { true };
    std::atomic<bool> firstBlockPending { true };
};

Instance& instanceOf (AEffect* effect)
{
    return *static_cast<Instance*> (effect->object);
}

// Counted before the holds are looked at, and a hold is counted before it looks at this: one
// of the two always sees the other.
struct AudioCall
{
    explicit AudioCall (Instance& i) : instance (i) { instance.audioCalls.fetch_add (1); }
    ~AudioCall() { instance.audioCalls.fetch_sub (1); }
    bool held() const { return instance.holds.load() != 0; }
    Instance& instance;
};

// The host's thread waits for the audio-thread call in hand, at most one block.
struct Hold
{
    explicit Hold (Instance& i) : instance (i)
    {
        instance.holds.fetch_add (1);
        while (instance.audioCalls.load() != 0)
            std::this_thread::yield();
    }
    ~Hold() { instance.holds.fetch_sub (1); }
    Instance& instance;
};

// Whether the wrapper plays this block; false writes silence instead.
bool playsBlock (Instance& i)
{
    if (i.firstBlockPending.exchange (false))
        i.suspended = false; // the wrapper resumes now if it was not
    return ! i.suspended.load();
}

template <typename Sample, typename Process>
void processInOrder (AEffect* effect, Sample** inputs, Sample** outputs, int numSamples, Process process)
{
    auto& i = instanceOf (effect);
    {
        const AudioCall call (i);
        if (! call.held() && playsBlock (i))
        {
            process (&i.forWrapper, inputs, outputs, numSamples);
            return;
        }
    }
    // Only the host's buffers: not counted, so that a waiting suspend is not kept waiting.
    for (int c = 0; c < effect->numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::fill (outputs[c], outputs[c] + std::max (0, numSamples), Sample {});
}

void processReplacing (AEffect* effect, float** inputs, float** outputs, int numSamples)
{
    processInOrder (effect, inputs, outputs, numSamples, instanceOf (effect).processReplacing);
}

void processDoubleReplacing (AEffect* effect, double** inputs, double** outputs, int numSamples)
{
    processInOrder (effect, inputs, outputs, numSamples, instanceOf (effect).processDoubleReplacing);
}

void setParameter (AEffect* effect, int index, float value)
{
    auto& i = instanceOf (effect);
    i.setParameter (&i.forWrapper, index, value);
}

float getParameter (AEffect* effect, int index)
{
    auto& i = instanceOf (effect);
    return i.getParameter (&i.forWrapper, index);
}

t_fstPtrInt dispatcher (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* const ptr, float opt)
{
    auto* i = &instanceOf (effect);
    switch (opcode)
    {
        case effProcessEvents:
        {
            // The events of the next block: nowhere while held or suspended (the wrapper would
            // send them back as the block's output).
            const AudioCall call (*i);
            if (call.held() || (i->suspended.load() && ! i->firstBlockPending.load()))
                return 1;
            return i->dispatcher (&i->forWrapper, opcode, index, value, ptr, opt);
        }
        case effMainsChanged:
        {
            // As the state calls are ordered: nothing on the message thread (timers, views, a
            // restore) sees a suspend or a preparation half done.
            const CtvrJMessageThreadScope orderedWithTheStateCalls;
            const Hold hold (*i);
            const auto result = i->dispatcher (&i->forWrapper, opcode, index, value, ptr, opt);
            if (value != 0)
                i->firstBlockPending = true;
            i->suspended = value == 0;
            return result;
        }
        case effClose:
        {
            // The wrapper deletes itself here; the instance goes with it.
            const auto result = i->dispatcher (&i->forWrapper, opcode, index, value, ptr, opt);
            delete i;
            return result;
        }
        default:
            return i->dispatcher (&i->forWrapper, opcode, index, value, ptr, opt);
    }
}
} // namespace

AEffect* CtvrJOrderedEffect::wrap (AEffect* effect)
{
    if (effect == nullptr)
        return nullptr;

    auto* i = new Instance();
    i->forWrapper = *effect;
    i->dispatcher = effect->dispatcher;
    i->processReplacing = effect->processReplacing;
    i->processDoubleReplacing = effect->processDoubleReplacing;
    i->setParameter = effect->setParameter;
    i->getParameter = effect->getParameter;

    effect->object = i;
    effect->dispatcher = &dispatcher;
    effect->processReplacing = &processReplacing;
    effect->processDoubleReplacing = &processDoubleReplacing;
    effect->setParameter = &setParameter;
    effect->getParameter = &getParameter;
    return effect;
}

// The library's entry points: the format's, and the legacy "main" some hosts still look for.
extern "C" AEffect* cantorelFormatWrapperMain (audioMasterCallback audioMaster);

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster);
extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    return CtvrJOrderedEffect::wrap (cantorelFormatWrapperMain (audioMaster));
}

extern "C" __attribute__ ((visibility ("default"))) AEffect* cantorelLegacyMain (audioMasterCallback audioMaster) asm ("main");
extern "C" __attribute__ ((visibility ("default"))) AEffect* cantorelLegacyMain (audioMasterCallback audioMaster)
{
    return VSTPluginMain (audioMaster);
}
