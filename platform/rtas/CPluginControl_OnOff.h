// An on/off control of the RTAS plug-in library: a four-character identity, its names, its
// default, whether the host may automate it, and optionally texts of its own for the two
// states (the library's own texts otherwise).
#pragma once

#include "platform/rtas/CPluginControl.h"
#include "platform/rtas/RtasFourCharCode.h"

class CPluginControl_OnOff : public CPluginControl
{
public:
    // Null texts take the library's defaults.
    CPluginControl_OnOff (RtasFourCharCode id, const char* names, bool defaultOn, bool automatable,
                          const char* onText = nullptr, const char* offText = nullptr);

    std::string GetNames() const override { return names; }
    RtasFourCharCode GetID() const { return id; }
    bool GetDefaultOn() const { return defaultOn; }
    bool IsAutomatable() const { return automatable; }
    bool HasOwnTexts() const { return ownTexts; }
    const std::string& GetOnText() const { return onText; }
    const std::string& GetOffText() const { return offText; }

    static const char* const defaultOnText;
    static const char* const defaultOffText;

private:
    const RtasFourCharCode id;
    const std::string names;
    const bool defaultOn;
    const bool automatable;
    const bool ownTexts;
    const std::string onText;
    const std::string offText;
};
