// The Harmony Settings tab without a window: which region it edits for a time range, which
// widgets it shows per mode and where, what every gesture records and how one undo reverts it,
// and what it does once its region's settings object is gone.
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/SnapToScaleIcon.h"
#include "support/editor/HarmonySettingsFixture.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

using namespace testsupport;

namespace
{
// Reduces the fixture's write log to the setting ids, in the order they were written. The tests
// below compare these sequences directly, reversed for undo.
std::vector<int> writtenIds (const CountingSettingsSubController& s)
{
    std::vector<int> ids;
    for (const auto& w : s.writes)
        ids.push_back (w.id);
    return ids;
}
} // namespace

// ---- the region in range -------------------------------------------------------------------

TEST (HarmonizationSettingsTab, LooksUpTheRegionJustInsideBothEndsOfTheRange)
{
    // One time range and whether the tab should find the 2 s to 5 s region for it.
    struct Case
    {
        double start, end;
        bool found;
    };
    // The region runs from 2 s to 5 s.
    const Case cases[] = { { 2.0, 5.0, true }, { 4.0, 5.0005, true }, { 1.0, 2.0, false }, { 4.0, 5.002, false },
                           { 1.99, 4.0, false }, { 3.0, 3.0, true } };

    // Each case gets a fresh fixture. The end may overshoot by 0.5 ms (5.0005) but not by 2 ms
    // (5.002). A range that ends exactly at the region's start (1 to 2) is not found. A start just
    // before the region (1.99) is not found either. A zero-length range inside the region (3 to 3)
    // is found.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " - " + juce::String (c.end));
        HarmonySettingsFixture f;
        f.tab->setTimeRange (c.start, c.end);
        // The tab is enabled exactly when it holds the region's settings.
        EXPECT_EQ (f.tab->getSettings(), c.found ? f.settings : nullptr);
        EXPECT_EQ (f.tab->isEnabled(), c.found);
    }
}

TEST (HarmonizationSettingsTab, RefreshesWhenTheRegionChangesAndOnEveryCallThatSpansTwo)
{
    HarmonySettingsFixture f;
    // Adds a second region from 5 s to 7 s next to the fixture's own. This lets 4 to 6 span two
    // regions and 6 to 7.5 span a region and empty time.
    f.model.region (5.0, 7.0);
    // Resets the counter so that refreshes made during construction are not counted.
    f.tab->refreshes = 0;

    // Nothing there, nothing shown: no refresh, however often.
    f.tab->setTimeRange (1.0, 2.0);
    f.tab->setTimeRange (1.0, 2.0);
    EXPECT_EQ (f.tab->refreshes, 0);

    // Finding the first region refreshes once. The next call lands on the same region, so it adds
    // no refresh.
    f.tab->setTimeRange (2.0, 5.0);
    f.tab->setTimeRange (2.5, 4.0);
    EXPECT_EQ (f.tab->refreshes, 1);
    EXPECT_EQ (f.tab->getSettings(), f.settings);

    // Two regions, or a region and nothing: no settings, and a refresh on every call.
    for (const auto& range : { std::pair { 4.0, 6.0 }, std::pair { 4.0, 6.0 }, std::pair { 6.0, 7.5 }, std::pair { 6.0, 7.5 } })
        f.tab->setTimeRange (range.first, range.second);
    // One refresh from before, plus one for each of the four spanning calls, even where a call
    // repeats the previous range.
    EXPECT_EQ (f.tab->refreshes, 5);
    EXPECT_EQ (f.tab->getSettings(), nullptr);
    EXPECT_FALSE (f.tab->isEnabled());
}

TEST (HarmonizationSettingsTab, TellsWhyThereIsNothingToEdit)
{
    HarmonySettingsFixture f;
    // A snapshot index of 0 or -1 gives the no-region text; index 2 gives the snapshot text.
    for (const auto& [index, text] : { std::pair { 0, CtvrJCantorelHarmonizationSettingsTab::noRegionMessage },
                                       std::pair { -1, CtvrJCantorelHarmonizationSettingsTab::noRegionMessage },
                                       std::pair { 2, CtvrJCantorelHarmonizationSettingsTab::snapshotMessage } })
    {
        // The index is changed between calls and read straight after, so getMessage must see the
        // current value on each call.
        f.snapshotIndex = index;
        EXPECT_EQ (f.tab->getMessage(), juce::String (text)) << index;
    }
    // Pins the exact user-facing texts so that a wording change shows up here.
    EXPECT_EQ (juce::String (CtvrJCantorelHarmonizationSettingsTab::noRegionMessage),
               "Harmony settings are only available for regions that are already harmonized.");
    EXPECT_EQ (juce::String (CtvrJCantorelHarmonizationSettingsTab::snapshotMessage),
               "You can't change the harmony settings of a snapshot.");
}

