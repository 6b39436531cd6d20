// The top toolbar, headless: layout, command states, toggle looks, the Harmonize pulse, the
// hover-text area and the view-tab buttons.
#include "ToolbarTestFixtures.h"

#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"
#include "resources/NoteHandleHelpTexts.h"
#include "resources/TooltipTexts.h"
#include "support/juce/GuiImages.h"
#include "support/juce/Screenshots.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

using namespace testsupport;
using namespace guitest;

namespace
{
struct Toolbar : ::testing::Test
{
    ScopedProductLook look;
    ViewTabs views;
    CtvrJCantorelTopToolbar toolbar { views.tabs };

    void SetUp() override
    {
        toolbar.setSize (1000, 65);
        toolbar.setVisible (true); // hit tests answer only for visible components
    }

    juce::Component& named (const juce::String& name)
    {
        if (auto* b = toolbar.findImageButton (name))
            return *b;
        auto* t = toolbar.findToggleButton (name);
        EXPECT_NE (t, nullptr) << name;
        return *t;
    }
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST_F (Toolbar, ButtonsSitWhereTheirExpressionsPutThemAtAnyWidth)
{
    struct Expected
    {
        const char* name;
        juce::Rectangle<int> at1000;
        int shiftAt1200; // centred ones move by half the extra width, right-anchored ones by all
    };
    const Expected table[] = {
        { "Harmonize", { 425, 10, 150, 40 }, 100 },
        { "open", { 25, 12, 20, 20 }, 0 },      { "save", { 59, 12, 20, 20 }, 0 },
        { "undo", { 108, 12, 20, 20 }, 0 },     { "redo", { 142, 12, 20, 20 }, 0 },
        { "edit", { 191, 12, 20, 20 }, 0 },     { "settings", { 225, 12, 20, 20 }, 0 },
        { "help", { 274, 12, 20, 20 }, 0 },
        { "vibrato", { 624, 12, 54, 20 }, 200 }, { "advancededit", { 658, 12, 54, 20 }, 200 },
        { "cutglue", { 692, 12, 54, 20 }, 200 }, { "link", { 726, 12, 54, 20 }, 200 },
        { "midi", { 760, 12, 54, 20 }, 200 },
    };
    const juce::Rectangle<int> tabs[] = { { 11, 43, 85, 22 }, { 97, 43, 84, 22 }, { 182, 43, 84, 22 } };
    auto& area = toolbar.getInfoTextArea();

    for (int width : { 1000, 1200 })
    {
        toolbar.setSize (width, 65);
        for (const auto& e : table)
        {
            const int shift = width == 1000 ? 0 : e.shiftAt1200;
            EXPECT_EQ (named (e.name).getBounds(), e.at1000.translated (shift, 0)) << e.name << " at " << width;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (toolbar.getTabButton (i).getBounds(), tabs[i]) << i;
        EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (width - 188, 0, 188, 65));
        EXPECT_EQ (area.getLabel().getBounds(), area.getLocalBounds());
        ASSERT_NE (area.getIdlePicture(), nullptr);
        EXPECT_EQ (area.getIdlePicture()->getBoundsInParent(), juce::Rectangle<int> (0, -2, 188, 68));
        EXPECT_EQ (toolbar.getPulsePicture().getBoundsInParent(), juce::Rectangle<int> (width / 2 - 75, 10, 149, 40));
    }

    // The toolbar's own taller or shorter sizes move the view tabs with its bottom.
    toolbar.setSize (1000, 80);
    EXPECT_EQ (toolbar.getTabButton (1).getBounds(), juce::Rectangle<int> (97, 58, 84, 22));
}

TEST_F (Toolbar, NamesPicturesAndClickThroughParts)
{
    ASSERT_EQ (toolbar.getNumChildComponents(), 8 + 1 + 5 + 3 + 1);
    EXPECT_EQ (toolbar.getChildComponent (0), toolbar.findImageButton ("Harmonize"));
    // The pulse lies above everything, the hover-text area above every button.
    EXPECT_TRUE (toolbar.getPulsePicture().isAlwaysOnTop());
    EXPECT_EQ (toolbar.getIndexOfChildComponent (&toolbar.getPulsePicture()), 8 + 5 + 3 + 1);
    EXPECT_EQ (toolbar.getIndexOfChildComponent (&toolbar.getInfoTextArea()), 8 + 5 + 3);
    EXPECT_EQ (toolbar.getPulsePicture().getAlpha(), 0.0f);

    for (auto* c : { static_cast<juce::Component*> (&toolbar.getPulsePicture()),
                     static_cast<juce::Component*> (&toolbar.getInfoTextArea()) })
    {
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }

    // What a click at a point reaches (JUCE's own hit test, as the window's mouse uses it).
    EXPECT_EQ (toolbar.getComponentAt (500, 30), toolbar.findImageButton ("Harmonize"));
    EXPECT_EQ (toolbar.getComponentAt (900, 30), &toolbar);
    EXPECT_EQ (toolbar.getComponentAt (50, 54), &toolbar.getTabButton (0));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (toolbar.getTabButton (i).getButtonText(), views.tabs.getTabNames()[i]);
    EXPECT_EQ (toolbar.getTabButton (2).getName(), "Hybrid");

    // The image buttons show their pictures raw: the Harmonize face at its natural size.
    auto& harmonize = *toolbar.findImageButton ("Harmonize");
    EXPECT_EQ (harmonize.getStyle(), juce::DrawableButton::ImageRaw);
    ASSERT_NE (harmonize.getNormalImage(), nullptr);
    EXPECT_EQ (harmonize.getNormalImage()->getDrawableBounds(), juce::Rectangle<float> (0, 0, 149, 40));
    ASSERT_NE (harmonize.getOverImage(), nullptr);
    EXPECT_NE (harmonize.getOverImage(), harmonize.getNormalImage());
}

TEST_F (Toolbar, TheRightEdgeOfAToggleBelongsToItsOwnPicture)
{
    struct Case
    {
        int x;
        const char* expected;
    };
    // vibrato's picture spans 641…660, advancededit's area starts at 658 and lies on top.
    const Case cases[] = {
        { 641, "vibrato" }, { 657, "vibrato" }, { 658, "vibrato" }, { 660, "vibrato" },
        { 661, "advancededit" }, { 675, "advancededit" }, { 694, "advancededit" },
        { 695, "cutglue" }, { 729, "link" }, { 762, "link" }, { 763, "midi" }, { 813, "midi" },
        { 624, "vibrato" }, // the first toggle keeps its whole area
    };
    for (const auto& c : cases)
    {
        auto* hit = toolbar.getComponentAt (c.x, 22);
        ASSERT_NE (hit, nullptr);
        EXPECT_EQ (hit->getName(), c.expected) << "x " << c.x;
    }
}

TEST_F (Toolbar, ButtonsFollowTheirCommandsActiveAndTickedFlags)
{
    BoundCommands commands (toolbar);
    ASSERT_TRUE (drainPostedMessages());
    for (const auto& c : toolbarCommands())
    {
        EXPECT_TRUE (named (c.button).isEnabled()) << c.button;
        EXPECT_FALSE (static_cast<juce::Button&> (named (c.button)).getToggleState()) << c.button;
        EXPECT_TRUE (static_cast<juce::Button&> (named (c.button)).getTooltip().isEmpty()) << c.button;
    }

    commands.target.inactive = { 8207, 8208, 8229 }; // undo, redo, midi
    commands.target.ticked = { 8227, 8228 };         // cut/glue, link
    commands.manager.commandStatusChanged();
    ASSERT_TRUE (drainPostedMessages());

    for (const auto& c : toolbarCommands())
    {
        auto& b = static_cast<juce::Button&> (named (c.button));
        EXPECT_EQ (b.isEnabled(), commands.target.inactive.count (c.id) == 0) << c.button;
        EXPECT_EQ (b.getToggleState(), commands.target.ticked.count (c.id) != 0) << c.button;
    }

    // A ticked toggle paints its "on" picture, an unticked one its "off" picture.
    const auto shot = paintToImage (toolbar);
    const auto onPicture = getEmbeddedPicture ("cutglue-on.svg");
    const auto offPicture = getEmbeddedPicture ("vibrato-off.svg");
    const auto cutglue = shot.getClippedImage ({ 692 + 17, 12, 20, 20 });
    const auto vibrato = shot.getClippedImage ({ 624 + 17, 12, 20, 20 });
    // The on picture lies under a white sheen at 0.1: its tile's orange is lightened a little.
    EXPECT_TRUE (coloursNear (pixelAt (cutglue, 3, 10), onPicture.getPixelAt (3, 10).interpolatedWith (juce::Colours::white, 0.1f), 3))
        << describe (pixelAt (cutglue, 3, 10));
    EXPECT_TRUE (coloursNear (pixelAt (vibrato, 10, 1), juce::Colours::black.overlaidWith (offPicture.getPixelAt (10, 1)), 2))
        << describe (pixelAt (vibrato, 10, 1));

    // Clicks invoke the buttons' command ids.
    commands.target.inactive.clear();
    commands.manager.commandStatusChanged();
    ASSERT_TRUE (drainPostedMessages());
    for (const auto& c : toolbarCommands())
        static_cast<juce::Button&> (named (c.button)).triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    std::vector<juce::CommandID> expected;
    for (const auto& c : toolbarCommands())
        expected.push_back (c.id);
    EXPECT_EQ (commands.target.invoked, expected);
}

namespace
{
// Records what the toggle asks the look to draw.
struct RecordingLook : juce::LookAndFeel_V3
{
    juce::Image image;
    float opacity = -1.0f;
    juce::Colour overlay;

