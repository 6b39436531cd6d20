// Text fields in the product's looks: the focused field's caret blinks where it stands, and a
// field without the focus has no blink timer left running (an idle editor wakes for nothing).
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include "editor/CtvrJCantorelInputPropertiesBox.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJIdleCaret.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
CtvrJIdleCaret* caretOf (juce::Component& field)
{
    if (auto* caret = dynamic_cast<CtvrJIdleCaret*> (&field))
        return caret;
    for (auto* child : field.getChildren())
        if (auto* caret = caretOf (*child))
            return caret;
    return nullptr;
}

struct TwoFields : juce::Component
{
    explicit TwoFields (juce::LookAndFeel& look)
    {
        setSize (300, 80);
        for (auto* field : { &first, &second })
        {
            field->setLookAndFeel (&look);
            field->setText ("440.0", false);
            addAndMakeVisible (*field);
        }
        first.setBounds (10, 20, 120, 26);
        second.setBounds (160, 20, 120, 26);
    }
    ~TwoFields() override
    {
        first.setLookAndFeel (nullptr);
        second.setLookAndFeel (nullptr);
    }

    juce::TextEditor first, second;
};
} // namespace

TEST (IdleCaret, OnlyTheFocusedFieldsCaretBlinks)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    CtvrJCantorelLookandFeel productLook;
    CtvrJCantorelInputPropertiesBox::EditorLookAndFeel fieldLook;
    for (juce::LookAndFeel* look : { static_cast<juce::LookAndFeel*> (&productLook), static_cast<juce::LookAndFeel*> (&fieldLook) })
    {
        TwoFields panel (*look);
        TestWindow window (panel);
        auto* firstCaret = caretOf (panel.first);
        auto* secondCaret = caretOf (panel.second);
        ASSERT_NE (firstCaret, nullptr);
        ASSERT_NE (secondCaret, nullptr);

        // Clicked, the first field shows its caret and blinks it; the other stays dark and still.
        window.click (panel.first.getBounds().getCentre().toFloat());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.first.hasKeyboardFocus (false); }, 5000));
        EXPECT_TRUE (firstCaret->isBlinking());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! firstCaret->isVisible(); }, 5000));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return firstCaret->isVisible(); }, 5000));
        EXPECT_FALSE (secondCaret->isBlinking());
        EXPECT_FALSE (secondCaret->isVisible());

        // The focus moves on: the first caret goes dark and its timer stops; the second blinks.
        window.click (panel.second.getBounds().getCentre().toFloat());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.second.hasKeyboardFocus (false); }, 5000));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! firstCaret->isBlinking(); }, 5000));
        EXPECT_FALSE (firstCaret->isVisible());
        EXPECT_TRUE (secondCaret->isBlinking());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return secondCaret->isVisible(); }, 5000));

        // Back to the first: it blinks again where the text ends.
        window.click (panel.first.getBounds().getCentre().toFloat());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.first.hasKeyboardFocus (false); }, 5000));
        EXPECT_TRUE (firstCaret->isBlinking());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! secondCaret->isBlinking(); }, 5000));
    }
}
