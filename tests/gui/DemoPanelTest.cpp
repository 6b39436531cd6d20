// A demo panel of the product look, shown in a real window and saved as a PNG for review:
// panel background, boxes, bars in the voice colours, the embedded fonts and a few widgets.
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// A fixed 760 by 440 panel that paints boxes, bars, fonts and messages with the look helpers, and
// hosts a few stock widgets to show how the look draws them.
struct DemoPanel : juce::Component
{
    // This must be declared before the bar. The bar is built from a reference to this double, and
    // members are built in declaration order.
    double progress = 0.6;
    juce::ProgressBar bar { progress };
    juce::TextButton button { "Harmonize" };
    juce::ScrollBar vertical { true }, horizontal { false };
    juce::TextEditor editor;

    DemoPanel()
    {
        setSize (760, 440);
        addAndMakeVisible (bar);
        addAndMakeVisible (button);
        addAndMakeVisible (vertical);
        addAndMakeVisible (horizontal);
        addAndMakeVisible (editor);
        bar.setBounds (24, 300, 200, 16);
        button.setBounds (240, 292, 110, 32);
        editor.setBounds (370, 296, 120, 22);
        applyValueEditorLook (editor);
        editor.setText ("120.0 bpm");
        vertical.setBounds (730, 20, 19, 260);
        vertical.setRangeLimits (0.0, 100.0);
        // The second argument is the thumb's size, so the thumb covers 30 of the 100 from 30 on.
        // On the horizontal bar it covers 25 from 20 on.
        vertical.setCurrentRange (30.0, 30.0);
        horizontal.setBounds (24, 340, 466, 19);
        horizontal.setRangeLimits (0.0, 100.0);
        horizontal.setCurrentRange (20.0, 25.0);
    }

    void paint (juce::Graphics& g) override
    {
        drawPanelBackground (g, getLocalBounds());

        g.setColour (getLookColourDark());
        // The headline font is used only under the product look. Under any other look the text
        // keeps the default font.
        if (auto* look = dynamic_cast<CtvrJCantorelLookandFeel*> (&getLookAndFeel()))
            g.setFont (look->getHeadlineFont());
        g.drawText ("Harmony Settings", 24, 0, 400, 22, juce::Justification::centredLeft);

        const juce::Font fonts[] = { getArialFont (12), getComfortaaBoldFont (13), getQuicksandFont (14), getUnibodyFont() };
        const char* names[] = { "Arial Embedded", "Comfortaa Embedded", "Quicksand Embedded", "Unibody Embedded" };
        for (int i = 0; i < 4; ++i)
        {
            // Four 151-pixel boxes start 176 apart, at x 24, 200, 376 and 552. The last one ends
            // at 703, left of the vertical scroll bar at 730.
            const juce::Rectangle<int> box (24 + 176 * i, 30, 151, 151);
            fillBoxBackground (g, box);
            drawBoxOutline (g, box);
            g.setColour (juce::Colours::white);
            g.setFont (fonts[i]);
            g.drawText (names[i], box.withHeight (24).reduced (6, 0), juce::Justification::centredLeft);
            g.drawText ("Voice " + juce::String (i + 1) + " 0123456789", box.withY (box.getY() + 22).withHeight (20).reduced (6, 0),
                        juce::Justification::centredLeft);
            // The bar spans box x + 10 to + 40 and box y + 50 to + 140. The test samples it at x +
            // 25, y + 54.
            drawColouredBar (g, { box.getX() + 10, box.getY() + 50, 30, 90 }, getVoiceColour (i));
            drawCylinderShading (g, { box.getX() + 50, box.getY() + 50, 40, 90 }, getLookColourNight(), getLookColourSlate());
            drawInnerShadow (g, { box.getX() + 100, box.getY() + 50, 40, 90 }, juce::Colours::black.withAlpha (0.5f));
        }

        juce::Array<juce::Rectangle<int>> dots;
        for (int i = 0; i < 3; ++i)
            dots.add ({ 24 + 16 * i, 200, 12, 12 });
        drawPageDots (g, dots, 1, -1);

        g.setFillType (getDarkNoiseFill().fill);
        g.fillRect (100, 192, 240, 28);
        g.setColour (getLookColourDeepSlate());
        g.fillRect (360, 192, 60, 28);
        drawCornerMask (g, { 360, 192, 60, 28 }, getLookColourLight(), true);

        drawCentredMessage (g, { 24, 360, 600, 80 }, "Drop a melody here");
    }
};
} // namespace

TEST (DemoPanel, ScreenshotForReview)
{
    // The inner block destroys the panel before the matching processorInstanceRemoved call, so the
    // panel never outlives that pairing.
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    {
        DemoPanel panel;
        juce::Image shot;
        // Without a display the panel is painted off screen, so the test still runs and checks
        // pixels on a headless machine.
        if (hasDisplay())
        {
            TestWindow window (panel);
            ASSERT_TRUE (drainPostedMessages());
            shot = window.capture();
        }
        else
        {
            shot = paintToImage (panel);
        }
        ASSERT_EQ (shot.getWidth(), 760);
        const auto file = writeScreenshot (shot, "demo-panel");
        ASSERT_TRUE (file.existsAsFile());
        std::cout << "demo panel: " << file.getFullPathName() << std::endl;

        // The voice-coloured bars and the slate boxes reached the picture.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (coloursNear (pixelAt (shot, 24 + 176 * i + 25, 30 + 54), getVoiceColour (i), 30))
                << i << " " << describe (pixelAt (shot, 24 + 176 * i + 25, 30 + 54));
        // The point (172, 178) is inside box 0, which spans 24 to 175 and 30 to 181. It lies
        // beyond the three bars, so only the box background can paint it, and the check demands
        // the exact slate value.
        EXPECT_EQ (pixelAt (shot, 24 + 148, 30 + 148).getARGB(), getLookColourSlate().getARGB());
    }
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
}
