// State blocks a host may hand the plug-in that are corrupt or hostile: each is refused (nothing
// changes) or read within bounds, quickly, and a state that was read saves back as a fixed point.
#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <climits>
#include <functional>
#include <thread>

namespace
{
using Processor = CtvrJCantorelAudioProcessor;
using tvrControllableToolbox::StateBlock;

// Captures the processor's current saved state; comparing two such blocks byte for byte is how the
// cases detect any change.
juce::MemoryBlock saveOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Parses a saved block back into a document with StateBlock::read; the loop below requires a
// non-null result for every save.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return StateBlock::read (block.getData(), block.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    StateBlock::write (xml, block);
    return block;
}

// Raw text into a block, for documents too deep to build as a tree.
juce::MemoryBlock blockOfText (const std::string& text)
{
    // Builds the block by hand: the magic word, then the text length plus one, each as four bytes
    // lowest first, then the text. The block is zero-filled, so its last byte is the terminator
    // counted in the length. A 4-character text gives a length word of 5 and a 13-byte block.
    juce::MemoryBlock block (8 + text.size() + 1, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const juce::uint32 header[] = { StateBlock::magic, (juce::uint32) text.size() + 1 };
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i)
            bytes[4 * w + i] = (juce::uint8) (header[w] >> (8 * i));
    std::memcpy (bytes + 8, text.data(), text.size());
    return block;
}

void addMixers (Processor& p, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Each added mixer is made to have a track at index 3 and is handed to the mixer manager;
        // nothing here deletes it.
        auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        mixer->ensureTrack (3);
        p.getMixerManager().addMixer (mixer);
    }
}

// The saved document of a processor with the given number of mixers.
std::unique_ptr<juce::XmlElement> projectWithMixers (int numMixers)
{
    Processor p;
    // One fewer is added because a fresh processor already has one mixer, as the two-mixer cases
    // below expect after a single one is added.
    addMixers (p, numMixers - 1);
    return xmlOf (saveOf (p));
}

juce::MemoryBlock withMixerAttribute (int numMixers, const char* name, const juce::var& value)
{
    auto xml = projectWithMixers (numMixers);
    // A one-mixer save holds the mixer's element Mixer directly under the root, while a larger one
    // puts each mixer under Mixer_<n>; either way the first mixer's element gets the attribute.
    auto* mixerXml = (numMixers == 1 ? xml.get() : xml->getChildByName ("Mixer_0"))->getChildByName ("Mixer");
    mixerXml->setAttribute (name, value.toString());
    return blockOf (*xml);
}

// Opens depth elements and closes them again inside a Project that turns host following off;
// nested ("a", 2) gives <Project bFollowHost="0"><a><a></a></a></Project>.
std::string nested (const char* tag, int depth)
{
    std::string text = "<Project bFollowHost=\"0\">";
    for (int i = 0; i < depth; ++i)
        text += std::string ("<") + tag + ">";
    for (int i = 0; i < depth; ++i)
        text += std::string ("</") + tag + ">";
    return text + "</Project>";
}

// Looks in the save's state element for the child whose prefix matches, then for that child's
// parameter of the given name, and returns its value. If either is absent, the test fails and 0 is
// returned.
double settingOf (const juce::XmlElement& project, const char* prefix, const char* name)
{
    for (auto* c : project.getChildByName ("state")->getChildIterator())
        if (c->getStringAttribute ("prefix") == prefix)
            for (auto* parameter : c->getChildIterator())
                if (parameter->getStringAttribute ("name") == name)
                    return parameter->getDoubleAttribute ("value");
    ADD_FAILURE() << prefix << " " << name;
    return 0.0;
}

// What a case expects from setStateInformation; both read outcomes also require that one more save
// and restore leaves the bytes unchanged.
enum class Outcome
{
    refused,  // nothing changes
    restored, // read: saves back a fixed point
    sameBytes // read: saves back exactly the bytes it was given
};

