/*
 * Tests a voice that plays an audio file on a timeline, driven through the TestVoice support class
 * and a small subclass of the base reader source. Tempo adaption divides the voice's own tempo by
 * the external tempo to get a stretch factor. That factor scales the timeline getters but not the
 * times written to the XML element. The element has a fixed attribute order and must restore to
 * the same sample positions, even when its values are invalid or corrupt. Other tests check that
 * change messages are sent only when a value changes, and that the base class reads and loops the
 * file itself.
 */
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testsupport::TestVoice;

namespace
{
// The rate a default TestVoice reports, so 30 * rate is the file length in samples expected for a
// default voice further down.
constexpr double rate = 44100.0;

// Wraps the raw element from createXml, tagged "AudioObject" with version 1, so each test owns it
// and it is freed at the end of scope.
std::unique_ptr<juce::XmlElement> xmlOf (TestVoice& v) { return std::unique_ptr<juce::XmlElement> (v.createXml ("AudioObject", 1)); }
} // namespace

TEST (ReaderSource, ConstructionFromProvider)
{
    // A 10 s voice at 44100 Hz has 10 * 44100 = 441000 samples, and with no offset or cuts it ends
    // at 10 s on the timeline.
    TestVoice v (10.0);
    EXPECT_FLOAT_EQ (v.getSampleRate(), 44100.0f);
    EXPECT_EQ (v.getTotalLength(), 441000);
    EXPECT_DOUBLE_EQ (v.getEndTime(), 10.0);
    EXPECT_EQ (v.getColour(), juce::Colour (0xffffffff));
    EXPECT_FALSE (v.hasOwnColour());
    EXPECT_TRUE (v.getAllowResizing());
    // A freshly built voice is expected to report 1 here.
    EXPECT_EQ (v.getAndSetFirstUseFlag(), 1);

    TestVoice other (10.0);
    // Two voices built from equal arguments still get different UUIDs.
    EXPECT_NE (v.getUuid(), other.getUuid());
}

TEST (ReaderSource, TempoAdaptionStretchesTimelineNotStoredTimes)
{
    TestVoice v (10.0);
    v.setPlaybackOffset (2.0);
    v.setHeadCut (1.0);
    v.setTailCut (0.5);
    // Snapshot of the stored element before adaption, compared attribute by attribute after the
    // tempo changes.
    const auto before = xmlOf (v);
    const int usedBefore = v.getUsedLength();

    v.setTempoAdaption (true);
    v.setOwnTempo (120.0f, false);
    // Own 120 over external 60 gives a stretch of 2, so every timeline value doubles: offset 2 to
    // 4, head cut 1 to 2, tail cut 0.5 to 1, and the end 2 * (2 + 10 - 0.5) = 23 s.
    v.setExternalTempo (60.0f);

    EXPECT_FLOAT_EQ (v.getStretchFactor(), 2.0f);
    EXPECT_EQ (v.getUsedLength(), 2 * usedBefore);
    EXPECT_NEAR (v.getPlaybackOffset(), 4.0, 1e-9);
    EXPECT_NEAR (v.getHeadCut(), 2.0, 1e-9);
    EXPECT_NEAR (v.getTailCut(), 1.0, 1e-9);
    EXPECT_NEAR (v.getEndTime(), 2.0 * (2.0 + 10.0 - 0.5), 1e-6);

    const auto after = xmlOf (v);

    // The stored times stay unstretched, so the element written after adaption matches the one
    // written before.
    for (auto* attribute : { "PlaybackOffset", "Start", "End" })
        EXPECT_EQ (after->getStringAttribute (attribute), before->getStringAttribute (attribute)) << attribute;

    // Adaption off restores the unstretched timeline.
    v.setTempoAdaption (false);
    EXPECT_FLOAT_EQ (v.getStretchFactor(), 1.0f);
}

