// The grand staff's notation: staff positions and line pitches, the ledger lines a note gets
// below, between and above the staves, and the key signatures of the regions, read from the
// score background's pixels.
#include "views/score/ScoreNotation.h"

#include "ScoreTestFixtures.h"
#include "support/juce/Screenshots.h"

#include <set>

using namespace scoretest;
using namespace scorenotation;

TEST (ScoreNotation, StaffPositionsFollowTheSpelling)
{
    struct Case
    {
        float pitch;
        bool flat;
        float position;
    };
    // One diatonic step in semitone units, so seven steps span an octave of 12. For example, D at
    // 62 sits at 60 + step and B at 71 at 60 + 6 * step.
    const float step = 12.0f / 7.0f;
    // Sharps share the position of the natural below them and flats that of the natural above: 61
    // maps to 60 when sharp and to 60 + step when flat. Fractional pitches move proportionally, so
    // 60.4 maps to 60 + 0.4 * step. At the top of the range, 127 is four steps above the C at 120.
    const Case cases[] = {
        { 60.0f, false, 60.0f },         { 61.0f, false, 60.0f },         { 61.0f, true, 60.0f + step },
        { 62.0f, false, 60.0f + step },  { 71.0f, false, 60.0f + 6 * step }, { 70.0f, true, 60.0f + 6 * step },
        { 72.0f, false, 72.0f },         { 60.4f, false, 60.0f + 0.4f * step }, { 59.6f, false, 60.0f - 0.4f * step },
        { 0.0f, false, 0.0f },           { 127.0f, false, 120.0f + 4 * step },
    };
    for (auto& c : cases)
        EXPECT_NEAR (staffPosition (c.pitch, c.flat), c.position, 1e-4f) << c.pitch << (c.flat ? " flat" : " sharp");
}

TEST (ScoreNotation, TheStavesLinePitchesMoveWithTheTransposition)
{
    struct Case
    {
        int transposition;
        std::set<int> bass, treble;
    };
    const Case cases[] = {
        { 0, { 43, 47, 50, 53, 57 }, { 64, 67, 71, 74, 77 } },
        { 12, { 55, 59, 62, 65, 69 }, { 76, 79, 83, 86, 89 } },
        { -24, { 19, 23, 26, 29, 33 }, { 40, 43, 47, 50, 53 } },
    };
    // For each transposition, pitches across the span of each staff are scanned and isLinePitch
    // picks those that sit on a staff line. The expected sets are the untransposed ones shifted by
    // the transposition in semitones.
    for (auto& c : cases)
    {
        std::set<int> bass, treble;
        // Out parameter that isLinePitch fills with the line's staff position. The scan only needs
        // the yes or no answer.
        float position = 0.0f;
        for (int p = c.transposition + 43; p <= c.transposition + 57; ++p)
            if (isLinePitch (p, false, c.transposition, position))
                bass.insert (p);
        for (int p = c.transposition + 64; p <= c.transposition + 77; ++p)
            if (isLinePitch (p, false, c.transposition, position))
                treble.insert (p);
        // Sharps share their naturals' lines; only the naturals are compared.
        auto naturals = [] (std::set<int> s) {
            // erase returns the following iterator, so only a kept element advances `it`
            // explicitly. isDiatonic with key 0 keeps exactly the white-key pitches.
            for (auto it = s.begin(); it != s.end();)
                it = isDiatonic (*it, 0) ? std::next (it) : s.erase (it);
            return s;
        };
        EXPECT_EQ (naturals (bass), c.bass) << c.transposition;
        EXPECT_EQ (naturals (treble), c.treble) << c.transposition;
    }
    // A line runs one step above the pitch's staff position, through the middle of its note.
    float line = 0.0f;
    ASSERT_TRUE (isLinePitch (64, false, 0, line));
    // For E at 64, the line is one step of 12/7 above staffPosition(64).
    EXPECT_NEAR (line, staffPosition (64.0f, false) + 12.0f / 7.0f, 1e-4f);
}

