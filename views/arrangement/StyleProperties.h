// Style keys of the timeline views are component properties. These functions read them from a
// component and, when asked, from its ancestors; the first component holding the key decides.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJAudioViewLooks;

// A font kept in a component property.
class FontHolder : public juce::ReferenceCountedObject
{
public:
    explicit FontHolder (const juce::Font& f) : font (f) {}
    juce::Font font;
};

// A fill kept in a component property. The fill is not owned and must outlive the property.
class FillTypeHolder : public juce::ReferenceCountedObject
{
public:
    explicit FillTypeHolder (const juce::FillType* f) : fill (f) {}
    const juce::FillType* fill;
};

bool getBoolProperty (const juce::Component* component, const juce::Identifier& key,
                      bool searchParents, bool defaultValue);
juce::Colour getColourProperty (const juce::Component* component, const juce::Identifier& key,
                                bool searchParents, juce::Colour defaultValue);
double getDoubleProperty (const juce::Component* component, const juce::Identifier& key,
                          bool searchParents, double defaultValue);
juce::String getStringProperty (const juce::Component* component, const juce::Identifier& key,
                                bool searchParents, const juce::String& defaultValue);
juce::Font getFontProperty (const juce::Component* component, const juce::Identifier& key,
                            bool searchParents, const juce::Font& defaultValue);
const juce::FillType* getFillTypeProperty (const juce::Component* component, const juce::Identifier& key,
                                           bool searchParents, const juce::FillType* defaultValue);
juce::ReferenceCountedObject* getObjectProperty (const juce::Component* component,
                                                 const juce::Identifier& key, bool searchParents);

void setFontProperty (juce::Component* component, const juce::Identifier& key, const juce::Font& font);
void setFillTypeProperty (juce::Component* component, const juce::Identifier& key, const juce::FillType* fill);

// The looks of the first ancestor that is a view; null outside a view.
CtvrJAudioViewLooks* findViewLooks (const juce::Component* component);
