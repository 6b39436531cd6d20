// A buffered MIDI input node of the RTAS plug-in library: it joins the process's MIDI world
// under a name and delivers incoming events into the process's receive buffer.
#pragma once

#include "platform/rtas/CMIDIPacket.h"
#include "platform/rtas/CMIDIWorld.h"

#include <cstdint>
#include <string>

class CEffectMIDIOtherBufferedNode
{
public:
    static constexpr std::int32_t maxNameLength = 255;

    // The node keeps its own copy of the name (at most maxNameLength characters; null is empty).
    CEffectMIDIOtherBufferedNode (CMIDIWorld* world, std::int32_t bufferSize, std::int32_t nodeKind, const char* name,
                                  CMIDIPacket* receiveBuffer);
    ~CEffectMIDIOtherBufferedNode();

    CEffectMIDIOtherBufferedNode (const CEffectMIDIOtherBufferedNode&) = delete;
    CEffectMIDIOtherBufferedNode& operator= (const CEffectMIDIOtherBufferedNode&) = delete;

    // Returns 0; the stand-in only keeps what it was given.
    std::int32_t Initialize (std::uint16_t channelMask, bool enable);

    CMIDIWorld* GetMIDIWorld() const { return world; }
    std::int32_t GetBufferSize() const { return bufferSize; }
    std::int32_t GetNodeKind() const { return nodeKind; }
    const std::string& GetName() const { return name; }
    CMIDIPacket* GetReceiveBuffer() const { return receiveBuffer; }
    bool IsInitialized() const { return initialized; }
    std::uint16_t GetChannelMask() const { return channelMask; }
    bool IsEnabled() const { return enabled; }

    static std::int32_t LiveInstances();

private:
    CMIDIWorld* const world;
    const std::int32_t bufferSize;
    const std::int32_t nodeKind;
    std::string name;
    CMIDIPacket* const receiveBuffer;
    bool initialized = false;
    std::uint16_t channelMask = 0;
    bool enabled = false;
};
