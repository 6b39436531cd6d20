// Our stand-in for the RTAS plug-in library: what the effect set-up relies on of it (record
// names copied, channels derived from the stem format, adds that take ownership and number in
// order, a refused add that leaves the object with the caller, the length-prefixed name and
// its conversion in place).
#include "platform/rtas/CAOSInfo.h"
#include "platform/rtas/CEffectProcessMIDI.h"
#include "platform/rtas/CEffectType.h"
#include "platform/rtas/CPluginControl_OnOff.h"
#include "platform/rtas/DigiExt.h"
#include "platform/rtas/RtasLibraryError.h"
#include "platform/rtas/RtasStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Minimal control whose GetNames returns the string it was built with, so the tests can tell which
// control ended up at which index.
struct NamedControl : CPluginControl
{
    explicit NamedControl (std::string n) : names (std::move (n)) {}
    std::string GetNames() const override { return names; }
    std::string names;
};

struct StandIn : ::testing::Test
{
    void SetUp() override { RtasStandIn::reset(); }
    void TearDown() override { RtasStandIn::reset(); }
};
} // namespace

TEST_F (StandIn, StemRecordKeepsItsOwnNameAndDerivesChannels)
{
    // The buffer is overwritten at the next strcpy, after the record is built, so a GetName that
    // still reads "Out 3-4" shows the record made its own copy of the name.
    char buffer[300];
    std::strcpy (buffer, "Out 3-4");
    const CAOSInfo stereo (CAOSInfo::stemFormatStereo, 3, buffer, 1);
    std::strcpy (buffer, "reused");
    EXPECT_STREQ (stereo.GetName(), "Out 3-4");
    EXPECT_EQ (stereo.GetNumChannels(), 2);
    EXPECT_EQ (stereo.GetFirstChannel(), 3);
    EXPECT_EQ (stereo.GetValue(), 1);

    // Format 0 gives one channel and format 1 gives two; formats 2 and -1 fall outside both and
    // give zero.
    struct Case { std::int32_t format; std::int32_t channels; };
    for (const auto c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 0 }, Case { -1, 0 } })
        EXPECT_EQ (CAOSInfo (c.format, 1, "x", 1).GetNumChannels(), c.channels) << c.format;

    // Up to 255 characters are kept; a longer name is cut, none is empty.
    const std::string longName (299, 'n');
    // A 299-character name comes back as its first 255 characters.
    EXPECT_EQ (std::string (CAOSInfo (1, 1, longName.c_str(), 1).GetName()), longName.substr (0, 255));
    // A null name is accepted and reads back as an empty string.
    EXPECT_STREQ (CAOSInfo (1, 1, nullptr, 1).GetName(), "");
}

TEST_F (StandIn, AddsTakeOwnershipInOrderAndRefusedOnesLeaveItWithTheCaller)
{
    // Counts are taken as differences from these starting values, because instances may already be
    // alive when the test begins.
    const auto stemsBefore = CAOSInfo::LiveInstances();
    const auto controlsBefore = CPluginControl::LiveInstances();
    // The second stem add and the third control add are refused. Refused adds take no number:
    // "four" is the fourth control attempt, but it gets index 3.
    RtasStandIn::knobs().failAtStem = 2;
    RtasStandIn::knobs().failAtControl = 3;
    {
        CEffectProcessMIDI process;
        // A default process has two main input channels and two main output channels.
        EXPECT_EQ (process.GetNumMainInputChannels(), 2);
        EXPECT_EQ (process.GetNumMainOutputChannels(), 2);

        process.AddAuxOutputStem (new CAOSInfo (1, 3, "a", 1));
        auto refused = std::make_unique<CAOSInfo> (1, 5, "b", 1);
        EXPECT_THROW (process.AddAuxOutputStem (refused.get()), RtasLibraryError);
        // Deleting the refused stem here means that, had the process kept it, the same object
        // would be deleted a second time when the process goes out of scope.
        refused.reset(); // still ours: the process must not hold it
        process.AddAuxOutputStem (new CAOSInfo (0, 5, "c", 1));
        EXPECT_THROW (process.AddAuxOutputStem (nullptr), RtasLibraryError);
        // Stems are counted from 0, so index 1 is "c" and index 2 is out of range. The channel
        // total is 3: stem "a" (format 1) has 2 channels and stem "c" (format 0) has 1.
        ASSERT_EQ (process.GetNumAuxOutputStems(), 2);
        EXPECT_STREQ (process.GetAuxOutputStem (1)->GetName(), "c");
        EXPECT_EQ (process.GetAuxOutputStem (2), nullptr);
        EXPECT_EQ (process.GetAuxOutputStemsChannelTotal(), 3);

        // AddControl returns the control's index, starting at 1; GetControl (0) therefore gives
        // nullptr, unlike the stems.
        EXPECT_EQ (process.AddControl (new NamedControl ("one")), 1);
        EXPECT_EQ (process.AddControl (new NamedControl ("two")), 2);
        // This control lives on the stack. Its add is refused, so the test keeps ownership and the
        // process must never delete it.
        NamedControl third ("three");
        EXPECT_THROW (process.AddControl (&third), RtasLibraryError);
        EXPECT_EQ (process.AddControl (new NamedControl ("four")), 3);
        EXPECT_THROW (process.AddControl (nullptr), RtasLibraryError);
        ASSERT_EQ (process.GetNumControls(), 3);
        EXPECT_EQ (process.GetControl (3)->GetNames(), "four");
        EXPECT_EQ (process.GetControl (0), nullptr);
        EXPECT_EQ (process.GetControl (4), nullptr);

        // Index 4 is past the three controls: the call returns -1 and the bypass index stays at 0.
        // A valid index returns 0 and is stored.
        EXPECT_EQ (process.DefineMasterBypassControlIndex (4), -1);
        EXPECT_EQ (process.GetMasterBypassControlIndex(), 0);
        EXPECT_EQ (process.DefineMasterBypassControlIndex (1), 0);
        EXPECT_EQ (process.GetMasterBypassControlIndex(), 1);

        // Two stems are held. Four controls are alive: the three held by the process plus "third"
        // on the stack.
        EXPECT_EQ (CAOSInfo::LiveInstances() - stemsBefore, 2);
        EXPECT_EQ (CPluginControl::LiveInstances() - controlsBefore, 4); // three held, one on our stack
    }
    // Once the block ends, the counts are back at their starting values, which shows the process
    // deleted every stem and control it held.
    EXPECT_EQ (CAOSInfo::LiveInstances(), stemsBefore);
    EXPECT_EQ (CPluginControl::LiveInstances(), controlsBefore);
}

