// Deletes one note from its voice, keeping the note's whole state to bring it back on undo.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJPitchDisplay;
class CtvrJPitchDisplayObject;

class CtvrJPitchObjectDeleteAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectDeleteAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* note);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int noteIndex, trackIndex;
    std::unique_ptr<juce::XmlElement> snapshot;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    bool performed = false;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectDeleteAction)
};
