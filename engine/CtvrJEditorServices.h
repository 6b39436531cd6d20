// What the engine asks of the editor content while it imports a melody or restores a project:
// the timeline length, the cursor, the import overlay, the view tabs and the parent of dialogs.
// The editor content implements it; the processor builds the content through the factory the
// plug-in sets and registers it with the project manager. Without a factory there is none and an
// import goes on without these steps. Once shown, the content calls the project manager's
// runRelocation, so that files a restore could not find are asked for then.
//
// The processor also sees the content's other roles through it (listener, broadcaster, command
// target, the views the project document reads); a stand-in without them answers null.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelControllableWiring;
class CtvrJMainDisplayBoundsSource;
class CtvrJMessageBroadcaster;
class CtvrJMessageListener;

class CtvrJEditorServices
{
public:
    virtual ~CtvrJEditorServices() = default;

    // Widens the overview and the views when the length exceeds theirs.
    virtual void setArrangementLength (double seconds) = 0;
    virtual void setTransportPosition (double seconds, bool playing) = 0;
    // The time under the piano-roll view's transport cursor.
    virtual double getCursorPosition() = 0;
    virtual void showImportOverlay (double seconds) = 0;
    virtual void updateSettingsTabsRange() = 0;
    // The view tabs switch, with a change message.
    virtual void selectViewTab (int index) = 0;
    // The piano-roll view zooms so that the seconds fill it from the start time.
    virtual void showPianoRollTimeRange (double startSeconds, double seconds) = 0;
    // The piano-roll view's transport position.
    virtual double getPianoRollTransportPosition() = 0;
    // Dialogs belong to this component; false while the content is not on screen.
    virtual juce::Component* getDialogParent() = 0;
    virtual bool isContentShowing() = 0;

    virtual juce::Component* getContentComponent() { return nullptr; }
    virtual CtvrJMessageListener* getContentMessageListener() { return nullptr; }
    virtual CtvrJMessageBroadcaster* getContentMessageBroadcaster() { return nullptr; }
    virtual juce::ChangeListener* getContentChangeListener() { return nullptr; }
    virtual juce::ApplicationCommandTarget* getContentCommandTarget() { return nullptr; }
    virtual CtvrJMainDisplayBoundsSource* getPianoRollBoundsSource() { return nullptr; }
    virtual CtvrJMainDisplayBoundsSource* getArrangerBoundsSource() { return nullptr; }
    // The toolbar and play buttons trigger their commands; once, at the end of the processor's constructor.
    virtual void bindToolbarCommands() {}
    // Builds the widget half of the parameter wiring on the content's tabs and hands it to the wiring.
    virtual void attachParameterWiring (CtvrJCantorelControllableWiring&) {}
};
