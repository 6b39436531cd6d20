/*
 * Builds the editor's top toolbar from three spec tables and a few fixed pictures, and runs two
 * timed effects. The constructor walks the image-button, toggle and tab tables in order, so array
 * index i of each button matches row i of its table, and every child is placed by an
 * edge-expression string and registered with hoverTexts. startHarmonizePulse drives the toolbar's
 * own timer, which fades pulsePicture over the Harmonize button in and out until the phase runs
 * out or stopHarmonizePulse resets it. InfoTextArea runs a separate timer that fades a timed text
 * out and its idle picture back in.
 */
#include "editor/CtvrJCantorelTopToolbar.h"

#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "resources/TooltipTexts.h"

#include <cmath>

namespace
{
// A row of the tables below: the name, which also picks the button's picture files, its placement
// and a reference to its hover text.
struct ButtonSpec
{
    const char* name;
    // The four values are edges, not a size: "25, 12, 25+20, 12 + 20" makes a 20 x 20 button with
    // its top left at (25, 12).
    const char* position; // left, top, right, bottom
    const juce::String& hoverText;
};

// Row 0 must stay Harmonize, since the constructor gives row 0 the highlight picture and the
// pulse. Harmonize is 150 x 40, centred on the toolbar's middle; the others are 20 x 20 pictures
// on a 34 px or 49 px pitch.
const ButtonSpec imageButtonSpecs[] = {
    { "Harmonize", "parent.width/2-75, 10 , parent.width/2+75, 50", tipHarmonize },
    { "open", "25, 12, 25+20, 12 + 20", tipImport },
    { "save", "59, 12, 59+20, 12 + 20", tipExport },
    { "undo", "108, 12, 108+20, 12 + 20", tipUndo },
    { "redo", "142, 12, 142+20, 12 + 20", tipRedo },
    { "edit", "191, 12, 191+20, 12 + 20", tipEdit },
    { "settings", "225, 12, 225+20, 12 + 20", tipSettings },
    { "help", "274, 12, 274+20, 12 + 20", tipHelp },
};

// Each toggle's area is 54 px wide (parent.width - 376 to parent.width - 322 for vibrato) on a 34
// px pitch; the first row alone is built without the left strip.
const ButtonSpec toggleButtonSpecs[] = {
    { "vibrato", "parent.width - 376, 12, parent.width - 342 + 20, 12 + 20", tipVibratoMode },
    { "advancededit", "parent.width - 342, 12, parent.width - 308 + 20, 12 + 20", tipAdvancedEditMode },
    { "cutglue", "parent.width - 308, 12, parent.width - 274 + 20, 12 + 20", tipCutGlueMode },
    { "link", "parent.width - 274, 12, parent.width - 240 + 20, 12 + 20", tipHostLink },
    { "midi", "parent.width - 240, 12, parent.width - 206 + 20, 12 + 20", tipMidiTriggerMode },
};

// Three 22 px high tabs on the bottom edge: x 11 to 96, 97 to 181 and 182 to 266, with a 1 px gap
// between them. Row i goes with the view tabs' name i.
const char* const tabButtonPositions[] = {
    "11, parent.height - 22, 11 + 1*85, parent.height",
    "12+1*85, parent.height - 22, 11 + 2*85, parent.height",
    "12+2*85, parent.height - 22, 11 + 3*85, parent.height",
};

// Index-matched to tabButtonPositions and to the tab names.
const juce::String* const tabButtonHoverTexts[] = { &tipArrangerView, &tipPianoRollView, &tipHybridView };

// The left edge works out to parent.width - 188, 2 px inside the midi toggle's area, which ends at
// parent.width - 186.
const char* const infoTextAreaPosition = "parent.width - 328 +5*28, 0, parent.width, parent.height";

// Every call here comes after the component has been added to its parent, whose size the
// expressions read.
void place (juce::Component& c, const char* position)
{
    juce::RelativeRectangle (position).applyToComponent (c);
}
} // namespace

//==============================================================================
// The toggles' areas are 54 px wide but only 34 px apart, each later one on top, and the 20-px
// picture sits centred in its area: the left neighbour's picture reaches 3 px into a toggle's
// area. Those pixels belong to the neighbour, so that a click on a visible picture always acts
// on that picture's mode.
class CtvrJCantorelTopToolbar::ModeToggle : public juce::ImageButton
{
public:
    // With a 54 px area and a centred 20 px picture, each picture starts 17 px in; the neighbour's
    // area starts 34 px to the left, so its picture ends 17 + 20 - 34 = 3 px into this area.
    static constexpr int stripOfLeftNeighbour = 3;