    void drawImageButton (juce::Graphics& g, juce::Image* im, int x, int y, int w, int h, const juce::Colour& overlayColour,
                          float imageOpacity, juce::ImageButton& button) override
    {
        image = *im;
        opacity = imageOpacity;
        overlay = overlayColour;
        juce::LookAndFeel_V3::drawImageButton (g, im, x, y, w, h, overlayColour, imageOpacity, button);
    }
};
} // namespace

TEST_F (Toolbar, ToggleLooksByState)
{
    enum class State { off, mouseOver, pressed, ticked, tickedUnderMouse };
    struct Case
    {
        State state;
        bool onPicture;
        float opacity;
        juce::Colour overlay;
    };
    const Case cases[] = {
        { State::off, false, 1.0f, juce::Colour() },
        { State::mouseOver, true, 0.7f, juce::Colours::black.withAlpha (0.2f) },
        { State::pressed, true, 1.0f, juce::Colours::white.withAlpha (0.1f) },
        { State::ticked, true, 1.0f, juce::Colours::white.withAlpha (0.1f) },
        { State::tickedUnderMouse, true, 1.0f, juce::Colours::white.withAlpha (0.1f) },
    };
    const auto off = getEmbeddedPicture ("link-off.svg");
    const auto on = getEmbeddedPicture ("link-on.svg");

    for (const auto& c : cases)
    {
        auto& toggle = *toolbar.findToggleButton ("link");
        RecordingLook look;
        toggle.setLookAndFeel (&look);
        toggle.setToggleState (c.state == State::ticked || c.state == State::tickedUnderMouse, juce::dontSendNotification);
        toggle.setState (c.state == State::mouseOver || c.state == State::tickedUnderMouse ? juce::Button::buttonOver
                         : c.state == State::pressed                                      ? juce::Button::buttonDown
                                                                                          : juce::Button::buttonNormal);
        const auto shot = paintToImage (toggle);
        toggle.setLookAndFeel (nullptr);

        const int row = (int) c.state;
        EXPECT_TRUE (samePixels (look.image, c.onPicture ? on : off)) << "state " << row;
        EXPECT_FLOAT_EQ (look.opacity, c.opacity) << "state " << row;
        EXPECT_EQ (look.overlay.getARGB(), c.overlay.getARGB()) << "state " << row;
        // Drawn at its natural size, centred in the 54-pixel area.
        EXPECT_EQ (pixelAt (shot, 16, 10).getAlpha(), 0) << "state " << row;
        EXPECT_GT (pixelAt (shot, 17 + 10, 1).getAlpha(), 0) << "state " << row;
        EXPECT_EQ (pixelAt (shot, 37, 10).getAlpha(), 0) << "state " << row;
    }
}

TEST_F (Toolbar, HarmonizePulseGlowsFadesAndStops)
{
    auto& pulse = toolbar.getPulsePicture();
    toolbar.startHarmonizePulse();
    EXPECT_TRUE (toolbar.isPulsing());

    int ticks = 0;
    while (toolbar.isPulsing() && ticks < 1000)
    {
        toolbar.timerCallback();
        ++ticks;
        if (! toolbar.isPulsing())
            break;
        const float expected = 0.5f + 0.5f * std::cos (0.3f * (float) (ticks - 1));
        ASSERT_NEAR (pulse.getAlpha(), expected, 0.01f) << "tick " << ticks;
        if (ticks == 1)
        {
            ASSERT_EQ (pulse.getAlpha(), 1.0f);
        }
    }
    // Ends once the phase passes 60: tick 200 or 201, as the sum of 0.3s rounds.
    EXPECT_GE (ticks, 200);
    EXPECT_LE (ticks, 201);
    EXPECT_EQ (pulse.getAlpha(), 0.0f);
    EXPECT_FALSE (toolbar.isPulsing());

    // Stopped in the middle: no glow at once; started again: full glow on the first tick.
    toolbar.startHarmonizePulse();
    for (int i = 0; i < 7; ++i)
        toolbar.timerCallback();
    EXPECT_GT (pulse.getAlpha(), 0.0f);
    toolbar.stopHarmonizePulse();
    EXPECT_EQ (pulse.getAlpha(), 0.0f);
    EXPECT_FALSE (toolbar.isPulsing());
    toolbar.startHarmonizePulse();
    toolbar.timerCallback();
    EXPECT_EQ (pulse.getAlpha(), 1.0f);
    toolbar.stopHarmonizePulse();

    // The glow is the Harmonize highlight laid over the button.
    toolbar.startHarmonizePulse();
    toolbar.timerCallback();
    const auto glowing = paintToImage (toolbar);
    const auto highlight = getEmbeddedPicture ("harmonize-highlight.svg");
    EXPECT_TRUE (coloursNear (pixelAt (glowing, 425 + 20, 10 + 20), highlight.getPixelAt (20, 20), 2))
        << describe (pixelAt (glowing, 425 + 20, 10 + 20));
    toolbar.stopHarmonizePulse();
    const auto plain = paintToImage (toolbar);
    const auto normal = getEmbeddedPicture ("harmonize-normal.svg");
    EXPECT_TRUE (coloursNear (pixelAt (plain, 425 + 20, 10 + 20), normal.getPixelAt (20, 20), 2))
        << describe (pixelAt (plain, 425 + 20, 10 + 20));
}

namespace
{
struct HoverArea : Toolbar
{
    juce::uint32 now = 5000;
    CtvrJCantorelTopToolbar::InfoTextArea& area = toolbar.getInfoTextArea();
    juce::Drawable& idle = *area.getIdlePicture();
    const juce::Label& label = area.getLabel();
    juce::Component& labelComponent = const_cast<juce::Label&> (label);

