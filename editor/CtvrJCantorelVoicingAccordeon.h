// The voicing of the intelligent harmony modes: an accordion whose height is the voices' ambitus
// and whose stacked coloured handles show how many harmony voices lie above the melody (the
// orange handle, which the user drags to another slot). It never writes settings: gestures end
// in the tab's ambitusChanged or voiceArrangementChanged, and the tab's refresh sets it again.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelHarmonizationSettingsTab;

class CtvrJCantorelVoicingAccordeon : public juce::Component,
                                      public juce::DragAndDropContainer
{
public:
    class VoiceHandle : public juce::Component,
                        public juce::DragAndDropTarget
    {
    public:
        VoiceHandle (CtvrJCantorelVoicingAccordeon& accordeon, int index);

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        bool isInterestedInDragSource (const SourceDetails&) override;
        void itemDragEnter (const SourceDetails&) override;
        void itemDragMove (const SourceDetails&) override {}
        void itemDragExit (const SourceDetails&) override {}
        void itemDropped (const SourceDetails&) override;
        bool shouldDrawDragImageWhenOver() override { return true; }

        int getIndex() const noexcept { return index; }
        bool isDraggable() const noexcept { return draggable; }
        juce::Colour getColour() const noexcept { return colour; }
        bool isDragging() const noexcept { return dragging; }
        VoiceHandle* getLastDropSource() const noexcept { return lastDropSource; }

    private:
        friend class CtvrJCantorelVoicingAccordeon;

        CtvrJCantorelVoicingAccordeon& accordeon;
        const int index;
        bool draggable;
        juce::Colour colour;
        VoiceHandle* lastDropSource;
        bool dragging = false;

        JUCE_DECLARE_NON_COPYABLE (VoiceHandle)
    };

    class RangeHandle : public juce::Component
    {
    public:
        explicit RangeHandle (CtvrJCantorelVoicingAccordeon& accordeon);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        CtvrJCantorelVoicingAccordeon& accordeon;
        juce::Rectangle<int> boundsAtPress;

        JUCE_DECLARE_NON_COPYABLE (RangeHandle)
    };

    explicit CtvrJCantorelVoicingAccordeon (CtvrJCantorelHarmonizationSettingsTab* tab);
    ~CtvrJCantorelVoicingAccordeon() override;

    // Places the range handle and the four voice handles for the ambitus, then repaints.
    virtual void layoutHandles();

    // Colours, draggability and visibility of the voice handles for the melody position and the
    // number of harmony voices.
    void updateVoiceHandles();
    // A drop (or a drag given back) puts the melody into the target's slot and records it.
    void setMelodyPosition (VoiceHandle* source, VoiceHandle* target);

    void setAmbitus (float newAmbitus) noexcept { ambitus = newAmbitus; }
    float getAmbitus() const noexcept { return ambitus; }
    void setMelodyPositionValue (int position) noexcept { melodyPosition = position; }
    int getMelodyPosition() const noexcept { return melodyPosition; }
    void setNumHarmonyVoices (int count) noexcept { numHarmonyVoices = count; }
    int getNumHarmonyVoices() const noexcept { return numHarmonyVoices; }

    RangeHandle& getRangeHandle() noexcept { return *rangeHandle; }
    VoiceHandle& getVoiceHandle (int index) noexcept { return *voiceHandles.getUnchecked (index); }
    CtvrJCantorelHarmonizationSettingsTab* getTab() const noexcept { return tab; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // The handle index a melody position shows in: with one harmony voice the top slot is unused.
    int slotOfPosition (int position) const noexcept { return position + (numHarmonyVoices == 1 ? 1 : 0); }
    int positionOfSlot (int slot) const noexcept { return slot - (numHarmonyVoices == 1 ? 1 : 0); }

    CtvrJCantorelHarmonizationSettingsTab* tab;
    std::unique_ptr<RangeHandle> rangeHandle;
    juce::OwnedArray<VoiceHandle> voiceHandles;
    float ambitus = 0.5f;
    int melodyPosition = 0;
    int numHarmonyVoices = 3;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelVoicingAccordeon)
};
