// The import overlay over real melody controllers, without a window: what it shows for the
// melody at the import time, where its edits go, and the Harmonize pulse when it closes.
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelPropertiesTab.h"
#include "resources/TooltipTexts.h"
#include "support/editor/MelodyRegions.h"
#include "support/editor/OverlayTestHost.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Import = CtvrJCantorelImportOverlay;

namespace
{
struct ImportFixture
{
    ImportFixture()
    {
        first = regions.addMelody (0.0, 3.0, 2, 5);
        second = regions.addMelody (3.0, 5.0, 7, 1);
    }

    void showAt (double seconds)
    {
        // The import time is set before show, because show looks up the melody at that time.
        overlay.setImportTime (seconds);
        overlay.show (&host.inner);
    }

    void close()
    {
        overlay.getButton().triggerClick();
        ASSERT_TRUE (drainPostedMessages());
    }

    Import::WidgetContainer& widgets() { return overlay.getWidgetContainer(); }

    MelodyRegions regions;
    OverlayTestHost host;
    juce::UndoManager undo;
    // Members are built in declaration order, so the manager, undo manager and host passed to the
    // overlay already exist; the overlay is also destroyed before them.
    Import overlay { regions.manager, undo, host };
    CtvrJHarmonizerQuorvaneCtrl* first = nullptr;
    CtvrJHarmonizerQuorvaneCtrl* second = nullptr;
};
} // namespace

TEST (ImportOverlay, ContentsAndColumns)
{
    ImportFixture f;
    f.showAt (0.0);
    EXPECT_EQ (f.overlay.getTitleLabel().getText(), "Melody properties");
    EXPECT_EQ (f.overlay.getButton().getName(), "OK");
    ASSERT_EQ (f.overlay.getNumItems(), 2);
    EXPECT_EQ (f.overlay.getHintLabel().getText(), tipReviewImport);
    // The widgets start 5 px below the hint, at 245 = 180 + 60 + 5.
    EXPECT_EQ (f.overlay.getHintLabel().getBounds(), juce::Rectangle<int> (200, 180, 600, 60));
    EXPECT_EQ (f.overlay.getItem (1), &f.widgets());
    EXPECT_EQ (f.widgets().getBounds(), juce::Rectangle<int> (200, 245, 600, 240));

    auto& w = f.widgets();
    // The three columns are 151 wide and 184 apart (40, 224, 408), which leaves a 33 px gap
    // between them.
    EXPECT_EQ (w.getKeySelector().getBounds(), juce::Rectangle<int> (40, 20, 151, 151));
    EXPECT_EQ (w.getScaleList().getBounds(), juce::Rectangle<int> (224, 20, 151, 176));
    EXPECT_EQ (w.getInputProperties().getBounds(), juce::Rectangle<int> (408, 20, 151, 151));

    auto& list = w.getScaleList();
    ASSERT_EQ (list.getNumItems(), 13);
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (list.getItemText (i), CtvrJCantorelPropertiesTab::scaleNames[i]);
        // Item ids run from 1 to 13, each one more than its index.
        EXPECT_EQ (list.getItemId (i), i + 1);
    }
    EXPECT_EQ (list.getItemText (5), "Aeolic Minor");
    EXPECT_TRUE (w.getKeySelector().interactive);
    EXPECT_TRUE (list.interactive);
    EXPECT_TRUE (w.getInputProperties().getStandardPitchField().isEnabled());
    EXPECT_TRUE (w.getInputProperties().getTempoField().isEnabled());
}

TEST (ImportOverlay, ShowsTheMelodyAtTheImportTimeWithoutWriting)
{
    struct Case { const char* name; double importTime; int key, scale; int melody; };
    const Case cases[] = {
        { "first", 0.0, 2, 5, 0 },
        { "second", 4.0, 7, 1, 1 },
        // Just before the second melody: the lookup a little later finds it.
        { "at the boundary", 2.995, 7, 1, 1 },
    };
    for (const auto& c : cases)
    {
        ImportFixture f;
        // This counts change notifications from the manager; zero after draining shows that
        // showing the overlay only reads.
        ChangeCount changes (f.regions.manager);
        f.showAt (c.importTime);
        auto* controller = c.melody == 0 ? f.first : f.second;
        auto& w = f.widgets();
        EXPECT_EQ (w.getKeySelector().getSelectedKey(), c.key) << c.name;
        EXPECT_EQ (w.getScaleList().getSelectedIndex(), c.scale) << c.name;
        EXPECT_EQ (w.getInputProperties().getController(), controller) << c.name;
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (changes.count, 0) << c.name;
        // Setting 0 holds the key.
        EXPECT_EQ (controller->getIntSetting (0), c.key) << c.name;
    }
}

