// Ties the harmony voices to the melodies they harmonize: one per processor, it lists the main
// controllers, routes the live MIDI input to the controller at the play position (re-sending it
// on channel 1 to its MIDI listeners), re-applies the held notes at every note boundary the
// output collector reports, keeps the number of voice tracks in use, and writes and reads the
// "HarmonizerController" element. Everything runs on the message thread.
//
// Saving never takes a controller out of the list: a controller whose melody is gone is left
// out of the element but stays listed, so that a melody copy waiting on the clipboard keeps its
// controller; the melody voice, or this manager's destructor, deletes it.
//
// Pending voices (restored voices still waiting for their file or analysis) keep the controllers
// and sub-controllers their identifiers name: those are neither pruned nor left out when saving;
// bindVoice attaches such a voice once it loads.
#pragma once

#include "engine/CtvrJMidiBroadcaster.h"
#include "engine/CtvrJTimeEventBroadcaster.h"
#include "engine/CtvrJXMLProperties.h"

#include <juce_events/juce_events.h>

class CtvrJHarmonizerBaseObj;
class CtvrJHarmonizerControllerFactory;
class CtvrJHarmonizerMainControllerBase;
class CtvrJHarmonizerSubCtrlBase;
class CtvrJLoopableTransportSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJTimedMidiCollector;

class CtvrJHarmonizationManager : public CtvrJXMLProperties,
                                  public CtvrJTimeEventListener,
                                  public CtvrJMidiBroadcaster,
                                  public juce::ChangeListener,
                                  public juce::ChangeBroadcaster
{
public:
    // None is owned; the manager listens to the MIDI-in collector's change messages.
    CtvrJHarmonizationManager (CtvrJPositionableMixerAudioSource* mixer, CtvrJLoopableTransportSource* transport,
                               CtvrJTimedMidiCollector* midiInCollector);
    ~CtvrJHarmonizationManager() override;

    void addMainController (CtvrJHarmonizerMainControllerBase* controller);
    // Ignored for a controller that is not listed.
    void removeMainController (CtvrJHarmonizerMainControllerBase* controller, bool deleteIt);
    void removeAllMainControllers (bool deleteThem);
    // Melody offset <= seconds <= melody end.
    CtvrJHarmonizerMainControllerBase* getMainControllerAtTime (double seconds);
    CtvrJHarmonizerSubCtrlBase* getSubControllerAtTime (double seconds);
    int getMaxNumOfVoices() const noexcept { return maxNumOfVoices; }
    int getNumMainControllers();
    CtvrJHarmonizerMainControllerBase* getMainController (int index);
    int indexOfMainController (CtvrJHarmonizerMainControllerBase* controller);

    // The controllers a save writes, in list order: those whose melody the save writes (on the
    // mixer, with something left to play), and those a pending identifier names. Nothing is
    // taken out of the list.
    juce::Array<CtvrJHarmonizerMainControllerBase*> pruneMainControllers();

    // The MIDI-in collector: live input. Anything else: the voice count.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timeEvent (double seconds, void* sender) override;

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // Binds one voice that loaded after the project was read: as the melody of the controller
    // its identifier names, or as a voice of the sub-controller it names.
    void bindVoice (CtvrJHarmonizerBaseObj* voice);

    // Identifier texts ("ControllerUUID") of restored voices that are still pending.
    void addPendingIdentifier (const juce::String& uuidText);
    void removePendingIdentifier (const juce::String& uuidText);
    void clearPendingIdentifiers();
    // Takes out and deletes every controller without a melody: those a restore made whose
    // melody did not come back or still waits for its file. Only a restore leaves such
    // controllers (a melody that is removed stays the melody of its controller), and a new
    // project replaces them.
    void removeControllersWithoutMelody();
    bool isPendingIdentifier (const juce::String& uuidText) const;

    const juce::BigInteger& getHeldNotes() const noexcept { return heldNotes; }
    double getLastTimeEventTime() const noexcept { return lastTimeEventTime; }

    // Not owned; null restores the default.
    void setControllerFactory (CtvrJHarmonizerControllerFactory* factory) noexcept;
    CtvrJHarmonizerControllerFactory& getControllerFactory() const noexcept { return *controllerFactory; }

    CtvrJPositionableMixerAudioSource* getMixer() const noexcept { return mixer; }

private:
    void handleLiveInput();
    void applyHeldNotesAt (double seconds, bool modeByCount);
    void updateVoiceCount();
    bool isWrittenMelody (CtvrJHarmonizerBaseObj* voice) const;
    void bindAsMelody (CtvrJHarmonizerMainControllerBase& controller, CtvrJHarmonizerBaseObj& voice);

    CtvrJPositionableMixerAudioSource* const mixer;
    CtvrJLoopableTransportSource* const transport;
    CtvrJTimedMidiCollector* const midiInCollector;
    CtvrJHarmonizerControllerFactory* controllerFactory;

    juce::Array<CtvrJHarmonizerMainControllerBase*> mainControllers;
    juce::StringArray pendingIdentifiers;
    double lastTimeEventTime = -1.0;
    int maxNumOfVoices = 1;
    juce::BigInteger heldNotes;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizationManager)
};
