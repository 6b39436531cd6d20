// The toolbar over the settings strip in a real window: real clicks reach the commands, hover
// texts reach the toolbar's hover-text area, and a screenshot is saved and inspected.
#include "ToolbarTestFixtures.h"

#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"
#include "resources/TooltipTexts.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace testsupport;
using namespace guitest;

namespace
{
// A tab content that shows which tab it belongs to.
struct TabContent : juce::Component
{
    juce::Colour colour;
    TabContent (const juce::String& name, juce::Colour c) : juce::Component (name), colour (c) {}
    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        g.setColour (juce::Colours::black);
        g.setFont (16.0f);
        g.drawText (getName() + " content", getLocalBounds(), juce::Justification::centred);
    }
};

// The top of the editor window as the interface component lays it out: the toolbar across the
// top and, below, the settings strip; the component is what the hover help looks for.
struct EditorTop : juce::Component, CtvrJContextInfo::ContainingComponent
{
    ViewTabs views;
    CtvrJCantorelTopToolbar toolbar { views.tabs };
    CtvrJCantorelSettingsTabContainer settings;

    static constexpr int settingsTop = 75;

    EditorTop()
    {
        setSize (1000, settingsTop + 230);
        addAndMakeVisible (toolbar);
        toolbar.setBounds (0, 0, 1000, 65);
        for (int i = 0; i < 3; ++i)
            views.tabs.addChangeListener (&toolbar.getTabButton (i));
        const juce::String* tips[] = { &tipMixerTab, &tipVoiceControlTab, &tipHarmonySettingsTab, &tipSnapshotsTab, &tipPropertiesTab };
        const char* names[] = { "Mixer", "Voice Control", "Harmony Settings", "Snapshots", "Properties" };
        for (int i = 0; i < 5; ++i)
            settings.addTab (names[i], new TabContent (names[i], juce::Colours::white.overlaidWith (getVoiceColour (i % 4).withAlpha (0.6f))), *tips[i]);
        addAndMakeVisible (settings);
        settings.setBounds (10, settingsTop, 980, 220);
    }

    ~EditorTop() override
    {
        for (int i = 0; i < 3; ++i)
            views.tabs.removeChangeListener (&toolbar.getTabButton (i));
    }

    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &toolbar.getInfoTextArea(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    juce::Point<float> centreOf (juce::Component& c) { return getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat(); }
    juce::Point<float> settingsTab (int i) { return centreOf (*settings.getTabButton (i)); }
};

struct ToolbarWindow : ::testing::Test
{
    ScopedProductLook look;
    EditorTop top;
    BoundCommands commands { top.toolbar };

    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE (drainPostedMessages());
    }

    juce::String shownText() { return top.toolbar.getInfoTextArea().getLabel().getText(); }

    // The lightest pixel of the area: fully covered text pixels show the text's colour.
    static juce::Colour lightest (const juce::Image& shot, juce::Rectangle<int> area)
    {
        juce::Colour best = juce::Colours::black;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixelAt (shot, x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = pixelAt (shot, x, y);
        return best;
    }
};
} // namespace

