/*
 * Supplies the product's look for JUCE widgets as one shared instance, held in a locked singleton.
 * The constructor sets the colours and makes the embedded typefaces once, and getTypefaceForFont
 * maps font names to them. Processor constructors and destructors call processorInstanceAdded and
 * processorInstanceRemoved. These count the live processors, install the look as JUCE's default on
 * the first and uninstall and destroy it on the last. The remaining overrides restyle scroll bars,
 * buttons, alert windows, popup menus, slider buttons, the caret and progress bars. JUCE's and the
 * timeline's scroll bars both go through paintScrollbar.
 */
#include "editor/CtvrJCantorelLookandFeel.h"

#include "editor/CtvrJIdleCaret.h"

#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "resources/CtvrJLockedSingleton.h"
#include "resources/LoadTimeLocks.h"

namespace
{
CtvrJLockedSingleton<CtvrJCantorelLookandFeel>& sharedLook()
{
    // Built with lookAndFeelSingletonLock, the same lock that processorInstanceAdded and
    // processorInstanceRemoved hold.
    static CtvrJLockedSingleton<CtvrJCantorelLookandFeel> singleton (lookAndFeelSingletonLock);
    return singleton;
}

// An alert window's drop shadow, owned by the window itself (through its properties) so that it
// lives exactly as long as the window, whatever happens to the look.
struct OwnedAlertShadow : juce::ReferenceCountedObject
{
    juce::DropShadowEffect effect;
};
} // namespace

CtvrJCantorelLookandFeel::CtvrJCantorelLookandFeel()
{
    setColour (juce::LassoComponent<int>::lassoFillColourId, juce::Colour (255, 184, 112).withAlpha (0.25f));
    setColour (juce::LassoComponent<int>::lassoOutlineColourId, juce::Colour (255, 184, 112));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (61, 70, 75));
    setColour (juce::AlertWindow::textColourId, juce::Colour (245, 245, 245));
    setColour (juce::AlertWindow::outlineColourId, juce::Colours::black);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::PopupMenu::textColourId, juce::Colour (179, 179, 179));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::black);

    // Each embedded typeface is made once here and handed out by getTypefaceForFont for the look's
    // whole life.
    unibodyTypeface = createEmbeddedTypeface (getUnibodyFont());
    arialTypeface = createEmbeddedTypeface (getArialFont (12));
    arialBoldTypeface = createEmbeddedTypeface (getArialBoldFont (12));
    comfortaaTypeface = createEmbeddedTypeface (getComfortaaFont (12));
    comfortaaBoldTypeface = createEmbeddedTypeface (getComfortaaBoldFont (12));
    quicksandTypeface = createEmbeddedTypeface (getQuicksandFont (12));
    // The bold Quicksand is the regular Quicksand font boldened, not a separate font helper.
    quicksandBoldTypeface = createEmbeddedTypeface (getQuicksandFont (12).boldened());
}

CtvrJCantorelLookandFeel::~CtvrJCantorelLookandFeel() = default;

CtvrJCantorelLookandFeel* CtvrJCantorelLookandFeel::getInstance()
{
    return sharedLook().get ([] { return new CtvrJCantorelLookandFeel(); });
}

CtvrJCantorelLookandFeel* CtvrJCantorelLookandFeel::getExistingInstance()
{
    return sharedLook().peek();
}

void CtvrJCantorelLookandFeel::processorInstanceAdded()
{
    // The message manager first, then our lock: the message thread takes only our lock (in
    // getInstance), so this order cannot deadlock with it.
    const juce::MessageManagerLock mml;
    const juce::ScopedLock sl (lookAndFeelSingletonLock);
    // Only the step from zero to one installs the look; later processors just raise the count.
    if (++processorInstanceCount == 1)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (getInstance());
        // Fonts resolved under the previous default look would otherwise stay cached.
        juce::Typeface::clearTypefaceCache();
    }
}

void CtvrJCantorelLookandFeel::processorInstanceRemoved()
{
    const juce::MessageManagerLock mml;
    const juce::ScopedLock sl (lookAndFeelSingletonLock);
    if (--processorInstanceCount == 0)
    {
        // Uninstalled before it is destroyed, so JUCE's desktop never holds the deleted look as
        // its default. The typeface cache is cleared so that typefaces this look handed out are
        // not reused.
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        sharedLook().destroy();
    }
}

juce::Font CtvrJCantorelLookandFeel::getHeadlineFont()
{
    return getComfortaaBoldWideFont (16);
}

// Scroll bar buttons draw nothing, and the same goes for drawCtvrScrollBarButton.
void CtvrJCantorelLookandFeel::drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
}

void CtvrJCantorelLookandFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                              bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    paintScrollbar (g, x, y, width, height, vertical, thumbStart, thumbSize);
}

