// Base of the timeline views. So far it only holds the view's looks and hands their style
// keys to every component inside the view.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJAudioViewLooks;

class CtvrJAudioViewBase : public juce::Component
{
public:
    // Without looks the view makes its own. The looks' properties are copied into the view's,
    // so keys set on the looks afterwards do not reach it.
    explicit CtvrJAudioViewBase (CtvrJAudioViewLooks* looks = nullptr);
    ~CtvrJAudioViewBase() override;

    CtvrJAudioViewLooks* getLooks() const noexcept { return looks; }

private:
    std::unique_ptr<CtvrJAudioViewLooks> ownLooks;
    CtvrJAudioViewLooks* looks = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJAudioViewBase)
};

// The first ancestor of component that is a view, or null.
CtvrJAudioViewBase* findParentAudioView (const juce::Component* component);