    void SetUp() override
    {
        Toolbar::SetUp();
        area.setClock ([this] { return now; });
    }

    void tickAt (juce::uint32 t)
    {
        now = t;
        area.timerCallback();
    }
};
} // namespace

TEST_F (HoverArea, LabelLook)
{
    const auto font = label.getFont();
    EXPECT_EQ (font.getTypefaceName(), "Comfortaa Embedded");
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.05f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), rgb (255, 203, 42));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (label.getMinimumHorizontalScale(), 1.0f);
}

// Every hover and help text the area shows is drawn whole: each of its characters is laid out
// (no ellipsis in place of a cut), in order, at a readable height, and drawn on an open canvas
// none of its ink falls outside the label.
TEST_F (HoverArea, EveryHoverAndHelpTextIsShownWhole)
{
    const juce::String texts[] = {
        tipHarmonize, tipImport, tipExport, tipUndo, tipSettings, tipVibratoMode, tipAdvancedEditMode, tipCutGlueMode,
        tipHostLink, tipMidiTriggerMode, tipArrangerView, tipPianoRollView, tipHybridView, tipPlay, tipPlayDisabled,
        tipMixerTab, tipVoiceControlTab, tipHarmonySettingsTab, tipSnapshotsTab, tipPropertiesTab, tipSolo, tipMute,
        tipTune, tipDrift, tipTiming, tipShape, tipRootNote, tipScale, tipHarmonyMode, tipHarmonySubMode, tipMidiInput,
        tipVoicingAccordeon, tipParallelIntervals, tipSnapToScale, tipCreateSnapshot, tipDeleteSnapshot,
        tipLoadMainArrangement, tipLoadSnapshot,
        helpTremolo, helpVibratoFrequency, helpVibratoEndAmplitude, helpVibratoStartAmplitude, helpTransitionInTime,
        helpTransitionOutTime, helpDrift, helpTransitionIn, helpTransitionOut, helpFadeInOutVolume, helpFadeInVolume,
        helpFadeOutVolume, helpFadeInTime, helpFadeOutTime, helpVolume, helpFormantShift, helpCutNote, helpLeaveAdvanced,
        helpNoteBegin + helpEnterAdvancedSuffix, helpNoteEnd + helpEnterAdvancedSuffix,
        helpMoveNote + helpEnterAdvancedSuffix, helpNotePitch + helpEnterAdvancedSuffix, helpSnapToNote + "C#5",
    };
    auto& shownLabel = area.getLabel();
    constexpr int margin = 30;
    const auto inked = [] (juce::Colour c) { return c.getAlpha() > 0; };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        area.showInfo (nullptr, text, -1);
        auto glyphs = shownLabel.arrangeText();
        juce::String laidOut;
        float smallest = std::numeric_limits<float>::max();
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            if (! glyphs.getGlyph (i).isWhitespace())
            {
                laidOut += glyphs.getGlyph (i).getCharacter();
                smallest = juce::jmin (smallest, glyphs.getGlyph (i).getBounds().getHeight());
            }
        EXPECT_EQ (laidOut, text.removeCharacters (" \n"));
        EXPECT_GE (smallest, CtvrJCantorelTopToolbar::InfoTextArea::smallestTextHeight - 0.01f);

        const auto open = drawToImage (labelComponent.getWidth() + 2 * margin, labelComponent.getHeight() + 2 * margin,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.setOrigin ({ margin, margin });
                                           labelComponent.paint (g);
                                       });
        const int inside = countPixels (open, labelComponent.getLocalBounds() + juce::Point<int> (margin, margin), inked);
        EXPECT_GT (inside, 50);
        EXPECT_EQ (countPixels (open, open.getBounds(), inked), inside);
    }

    // What the user reads: the Harmonize button's text and a note's longest help text.
    for (const auto& [text, name] : { std::pair { tipHarmonize, "hover-area-harmonize" },
                                      std::pair { helpNoteBegin + helpEnterAdvancedSuffix, "hover-area-note-help" } })
    {
        area.showInfo (nullptr, text, -1);
        const auto picture = paintToImage (toolbar).getClippedImage (area.getBounds());
        std::cout << "screenshot: " << writeScreenshot (picture.rescaled (picture.getWidth() * 3, picture.getHeight() * 3),
                                                        name).getFullPathName() << std::endl;
    }
}

