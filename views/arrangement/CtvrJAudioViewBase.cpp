#include "views/arrangement/CtvrJAudioViewBase.h"

#include "views/arrangement/CtvrJAudioViewLooks.h"

CtvrJAudioViewBase::CtvrJAudioViewBase (CtvrJAudioViewLooks* givenLooks)
{
    if (givenLooks == nullptr)
    {
        ownLooks = std::make_unique<CtvrJAudioViewLooks>();
        givenLooks = ownLooks.get();
    }
    looks = givenLooks;

    const auto& source = looks->getProperties();
    for (int i = 0; i < source.size(); ++i)
        getProperties().set (source.getName (i), source.getValueAt (i));
}

CtvrJAudioViewBase::~CtvrJAudioViewBase() = default;

CtvrJAudioViewBase* findParentAudioView (const juce::Component* component)
{
    return component != nullptr ? component->findParentComponentOfClass<CtvrJAudioViewBase>() : nullptr;
}