TEST (ReaderSource, OwnTempoKeepingPositionScalesAudibleStart)
{
    TestVoice v (10.0);
    v.setTempoAdaption (true);
    v.setPlaybackOffset (3.0);
    v.setHeadCut (1.0);
    v.setOwnTempo (60.0f, true); // audible start 4 s of file time scales by 120 / 60

    EXPECT_NEAR (v.getPlaybackOffset() + v.getHeadCut(), 4.0, 1e-4) << "the audible start stays on the timeline";
    // Own 60 over the default external 120 gives 0.5, the same own/external ratio that produced 2
    // above.
    EXPECT_FLOAT_EQ (v.getStretchFactor(), 0.5f);
}

TEST (ReaderSource, InvalidTemposAreIgnored)
{
    // Zero, negative, NaN and infinite tempos each leave both tempos at the default 120 and the
    // stretch at 1.
    const float invalid[] = { 0.0f, -60.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity() };

    for (float bpm : invalid)
    {
        TestVoice v;
        v.setTempoAdaption (true);
        v.setExternalTempo (bpm);
        v.setOwnTempo (bpm, true);
        EXPECT_FLOAT_EQ (v.getExternalTempo(), 120.0f) << bpm;
        EXPECT_FLOAT_EQ (v.getOwnTempo(), 120.0f) << bpm;
        EXPECT_FLOAT_EQ (v.getStretchFactor(), 1.0f) << bpm;

        // Stored tempos go through the same check.
        auto xml = xmlOf (v);
        // Writes the invalid tempo and an unparsable "nan" into the element, so restoring must
        // reject them the same way the setters do.
        xml->setAttribute ("SelfBPM", (double) bpm);
        xml->setAttribute ("ExternalBPM", "nan");
        TestVoice restored;
        restored.restoreFromXml (xml.get(), 1);
        EXPECT_TRUE (std::isfinite (restored.getStretchFactor())) << bpm;
        EXPECT_FLOAT_EQ (restored.getStretchFactor(), 1.0f) << bpm;
    }
}

TEST (ReaderSource, RestoreRecomputesStretchEvenWithAdaptionOff)
{
    TestVoice v;
    auto xml = xmlOf (v);
    // 150 over 100 gives 1.5, which restore applies even though the element turns adaption off.
    xml->setAttribute ("SelfBPM", 150.0);
    xml->setAttribute ("ExternalBPM", 100.0);
    xml->setAttribute ("EnableTempoAdaption", 0);

    TestVoice restored;
    ASSERT_EQ (restored.restoreFromXml (xml.get(), 1), 1);
    EXPECT_FLOAT_EQ (restored.getStretchFactor(), 1.5f);
    EXPECT_FALSE (restored.isTempoAdaptionEnabled());

    // The next tempo change applies the flag again.
    restored.setExternalTempo (100.0f);
    // With adaption off, the next tempo change sets the stretch back to 1.
    EXPECT_FLOAT_EQ (restored.getStretchFactor(), 1.0f);
    // Restore returns 1 on success and 0 when given no element.
    EXPECT_EQ (restored.restoreFromXml (nullptr, 1), 0);
}

TEST (ReaderSource, ElementRoundTripsToIdenticalSamplePositions)
{
    // Three rates and 429 sample counts (1, 8, ..., 2997); each time is an exact number of samples
    // over the rate, so any rounding in the stored text would show up as a different element.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int samples = 1; samples < 3000; samples += 7)
        {
            TestVoice v (60.0, sampleRate);
            v.setPlaybackOffset ((samples * 13) / sampleRate);
            v.setHeadCut (samples / sampleRate);
            v.setTailCut ((samples + 1) / sampleRate);
            v.setColour (juce::Colours::orange);
            v.setSourceName ("melody.wav");
            auto xml = xmlOf (v);

            TestVoice restored (60.0, sampleRate);
            restored.restoreFromXml (xml.get(), 1);
            auto again = xmlOf (restored);

            // The second argument false makes attribute order count as well as the values.
            ASSERT_TRUE (again->isEquivalentTo (xml.get(), false))
                << sampleRate << " " << samples << "\n" << xml->toString() << again->toString();
            ASSERT_EQ (restored.getTotalLength(), v.getTotalLength()) << samples;
            ASSERT_EQ (restored.getUsedLength(), v.getUsedLength()) << samples;
        }
    }
}