TEST (ScoreNotation, KeysCountTheirSharpsAndFlatsOnTheCircleOfFifths)
{
    struct Case
    {
        int key;
        int relativeMajor;
        bool flat;
        int accidentals;   // signed: sharps positive, flats negative
    };
    // Keys 12 and up read their relative major three semitones higher, wrapping at 12. Traced: 12
    // gives 3, 17 gives 8, 21 gives 0 and 23 gives 2.
    const Case cases[] = {
        { 0, 0, false, 0 },  { 7, 7, false, 1 },  { 6, 6, false, 6 },  { 1, 1, true, -5 }, { 5, 5, true, -1 },
        { 12, 3, true, -3 }, { 21, 0, false, 0 }, { 23, 2, false, 2 }, { 17, 8, true, -4 },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (relativeMajor (c.key), c.relativeMajor) << c.key;
        EXPECT_EQ (isFlatKey (c.key), c.flat) << c.key;
        const int q = circleOfFifths (c.key);
        // Fifths counts above 6 fold into flats. Key 1 expects -5, so q is 7 and 7 - 12 = -5; key
        // 7 gives q = 1, one sharp.
        EXPECT_EQ (q <= 6 ? q : q - 12, c.accidentals) << c.key;
    }
    // D major: F is out of the key, F sharp in it; minor keys read their relative major's notes.
    EXPECT_FALSE (isDiatonic (5, 2));
    EXPECT_TRUE (isDiatonic (6, 2));
    // Key 12 is checked against its relative major 3, where pitch class 3 belongs and 4 does not.
    EXPECT_TRUE (isDiatonic (3, 12));
    EXPECT_FALSE (isDiatonic (4, 12));
}

namespace
{
struct ScoreBackground : ScoreFixture
{
    ScoreBackground() { display->setRowHeight (8.0f, -1.0f); }

    float rh() const { return display->getRowHeight(); }
    int lineY (int pitch, bool flat = false) const
    {
        return yOfStaffPosition (staffPosition ((float) pitch, flat) + 12.0f / 7.0f, rh());
    }
    // Room for all 128 pitch rows at the current row height, plus two pixels.
    int imageHeight() const { return (int) (128.0f * rh()) + 2; }
};
} // namespace

TEST_F (ScoreBackground, NotesOutsideTheStavesGetTheirLedgerLinesAndNotesInsideNone)
{
    // Half-second notes from 0.5 s on; the column at 0.2 s shows the staves alone.
    addVoice (0, { { 50, 100, 60.0f }, { 100, 150, 36.0f }, { 150, 200, 84.0f }, { 200, 250, 50.0f },
                   { 250, 300, 70.0f }, { 300, 350, 59.0f } }, 0, 4.0);
    const auto image = background (800, imageHeight());
    // The x coordinate is 0.2 s converted to pixels, a column before any note starts.
    const auto staves = inkRows (image, (int) (0.2 * display->getPixelsPerSecond()), 0, image.getHeight());
    // Five lines for each of two staves. Ten rows means each line is exactly one pixel row at this
    // row height.
    EXPECT_EQ (staves.size(), 10u);

    struct Case
    {
        double middle;
        std::vector<int> lines;
    };
    const Case cases[] = {
        { 0.75, { 60 } }, { 1.25, { 36, 40 } }, { 1.75, { 81, 84 } }, { 2.25, {} }, { 2.75, {} }, { 3.25, {} },
    };
    for (auto& c : cases)
    {
        // Any inked row that is not a staff row is counted as a ledger line. Middle C at 60 gets
        // one, while 50, 70 and 59 lie close enough to the staves to get none.
        auto rows = inkRows (image, (int) (c.middle * display->getPixelsPerSecond()), 0, image.getHeight());
        std::vector<int> extra;
        for (int y : rows)
            if (std::find (staves.begin(), staves.end(), y) == staves.end())
                extra.push_back (y);
        std::vector<int> expected;
        for (int p : c.lines)
            expected.push_back (lineY (p));
        // inkRows returns rows top-down, but higher pitches have smaller y. The expected rows are
        // therefore sorted before the comparison, for example 84's line above 81's.
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (extra, expected) << c.middle;
    }
}

