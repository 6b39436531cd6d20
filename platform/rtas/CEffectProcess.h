// The effect part of a process: its auxiliary output stems with the running total of their
// channels, and which control is the master bypass.
#pragma once

#include "platform/rtas/CAOSInfo.h"
#include "platform/rtas/CProcess.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEffectProcess : public virtual CProcess
{
public:
    CEffectProcess();
    ~CEffectProcess() override;

    // Takes ownership of the record, appends it and adds its channels to the total. No record
    // (or the stand-in's refused add) raises RtasLibraryError; the record then stays the caller's.
    void AddAuxOutputStem (CAOSInfo* stem);
    std::int32_t GetAuxOutputStemsChannelTotal() const;
    std::int32_t GetNumAuxOutputStems() const { return (std::int32_t) stems.size(); }
    // From 0 in the order announced; null past the end.
    const CAOSInfo* GetAuxOutputStem (std::int32_t index) const;

    // 0 when the number is one of the process's controls, -1 otherwise (and nothing is defined).
    std::int32_t DefineMasterBypassControlIndex (std::int32_t controlNumber);
    // 0 until one is defined.
    std::int32_t GetMasterBypassControlIndex() const { return masterBypassControl; }

private:
    std::vector<std::unique_ptr<CAOSInfo>> stems;
    std::int32_t stemChannelTotal = 0;
    std::int32_t stemAdds = 0;
    std::int32_t masterBypassControl = 0;
};
