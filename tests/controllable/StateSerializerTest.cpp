/*
 * Checks the two state serializers against VoiceSettings, a pair of controllables registered under
 * track prefixes. The XML serializer writes a fixed document and restores values by type. It
 * applies every value before announcing, resolves full dotted names and keeps its last good
 * document when input is refused, including deeply nested, badly encoded or entity-defining files.
 * The command-line serializer writes only values that differ from their defaults as --name=value
 * entries and reads its own output back, skipping unknown names and stray words.
 */
#include "RecordingListener.h"

#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/toolbox/CommandLineStateSerializer.h"
#include "controllablelib/toolbox/StateBlock.h"
#include "controllablelib/toolbox/XmlStateSerializer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tvrControllableLib;
using namespace tvrControllableToolbox;
using tvrControllableAPI::ParameterDef;

namespace
{
// Returns the parameter the controllable holds after adding, which is the one the tests then
// change and compare.
ParameterDef::Ptr addTo (BasicControllable& c, const tvrControllableAPI::ParameterType::Ptr& type, const juce::String& name,
                         bool isTransient = false)
{
    return c.addParameter (type->createParameter (name).get(), isTransient);
}

// Two controllables the way the wiring registers a voice's settings.
struct VoiceSettings
{
    // detail gets five parameters and volume gets two; gainDb is transient and label is undefined,
    // two cases the serializers must leave out of their output.
    VoiceSettings()
    {
        const auto& t = parameterTypeSingletons();
        tune = addTo (*detail, t.floatType, "tune");
        tune->getMinimum()->setDouble (-1.0);
        tune->getMaximum()->setDouble (1.0);
        tune->getValue()->setDouble (0.5);
        on = addTo (*detail, t.boolType, "on");
        on->getValue()->setBool (true);
        steps = addTo (*detail, t.intType, "steps");
        steps->getValue()->setInt (3);
        marks = addTo (*detail, t.floatListType, "marks");
        marks->getValueList()->appendDouble (1.0);
        marks->getValueList()->appendDouble (2.5);
        label = addTo (*detail, t.stringType, "label");
        label->getValue()->setUndefined();
        gainDb = addTo (*volume, t.floatType, "gainDb", true);
        gainDb->getValue()->setDouble (-6.0);
        pan = addTo (*volume, t.floatType, "pan");
        pan->getMinimum()->setDouble (-1.0);
        pan->getMaximum()->setDouble (1.0);
        pan->getValue()->setDouble (-0.25);
    }

    // Full names then read like track10.detail.tune, and the track number keeps several voices
    // apart on one serializer.
    void registerOn (ControllableStateSerializer& s, int track = 0)
    {
        s.addControllable (detail.get(), "track" + juce::String (track) + ".detail");
        s.addControllable (volume.get(), "track" + juce::String (track) + ".volume");
    }

    BasicControllable::Ptr detail { new BasicControllable() }, volume { new BasicControllable() };
    ParameterDef::Ptr tune, on, steps, marks, label, gainDb, pan;
};

// The exact text written for a fresh VoiceSettings: numbers with ten decimals, a bool as true,
// list items as v children beside the value attribute, and label with no value.
const char* const sampleState = "<state>"
                                "<c prefix=\"track0.detail\">"
                                "<p name=\"tune\" value=\"0.5000000000\"/>"
                                "<p name=\"on\" value=\"true\"/>"
                                "<p name=\"steps\" value=\"3\"/>"
                                "<p name=\"marks\" value=\"0.0000000000\"><v>1.0000000000</v><v>2.5000000000</v></p>"
                                "<p name=\"label\"/>"
                                "</c>"
                                "<c prefix=\"track0.volume\"><p name=\"pan\" value=\"-0.2500000000\"/></c>"
                                "</state>";
} // namespace

