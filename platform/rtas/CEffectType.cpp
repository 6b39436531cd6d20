/*
 * Reports an effect type's name as length-prefixed bytes.
 */
#include "platform/rtas/CEffectType.h"

#include "platform/rtas/RtasStandIn.h"

#include <algorithm>
#include <cstring>

CEffectType::CEffectType (const std::string& typeName, std::int32_t input, std::int32_t output)
    : CProcessType (input, output), name (typeName)
{
}

void CEffectType::GetProcessTypeName (std::int32_t maxLength, unsigned char* destination) const
{
    RtasStandIn::record ("GetProcessTypeName(" + std::to_string (maxLength) + ")");
    // Clamped to 0..255 because the length must fit one byte; a limit of 63 with a 100-character
    // name writes 63, then 63 characters.
    const auto limit = (std::size_t) std::clamp<std::int32_t> (maxLength, 0, 255);
    const auto length = std::min (name.size(), limit);
    destination[0] = (unsigned char) length;
    if (length > 0)
        std::memcpy (destination + 1, name.data(), length);
}
