// The undoable change of one harmony setting: what perform and undo write and whom they tell,
// through a real undo manager, and what happens once the settings object is gone.
#include "editor/CtvrJHarmonizerSettingsAction.h"
#include "editor/ItvrJHarmonizerSettingsComponent.h"
#include "support/editor/HarmonySettingsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace
{
// Records each notification in order, together with the settings object passed, so a test can
// compare them with an expected list.
struct RecordingOwner : ItvrJHarmonizerSettingsComponent
{
    void harmonizerSettingsChanged (CtvrJHarmonizerSubCtrlBase* s) override
    {
        calls.push_back ("changed");
        passed.push_back (s);
    }
    void refreshFromSettings() override { calls.push_back ("refresh"); }

    std::vector<std::string> calls;
    std::vector<CtvrJHarmonizerSubCtrlBase*> passed;
};

struct ActionFixture
{
    ActionFixture() { settings = model.region (2.0, 5.0); }

    // The integer and refresh flags default to true. The action reads the old value when it is
    // constructed.
    CtvrJHarmonizerSettingsAction* action (int id, float value, bool isInt = true, bool refresh = true)
    {
        return new CtvrJHarmonizerSettingsAction (&owner, model.manager.get(), settings, id, value, isInt, refresh);
    }

    HarmonySettingsModel model;
    CountingSettingsSubController* settings = nullptr;
    RecordingOwner owner;
    // At most 30000 units and at least 30 transactions are kept; each settings action counts 16
    // units.
    juce::UndoManager undo { 30000, 30 };
};

using Calls = std::vector<std::string>;
} // namespace

TEST (HarmonizerSettingsAction, PerformWritesTheNewValueAndUndoTheValueReadAtConstruction)
{
    struct Case
    {
        int id;
        float value;
        bool isInt, refresh;
        float expectedNew;
        Calls onPerform;
    };
    // Setting 18 with refresh false expects an empty list, so on perform neither "changed" nor
    // "refresh" is sent.
    const Case cases[] = {
        { 5, 7.0f, true, true, 7.0f, { "changed", "refresh" } },
        { 13, 2.9f, true, true, 2.0f, { "changed", "refresh" } }, // an int passes through a float: truncated
        { 18, -1.0f, true, false, -1.0f, {} },                    // a direction: no refresh on perform
        { 12, 0.25f, false, true, 0.25f, { "changed", "refresh" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ActionFixture f;
        // The old value is read before the action is built; integer settings are compared as
        // floats.
        const float old = c.isInt ? (float) f.settings->getInt (c.id) : f.settings->getFloat (c.id);
        auto* a = f.action (c.id, c.value, c.isInt, c.refresh);
        EXPECT_EQ (a->getSizeInUnits(), 16);

        f.undo.beginNewTransaction ("change harmonizer settings");
        // The empty name keeps the transaction's name, "change harmonizer settings".
        ASSERT_TRUE (f.undo.perform (a, {}));
        EXPECT_EQ (f.settings->writes.back(), (CountingSettingsSubController::Write { c.id, c.expectedNew, c.isInt }));
        EXPECT_EQ (f.owner.calls, c.onPerform);
        for (auto* s : f.owner.passed)
            EXPECT_EQ (s, f.settings);

        // Undo always harmonizes and refreshes, whatever perform did.
        f.owner.calls.clear();
        ASSERT_TRUE (f.undo.undo());
        EXPECT_EQ (f.settings->writes.back(), (CountingSettingsSubController::Write { c.id, old, c.isInt }));
        EXPECT_EQ (f.owner.calls, (Calls { "changed", "refresh" }));
    }
}

TEST (HarmonizerSettingsAction, UndoRestoresTheValueOfItsConstructionAfterLaterGesturesCameAndWent)
{
    ActionFixture f;
    // 3 is the value that the first action reads at construction and that its undo must write
    // back.
    f.settings->outputRoot = 3;

    f.undo.beginNewTransaction ("change harmonizer settings");
    f.undo.perform (f.action (5, 7.0f), {});
    f.undo.beginNewTransaction ("change harmonizer settings");
    f.undo.perform (f.action (5, 9.0f), {});
    EXPECT_EQ (f.settings->outputRoot, 9);

    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.settings->outputRoot, 7);
    // Changed behind the history's back, then the first gesture is undone.
    f.settings->outputRoot = 11;
    // Undo writes 3, the value read at construction, not 7, the value the gesture set, and it
    // ignores the outside write of 11.
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.settings->outputRoot, 3);
    ASSERT_TRUE (f.undo.redo());
    EXPECT_EQ (f.settings->outputRoot, 7);
}

// If the actions coalesced, the two writes to setting 8 would count as a single action.
TEST (HarmonizerSettingsAction, ActionsOfOneTransactionAreNeverMerged)
{
    ActionFixture f;
    f.undo.beginNewTransaction ("change harmonizer settings");
    f.undo.perform (f.action (7, 0.0f), {});
    f.undo.perform (f.action (8, 0.0f), {});
    f.undo.perform (f.action (8, 1.0f), {});
    EXPECT_EQ (f.undo.getNumActionsInCurrentTransaction(), 3);
    EXPECT_EQ (f.undo.getUndoDescription(), "change harmonizer settings");
}

TEST (HarmonizerSettingsAction, WithoutSettingsOrOnceTheyAreGonePerformAndUndoFailAndNothingIsKept)
{
    {
        ActionFixture f;
        // A null settings object makes undo fail, and the undo manager then discards the action
        // without keeping a step or notifying the owner.
        auto* a = new CtvrJHarmonizerSettingsAction (&f.owner, f.model.manager.get(), nullptr, 5, 4.0f, true, true);
        EXPECT_FALSE (a->undo());
        f.undo.beginNewTransaction ("change harmonizer settings");
        EXPECT_FALSE (f.undo.perform (a, {}));
        EXPECT_FALSE (f.undo.canUndo());
        EXPECT_TRUE (f.owner.calls.empty());
    }
    {
        // Performed, then the region's settings object goes with its main controller's deletion of it.
        ActionFixture f;
        f.undo.beginNewTransaction ("change harmonizer settings");
        ASSERT_TRUE (f.undo.perform (f.action (5, 4.0f), {}));
        // With true, the settings object is deleted, and the performed action can no longer undo.
        f.model.controller->removeSubController (f.settings, true);
        f.owner.calls.clear();

        // The failed step makes the undo manager drop its whole history.
        f.undo.undo();
        EXPECT_FALSE (f.undo.canUndo());
        EXPECT_FALSE (f.undo.canRedo());
        EXPECT_TRUE (f.owner.calls.empty());
    }
    {
        // Made while present, performed after: refused.
        ActionFixture f;
        // The action is built while the settings object still exists, then the object is deleted
        // before perform.
        auto* a = f.action (5, 4.0f);
        f.model.controller->removeSubController (f.settings, true);
        f.undo.beginNewTransaction ("change harmonizer settings");
        EXPECT_FALSE (f.undo.perform (a, {}));
        EXPECT_FALSE (f.undo.canUndo());
    }
}