TEST_F (HoverArea, TimedTextFadesOutAndTheIdlePictureFadesBackIn)
{
    area.showInfo (nullptr, "x", 1000);
    EXPECT_EQ (label.getText(), "x");
    EXPECT_EQ (label.getAlpha(), 1.0f);
    EXPECT_NEAR (idle.getAlpha(), 0.1f, 0.005f);
    EXPECT_TRUE (area.hasExpiry());

    tickAt (5999);
    tickAt (6000);
    EXPECT_FALSE (area.isFading (labelComponent));
    EXPECT_TRUE (area.hasExpiry());
    // Read before the tick that starts the fade, so a stall of this thread can only lengthen
    // what is measured.
    const auto fadeStart = juce::Time::getMillisecondCounterHiRes();
    tickAt (6001);
    EXPECT_TRUE (area.isFading (labelComponent));
    EXPECT_FALSE (area.hasExpiry());
    EXPECT_FALSE (area.isFading (idle)); // not before the text has gone

    // The fade takes its 500 ms (however late the machine lets it finish).
    ASSERT_TRUE (runMessageLoopUntil ([&] { return label.getAlpha() == 0.0f && ! area.isFading (labelComponent); }, 10000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - fadeStart, 450.0);
    EXPECT_EQ (label.getText(), "x"); // faded, not cleared

    // The next tick (the area's own timer may be first) fades the idle picture in over 1500 ms.
    const auto idleStart = juce::Time::getMillisecondCounterHiRes();
    tickAt (6600);
    EXPECT_TRUE (area.isFading (idle));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return idle.getAlpha() == 1.0f && ! area.isFading (idle); }, 15000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - idleStart, 1400.0);
}

