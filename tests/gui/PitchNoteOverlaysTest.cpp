// The envelope under a note and the pitch-curve overlay, headless: colours, the loudest mark
// per pixel column, the region lines and the curve's sub-paths.
#include "views/pitch/CtvrJPitchCurveComponent.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"

#include "PitchRollTestFixtures.h"
#include "support/engine/MidiFixtures.h"

using namespace testsupport;
using namespace pitchtest;

namespace
{
const juce::Colour darkEnvelope (200, 0, 0);

int countSubPaths (const juce::Path& p)
{
    int n = 0;
    for (juce::Path::Iterator it (p); it.next();)
        n += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return n;
}

int opaquePixels (const juce::Image& image)
{
    return countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; });
}

struct Envelopes : PitchRollFixture
{
    Envelopes()
    {
        view.getProperties().set ("dark_envelope_color", darkEnvelope.toString());
        view.getProperties().set ("light_envelope_color", juce::Colours::white.toString());
    }

    juce::Image paintEnvelope (int track)
    {
        auto& envelope = *noteObject (track, 0).getEnvelope();
        envelope.setVisible (true);
        return paintToImage (envelope);
    }
};
} // namespace

TEST_F (Envelopes, FlatColourWithoutTheGradientAndFadedOnAnInactiveVoice)
{
    makeVoice (0, { { 100, 150, 60.0f } });
    makeVoice (1, { { 100, 150, 64.0f } });
    mixer->setTrackActive (0, true);
    display.addTrack (mixer->getSource (0));
    display.addTrack (mixer->getSource (1));

    // With the gradient the band runs through several colours.
    auto withGradient = paintEnvelope (0);
    const int h = withGradient.getHeight();
    EXPECT_NE (pixelAt (withGradient, 50, h / 2 - 2), pixelAt (withGradient, 50, h / 2 - 6));

    view.getProperties().set ("use_waveform_gradient", false);
    auto flat = paintEnvelope (0);
    const int drawn = opaquePixels (flat);
    ASSERT_GT (drawn, 100);
    // Every pixel away from the band's edges is the dark colour itself.
    EXPECT_EQ (countPixels (flat, flat.getBounds(), [] (juce::Colour c) { return c.getAlpha() == 255 && c != darkEnvelope; }), 0);
    EXPECT_EQ (pixelAt (flat, 50, h / 2 - 2), darkEnvelope);   // (the middle row is both paths' edge)

    // The voice on track 1 is not active: dark at alpha 0.3.
    auto faded = paintEnvelope (1);
    int maxAlpha = 0;
    for (int x = 0; x < faded.getWidth(); ++x)
        for (int y = 0; y < faded.getHeight(); ++y)
            maxAlpha = juce::jmax (maxAlpha, (int) pixelAt (faded, x, y).getAlpha());
    EXPECT_NEAR (maxAlpha, 0.3 * 255.0, 2.0);
    EXPECT_TRUE (coloursNear (pixelAt (faded, 50, h / 2 - 2).withAlpha ((juce::uint8) 255), darkEnvelope, 4));
}