// ---- widgets per mode ----------------------------------------------------------------------

TEST (HarmonizationSettingsTab, ShowsKeyScaleModeAndTheModesOwnWidgetInFourColumns)
{
    HarmonySettingsFixture f;
    // Puts the tab on the fixture's region so that its widgets are shown.
    f.select();
    auto& t = *f.tab;
    // Indexed by the mode-to-widget mapping below.
    juce::Component* const modeWidgets[] = { &t.getVariantList(), &t.getAccordeon(), &t.getParallelBox(), &t.getMidiInputBox() };

    for (int mode = 0; mode < 8; ++mode)
    {
        SCOPED_TRACE (mode);
        f.settings->mode = mode;
        t.refreshFromSettings();
        // Modes 0 to 2 show the accordeon, mode 3 the parallel box, modes 4 to 6 the variant list
        // and mode 7 the MIDI input box. For example, mode 5 picks index 0, the variant list.
        juce::Component* const expected = modeWidgets[mode < 3 ? 1 : mode == 3 ? 2 : mode < 7 ? 0 : 3];
        for (auto* w : modeWidgets)
            EXPECT_EQ (w->isVisible(), w == expected);

        // Four columns start at x 138, 322, 506 and 690, each 184 apart and 151 wide. The key
        // selector is square, while the two lists are 176 high.
        EXPECT_EQ (t.getKeySelector().getBounds(), juce::Rectangle<int> (138, 20, 151, 151));
        EXPECT_EQ (t.getScaleList().getBounds(), juce::Rectangle<int> (322, 20, 151, 176));
        EXPECT_EQ (t.getModeList().getBounds(), juce::Rectangle<int> (506, 20, 151, 176));
        EXPECT_EQ (expected->getPosition(), juce::Point<int> (690, 20));
        EXPECT_EQ (expected->getWidth(), 151);
        EXPECT_EQ (t.getModeList().getNumItems(), 8);
        EXPECT_EQ (t.getModeList().getSelectedIndex(), mode);
    }
    EXPECT_EQ (t.getModeList().getItemText (7), "MIDI input");

    // A range outside the region disables the tab and hides all seven widgets.
    f.tab->setTimeRange (0.5, 1.0);
    EXPECT_FALSE (t.isEnabled());
    for (auto* w : { (juce::Component*) &t.getKeySelector(), (juce::Component*) &t.getScaleList(), (juce::Component*) &t.getModeList() })
        EXPECT_FALSE (w->isVisible());
    for (auto* w : modeWidgets)
        EXPECT_FALSE (w->isVisible());
}

TEST (HarmonizationSettingsTab, LoadsEveryWidgetFromTheSettings)
{
    HarmonySettingsFixture f;
    auto& s = *f.settings;
    s.outputRoot = 9;
    s.outputScale = 7;
    s.quantizeOutput = 0;
    s.mode = 1;
    s.voicesAbove = 3; // two harmony voices: shown as 2
    s.range = 1.0f;
    f.select();

    auto& t = *f.tab;
    EXPECT_EQ (t.getKeySelector().getSelectedKey(), 9);
    EXPECT_EQ (t.getScaleList().getSelectedIndex(), 7);
    EXPECT_EQ (t.getScaleList().getItemText (12), "Pentatonic min");
    // quantizeOutput 0 shows as an unticked toggle on the scale list.
    EXPECT_FALSE (t.getScaleList().getToggleState());
    EXPECT_EQ (t.getAccordeon().getNumHarmonyVoices(), 2);
    EXPECT_EQ (t.getAccordeon().getMelodyPosition(), 2);
    EXPECT_EQ (t.getAccordeon().getAmbitus(), 1.0f);

    // Parallel: interval x direction; an interval of -1 (voice off) shows 0.
    s.mode = 3;
    // The cylinders show voices 1 to 3: 3 × -1 = -3; an interval of -1 gives 0; and 2 × -1 = -2.
    // Voice 0's entries are not shown.
    s.intervals = { 0, 3, -1, 2 };
    s.directions = { 1, -1, 1, -1 };
    t.refreshFromSettings();
    auto& box = t.getParallelBox();
    EXPECT_EQ (box.getCylinder (0).getValue(), -3);
    EXPECT_EQ (box.getCylinder (1).getValue(), 0);
    EXPECT_EQ (box.getCylinder (2).getValue(), -2);
}