TEST_F (ToolbarWindow, ClicksHoverTextsAndTabsWithAScreenshot)
{
    TestWindow window (top);
    ASSERT_TRUE (drainPostedMessages());

    // Every button and tab shows its hover text while the mouse is on it.
    struct Hover
    {
        juce::Point<float> at;
        const juce::String& text;
    };
    auto& tb = top.toolbar;
    const Hover hovers[] = {
        { top.centreOf (*tb.findImageButton ("Harmonize")), tipHarmonize },
        { top.centreOf (*tb.findImageButton ("open")), tipImport },
        { top.centreOf (*tb.findImageButton ("save")), tipExport },
        { top.centreOf (*tb.findImageButton ("undo")), tipUndo },
        { top.centreOf (*tb.findImageButton ("redo")), tipRedo },
        { top.centreOf (*tb.findImageButton ("edit")), tipEdit },
        { top.centreOf (*tb.findImageButton ("settings")), tipSettings },
        { top.centreOf (*tb.findImageButton ("help")), tipHelp },
        { top.centreOf (*tb.findToggleButton ("vibrato")), tipVibratoMode },
        { top.centreOf (*tb.findToggleButton ("advancededit")), tipAdvancedEditMode },
        { top.centreOf (*tb.findToggleButton ("cutglue")), tipCutGlueMode },
        { top.centreOf (*tb.findToggleButton ("link")), tipHostLink },
        { top.centreOf (*tb.findToggleButton ("midi")), tipMidiTriggerMode },
        { top.centreOf (tb.getTabButton (0)), tipArrangerView },
        { top.centreOf (tb.getTabButton (1)), tipPianoRollView },
        { top.centreOf (tb.getTabButton (2)), tipHybridView },
        { top.settingsTab (0), tipMixerTab },
        { top.settingsTab (1), tipVoiceControlTab },
        { top.settingsTab (2), tipHarmonySettingsTab },
        { top.settingsTab (3), tipSnapshotsTab },
        { top.settingsTab (4), tipPropertiesTab },
    };
    for (const auto& h : hovers)
    {
        window.moveMouse (h.at);
        EXPECT_EQ (shownText(), h.text) << h.at.toString();
    }
    window.moveMouse ({ 350, 30 }); // onto the bare toolbar
    EXPECT_TRUE (shownText().isEmpty());

    // A hovered settings tab lights up; leaving it restores the grey.
    const auto tab3 = top.getLocalArea (&top.settings, top.settings.getTabButton (3)->getBounds());
    window.moveMouse (top.settingsTab (3));
    EXPECT_EQ (lightest (window.capture(), tab3), juce::Colours::white);
    window.moveMouse ({ 350, 30 });
    EXPECT_EQ (lightest (window.capture(), tab3), rgb (211, 211, 211));

    // A real click on the cut/glue toggle invokes its command; once the target ticks it, the
    // toggle shows its "on" picture.
    window.click (top.centreOf (*tb.findToggleButton ("cutglue")));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (commands.target.invoked, std::vector<juce::CommandID> { 8227 });
    commands.target.ticked = { 8227 };
    commands.manager.commandStatusChanged();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (tb.findToggleButton ("cutglue")->getToggleState());

    // A click on the third settings tab shows its content.
    window.click (top.settingsTab (2));
    EXPECT_EQ (top.settings.getCurrentIndex(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (top.settings.getTabContent (i)->isVisible(), i == 2) << i;

    window.moveMouse (top.centreOf (*tb.findImageButton ("undo")));
    ASSERT_EQ (shownText(), "Undo");

    const auto shot = window.capture();
    const auto file = writeScreenshot (shot, "toolbar-window");
    ASSERT_TRUE (file.existsAsFile());
    std::cout << "toolbar window: " << file.getFullPathName() << std::endl;

    // The current view tab is white at its top middle, the others dark.
    EXPECT_EQ (pixelAt (shot, 11 + 42, 44), juce::Colours::white);
    EXPECT_EQ (pixelAt (shot, 97 + 42, 44), rgb (80, 81, 90));
    EXPECT_EQ (pixelAt (shot, 182 + 42, 44), rgb (80, 81, 90));

    // The cut/glue toggle shows its on picture under the pressed/ticked sheen.
    const auto on = getEmbeddedPicture ("cutglue-on.svg");
    EXPECT_TRUE (coloursNear (pixelAt (shot, 692 + 17 + 3, 12 + 10), on.getPixelAt (3, 10).interpolatedWith (juce::Colours::white, 0.1f), 3))
        << describe (pixelAt (shot, 692 + 17 + 3, 12 + 10));
    // The hovered undo button shows its mouse-over picture.
    const auto undoOver = getEmbeddedPicture ("undo-over.svg");
    int orangeUndo = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (undoOver.getPixelAt (x, y).getAlpha() == 255)
                orangeUndo += coloursNear (pixelAt (shot, 108 + x, 12 + y), undoOver.getPixelAt (x, y), 2) ? 1 : 0;
    EXPECT_GT (orangeUndo, 10);

    // The settings strip: the current tab's name white, another's grey on the dark background,
    // the first tab's divider, and the shown content.
    const int st = EditorTop::settingsTop;
    EXPECT_EQ (lightest (shot, { 10 + 320, st, 159, 19 }), juce::Colours::white);
    EXPECT_EQ (lightest (shot, { 10 + 160, st, 159, 19 }), rgb (211, 211, 211));
    EXPECT_EQ (pixelAt (shot, 10 + 700, st + 9), rgb (80, 81, 90));
    for (int y = 2; y <= 16; ++y)
        EXPECT_EQ (pixelAt (shot, 10 + 159, st + y), rgb (116, 116, 124)) << y;
    EXPECT_EQ (pixelAt (shot, 10 + 20, st + 60), static_cast<TabContent*> (top.settings.getTabContent (2))->colour);

    // "Undo" in the hover-text area, in the voice-0 orange.
    const juce::Rectangle<int> hoverArea (812, 0, 188, 65);
    EXPECT_GT (countPixels (shot, hoverArea, [] (juce::Colour c) { return c == rgb (255, 203, 42); }), 5);
    EXPECT_EQ (countPixels (shot, hoverArea.withWidth (100), [] (juce::Colour c) { return coloursNear (c, rgb (255, 203, 42), 20); }), 0);
}

TEST_F (ToolbarWindow, AClickOnAToggleActsOnThePictureUnderTheMouse)
{
    TestWindow window (top);
    ASSERT_TRUE (drainPostedMessages());

    // 2 px inside the right edge of vibrato's picture, where advancededit's area lies on top.
    window.click ({ 658, 22 });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (commands.target.invoked, std::vector<juce::CommandID> { 8226 });

    // One pixel past that picture belongs to advancededit again.
    window.click ({ 661, 22 });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (commands.target.invoked, (std::vector<juce::CommandID> { 8226, 8225 }));

    // A disabled command's button takes no click.
    commands.target.inactive = { 8229 };
    commands.manager.commandStatusChanged();
    ASSERT_TRUE (drainPostedMessages());
    window.click (top.centreOf (*top.toolbar.findToggleButton ("midi")));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (commands.target.invoked.size(), 2u);
}

TEST_F (ToolbarWindow, ClicksPassThePulseButNotTheHoverArea)
{
    TestWindow window (top);
    ASSERT_TRUE (drainPostedMessages());

    top.toolbar.startHarmonizePulse();
    top.toolbar.timerCallback(); // full glow
    ASSERT_EQ (top.toolbar.getPulsePicture().getAlpha(), 1.0f);

    window.click ({ 500, 30 });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (commands.target.invoked, std::vector<juce::CommandID> { 8213 });

    window.click ({ 900, 30 });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (commands.target.invoked.size(), 1u);
    top.toolbar.stopHarmonizePulse();

    // The view-tab buttons take real clicks as well.
    window.click (top.centreOf (top.toolbar.getTabButton (1)));
    EXPECT_EQ (top.views.tabs.getCurrentTabName(), "Piano Roll");
}
