// The main interface component as command target: the command table, the menus and the dialogs.
#include "editor/CtvrJCantorelUIComponent.h"

#include "editor/CtvrJCantorelCommandMenus.h"
#include "editor/CtvrJCantorelCommandTable.h"
#include "editor/CtvrJCantorelPreferencesOverlay.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelTutorialOverlay.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

namespace
{
// Title and semicolon-separated wildcard list passed to the file chooser in showLoadDialog.
const char* const loadTitle = "Please select a monophonic audio/MIDI file";
const char* const loadPatterns = "*.wav; *.aif; *.aiff; *.mid; *.midi";
const char* const collectTitle = "Select directory to collect all used samples";

// An overlay counts as shown only when it exists, is visible and is still attached to a parent, so
// a hidden or detached overlay is treated like a missing one.
bool isShown (juce::Component* overlay)
{
    return overlay != nullptr && overlay->isVisible() && overlay->getParentComponent() != nullptr;
}
} // namespace

// Commands this component does not handle are passed on to the nearest parent component that is
// itself a command target.
juce::ApplicationCommandTarget* CtvrJCantorelUIComponent::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

// The full command list comes from the command table, so a command added there becomes known here
// without further changes.
void CtvrJCantorelUIComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    CtvrJCantorelCommandTable::appendAll (commands);
}

void CtvrJCantorelUIComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // IDs the table does not know leave result untouched.
    if (! CtvrJCantorelCommandTable::contains (commandID))
        return;

    // The table works out titles, ticks and enablement from this snapshot, and every flag is read
    // afresh on each call. Mixer index 0 counts as no snapshot selected, and any other index
    // counts as one selected.
    CtvrJCantorelCommandTable::State state;
    state.snapshotSelected = mixerManager.getCurrentMixerIndex() != 0;
    state.clipboardHoldsCopies = audioClipboard.hasCopiedSources();
    state.linkedToHost = processor.getFollowHost() != 0;
    state.midiTrigger = processor.getMidiTriggerMode() != 0;
    state.transportPlaying = processor.getTransport().isPlaying();
    // Without a piano roll, the four view flags keep whatever State initialises them to.
    if (pianoRollView != nullptr)
    {
        state.pianoRollFollowsTransport = pianoRollView->isFollowCursor();
        state.advancedEdit = pianoRollView->isAdvancedEditMode();
        state.vibratoEdit = pianoRollView->isVibratoEditMode();
        state.cutGlue = pianoRollView->isCutGlueMode();
    }
    CtvrJCantorelCommandTable::fillInfo (commandID, state, result);
}

// Returns true for commands handled or declared here. Returning false, as the start/stop key does
// while following the host, lets the command manager try the next target.
bool CtvrJCantorelUIComponent::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case loadFileCommand:             showLoadDialog(); break;
        case exportMenuCommand:           showExportMenu(); break;
        case collectCommand:              showCollectDialog(); break;
        case undoCommand:                 undoManager.undo(); break;
        case redoCommand:                 undoManager.redo(); break;
        case editMenuCommand:             showEditMenu(); break;
        case copyCommand:                 copySelectionOfCurrentView(); break;
        case cutCommand:                  copyCurrentViewSelection (false, true); break;
        case pasteCommand:                pasteFromClipboard(); break;
        case harmonizeSelectionCommand:   harmonizeSelection(); break;
        case selectAllCommand:            selectAllInCurrentView(); break;
        case helpMenuCommand:             showHelpMenu(); break;
        case manualCommand:               openManual(); break;

        // The piano roll's flag is toggled first and then copied to the arranger and hybrid views,
        // so all three end up agreeing even if they had differed before.
        case viewsFollowTransportCommand:
            if (pianoRollView != nullptr)
            {
                pianoRollView->setFollowCursor (! pianoRollView->isFollowCursor());
                const bool follow = pianoRollView->isFollowCursor();
                if (arrangerView != nullptr)
                    arrangerView->setFollowCursor (follow);
                if (hybridView != nullptr)
                    hybridView->setFollowCursor (follow);
            }
            break;

        case preferencesMenuCommand:
            if (preferencesOverlay != nullptr)
            {
                // The welcome overlay steps aside and comes back once the preferences close.
                if (isShown (welcomeOverlay.get()))
                {
                    welcomeOverlay->hide();
                    preferencesOverlay->setReopenWelcome (true);
                }
                preferencesOverlay->show (this);
            }
            break;

        case tutorialCommand:
            if (tutorialOverlay != nullptr)
                tutorialOverlay->show (this);
            break;

        case aboutCommand:
            if (aboutOverlay != nullptr)
                aboutOverlay->show (this);
            break;

        case startStopPlaybackCommand:
            // While the host drives playback the key is not ours: looping goes off and the key
            // is left to whoever handles it next.
            if (processor.getFollowHost() != 0)
            {
                processor.getTransport().setLoopEnabled (false);
                return false;
            }
            togglePlayback();
            break;

        case toggleAdvancedEditCommand:
            if (pianoRollView != nullptr)
                pianoRollView->setAdvancedEditMode (! pianoRollView->isAdvancedEditMode());
            break;

        case toggleVibratoEditCommand:
            if (pianoRollView != nullptr)
                modeToggles.toggleVibratoEdit (*pianoRollView);
            break;

        case toggleCutGlueCommand:
            if (pianoRollView != nullptr)
                pianoRollView->setCutGlueMode (! pianoRollView->isCutGlueMode());
            break;

        // Host link and MIDI trigger change only while the transport is stopped. During playback
        // the command does nothing but is still reported as handled. commandStatusChanged makes
        // menus and buttons query getCommandInfo again, so their ticks follow the new state.
        case linkPlaybackToHostCommand:
            if (! processor.getTransport().isPlaying())
            {
                modeToggles.toggleHostLink (processor);
                commandManager.commandStatusChanged();
            }
            break;

        case midiTriggerModeCommand:
            if (! processor.getTransport().isPlaying())
            {
                modeToggles.toggleMidiTrigger (processor);
                commandManager.commandStatusChanged();
            }
            break;

        default:
            // The exports themselves, "cut at transport" and the two preference entries are
            // declared without behaviour.
            return CtvrJCantorelCommandTable::contains (info.commandID);
    }
    return true;
}

