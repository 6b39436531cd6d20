// The GUI test harness itself: painting, synthesized input (headless and through a real
// window), the input-state seam, temporary preferences and screenshots.
#include "resources/CtvrJInputState.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TemporaryPreferences.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Records each mouse and key callback as a short token in events, so a test can compare a whole
// sequence as one joined string; paint fills with fill and marks a 2x2 blue square in the top-left
// corner for pixel checks.
struct Recorder : juce::Component
{
    juce::StringArray events;
    // Red by default; the window test reads this colour back from a capture at a point inside the
    // child.
    juce::Colour fill { juce::Colours::red };

    void paint (juce::Graphics& g) override
    {
        g.fillAll (fill);
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 0, 2, 2);
    }
    void mouseEnter (const juce::MouseEvent&) override { events.add ("enter"); }
    void mouseExit (const juce::MouseEvent&) override { events.add ("exit"); }
    void mouseDown (const juce::MouseEvent& e) override
    {
        // The token is "down", then R or L for the button, then + or - for whether the input-state
        // seam reports a button held during this callback; a right press with the seam in step
        // gives "downR+".
        events.add ("down" + juce::String (e.mods.isRightButtonDown() ? "R" : "L")
                    + (CtvrJInputState::isMouseButtonDown() ? "+" : "-"));
    }
    void mouseUp (const juce::MouseEvent&) override
    {
        // "up-" is expected, so the seam must already report no button held when mouseUp runs.
        events.add (juce::String ("up") + (CtvrJInputState::isMouseButtonDown() ? "+" : "-"));
    }
    bool keyPressed (const juce::KeyPress& k) override
    {
        events.add ("key" + juce::String (k.getKeyCode()));
        // Returning true marks the key as handled.
        return true;
    }
};

// Counts enter and exit callbacks on a listener attached to the child, so the window test can
// check that one crossing in and out gives exactly one of each.
struct ListenerCounter : juce::MouseListener
{
    int enters = 0, exits = 0;
    void mouseEnter (const juce::MouseEvent&) override { ++enters; }
    void mouseExit (const juce::MouseEvent&) override { ++exits; }
};
} // namespace

// The 2x2 blue corner gives 4 blue pixels at scale 1. Pixel (10,0) lies just past the 10-pixel
// width and reads as transparent black. At scale 2 the image is 20 wide, and (3,3) falls inside
// the doubled 4x4 blue corner.
TEST (GuiHarness, PaintsComponentsAndReadsPixels)
{
    Recorder r;
    r.setSize (10, 6);
    auto image = paintToImage (r);
    ASSERT_EQ (image.getWidth(), 10);
    EXPECT_TRUE (coloursNear (pixelAt (image, 0, 0), juce::Colours::blue));
    EXPECT_TRUE (coloursNear (pixelAt (image, 9, 5), juce::Colours::red));
    EXPECT_EQ (pixelAt (image, 10, 0), juce::Colours::transparentBlack);
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c == juce::Colours::blue; }), 4);

    auto doubled = paintToImage (r, 2.0f);
    EXPECT_EQ (doubled.getWidth(), 20);
    EXPECT_TRUE (coloursNear (pixelAt (doubled, 3, 3), juce::Colours::blue));
}

// Events go straight to the component without a window; ScopedInputState holds the seam's state
// for this test only.
TEST (GuiHarness, HeadlessEventsKeepTheInputSeamInStep)
{
    ScopedInputState input;
    Recorder r;
    r.setSize (10, 10);
    sendMouseEnter (r, { 1, 1 });
    sendMouseDown (r, { 2, 2 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (input.getModifiers().isRightButtonDown());
    sendMouseUp (r, { 2, 2 }, { 3, 3 }, juce::ModifierKeys::rightButtonModifier);
    sendMouseExit (r, { 20, 20 });
    EXPECT_TRUE (sendKey (r, juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (r.events.joinIntoString (" "),
               "enter downR+ up- exit key" + juce::String (juce::KeyPress::deleteKey));

    // Setting modifiers by hand gives shift without any button, which the seam must report as no
    // button held.
    input.setModifiers (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (CtvrJInputState::getCurrentModifiers().isShiftDown());
    EXPECT_FALSE (CtvrJInputState::isMouseButtonDown());
}

TEST (GuiHarness, TemporaryPreferencesKeepFilesOutOfTheRealHome)
{
    const auto realHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::File written;
    {
        TemporaryPreferences prefs;
        juce::PropertiesFile::Options options;
        options.applicationName = "harness";
        options.folderName = "harness-test";
        options.filenameSuffix = "settings";
        juce::PropertiesFile file (options);
        file.setValue ("k", 1);
        ASSERT_TRUE (file.saveIfNeeded());
        written = file.getFile();
        EXPECT_TRUE (written.isAChildOf (prefs.getHome())) << written.getFullPathName();
        EXPECT_TRUE (written.existsAsFile());
    }
    // Once prefs is out of scope, the file it redirected is gone and the home directory resolves
    // to the real one again.
    EXPECT_FALSE (written.exists());
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory), realHome);
}

TEST (GuiHarness, WritesScreenshots)
{
    auto image = drawToImage (8, 8, [] (juce::Graphics& g) { g.fillAll (juce::Colours::green); });
    auto file = writeScreenshot (image, "harness-selftest");
    ASSERT_TRUE (file.existsAsFile());
    auto back = juce::ImageFileFormat::loadFrom (file);
    EXPECT_TRUE (coloursNear (pixelAt (back, 4, 4), juce::Colours::green));
    file.deleteFile();
}

TEST (GuiHarness, WindowRoutesEventsThroughThePeer)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    ScopedInputState input;
    juce::Component parent;
    Recorder child;
    ListenerCounter listener;
    parent.setSize (100, 60);
    child.setBounds (10, 10, 30, 30);
    parent.addAndMakeVisible (child);
    child.addMouseListener (&listener, true);
    {
        TestWindow window (parent);
        window.moveMouse ({ 20, 20 });
        window.pressMouse ({ 20, 20 });
        window.releaseMouse ({ 20, 20 });
        // The child spans 10 to 40 on both axes, so (20,20) is inside it and (80,50) outside,
        // giving one enter and one exit.
        window.moveMouse ({ 80, 50 });
        child.setWantsKeyboardFocus (true);
        child.grabKeyboardFocus();
        window.pressKey (juce::KeyPress ('a'));
        auto shot = window.capture();
        EXPECT_TRUE (coloursNear (pixelAt (shot, 25, 25), juce::Colours::red));
    }
    // The listener is destroyed before child, since it was declared later, so it is detached here
    // first.
    child.removeMouseListener (&listener);
    EXPECT_EQ (listener.enters, 1);
    EXPECT_EQ (listener.exits, 1);
    // Only the mouse tokens are checked, as a prefix; the full sequence is printed on failure.
    EXPECT_TRUE (child.events.joinIntoString (" ").startsWith ("enter downL+ up- exit")) << child.events.joinIntoString (" ");
}
