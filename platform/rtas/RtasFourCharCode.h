// Four-character codes of the RTAS plug-in library, built from their text: a multi-character
// literal is implementation-defined and warns.
#pragma once

#include <cstdint>
#include <string>

using RtasFourCharCode = std::uint32_t;

constexpr RtasFourCharCode rtasFourCharCode (const char (&code)[5])
{
    return (RtasFourCharCode) (unsigned char) code[0] << 24 | (RtasFourCharCode) (unsigned char) code[1] << 16
         | (RtasFourCharCode) (unsigned char) code[2] << 8 | (RtasFourCharCode) (unsigned char) code[3];
}

inline std::string rtasFourCharCodeText (RtasFourCharCode code)
{
    return { (char) (code >> 24 & 0xff), (char) (code >> 16 & 0xff), (char) (code >> 8 & 0xff), (char) (code & 0xff) };
}