// One hostile or edited state. prepare sets the processor up first, block builds what is handed to
// setStateInformation, and check runs last against the processor and its parsed save.
struct Case
{
    const char* name;
    std::function<void (Processor&)> prepare; // before the block arrives (may be null)
    std::function<juce::MemoryBlock()> block; // null: only a save
    Outcome outcome;
    std::function<void (Processor&, const juce::XmlElement& saved)> check; // may be null
};
} // namespace

TEST (HostileState, EachChunkIsRefusedOrReadWithinBounds)
{
    const Case cases[] = {
        { "XML nested 40000 deep", nullptr, [] { return blockOfText (nested ("a", 40000)); }, Outcome::refused, nullptr },
        { "XML nested 10000 deep, self-closing leaves", nullptr,
          [] {
              auto text = nested ("b", 10000);
              // Inserting at size() - 10 puts the two leaves just before the final </Project>,
              // which is ten characters long.
              return blockOfText (text.insert (text.size() - 10, "<leaf/><leaf/>"));
          },
          Outcome::refused, nullptr },
        { "deep nesting hidden behind quotes and comments", nullptr,
          [] {
              // The quoted "/>" and ">" and the commented <x> are not markup; the 20000 elements
              // that follow are opened and never closed.
              std::string text = "<Project a=\"/>\"><!-- <x> -->";
              for (int i = 0; i < 20000; ++i)
                  text += "<a b='>'>";
              return blockOfText (text);
          },
          Outcome::refused, nullptr },
        { "a document type that could expand into elements", nullptr,
          [] { return blockOfText ("<!DOCTYPE Project [<!ENTITY x \"<a><a></a></a>\">]><Project bFollowHost=\"0\">&x;</Project>"); },
          Outcome::refused, nullptr },
        { "a valid state edited by hand: declaration, comments, quotes, entities, CDATA", nullptr,
          [] {
              auto xml = projectWithMixers (1);
              xml->getChildByName ("Mixer")->getChildByName ("1")->setAttribute ("Name", juce::String::fromUTF8 ("Stimme \xc3\xa4 & <2> \"x\""));
              auto text = StateBlock::toText (*xml);
              // Rewrites the bFollowHost attribute as 0 with spaces around the equals sign and
              // single quotes, and adds an attribute made of character references; the check below
              // expects 0 back.
              text = text.replace ("bFollowHost=\"1\"", "bFollowHost = '0' Note='&#x41;&#66;&apos;'");
              // A comment, a processing instruction and a CDATA section, whose angle brackets are
              // text, sit before Tracks, and Tracks' empty tag now breaks over a line.
              text = text.replace ("<Tracks/>", "<!-- hand-edited --><?note x?><![CDATA[ <a><a> ]]><Tracks\n/>");
              const auto utf8 = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n" + text).toStdString();
              return blockOfText (utf8);
          },
          Outcome::restored, [] (Processor& p, const juce::XmlElement&) {
              EXPECT_EQ (p.getFollowHost(), 0);
              EXPECT_EQ (p.getMixerManager().getMixer (0)->getTrackName (1), juce::String::fromUTF8 ("Stimme \xc3\xa4 & <2> \"x\""));
          } },
        { "unknown elements nested within the limit", nullptr,
          [] { return blockOfText (nested ("Extra", StateBlock::maxDepth - 1)); }, Outcome::restored,
          [] (Processor& p, const juce::XmlElement&) { EXPECT_EQ (p.getFollowHost(), 0); } },
        { "NumOfMixers 65536 with two mixer elements", nullptr,
          [] {
              auto xml = projectWithMixers (2);
              // The count claims far more mixers than the save holds; the restore ends with the
              // two that are there and saves NumOfMixers 2 again.
              xml->setAttribute ("NumOfMixers", 65536);
              return blockOf (*xml);
          },
          Outcome::restored, [] (Processor& p, const juce::XmlElement& saved) {
              EXPECT_EQ (p.getMixerManager().getNumMixers(), 2);
              EXPECT_EQ (saved.getIntAttribute ("NumOfMixers"), 2);
          } },
        { "NumOfMixers 10^9 with Mixer_0 and Mixer_2", nullptr,
          [] {
              auto xml = projectWithMixers (3);
              xml->setAttribute ("NumOfMixers", 1000000000);
              // Mixer_1 is removed, yet three mixers are restored, so the gap does not end the
              // mixer list at Mixer_0.
              xml->removeChildElement (xml->getChildByName ("Mixer_1"), true);
              return blockOf (*xml);
          },
          Outcome::restored,
          [] (Processor& p, const juce::XmlElement&) { EXPECT_EQ (p.getMixerManager().getNumMixers(), 3); } },
        { "a mixer element far beyond the cap", nullptr,
          [] {
              auto xml = projectWithMixers (2);
              xml->setAttribute ("NumOfMixers", 2000000000);
              // Renaming Mixer_1 to an index near INT_MAX must not create that many mixers; the
              // count stops at CtvrJCantorelProjectManager::maxMixers.
              xml->getChildByName ("Mixer_1")->setTagName ("Mixer_1999999999");
              return blockOf (*xml);
          },
          Outcome::restored, [] (Processor& p, const juce::XmlElement&) {
              EXPECT_EQ (p.getMixerManager().getNumMixers(), CtvrJCantorelProjectManager::maxMixers);
          } },
        { "negative NumOfMixers", nullptr,
          [] {
              auto xml = projectWithMixers (2);
              xml->setAttribute ("NumOfMixers", INT_MIN);
              // Also sets bFollowHost to 0, one more value that a partly applied restore could
              // change before the refusal.
              xml->setAttribute ("bFollowHost", 0);
              return blockOf (*xml);
          },
          Outcome::refused, nullptr },
        { "NumOfMixerTracks 40000", nullptr, [] { return withMixerAttribute (1, "NumOfMixerTracks", 40000); },
          Outcome::restored, [] (Processor& p, const juce::XmlElement&) {
              EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumTracks(), 4);
          } },
        { "NumOfMixerTracks 40000 in a snapshot mixer", nullptr,
          [] { return withMixerAttribute (2, "NumOfMixerTracks", 40000); }, Outcome::restored,
          [] (Processor& p, const juce::XmlElement&) { EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumTracks(), 4); } },
        { "a track entry far beyond the cap", nullptr,
          [] {
              auto xml = projectWithMixers (1);
              auto* mixerXml = xml->getChildByName ("Mixer");
              mixerXml->setAttribute ("NumOfMixerTracks", 2000000000);
              // Track entry 3 claims an index near INT_MAX; the restored mixer's track count stops
              // at maxTracks.
              mixerXml->getChildByName ("3")->setAttribute ("MixerTrack", 1999999999);
              return blockOf (*xml);
          },
          Outcome::restored, [] (Processor& p, const juce::XmlElement&) {
              EXPECT_EQ (p.getMixerManager().getMixer (0)->getNumTracks(), CtvrJPositionableMixerAudioSource::maxTracks);
          } },
        { "NumOfMixerTracks -2147483648", nullptr, [] { return withMixerAttribute (1, "NumOfMixerTracks", INT_MIN); },
          Outcome::refused, nullptr },
        { "NumOfMixerTracks -1 in a snapshot mixer", nullptr, [] { return withMixerAttribute (2, "NumOfMixerTracks", -1); },
          Outcome::refused, nullptr },
        { "one mixer after two", [] (Processor& p) {
              // The processor starts with two mixers, so the one-mixer block must remove one.
              auto two = blockOf (*projectWithMixers (2));
              p.setStateInformation (two.getData(), (int) two.getSize());
              ASSERT_EQ (p.getMixerManager().getNumMixers(), 2);
          },
          [] { return blockOf (*projectWithMixers (1)); }, Outcome::sameBytes,
          [] (Processor& p, const juce::XmlElement&) { EXPECT_EQ (p.getMixerManager().getNumMixers(), 1); } },
        { "two mixers after three, the third one current and playing", [] (Processor& p) {
              auto three = blockOf (*projectWithMixers (3));
              p.setStateInformation (three.getData(), (int) three.getSize());
              // Mixer 2 is made current and given to the transport. Restoring two mixers therefore
              // has to move both the current index and the transport's source off the mixer that
              // goes; the check expects index 0 and mixer 0.
              p.getMixerManager().setCurrentMixer (2, false);
              p.getTransport().setSource (p.getMixerManager().getMixer (2), 0, 0.0);
          },
          [] { return blockOf (*projectWithMixers (2)); }, Outcome::sameBytes, [] (Processor& p, const juce::XmlElement&) {
              EXPECT_EQ (p.getMixerManager().getNumMixers(), 2);
              EXPECT_EQ (p.getMixerManager().getCurrentMixerIndex(), 0);
              EXPECT_EQ (p.getTransport().getSource(), p.getMixerManager().getMixer (0));
          } },
        { "transport at 50000 s (past 2^31 samples at 44.1 kHz)", nullptr,
          [] {
              auto xml = projectWithMixers (1);
              // 50000 s at 44100 Hz is 2205000000 samples, more than a signed 32-bit int holds
              // (2147483647); the check expects the full 50000 s back.
              xml->setAttribute ("TransportPos", 50000.0);
              return blockOf (*xml);
          },
          Outcome::sameBytes,
          [] (Processor& p, const juce::XmlElement&) { EXPECT_DOUBLE_EQ (p.getTransportPositionSeconds(), 50000.0); } },
        { "save right after a host parameter change", [] (Processor& p) {
              // From the host's thread, as a host does; no message is delivered before the save.
              std::thread host ([&] {
                  p.getParameters()[6]->setValue (0.75f);  // Voice 2-Gain
                  p.getParameters()[13]->setValue (0.25f); // Voice 3-Pan
              });
              host.join();
          },
          nullptr, Outcome::restored, [] (Processor&, const juce::XmlElement& saved) {
              // The mixer's copy in "Mixer" holds what "state" holds, not the defaults.
              const auto* mixerXml = saved.getChildByName ("Mixer");
              const double volume = mixerXml->getChildByName ("1")->getDoubleAttribute ("Volume");
              const double pan = mixerXml->getChildByName ("2")->getDoubleAttribute ("Pan");
              EXPECT_NEAR (volume, settingOf (saved, "track1.volume", "gain"), 1e-6);
              EXPECT_NEAR (pan, settingOf (saved, "track2.volume", "pan"), 1e-6);
              // Both values must also differ by more than 0.01 from 0.5011872 and 0.66, so a save
              // that kept those values in Mixer fails here.
              EXPECT_GT (std::abs (volume - 0.5011872), 0.01);
              EXPECT_GT (std::abs (pan - 0.66), 0.01);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Processor p;
        if (c.prepare)
            c.prepare (p);
        // Taken after prepare, so a refused case is compared with the prepared state rather than
        // with a fresh processor.
        const auto before = saveOf (p);

        // Built before the clock starts, so the timing covers only the restore and the save after
        // it.
        const auto given = c.block ? c.block() : juce::MemoryBlock();
        const auto start = std::chrono::steady_clock::now();
        if (c.block)
            p.setStateInformation (given.getData(), (int) given.getSize());
        const auto after = saveOf (p);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // A guard against the hangs (they ran for over a minute), not a speed test: a loaded
        // machine or the sanitizer build may take seconds; each case checks the bounds themselves.
        EXPECT_LT (elapsed.count(), 30.0) << "a corrupt count must not allocate without bound";

        const auto saved = xmlOf (after);
        // Every case, refused ones included, must still save a block that parses.
        ASSERT_NE (saved, nullptr);
        if (c.outcome == Outcome::refused)
        {
            EXPECT_EQ (after, before) << "a refused state changes nothing";
            continue;
        }
        if (c.outcome == Outcome::sameBytes)
        {
            // Besides being a fixed point, this save must equal the given block exactly.
            EXPECT_EQ (after, given);
        }

        // One save and restore round later the state stands still.
        Processor again;
        // A second processor restores the first one's save and must then save the identical bytes.
        again.setStateInformation (after.getData(), (int) after.getSize());
        EXPECT_EQ (saveOf (again), after);
        if (c.check)
            c.check (p, *saved);
    }
}
