// The MIDI transport object of the RTAS plug-in library: it holds only a reference to the MIDI
// world of the process it serves.
#pragma once

#include "platform/rtas/CMIDIWorld.h"

#include <cstdint>

class CMIDITransport
{
public:
    explicit CMIDITransport (CMIDIWorld& world);
    ~CMIDITransport();

    CMIDITransport (const CMIDITransport&) = delete;
    CMIDITransport& operator= (const CMIDITransport&) = delete;

    CMIDIWorld& GetMIDIWorld() const { return world; }

    static std::int32_t LiveInstances();

private:
    CMIDIWorld& world;
};
