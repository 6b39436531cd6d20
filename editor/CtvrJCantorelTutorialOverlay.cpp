/*
 * Shows the tutorial slides as one wide strip of full-window pictures that slides sideways behind
 * a fixed overlay. SlideContainer owns the slides side by side and moves itself so the current one
 * lies over the overlay; next, previous and goTo change the index and animate there, while placeIn
 * jumps there on resize. The overlay turns button clicks, arrow keys and clicks on the page dots
 * into those calls, then shows or hides prev and next, and paints the dots and a name tag for the
 * hovered dot over the slides.
 */
#include "editor/CtvrJCantorelTutorialOverlay.h"

#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

namespace
{
// A slide's name, shown in the dot tags, and its picture file.
struct SlideSource
{
    const char* name;
    const char* file;
};

// Row order is slide order, dot order and tag order.
const SlideSource slideSources[] = {
    { "Overview", "tutorial-overview.svg" },
    { "Advanced Edit", "tutorial-advanced-edit.svg" },
    { "Vibrato Edit", "tutorial-vibrato-edit.svg" },
    { "Harmonization", "tutorial-harmonization.svg" },
    { "Snapshots", "tutorial-snapshots.svg" },
};

// The button is sized to its picture and keeps that size, which resized reads; hover darkens the
// picture with 30 % black, pressing with 50 %.
void setIcon (juce::ImageButton& button, const char* file)
{
    const auto icon = getCachedEmbeddedPicture (file);
    button.setImages (true, false, true,
                      icon, 1.0f, juce::Colours::transparentBlack,
                      icon, 1.0f, juce::Colours::black.withAlpha (0.3f),
                      icon, 1.0f, juce::Colours::black.withAlpha (0.5f));
}
} // namespace

//==============================================================================
CtvrJCantorelTutorialOverlay::Slide::Slide (const juce::String& name, const juce::String& file)
    : juce::Component (name), pictureFile (file)
{
    // Clicks reach the overlay instead.
    setInterceptsMouseClicks (false, false);
}

// A null result is fetched again on the next call.
const juce::Image& CtvrJCantorelTutorialOverlay::Slide::getPicture()
{
    if (picture.isNull())
        picture = getCachedEmbeddedPicture (pictureFile);
    return picture;
}

void CtvrJCantorelTutorialOverlay::Slide::paint (juce::Graphics& g)
{
    const auto& image = getPicture();
    // An invalid picture leaves the slide unpainted, showing the overlay's grey.
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

//==============================================================================
CtvrJCantorelTutorialOverlay::SlideContainer::SlideContainer()
{
    // The overlay below handles the dots and keys.
    setInterceptsMouseClicks (false, false);
    // One slide per source row, in order; the container owns them.
    for (const auto& s : slideSources)
        addAndMakeVisible (slides.add (new Slide (s.name, s.file)));
}

CtvrJCantorelTutorialOverlay::SlideContainer::~SlideContainer()
{
    // The slide stops where it is, without jumping to its end.
    animator.cancelAllAnimations (false);
}

juce::String CtvrJCantorelTutorialOverlay::SlideContainer::getSlideName (int index) const
{
    // Out of range gives an empty name, since OwnedArray's [] returns null there.
    auto* slide = slides[index];
    return slide != nullptr ? slide->getName() : juce::String();
}

// Stops at the last slide; there is no wrap-around.
void CtvrJCantorelTutorialOverlay::SlideContainer::next()
{
    if (currentSlide < slides.size() - 1)
        goTo (currentSlide + 1);
}

void CtvrJCantorelTutorialOverlay::SlideContainer::previous()
{
    if (currentSlide > 0)
        goTo (currentSlide - 1);
}

// Re-animates even when index is already current.
void CtvrJCantorelTutorialOverlay::SlideContainer::goTo (int index)
{
    if (index < 0 || index >= slides.size())
        return;
    currentSlide = index;
    slideToCurrent();
}

juce::Rectangle<int> CtvrJCantorelTutorialOverlay::SlideContainer::boundsFor (juce::Rectangle<int> overlayBounds) const
{
    // Example: an 800 x 600 overlay with five slides gives a 4000 px strip; slide 2 puts it at x =
    // -(4000 / 5) * 2 = -1600. jmax keeps an empty list from dividing by zero.
    const int n = juce::jmax (1, slides.size());
    const int width = n * overlayBounds.getWidth();
    return { -(width / n) * currentSlide, 0, width, overlayBounds.getHeight() };
}

void CtvrJCantorelTutorialOverlay::SlideContainer::placeIn (juce::Rectangle<int> overlayBounds)
{
    // Stopping the animator first keeps a running slide from carrying the container back off the
    // new bounds.
    animator.cancelAnimation (this, false);
    setBounds (boundsFor (overlayBounds));
}

void CtvrJCantorelTutorialOverlay::SlideContainer::slideToCurrent()
{
    auto* parent = getParentComponent();
    // Without a parent the index still changes, and the next placeIn shows it.
    if (parent == nullptr)
        return;
    // Start and end speeds of 0 ease in and out; alpha stays 1.
    animator.animateComponent (this, boundsFor (parent->getLocalBounds()), 1.0f, slideMilliseconds, false, 0.0, 0.0);
}

void CtvrJCantorelTutorialOverlay::SlideContainer::resized()
{
    const int n = juce::jmax (1, slides.size());
    // A 4000 px strip over five slides gives each 800 px, one overlay width.
    const int w = getWidth() / n;
    for (int i = 0; i < slides.size(); ++i)
        slides.getUnchecked (i)->setBounds (i * w, 0, w, getHeight());
}

//==============================================================================
CtvrJCantorelTutorialOverlay::CtvrJCantorelTutorialOverlay() : CtvrJCantorelOverlay ("Close")
{
    // Added first so the later buttons lie above it; the dots are painted over all children
    // anyway.
    addAndMakeVisible (slides);
    slides.setTopLeftPosition (0, 0);

    setIcon (prevButton, "tutorial-prev.svg");
    setIcon (nextButton, "tutorial-next.svg");
    for (auto* b : { &prevButton, &nextButton })
    {
        b->addListener (this);
        // Added hidden; updateButtons decides.
        addChildComponent (b);
    }
    updateButtons();
    // Moves the base's button above the children added here, without taking focus.
    button.toFront (false);
    setWantsKeyboardFocus (true);
}

CtvrJCantorelTutorialOverlay::~CtvrJCantorelTutorialOverlay()
{
    stopTimer();
    for (auto* b : { &prevButton, &nextButton })
        b->removeListener (this);
}

void CtvrJCantorelTutorialOverlay::updateButtons()
{
    prevButton.setVisible (slides.getCurrentSlide() > 0);
    // On the first slide only next shows, on the last only prev.
    nextButton.setVisible (slides.getCurrentSlide() < slides.getNumSlides() - 1);
}

void CtvrJCantorelTutorialOverlay::buttonClicked (juce::Button* clicked)
{
    if (clicked == &prevButton)
        slides.previous();
    else if (clicked == &nextButton)
        slides.next();
    else
        CtvrJCantorelOverlay::buttonClicked (clicked);
    // Runs after any click, the base's button included.
    updateButtons();
}

bool CtvrJCantorelTutorialOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::leftKey))
        slides.previous();
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        slides.next();
    else if (key.isKeyCode (juce::KeyPress::escapeKey))
        hide();
    updateButtons();
    // Returns true for every key, so no key press passes on beyond the overlay.
    return true;
}

