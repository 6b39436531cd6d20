// The score's note objects: where a note sits on the staff, which accidental it gets in its
// key, how an inactive voice's note is drawn, which key a note is spelled in, and what part of
// it takes the mouse.
#include "views/score/ScoreNotation.h"

#include "ScoreTestFixtures.h"
#include "support/juce/Screenshots.h"

using namespace scoretest;
using namespace scorenotation;

namespace
{
struct ScoreNotes : ScoreFixture
{
    ScoreNotes() { display->setRowHeight (8.0f, -1.0f); }

    // Near-black pixels: the accidental (the bars are drawn in the track colour).
    static int blackPixels (const juce::Image& image)
    {
        return countPixels (image, image.getBounds(), [] (juce::Colour c) {
            return c.getAlpha() > 128 && c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60;
        });
    }
};
} // namespace

TEST_F (ScoreNotes, ANoteSitsOnTheStaffPositionOfItsRoundedPitchInItsKeysSpelling)
{
    struct Case
    {
        float pitch;
        int key;
        float position;
    };
    const float step = 12.0f / 7.0f;
    const Case cases[] = {
        { 60.4f, 0, 60.0f }, { 59.6f, 0, 60.0f }, { 61.0f, 0, 60.0f }, { 61.0f, 5, 60.0f + step },
        { 66.0f, 1, 60.0f + 4 * step }, { 71.0f, 21, 60.0f + 6 * step },
    };
    for (auto& c : cases)
    {
        auto* voice = addVoice (0, { { 50, 100, c.pitch } }, c.key);
        auto& n = note (display->getNumDisplayTracks() - 1, 0);
        const float rh = display->getRowHeight();
        EXPECT_EQ (n.getKey(), c.key);
        EXPECT_EQ (n.getY(), (int) ((128.5f - c.position - step) * rh - rh + 0.5f)) << c.pitch << " in " << c.key;
        EXPECT_EQ (n.getHeight(), (int) (3.0f * rh + 1.0f));
        EXPECT_EQ (n.getX(), (int) (0.5 * display->getPixelsPerSecond()));
        EXPECT_EQ (n.getWidth(), (int) (0.5 * display->getPixelsPerSecond()));
        mixer->removeSource (voice, true);
        view->refreshFromModel();
    }
}

TEST_F (ScoreNotes, OutOfKeyNotesGetTheAccidentalOfTheirKey)
{
    struct Case
    {
        float pitch;
        int key;
        juce::juce_wchar accidental;
    };
    const Case cases[] = {
        { 62.0f, 0, 0 },             // D in C major
        { 66.0f, 2, 0 },             // F sharp in D major
        { 61.0f, 0, sharpChar },     // C sharp in C major
        { 61.0f, 5, flatChar },      // D flat in F major
        { 70.0f, 12, 0 },            // B flat in C minor
        { 66.0f, 12, flatChar },     // G flat in C minor
        { 65.0f, 2, naturalChar },   // F in D major
        { 71.0f, 17, naturalChar },  // B in F minor
    };
    for (auto& c : cases)
    {
        auto* voice = addVoice (0, { { 50, 100, c.pitch } }, c.key);
        auto& n = note (display->getNumDisplayTracks() - 1, 0);
        EXPECT_EQ (n.getAccidental(), c.accidental) << c.pitch << " in " << c.key;
        const auto image = paintToImage (n);
        if (c.accidental == 0)
            EXPECT_EQ (blackPixels (image), 0) << c.pitch << " in " << c.key;
        else
            EXPECT_GT (blackPixels (image), 15) << c.pitch << " in " << c.key;
        if (c.accidental == naturalChar)
            writeScreenshot (image, "score_note_natural");
        mixer->removeSource (voice, true);
        view->refreshFromModel();
    }
}

TEST_F (ScoreNotes, AnInactiveVoicesNoteIsDrawnAtHalfStrengthInTheSamePlace)
{
    addVoice (0, { { 50, 100, 64.0f } });
    addVoice (1, { { 50, 100, 64.0f } });
    mixer->setTrackActive (0, true);
    ASSERT_TRUE (display->isTrackActive (0));
    ASSERT_FALSE (display->isTrackActive (1));

    looks.calls.clear();
    paintToImage (note (0, 0));
    paintToImage (note (1, 0));
    ASSERT_EQ (looks.calls.size(), 2u);
    const auto& active = looks.calls[0];
    const auto& inactive = looks.calls[1];
    EXPECT_EQ (active.what, "bar");
    EXPECT_EQ (inactive.what, "bar");
    EXPECT_EQ (juce::Rectangle<float> (active.x, active.y, active.w, active.h),
               juce::Rectangle<float> (inactive.x, inactive.y, inactive.w, inactive.h));
    EXPECT_FLOAT_EQ (active.x, 2.0f);
    EXPECT_FLOAT_EQ (active.y, 1.33f);
    EXPECT_NEAR (active.h, 3.0f * display->getRowHeight() - 2.66f, 1e-4f);
    EXPECT_NEAR (inactive.colour.getFloatAlpha() - 0.1f, 0.5f * (active.colour.getFloatAlpha() - 0.1f), 0.01f);
    EXPECT_GT (active.colour.getFloatAlpha(), inactive.colour.getFloatAlpha());
}

TEST_F (ScoreNotes, TheKeyForANoteComesFromItsVoiceOrTheHarmonyAtIt)
{
    // A harmonized melody in key 3 whose region over 1-2 s is in key 9, a harmony part of that
    // region, a part without controllers and a recorded melody in key 4.
    auto* melody = makeHarmonyVoice ({ { 0, 50, 60.0f }, { 120, 170, 62.0f } });
    auto* controller = new KeyedMainController();
    controller->key = 3;
    controller->setMelodySource (melody, false);
    auto* sub = new KeyedSubController();
    sub->key = 9;
    controller->addSubController (sub);
    auto* part = makeHarmonyVoice ({ { 0, 50, 64.0f } }, 1.0);
    part->setPlaybackOffset (1.0);
    sub->addVoice (part);
    auto* loose = makeHarmonyVoice ({ { 0, 50, 67.0f } });
    loose->setOutputKeyIndex (7);
    addToMixer (melody, 0);
    addToMixer (part, 1);
    addToMixer (loose, 2);
    addVoice (3, { { 0, 50, 65.0f } }, 4);

    struct Case
    {
        int track, note, key;
        const char* what;
    };
    const Case cases[] = {
        { 0, 0, 3, "melody with controller, outside the region: the controller's key" },
        { 0, 1, 9, "melody with controller, inside the region: the region's key" },
        { 1, 0, 9, "harmony part of the region: the region's key" },
        { 2, 0, 7, "harmony-capable voice without controllers: its own key" },
        { 3, 0, 4, "recorded melody: its key index" },
    };
    for (auto& c : cases)
    {
        auto& n = note (c.track, c.note);
        EXPECT_EQ (n.getKeyForNote(), c.key) << c.what;
        EXPECT_EQ (n.getKey(), c.key) << c.what;
    }
}

TEST_F (ScoreNotes, ANoteTakesTheMouseOverItsWholeArea)
{
    addVoice (0, { { 50, 100, 64.0f } });
    auto& n = note (0, 0);
    const int w = n.getWidth(), h = n.getHeight();
    for (auto p : { juce::Point<int> (0, 0), { w - 1, 0 }, { w / 2, h / 2 }, { 0, h - 1 }, { w - 1, h - 1 } })
        EXPECT_TRUE (n.hitTest (p.x, p.y)) << p.toString();
}