// The area's timer ticks only while something waits: a timed text to fade out, the idle picture
// to come back. At rest, or under an untimed text, it wakes nobody.
TEST_F (HoverArea, ItsTimerRunsOnlyWhileSomethingWaits)
{
    EXPECT_FALSE (area.isTicking());
    area.showInfo (nullptr, "Undo", -1);
    EXPECT_FALSE (area.isTicking());
    area.hideInfo (nullptr);
    EXPECT_TRUE (area.isTicking());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! area.isTicking(); }, 15000));
    EXPECT_EQ (idle.getAlpha(), 1.0f);

    area.showInfo (nullptr, "x", 1000);
    EXPECT_TRUE (area.isTicking());
    now += 1001;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! area.isTicking(); }, 20000));
    EXPECT_EQ (label.getAlpha(), 0.0f);
    EXPECT_EQ (idle.getAlpha(), 1.0f);
}

TEST_F (HoverArea, UntimedTextStaysUntilAnySourceHidesIt)
{
    juce::Component button, other;
    area.showInfo (&button, "Undo", -1);
    EXPECT_FALSE (area.hasExpiry());
    for (juce::uint32 t : { 6000u, 100000u, 4000000000u, 5u })
        tickAt (t);
    EXPECT_EQ (label.getText(), "Undo");
    EXPECT_EQ (label.getAlpha(), 1.0f);
    EXPECT_FALSE (area.isFading (labelComponent));
    EXPECT_FALSE (area.isFading (idle));
    EXPECT_NEAR (idle.getAlpha(), 0.1f, 0.005f);

    area.hideInfo (&other); // the source does not matter
    EXPECT_TRUE (label.getText().isEmpty());
    tickAt (6);
    EXPECT_TRUE (area.isFading (idle));

    // A text shown while the idle picture fades in stops the fade and dims it again.
    area.showInfo (&button, "Redo", 0);
    EXPECT_FALSE (area.isFading (idle));
    EXPECT_NEAR (idle.getAlpha(), 0.1f, 0.005f);
    EXPECT_FALSE (area.hasExpiry());
}