TEST (XmlStateSerializer, WritesTheSampleSetExactly)
{
    VoiceSettings voice;
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    voice.registerOn (*s);

    // Transient gainDb is absent; the undefined label has no "value".
    EXPECT_EQ (StateBlock::toText (*s->createStateXml()), juce::String (sampleState));

    // The document form: declared UTF-8, wrapped lines, same content.
    const auto document = s->writeToString();
    // writeToString adds the declaration and line wrapping, so the result is reparsed and compared
    // through the same StateBlock text form.
    EXPECT_TRUE (document.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    auto reparsed = juce::parseXML (document);
    ASSERT_NE (reparsed, nullptr);
    EXPECT_EQ (StateBlock::toText (*reparsed), juce::String (sampleState));

    // An empty prefix writes no attribute.
    XmlStateSerializer::Ptr bare (new XmlStateSerializer());
    bare->addControllable (voice.volume.get(), {});
    EXPECT_EQ (StateBlock::toText (*bare->createStateXml()), "<state><c><p name=\"pan\" value=\"-0.2500000000\"/></c></state>");
}

TEST (XmlStateSerializer, RestoringAnnouncesOnlyChangesOnceAfterAllAreApplied)
{
    VoiceSettings voice;
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    voice.registerOn (*s);
    RecordingListener tuneListener, panListener, onListener;
    voice.tune->addListener (&tuneListener, true);
    voice.pan->addListener (&panListener, true);
    voice.on->addListener (&onListener, true);

    // Reading back exactly what is held changes nothing, so none of the three listeners fires.
    EXPECT_EQ (s->readFromString (sampleState), 0);
    EXPECT_EQ (tuneListener.calls + panListener.calls + onListener.calls, 0);

    double panSeenByTune = 0.0;
    // The callback records pan's value at the moment tune is announced; seeing 0.125 shows pan was
    // already restored.
    tuneListener.onCall = [&] (auto) { panSeenByTune = voice.pan->getValue()->getDouble(); };
    juce::String changed (sampleState);
    // Only tune (0.5 to 0.75) and pan (-0.25 to 0.125) differ; on stays true, so its listener must
    // stay at 0.
    changed = changed.replace ("0.5000000000", "0.7500000000").replace ("-0.2500000000", "0.1250000000");
    EXPECT_EQ (s->readFromString (changed), 0);
    EXPECT_EQ (tuneListener.calls, 1);
    EXPECT_EQ (panListener.calls, 1);
    EXPECT_EQ (onListener.calls, 0);
    EXPECT_DOUBLE_EQ (panSeenByTune, 0.125); // announced after every value was in place
    EXPECT_DOUBLE_EQ (voice.tune->getValue()->getDouble(), 0.75);

    // Removed before the listeners go out of scope, since voice was declared first and outlives
    // them.
    voice.tune->removeListener (&tuneListener, true);
    voice.pan->removeListener (&panListener, true);
    voice.on->removeListener (&onListener, true);
}

// Each case restores one value into a fresh voice: a bool is true only for exactly "true", empty
// numbers become 0, empty text replaces "old", and numbers that are not finite leave tune at 0.5.
TEST (XmlStateSerializer, ValueTextsRestoreByType)
{
    struct Case
    {
        const char* parameter;
        const char* text;
        juce::String expected;
    };
    const Case cases[] = {
        { "on", "true", "true" },   { "on", "True", "false" }, { "on", "1", "false" },
        { "on", "yes", "false" },   { "on", "", "false" },     { "steps", "", "0" },
        { "steps", "7", "7" },      { "tune", "", "0" },       { "tune", "-0.125", "-0.125" },
        { "label", "", "" },        { "label", "a b", "a b" },
        // The framework reads these as numbers that are not finite: refused, the value stays.
        { "tune", "nan", "0.5" },   { "tune", "-nan", "0.5" }, { "tune", "inf", "0.5" },
        { "tune", "-inf", "0.5" },  { "tune", "1e999", "0.5" },
    };
    for (const auto& c : cases)
    {
        VoiceSettings voice;
        // label holds "old" so the empty-text case shows the empty string really was applied.
        voice.label->getValue()->setText ("old");
        XmlStateSerializer::Ptr s (new XmlStateSerializer());
        voice.registerOn (*s);
        auto xml = juce::String ("<state><c prefix=\"track0.detail\"><p name=\"") + c.parameter + "\" value=\"" + c.text
                   + "\"/></c></state>";
        ASSERT_EQ (s->readFromString (xml), 0);
        EXPECT_EQ (voice.detail->getParameter (c.parameter)->getValue()->getText(), c.expected)
            << c.parameter << " <- '" << c.text << "'";
    }
}

// A list in the file replaces the items of a list that already has some (two become three), but a
// list that starts empty takes nothing and stays at size 0.
TEST (XmlStateSerializer, ListsRestoreOnlyIntoNonEmptyLists)
{
    VoiceSettings voice;
    auto empty = addTo (*voice.detail, parameterTypeSingletons().floatListType, "empty");
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    voice.registerOn (*s);

    ASSERT_EQ (s->readFromString ("<state><c prefix=\"track0.detail\">"
                                  "<p name=\"marks\"><v>3</v><v>4</v><v>5.5</v></p>"
                                  "<p name=\"empty\"><v>9</v></p>"
                                  "</c></state>"),
               0);
    const auto& items = voice.marks->getValueList()->getItems();
    ASSERT_EQ (items.size(), 3);
    EXPECT_DOUBLE_EQ (items[2]->getDouble(), 5.5);
    EXPECT_EQ (empty->getValueList()->size(), 0);
}

// track1 must not match names under track10, a bare prefix names no parameter, and an unknown
// parameter is skipped without failing the read.
TEST (XmlStateSerializer, ResolvesFullNamesAndSkipsUnknownOnes)
{
    VoiceSettings one, ten;
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    one.registerOn (*s, 1);
    ten.registerOn (*s, 10);
    EXPECT_EQ (s->findParameter ("track10.detail.tune"), ten.tune);
    EXPECT_EQ (s->findParameter ("track1.detail.tune"), one.tune);
    EXPECT_EQ (s->findParameter ("track1.detail"), nullptr);

    ASSERT_EQ (s->readFromString ("<state><c prefix=\"track10.detail\"><p name=\"nothing\" value=\"1\"/>"
                                  "<p name=\"tune\" value=\"-0.5\"/></c></state>"),
               0);
    EXPECT_DOUBLE_EQ (ten.tune->getValue()->getDouble(), -0.5);
    // The voice on track 1 is untouched by the track10 entry.
    EXPECT_DOUBLE_EQ (one.tune->getValue()->getDouble(), 0.5);

    // A parameter whose name holds its controllable's prefix again is still found.
    BasicControllable::Ptr c (new BasicControllable());
    auto tricky = addTo (*c, parameterTypeSingletons().floatType, "voice.x");
    XmlStateSerializer::Ptr t (new XmlStateSerializer());
    t->addControllable (c.get(), "voice");
    EXPECT_EQ (t->findParameter ("voice.voice.x"), tricky);

    // An empty prefix takes the bare name.
    t->addControllable (one.volume.get(), {});
    EXPECT_EQ (t->findParameter ("pan"), one.pan);
}

TEST (XmlStateSerializer, RestoredRootKeepsItsAttributesAndBadTextChangesNothing)
{
    VoiceSettings voice;
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    voice.registerOn (*s);

    // A root restored from XML is kept as the serializer's document, so its version attribute
    // appears again in both written forms.
    juce::XmlElement restored ("state");
    restored.setAttribute ("version", 2);
    ASSERT_EQ (s->restoreFromXml (restored), 0);
    EXPECT_EQ (s->createStateXml()->getIntAttribute ("version"), 2);
    EXPECT_TRUE (s->writeToString().contains ("version=\"2\""));

    // An unterminated element, empty text and text that is not XML each return 1 and apply
    // nothing.
    for (const char* bad : { "<state><c", "", "not xml at all" })
    {
        EXPECT_EQ (s->readFromString (bad), 1) << bad;
        EXPECT_DOUBLE_EQ (voice.tune->getValue()->getDouble(), 0.5);
        // The previous document stays, so later writes go on working.
        auto written = s->createStateXml();
        EXPECT_EQ (written->getIntAttribute ("version"), 2);
        EXPECT_EQ (written->getNumChildElements(), 2);
    }
}

// A write and read-back restore tune from 0 to 0.5; a path inside a folder that does not exist
// makes both the write and the read return 1.
TEST (XmlStateSerializer, FilesRoundTripAndAFailedWriteIsReported)
{
    VoiceSettings voice;
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    voice.registerOn (*s);
    juce::TemporaryFile temp (".xml");
    ASSERT_EQ (s->writeToFile (temp.getFile()), 0);
    voice.tune->getValue()->setDouble (0.0);
    ASSERT_EQ (s->readFromFile (temp.getFile()), 0);
    EXPECT_DOUBLE_EQ (voice.tune->getValue()->getDouble(), 0.5);

    const auto unreachable = temp.getFile().getSiblingFile ("no-such-folder").getChildFile ("state.xml");
    EXPECT_EQ (s->writeToFile (unreachable), 1);
    EXPECT_EQ (s->readFromFile (unreachable), 1);
}

// Each damaged file returns 1 and leaves tune at the 0.25 set after the good file was written.
TEST (XmlStateSerializer, HostileFilesAreRefusedAndChangeNothing)
{
    VoiceSettings voice;
    XmlStateSerializer::Ptr s (new XmlStateSerializer());
    voice.registerOn (*s);
    juce::TemporaryFile temp (".xml");
    ASSERT_EQ (s->writeToFile (temp.getFile()), 0);
    juce::MemoryBlock good;
    ASSERT_TRUE (temp.getFile().loadFileAsData (good));
    const std::string text (static_cast<const char*> (good.getData()), good.getSize());
    // tune changes after the good file is written, so any read that applied values would move it
    // back to 0.5.
    voice.tune->getValue()->setDouble (0.25);

    std::string deep = "<state>";
    for (int i = 0; i < 20000; ++i)
        deep += "<c>";
    // Found by fuzzing: bytes that are not UTF-8 inside a saved file made the framework's parser
    // loop for ever, growing memory.
    std::string notUtf8 = text;
    // Puts the run one character into the prefix attribute's value.
    notUtf8.insert (notUtf8.find ("prefix=\"") + 9, std::string (100, '\xff'));
    // An internal DTD that defines an entity expanding to an element.
    const std::string doctype = "<!DOCTYPE state [<!ENTITY x \"<c/>\">]><state>&x;</state>";
    for (const auto& bad : { deep, notUtf8, doctype })
    {
        ASSERT_TRUE (temp.getFile().replaceWithData (bad.data(), bad.size()));
        EXPECT_EQ (s->readFromFile (temp.getFile()), 1);
        EXPECT_DOUBLE_EQ (voice.tune->getValue()->getDouble(), 0.25);
    }
    // A string is always text (the conversion replaced the stray bytes); the other two are
    // refused from a string as well.
    for (const auto& bad : { deep, doctype })
        EXPECT_EQ (s->readFromString (juce::String::fromUTF8 (bad.data(), (int) bad.size())), 1);
    EXPECT_DOUBLE_EQ (voice.tune->getValue()->getDouble(), 0.25);

    // Writing the good text back and reading it restores 0.5, so the failed reads left the
    // serializer usable.
    ASSERT_TRUE (temp.getFile().replaceWithData (text.data(), text.size()));
    ASSERT_EQ (s->readFromFile (temp.getFile()), 0);
    EXPECT_DOUBLE_EQ (voice.tune->getValue()->getDouble(), 0.5);
}

// Each entry is --fullname=value followed by a space; gainDb is transient and never written, a
// list is written as its items separated by spaces, and text holding a space is quoted.
TEST (CommandLineStateSerializer, WritesChangedValuesAsEntries)
{
    VoiceSettings voice;
    voice.steps->getValue()->setInt (0); // equal to its default: not written
    voice.label->getValue()->setText ("a b");
    CommandLineStateSerializer::Ptr s (new CommandLineStateSerializer());
    voice.registerOn (*s);

    EXPECT_EQ (s->writeToString(), "--track0.detail.tune=0.5000000000 --track0.detail.on=true "
                                   "--track0.detail.marks=1.0000000000 2.5000000000 "
                                   "--track0.detail.label=\"a b\" --track0.volume.pan=-0.2500000000 ");

    // An undefined text and an empty list are left out entirely.
    voice.label->getValue()->setUndefined();
    voice.marks->getValueList()->clear();
    EXPECT_FALSE (s->writeToString().contains ("label"));
    EXPECT_FALSE (s->writeToString().contains ("marks"));
}

// The line starts with an unknown name and ends with a stray word; both are skipped and the read
// still returns 0.
TEST (CommandLineStateSerializer, ReadsBackWhatItWrote)
{
    VoiceSettings written;
    // The backslash and dollar sign must survive quoting on the way out and back.
    written.label->getValue()->setText ("C:\\take $1");
    written.marks->getValueList()->appendDouble (-3.0);
    CommandLineStateSerializer::Ptr s (new CommandLineStateSerializer());
    written.registerOn (*s);
    const auto line = "--unknown.name=4 " + s->writeToString() + "stray ";

    VoiceSettings read;
    read.tune->getValue()->setDouble (0.0);
    read.on->getValue()->setBool (false);
    // read starts from different values so each restored one shows.
    read.marks->getValueList()->clear();
    CommandLineStateSerializer::Ptr r (new CommandLineStateSerializer());
    read.registerOn (*r);
    ASSERT_EQ (r->readFromString (line), 0);

    EXPECT_DOUBLE_EQ (read.tune->getValue()->getDouble(), 0.5);
    EXPECT_TRUE (read.on->getValue()->getBool());
    EXPECT_EQ (read.label->getValue()->getText(), "C:\\take $1");
    EXPECT_DOUBLE_EQ (read.pan->getValue()->getDouble(), -0.25);
    const auto& items = read.marks->getValueList()->getItems();
    ASSERT_EQ (items.size(), 3);
    EXPECT_DOUBLE_EQ (items[0]->getDouble(), 1.0);
    EXPECT_DOUBLE_EQ (items[1]->getDouble(), 2.5);
    EXPECT_DOUBLE_EQ (items[2]->getDouble(), -3.0);
    EXPECT_DOUBLE_EQ (read.marks->getValue()->getDouble(), 1.0); // set from the first entry
    // Writing again gives the same line, so nothing was lost or reformatted on the way through.
    EXPECT_EQ (r->writeToString(), s->writeToString());
}

// The file holds exactly the string form; a path in a missing folder makes the write return 1.
TEST (CommandLineStateSerializer, FilesRoundTripAndAFailedWriteIsReported)
{
    VoiceSettings voice;
    CommandLineStateSerializer::Ptr s (new CommandLineStateSerializer());
    voice.registerOn (*s);
    juce::TemporaryFile temp (".txt");
    ASSERT_EQ (s->writeToFile (temp.getFile()), 0);
    EXPECT_EQ (temp.getFile().loadFileAsString(), s->writeToString());
    voice.pan->getValue()->setDouble (0.0);
    ASSERT_EQ (s->readFromFile (temp.getFile()), 0);
    EXPECT_DOUBLE_EQ (voice.pan->getValue()->getDouble(), -0.25);

    EXPECT_EQ (s->writeToFile (temp.getFile().getSiblingFile ("no-such-folder").getChildFile ("line.txt")), 1);
}
