// The harmonize selection and paste commands of a real processor's interface content, without a
// window: what the current view selects and copies, the undo step each leaves, the settings tab
// and the Harmonize button's pulse.
#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJcantorelTabbedComponent.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "support/editor/ImportedMelodyRig.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

namespace
{
using UI = CtvrJCantorelUIComponent;

struct CommandRig : testsupport::ImportedMelodyRig
{
    // Passing the interface factory gives the processor its interface content without opening a
    // window.
    CommandRig() : ImportedMelodyRig (&UI::createFor) {}

    UI& content() { return *UI::of (processor); }
    // The false argument makes invokeDirectly run the command synchronously, so its effects can be
    // checked right after the call.
    bool invoke (int id) { return processor.getCommandManager().invokeDirectly (id, false); }

    // The content shows a view tab with nothing selected anywhere.
    void showViewWithoutSelection (int tab)
    {
        // Posted work from the tab change is drained before deselecting, so it cannot alter the
        // selection afterwards.
        content().getViewTabs()->setCurrentTabIndex (tab);
        testsupport::drainPostedMessages();
        // All three views are cleared, so no selection is left in any of them whichever tab is
        // showing.
        const std::vector<CtvrJAudioViewBase*> views { content().getArrangerView(), content().getPianoRollView(), content().getHybridView() };
        for (auto* view : views)
            view->deselectAll();
        ASSERT_FALSE (content().hasSelection());
    }
};
} // namespace

TEST (HarmonizeAndPasteCommands, HarmonizeWithNothingSelectedSelectsTheWholeViewHarmonizesAndShowsTheHarmonySettings)
{
    for (const int tab : { 0, 1 })
    {
        SCOPED_TRACE (tab == 0 ? "arranger" : "piano roll");
        CommandRig rig;
        ASSERT_NE (UI::of (rig.processor), nullptr);
        auto* melody = rig.importMelody ({ 60, 62, 64, 65, 67 }, 0.0);
        ASSERT_NE (melody, nullptr);
        rig.showViewWithoutSelection (tab);
        auto& settings = *rig.content().getSettingsTabContainer();
        // Tab 0 and a running pulse are set up beforehand, so the command's switch to tab 2 and
        // the stopped pulse can be observed.
        settings.showTab (0);
        auto& toolbar = *rig.content().getTopToolbar();
        toolbar.startHarmonizePulse();
        auto& undo = rig.processor.getUndoManager();
        undo.clearUndoHistory();

        ASSERT_TRUE (rig.invoke (UI::harmonizeSelectionCommand));
        EXPECT_TRUE (rig.content().hasSelection()) << "everything in the view was selected first";
        EXPECT_EQ (undo.getUndoDescription(), "harmonize");
        EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);
        // The three voices sit at mixer indices 1 to 3 on tracks 1 to 3, after the melody.
        ASSERT_EQ (rig.arrangement().getNumSources(), 4);
        for (int t = 1; t <= 3; ++t)
            EXPECT_EQ (rig.arrangement().getTrackOfSource (rig.arrangement().getSource (t)), t);
        EXPECT_EQ (settings.getCurrentIndex(), 2);
        EXPECT_EQ (settings.getTabButton (settings.getCurrentIndex())->getName(), "Harmony Settings");
        EXPECT_FALSE (toolbar.isPulsing());

        // One undo brings back the melody alone and leaves nothing else to undo.
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (rig.arrangement().getNumSources(), 1);
        EXPECT_FALSE (undo.canUndo()) << "one step";
    }
}

// No melody is imported here, so the command still returns handled but records no step and leaves
// the tab and the pulse as they were.
TEST (HarmonizeAndPasteCommands, HarmonizeWithNothingCopyableLeavesNoStepAndKeepsTabAndPulse)
{
    CommandRig rig;
    rig.showViewWithoutSelection (0);
    auto& settings = *rig.content().getSettingsTabContainer();
    settings.showTab (1);
    auto& toolbar = *rig.content().getTopToolbar();
    toolbar.startHarmonizePulse();
    auto& undo = rig.processor.getUndoManager();
    undo.clearUndoHistory();

    EXPECT_TRUE (rig.invoke (UI::harmonizeSelectionCommand));
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (settings.getCurrentIndex(), 1);
    EXPECT_TRUE (toolbar.isPulsing());
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
}

TEST (HarmonizeAndPasteCommands, PasteGoesToTheTransportPositionAsOneStepAndIsInactiveWithoutCopies)
{
    CommandRig rig;
    auto* melody = rig.importMelody ({ 60, 64 }, 0.0);
    ASSERT_NE (melody, nullptr);
    auto& undo = rig.processor.getUndoManager();
    undo.clearUndoHistory();
    // The command status is refreshed and posted messages drained, so getTargetForCommand fills
    // info from the current, empty clipboard, which marks paste as disabled.
    rig.processor.getCommandManager().commandStatusChanged();
    testsupport::drainPostedMessages();
    juce::ApplicationCommandInfo info (UI::pasteCommand);
    ASSERT_TRUE (rig.processor.getCommandManager().getTargetForCommand (UI::pasteCommand, info) != nullptr);
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    rig.copy ({ melody });
    // The paste position is taken from the transport, here 10 s.
    rig.processor.getTransport().setPosition (10.0, false);
    ASSERT_TRUE (rig.invoke (UI::pasteCommand));
    EXPECT_EQ (undo.getUndoDescription(), "paste");
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);
    ASSERT_EQ (rig.arrangement().getNumSources(), 2);
    auto* pasted = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (rig.arrangement().getSource (1));
    ASSERT_NE (pasted, nullptr);
    EXPECT_EQ (rig.arrangement().getTrackOfSource (pasted), 0);
    // The audible start of the pasted clip, its offset plus head cut, is 10 s plus the melody's
    // own head cut.
    EXPECT_NEAR (pasted->getPlaybackOffset() + pasted->getHeadCut(), 10.0 + melody->getHeadCut(), 1e-6);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (rig.arrangement().getNumSources(), 1);
    EXPECT_FALSE (undo.canUndo());
}
