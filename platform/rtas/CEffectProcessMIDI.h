// The MIDI part of an effect process: its MIDI world and the log-in to the host's MIDI system.
#pragma once

#include "platform/rtas/CEffectProcess.h"
#include "platform/rtas/CMIDIWorld.h"

#include <cstdint>

class CEffectProcessMIDI : public virtual CEffectProcess
{
public:
    CEffectProcessMIDI();
    ~CEffectProcessMIDI() override;

    // 0 means success; the stand-in answers what its knobs say.
    std::int32_t LogInMIDI();

    CMIDIWorld& GetMIDIWorld() { return midiWorld; }

protected:
    CMIDIWorld midiWorld;
};
