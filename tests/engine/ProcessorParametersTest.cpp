/*
 * Tests the 24 host-automatable parameters and the saved state. They check the parameter names and
 * order, that each default tracks the value in force, and that writes from another thread reach
 * the mixer through the message loop. They also pin the state block's layout against golden text
 * and check a save, load and save round trip reproduces the same bytes.
 */
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "GoldenProjectState.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (ProcessorParameters, TwentyFourNamedInVoiceOrder)
{
    CtvrJCantorelAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 24);
    ASSERT_EQ (processor.getNumAutomatedParameters(), 24);

    // Six parameters per voice, so index 6k is voice k+1's gain, 6k+1 its pan, 6k+4 its timing and
    // 6k+5 its shape.
    const struct
    {
        int index;
        const char* name;
    } cases[] = { { 0, "Voice 1-Gain" }, { 1, "Voice 1-Pan" }, { 5, "Voice 1-Shape" }, { 7, "Voice 2-Pan" },
                  { 16, "Voice 3-Timing" }, { 23, "Voice 4-Shape" } };
    for (const auto& c : cases)
        EXPECT_EQ (parameters[c.index]->getName (100), c.name) << c.index;
}

TEST (ProcessorParameters, DefaultIsTheValueInForce)
{
    CtvrJCantorelAudioProcessor processor;
    // Index 6 is Voice 2-Gain, driven by volume settings 1, since the settings are indexed from
    // zero.
    auto* voice2Gain = processor.getParameters()[6];
    EXPECT_FLOAT_EQ (voice2Gain->getDefaultValue(), voice2Gain->getValue());

    processor.getWiring().getVolumeSettings (1)->getGainDbParameter()->getValue()->setDouble (-20.0);
    EXPECT_FLOAT_EQ (voice2Gain->getDefaultValue(), voice2Gain->getValue());
    // After the change to -20 dB the default has followed the value and is not a fixed zero.
    EXPECT_NE (voice2Gain->getDefaultValue(), 0.0f);
}

TEST (ProcessorParameters, HostWritesReachTheMixer)
{
    CtvrJCantorelAudioProcessor processor;
    auto* mixer = processor.getMixerManager().getCurrentMixer();

    // From the host's thread, as a host does.
    std::thread host ([&] {
        processor.getParameters()[6]->setValue (1.0f);  // Voice 2-Gain
        processor.getParameters()[13]->setValue (0.5f); // Voice 3-Pan
    });
    host.join();

    // A normalised 1.0 is the top of the gain range, +2.0 dB; 0.5 is the centre of the pan range.
    EXPECT_EQ (processor.getParameters()[6]->getCurrentValueAsText(), "+2.0 dB");
    EXPECT_EQ (processor.getParameters()[13]->getCurrentValueAsText(), "C");
    // +2 dB as a linear gain is 10^(2/20), about 1.2589. The mixer updates on the message thread,
    // so the loop is pumped until it does.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return std::abs (mixer->getTrackVolume (1) - 1.2589f) < 1e-3f; }));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return mixer->getTrackPan (2) == 0.0f; }));
}

TEST (ProcessorParameters, StateBlockIsPinned)
{
    CtvrJCantorelAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto textSize = std::strlen (goldenNewProcessorState);
    // Layout: a 4-byte header, a 4-byte length, then the state text and its terminating zero.
    ASSERT_EQ (block.getSize(), 8 + textSize + 1);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const unsigned char header[] = { 0x56, 0x43, 0x32, 0x21 };
    EXPECT_EQ (std::memcmp (bytes, header, 4), 0) << "little-endian magic";
    // The length is read byte by byte as little-endian, so the check does not depend on the
    // machine's byte order.
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
                        | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, textSize + 1) << "the length counts the closing zero";
    EXPECT_EQ (std::string ((const char*) bytes + 8, textSize), std::string (goldenNewProcessorState));
    EXPECT_EQ (bytes[8 + textSize], 0);

    // The settings restore with the project; "state" is the last child.
    auto xml = juce::parseXML (juce::String::fromUTF8 (goldenNewProcessorState));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "state");
}

TEST (ProcessorParameters, SettingsTravelWithTheState)
{
    CtvrJCantorelAudioProcessor source;
    // Detail settings 3 and volume settings 0 are indexed from zero, so these are voices 4 and 1.
    source.getWiring().getDetailSettings (3)->getShapeParameter()->getValue()->setDouble (-2.5);
    source.getWiring().getVolumeSettings (0)->getPanParameter()->getValue()->setDouble (0.4);
    juce::MemoryBlock first;
    source.getStateInformation (first);

    CtvrJCantorelAudioProcessor target;
    target.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_DOUBLE_EQ (target.getWiring().getDetailSettings (3)->getShapeParameter()->getValue()->getDouble(), -2.5);
    // The restored pan reaches the current mixer's track 0, not only the setting.
    EXPECT_FLOAT_EQ (target.getMixerManager().getCurrentMixer()->getTrackPan (0), 0.4f);

    juce::MemoryBlock second;
    target.getStateInformation (second);
    // Saving again gives the same bytes, so nothing is lost or reordered on load.
    EXPECT_EQ (first, second);
}
