// One MIDI event as the RTAS plug-in library delivers it into a node's receive buffer.
#pragma once

#include <cstdint>

struct CMIDIPacket
{
    std::uint32_t timeStamp = 0;
    std::uint8_t length = 0;
    std::uint8_t data[3] = {};
};
