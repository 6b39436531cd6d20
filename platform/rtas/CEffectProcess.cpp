/*
 * Holds the stem records in announcement order with a running channel total, and checks the bypass
 * number against the process's controls.
 */
#include "platform/rtas/CEffectProcess.h"

#include "platform/rtas/RtasLibraryError.h"
#include "platform/rtas/RtasStandIn.h"

#include <string>

CEffectProcess::CEffectProcess() = default;

CEffectProcess::~CEffectProcess() = default;

void CEffectProcess::AddAuxOutputStem (CAOSInfo* stem)
{
    // The counter rises on every call, refused or not, so failAtStem picks the nth attempt; 2
    // refuses the second stem announced.
    const auto add = ++stemAdds;
    if (stem == nullptr || add == RtasStandIn::knobs().failAtStem)
    {
        RtasStandIn::record ("AddAuxOutputStem refused");
        // Thrown before the list takes the pointer, so the caller still owns the record and must
        // free it.
        throw RtasLibraryError (stem == nullptr ? "no stem record to add" : "stem record refused");
    }
    // Until the list holds it, the record is the caller's: a failed append leaves it there.
    stems.emplace_back (stem);
    stemChannelTotal += stem->GetNumChannels();
    RtasStandIn::record (std::string ("AddAuxOutputStem(") + stem->GetName() + ")");
}

std::int32_t CEffectProcess::GetAuxOutputStemsChannelTotal() const
{
    RtasStandIn::record ("GetAuxOutputStemsChannelTotal");
    return stemChannelTotal;
}

const CAOSInfo* CEffectProcess::GetAuxOutputStem (std::int32_t index) const
{
    if (index < 0 || index >= GetNumAuxOutputStems())
        return nullptr;
    return stems[(std::size_t) index].get();
}

std::int32_t CEffectProcess::DefineMasterBypassControlIndex (std::int32_t controlNumber)
{
    RtasStandIn::record ("DefineMasterBypassControlIndex(" + std::to_string (controlNumber) + ")");
    // An unknown number leaves any earlier bypass index in place.
    if (GetControl (controlNumber) == nullptr)
        return -1;
    masterBypassControl = controlNumber;
    return 0;
}
