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
// Eight ascending MIDI notes, each 0.5 s long in the fixture's melody, so the bar starts with
// eight buttons 100 px wide at 200 px/s.
const std::vector<int> cMajor { 60, 62, 64, 65, 67, 69, 71, 72 };

// Each test starts with that melody harmonized and the view shown; the ScopedInputState member
// makes product code see the modifiers the send* helpers set instead of the real keyboard.
struct ChordBar : ViewWithChordBar, ::testing::Test
{
    ChordBar()
    {
        melody = &addMelody (cMajor);
        show();
    }

    // The first melody's chords, indexed like its notes and its buttons.
    CtvrJHarmonizerChordContainer& chords() { return melody->controller->getChords(); }

    // What the menu of button i offers: ids and texts.
    struct Menu
    {
        std::vector<int> ids;
        juce::StringArray texts;
        ScaleChordArray chords;
        int count = 0;
    };
    // createChordMenu fills m.chords and m.count alongside the menu, so a test can match each
    // item's id and text to the chord it stands for.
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
        // Menu ids are one-based positions in m.chords, so chord k has id k + 1 and 0 is free to
        // mean not found.
        for (int k = 0; k < m.count; ++k)
            if (sameChord (m.chords[(size_t) k], c))
                return k + 1;
        return 0;
    }

    Melody* melody = nullptr;
    ScopedInputState input;
};

