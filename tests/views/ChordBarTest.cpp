// The chord bar over a harmonized melody, headless (this suite runs in the sanitizer build):
// chord names, where the buttons go, the chord menu and its undo step, live-input chords, and
// hovering and selecting buttons. Menus are picked through their asynchronous callback.
#include "dsp/harmony/ChordsAndScales.h"
#include "views/arrangement/CtvrJChordChangeAction.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "gui/ChordBarFixtures.h"
#include "support/editor/MelodyRegions.h"

using namespace chordbar;
using namespace testsupport;

namespace
{
const std::vector<int> cMajor { 60, 62, 64, 65, 67, 69, 71, 72 };

struct ChordBar : ViewWithChordBar, ::testing::Test
{
    ChordBar()
    {
        melody = &addMelody (cMajor);
        show();
    }

    CtvrJHarmonizerChordContainer& chords() { return melody->controller->getChords(); }

    // What the menu of button i offers: ids and texts.
    struct Menu
    {
        std::vector<int> ids;
        juce::StringArray texts;
        ScaleChordArray chords;
        int count = 0;
    };
    Menu menuOf (int i)
    {
        Menu m;
        const auto menu = button (i).createChordMenu (m.chords, m.count);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            m.ids.push_back (it.getItem().itemID);
            m.texts.add (it.getItem().text);
        }
        return m;
    }

    // The id of the chord in button i's menu, 0 when it is not there.
    int idOf (const Menu& m, const ChordDescriptor& c)
    {
        for (int k = 0; k < m.count; ++k)
            if (sameChord (m.chords[(size_t) k], c))
                return k + 1;
        return 0;
    }

    Melody* melody = nullptr;
    ScopedInputState input;
};

const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const auto shiftAlt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier
                                          | juce::ModifierKeys::altModifier);
} // namespace

TEST (ChordNames, NameTheRootByCaseAndTheChordBySuffix)
{
    struct Case
    {
        int root, triad, four;
        bool flats;
        const char* name;
    };
    const Case cases[] = {
        { 9, 1, 16, false, "a" },       { 11, 5, 12, false, "b m7b5" }, { 0, 5, 16, false, "--" },
        { 0, 5, 9, false, "C M7" },     { 2, 5, 13, false, "d dim7" },  { 7, 3, 16, false, "G aug" },
        { 10, 5, 11, true, "Bb 7" },    { 10, 5, 11, false, "A# 7" },   { 1, 5, 14, true, "db mM7" },
        { 3, 5, 10, false, "d# m7" },   { 6, 2, 16, true, "gb dim" },   { 4, 0, 16, false, "E" },
        { 0, 5, 15, false, "--" },      { -1, 0, 16, false, "--" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + juce::String (c.triad) + " " + juce::String (c.four));
        EXPECT_EQ (getChordName (chordOf (c.root, c.triad, c.four), c.flats), juce::String (c.name));
    }
}

// ---- rebuild --------------------------------------------------------------------------------

TEST_F (ChordBar, OneButtonPerNoteOfTheChordVoicesOnTheFirstTrackPlacedLikeTheNote)
{
    // Not counted: a melody on track 1, and a voice on track 0 that no controller harmonizes.
    addMelody ({ 60, 62 }, 0.0, 1, false);
    auto& plain = addMelody ({ 64 }, 5.0, 0, false);
    plain.voice->setMainController (nullptr);
    view.refreshFromModel();
    bar->rebuild();

    ASSERT_EQ (bar->getNumButtons(), 8);
    EXPECT_EQ (bar->getHeight(), 20);
    EXPECT_EQ (button (2).getBounds(), juce::Rectangle<int> (200, 0, 100, 20));   // 1.0 to 1.5 s at 200 px/s
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (button (i).getChordIndex(), i);
        EXPECT_EQ (button (i).getController(), melody->controller);
        EXPECT_TRUE (button (i).isEnabled());
        EXPECT_TRUE (sameChord (button (i).getChord(), chords().getChord (i))) << i;
    }
    EXPECT_EQ (bar->getTitle(), "chords");
}

TEST_F (ChordBar, NotesWithoutAChordOrPastTheVoicesEndGetEmptyDisabledButtons)
{
    // The last note has no chord: zero size.
    chords().removeChordAt (7);
    bar->rebuild();
    EXPECT_EQ (button (7).getBounds(), juce::Rectangle<int> (700, 0, 0, 0));
    EXPECT_EQ (button (6).getWidth(), 100);

    // The voice ends inside note 5: its button stops there, and the later notes' buttons lose
    // their place, their chord and their controller.
    melody->voice->setEndTime (2.7);
    bar->rebuild();
    ASSERT_EQ (bar->getNumButtons(), 8);
    EXPECT_EQ (button (5).getBounds(), juce::Rectangle<int> (500, 0, 40, 20));
    for (int i : { 6, 7 })
    {
        EXPECT_TRUE (button (i).getBounds().isEmpty()) << i;
        EXPECT_FALSE (button (i).isEnabled()) << i;
        EXPECT_EQ (button (i).getController(), nullptr) << i;
        EXPECT_EQ (button (i).getChord().Root, -1) << i;
    }
}

TEST_F (ChordBar, NotesInARegionThatHarmonizesWithoutChordsAreDisabledAndShowATilde)
{
    melody->sub->setInt (9, Sub::parallel);
    bar->rebuild();
    EXPECT_FALSE (button (3).isEnabled());

    // Disabled: a tilde at the top instead of the name at the bottom.
    button (3).setSize (60, 20);
    const auto disabled = button (3).createComponentSnapshot (button (3).getLocalBounds());
    melody->sub->setInt (9, Sub::threeVoicedIntelligent);
    bar->rebuild();
    button (3).setSize (60, 20);
    const auto enabled = button (3).createComponentSnapshot (button (3).getLocalBounds());
    auto inkRows = [] (const juce::Image& image, int from, int to)
    {
        int ink = 0;
        for (int y = from; y < to; ++y)
            for (int x = 4; x < image.getWidth() - 4; ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
        return ink;
    };
    EXPECT_GT (inkRows (disabled, 0, 8), 0);
    EXPECT_EQ (inkRows (disabled, 12, 17), 0);
    EXPECT_GT (inkRows (enabled, 8, 17), 0);
}

TEST_F (ChordBar, WithoutACurrentMixerARebuildChangesNothing)
{
    CtvrJMixerManager other { true };
    auto* own = new CtvrJPositionableMixerAudioSource (juce::Colours::red);
    other.addMixer (own);
    other.setCurrentMixer (0, false);
    auto* voice = new TestHarmonyVoice (fake, 1.1);
    voice->addNote (0, 50, 60.0f);
    voice->addNote (50, 100, 64.0f);
    (new CtvrJHarmonizerQuorvaneCtrl())->setMelodySource (voice, true);
    own->addSourceToTrack (voice, 0, false, true);

    CtvrJAdditionalHarmonyBar lonely (&other, &undo);
    lonely.setBounds (0, 0, 1000, 20);
    lonely.rebuild();
    ASSERT_EQ (lonely.getNumButtons(), 2);
    const auto before = lonely.getButton (1)->getBounds();

    // The mixer leaves the manager, and its voice shrinks: the buttons stay as they were.
    other.removeMixer (0, false);
    std::unique_ptr<CtvrJPositionableMixerAudioSource> keep (own);
    ASSERT_EQ (other.getCurrentMixer(), nullptr);
    voice->setEndTime (0.2);
    lonely.rebuild();
    EXPECT_EQ (lonely.getNumButtons(), 2);
    EXPECT_EQ (lonely.getButton (1)->getBounds(), before);
}
