// The preferences overlay over a mixer manager, without a window: its widgets, what it shows
// when shown, how it reads the standard pitch, the two toggles, and the welcome overlay it
// brings back.
#include "editor/CtvrJCantorelPreferencesOverlay.h"
#include "engine/CtvrJMixerManager.h"
#include "support/editor/OverlayTestHost.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Preferences = CtvrJCantorelPreferencesOverlay;

namespace
{
// The mixer manager, host and undo manager are declared before the overlay that takes references
// to them, so they are built before it and destroyed after it.
struct PreferencesFixture
{
    void show() { overlay.show (&host.inner); }
    void close()
    {
        // Closing goes through the overlay's own button, and its effects are posted messages, so
        // they are drained before anything is checked.
        overlay.getButton().triggerClick();
        ASSERT_TRUE (drainPostedMessages());
    }
    Preferences::WidgetContainer& widgets() { return overlay.getWidgetContainer(); }
    juce::TextEditor& field() { return widgets().getPitchField(); }

    // What confirming the pop-up does: the text goes into the field with a change message,
    // which the field posts.
    void enter (const juce::String& text)
    {
        // The true argument asks for a change message, which the field delivers asynchronously;
        // draining makes the new value reach the mixer manager before the caller reads it.
        field().setText (text, true);
        ASSERT_TRUE (drainPostedMessages());
    }

    CtvrJMixerManager mixers { true };
    OverlayTestHost host;
    juce::UndoManager undo;
    Preferences overlay { mixers, undo, host };
};

// Counts button clicks and text changes, to prove that filling in the widgets on show sends no
// notifications.
struct Quiet : juce::Button::Listener, juce::TextEditor::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
    int clicks = 0, changes = 0;
};

bool isOverlay (juce::Component* c) { return dynamic_cast<CtvrJCantorelOverlay*> (c) != nullptr; }
// Counts the direct children of the host that are overlays; this is how the tests see whether the
// welcome came back.
int overlaysOn (juce::Component& host)
{
    int n = 0;
    for (auto* c : host.getChildren())
        n += isOverlay (c) ? 1 : 0;
    return n;
}
} // namespace

TEST (PreferencesOverlay, WidgetsAndLayout)
{
    PreferencesFixture f;
    f.show();
    EXPECT_EQ (f.overlay.getTitleLabel().getText(), "Preferences");
    EXPECT_EQ (f.overlay.getButton().getName(), "Close");
    ASSERT_EQ (f.overlay.getNumItems(), 1);
    auto& w = f.widgets();
    // Inside the container, the label spans x 10 to 160, the field 160 to 195 and "Hz" 195 to 235.
    // Both toggles start at x 235 and are stacked 30 pixels apart.
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (200, 180, 600, 80));

    EXPECT_EQ (w.getPitchLabel().getText(), "Output standard pitch");
    EXPECT_EQ (w.getPitchLabel().getBounds(), juce::Rectangle<int> (10, 10, 150, 20));
    EXPECT_EQ (w.getPitchField().getBounds(), juce::Rectangle<int> (160, 10, 35, 20));
    EXPECT_EQ (w.getHzLabel().getText(), "Hz");
    EXPECT_EQ (w.getHzLabel().getBounds(), juce::Rectangle<int> (195, 10, 40, 20));
    EXPECT_EQ (w.getCompensationToggle().getButtonText(), "Enable tuning frequency compensation");
    EXPECT_EQ (w.getCompensationToggle().getBounds(), juce::Rectangle<int> (235, 10, 250, 20));
    EXPECT_EQ (w.getTempoToggle().getButtonText(), "Enable host tempo synchronization");
    EXPECT_EQ (w.getTempoToggle().getBounds(), juce::Rectangle<int> (235, 40, 250, 20));
    for (auto* label : { &w.getPitchLabel(), &w.getHzLabel() })
    {
        EXPECT_EQ (label->getFont().getTypefaceName(), "Arial Embedded");
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.5f);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    }
    EXPECT_EQ (w.getPitchOverlay().getTextEditor().getName(), "tuningFreq");
    EXPECT_NE (dynamic_cast<CtvrJCantorelInputPropertiesBox::EditorLookAndFeel*> (&w.getPitchField().getLookAndFeel()), nullptr);

    // The box look of the melody property widgets.
    const auto image = paintToImage (w);
    // A pixel inside the container's 600 × 80 area must match the expected colour within a
    // tolerance of 1.
    EXPECT_TRUE (coloursNear (pixelAt (image, 300, 70), juce::Colour (119, 140, 156), 1)) << describe (pixelAt (image, 300, 70));
}

TEST (PreferencesOverlay, ShowsTheMixerManagersValuesQuietly)
{
    struct Case { float hz; bool compensation, sync; const char* shown; };
    // Whole numbers are shown without a decimal part, and fractions with only the digits they need
    // (442.5, 415.25).
    const Case cases[] = { { 440.0f, false, false, "440" }, { 442.5f, true, false, "442.5" }, { 415.25f, false, true, "415.25" } };
    for (const auto& c : cases)
    {
        PreferencesFixture f;
        f.mixers.setTargetTuningFreq (c.hz);
        f.mixers.setTargetTuningFreqCompensationEnabled (c.compensation);
        f.mixers.setHostTempoSyncEnabled (c.sync);
        Quiet quiet;
        auto& w = f.widgets();
        for (auto* b : { &w.getCompensationToggle(), &w.getTempoToggle() })
            b->addListener (&quiet);
        w.getPitchField().addListener (&quiet);

        f.show();
        EXPECT_EQ (w.getPitchField().getText(), c.shown);
        EXPECT_EQ (w.getCompensationToggle().getToggleState(), c.compensation);
        EXPECT_EQ (w.getTempoToggle().getToggleState(), c.sync);
        // Drained after showing, so any notification that had been posted would arrive before the
        // counts are checked.
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (quiet.clicks, 0);
        EXPECT_EQ (quiet.changes, 0);
        // Showing the value must not write a rounded version back into the mixer manager.
        EXPECT_FLOAT_EQ (f.mixers.getTargetTuningFreq(), c.hz);

        for (auto* b : { &w.getCompensationToggle(), &w.getTempoToggle() })
            b->removeListener (&quiet);
        w.getPitchField().removeListener (&quiet);
    }
}