TEST (HarmonizationSettingsTab, RefillsTheVariantListOnlyForAnotherModesVariantsButAlwaysSelects)
{
    HarmonySettingsFixture f;
    auto& s = *f.settings;
    s.mode = 4;
    // The variant selection comes from subModes[mode - 4]: index 2 for mode 4 here, then 5 after
    // the change below, and 1 for mode 5.
    s.subModes = { 2, 1, 0 };
    f.select();
    auto& variants = f.tab->getVariantList();
    // Mode 4 offers nine variants.
    ASSERT_EQ (variants.getNumItems(), 9);
    EXPECT_EQ (variants.getSelectedIndex(), 2);

    // Same first text: the entries stay (the marker survives), the selection follows setting 10.
    variants.addItem ("marker", 99);
    s.subModes[0] = 5;
    f.tab->refreshFromSettings();
    EXPECT_EQ (variants.getNumItems(), 10);
    EXPECT_EQ (variants.getSelectedIndex(), 5);

    s.mode = 5;
    f.tab->refreshFromSettings();
    // Switching to mode 5's variants refills the list, which drops the marker and leaves four
    // entries.
    ASSERT_EQ (variants.getNumItems(), 4);
    EXPECT_EQ (variants.getItemText (0), "Tenor diatonic");
    EXPECT_EQ (variants.getSelectedIndex(), 1);
}

// ---- gestures ------------------------------------------------------------------------------

