/*
 * Reads style values stored as component properties, converting each raw var to the requested
 * type, and stores fonts and fills wrapped in reference-counted holders. Every getter goes through
 * findProperty, so a key set on the component itself shadows the same key on any ancestor; with
 * searchParents false only the component is checked. The font and fill getters share
 * getObjectProperty and fall back to their default when the stored object is some other type.
 */
#include "views/arrangement/StyleProperties.h"

#include "views/arrangement/CtvrJAudioViewBase.h"

namespace
{
const juce::var* findProperty (const juce::Component* c, const juce::Identifier& key, bool searchParents)
{
    // The loop moves to the parent only when searchParents is set; otherwise c becomes null after
    // the first pass. A null component finds nothing, so each getter returns its default.
    for (; c != nullptr; c = searchParents ? c->getParentComponent() : nullptr)
        if (auto* value = c->getProperties().getVarPointer (key))
            return value;
    return nullptr;
}
} // namespace

bool getBoolProperty (const juce::Component* component, const juce::Identifier& key,
                      bool searchParents, bool defaultValue)
{
    auto* v = findProperty (component, key, searchParents);
    return v != nullptr ? static_cast<bool> (*v) : defaultValue;
}

juce::Colour getColourProperty (const juce::Component* component, const juce::Identifier& key,
                                bool searchParents, juce::Colour defaultValue)
{
    auto* v = findProperty (component, key, searchParents);
    // Colours are read through their string form, so the property must hold a string that
    // Colour::fromString parses as hex.
    return v != nullptr ? juce::Colour::fromString (v->toString()) : defaultValue;
}

double getDoubleProperty (const juce::Component* component, const juce::Identifier& key,
                          bool searchParents, double defaultValue)
{
    auto* v = findProperty (component, key, searchParents);
    return v != nullptr ? static_cast<double> (*v) : defaultValue;
}

juce::String getStringProperty (const juce::Component* component, const juce::Identifier& key,
                                bool searchParents, const juce::String& defaultValue)
{
    auto* v = findProperty (component, key, searchParents);
    return v != nullptr ? v->toString() : defaultValue;
}

juce::Font getFontProperty (const juce::Component* component, const juce::Identifier& key,
                            bool searchParents, const juce::Font& defaultValue)
{
    // dynamic_cast gives null for a missing key or for an object that is not a FontHolder, and
    // that case leads to the default.
    if (auto* holder = dynamic_cast<FontHolder*> (getObjectProperty (component, key, searchParents)))
        return holder->font;
    return defaultValue;
}

const juce::FillType* getFillTypeProperty (const juce::Component* component, const juce::Identifier& key,
                                           bool searchParents, const juce::FillType* defaultValue)
{
    if (auto* holder = dynamic_cast<FillTypeHolder*> (getObjectProperty (component, key, searchParents)))
        return holder->fill;
    return defaultValue;
}

juce::ReferenceCountedObject* getObjectProperty (const juce::Component* component,
                                                 const juce::Identifier& key, bool searchParents)
{
    auto* v = findProperty (component, key, searchParents);
    return v != nullptr ? v->getObject() : nullptr;
}

void setFontProperty (juce::Component* component, const juce::Identifier& key, const juce::Font& font)
{
    if (component != nullptr)
        component->getProperties().set (key, juce::var (new FontHolder (font)));
}

void setFillTypeProperty (juce::Component* component, const juce::Identifier& key, const juce::FillType* fill)
{
    if (component != nullptr)
        component->getProperties().set (key, juce::var (new FillTypeHolder (fill)));
}

CtvrJAudioViewLooks* findViewLooks (const juce::Component* component)
{
    if (auto* view = findParentAudioView (component))
        return view->getLooks();
    return nullptr;
}