TEST (ImportOverlay, KeyAndScaleEditsGoToTheMelodyWithoutAnUndoStep)
{
    ImportFixture f;
    // 3.5 falls within the second melody.
    f.showAt (3.5);
    ASSERT_TRUE (drainPostedMessages());
    auto& w = f.widgets();

    struct Case { const char* name; int kind, value; };
    // kind is also the setting index, 0 for the key and 1 for the scale.
    for (const auto& c : { Case { "key", 0, 9 }, Case { "scale", 1, 7 } })
    {
        ChangeCount changes (f.regions.manager);
        // The user's clicks end in the widgets' notifying setters.
        if (c.kind == 0)
            w.getKeySelector().setSelectedKey (c.value, true);
        else
            w.getScaleList().setSelectedIndex (c.value, true);
        // The write reaches the second melody at once, one notification follows once messages are
        // drained, and no undo step is made.
        EXPECT_EQ (f.second->getIntSetting (c.kind), c.value) << c.name;
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (changes.count, 1) << c.name;
    }
    EXPECT_EQ (f.first->getIntSetting (0), 2);
    EXPECT_EQ (f.first->getIntSetting (1), 5);
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_EQ (f.undo.getNumActionsInCurrentTransaction(), 0);
}

TEST (ImportOverlay, ClosingStartsTheHarmonizePulse)
{
    ImportFixture f;
    f.showAt (0.0);
    EXPECT_FALSE (f.host.toolbar->isPulsing());
    f.close();
    EXPECT_TRUE (f.host.toolbar->isPulsing());
    f.host.toolbar->stopHarmonizePulse();

    // A host without a toolbar: nothing to pulse.
    f.host.withToolbar = false;
    // With no toolbar in the host, the toolbar checked is still the earlier one, whose pulse was
    // stopped.
    f.showAt (0.0);
    f.close();
    EXPECT_FALSE (f.host.toolbar->isPulsing());
}

TEST (ImportOverlay, ALaterImportShowsThatMelody)
{
    ImportFixture f;
    f.showAt (1.0);
    // The key edit goes to the first melody, found at 1.0, and stays there after closing.
    f.widgets().getKeySelector().setSelectedKey (4, true);
    f.close();
    EXPECT_EQ (f.first->getIntSetting (0), 4);

    f.showAt (4.0);
    EXPECT_EQ (f.widgets().getKeySelector().getSelectedKey(), 7);
    EXPECT_EQ (f.widgets().getScaleList().getSelectedIndex(), 1);
    EXPECT_EQ (f.widgets().getInputProperties().getController(), f.second);
}

TEST (ImportOverlay, WithoutAMelodyTheWidgetsKeepWhatTheyShowedAndEditsGoNowhere)
{
    ImportFixture f;
    f.showAt (1.0);
    const auto pitchText = f.widgets().getInputProperties().getStandardPitchField().getText();
    f.close();

    // At 20.0 no melody is found, so the widgets keep the first melody's key 2, scale 5 and pitch
    // text from the previous show.
    f.showAt (20.0);
    auto& w = f.widgets();
    EXPECT_EQ (w.getKeySelector().getSelectedKey(), 2);
    EXPECT_EQ (w.getScaleList().getSelectedIndex(), 5);
    EXPECT_EQ (w.getInputProperties().getController(), nullptr);
    EXPECT_EQ (w.getInputProperties().getStandardPitchField().getText(), pitchText);

    ChangeCount changes (f.regions.manager);
    // With no controller, these edits write to neither melody and send no notification.
    w.getKeySelector().setSelectedKey (11, true);
    w.getScaleList().setSelectedIndex (3, true);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (changes.count, 0);
    for (auto* c : { f.first, f.second })
    {
        EXPECT_NE (c->getIntSetting (0), 11);
        EXPECT_NE (c->getIntSetting (1), 3);
    }
}
