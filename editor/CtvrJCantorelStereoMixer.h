// A voice's pad on the Mixer tab: the voice's handle sits at (pan, gain) on the unit square inset
// in the pad, two wedges show the voice's left and right levels, value fields show the gain and
// the pan, and the solo and mute buttons sit in the corner. Dragging the handle tells the pad's
// volume listeners, which write the parameters; the parameters move the handle back.
#pragma once

#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelSoloMuteOverlay.h"

#include <memory>

class CtvrJCantorelStereoMixer : public juce::Component,
                                 public tvrControllableToolbox::TextEditorDesktopOverlay::Listener
{
public:
    // Flat bars and plain discs for the Mixer tab's faders (vertical) and pan sliders.
    class SliderLookAndFeel : public CtvrJCantorelLookandFeel
    {
    public:
        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                         juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override { return 5; }
    };

    // Told on mouse down, on every handle position and on mouse up. Not owned by the pad.
    class VolumeChangeListener
    {
    public:
        virtual void nupsiDragStarted() = 0;
        virtual void nupsiMoved() = 0;
        virtual void nupsiDragEnded() = 0;

    protected:
        ~VolumeChangeListener() = default;
    };

    // The gain fader right of the pad and the pan slider under it. It covers the pad too but
    // takes no clicks itself, so the pad under it still gets its drags.
    class SliderOverlay : public juce::Component, public juce::ComponentListener
    {
    public:
        explicit SliderOverlay (CtvrJCantorelStereoMixer& pad);
        ~SliderOverlay() override;

        juce::Slider& getGainSlider() noexcept { return gainSlider; }
        juce::Slider& getPanSlider() noexcept { return panSlider; }

        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void resized() override;

    private:
        CtvrJCantorelStereoMixer& pad;
        juce::Slider gainSlider { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
        juce::Slider panSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };

        JUCE_DECLARE_NON_COPYABLE (SliderOverlay)
    };

    explicit CtvrJCantorelStereoMixer (int voiceIndex);
    ~CtvrJCantorelStereoMixer() override;

    int getVoiceIndex() const noexcept { return voice; }

    void addVolumeChangeListener (VolumeChangeListener* listener);
    void removeVolumeChangeListener (VolumeChangeListener* listener);

    // x = pan position, y = 1 - gain position, each 0 .. 1.
    juce::Point<float> getNupsiPosition() const noexcept { return nupsi; }
    void setNupsiPosition (float x, float y);
    // The handle's centre in the pad's pixels.
    juce::Point<float> getNupsiCentre() const noexcept { return nupsi.transformedBy (padTransform); }

    // Meter positions 0 .. 1: rising ones show at once, falling ones decay.
    void setLevels (float left, float right);
    float getLeftLevel() const noexcept { return leftLevel; }
    float getRightLevel() const noexcept { return rightLevel; }

    juce::TextEditor& getGainField() noexcept { return gainField; }
    juce::TextEditor& getPanField() noexcept { return panField; }
    CtvrJCantorelSoloMuteOverlay& getSoloMuteOverlay() noexcept { return soloMute; }

    void textConfirmed (tvrControllableToolbox::TextEditorDesktopOverlay&, const juce::String&) override {}
    void dismissed (tvrControllableToolbox::TextEditorDesktopOverlay&) override {}

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void followMouse (const juce::MouseEvent& e);
    template <typename Call>
    void callListeners (Call call);

    const int voice;
    juce::TextEditor gainField { "gainDb" };
    std::unique_ptr<tvrControllableToolbox::TextEditorDesktopOverlay> gainPopup;
    juce::TextEditor panField { "pan" };
    std::unique_ptr<tvrControllableToolbox::TextEditorDesktopOverlay> panPopup;
    CtvrJCantorelSoloMuteOverlay soloMute;
    juce::Point<float> nupsi;
    juce::AffineTransform padTransform;
    float leftLevel = 0.0f, rightLevel = 0.0f;
    juce::Array<VolumeChangeListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelStereoMixer)
};