    // hasLeftNeighbour is false only for the first toggle in the row.
    ModeToggle (const juce::String& name, bool hasLeftNeighbour)
        : juce::ImageButton (name), leavesLeftStrip (hasLeftNeighbour)
    {
    }

    // x is in the toggle's own coordinates, so x < 3 is its leftmost strip; elsewhere the image
    // button's own hit test decides.
    bool hitTest (int x, int y) override
    {
        if (leavesLeftStrip && x < stripOfLeftNeighbour)
            return false;
        return juce::ImageButton::hitTest (x, y);
    }

private:
    const bool leavesLeftStrip;
};

//==============================================================================
CtvrJCantorelTopToolbar::CtvrJCantorelTopToolbar (CtvrJcantorelTabbedComponent& viewTabs)
{
    // Walks by the array's size, so imageButtonSpecs must have at least numImageButtons rows.
    for (size_t i = 0; i < imageButtons.size(); ++i)
    {
        const auto& spec = imageButtonSpecs[i];
        const juce::String name (spec.name);
        auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageRaw);
        // File names come from the lower-cased name: "Harmonize" gives harmonize-normal.svg.
        const auto stem = name.toLowerCase();
        auto normal = createEmbeddedDrawable (stem + "-normal.svg");
        // Only Harmonize (row 0) uses a -highlight picture for hover; the rest use -over.
        auto over = createEmbeddedDrawable (stem + (i == 0 ? "-highlight.svg" : "-over.svg"));
        button->setImages (normal.get(), over.get());
        addAndMakeVisible (*button);
        place (*button, spec.position);
        hoverTexts.addHoverText (button.get(), spec.hoverText);
        imageButtons[i] = std::move (button);

        if (i == 0)
        {
            // A copy of the highlight that glows over the Harmonize button after an import.
            pulsePicture = createEmbeddedDrawable ("harmonize-highlight.svg");
            pulsePicture->setAlwaysOnTop (true);
            // Clicks pass through to the Harmonize button underneath.
            pulsePicture->setInterceptsMouseClicks (false, false);
            // Invisible until the first pulse tick.
            pulsePicture->setAlpha (0.0f);
            addAndMakeVisible (*pulsePicture);
        }
    }

    for (size_t i = 0; i < toggleButtons.size(); ++i)
    {
        const auto& spec = toggleButtonSpecs[i];
        const juce::String name (spec.name);
        // i > 0: the first toggle has no left neighbour whose picture could reach into it.
        auto toggle = std::make_unique<ModeToggle> (name, i > 0);
        const auto off = getEmbeddedPicture (name + "-off.svg");
        const auto on = getEmbeddedPicture (name + "-on.svg");
        // Off picture normally; the on picture dimmed and darkened under the mouse, and full
        // with a light sheen while pressed or ticked. Drawn at its own size, centred.
        toggle->setImages (true, false, true,
                           off, 1.0f, juce::Colour(),
                           on, 0.7f, juce::Colours::black.withAlpha (0.2f),
                           on, 1.0f, juce::Colours::white.withAlpha (0.1f),
                           0.0f);
        addAndMakeVisible (*toggle);
        // Placed after setImages, which was told to size the button to its picture; placing first
        // would leave the toggle shrunk to picture size.
        place (*toggle, spec.position);
        hoverTexts.addHoverText (toggle.get(), spec.hoverText);
        toggleButtons[i] = std::move (toggle);
    }

    // The view tabs need at least three names; tab button i is named after name i, which is also
    // how clicked finds its tab again.
    const auto tabNames = viewTabs.getTabNames();
    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        auto tab = std::make_unique<TabButton> (tabNames[(int) i], viewTabs);
        addAndMakeVisible (*tab);
        place (*tab, tabButtonPositions[i]);
        hoverTexts.addHoverText (tab.get(), *tabButtonHoverTexts[i]);
        tabButtons[i] = std::move (tab);
    }

    infoTextArea = std::make_unique<InfoTextArea>();
    // Clicks pass to what lies beneath, so the midi toggle keeps the 2 px this area overlaps.
    infoTextArea->setInterceptsMouseClicks (false, false);
    auto idle = createEmbeddedDrawable ("idle-wordmark.svg");
    // setIdlePicture keeps its own copy, so idle can be dropped when the constructor ends.
    infoTextArea->setIdlePicture (idle.get());
    addAndMakeVisible (*infoTextArea);
    place (*infoTextArea, infoTextAreaPosition);
}

CtvrJCantorelTopToolbar::~CtvrJCantorelTopToolbar()
{
    // The pulse timer stops before pulsePicture, which its callback writes to, is destroyed.
    stopTimer();
    pulsePicture.reset();
    infoTextArea.reset();
    // Each array is emptied from its last button to its first.
    for (size_t i = tabButtons.size(); i-- > 0;)
        tabButtons[i].reset();
    for (size_t i = toggleButtons.size(); i-- > 0;)
        toggleButtons[i].reset();
    for (size_t i = imageButtons.size(); i-- > 0;)
        imageButtons[i].reset();
}

