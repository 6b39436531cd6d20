// The routine of the RTAS platform's host extension library (DigiExt.dll) that the effect
// set-up imports by its ordinal, 7187: it turns a length-prefixed name (a length byte, then the
// characters) into NUL-terminated text. Source and destination may be the same buffer; the
// destination needs room for the length plus one bytes.
#pragma once

namespace DigiExt
{
constexpr int pascalToCStringOrdinal = 7187;

void pascalToCString (const unsigned char* lengthPrefixed, char* text);
} // namespace DigiExt