TEST_F (ScoreBackground, KeySignaturesPutTheirAccidentalsOnTheGivenLinesAndSpaces)
{
    struct Case
    {
        int key;
        bool flat;
        std::vector<int> treble, bass;
    };
    const Case cases[] = {
        { 6, false, { 77, 72, 79, 74, 69, 76 }, { 53, 48, 55, 50, 45, 52 } },
        { 1, true, { 71, 76, 69, 74, 67 }, { 47, 52, 45, 50, 43 } },
        { 12, true, { 71, 76, 69 }, { 47, 52, 45 } },
        { 21, false, {}, {} },
    };

    // The same voice in C major draws the same staves and boundaries without accidentals.
    auto* voice = addVoice (0, { { 50, 250, 65.0f } });
    const auto plain = background (300, imageHeight());
    // Height of the accidental glyph box. It scales with row height, so the boxes follow any
    // setRowHeight change.
    const float font = rh() * 72.0f / 7.0f;

    for (auto& c : cases)
    {
        voice->setKeyIndex (c.key);
        const auto image = background (300, imageHeight());
        // The box for accidental i is 2 * rh wide starting at x = i * 2 * rh. With rh = 8 the
        // third box starts at x = 32. Its top is the pitch's staff position turned into a row,
        // raised by 0.55 of the font height.
        auto boxAt = [&] (int i, int pitch) {
            const float y = (128.0f - staffPosition ((float) pitch, c.flat)) * rh() - font * 0.55f;
            return juce::Rectangle<float> ((float) i * 2.0f * rh(), y, 2.0f * rh(), font).toNearestInt();
        };
        for (size_t i = 0; i < c.treble.size(); ++i)
        {
            // Bass accidentals share a column with the treble one of the same index. In every case
            // each bass pitch is its treble pitch minus 24.
            EXPECT_GT (differingPixels (image, plain, boxAt ((int) i, c.treble[i])), 20) << c.key << " treble " << i;
            EXPECT_GT (differingPixels (image, plain, boxAt ((int) i, c.bass[i])), 20) << c.key << " bass " << i;
        }
        // Nothing past the last accidental.
        const int end = (int) ((float) c.treble.size() * 2.0f * rh());
        EXPECT_EQ (differingPixels (image, plain, { end + 1, 0, 300 - end - 1, image.getHeight() }), 0) << c.key;
    }
    // After the loop the voice still holds key 21, the last case, so this capture shows its
    // signature.
    writeScreenshot (drawToImage (300, imageHeight(), [this] (juce::Graphics& g) { display->drawKeyRows (g); }, juce::Colours::white),
                     "score_key_signature_key21");
    voice->setKeyIndex (6);
    writeScreenshot (drawToImage (300, imageHeight(), [this] (juce::Graphics& g) { display->drawKeyRows (g); }, juce::Colours::white),
                     "score_key_signature_key6");
    voice->setKeyIndex (1);
    writeScreenshot (drawToImage (300, imageHeight(), [this] (juce::Graphics& g) { display->drawKeyRows (g); }, juce::Colours::white),
                     "score_key_signature_key1");
}

TEST_F (ScoreBackground, AdjacentRegionsInOneKeyShowTheSignatureOnlyAtTheFirst)
{
    // A harmonized melody over 0-3 s with one harmonized region over 1-2 s.
    struct Case
    {
        int regionKey;
        bool signatureAt[3];
    };
    // With the region in the controller's key 2, only the first region needs a signature. With
    // region key 4, both the region and the return to key 2 after it redraw the signature.
    const Case cases[] = { { 2, { true, false, false } }, { 4, { true, true, true } } };

    std::vector<std::unique_ptr<TestHarmonyVoice>> parts;
    auto* melody = makeHarmonyVoice ({ { 0, 300, 62.0f } });
    auto* controller = new KeyedMainController();   // the melody owns it
    controller->setMelodySource (melody, false);
    auto* sub = new KeyedSubController();
    controller->addSubController (sub);
    auto& part = *parts.emplace_back (makeHarmonyVoice ({ { 0, 100, 66.0f } }, 1.0));
    part.setPlaybackOffset (1.0);
    sub->addVoice (&part);
    addToMixer (melody, 0);
    ASSERT_NEAR (sub->getStartTime(), 1.0, 1e-3);
    ASSERT_NEAR (sub->getEndTime(), 2.0, 1e-3);

    // Three seconds of timeline in pixels plus ten, so the closing region's start is inside the
    // image.
    const int w = (int) (3.0 * display->getPixelsPerSecond()) + 10;
    controller->key = 0;
    sub->key = 0;
    // The reference image is drawn with both keys at 0, which gives C major and no accidentals.
    const auto plain = background (w, imageHeight());
    for (auto& c : cases)
    {
        controller->key = 2;
        sub->key = c.regionKey;
        // Three regions: before the sub-controller's 1-2 s span, the span itself, and after it.
        const auto regions = display->collectSignatureRegions();
        ASSERT_EQ (regions.size(), 3u);
        const auto image = background (w, imageHeight());
        for (int r = 0; r < 3; ++r)
        {
            const auto x = (int) regions[(size_t) r].startX;
            // The signature's first accidental, the treble staff's F or B.
            const juce::Rectangle<int> first (x + 2, 0, (int) (2.0f * rh()) - 2, image.getHeight());
            EXPECT_EQ (differingPixels (image, plain, first) > 20, c.signatureAt[r]) << c.regionKey << " region " << r;
        }
        // The closing region took the controller's key, and so did the display.
        EXPECT_EQ (regions[2].key, 2);
        EXPECT_EQ (display->getCurrentKey(), 2);
    }
}

TEST_F (ScoreBackground, OnlyTheSelectedTracksMelodyAddsARegion)
{
    addVoice (1, { { 50, 150, 61.0f } }, 6);
    // The fixture activates only track 0, so a melody on inactive track 1 yields no region.
    EXPECT_TRUE (display->collectSignatureRegions().empty());
    mixer->setTrackActive (1, true);
    const auto regions = display->collectSignatureRegions();
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].key, 6);
    EXPECT_EQ (display->getCurrentKey(), 6);
}

