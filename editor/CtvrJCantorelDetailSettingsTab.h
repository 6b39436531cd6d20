// The "Voice Control" tab: per voice a column with four labelled sliders ("Tune", "Drift",
// "Timing", "Shape"), each with a small value field, and the voice's solo and mute buttons. The
// widgets carry no logic: their component names are the parameter names they are bound to.
#pragma once

#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"
#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/CtvrJCantorelSliderLookAndFeel.h"
#include "editor/CtvrJCantorelSoloMuteOverlay.h"
#include "resources/CtvrJContextInfo.h"

#include <memory>

class CtvrJCantorelDetailSettingsTab : public juce::Component
{
public:
    static constexpr int numVoices = 4;

    // One labelled slider with its value field.
    class CSliderContainer : public juce::Component
    {
    public:
        CSliderContainer (const juce::String& caption, const juce::String& parameterName, juce::Colour voiceColour);
        ~CSliderContainer() override;

        juce::Label& getCaption() noexcept { return caption; }
        juce::TextEditor& getValueField() noexcept { return valueField; }
        juce::Slider& getSlider() noexcept { return slider; }

        void resized() override;

    private:
        juce::Label caption;
        juce::TextEditor valueField;
        juce::Slider slider;
        std::unique_ptr<tvrControllableToolbox::TextEditorDesktopOverlay> popup;

        JUCE_DECLARE_NON_COPYABLE (CSliderContainer)
    };

    // One voice's column.
    class CVoiceContainer : public juce::Component
    {
    public:
        explicit CVoiceContainer (juce::Colour voiceColour);

        // 0 tune, 1 drift, 2 timing, 3 shape.
        CSliderContainer& getSliderContainer (int index) noexcept { return *sliders[index]; }
        CtvrJCantorelSoloMuteOverlay& getSoloMuteOverlay() noexcept { return soloMute; }

        void resized() override;
        void paint (juce::Graphics& g) override;

    private:
        CSliderContainer tune, drift, timing, shape;
        CSliderContainer* const sliders[4] { &tune, &drift, &timing, &shape };
        CtvrJCantorelSoloMuteOverlay soloMute;
        CtvrJContextInfo hoverTexts;

        JUCE_DECLARE_NON_COPYABLE (CVoiceContainer)
    };

    CtvrJCantorelDetailSettingsTab();
    ~CtvrJCantorelDetailSettingsTab() override;

    const juce::OwnedArray<CVoiceContainer>& getVoiceContainers() const noexcept { return columns; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    CtvrJCantorelSliderLookAndFeel sliderLook;
    CtvrJCantorelColumnLayout layout;
    juce::OwnedArray<CVoiceContainer> columns;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelDetailSettingsTab)
};