// GetProcessTypeName writes a length byte followed by at most min (limit, 255) characters. A
// 74-character name with limit 63 keeps 63 characters, limit 0 gives an empty name, and 300
// characters with limit 1000 keep only 255, since a single length byte can hold no more.
TEST_F (StandIn, TypeNameComesLengthPrefixedAndConvertsInPlace)
{
    struct Case { std::string name; std::int32_t limit; std::string expected; };
    const Case cases[] = {
        { "cantorel2", 63, "cantorel2" },
        { std::string (63, 'a'), 63, std::string (63, 'a') },
        { std::string (70, 'b') + "tail", 63, std::string (63, 'b') },
        { "", 63, "" },
        { "abc", 0, "" },
        { std::string (300, 'c'), 1000, std::string (255, 'c') },
    };
    for (const auto& c : cases)
    {
        const CEffectType type (c.name, 1, 1);
        // The buffer holds 257 bytes: one length byte, up to 255 characters, and one spare byte so
        // the 0x7f sentinel just after the longest case can still be checked.
        unsigned char buffer[257];
        std::memset (buffer, 0x7f, sizeof (buffer));
        type.GetProcessTypeName (c.limit, buffer);
        ASSERT_EQ (buffer[0], c.expected.size()) << c.name;
        // Nothing written past the limit.
        EXPECT_EQ (buffer[1 + c.expected.size()], 0x7f) << c.name;

        // The conversion reads and writes the same buffer, which tests the in-place case.
        DigiExt::pascalToCString (buffer, reinterpret_cast<char*> (buffer));
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (buffer)), c.expected) << c.name;
    }
}

TEST_F (StandIn, OnOffControlUsesTheLibraryTextsUnlessGivenItsOwn)
{
    const CPluginControl_OnOff plain (rtasFourCharCode ("bypa"), "Master Bypass\nByp", false, true);
    EXPECT_EQ (rtasFourCharCodeText (plain.GetID()), "bypa");
    EXPECT_EQ (plain.GetID(), 0x62797061u);
    // When no on/off texts are given, the control reports the library's default texts.
    EXPECT_FALSE (plain.HasOwnTexts());
    EXPECT_EQ (plain.GetOnText(), CPluginControl_OnOff::defaultOnText);
    EXPECT_EQ (plain.GetOffText(), CPluginControl_OnOff::defaultOffText);

    // The two trailing strings become the control's own texts. With true, false in this position,
    // GetDefaultOn is true and IsAutomatable is false.
    const CPluginControl_OnOff own (rtasFourCharCode ("mute"), "Mute", true, false, "muted", "open");
    EXPECT_TRUE (own.HasOwnTexts());
    EXPECT_EQ (own.GetOnText(), "muted");
    EXPECT_TRUE (own.GetDefaultOn());
    EXPECT_FALSE (own.IsAutomatable());
}