TEST (PreferencesOverlay, StandardPitchIsClampedAndNonsenseKeepsTheOldValue)
{
    struct Case { const char* entered; float stored; const char* shown; };
    // Values are clamped to 400..500 inclusive (395 → 400, 999 → 500, 1 → 400). Only "0" and the
    // empty string keep the old 441, and the field then shows it again.
    const Case cases[] = {
        { "442", 442.0f, "442" }, { "395", 400.0f, "400" }, { "999", 500.0f, "500" }, { "400", 400.0f, "400" },
        { "500", 500.0f, "500" }, { "0", 441.0f, "441" }, { "", 441.0f, "441" }, { "1", 400.0f, "400" },
    };
    for (const auto& c : cases)
    {
        PreferencesFixture f;
        // 441 differs from every expected result of a valid entry, so a kept value can be told
        // apart from a stored one.
        f.mixers.setTargetTuningFreq (441.0f);
        f.show();
        f.enter (c.entered);
        EXPECT_FLOAT_EQ (f.mixers.getTargetTuningFreq(), c.stored) << c.entered;
        EXPECT_EQ (f.field().getText(), c.shown) << c.entered;
    }
}

TEST (PreferencesOverlay, FieldAndPopUpTakeAtMostThreeDigits)
{
    PreferencesFixture f;
    f.show();
    // The cast gives both editors the same pointer type for the initializer list, so the field and
    // the pop-up's editor get the same check.
    for (auto* editor : { &f.field(), static_cast<juce::TextEditor*> (&f.widgets().getPitchOverlay().getTextEditor()) })
    {
        editor->setText ({}, false);
        // Only digits are kept and at most three of them: 4, 4, 2 stay, while the letters, the dot
        // and the fourth digit 5 are dropped, giving "442".
        editor->insertTextAtCaret ("4x4.b25");
        EXPECT_EQ (editor->getText(), "442") << editor->getName();
    }
}

TEST (PreferencesOverlay, TogglesSetTheirFlags)
{
    PreferencesFixture f;
    f.mixers.setHostTempoSyncEnabled (true);
    f.show();
    auto& w = f.widgets();

    // Changed behind the overlay's back: a click on either toggle sets the sync flag from the
    // tempo toggle again.
    f.mixers.setHostTempoSyncEnabled (false);
    w.getCompensationToggle().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    // The click turns compensation on and also resets the sync flag from the tempo toggle, which
    // still shows it on.
    EXPECT_TRUE (f.mixers.isTargetTuningFreqCompensationEnabled());
    EXPECT_TRUE (f.mixers.isHostTempoSyncEnabled());

    // The tempo toggle turns sync off and leaves compensation as it was.
    w.getTempoToggle().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (f.mixers.isHostTempoSyncEnabled());
    EXPECT_TRUE (f.mixers.isTargetTuningFreqCompensationEnabled());

    w.getCompensationToggle().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (f.mixers.isTargetTuningFreqCompensationEnabled());
    EXPECT_FALSE (f.mixers.isHostTempoSyncEnabled());
}

TEST (PreferencesOverlay, ClosingBringsBackTheWelcomeItHid)
{
    PreferencesFixture f;
    auto& welcome = *f.host.welcome;

    // Opened over the welcome, as the preferences command does it.
    welcome.show (&f.host.inner);
    welcome.hide();
    // Set the way the preferences command sets it when it opens over the welcome.
    f.overlay.setReopenWelcome (true);
    f.show();
    EXPECT_EQ (overlaysOn (f.host), 1);
    f.close();
    // Closing clears the flag and puts the welcome back on the host, visible, so the single
    // overlay left is the welcome.
    EXPECT_FALSE (f.overlay.getReopenWelcome());
    EXPECT_EQ (welcome.getParentComponent(), &f.host);
    EXPECT_TRUE (welcome.isVisible());
    EXPECT_EQ (overlaysOn (f.host), 1);
    welcome.hide();

    // Opened from anywhere else: nothing stays behind.
    f.show();
    f.close();
    EXPECT_EQ (overlaysOn (f.host), 0);

    // No welcome overlay to bring back.
    f.host.withWelcome = false;
    f.overlay.setReopenWelcome (true);
    f.show();
    f.close();
    EXPECT_EQ (overlaysOn (f.host), 0);
}

TEST (PreferencesOverlay, ReopeningShowsTheValuesOfThatMoment)
{
    PreferencesFixture f;
    f.show();
    f.enter ("450");
    // Reopening must read the mixer manager's current values rather than the 450 entered earlier.
    f.close();
    f.mixers.setTargetTuningFreq (432.0f);
    f.mixers.setTargetTuningFreqCompensationEnabled (true);
    f.show();
    EXPECT_EQ (f.field().getText(), "432");
    EXPECT_TRUE (f.widgets().getCompensationToggle().getToggleState());
}
