// The black strip across the top of the editor: the Harmonize button with its pulse, the file
// and edit buttons, the five mode toggles, the three view-tab buttons that stand in for the
// view tabs' own tab bar, and the hover-text area where every hover text of the window shows.
//
// Placement: every button and the hover-text area keeps a JUCE relative rectangle
// (RelativeRectangle::applyToComponent), so JUCE re-evaluates the expressions whenever the
// toolbar's size changes; the toolbar's own resized only places the pulse picture.
#pragma once

#include "resources/CtvrJContextInfo.h"
#include "editor/CtvrJcantorelTabbedComponent.h"
#include "views/arrangement/WholeTextLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CtvrJCantorelTopToolbar : public juce::Component,
                                private juce::Timer
{
public:
    // One of the three buttons at the toolbar's lower left that switch the view tabs.
    class TabButton : public juce::TextButton,
                      public juce::ChangeListener
    {
    public:
        TabButton (const juce::String& tabName, CtvrJcantorelTabbedComponent& viewTabs);

        void clicked() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        CtvrJcantorelTabbedComponent& viewTabs;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
    };

    // The hover help's display: the text right-aligned in the voice-0 colour; a timed text
    // fades out when its time is up, and the idle picture fades back in once no text shows.
    class InfoTextArea : public juce::Component,
                         public CtvrJContextInfo::InfoComponent,
                         private juce::Timer
    {
    public:
        InfoTextArea();
        ~InfoTextArea() override;

        void showInfo (juce::Component* source, const juce::String& text, int milliseconds) override;
        void hideInfo (juce::Component* source) override;

        // A copy of the picture replaces the previous one.
        void setIdlePicture (const juce::Drawable* picture);

        void resized() override;

        const WholeTextLabel& getLabel() const noexcept { return label; }

        // The smallest height a long text is set in, still easily read.
        static constexpr float smallestTextHeight = 10.0f;
        juce::Drawable* getIdlePicture() const noexcept { return idlePicture.get(); }
        bool hasExpiry() const noexcept { return expirySet; }
        juce::uint32 getExpiry() const noexcept { return expiry; }
        bool isFading (juce::Component& c) const { return animator.isAnimating (&c); }

        // The millisecond counter the expiry is measured on (JUCE's by default).
        void setClock (std::function<juce::uint32()> clock);

        // True when the counter has passed the expiry; the counter wraps every 49.7 days, so
        // the signed difference decides.
        static bool hasPassed (juce::uint32 now, juce::uint32 expiry) noexcept
        {
            return (std::int32_t) (now - expiry) > 0;
        }

        // Every 50 ms while a text waits to fade out or the idle picture to fade back in.
        void timerCallback() override;
        bool isTicking() const noexcept { return isTimerRunning(); }

    private:
        bool hasWorkPending();
        void updateTimer();

        // Long hover and help texts wrap and, where they must, are set smaller: never cut.
        WholeTextLabel label { smallestTextHeight };
        // "No expiry" is its own flag, so any counter value can be a real expiry.
        bool expirySet = false;
        juce::uint32 expiry = 0;
        std::unique_ptr<juce::Drawable> idlePicture;
        juce::ComponentAnimator animator;
        std::function<juce::uint32()> clock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoTextArea)
    };

    explicit CtvrJCantorelTopToolbar (CtvrJcantorelTabbedComponent& viewTabs);
    ~CtvrJCantorelTopToolbar() override;

    // The pulse over the Harmonize button, every 50 ms until it ends or is stopped.
    void startHarmonizePulse();
    void stopHarmonizePulse();

    void paint (juce::Graphics&) override;
    void resized() override;

    // The buttons by their names ("Harmonize", "open", … "help"; "vibrato", … "midi"); null
    // for any other name.
    juce::DrawableButton* findImageButton (const juce::String& name) const;
    juce::ImageButton* findToggleButton (const juce::String& name) const;
    static constexpr int numImageButtons = 8, numToggleButtons = 5, numTabButtons = 3;
    juce::DrawableButton& getImageButton (int index) const;
    juce::ImageButton& getToggleButton (int index) const;
    TabButton& getTabButton (int index) const { return *tabButtons[(size_t) index]; }
    InfoTextArea& getInfoTextArea() const noexcept { return *infoTextArea; }
    juce::Drawable& getPulsePicture() const noexcept { return *pulsePicture; }
    bool isPulsing() const noexcept { return isTimerRunning(); }

    // The pulse step; public so that the pulse can be stepped without waiting for the timer.
    void timerCallback() override;

private:
    class ModeToggle;

    CtvrJContextInfo hoverTexts;
    std::array<std::unique_ptr<juce::DrawableButton>, numImageButtons> imageButtons;
    std::array<std::unique_ptr<ModeToggle>, numToggleButtons> toggleButtons;
    std::unique_ptr<juce::Drawable> pulsePicture;
    std::array<std::unique_ptr<TabButton>, numTabButtons> tabButtons;
    std::unique_ptr<InfoTextArea> infoTextArea;
    float pulsePhase = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelTopToolbar)
};
