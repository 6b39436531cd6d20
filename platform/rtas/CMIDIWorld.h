// The MIDI world of an effect process: where the RTAS plug-in library connects the process's
// MIDI nodes and transport. The stand-in needs nothing of it but its identity.
#pragma once

class CMIDIWorld
{
public:
    CMIDIWorld() = default;

    CMIDIWorld (const CMIDIWorld&) = delete;
    CMIDIWorld& operator= (const CMIDIWorld&) = delete;
};