TEST (ReaderSource, ElementHoldsItsAttributes)
{
    TestVoice v;
    v.setColour (juce::Colour (0xff102030));
    auto xml = xmlOf (v);
    // The element holds exactly these ten attributes, in this order.
    const char* expected[] = { "PlaybackOffset", "Start", "End", "SelfBPM", "EnableTempoAdaption", "ExternalBPM",
                               "SourceName", "UUID", "SourceColor", "OriginalFileLength" };
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (expected));

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expected[i]);

    EXPECT_EQ (xml->getStringAttribute ("SourceColor"), "ff102030");
    EXPECT_EQ (xml->getStringAttribute ("UUID"), v.getUuid().toString());
    // The UUID is written as 32 characters, and the colour as eight hex digits, alpha first.
    EXPECT_EQ (xml->getStringAttribute ("UUID").length(), 32);
    EXPECT_EQ (xml->getIntAttribute ("OriginalFileLength"), (int) (30 * rate));

    TestVoice restored;
    restored.restoreFromXml (xml.get(), 1);
    EXPECT_EQ (restored.getUuid(), v.getUuid());
    EXPECT_EQ (restored.getColour(), v.getColour());
}

TEST (ReaderSource, CorruptTimesDoNotBreakTheVoice)
{
    TestVoice v;
    auto xml = xmlOf (v);
    // A huge offset, a NaN head cut and a negative infinite tail cut; the test only requires all
    // three getters to come back finite.
    xml->setAttribute ("PlaybackOffset", "1e300");
    xml->setAttribute ("Start", "nan");
    xml->setAttribute ("End", "-inf");

    TestVoice restored;
    restored.restoreFromXml (xml.get(), 1);
    EXPECT_TRUE (std::isfinite (restored.getPlaybackOffset()));
    EXPECT_TRUE (std::isfinite (restored.getHeadCut()));
    EXPECT_TRUE (std::isfinite (restored.getTailCut()));
}

TEST (ReaderSource, TimingSettersSendChangeOnlyOnChange)
{
    struct Counter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter;

    TestVoice v;
    v.addChangeListener (&counter);
    v.setPlaybackOffset (1.0);
    // Change messages are delivered asynchronously, so the message loop has to run before the
    // count reaches 1.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return counter.count == 1; }));

    counter.count = 0;
    // Neither call changes a value, so once the posted messages are drained the count must still
    // be 0.
    v.setPlaybackOffset (1.0);
    v.setHeadCut (0.0);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (counter.count, 0);
    v.removeChangeListener (&counter);
}

namespace
{
// Uses the base's own reading straight from the file.
class FileReadingVoice : public CtvrJMovableStretchableAudioFormatReaderSource
{
public:
    // Builds the base class on a signal provider of the given length so its own file reading is
    // used; the copy methods are not exercised and return null.
    explicit FileReadingVoice (juce::int64 length)
        : CtvrJMovableStretchableAudioFormatReaderSource (new testsupport::SignalProvider (rate, length), true)
    {
    }

    CtvrJMovableStretchableAudioFormatReaderSource* createCopy() override { return nullptr; }
    CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>&) override { return nullptr; }
};
} // namespace

TEST (ReaderSource, BaseReadsFileAndWrapsWhenLooping)
{
    FileReadingVoice v (100);
    juce::AudioSampleBuffer buffer (2, 64);

    // A 100-sample file read from 90: block samples 0 to 9 hold file samples 90 to 99, and samples
    // from 10 on hold zeros.
    v.setNextReadPosition (90);
    v.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 64));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), testsupport::SignalReader::valueAt (90, 0));
    EXPECT_FLOAT_EQ (buffer.getSample (1, 9), testsupport::SignalReader::valueAt (99, 1));
    EXPECT_EQ (buffer.getSample (0, 10), 0.0f) << "past the end of the file";

    v.setLooping (true);
    // While looping, block sample 10 wraps to file sample 0 and sample 63 to file sample 53, and
    // the next position becomes 90 + 64 - 100 = 54.
    v.setNextReadPosition (90);
    v.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 64));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), testsupport::SignalReader::valueAt (0, 0));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 63), testsupport::SignalReader::valueAt (53, 0));
    EXPECT_EQ (v.getNextReadPosition(), 54);
}
