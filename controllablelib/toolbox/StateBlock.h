// The binary block that carries an XML document in the host's saved project: the
// little-endian magic 0x21324356, the little-endian 32-bit byte count of the UTF-8 text plus
// one, the text on one line without an XML declaration, and one zero byte.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tvrControllableToolbox
{

struct StateBlock
{
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr size_t headerSize = 8;
    // The framework's parser recurses once per level of nesting; no state of ours nests
    // anywhere near this deep.
    static constexpr int maxDepth = 64;

    // The text that goes into the block.
    static juce::String toText (const juce::XmlElement& element);

    // Replaces the block's content.
    static void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

    // Null for anything that is not such a block or does not parse. Accepts a length with or
    // without the zero byte counted, and never reads past `size` bytes. A text that nests
    // deeper than maxDepth, declares a document type or holds an entity the framework's
    // writer never writes is refused before a tree is built.
    static std::unique_ptr<juce::XmlElement> read (const void* data, size_t size);

    // The same checks and parse for a document's UTF-8 text on its own (a settings file): null for
    // text that is empty, not UTF-8, nested deeper than maxDepth, declaring a document type,
    // holding such an entity, or not parsing.
    static std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t length);
};

} // namespace tvrControllableToolbox
