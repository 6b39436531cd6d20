/*
 * Keeps state as an XML tree guarded by a lock. Writes rebuild the tree through writeAll and then
 * copy or save it, while reads replace the tree and apply it to the live parameters.
 * beginControllable opens one element per controllable with an optional prefix, and writeParameter
 * adds one child per parameter holding its list entries and its value attribute. All text read
 * from a file or a string goes through the state block's parse checks. Applying the state holds
 * back change announcements from every controllable until all values are set.
 */
#include "controllablelib/toolbox/XmlStateSerializer.h"

#include "controllablelib/toolbox/StateBlock.h"

#include "controllablelib/lib/PostponedChangeScope.h"
#include "resources/StateXmlKeys.h"

namespace tvrControllableToolbox
{

// Starts with an empty root, so writes and copies have a document before any state is read.
XmlStateSerializer::XmlStateSerializer() : root (std::make_unique<juce::XmlElement> (stateKeyState)) {}

XmlStateSerializer::~XmlStateSerializer() = default;

namespace
{
// A declared UTF-8 document, lines wrapped at 60 characters.
juce::XmlElement::TextFormat documentFormat()
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return format;
}
} // namespace

juce::String XmlStateSerializer::documentText() const
{
    return root->toString (documentFormat());
}

// Returns 0 on success and 1 on failure, the same convention the reads use.
int XmlStateSerializer::writeToFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    // The tree is rebuilt right before saving, so the file holds the current parameters.
    writeAll();
    // Written through a temporary file, so the file is replaced whole or not at all.
    return root->writeTo (file, documentFormat()) ? 0 : 1;
}

int XmlStateSerializer::readFromFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    juce::MemoryBlock bytes;
    // An unreadable file leaves both the root and the parameters untouched.
    if (! file.loadFileAsData (bytes))
        return 1;
    // Through the state block's checks: the framework's parser alone can recurse or loop for
    // ever on a hostile file.
    return restoreParsed (StateBlock::parseText (static_cast<const char*> (bytes.getData()), bytes.getSize()));
}

juce::String XmlStateSerializer::writeToString()
{
    const juce::ScopedLock sl (lock);
    writeAll();
    return documentText();
}

int XmlStateSerializer::readFromString (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    // getNumBytesAsUTF8 excludes the terminating zero, so the length covers exactly the text.
    return restoreParsed (StateBlock::parseText (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void XmlStateSerializer::clearOutput()
{
    // current points into the root's children, which are deleted next; clearing it makes a
    // writeParameter without a fresh beginControllable drop its output.
    current = nullptr;
    root->deleteAllChildElements();
}

void XmlStateSerializer::beginControllable (tvrControllableAPI::Controllable&, const juce::String& prefix)
{
    current = root->createNewChildElement (stateKeyControllable);
    // An empty prefix writes no attribute, and on reading, a missing attribute also gives an empty
    // prefix, so both cases come back the same.
    if (prefix.isNotEmpty())
        current->setAttribute (stateKeyPrefix, prefix);
}

void XmlStateSerializer::writeParameter (tvrControllableAPI::ParameterDef& parameter, const juce::String&)
{
    // Parameters written before any beginControllable have no element to go into and are dropped.
    if (current == nullptr)
        return;
    auto* element = current->createNewChildElement (stateKeyParameter);
    element->setAttribute (stateKeyName, parameter.getName());
    // Each list item becomes its own child element in list order, and applyState reads them back
    // in that same order.
    for (auto* item : parameter.getValueList()->getItems())
        writeListItem (*element, *item);
    auto* value = parameter.getValue();
    // An undefined value writes no value attribute, and applyState then leaves that parameter's
    // value alone.
    if (! value->isUndefined())
        element->setAttribute (stateKeyValue, valueToText (*value));
}

void XmlStateSerializer::writeListItem (juce::XmlElement& parameterElement, tvrControllableAPI::ParameterValue& value)
{
    parameterElement.createNewChildElement (stateKeyListEntry)->addTextElement (valueToText (value));
}

std::unique_ptr<juce::XmlElement> XmlStateSerializer::createStateXml()
{
    const juce::ScopedLock sl (lock);
    writeAll();
    // A deep copy, so the caller may keep or change it without affecting the tree that later
    // writes rebuild.
    return std::make_unique<juce::XmlElement> (*root);
}

int XmlStateSerializer::restoreFromXml (const juce::XmlElement& element)
{
    // Also locked, so that a restore never replaces the root under a write on another thread.
    const juce::ScopedLock sl (lock);
    // current pointed into the old root, which the next line destroys.
    current = nullptr;
    root = std::make_unique<juce::XmlElement> (element);
    return applyState();
}

int XmlStateSerializer::restoreFromDocument (juce::XmlDocument& document)
{
    const juce::ScopedLock sl (lock);
    auto element = document.getDocumentElement();
    // A failed parse keeps the previous root, so later writes still have a document.
    if (element == nullptr)
        return 1;
    current = nullptr;
    root = std::move (element);
    return applyState();
}

int XmlStateSerializer::restoreParsed (std::unique_ptr<juce::XmlElement> element)
{
    // A refused or failed parse keeps the previous root, so later writes still have a document.
    if (element == nullptr)
        return 1;
    current = nullptr;
    root = std::move (element);
    return applyState();
}

int XmlStateSerializer::applyState()
{
    // A sentinel default that tells a missing value attribute apart from an empty one, which is a
    // real value to restore.
    const juce::String notFound ("~ATTRIBUTE_NOT_FOUND~");
    // Change announcements of every registered controllable are postponed until restoreAndAnnounce
    // at the end.
    tvrControllableLib::PostponedChangeScope scope;
    for (auto* controllable : controllables)
        scope.postponeControllable (*controllable);

    for (auto* controllableElement : root->getChildIterator())
    {
        auto prefix = controllableElement->getStringAttribute (stateKeyPrefix);
        // Example: prefix "osc1" and name "gain" look up "osc1.gain"; with no prefix, the name
        // alone is looked up.
        if (prefix.isNotEmpty())
            prefix << ".";

        for (auto* parameterElement : controllableElement->getChildIterator())
        {
            auto parameter = findParameter (prefix + parameterElement->getStringAttribute (stateKeyName));
            // Parameters named in the document that cannot be found are skipped.
            if (parameter == nullptr)
                continue;

            // A list that is empty now stays empty.
            auto* list = parameter->getValueList();
            if (list->size() > 0)
            {
                juce::StringArray restored, live;
                for (auto* item : parameterElement->getChildIterator())
                    restored.add (item->getAllSubText());
                for (auto* item : list->getItems())
                    live.add (valueToText (*item));
                // The list is rebuilt only when the texts differ in content or order, so a
                // matching list is neither cleared nor refilled.
                if (restored != live)
                {
                    list->clear();
                    for (const auto& text : restored)
                        list->appendText (text);
                }
            }

            const auto text = parameterElement->getStringAttribute (stateKeyValue, notFound);
            if (text == notFound)
                continue;
            auto* value = parameter->getValue();
            // A defined value that already reads as the stored text is left as it is, so it is not
            // set again.
            if (! value->isUndefined() && valueToText (*value) == text)
                continue;
            setValueFromText (*value, text);
        }
    }

    scope.restoreAndAnnounce();
    // Once a tree has been parsed this is always 0; parameters that cannot be found are skipped,
    // not reported.
    return 0;
}

} // namespace tvrControllableToolbox