TEST_F (Envelopes, MarksWithinOnePixelColumnDrawTheLoudest)
{
    view.getProperties().set ("use_waveform_gradient", false);

    // Marks 100, 101 and 102 lie 10 samples apart (a 20th of a pixel), then every 10 ms.
    auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
    for (int i = 0; i < 100; ++i)
        fake.addMark (i * spacing, 60.0f);
    fake.addMark (100 * spacing, 60.0f);
    fake.addMark (100 * spacing + 10, 60.0f);
    fake.addMark (100 * spacing + 20, 60.0f);
    for (int i = 101; i < 190; ++i)
        fake.addMark (i * spacing, 60.0f);
    auto* voice = new TestPSOLAVoice (fake, 2.0);
    auto* note = addNote (*voice, { 100, 150, 60.0f });
    mixer->addSourceToTrack (voice, 0, false, true);
    mixer->setTrackActive (0, true);
    display.addTrack (voice);

    for (int k = 103; k <= 150; ++k)
        note->levels[k] = 0.5f;

    auto paintWith = [&] (float a, float b, float c)
    {
        note->levels[100] = a;
        note->levels[101] = b;
        note->levels[102] = c;
        return paintEnvelope (0);
    };

    const auto loudest = paintWith (0.9f, 0.9f, 0.9f);
    const auto mixed = paintWith (0.2f, 0.9f, 0.3f);
    const auto quiet = paintWith (0.2f, 0.3f, 0.3f);
    ASSERT_EQ (mixed.getBounds(), loudest.getBounds());
    int differing = 0, quieter = 0;
    for (int x = 0; x < mixed.getWidth(); ++x)
        for (int y = 0; y < mixed.getHeight(); ++y)
        {
            differing += pixelAt (mixed, x, y) != pixelAt (loudest, x, y) ? 1 : 0;
            quieter += pixelAt (quiet, x, y) != pixelAt (loudest, x, y) ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (quieter, 0);

    // The column reaches 0.9 of the half height above the middle.
    const int h = mixed.getHeight();
    const int peakY = (int) std::ceil ((1.0f - 0.9f) * (float) h / 2.0f) + 1;
    EXPECT_GT (pixelAt (mixed, 2, peakY).getAlpha(), 0);
    EXPECT_GT (countPixels (mixed, { 0, 0, 4, peakY }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}

// A note of a MIDI voice has one mark, at its start, and one level over its whole length: its
// band holds that level from the note's first pixel column to its last.
TEST_F (Envelopes, AMidiNoteDrawsItsOneLevelAcrossTheNote)
{
    view.getProperties().set ("use_waveform_gradient", false);
    auto* voice = midiVoice ({ noteTrack ({ { 60, 0.0, 0.5 }, { 62, 0.5, 1.5, 64 } }) }).release();
    mixer->addSourceToTrack (voice, 0, false, true);
    mixer->setTrackActive (0, true);
    display.addTrack (voice);

    const float levels[] = { 100.0f / 128.0f, 64.0f / 128.0f };
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        auto& note = noteObject (0, k);
        auto& envelope = *note.getEnvelope();
        envelope.setVisible (true);
        const auto image = paintToImage (envelope);
        const int w = image.getWidth(), h = image.getHeight();
        ASSERT_GT (w, 10);
        ASSERT_EQ (envelope.getBounds(), note.getLocalBounds());
        for (int x = 1; x < w - 1; ++x)
        {
            const int band = countPixels (image, { x, 0, 1, h }, [] (juce::Colour c) { return c.getAlpha() >= 128; });
            EXPECT_NEAR (band, levels[k] * (float) h, 2.0f) << "column " << x;
        }
    }
}

//==============================================================================
namespace
{
struct PitchCurve : PitchRollFixture
{
    juce::Path curve() { return display.getPitchCurveComponent()->createCurve (display.getLocalBounds(), nullptr); }
    juce::Image paintCurve() { return paintToImage (*display.getPitchCurveComponent()); }
};
} // namespace

TEST_F (PitchCurve, BelowTheThresholdOnlyTheRegionLines)
{
    display.setLength (60.0f);   // lets the zoom go below 40 pixels per second
    auto* voice = makeVoice (0, { { 100, 150, 60.0f } });
    voice->setPlaybackOffset (1.0);
    mixer->setTrackActive (0, true);
    display.addTrack (voice);
    EXPECT_EQ (display.getCurveThreshold(), 40.0f);

    display.setPixelsPerSecond (30.0, -1.0);
    ASSERT_EQ (display.getPixelsPerSecond(), 30.0);
    EXPECT_TRUE (curve().isEmpty());

    const auto image = paintCurve();
    const int xs = 30, xe = (int) (voice->getEndTime() * 30.0);
    ASSERT_EQ (xe, 90);
    for (int x : { xs - 1, xs })
    {
        const auto c = pixelAt (image, x, 700);
        EXPECT_TRUE (coloursNear (c, juce::Colour (0xff006400).withAlpha (0.25f), 2)) << x << describe (c);
    }
    for (int x : { xe, xe + 1 })
    {
        const auto c = pixelAt (image, x, 700);
        EXPECT_TRUE (coloursNear (c, juce::Colour (0xff8b0000).withAlpha (0.25f), 2)) << x << describe (c);
    }
    EXPECT_EQ (opaquePixels (image), 4 * image.getHeight());

    display.setPixelsPerSecond (40.0, -1.0);
    EXPECT_FALSE (curve().isEmpty());
}

TEST_F (PitchCurve, ASteadyNoteRunsHalfARowAboveItsPitchRow)
{
    auto* voice = makeVoice (0, { { 100, 150, 60.0f } });
    mixer->setTrackActive (0, true);
    display.addTrack (voice);

    for (float rh : { 12.0f, 20.0f })
    {
        display.setRowHeight (rh, 0.0f);
        const auto bounds = curve().getBounds();
        EXPECT_NEAR (bounds.getY(), 67.5f * rh, 0.05f) << rh;
        EXPECT_NEAR (bounds.getHeight(), 0.0f, 0.05f) << rh;
        EXPECT_NEAR (bounds.getX(), 200.0f, 1.0f);
    }

    // An inactive voice has no curve.
    mixer->setTrackActive (0, false);
    EXPECT_TRUE (curve().isEmpty());
}

TEST_F (PitchCurve, RegionsOutsideTheRangeDrawNothingOrNoEnd)
{
    // Right of the range: the visible area is 800 wide and the voice starts at 1000 pixels.
    auto* late = makeVoice (0, { { 100, 150, 60.0f } });
    late->setPlaybackOffset (5.0);
    mixer->setTrackActive (0, true);
    display.addTrack (late);
    EXPECT_EQ (opaquePixels (paintCurve()), 0);
    EXPECT_TRUE (curve().isEmpty());

    // Ending left of it: scrolled 2000 pixels on, a voice that ends at 400.
    late->setPlaybackOffset (0.0);
    display.setTopLeftPosition (-2000, display.getY());
    const auto image = paintCurve();
    EXPECT_GT (pixelAt (image, 0, 700).getAlpha(), 0);    // its start line
    EXPECT_EQ (pixelAt (image, 400, 700).getAlpha(), 0);  // no end line
    EXPECT_EQ (pixelAt (image, 401, 700).getAlpha(), 0);
    EXPECT_TRUE (display.getPitchCurveComponent()->createCurve (display.getLocalBounds(), nullptr).isEmpty());
}

TEST_F (PitchCurve, NotesSharingTheirBoundaryMarkMakeOneCurve)
{
    auto* voice = makeVoice (0, { { 100, 150, 60.0f }, { 150, 190, 60.0f } });
    mixer->setTrackActive (0, true);
    display.addTrack (voice);
    EXPECT_EQ (countSubPaths (curve()), 1);

    // A gap of 20 ms between them breaks the curve.
    auto& second = *voice->getPitchObject (1);
    second.iCurStartSamplePos += 882;
    EXPECT_EQ (countSubPaths (curve()), 2);

    // So does a hidden note.
    second.iCurStartSamplePos -= 882;
    auto* third = addNote (*voice, { 190, 199, 60.0f });
    (void) third;
    display.refreshNotes (nullptr);
    EXPECT_EQ (countSubPaths (curve()), 1);
    noteObject (0, 1).setVisible (false);
    EXPECT_EQ (countSubPaths (curve()), 2);
}
