#include "controllablelib/toolbox/StateBlock.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace tvrControllableToolbox
{

namespace
{
void writeLittleEndian (juce::uint32 value, juce::uint8* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (value >> (8 * i));
}

bool isSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
           || c == '.';
}

// Walks a text the way the framework's parser reads it, without building anything, to find how
// deep the parser would recurse. It follows the parser token by token wherever the parser
// succeeds; wherever the parser would fail (so the block would be refused anyway), or could be
// led somewhere this walk does not follow (document types, entities the writer never writes,
// names outside ASCII), the text is refused here.
struct NestingWalk
{
    const char* p;
    const char* const end;

    bool startsWith (const char* s) const
    {
        const size_t n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool skipPast (const char* s)
    {
        const size_t n = std::strlen (s);
        for (const char* q = p; (size_t) (end - q) >= n; ++q)
        {
            if (std::memcmp (q, s, n) == 0)
            {
                p = q + n;
                return true;
            }
        }
        p = end;
        return false;
    }

    // Whitespace, comments and processing instructions, which the parser skips between tokens.
    bool skipSpace()
    {
        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;
            if (startsWith ("<!--"))
            {
                p += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                p += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    // At '&': one of the entities the framework's writer uses.
    bool skipEntity()
    {
        ++p;
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (name))
            {
                p += std::strlen (name);
                return true;
            }
        }
        if (p == end || *p != '#')
            return false;
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        int digits = 0;
        for (; p < end && *p != ';'; ++p)
        {
            const bool digit = hex ? std::isxdigit ((unsigned char) *p) != 0 : (*p >= '0' && *p <= '9');
            if (! digit || ++digits > (hex ? 8 : 12))
                return false;
        }
        if (p == end || digits == 0)
            return false;
        ++p;
        return true;
    }

    bool skipName()
    {
        if (p == end || ! isNameChar (*p))
            return false;
        while (p < end && isNameChar (*p))
            ++p;
        return true;
    }

    enum class Tag { refused, empty, opened };

    // At '<' of an element: its name and attributes up to "/>" or ">".
    Tag readTag()
    {
        ++p;
        if (p < end && ! isNameChar (*p) && ! skipSpace())
            return Tag::refused;
        if (! skipName())
            return Tag::refused;

        for (;;)
        {
            if (! skipSpace() || p == end)
                return Tag::refused;
            if (startsWith ("/>"))
            {
                p += 2;
                return Tag::empty;
            }
            if (*p == '>')
            {
                ++p;
                return Tag::opened;
            }
            if (! skipName() || ! skipSpace() || p == end || *p != '=')
                return Tag::refused;
            ++p;
            if (! skipSpace() || p == end || (*p != '"' && *p != '\''))
                return Tag::refused;
            const char quote = *p++;
            while (p < end && *p != quote)
            {
                if (*p != '&')
                    ++p;
                else if (! skipEntity())
                    return Tag::refused;
            }
            if (p == end)
                return Tag::refused;
            ++p;
        }
    }

    // True when the parser may have the text: it nests no deeper than maxDepth.
    bool check (int maxDepth)
    {
        if (! skipSpace() || startsWith ("<!DOCTYPE") || p == end || *p != '<')
            return false;

        int depth = 0;
        for (;;)
        {
            // At the '<' of an element.
            const auto tag = readTag();
            if (tag == Tag::refused)
                return false;
            if (tag == Tag::opened && ++depth > maxDepth)
                return false;
            if (depth == 0)
                return true; // the parser reads the root element and nothing after it

            // Content until the next element, or the close tags before it.
            for (;;)
            {
                if (! skipSpace() || p == end)
                    return false;
                if (*p != '<')
                {
                    while (p < end && *p != '<')
                    {
                        if (*p != '&')
                            ++p;
                        else if (! skipEntity())
                            return false;
                    }
                    continue;
                }
                if (startsWith ("</"))
                {
                    // The parser takes everything up to the next '>' as the close tag; without
                    // one, every open element ends here.
                    if (! skipPast (">") || --depth == 0)
                        return true;
                    continue;
                }
                if (startsWith ("<![CDATA["))
                {
                    p += 9;
                    if (! skipPast ("]]>"))
                        return false;
                    continue;
                }
                break; // a child element
            }
        }
    }
};
} // namespace

juce::String StateBlock::toText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void StateBlock::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    const auto text = toText (element);
    const auto* utf8 = text.toRawUTF8();
    const size_t textBytes = std::strlen (utf8);

    destination.setSize (headerSize + textBytes + 1, false);
    auto* bytes = static_cast<juce::uint8*> (destination.getData());
    writeLittleEndian (magic, bytes);
    writeLittleEndian ((juce::uint32) (textBytes + 1), bytes + 4);
    std::memcpy (bytes + headerSize, utf8, textBytes);
    bytes[headerSize + textBytes] = 0;
}

std::unique_ptr<juce::XmlElement> StateBlock::read (const void* data, size_t size)
{
    if (data == nullptr || size <= headerSize)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    // The text ends at the stated length, at the first zero byte or at the end of the data,
    // whichever comes first.
    const size_t stated = juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto* text = reinterpret_cast<const char*> (bytes + headerSize);
    size_t length = juce::jmin (stated, size - headerSize);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);
    return parseText (text, length);
}

std::unique_ptr<juce::XmlElement> StateBlock::parseText (const char* text, size_t length)
{
    // The framework's parser can also loop for ever on text that is not UTF-8.
    if (text == nullptr || length == 0 || length > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return nullptr;

    NestingWalk walk { text, text + length };
    if (! walk.check (maxDepth))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

} // namespace tvrControllableToolbox
