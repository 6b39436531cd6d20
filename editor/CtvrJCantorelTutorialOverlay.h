// A slide show of five full-window pictures, paged with the prev and next buttons, the page
// dots or the arrow keys; Escape or "Close" ends it.
#pragma once

#include "editor/CtvrJCantorelOverlay.h"

class CtvrJCantorelTutorialOverlay : public CtvrJCantorelOverlay,
                                     private juce::Timer
{
public:
    class Slide : public juce::Component
    {
    public:
        Slide (const juce::String& name, const juce::String& pictureFile);
        // Rendered when first needed: a slide may never be looked at.
        const juce::Image& getPicture();
        void paint (juce::Graphics&) override;

    private:
        juce::String pictureFile;
        juce::Image picture;
    };

    class SlideContainer : public juce::Component
    {
    public:
        static constexpr int slideMilliseconds = 200;

        SlideContainer();
        ~SlideContainer() override;

        void next();
        void previous();
        // Out-of-range indices change nothing.
        void goTo (int index);
        int getCurrentSlide() const noexcept { return currentSlide; }
        bool isSliding() { return animator.isAnimating (this); }
        int getNumSlides() const noexcept { return slides.size(); }
        juce::String getSlideName (int index) const;
        Slide* getSlide (int index) const noexcept { return slides[index]; }

        // Bounds that show the current slide in an overlay of that size.
        juce::Rectangle<int> boundsFor (juce::Rectangle<int> overlayBounds) const;
        // Jumps there at once, dropping a running slide.
        void placeIn (juce::Rectangle<int> overlayBounds);

        void resized() override;

    private:
        void slideToCurrent();

        juce::OwnedArray<Slide> slides;
        int currentSlide = 0;
        juce::ComponentAnimator animator;
    };

    CtvrJCantorelTutorialOverlay();
    ~CtvrJCantorelTutorialOverlay() override;

    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    SlideContainer& getSlides() noexcept { return slides; }
    juce::ImageButton& getPrevButton() noexcept { return prevButton; }
    juce::ImageButton& getNextButton() noexcept { return nextButton; }
    const juce::Array<juce::Rectangle<int>>& getDotAreas() const noexcept { return dotAreas; }
    int getHoveredDot() const noexcept { return hoveredDot; }
    // The name tag drawn above a hovered dot.
    juce::Rectangle<int> getTagBounds (int dot) const;

private:
    void timerCallback() override;
    void updateButtons();
    int dotAt (juce::Point<int>) const;

    SlideContainer slides;
    juce::ImageButton prevButton { "prev" }, nextButton { "next" };
    juce::Array<juce::Rectangle<int>> dotAreas;
    int hoveredDot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelTutorialOverlay)
};