TEST_F (HoverArea, ExpiryIsWrapSafeAndAnyCounterValueCanBeAnExpiry)
{
    using Area = CtvrJCantorelTopToolbar::InfoTextArea;
    constexpr auto top = std::numeric_limits<juce::uint32>::max();
    struct Case
    {
        juce::uint32 now, expiry;
        bool passed;
    };
    const Case cases[] = {
        { 1000, 999, true }, { 1000, 1000, false }, { 999, 1000, false },
        { 0x10u, top - 0x10u, true },  // the counter wrapped after the expiry was set
        { top - 0x10u, 0x10u, false }, // the expiry wrapped, the counter has not yet
        { top, top, false }, { 0, top, true }, { top - 1, top, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Area::hasPassed (c.now, c.expiry), c.passed) << c.now << " vs " << c.expiry;

    // Shown just before the counter wraps: no fade until the time has really passed.
    now = top - 100;
    area.showInfo (nullptr, "moved by 3/16", 700);
    EXPECT_EQ (area.getExpiry(), 599u);
    tickAt (top - 50);
    tickAt (top);
    tickAt (598);
    EXPECT_FALSE (area.isFading (labelComponent));
    tickAt (600);
    EXPECT_TRUE (area.isFading (labelComponent));

    // An expiry with every bit set is a real expiry, not "none".
    now = top - 1000;
    area.showInfo (nullptr, "y", 1000);
    EXPECT_EQ (area.getExpiry(), top);
    EXPECT_TRUE (area.hasExpiry());
    EXPECT_FALSE (area.isFading (labelComponent));
    tickAt (3);
    EXPECT_TRUE (area.isFading (labelComponent));
}

TEST_F (HoverArea, ANewTextIsNotTakenAwayByTheFadeOfTheLastOne)
{
    area.showInfo (nullptr, "moved by 2/16", 700);
    tickAt (now + 701);
    ASSERT_TRUE (area.isFading (labelComponent));

    area.showInfo (nullptr, "Redo", -1);
    EXPECT_FALSE (area.isFading (labelComponent));
    EXPECT_EQ (label.getAlpha(), 1.0f);
    // Longer than the old fade had left: the new text is still fully there.
    runMessageLoopFor (700);
    EXPECT_EQ (label.getAlpha(), 1.0f);
    EXPECT_EQ (label.getText(), "Redo");
}

TEST_F (HoverArea, AReplacedIdlePictureIsFittedAndShown)
{
    juce::DrawableImage small (juce::Image (juce::Image::ARGB, 94, 34, true));
    area.setIdlePicture (&small);
    ASSERT_NE (area.getIdlePicture(), nullptr);
    EXPECT_EQ (area.getIdlePicture()->getDrawableBounds(), juce::Rectangle<float> (0, 0, 94, 34));
    EXPECT_TRUE (area.getIdlePicture()->isVisible());
    EXPECT_EQ (area.getIdlePicture()->getParentComponent(), &area);
    area.setSize (188, 64);
    // Fitted into (0, -2, 188, 67), keeping its proportions: height 67, centred across.
    const auto fitted = area.getIdlePicture()->getBoundsInParent();
    EXPECT_EQ (fitted.getY(), -2);
    EXPECT_EQ (fitted.getHeight(), 67);
    EXPECT_NEAR (fitted.getCentreX(), 94, 1);

    area.setIdlePicture (nullptr);
    EXPECT_EQ (area.getIdlePicture(), nullptr);
    tickAt (now + 10); // nothing to fade in
}

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
};
} // namespace

