// Something a timeline view draws on its canvas for one model object (a note, an arranger
// object). It can be selected and re-reads its model object on request.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJAudioViewBase;

class CtvrJAudioDisplayObject : public juce::Component,
                                public juce::ChangeListener
{
public:
    CtvrJAudioDisplayObject() = default;
    ~CtvrJAudioDisplayObject() override = default;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    virtual void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }
    // Re-reads the model object and re-places the component; trackIndex is -1 for none.
    virtual void updateFromModel (int trackIndex) = 0;

    bool isSelected() const noexcept { return selected; }

protected:
    // The view this object lives in, looked up once and then remembered.
    CtvrJAudioViewBase* getOwningView();

    bool selected = false;
    CtvrJAudioViewBase* owningView = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJAudioDisplayObject)
};
