// A process type for an effect: a process type with a name, which it reports as length-prefixed
// text (a length byte, then that many characters, no terminator).
#pragma once

#include "platform/rtas/CProcessType.h"

#include <string>

class CEffectType : public CProcessType
{
public:
    CEffectType (const std::string& name, std::int32_t inputStemFormat, std::int32_t outputStemFormat);

    // Writes the length byte and at most maxLength (and never more than 255) characters; the
    // buffer needs room for maxLength + 1 bytes. A negative limit writes an empty name.
    void GetProcessTypeName (std::int32_t maxLength, unsigned char* name) const;

private:
    const std::string name;
};