TEST (HarmonizationSettingsTab, EveryGestureIsOneTransactionThatOneUndoRevertsWithTheWidgets)
{
    using Tab = CountingSettingsTab;
    // Each case has a gesture, the setting ids it must write in order, and how many harmonize
    // calls the gesture and its undo must make.
    struct Case
    {
        const char* name;
        int mode;
        std::function<void (Tab&)> gesture;
        std::vector<int> ids;
        int harmonizeOnPerform, harmonizeOnUndo;
        // What the widget shows, to compare before the gesture and after its undo.
        std::function<float (Tab&)> shown;
    };
    // Key writes id 5, scale 6, mode 9, variant 10, the toggle 7 then 8, ambitus 12 and melody
    // position 13. The parallel wheels write four id pairs, 18/14 through 21/17, with 4 harmonize
    // calls on perform and 8 on undo. The mode case adds 100 while the accordeon is visible, so
    // its undo must also restore which widget shows.
    const Case cases[] = {
        { "key", 1, [] (Tab& t) { t.getKeySelector().setSelectedKey (4, true); }, { 5 }, 1, 1,
          [] (Tab& t) { return (float) t.getKeySelector().getSelectedKey(); } },
        { "scale", 1, [] (Tab& t) { t.getScaleList().setSelectedIndex (3, true); }, { 6 }, 1, 1,
          [] (Tab& t) { return (float) t.getScaleList().getSelectedIndex(); } },
        { "mode", 1, [] (Tab& t) { t.getModeList().setSelectedIndex (5, true); }, { 9 }, 1, 1,
          [] (Tab& t) { return (float) t.getModeList().getSelectedIndex() + (t.getAccordeon().isVisible() ? 100.0f : 0.0f); } },
        { "variant", 4, [] (Tab& t) { t.getVariantList().setSelectedIndex (2, true); }, { 10 }, 1, 1,
          [] (Tab& t) { return (float) t.getVariantList().getSelectedIndex(); } },
        { "toggle", 1, [] (Tab& t) { t.getScaleList().setToggleState (false, true); }, { 7, 8 }, 2, 2,
          [] (Tab& t) { return t.getScaleList().getToggleState() ? 1.0f : 0.0f; } },
        { "ambitus", 1, [] (Tab& t) { t.ambitusChanged (0.25f); }, { 12 }, 1, 1,
          [] (Tab& t) { return t.getAccordeon().getAmbitus(); } },
        { "melody position", 0, [] (Tab& t) { t.voiceArrangementChanged (2); }, { 13 }, 1, 1,
          [] (Tab& t) { return (float) t.getAccordeon().getMelodyPosition(); } },
        { "parallel", 3, [] (Tab& t) { t.parallelIntervalsChanged (-3, 2, 0); }, { 18, 14, 19, 15, 20, 16, 21, 17 }, 4, 8,
          [] (Tab& t) { return (float) (t.getParallelBox().getCylinder (0).getValue() * 100 + t.getParallelBox().getCylinder (1).getValue()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HarmonySettingsFixture f;
        f.settings->mode = c.mode;
        f.select();
        auto& t = *f.tab;
        // Read after select, so it reflects the widgets as loaded from the settings.
        const float before = c.shown (t);

        c.gesture (t);
        EXPECT_EQ (writtenIds (*f.settings), c.ids);
        EXPECT_EQ (f.settings->harmonizeCalls, c.harmonizeOnPerform);
        EXPECT_EQ (f.undo.getUndoDescription(), CtvrJCantorelHarmonizationSettingsTab::transactionName);
        // Each written setting is one action, and all of them go into the single named
        // transaction.
        EXPECT_EQ (f.undo.getNumActionsInCurrentTransaction(), (int) c.ids.size());
        EXPECT_NE (c.shown (t), before);

        // Clears the logs so that only what the undo writes is checked.
        f.settings->writes.clear();
        f.settings->harmonizeCalls = 0;
        ASSERT_TRUE (f.undo.undo());
        EXPECT_FALSE (f.undo.canUndo());
        EXPECT_EQ (f.settings->harmonizeCalls, c.harmonizeOnUndo);
        // Undo must write the same ids in reverse order; the parallel case, for example, ends with
        // 18.
        auto undone = c.ids;
        std::reverse (undone.begin(), undone.end());
        EXPECT_EQ (writtenIds (*f.settings), undone);
        EXPECT_EQ (c.shown (t), before);
    }
}

TEST (HarmonizationSettingsTab, ParallelWheelsBecomeDirectionsAndIntervalsOfTheFourVoices)
{
    struct Case
    {
        int second, third, fourth;
        std::array<int, 4> directions, intervals;
    };
    // The third and fourth voices have no unison: 0 there switches the voice off.
    const Case cases[] = { { 0, 0, 0, { 1, 1, 1, 1 }, { 0, 0, -1, -1 } },
                           { -3, 2, 0, { 1, -1, 1, 1 }, { 0, 3, 2, -1 } },
                           { 7, -7, -1, { 1, 1, -1, -1 }, { 0, 7, 7, 1 } } };
    // In the second case, -3 gives voice 1 direction -1 and interval 3, 2 gives voice 2 interval 2
    // upward, and 0 switches voice 3 off with interval -1. In the third case, -1 on voice 3 is
    // interval 1 downward. Voice 0 always keeps direction 1 and interval 0.
    for (const auto& c : cases)
    {
        HarmonySettingsFixture f;
        f.settings->mode = 3;
        f.select();
        f.tab->parallelIntervalsChanged (c.second, c.third, c.fourth);
        EXPECT_EQ (f.settings->directions, c.directions);
        EXPECT_EQ (f.settings->intervals, c.intervals);
        // The refresh shows what was recorded.
        EXPECT_EQ (f.tab->getParallelBox().getCylinder (0).getValue(), c.second);
        EXPECT_EQ (f.tab->getParallelBox().getCylinder (1).getValue(), c.third);
        // A switched-off fourth voice, stored as interval -1, reads back as 0.
        EXPECT_EQ (f.tab->getParallelBox().getCylinder (2).getValue(), c.fourth == 0 ? 0 : c.fourth);
    }
}

TEST (HarmonizationSettingsTab, ListsAndGesturesOutsideTheirSourceRecordNothing)
{
    HarmonySettingsFixture f;
    f.settings->mode = 4;
    f.select();
    auto& t = *f.tab;

    // No selection, a toggle on a list that has no toggle setting, and lists the tab does not own
    // must all leave the history and the write log empty.
    t.getVariantList().setSelectedIndex (-1, true);
    t.getModeList().setToggleState (true, true);
    CtvrJCantorelPageableListBox stranger;
    t.listSelectionChanged (&stranger);
    t.listToggleChanged (&stranger);
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_TRUE (f.settings->writes.empty());

    // Without a region the parallel wheels record nothing either.
    t.setTimeRange (0.5, 1.0);
    // Called after the range has left the region.
    t.parallelIntervalsChanged (1, 2, 3);
    EXPECT_FALSE (f.undo.canUndo());
}

// ---- the settings object goes --------------------------------------------------------------

TEST (HarmonizationSettingsTab, ARegionDeletedOutsideTheHistoryLeavesNothingToRecordOrUndo)
{
    HarmonySettingsFixture f;
    f.settings->mode = 3;
    f.select();
    auto& t = *f.tab;
    t.getKeySelector().setSelectedKey (6, true);
    ASSERT_TRUE (f.undo.canUndo());

    // As when its melody voice is deleted: the controller deletes the region's settings object.
    f.model.controller->removeSubController (f.settings, true);
    f.settings = nullptr;

    t.parallelIntervalsChanged (1, 2, 3);
    t.getScaleList().setSelectedIndex (4, true);
    // The later gestures add nothing, so the transaction still holds only the key change.
    EXPECT_EQ (f.undo.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (t.getSettings(), nullptr);
    EXPECT_FALSE (t.isEnabled());

    // The failed step makes the undo manager drop its whole history.
    f.undo.undo();
    // The failed undo leaves no undo and no redo behind.
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_FALSE (f.undo.canRedo());

    // The next time range finds nothing there; painting does not touch the freed object.
    t.setTimeRange (2.0, 5.0);
    EXPECT_EQ (t.getSettings(), nullptr);
    EXPECT_EQ (t.getMessage(), juce::String (CtvrJCantorelHarmonizationSettingsTab::noRegionMessage));
    // Same size as the tab. Painting must finish without reading the deleted settings; the test
    // has no assertion here beyond painting without failure.
    juce::Image image (juce::Image::ARGB, 980, 201, true);
    juce::Graphics g (image);
    t.paintEntireComponent (g, false);
}

// ---- hover texts and the MIDI lamp ---------------------------------------------------------

TEST (HarmonizationSettingsTab, RegistersSevenHoverTextsAndTheSnapIconExplainsItself)
{
    HarmonySettingsFixture f;
    // Exactly seven hover texts are registered on the tab.
    EXPECT_EQ (f.tab->getHoverTexts().getNumHoverTexts(), 7);
    // The scale list's toggle must be drawn by a SnapToScaleIcon, which carries its own tooltip.
    auto* icon = dynamic_cast<SnapToScaleIcon*> (f.tab->getScaleList().getToggleIconLook());
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (icon->getTooltip(), "Force melody to selected scale.");
}

TEST (HarmonizationSettingsTab, TheLampFollowsTheManagersMidiAndStopsListeningWhenTheTabGoes)
{
    HarmonySettingsFixture f;
    auto& lamp = f.tab->getMidiInputBox();
    struct Case
    {
        juce::MidiMessage message;
        bool lit;
    };
    // A note-on with velocity 0 counts as a note-off and darkens the lamp, while velocity 1 still
    // lights it. A controller message after a lit note-on leaves the lamp dark.
    const Case cases[] = { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), true },
                           { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), false },
                           { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 1), true },
                           { juce::MidiMessage::noteOff (1, 62), false },
                           { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), true },
                           { juce::MidiMessage::controllerEvent (1, 7, 100), false } };
    for (const auto& c : cases)
    {
        f.model.manager->sendMidiMessage (c.message, 0.0, nullptr);
        // The lamp changes through posted messages, so the queue is drained before each check.
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (lamp.isLit(), c.lit) << c.message.getDescription();
    }

    // Messages still in flight when the tab goes reach nothing (the sanitizer build checks it).
    f.model.manager->sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0.0, nullptr);
    // The tab is destroyed while one message is still queued. That message and the one sent
    // afterwards must not reach the destroyed tab when the queue is drained.
    f.tab.reset();
    f.model.manager->sendMidiMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), 0.0, nullptr);
    EXPECT_TRUE (drainPostedMessages());
}