// Exact, case-sensitive match: "Harmonize" finds row 0, "harmonize" finds nothing.
juce::DrawableButton* CtvrJCantorelTopToolbar::findImageButton (const juce::String& name) const
{
    for (auto& b : imageButtons)
        if (b->getName() == name)
            return b.get();
    return nullptr;
}

// Same lookup over the five toggles, returned as their ImageButton base.
juce::ImageButton* CtvrJCantorelTopToolbar::findToggleButton (const juce::String& name) const
{
    for (auto& b : toggleButtons)
        if (b->getName() == name)
            return b.get();
    return nullptr;
}

// Index follows imageButtonSpecs: 0 is Harmonize, 7 is help; it must lie in 0 to 7.
juce::DrawableButton& CtvrJCantorelTopToolbar::getImageButton (int index) const
{
    return *imageButtons[(size_t) index];
}

// 0 is vibrato, 4 is midi.
juce::ImageButton& CtvrJCantorelTopToolbar::getToggleButton (int index) const
{
    return *toggleButtons[(size_t) index];
}

// pulsePhase is not reset here: a call during a pulse just continues it to its old end, while
// after stopHarmonizePulse, or after a pulse ran out, it starts over at full glow.
void CtvrJCantorelTopToolbar::startHarmonizePulse()
{
    startTimer (50);
}

// Leaves the picture invisible and the phase at 0, ready for a full new pulse.
void CtvrJCantorelTopToolbar::stopHarmonizePulse()
{
    stopTimer();
    pulsePhase = 0.0f;
    pulsePicture->setAlpha (0.0f);
}

// Alpha follows 0.5 + 0.5 cos(phase): phase 0 gives full glow, phase π none. At 0.3 per 50 ms tick
// one glow takes 2π / 0.3 ≈ 21 ticks, about 1 s; once the phase passes 60, after about 200 ticks
// or 10 s and some nine and a half glows, the pulse ends and the picture snaps to invisible.
void CtvrJCantorelTopToolbar::timerCallback()
{
    pulsePicture->setAlpha (0.5f + 0.5f * std::cos (pulsePhase));
    pulsePhase += 0.3f;
    if (pulsePhase > 60.0f)
        stopHarmonizePulse();
}

void CtvrJCantorelTopToolbar::paint (juce::Graphics& g)
{
    g.fillAll (getLookColourBlack());
}

// The pulse picture has no edge expression, so a width change reaches it only here; its origin
// must match the Harmonize row's left and top.
void CtvrJCantorelTopToolbar::resized()
{
    // The pulse lies exactly over the Harmonize button, at its natural size.
    pulsePicture->setOriginWithOriginalSize ({ (float) (getWidth() / 2 - 75), 10.0f });
}

//==============================================================================
CtvrJCantorelTopToolbar::TabButton::TabButton (const juce::String& tabName, CtvrJcantorelTabbedComponent& tabs)
    : juce::TextButton (tabName), viewTabs (tabs)
{
}

// The index is looked up by the button's name on each click, not stored.
void CtvrJCantorelTopToolbar::TabButton::clicked()
{
    viewTabs.setCurrentTabIndex (viewTabs.getTabNames().indexOf (getName()), true);
}

// Repaints so paintButton re-reads which tab is current.
void CtvrJCantorelTopToolbar::TabButton::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

