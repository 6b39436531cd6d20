/*
 * A MIDI node that copies its name, keeps the world, buffer and settings it is given, counts live
 * nodes and reports construction, Initialize and destruction to RtasStandIn::record.
 */
#include "platform/rtas/CEffectMIDIOtherBufferedNode.h"

#include "platform/rtas/RtasStandIn.h"

#include <atomic>

namespace
{
std::atomic<std::int32_t> live { 0 };
}

CEffectMIDIOtherBufferedNode::CEffectMIDIOtherBufferedNode (CMIDIWorld* midiWorld, std::int32_t size, std::int32_t kind,
                                                            const char* nodeName, CMIDIPacket* buffer)
    : world (midiWorld), bufferSize (size), nodeKind (kind), receiveBuffer (buffer)
{
    // Stops at maxNameLength characters or the first zero, whichever comes first; a null name
    // leaves the name empty.
    if (nodeName != nullptr)
        for (std::int32_t i = 0; i < maxNameLength && nodeName[i] != 0; ++i)
            name += nodeName[i];
    ++live;
    RtasStandIn::record ("CEffectMIDIOtherBufferedNode(" + std::to_string (size) + ", " + std::to_string (kind) + ", "
                         + name + ")");
}

CEffectMIDIOtherBufferedNode::~CEffectMIDIOtherBufferedNode()
{
    --live;
    RtasStandIn::record ("~CEffectMIDIOtherBufferedNode(" + name + ")");
}

// Accepts any mask and always returns 0; JucePlugInProcess passes every channel (0xffff) and true.
std::int32_t CEffectMIDIOtherBufferedNode::Initialize (std::uint16_t mask, bool enable)
{
    RtasStandIn::record ("Initialize(" + std::to_string (mask) + ", " + (enable ? "true" : "false") + ")");
    initialized = true;
    channelMask = mask;
    enabled = enable;
    return 0;
}

std::int32_t CEffectMIDIOtherBufferedNode::LiveInstances()
{
    return live.load();
}
