/*
 * Writes and reads a parameter state as one command line. writeParameter and appendEntry add
 * "--name=value" entries to the text buffer, and only list parameters are written as bare extra
 * values. readFromString splits the line into entries, applies each named entry through
 * findParameter and setValueFromText, and appends bare tokens to the list opened last.
 */
#include "controllablelib/toolbox/CommandLineStateSerializer.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

namespace
{
// Splits at blanks; a double quote anywhere in a token opens a part that runs to the next
// double quote (or the end) and may hold blanks. The quotes themselves are dropped.
juce::StringArray splitEntries (const juce::String& line)
{
    juce::StringArray tokens;
    juce::String token;
    bool inToken = false, quoted = false;
    for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
        {
            // A pair of quotes also marks a token as present, so "" on its own gives an empty
            // token; --a="x y" gives the single token --a=x y.
            quoted = ! quoted;
            inToken = true;
        }
        else if (c == ' ' && ! quoted)
        {
            if (inToken)
                tokens.add (token);
            token.clear();
            inToken = false;
        }
        else
        {
            token += juce::String::charToString (c);
            inToken = true;
        }
    }
    if (inToken)
        tokens.add (token);
    return tokens;
}
} // namespace

int CommandLineStateSerializer::writeToFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    writeAll();
    // The text goes to a temporary file next to the target, which replaces the target only after
    // every write and the flush have succeeded.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);
        if (! stream.openedOk())
            return 1;
        if (! stream.writeText (text, false, false, nullptr))
            return 1;
        stream.flush();
        if (stream.getStatus().failed())
            return 1;
    }
    return temporary.overwriteTargetFileWithTemporary() ? 0 : 1;
}

int CommandLineStateSerializer::readFromFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    return readFromString (file.loadFileAsString());
}

juce::String CommandLineStateSerializer::writeToString()
{
    const juce::ScopedLock sl (lock);
    writeAll();
    return text;
}

void CommandLineStateSerializer::clearOutput()
{
    text.clear();
}

void CommandLineStateSerializer::beginControllable (tvrControllableAPI::Controllable&, const juce::String&) {}

void CommandLineStateSerializer::writeParameter (tvrControllableAPI::ParameterDef& parameter, const juce::String& fullName)
{
    if (parameter.getType()->isList())
    {
        const auto& items = parameter.getValueList()->getItems();
        // The first item carries the name and the others follow as bare values: the items 1 and 2
        // of f.x give "--f.x=1 2 ".
        for (int i = 0; i < items.size(); ++i)
            appendEntry (fullName, valueToText (*items.getObjectPointerUnchecked (i)), i > 0);
        return;
    }

    auto* value = parameter.getValue();
    if (value->isUndefined())
        return;
    const auto valueText = valueToText (*value);
    // The value and the default are compared as text, so a value that formats the same as its
    // default is left out.
    if (valueText != valueToText (*parameter.getDefaultValue()))
        appendEntry (fullName, valueText, false);
}

void CommandLineStateSerializer::appendEntry (const juce::String& name, const juce::String& valueText, bool valueOnly)
{
    if (! valueOnly)
        text << "--" << name << "=";
    // A value holding a blank, a backslash or a dollar sign is quoted so that it stays a single
    // token when the line is split again.
    if (valueText.containsAnyOf (" \\$"))
        text << "\"" << valueText << "\"";
    else
        text << valueText;
    text << " ";
}

int CommandLineStateSerializer::readFromString (const juce::String& line)
{
    // The list parameter whose bare values follow its first entry, if any.
    tvrControllableAPI::ParameterDef::Ptr list;
    for (const auto& token : splitEntries (line))
    {
        if (! token.startsWith ("--"))
        {
            // A bare token with no list open, as after a scalar entry, is dropped.
            if (list != nullptr)
                list->getValueList()->appendText (token);
            continue;
        }

        // Every named entry closes the list that was open before it.
        list = nullptr;
        const auto entry = token.substring (2);
        const int equals = entry.indexOfChar ('=');
        const auto name = equals < 0 ? entry : entry.substring (0, equals);
        // An entry without "=" reads as an empty value text.
        const auto valueText = equals < 0 ? juce::String() : entry.substring (equals + 1);
        auto parameter = findParameter (name);
        if (parameter == nullptr)
            continue;
        if (parameter->getType()->isList())
        {
            // The list is emptied before its first item is added, so the line replaces the list
            // instead of extending it.
            parameter->getValueList()->clear();
            parameter->getValueList()->appendText (valueText);
            list = parameter;
        }
        setValueFromText (*parameter->getValue(), valueText);
    }
    return 0;
}

} // namespace tvrControllableToolbox