void CtvrJCantorelLookandFeel::drawCtvrScrollBar (juce::Graphics& g, CtvrScrollBar&, int x, int y, int width, int height,
                                                  bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    paintScrollbar (g, x, y, width, height, vertical, thumbStart, thumbSize);
}

void CtvrJCantorelLookandFeel::drawCtvrScrollBarButton (juce::Graphics&, CtvrScrollBar&, int, int, int, bool, bool, bool)
{
}

void CtvrJCantorelLookandFeel::paintScrollbar (juce::Graphics& g, int x, int y, int width, int height, bool vertical,
                                               int thumbStart, int thumbSize)
{
    const auto track = juce::Colour (80, 80, 90);
    const auto trackLight = juce::Colour (130, 130, 140);

    // The vertical track is filled one pixel taller. Insets 1, 2 and 3 are then each blended
    // further toward the light colour, and a light fill at inset 4 gives a stepped groove.
    if (vertical)
    {
        g.setColour (track);
        g.fillRect (x, y, width, height + 1);
        const float blends[] = { 0.5f, 0.75f, 0.9f };
        for (int i = 0; i < 3; ++i)
        {
            const int inset = i + 1;
            g.setColour (track.interpolatedWith (trackLight, blends[i]));
            g.fillRoundedRectangle ((float) (x + inset), (float) (y + inset), (float) (width - 2 * inset),
                                    (float) (height + 1 - 2 * inset), 3.0f);
        }
        g.setColour (trackLight);
        g.fillRoundedRectangle ((float) (x + 4), (float) (y + 4), (float) (width - 8), (float) (height - 7), 3.0f);
    }
    else
    {
        // The graphics context's current colour, as the track of a horizontal bar.
        g.fillRect (x, y, width + 2, height + 1);
        // The horizontal track was drawn one pixel wider and taller, so the thumb and height grow
        // by one to reach that extra row.
        ++thumbSize;
        ++height;
    }

    // With no thumb, only the track is drawn.
    if (thumbSize <= 0)
        return;

    const auto thumbFill = juce::Colour (242, 242, 242);
    const auto frame = juce::Colour (142, 142, 142);
    const auto panelFill = juce::Colour (219, 224, 228);

    // The thumb is inset one pixel on every side of its slot.
    juce::Rectangle<int> thumb = vertical ? juce::Rectangle<int> (x + 1, thumbStart + 1, width - 2, thumbSize - 2)
                                          : juce::Rectangle<int> (thumbStart + 1, y + 1, thumbSize - 2, height - 2);
    g.setColour (thumbFill);
    g.fillRoundedRectangle (thumb.toFloat(), 3.0f);
    g.setColour (frame);
    g.drawRoundedRectangle (thumb.toFloat().reduced (0.5f), 3.0f, 1.0f);

    // The grip panel is inset about 10.5 pixels at each end of the thumb and 4 across it. A
    // vertical thumb at 100 with size 40 gives y 110 and height 19. A vertical thumb of 21 or less
    // leaves the panel empty, and the grip lines go with it.
    juce::Rectangle<int> panel = vertical ? juce::Rectangle<int> (x + 4, (int) (thumbStart + 10.5), width - 8, thumbSize - 21)
                                          : juce::Rectangle<int> (thumbStart + 11, y + 4, thumbSize - 22, height - 8);
    if (! panel.isEmpty())
    {
        g.setColour (panelFill);
        g.fillRoundedRectangle (panel.toFloat(), 3.0f);
        g.setColour (frame);
        g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), 3.0f, 1.0f);
    }

    // Chevrons and grip lines are drawn on vertical bars only.
    if (! vertical)
        return;

    const float cx = (float) (x + width / 2);
    const float ts = (float) thumbStart;
    const float te = (float) (thumbStart + thumbSize);
    g.setColour (frame);
    juce::Path chevrons;
    // An upward chevron sits 4..8 pixels below the thumb's top and a downward one 4..8 above its
    // bottom, each tipped one pixel right of centre.
    chevrons.startNewSubPath (cx - 2.0f, ts + 8.0f);
    chevrons.lineTo (cx + 1.0f, ts + 4.0f);
    chevrons.lineTo (cx + 4.0f, ts + 8.0f);
    chevrons.startNewSubPath (cx - 2.0f, te - 8.0f);
    chevrons.lineTo (cx + 1.0f, te - 4.0f);
    chevrons.lineTo (cx + 4.0f, te - 8.0f);
    g.strokePath (chevrons, juce::PathStrokeType (1.0f));

    if (panel.isEmpty())
        return;
    // Restores the clip region when the function returns.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (panel);
    const float dashes[] = { 1.0f, 1.0f };
    // Six dotted lines, 3 pixels apart and clipped to the panel, sit at offsets −7.5, −4.5, −1.5,
    // 1.5, 4.5 and 7.5 from the thumb's middle.
    for (int k = 0; k < 6; ++k)
    {
        const float ly = ts + (float) thumbSize / 2.0f - 7.5f + 3.0f * (float) k;
        g.drawDashedLine (juce::Line<float> (cx - 2.0f, ly, cx + 4.0f, ly), dashes, 2, 1.0f);
    }
}

