/*
 * Builds an on/off control. Null names become empty text, and each null state text becomes the
 * library default. The finished control is then recorded in the RtasStandIn call log.
 */
#include "platform/rtas/CPluginControl_OnOff.h"

#include "platform/rtas/RtasStandIn.h"

const char* const CPluginControl_OnOff::defaultOnText = "on";
const char* const CPluginControl_OnOff::defaultOffText = "off";

CPluginControl_OnOff::CPluginControl_OnOff (RtasFourCharCode controlId, const char* controlNames, bool isDefaultOn,
                                            bool isAutomatable, const char* ownOnText, const char* ownOffText)
    : id (controlId), names (controlNames != nullptr ? controlNames : ""), defaultOn (isDefaultOn),
      automatable (isAutomatable), ownTexts (ownOnText != nullptr || ownOffText != nullptr),
      onText (ownOnText != nullptr ? ownOnText : defaultOnText), offText (ownOffText != nullptr ? ownOffText : defaultOffText)
{
    // ownTexts is true when either text was given. So passing only an on text logs "own texts",
    // even though the off text falls back to "off".
    RtasStandIn::record ("CPluginControl_OnOff(" + rtasFourCharCodeText (id) + ", " + names + ", "
                         + (defaultOn ? "on" : "off") + ", " + (automatable ? "automatable" : "fixed") + ", "
                         + (ownTexts ? "own texts" : "library texts") + ")");
}
