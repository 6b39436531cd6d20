// The voicing of the parallel harmony mode: three wheels that set the interval of the second,
// third and fourth voice in scale steps above (positive) or below (negative) the melody. A
// click, a drag or a wheel step animates the wheel's numerals; the box tells the tab once the
// gesture has settled.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelHarmonizationSettingsTab;

class CtvrJCantorelParallelVoicingBox : public juce::Component
{
public:
    class VoiceCylinder;

    // The column of numerals that slides inside a wheel; clicks go to the wheel.
    class IntervalLabels : public juce::Component
    {
    public:
        IntervalLabels (VoiceCylinder& cylinder, int index);
        void paint (juce::Graphics&) override;
        VoiceCylinder& getCylinder() const noexcept { return cylinder; }

    private:
        VoiceCylinder& cylinder;
        const int index;

        JUCE_DECLARE_NON_COPYABLE (IntervalLabels)
    };

    class VoiceCylinder : public juce::Component,
                          public juce::ChangeListener
    {
    public:
        static constexpr int range = 7;
        static constexpr int animationMs = 300;

        VoiceCylinder (CtvrJCantorelParallelVoicingBox& box, int index);
        ~VoiceCylinder() override;

        int getValue() const noexcept { return value; }
        int getIndex() const noexcept { return index; }
        // Without animation (a refresh from the settings).
        void setValue (int newValue);

        // Where the numerals stand for a value.
        juce::Rectangle<int> getLabelBoundsFor (int v) const;
        IntervalLabels& getLabels() noexcept { return labels; }
        juce::ComponentAnimator& getAnimator() noexcept { return animator; }
        bool isMoving() noexcept { return animator.isAnimating (&labels); }

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        int centre() const noexcept { return getHeight() / 2; }
        bool inUpperZone (int y) const noexcept { return y < centre() - 15; }
        bool inLowerZone (int y) const noexcept { return y > centre() + 15; }
        void animateTo (int newValue);

        CtvrJCantorelParallelVoicingBox& box;
        const int index;
        IntervalLabels labels;
        juce::ComponentAnimator animator;
        int value = 0;
        int dragStartValue = 0;
        float wheelAccumulator = 0.0f;
        bool reportPending = false;

        JUCE_DECLARE_NON_COPYABLE (VoiceCylinder)
    };

    explicit CtvrJCantorelParallelVoicingBox (CtvrJCantorelHarmonizationSettingsTab* tab);
    ~CtvrJCantorelParallelVoicingBox() override;

    // Values of the second, third and fourth voice, shown at once.
    virtual void setIntervals (int second, int third, int fourth);
    void notifyIntervalsChanged();

    VoiceCylinder& getCylinder (int index) noexcept { return *cylinders.getUnchecked (index); }
    CtvrJCantorelHarmonizationSettingsTab* getTab() const noexcept { return tab; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    CtvrJCantorelHarmonizationSettingsTab* tab;
    juce::OwnedArray<VoiceCylinder> cylinders;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelParallelVoicingBox)
};