TEST_F (Toolbar, ViewTabButtonsShowAndSwitchTheViewTabs)
{
    for (int i = 0; i < 3; ++i)
        views.tabs.addChangeListener (&toolbar.getTabButton (i)); // as the interface component does
    ChangeCounter listener;
    views.tabs.addChangeListener (&listener);
    ASSERT_TRUE (drainPostedMessages());
    listener.changes = 0;

    // Fill by state at the top middle; the corners rounded off against the black toolbar.
    struct Look
    {
        int tab;
        bool hovered;
        juce::Colour fill;
    };
    const Look looks[] = {
        { 0, false, juce::Colours::white }, { 0, true, juce::Colours::white },
        { 1, false, rgb (80, 81, 90) },     { 1, true, rgb (130, 130, 137) },
    };
    for (const auto& l : looks)
    {
        auto& tab = toolbar.getTabButton (l.tab);
        tab.setState (l.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto shot = paintToImage (tab);
        EXPECT_TRUE (coloursNear (pixelAt (shot, tab.getWidth() / 2, 1), l.fill, 1))
            << l.tab << " " << l.hovered << " " << describe (pixelAt (shot, tab.getWidth() / 2, 1));
        const int w = tab.getWidth();
        for (int x : { 0, w - 1 })
            EXPECT_EQ (pixelAt (shot, x, 0), juce::Colours::black);
        const auto half = l.fill.interpolatedWith (juce::Colours::black, 0.5f);
        const auto fifth = l.fill.interpolatedWith (juce::Colours::black, 0.2f);
        for (auto p : { juce::Point<int> (1, 0), { 0, 1 }, { w - 2, 0 }, { w - 1, 1 } })
            EXPECT_TRUE (coloursNear (pixelAt (shot, p.x, p.y), half, 2)) << describe (pixelAt (shot, p.x, p.y));
        for (auto p : { juce::Point<int> (2, 0), { 0, 2 }, { w - 3, 0 }, { w - 1, 2 } })
            EXPECT_TRUE (coloursNear (pixelAt (shot, p.x, p.y), fifth, 2)) << describe (pixelAt (shot, p.x, p.y));
        // The name in black, and nothing else dark in the middle band.
        EXPECT_GT (countPixels (shot, { 4, 4, w - 8, 16 }, [] (juce::Colour c) { return c.getBrightness() < 0.1f; }), 20);
        tab.setState (juce::Button::buttonNormal);
    }
    EXPECT_EQ (getTabFillColour (false, true), rgb (130, 130, 137));

    // A click switches the tabs by name and their listeners hear of it; every tab button repaints.
    std::vector<std::unique_ptr<ScopedRepaintCount>> repaints;
    for (int i = 0; i < 3; ++i)
        repaints.push_back (std::make_unique<ScopedRepaintCount> (toolbar.getTabButton (i)));
    toolbar.getTabButton (2).triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (views.tabs.getCurrentTabName(), "Hybrid");
    EXPECT_EQ (listener.changes, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE (repaints[(size_t) i]->get(), 1) << i;

    // A change made elsewhere repaints them as well.
    for (auto& r : repaints)
        r->reset();
    views.tabs.setCurrentTabIndex (1);
    ASSERT_TRUE (drainPostedMessages());
    for (int i = 0; i < 3; ++i)
        EXPECT_GE (repaints[(size_t) i]->get(), 1) << i;
    repaints.clear();

    // The current one is white, the others dark (out of the down state a triggered click leaves).
    toolbar.getTabButton (2).setState (juce::Button::buttonNormal);
    EXPECT_TRUE (coloursNear (pixelAt (paintToImage (toolbar.getTabButton (1)), 40, 1), juce::Colours::white, 1));
    EXPECT_TRUE (coloursNear (pixelAt (paintToImage (toolbar.getTabButton (2)), 40, 1), rgb (80, 81, 90), 1));

    for (int i = 0; i < 3; ++i)
        views.tabs.removeChangeListener (&toolbar.getTabButton (i));
    views.tabs.removeChangeListener (&listener);
}
