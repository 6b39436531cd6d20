// The edit, help and export menus of a real processor's content in a window: a real click on the
// toolbar's button opens the menu under that button, and the entry chosen there runs its command.
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TemporaryPreferences.h"
#include "support/juce/TestDisplay.h"

#include <gtest/gtest.h>

#include <iostream>
#include <typeinfo>

using namespace testsupport;

namespace
{
// The pop-up menu's own window, once one is open.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible()
                                                && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;
    return nullptr;
}
} // namespace

TEST (InterfaceMenusWindow, ToolbarButtonsOpenTheirMenusUnderThem)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    TemporaryPreferences preferences;
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    auto processor = std::make_unique<CtvrJCantorelAudioProcessor>();
    CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
    auto* content = CtvrJCantorelUIComponent::of (*processor);
    ASSERT_NE (content, nullptr);
    int manualCalls = 0;
    content->setManualLauncher ([&] (const juce::URL&) { ++manualCalls; return true; });
    juce::StringArray chooserTitles;
    std::vector<int> chooserFlags;
    content->setFileChooserLauncher ([&] (const juce::String& title, const juce::File&, const juce::String&, int flags,
                                          std::function<void (const juce::File&)>)
                                     {
                                         chooserTitles.add (title);
                                         chooserFlags.push_back (flags);
                                     });
    content->setSize (1000, 680);

    {
        TestWindow window (*content);
        ASSERT_TRUE (drainPostedMessages());
        if (auto* welcome = content->getWelcomeOverlay())
            welcome->hide();

        struct Case
        {
            const char* button;
            int downs; // key presses down to the entry then chosen
            const char* screenshot;
            int rows;  // entries and separators shown
        };
        // The export ("save") button's menu: its one active entry, collect, is the first the keys reach.
        for (auto& c : { Case { "edit", 0, "interface-edit-menu", 9 }, Case { "help", 2, "interface-help-menu", 3 },
                         Case { "save", 1, "interface-export-menu", 15 } })
        {
            SCOPED_TRACE (c.button);
            auto* button = content->getTopToolbar()->findImageButton (c.button);
            ASSERT_NE (button, nullptr);
            window.click (content->getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat());
            ASSERT_TRUE (runMessageLoopUntil ([] { return findMenuWindow() != nullptr; }, 10000));
            auto* menu = findMenuWindow();
            ASSERT_TRUE (runMessageLoopUntil ([menu] { return menu->getHeight() > 20; }, 10000));
            ASSERT_TRUE (drainPostedMessages());

            // Under the button, starting at its left edge.
            const auto target = button->getScreenBounds();
            const auto shown = menu->getScreenBounds();
            std::cout << c.button << " button " << target.toString() << ", menu " << shown.toString() << std::endl;
            EXPECT_NEAR (shown.getX(), target.getX(), 4);
            EXPECT_GE (shown.getY(), target.getBottom() - 1);
            EXPECT_LE (shown.getY(), target.getBottom() + 8);

            int rows = 0;
            for (auto* child : menu->getChildren())
                rows += juce::String (typeid (*child).name()).contains ("ItemComponent") ? 1 : 0;
            EXPECT_EQ (rows, c.rows);

            const auto picture = menu->createComponentSnapshot (menu->getLocalBounds());
            std::cout << "screenshot: " << writeScreenshot (picture, c.screenshot).getFullPathName() << std::endl;
            // Dark entry text on the menu's light background: not one flat colour.
            const auto background = picture.getPixelAt (2, picture.getHeight() / 2);
            int differing = 0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    differing += picture.getPixelAt (x, y) != background ? 1 : 0;
            EXPECT_GT (differing, 100);

            if (c.downs == 0)
            {
                juce::PopupMenu::dismissAllActiveMenus();
            }
            else
            {
                for (int i = 0; i < c.downs; ++i)
                    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            }
            ASSERT_TRUE (runMessageLoopUntil ([] { return findMenuWindow() == nullptr; }, 10000));
            ASSERT_TRUE (drainPostedMessages());
        }
        // "manual", the help menu's second entry, ran through the command manager.
        EXPECT_EQ (manualCalls, 1);
        // "collect" opened the directory chooser.
        ASSERT_EQ (chooserTitles.size(), 1);
        EXPECT_EQ (chooserTitles[0], "Select directory to collect all used samples");
        EXPECT_NE (chooserFlags[0] & juce::FileBrowserComponent::canSelectDirectories, 0);
    }
    processor.reset();
}