// -1 when the point is on no dot.
int CtvrJCantorelTutorialOverlay::dotAt (juce::Point<int> position) const
{
    for (int i = 0; i < dotAreas.size(); ++i)
        if (dotAreas.getReference (i).contains (position))
            return i;
    return -1;
}

void CtvrJCantorelTutorialOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int dot = dotAt (e.getPosition());
    // Clicking the current dot does nothing, sparing a needless re-slide.
    if (dot >= 0 && dot != slides.getCurrentSlide())
        slides.goTo (dot);
    updateButtons();
}

void CtvrJCantorelTutorialOverlay::mouseMove (const juce::MouseEvent& e)
{
    const int dot = dotAt (e.getPosition());
    if (dot == hoveredDot)
        return;
    hoveredDot = dot;
    // Only the bottom 100 px hold the dots and their tag.
    repaint (getLocalBounds().removeFromBottom (100));
}

// Runs on showing and hiding alike.
void CtvrJCantorelTutorialOverlay::visibilityChanged()
{
    // Focus needs the overlay on screen, which it is only after show has added it.
    startTimer (50);
}

void CtvrJCantorelTutorialOverlay::timerCallback()
{
    // One try only: the timer stops after it.
    grabKeyboardFocus();
    stopTimer();
}

void CtvrJCantorelTutorialOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (97, 98, 106));
}

juce::Rectangle<int> CtvrJCantorelTutorialOverlay::getTagBounds (int dot) const
{
    if (dot < 0 || dot >= dotAreas.size())
        return {};
    const auto font = getComfortaaBoldFont (20);
    const auto area = dotAreas.getReference (dot);
    const int width = juce::roundToInt (font.getStringWidthFloat (slides.getSlideName (dot))) + 12;
    // The tag starts at the dot's left edge, 29 px above it and 25 high, so its bottom sits 4 px
    // above the dot; the width is the name's plus 12.
    return { area.getX(), area.getY() - 29, width, 25 };
}

void CtvrJCantorelTutorialOverlay::paintOverChildren (juce::Graphics& g)
{
    drawPageDots (g, dotAreas, slides.getCurrentSlide(), hoveredDot);
    if (hoveredDot < 0)
        return;

    const auto tag = getTagBounds (hoveredDot);
    g.setColour (getLookColourSlate());
    g.fillRoundedRectangle (tag.toFloat(), 5.0f);
    g.setColour (juce::Colours::white);
    g.setFont (getComfortaaBoldFont (20));
    g.drawText (slides.getSlideName (hoveredDot), tag, juce::Justification::centred, false);
}

void CtvrJCantorelTutorialOverlay::resized()
{
    // The slides jump, without animation, to the current slide at the new size.
    slides.placeIn (getLocalBounds());

    // Close sits 15 px in from the bottom-right corner; next sits right above it with right edges
    // aligned, and prev on that row at Close's left edge.
    button.setTopLeftPosition (getWidth() - 15 - button.getWidth(), getHeight() - 15 - button.getHeight());
    nextButton.setTopLeftPosition (button.getRight() - nextButton.getWidth(), button.getY() - nextButton.getHeight());
    prevButton.setTopLeftPosition (button.getX(), nextButton.getY());

    dotAreas.clearQuick();
    const int n = slides.getNumSlides();
    // Dots are 12 px on a 16 px pitch, so the row is 16n - 4 wide: five dots in an 800 px overlay
    // start at (800 - 80 + 4) / 2 = 362 and end at 438, 362 px from each edge.
    const int x0 = (getWidth() - 16 * n + 4) / 2;
    for (int i = 0; i < n; ++i)
        dotAreas.add ({ x0 + 16 * i, getHeight() - 22, 12, 12 });
}