int CtvrJCantorelLookandFeel::getDefaultScrollbarWidth()
{
    return 19;
}

juce::Typeface::Ptr CtvrJCantorelLookandFeel::getTypefaceForFont (const juce::Font& font)
{
    static const juce::String unibodyName = getUnibodyFont().getTypefaceName();
    static const juce::String arialName = getArialFont (12).getTypefaceName();
    static const juce::String comfortaaName = getComfortaaBoldFont (12).getTypefaceName();
    static const juce::String quicksandName = getQuicksandFont (12).getTypefaceName();

    const auto name = font.getTypefaceName();
    const bool bold = font.isBold();
    // Fonts are matched by typeface name, and the bold flag picks the variant. Unibody has no bold
    // variant, and unknown names fall back to LookAndFeel_V3's lookup.
    if (name == unibodyName)
        return unibodyTypeface;
    if (name == arialName)
        return bold ? arialBoldTypeface : arialTypeface;
    if (name == comfortaaName)
        return bold ? comfortaaBoldTypeface : comfortaaTypeface;
    if (name == quicksandName)
        return bold ? quicksandBoldTypeface : quicksandTypeface;
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

// Alerts play no sound.
void CtvrJCantorelLookandFeel::playAlertSound()
{
}

void CtvrJCantorelLookandFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool isMouseOver, bool isDown)
{
    // The passed background colour is ignored, and hover wins over pressed. The fill is inset 2
    // pixels sideways and 4 vertically.
    const auto area = button.getLocalBounds().toFloat().reduced (2.0f, 4.0f);
    g.setColour (isMouseOver ? getLookColourMidSlate() : isDown ? getLookColourSlate() : juce::Colour (20, 26, 26));
    g.fillRoundedRectangle (area, 2.5f);
    g.setColour (getLookColourNight());
    g.drawRoundedRectangle (area, 2.5f, 1.0f);
}

juce::AlertWindow* CtvrJCantorelLookandFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                                const juce::String& button1, const juce::String& button2,
                                                                const juce::String& button3, juce::MessageBoxIconType iconType,
                                                                int numButtons, juce::Component* associatedComponent)
{
    auto* alert = juce::LookAndFeel_V3::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);
    // Not opaque, because drawAlertBox leaves an 8-pixel margin unpainted where the drop shadow
    // shows.
    alert->setOpaque (false);
    auto* shadow = new OwnedAlertShadow();
    alert->getProperties().set ("alertShadow", juce::var (shadow));
    alert->setComponentEffect (&shadow->effect);
    // Overrides the light text colour set in the constructor, so alert text is black on the light
    // noise fill that drawAlertBox paints.
    alert->setColour (juce::AlertWindow::textColourId, juce::Colours::black);
    return alert;
}

void CtvrJCantorelLookandFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                             const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto box = alert.getLocalBounds().reduced (8).toFloat();
    g.setFillType (getLightNoiseFill().fill);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (getLookColourNight());
    g.drawRoundedRectangle (box, 6.0f, 1.0f);
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.toFloat());
}

int CtvrJCantorelLookandFeel::getAlertBoxWindowFlags()
{
    // With no window flags the alert gets no native title bar or system shadow, so the component
    // effect is its only shadow.
    return 0;
}

void CtvrJCantorelLookandFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The menu is filled black inside a 1-pixel border.
    g.fillAll (juce::Colours::black);
    g.setColour (getLookColourDark());
    g.drawRect (0, 0, width, height, 1);
}

juce::Font CtvrJCantorelLookandFeel::getPopupMenuFont()
{
    return getArialFont (12);
}

juce::Button* CtvrJCantorelLookandFeel::createSliderButton (juce::Slider&, bool isIncrement)
{
    // Slider increment and decrement buttons are plain text buttons labelled + and -.
    return new juce::TextButton (isIncrement ? "+" : "-", juce::String());
}

juce::CaretComponent* CtvrJCantorelLookandFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new CtvrJIdleCaret (keyFocusOwner);
}

void CtvrJCantorelLookandFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height,
                                                double progress, const juce::String& textToShow)
{
    g.setFillType (getDarkNoiseFill().fill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.5f);

    // JUCE passes values outside [0, 1] for an indeterminate bar.
    const double p = juce::jlimit (0.0, 1.0, progress);
    // The bar spans the width less a one-pixel border on each side. Width 102 at progress 0.5
    // gives 50 pixels, and progress 0 draws no bar.
    const int barWidth = juce::roundToInt ((width - 2) * p);
    if (barWidth > 0)
        drawColouredBar (g, { 1, 1, barWidth, height - 2 }, getVoiceColour (0));

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colours::black);
        // Text height is 60% of the bar's height.
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}
