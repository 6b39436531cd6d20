#include "controllablelib/toolbox/StateBlock.h"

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
    if (length == 0 || length > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

} // namespace tvrControllableToolbox
