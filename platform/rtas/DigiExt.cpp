#include "platform/rtas/DigiExt.h"

#include "platform/rtas/RtasStandIn.h"

#include <cstring>

namespace DigiExt
{
void pascalToCString (const unsigned char* lengthPrefixed, char* text)
{
    RtasStandIn::record ("DigiExt#" + std::to_string (pascalToCStringOrdinal));
    const std::size_t length = lengthPrefixed[0];
    // The characters move down by one byte: overlapping when the buffer is converted in place.
    std::memmove (text, lengthPrefixed + 1, length);
    text[length] = 0;
}
} // namespace DigiExt
