// The gesture step that a note's press, wheel edit and text field and the display's group
// gesture all keep: it is current only while its actions open the undo manager's transaction,
// it rolls back only itself, and an action recorded into it joins its step (renamed) or, once
// another transaction is open, becomes a step of its own.
#include "views/pitch/PitchGestureStep.h"

#include <gtest/gtest.h>

namespace
{
struct Add : juce::UndoableAction
{
    Add (int& targetIn, int deltaIn) : target (targetIn), delta (deltaIn) {}
    bool perform() override { target += delta; return true; }
    bool undo() override { target -= delta; return true; }
    int& target;
    int delta;
};

struct GestureStep : ::testing::Test
{
    // Opens a transaction with one action and remembers it as the step.
    void openStep (const juce::String& name = "edit pitch")
    {
        undo.beginNewTransaction (name);
        undo.perform (new Add (value, 1));
        step.capture (undo);
    }

    juce::UndoManager undo;
    PitchGestureStep step;
    int value = 0;
};

TEST_F (GestureStep, IsCurrentOnlyWhileItsActionsOpenTheTransaction)
{
    EXPECT_FALSE (step.isCurrent (&undo, false)) << "an empty step";
    openStep();
    EXPECT_FALSE (step.isCurrent (nullptr, false)) << "no undo manager";

    struct Case { const char* what; int addToSame; bool newTransaction; bool exactly, prefix; };
    const Case cases[] = {
        { "untouched", 0, false, true, true },
        { "an action added to its transaction", 1, false, false, true },
        { "another transaction opened", 0, true, false, false },
    };
    for (const auto& c : cases)
    {
        undo.clearUndoHistory();
        openStep();
        for (int i = 0; i < c.addToSame; ++i)
            undo.perform (new Add (value, 10));
        if (c.newTransaction)
        {
            undo.beginNewTransaction ("other");
            undo.perform (new Add (value, 100));
        }
        EXPECT_EQ (step.isCurrent (&undo, true), c.exactly) << c.what;
        EXPECT_EQ (step.isCurrent (&undo, false), c.prefix) << c.what;
    }
}

TEST_F (GestureStep, RollBackUndoesOnlyAnUntouchedCurrentStep)
{
    openStep();
    step.rollBack (&undo);
    EXPECT_EQ (value, 0);
    EXPECT_TRUE (step.isEmpty());
    EXPECT_FALSE (undo.canUndo());

    // A step that recorded more, or that another transaction followed, stays.
    openStep();
    undo.perform (new Add (value, 10));
    step.rollBack (&undo);
    EXPECT_EQ (value, 11);
    EXPECT_TRUE (step.isEmpty());

    openStep();
    undo.beginNewTransaction ("other");
    undo.perform (new Add (value, 100));
    step.rollBack (&undo);
    EXPECT_EQ (value, 112);
    EXPECT_EQ (undo.getUndoDescription(), "other");
}

TEST_F (GestureStep, RecordJoinsTheCurrentStepOrOpensItsOwn)
{
    openStep();
    step.record (&undo, new Add (value, 10), "correct pitch");
    EXPECT_TRUE (step.isEmpty());
    EXPECT_EQ (undo.getUndoDescription(), "correct pitch");
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (value, 0) << "the step's opening action and the recorded one are one undo step";

    openStep();
    undo.beginNewTransaction ("other");
    undo.perform (new Add (value, 100));
    step.record (&undo, new Add (value, 10), "correct pitch");
    EXPECT_EQ (undo.getUndoDescription(), "correct pitch");
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (value, 101);
    EXPECT_EQ (undo.getUndoDescription(), "other");

    // Without an undo manager the action is simply done.
    step.record (nullptr, new Add (value, 1000), "edit pitch");
    EXPECT_EQ (value, 1101);
}
} // namespace
