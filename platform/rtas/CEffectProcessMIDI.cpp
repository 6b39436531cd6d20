/*
 * The MIDI log-in's result comes from the knob midiLogInResult; a non-zero one makes
 * JucePlugInProcess skip its MIDI node.
 */
#include "platform/rtas/CEffectProcessMIDI.h"

#include "platform/rtas/RtasStandIn.h"

CEffectProcessMIDI::CEffectProcessMIDI() = default;

CEffectProcessMIDI::~CEffectProcessMIDI() = default;

std::int32_t CEffectProcessMIDI::LogInMIDI()
{
    RtasStandIn::record ("LogInMIDI");
    return RtasStandIn::knobs().midiLogInResult;
}