// Each set keeps the left button, because passing mods to the send* helpers replaces their
// left-button default.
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
    // The flats flag changes only the spelling of the root: 10 gives Bb with it and A# without. A
    // root of -1, and the pairs 5 with 16 and 5 with 15 on root 0, give "--".
    const Case cases[] = {
        { 9, 1, 16, false, "a" },       { 11, 5, 12, false, "b m7b5" }, { 0, 5, 16, false, "--" },
        { 0, 5, 9, false, "C M7" },     { 2, 5, 13, false, "d dim7" },  { 7, 3, 16, false, "G aug" },
        { 10, 5, 11, true, "Bb 7" },    { 10, 5, 11, false, "A# 7" },   { 1, 5, 14, true, "db mM7" },
        { 3, 5, 10, false, "d# m7" },   { 6, 2, 16, true, "gb dim" },   { 4, 0, 16, false, "E" },
        { 0, 5, 15, false, "--" },      { -1, 0, 16, false, "--" },
    };
    for (const auto& c : cases)
    {
        // The three numbers label a failure, since several cases share the name "--".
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
        // Buttons are numbered in note order, each bound to the first melody's controller and
        // showing the chord stored at its own index.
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
    // x stays at note 7's start, 7 × 100 = 700 px, while width and height drop to zero.
    EXPECT_EQ (button (7).getBounds(), juce::Rectangle<int> (700, 0, 0, 0));
    EXPECT_EQ (button (6).getWidth(), 100);

    // The voice ends inside note 5: its button stops there, and the later notes' buttons lose
    // their place, their chord and their controller.
    melody->voice->setEndTime (2.7);
    bar->rebuild();
    ASSERT_EQ (bar->getNumButtons(), 8);
    // Note 5 covers 2.5 to 3.0 s, so an end at 2.7 s leaves (2.7 - 2.5) × 200 = 40 px; notes 6 and
    // 7 start at 3.0 s and 3.5 s, after the end.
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
    // With Sub::parallel in setting 9 the buttons become disabled; Sub::threeVoicedIntelligent
    // below enables them again.
    melody->sub->setInt (9, Sub::parallel);
    bar->rebuild();
    EXPECT_FALSE (button (3).isEnabled());

    // Disabled: a tilde at the top instead of the name at the bottom.
    button (3).setSize (60, 20);
    const auto disabled = button (3).createComponentSnapshot (button (3).getLocalBounds());
    melody->sub->setInt (9, Sub::threeVoicedIntelligent);
    bar->rebuild();
    // The rebuild sizes the button to its note again, so it is forced back to 60 × 20 before the
    // second snapshot, keeping both images the same size.
    button (3).setSize (60, 20);
    const auto enabled = button (3).createComponentSnapshot (button (3).getLocalBounds());
    // Counts pixels with alpha above 100 in rows from to to - 1, skipping 4 px at each side edge.
    auto inkRows = [] (const juce::Image& image, int from, int to)
    {
        int ink = 0;
        for (int y = from; y < to; ++y)
            for (int x = 4; x < image.getWidth() - 4; ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
        return ink;
    };
    // Disabled: ink in rows 0 to 7 and none in 12 to 16; enabled: ink in rows 8 to 16, where the
    // name sits.
    EXPECT_GT (inkRows (disabled, 0, 8), 0);
    EXPECT_EQ (inkRows (disabled, 12, 17), 0);
    EXPECT_GT (inkRows (enabled, 8, 17), 0);
}

TEST_F (ChordBar, WithoutACurrentMixerARebuildChangesNothing)
{
    // A separate manager whose only mixer holds a two-note voice, so the bar built on it does not
    // depend on the fixture's view.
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
    // From here the unique_ptr owns the mixer and deletes it when the test ends.
    std::unique_ptr<CtvrJPositionableMixerAudioSource> keep (own);
    ASSERT_EQ (other.getCurrentMixer(), nullptr);
    // Shrinking the voice to 0.2 s would move button 1 if a rebuild read it, so unchanged bounds
    // show the rebuild left the buttons alone.
    voice->setEndTime (0.2);
    lonely.rebuild();
    EXPECT_EQ (lonely.getNumButtons(), 2);
    EXPECT_EQ (lonely.getButton (1)->getBounds(), before);
}

// ---- the chord menu and its undo step ---------------------------------------------------------

TEST_F (ChordBar, TheMenuListsTheScaleChordsAtTheNoteNamedInTheNotesKey)
{
    ChordDescriptor scale[kScaleChordCapacity];
    // The engine's list of scale chords for these arguments; the menu must offer exactly these, in
    // this order.
    const int n = QuorvaneV2::listScaleChords (0, 0, scale, kScaleChordCapacity);
    ASSERT_EQ (n, 14);

    auto m = menuOf (2);
    ASSERT_EQ (m.count, n);
    std::vector<int> ids;
    for (int k = 1; k <= n; ++k)
        ids.push_back (k);
    // Ids run from 1 to n in list order, the numbering idOf relies on.
    EXPECT_EQ (m.ids, ids);
    for (int k = 0; k < n; ++k)
    {
        EXPECT_TRUE (sameChord (m.chords[(size_t) k], scale[k])) << k;
        EXPECT_EQ (m.texts[k], getChordName (scale[k], false)) << k;
    }
    EXPECT_EQ (m.texts[0], "C");

    // The region moves the output key up two semitones: the names follow the notes, the chords
    // stay in the melody's key.
    melody->sub->setInt (5, 2);
    melody->sub->harmonize();
    bar->rebuild();
    ASSERT_EQ (button (2).getTransposition(), 2);
    m = menuOf (2);
    EXPECT_EQ (m.texts[0], "D");
    for (int k = 0; k < n; ++k)
    {
        auto named = scale[k];
        // Each reference chord is renamed a whole tone up, e.g. root 11 becomes (11 + 2) % 12 = 1,
        // while the stored chord is compared untransposed.
        named.Root = (named.Root + 2) % 12;
        EXPECT_EQ (m.texts[k], getChordName (named, false)) << k;
        EXPECT_TRUE (sameChord (m.chords[(size_t) k], scale[k])) << k;
    }
}

TEST_F (ChordBar, TheMenuOfANoteInARegionInAnotherKeyListsThatRegionsChords)
{
    // A second melody whose region reads its input in D major.
    auto& second = addMelody ({ 62, 64, 66 }, 5.0);
    second.sub->setInt (0, 2);
    second.sub->setInt (5, 2);
    second.sub->harmonize();
    // The engine left in the first region's key.
    melody->sub->applyEngineSettings();
    bar->rebuild();
    // Eight buttons from the first melody plus three from the second; button 9 is the second
    // melody's middle note.
    ASSERT_EQ (bar->getNumButtons(), 11);

    ChordDescriptor d[kScaleChordCapacity];
    // Listed with 2 as the second argument, matching the second region, so the menu follows the
    // note's own region rather than the engine's current key.
    const int n = QuorvaneV2::listScaleChords (0, 2, d, kScaleChordCapacity);
    const auto m = menuOf (9);
    ASSERT_EQ (m.count, n);
    for (int k = 0; k < n; ++k)
        EXPECT_TRUE (sameChord (m.chords[(size_t) k], d[k])) << k;
}

TEST_F (ChordBar, AChosenChordChangesTheSelectedButtonsOfTheControllerInOneStep)
{
    // The second controller's two notes become buttons 8 and 9, after the first melody's eight.
    auto& second = addMelody ({ 60, 64 }, 5.0);
    view.refreshFromModel();
    bar->rebuild();
    ASSERT_EQ (bar->getNumButtons(), 10);

    for (int i : { 1, 3, 5, 8 })
    {
        // Ctrl clicks add buttons 1, 3 and 5 of the first controller and button 8 of the second to
        // the selection.
        sendMouseDown (button (i), { 5.0f, 5.0f }, ctrl);
        sendMouseUp (button (i), { 5.0f, 5.0f }, { 5.0f, 5.0f }, ctrl);
    }
    ASSERT_EQ (bar->getSelection().getNumSelected(), 4);

    // A chord none of the four has.
    const auto m = menuOf (0);
    int id = 0;
    // Takes the first menu chord held by none of buttons 0, 1, 3 and 5, so a change shows on every
    // one of them; its id is its index plus one.
    for (int k = 0; k < m.count && id == 0; ++k)
    {
        bool used = false;
        for (int i : { 0, 1, 3, 5 })
            used = used || sameChord (chords().getChord (i), m.chords[(size_t) k]);
        id = used ? 0 : k + 1;
    }
    ASSERT_GT (id, 0);
    const auto chosen = m.chords[(size_t) (id - 1)];

    std::vector<ChordDescriptor> before;
    for (int i = 0; i < 8; ++i)
        before.push_back (chords().getChord (i));
    const auto secondBefore = second.controller->getChords().getChord (0);
    const auto harmonyBefore = harmonyOf (*melody);
    const int steps = undo.getUndoDescriptions().size();

    // Calls the menu callback as the asynchronous menu would, with button 0 as the clicked button
    // even though it is not selected.
    button (0).makeMenuCallback (m.chords, m.count) (id);

    EXPECT_EQ (undo.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (undo.getUndoDescription(), "change chord");
    auto changed = [&]
    {
        std::vector<int> r;
        for (int i = 0; i < 8; ++i)
            if (sameChord (chords().getChord (i), chosen))
                r.push_back (i);
        return r;
    };
    // The clicked button and the selected buttons of its own controller change; button 8, on the
    // other controller, keeps its chord.
    EXPECT_EQ (changed(), (std::vector<int> { 0, 1, 3, 5 }));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (chords().getChordFlag (i), 0);
    EXPECT_TRUE (sameChord (second.controller->getChords().getChord (0), secondBefore));
    EXPECT_EQ (bar->getSelection().getNumSelected(), 0);
    const auto harmonyAfter = harmonyOf (*melody);
    EXPECT_NE (harmonyAfter, harmonyBefore);

    // One undo restores all eight chords and the harmony; redo brings back the same chords and the
    // same harmony.
    ASSERT_TRUE (undo.undo());
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (sameChord (chords().getChord (i), before[(size_t) i])) << i;
    EXPECT_EQ (harmonyOf (*melody), harmonyBefore);

    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (changed(), (std::vector<int> { 0, 1, 3, 5 }));
    EXPECT_EQ (harmonyOf (*melody), harmonyAfter);
}

TEST_F (ChordBar, AButtonDeletedWhileItsMenuIsOpenIgnoresTheChoice)
{
    const auto m = menuOf (7);
    // The callback is made while note 7 and its button exist; the note is then removed and the bar
    // rebuilt to seven buttons before the callback fires.
    auto pick = button (7).makeMenuCallback (m.chords, m.count);
    melody->voice->removeNote (melody->voice->getPitchObject (7));
    bar->rebuild();
    ASSERT_EQ (bar->getNumButtons(), 7);

    const int steps = undo.getUndoDescriptions().size();
    // No undo step is added, so the stale choice is dropped.
    pick (1);
    EXPECT_EQ (undo.getUndoDescriptions().size(), steps);
}

TEST_F (ChordBar, ALiveInputChordIsCommittedAsOneStepInTheMelodysKey)
{
    // Runs once untransposed and once with the output two semitones up.
    for (const int t : { 0, 2 })
    {
        SCOPED_TRACE (t);
        melody->sub->setInt (5, t);
        melody->sub->harmonize();
        bar->rebuild();
        ASSERT_EQ (button (3).getTransposition(), t);
        const auto old = chords().getChord (3);
        // A chord five semitones above the old root, wrapped into 0 to 11, e.g. old root 9 gives
        // 2.
        const auto live = chordOf ((old.Root + 5) % 12, 1);

        // The same chord as the button's: nothing to commit.
        const int steps = undo.getUndoDescriptions().size();
        chords().setChordAt (3, old, -1.0, 1);
        bar->rebuild();
        EXPECT_EQ (undo.getUndoDescriptions().size(), steps);

        // A different chord is committed by the rebuild as one step, and its flag returns to 0.
        chords().setChordAt (3, live, -1.0, 1);
        bar->rebuild();
        EXPECT_EQ (undo.getUndoDescriptions().size(), steps + 1);
        EXPECT_EQ (undo.getUndoDescription(), "change chord");
        EXPECT_EQ (chords().getChordFlag (3), 0);
        EXPECT_TRUE (sameChord (chords().getChord (3), live));
        // The container keeps the chord in the melody's key, while the button shows it shifted by
        // t, e.g. root 10 with t = 2 shows root 0.
        EXPECT_EQ (button (3).getChord().Root, (live.Root + t) % 12);

        ASSERT_TRUE (undo.undo());
        EXPECT_TRUE (sameChord (chords().getChord (3), old));
        // Leaves no undo or redo steps behind for the second pass.
        undo.clearUndoHistory();
    }
}

TEST_F (ChordBar, ALiveInputChordArrivingDuringANoteDragIsCommittedAfterTheRelease)
{
    // Note 3 of the first melody's track; the assertion checks that the drag edits the fixture's
    // voice.
    auto& note = *display().getNoteObject (0, 3);
    ASSERT_EQ (display().findTrackOfNote (&note)->source, static_cast<juce::PositionableAudioSource*> (melody->voice));
    const float rh = display().getRowHeight();
    const juce::Point<float> at ((float) note.getWidth() / 2.0f, (float) note.getHeight() / 2.0f);
    const float pitchBefore = melody->voice->getPitchObject (3)->getDisplayedPitch();
    const auto old = chords().getChord (3);
    const auto live = chordOf ((old.Root + 5) % 12, 1);

    sendMouseMove (note, at);
    sendMouseDown (note, at);
    // A drag two rows up, which the test later expects to raise the displayed pitch by 2.0.
    sendMouseDrag (note, at, at + juce::Point<float> (0.0f, -2.0f * rh));
    chords().setChordAt (3, live, -1.0, 1);
    bar->rebuild();
    // While the drag is in progress, the chord stays flagged and the bar holds it back as a
    // deferred commit instead of adding a step.
    EXPECT_EQ (chords().getChordFlag (3), 1);
    EXPECT_TRUE (bar->hasDeferredCommits());
    sendMouseUp (note, at, at + juce::Point<float> (0.0f, -2.0f * rh));

    // The commit follows the release through the message loop, so the test waits up to 10000 ms
    // for the flag to clear.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return chords().getChordFlag (3) == 0; }, 10000));
    const auto steps = undo.getUndoDescriptions();
    ASSERT_GE (steps.size(), 2);
    // Most recent first.
    EXPECT_EQ (steps[0], "change chord");
    EXPECT_EQ (steps[1], "edit pitch");
    const float moved = melody->voice->getPitchObject (3)->getDisplayedPitch();
    EXPECT_FLOAT_EQ (moved, pitchBefore + 2.0f);

    // The chord's step holds only the chord, the drag's step the whole drag.
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (sameChord (chords().getChord (3), old));
    EXPECT_FLOAT_EQ (melody->voice->getPitchObject (3)->getDisplayedPitch(), moved);
    // The second undo reverts the pitch and leaves the chord as the first undo restored it.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (melody->voice->getPitchObject (3)->getDisplayedPitch(), pitchBefore);
    EXPECT_TRUE (sameChord (chords().getChord (3), old));
}

// ---- hovering and selecting buttons -----------------------------------------------------------

TEST_F (ChordBar, ANarrowButtonWidensWhileTheMouseIsOverIt)
{
    // Shrinks button 4 to 20 px so that hovering has something to widen.
    button (4).setBounds (400, 0, 20, 20);
    sendMouseEnter (button (4), { 5.0f, 5.0f });
    EXPECT_TRUE (button (4).isHovered());
    // The widening is asynchronous, so the loop runs until the width reaches 25; x stays 400, so
    // the button grows to the right.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button (4).getWidth() == 25; }, 10000));
    EXPECT_EQ (button (4).getX(), 400);

    sendMouseExit (button (4), { 5.0f, 5.0f });
    EXPECT_FALSE (button (4).isHovered());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button (4).getWidth() == 20; }, 10000));

    // A wide one stays as it is.
    sendMouseEnter (button (5), { 5.0f, 5.0f });
    // Draining posted messages first means any widening would already have happened.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (button (5).getWidth(), 100);
    sendMouseExit (button (5), { 5.0f, 5.0f });
}

