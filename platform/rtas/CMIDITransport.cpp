/*
 * Keeps an atomic count of live transports and reports construction and destruction to
 * RtasStandIn::record, so a replaced transport shows as freed.
 */
#include "platform/rtas/CMIDITransport.h"

#include "platform/rtas/RtasStandIn.h"

#include <atomic>

namespace
{
std::atomic<std::int32_t> live { 0 };
}

CMIDITransport::CMIDITransport (CMIDIWorld& midiWorld) : world (midiWorld)
{
    ++live;
    RtasStandIn::record ("CMIDITransport");
}

CMIDITransport::~CMIDITransport()
{
    --live;
    RtasStandIn::record ("~CMIDITransport");
}

std::int32_t CMIDITransport::LiveInstances()
{
    return live.load();
}
