/*
 * Builds a process that is stereo in and out. RtasStandIn::knobs() decides whether its type is an
 * effect type or a plain type, and the channel counts come from that type's stem formats. The
 * process owns every control added to it. Each getter and each add is written to the call log, and
 * an add can be made to fail at a chosen attempt.
 */
#include "platform/rtas/CProcess.h"

#include "platform/rtas/CAOSInfo.h"
#include "platform/rtas/CEffectType.h"
#include "platform/rtas/RtasLibraryError.h"
#include "platform/rtas/RtasStandIn.h"

CProcess::CProcess()
{
    const auto& knobs = RtasStandIn::knobs();
    // The knobs are read once, here. Changing them later affects only processes built afterwards.
    if (knobs.processTypeIsEffectType)
        processType = std::make_unique<CEffectType> (knobs.processTypeName, CAOSInfo::stemFormatStereo, CAOSInfo::stemFormatStereo);
    else
        processType = std::make_unique<CProcessType> (CAOSInfo::stemFormatStereo, CAOSInfo::stemFormatStereo);
    numMainInputs = (std::int16_t) CAOSInfo::ChannelsOfStemFormat (processType->GetInputStemFormat());
    numMainOutputs = (std::int16_t) CAOSInfo::ChannelsOfStemFormat (processType->GetOutputStemFormat());
}

CProcess::~CProcess() = default;

CProcessType* CProcess::GetProcessType() const
{
    RtasStandIn::record ("GetProcessType");
    return processType.get();
}

std::int16_t CProcess::GetNumMainInputChannels() const
{
    RtasStandIn::record ("GetNumMainInputChannels");
    return numMainInputs;
}

std::int16_t CProcess::GetNumMainOutputChannels() const
{
    RtasStandIn::record ("GetNumMainOutputChannels");
    return numMainOutputs;
}

std::int32_t CProcess::AddControl (CPluginControl* control)
{
    // Every attempt is counted before the check, refused ones included. With failAtControl 2, the
    // first add gets number 1, the second throws, and the third gets number 2.
    const auto add = ++controlAdds;
    if (control == nullptr || add == RtasStandIn::knobs().failAtControl)
    {
        RtasStandIn::record ("AddControl refused");
        throw RtasLibraryError (control == nullptr ? "no control to add" : "control refused");
    }
    // Until the list holds it, the control is the caller's: a failed append leaves it there.
    controls.emplace_back (control);
    // Numbers start at 1 and equal the list size after the append. Controls are never removed, so
    // a number keeps naming the same control.
    const auto number = (std::int32_t) controls.size();
    RtasStandIn::record ("AddControl(" + std::to_string (number) + ")");
    // The hook runs once the process already owns the control. If the hook throws, the control
    // stays in the list.
    if (const auto& hook = RtasStandIn::knobs().afterControlAdded)
        hook (number);
    return number;
}

CPluginControl* CProcess::GetControl (std::int32_t number) const
{
    // Accepts 1 through GetNumControls(). Zero, negative and too-large numbers give null.
    if (number < 1 || number > GetNumControls())
        return nullptr;
    return controls[(std::size_t) number - 1].get();
}