TEST_F (ChordBar, CtrlSelectsAButtonAndNotesAndChordsAreNeverSelectedTogether)
{
    ChangeCount changes (*bar);
    auto& note = *display().getNoteObject (0, 1);
    // A note is selected first, so the check below shows that the ctrl click clears it.
    display().getSelection().addToSelection (&note);

    sendMouseDown (button (2), { 5.0f, 5.0f }, ctrl);
    sendMouseUp (button (2), { 5.0f, 5.0f }, { 5.0f, 5.0f }, ctrl);
    ASSERT_TRUE (drainPostedMessages());
    // Counted only after draining posted messages, where exactly one change message must have
    // arrived.
    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (bar->getSelection().isSelected (&button (2)));
    EXPECT_TRUE (button (2).isSelected());
    EXPECT_EQ (display().getSelection().getNumSelected(), 0);

    // Any change of the canvas clears the chords.
    display().sendChangeMessage();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (bar->getSelection().getNumSelected(), 0);
    EXPECT_FALSE (button (2).isSelected());

    // A double click clears them too.
    bar->getSelection().addToSelection (&button (3));
    // The handler is called directly with a two-click event and no modifiers, not through
    // sendDoubleClick.
    button (3).mouseDoubleClick (makeMouseEvent (button (3), { 5.0f, 5.0f }, {}, 2));
    EXPECT_EQ (bar->getSelection().getNumSelected(), 0);

    // A disabled button takes no click.
    button (6).setEnabled (false);
    sendMouseDown (button (6), { 5.0f, 5.0f }, ctrl);
    EXPECT_EQ (bar->getSelection().getNumSelected(), 0);
}