juce::PopupMenu CtvrJCantorelUIComponent::createEditMenu()
{
    return CtvrJCantorelCommandMenus::createEditMenu (commandManager);
}

juce::PopupMenu CtvrJCantorelUIComponent::createExportMenu()
{
    return CtvrJCantorelCommandMenus::createExportMenu (commandManager);
}

juce::PopupMenu CtvrJCantorelUIComponent::createHelpMenu()
{
    return CtvrJCantorelCommandMenus::createHelpMenu (commandManager);
}

void CtvrJCantorelUIComponent::showEditMenu()
{
    // Each menu is anchored to its toolbar button, looked up by name. With no toolbar, showAt
    // receives nullptr as the anchor.
    CtvrJCantorelCommandMenus::showAt (createEditMenu(), toolbar != nullptr ? toolbar->findImageButton ("edit") : nullptr, *this);
}

void CtvrJCantorelUIComponent::showHelpMenu()
{
    CtvrJCantorelCommandMenus::showAt (createHelpMenu(), toolbar != nullptr ? toolbar->findImageButton ("help") : nullptr, *this);
}

void CtvrJCantorelUIComponent::showExportMenu()
{
    CtvrJCantorelCommandMenus::showAt (createExportMenu(), toolbar != nullptr ? toolbar->findImageButton ("save") : nullptr, *this);
}

void CtvrJCantorelUIComponent::showLoadDialog()
{
    // The callback holds a SafePointer, so a result that arrives after this component has been
    // deleted is dropped. An empty File is ignored as well. The parent folder is remembered before
    // the load starts.
    dialogs.launchFileChooser (loadTitle, loadPatterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [safe = SafePointer<CtvrJCantorelUIComponent> (this)] (const juce::File& file)
                               {
                                   if (safe == nullptr || file == juce::File())
                                       return;
                                   safe->dialogs.setRememberedFolder (file.getParentDirectory());
                                   safe->processor.loadFile (file.getFullPathName(), -1);
                               });
}

void CtvrJCantorelUIComponent::showCollectDialog()
{
    // No patterns are given and only directories can be chosen. The chosen folder's full path goes
    // to the project manager's collectAudioFiles.
    dialogs.launchFileChooser (collectTitle, {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                               [safe = SafePointer<CtvrJCantorelUIComponent> (this)] (const juce::File& folder)
                               {
                                   if (safe == nullptr || folder == juce::File())
                                       return;
                                   safe->processor.getProjectManager().collectAudioFiles (folder.getFullPathName());
                               });
}

void CtvrJCantorelUIComponent::openManual()
{
    dialogs.openManual (juce::URL (manualAddress));
}

// Stopping also switches looping off. Starting with a selection in the current view loops that
// selection: a selection from 2.0 to 5.5 sets both position and loop start to 2.0 and loop end to
// 5.5, then enables looping. Without a selection, looping is turned off and playback starts from
// wherever the transport already is.
void CtvrJCantorelUIComponent::togglePlayback()
{
    auto& transport = processor.getTransport();
    if (transport.isPlaying())
    {
        transport.setLoopEnabled (false);
        transport.stop (true);
        return;
    }

    auto* view = getCurrentView();
    if (view != nullptr && view->hasSelection())
    {
        double start = -1.0, end = -1.0;
        view->getSelectionTimeRange (start, end);
        transport.setPosition (start);
        transport.setLoopStart (start);
        transport.setLoopEnd (end);
        transport.setLoopEnabled (true);
    }
    else
    {
        transport.setLoopEnabled (false);
    }
    transport.start (true);
}