// A tab counts as current when the view tabs' current name equals its own; the fill depends on
// that and on hover, and the pressed state is ignored.
void CtvrJCantorelTopToolbar::TabButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool current = viewTabs.getCurrentTabName() == getName();
    g.fillAll (getTabFillColour (current, shouldDrawButtonAsHighlighted));
    drawCornerMask (g, getLocalBounds(), getLookColourBlack(), false);
    g.setColour (getLookColourBlack());
    g.setFont (getComfortaaBoldWideFont (16));
    g.drawFittedText (getName(), getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

//==============================================================================
CtvrJCantorelTopToolbar::InfoTextArea::InfoTextArea()
{
    // The label fills the whole area, so right-aligned texts end at the toolbar's right edge.
    label.setJustificationType (juce::Justification::centredRight);
    label.setFont (getComfortaaBoldWideFont (14));
    label.setColour (juce::Label::textColourId, getVoiceColour (0));
    label.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (label);
    place (label, "0, 0, parent.width, parent.height");
}

CtvrJCantorelTopToolbar::InfoTextArea::~InfoTextArea()
{
    // Both the tick and any running fade stop; cancelled fades stay where they are rather than
    // jumping to their end.
    stopTimer();
    animator.cancelAllAnimations (false);
}

// An empty function means juce::Time::getMillisecondCounter, checked at each read in showInfo and
// timerCallback.
void CtvrJCantorelTopToolbar::InfoTextArea::setClock (std::function<juce::uint32()> newClock)
{
    clock = std::move (newClock);
}

// The source is not used. Each call shows its text at once at full alpha and dims the idle picture
// to 0.1, even mid-fade.
void CtvrJCantorelTopToolbar::InfoTextArea::showInfo (juce::Component*, const juce::String& text, int milliseconds)
{
    // A fade still running from an earlier text would otherwise take the new one with it.
    animator.cancelAnimation (&label, false);
    label.setAlpha (1.0f);
    label.setText (text, juce::dontSendNotification);
    if (idlePicture != nullptr)
    {
        animator.cancelAnimation (idlePicture.get(), false);
        idlePicture->setAlpha (0.1f);
    }
    // 0 or less means the text stays until replaced or hidden. Otherwise a 3000 ms text shown at
    // counter 1000 expires at 4000; near the counter's top the sum wraps (0xFFFFFF00 + 0x200 gives
    // 0x100), which hasPassed allows for.
    expirySet = milliseconds > 0;
    if (expirySet)
        expiry = (clock ? clock() : juce::Time::getMillisecondCounter()) + (juce::uint32) milliseconds;
    updateTimer();
}

// Clears the text at once, without a fade; expirySet is left as it is.
void CtvrJCantorelTopToolbar::InfoTextArea::hideInfo (juce::Component*)
{
    label.setText ({}, juce::dontSendNotification);
    updateTimer();
}

// A label faded to exactly 0 counts as showing no text, just like an empty one.
bool CtvrJCantorelTopToolbar::InfoTextArea::hasWorkPending()
{
    const bool noText = label.getText().isEmpty() || label.getAlpha() == 0.0f;
    return expirySet || animator.isAnimating (&label)
           || (idlePicture != nullptr && (animator.isAnimating (idlePicture.get()) || (noText && idlePicture->getAlpha() < 1.0f)));
}

void CtvrJCantorelTopToolbar::InfoTextArea::updateTimer()
{
    // Ticks only while a text waits to fade or the idle picture to come back: an area at rest
    // wakes nobody.
    if (! hasWorkPending())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (50);
}

// The old picture's fade is cancelled before it is dropped; null leaves the area without a
// picture.
void CtvrJCantorelTopToolbar::InfoTextArea::setIdlePicture (const juce::Drawable* picture)
{
    if (idlePicture != nullptr)
        animator.cancelAnimation (idlePicture.get(), false);
    idlePicture.reset();
    if (picture == nullptr)
        return;
    idlePicture = picture->createCopy();
    addAndMakeVisible (*idlePicture);
    // Starts the timer if the new picture needs fading in.
    updateTimer();
}

// Refits unless the picture's height, truncated to whole pixels, already equals the area's; the
// target reaches 2 px above and 1 px below the area, centred with its proportions kept.
void CtvrJCantorelTopToolbar::InfoTextArea::resized()
{
    if (idlePicture != nullptr && (int) idlePicture->getDrawableBounds().getHeight() != getHeight())
        idlePicture->setTransformToFit (juce::Rectangle<int> (0, -2, getWidth(), getHeight() + 3).toFloat(),
                                        juce::RectanglePlacement::centred);
}

void CtvrJCantorelTopToolbar::InfoTextArea::timerCallback()
{
    const auto now = clock ? clock() : juce::Time::getMillisecondCounter();
    // hasPassed is strictly after: at now == expiry the text shows for one more tick.
    if (expirySet && hasPassed (now, expiry))
    {
        // Only the alpha fades, to 0 over 500 ms; the text stays set, which is why noText also
        // counts alpha 0.
        animator.animateComponent (&label, label.getBounds(), 0.0f, 500, false, 1.0, 1.0);
        expirySet = false;
    }
    else if (idlePicture != nullptr)
    {
        // Never in the tick that starts the text's fade: only once the label's alpha reaches 0,
        // about 500 ms later, does the picture go from 0.1 back to 1 over 1500 ms, slowing towards
        // the end.
        const bool noText = label.getText().isEmpty() || label.getAlpha() == 0.0f;
        if (! expirySet && noText && idlePicture->getAlpha() < 1.0f && ! animator.isAnimating (idlePicture.get()))
            animator.animateComponent (idlePicture.get(), idlePicture->getBounds(), 1.0f, 1500, false, 1.0, 0.1);
    }
    // Rechecks after every tick, so the timer stops once both fades are done and no expiry is
    // left.
    updateTimer();
}