TEST_F (ChordBar, ShiftExtendsTheSelectionFromTheLastSelectedButton)
{
    // C F G F C F G C on the first melody, two notes of a second one after it.
    const int roots[] = { 0, 5, 7, 5, 0, 5, 7, 0 };
    // All eight chords use chordOf with 0 as the second argument, so buttons with equal roots hold
    // equal chords.
    for (int i = 0; i < 8; ++i)
        chords().setChordAt (i, chordOf (roots[i], 0), -1.0, 0);
    addMelody ({ 60, 64 }, 5.0);
    view.refreshFromModel();
    bar->rebuild();
    ASSERT_EQ (bar->getNumButtons(), 10);

    struct Case
    {
        const char* what;
        std::vector<int> before;
        int clicked;
        juce::ModifierKeys mods;
        std::vector<int> after;
        int messages;
        int disabled = -1;
    };
    // With shift+alt, only buttons whose chord equals the anchor's join: from button 1 (root 5) to
    // 6 gives 1, 3 and 5, and button 6 itself (root 7) is left out. A shift click on a button of
    // another controller than the anchor's changes nothing and sends no message.
    const Case cases[] = {
        { "empty selection", {}, 3, shift, { 3 }, 1 },
        { "forward", { 1 }, 4, shift, { 1, 2, 3, 4 }, 1 },
        { "backward", { 5 }, 2, shift, { 2, 3, 4, 5 }, 1 },
        { "from the last selected", { 6, 1 }, 3, shift, { 1, 2, 3, 6 }, 1 },
        { "disabled skipped", { 0 }, 4, shift, { 0, 1, 2, 4 }, 1, 3 },
        { "equal chords only", { 1 }, 6, shiftAlt, { 1, 3, 5 }, 1 },
        { "equal chords backward", { 7 }, 0, shiftAlt, { 0, 4, 7 }, 1 },
        { "another controller", { 8 }, 3, shift, { 8 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from its own selection, set directly without clicks.
        bar->getSelection().deselectAll();
        for (int i : c.before)
            bar->getSelection().addToSelection (&button (i));
        if (c.disabled >= 0)
            button (c.disabled).setEnabled (false);
        // Messages from setting up the case are drained before ChangeCount starts, so only the
        // click's messages are counted.
        ASSERT_TRUE (drainPostedMessages());

        ChangeCount changes (*bar);
        sendMouseDown (button (c.clicked), { 5.0f, 5.0f }, c.mods);
        sendMouseUp (button (c.clicked), { 5.0f, 5.0f }, { 5.0f, 5.0f }, c.mods);
        ASSERT_TRUE (drainPostedMessages());

        std::vector<int> selected;
        for (int i = 0; i < bar->getNumButtons(); ++i)
            if (bar->getSelection().isSelected (&button (i)))
            {
                selected.push_back (i);
                EXPECT_TRUE (button (i).isSelected()) << i;
            }
        EXPECT_EQ (selected, c.after);
        EXPECT_EQ (changes.count, c.messages);
        // Re-enabled so that later cases see every button enabled.
        if (c.disabled >= 0)
            button (c.disabled).setEnabled (true);
    }
}

TEST_F (ChordBar, ASelectedButtonIsFilledWithTheBarsTextColour)
{
    // The bar reads its colours from component properties given as colour strings.
    bar->getProperties().set ("top_bar_text_color", juce::Colours::darkred.toString());
    bar->getProperties().set ("top_bar_background_color", juce::Colours::white.toString());
    auto pixelAt = [&] (int i)
    {
        const auto image = bar->createComponentSnapshot (bar->getLocalBounds().withWidth (900));
        // Samples row 1, 80 px into button i, in a fresh snapshot of the bar's first 900 px.
        return image.getPixelAt (button (i).getX() + 80, 1);
    };
    EXPECT_EQ (pixelAt (2), juce::Colours::white);
    bar->getSelection().addToSelection (&button (2));
    // Selection alone, with no rebuild, fills the button with the text colour, while the next
    // button keeps the background.
    EXPECT_EQ (pixelAt (2), juce::Colours::darkred);
    EXPECT_EQ (pixelAt (3), juce::Colours::white);
}
