/*
 * Keeps the list of main controllers under one lock and drives them from three sources. A
 * controller's change message recomputes the largest voice count. A MIDI-in change message drains
 * the collector and applies the held notes at the transport position. A time event applies them at
 * the reported time. Saving writes only the controllers pruneMainControllers keeps; restoring
 * makes controllers through the factory, drops those that repeat an identifier, binds each to a
 * free mixer voice carrying its identifier as melody, then gives the remaining free voices to the
 * sub-controller their identifier names, and bindVoice does the same later for a voice that loads
 * afterwards.
 */
#include "engine/CtvrJHarmonizationManager.h"

#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJIndexedChildren.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJTimedMidiCollector.h"

#include <algorithm>

CtvrJHarmonizationManager::CtvrJHarmonizationManager (CtvrJPositionableMixerAudioSource* arrangement,
                                                      CtvrJLoopableTransportSource* playTransport,
                                                      CtvrJTimedMidiCollector* inputCollector)
    : mixer (arrangement), transport (playTransport), midiInCollector (inputCollector),
      controllerFactory (&CtvrJHarmonizerControllerFactory::getDefault())
{
    // The collector may be null; then live input is never handled and every change message counts
    // as a voice count update.
    if (midiInCollector != nullptr)
        midiInCollector->addChangeListener (this);
}

CtvrJHarmonizationManager::~CtvrJHarmonizationManager()
{
    if (midiInCollector != nullptr)
        midiInCollector->removeChangeListener (this);
    // The collector listener goes first, so no input message reaches the manager while its
    // controllers are being deleted.
    removeAllMainControllers (true);
}

void CtvrJHarmonizationManager::setControllerFactory (CtvrJHarmonizerControllerFactory* factory) noexcept
{
    // Null falls back to the shared default, so getControllerFactory can always dereference the
    // pointer.
    controllerFactory = factory != nullptr ? factory : &CtvrJHarmonizerControllerFactory::getDefault();
}

// ---- the controller list -------------------------------------------------------------------

void CtvrJHarmonizationManager::addMainController (CtvrJHarmonizerMainControllerBase* controller)
{
    if (controller == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    // A controller already listed is ignored, so it is neither registered twice as a listener nor
    // told its manager again.
    if (mainControllers.contains (controller))
        return;
    mainControllers.add (controller);
    controller->setHarmonizationManager (this);
    controller->addChangeListener (this);
}

void CtvrJHarmonizationManager::removeMainController (CtvrJHarmonizerMainControllerBase* controller, bool deleteIt)
{
    const juce::ScopedLock sl (lock);
    const int index = mainControllers.indexOf (controller);
    if (index < 0)
        return;

    // This drops every listener of the controller, not only this manager.
    controller->removeAllChangeListeners();
    mainControllers.remove (index);
    controller->setHarmonizationManager (nullptr);
    if (deleteIt)
        delete controller;
    // Its regions no longer count: the editor would keep their voice tracks enabled.
    updateVoiceCount();
}

void CtvrJHarmonizationManager::removeAllMainControllers (bool deleteThem)
{
    const juce::ScopedLock sl (lock);
    // Emptied first: a deleted controller unbinds its melody, which must not find it listed.
    const auto controllers = mainControllers;
    mainControllers.clear();
    for (auto* controller : controllers)
    {
        // Unlike removeMainController, only this manager stops listening here, and no voice count
        // update follows.
        controller->removeChangeListener (this);
        controller->setHarmonizationManager (nullptr);
        if (deleteThem)
            delete controller;
    }
}

int CtvrJHarmonizationManager::getNumMainControllers()
{
    const juce::ScopedLock sl (lock);
    return mainControllers.size();
}

CtvrJHarmonizerMainControllerBase* CtvrJHarmonizationManager::getMainController (int index)
{
    const juce::ScopedLock sl (lock);
    // juce::Array's operator[] gives null for an index out of range.
    return mainControllers[index];
}

int CtvrJHarmonizationManager::indexOfMainController (CtvrJHarmonizerMainControllerBase* controller)
{
    const juce::ScopedLock sl (lock);
    return mainControllers.indexOf (controller);
}

CtvrJHarmonizerMainControllerBase* CtvrJHarmonizationManager::getMainControllerAtTime (double seconds)
{
    const juce::ScopedLock sl (lock);
    // The first listed controller whose melody span holds the time wins; both ends count, so with
    // melodies at 0 to 10 s and 10 to 20 s, 10 s goes to whichever was listed first.
    for (auto* controller : mainControllers)
        if (auto* melody = controller->getMelodySource())
            if (melody->getPlaybackOffset() <= seconds && seconds <= (double) melody->getEndTime())
                return controller;
    return nullptr;
}

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizationManager::getSubControllerAtTime (double seconds)
{
    const juce::ScopedLock sl (lock);
    for (auto* controller : mainControllers)
        if (auto* sub = controller->getSubControllerAtTime (seconds))
            return sub;
    return nullptr;
}

bool CtvrJHarmonizationManager::isWrittenMelody (CtvrJHarmonizerBaseObj* voice) const
{
    if (mixer == nullptr || voice == nullptr)
        return false;
    // The voice must be one of the mixer's sources; a voice that is not on the mixer counts as
    // unwritten.
    for (int i = 0; i < mixer->getNumSources(); ++i)
    {
        auto* source = mixer->getSource (i);
        if (dynamic_cast<CtvrJHarmonizerBaseObj*> (source) != voice)
            continue;
        // The project writes no entry for a voice with nothing left to play.
        auto* reader = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (source);
        return reader != nullptr && reader->getUsedLength() > 0;
    }
    return false;
}

juce::Array<CtvrJHarmonizerMainControllerBase*> CtvrJHarmonizationManager::pruneMainControllers()
{
    const juce::ScopedLock sl (lock);
    juce::Array<CtvrJHarmonizerMainControllerBase*> kept;
    for (auto* controller : mainControllers)
        if (isWrittenMelody (controller->getMelodySource()) || isPendingIdentifier (controller->getUuidString()))
            kept.add (controller);
    return kept;
}

// ---- pending voices ------------------------------------------------------------------------

void CtvrJHarmonizationManager::addPendingIdentifier (const juce::String& uuidText)
{
    // Empty identifiers are never stored, and isPendingIdentifier answers false for one, so an
    // empty identifier never keeps a controller.
    if (uuidText.isNotEmpty())
        pendingIdentifiers.addIfNotAlreadyThere (uuidText);
}

void CtvrJHarmonizationManager::removePendingIdentifier (const juce::String& uuidText)
{
    pendingIdentifiers.removeString (uuidText);
}

void CtvrJHarmonizationManager::clearPendingIdentifiers() { pendingIdentifiers.clear(); }

bool CtvrJHarmonizationManager::isPendingIdentifier (const juce::String& uuidText) const
{
    return uuidText.isNotEmpty() && pendingIdentifiers.contains (uuidText);
}

// ---- live input, time events and the voice count -------------------------------------------

void CtvrJHarmonizationManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (midiInCollector != nullptr && source == midiInCollector)
        handleLiveInput();
    else
        updateVoiceCount();
}

void CtvrJHarmonizationManager::updateVoiceCount()
{
    // Starts at 1, so the count never drops below one voice, even with no controllers; the lock is
    // released before the change message goes out.
    int most = 1;
    {
        const juce::ScopedLock sl (lock);
        for (auto* controller : mainControllers)
            most = juce::jmax (most, controller->getMaxVoicesUsed());
    }
    maxNumOfVoices = most;
    sendChangeMessage();
}

void CtvrJHarmonizationManager::handleLiveInput()
{
    // The position is read before the events are drained; with no transport the notes are applied
    // at 0.
    const double t = transport != nullptr ? transport->getCurrentPosition() : 0.0;

    std::vector<CtvrJTimedMidiCollector::TimedEvent> events;
    midiInCollector->drainAll (events);

    for (const auto& event : events)
    {
        const auto& message = event.message;
        const int note = message.getNoteNumber();
        // JUCE's isNoteOn rejects velocity 0 while isNoteOff accepts it, so a note-on of velocity
        // 0 clears the note. Every note is re-sent on channel 1 at full velocity whatever its own
        // channel and velocity, and other messages change nothing and are not re-sent.
        if (message.isNoteOn())
        {
            heldNotes.setBit (note);
            sendMidiMessage (juce::MidiMessage::noteOn (1, note, 1.0f), (double) event.position, this);
        }
        else if (message.isNoteOff())
        {
            heldNotes.clearBit (note);
            sendMidiMessage (juce::MidiMessage::noteOff (1, note, 0.0f), (double) event.position, this);
        }
    }

    applyHeldNotesAt (t, false);
}

void CtvrJHarmonizationManager::timeEvent (double seconds, void*)
{
    // The same time twice applies nothing; lastTimeEventTime starts at -1, so a first event at 0
    // passes.
    if (seconds == lastTimeEventTime)
        return;

    lastTimeEventTime = seconds;
    applyHeldNotesAt (seconds, true);
}

void CtvrJHarmonizationManager::applyHeldNotesAt (double seconds, bool modeByCount)
{
    auto* controller = getMainControllerAtTime (seconds);
    if (controller == nullptr)
        return;

    auto* sub = controller->getSubControllerAtTime (seconds);
    // Both name the last mode, "MIDI input": live input by its number, time events by the count.
    const bool midiInputMode = sub != nullptr && (modeByCount ? sub->getInt (9) == sub->getNumModes() - 1 : sub->getInt (9) == 7);
    // With no sub-controller at that time, or one in another mode, the held notes go to the main
    // controller as a chord.
    if (midiInputMode)
        sub->applyHeldNotesAsVoices (heldNotes, seconds);
    else
        controller->applyHeldNotesAsChord (heldNotes, seconds);
}

// ---- the element ---------------------------------------------------------------------------

juce::XmlElement* CtvrJHarmonizationManager::createXml (const juce::String& tagName, int)
{
    // Children are numbered over the kept controllers only, so indices have no gaps: with A, B, C
    // listed and B left out, A is written as _0 and C as _1, with NumOfMainControllers 2.
    const auto written = pruneMainControllers();

    auto* xml = new juce::XmlElement (tagName);
    xml->setAttribute ("NumOfMainControllers", written.size());
    xml->setAttribute ("MaxNumOfVoices", maxNumOfVoices);
    for (int i = 0; i < written.size(); ++i)
        xml->addChildElement (written.getUnchecked (i)->createXml ("HarmonizerMainController_" + juce::String (i), 1));
    return xml;
}

void CtvrJHarmonizationManager::bindAsMelody (CtvrJHarmonizerMainControllerBase& controller, CtvrJHarmonizerBaseObj& voice)
{
    // The melody is set before the voice learns its manager, and updateMelody runs last, once both
    // links exist.
    controller.setMelodySource (&voice, false);
    voice.setHarmonizationManager (this);
    controller.updateMelody (0, 0);
}

int CtvrJHarmonizationManager::restoreFromXml (const juce::XmlElement* element, int)
{
    if (element == nullptr)
        return 0;

    const int stored = element->getIntAttribute ("NumOfMainControllers", 0);
    maxNumOfVoices = element->getIntAttribute ("MaxNumOfVoices", maxNumOfVoices);

    // A voice the mixer kept from before (its mixer element was missing) stays with the
    // controllers it has: bound twice, it would be freed under one of them.
    auto isFree = [] (CtvrJHarmonizerBaseObj& voice) { return voice.getMainController() == nullptr && voice.getSubController() == nullptr; };

    juce::Array<CtvrJHarmonizerMainControllerBase*> restored;
    // A null child still yields a controller: it is listed with its default state and not
    // restored.
    const auto children = indexedChildren (*element, "HarmonizerMainController_", stored);
    for (auto* child : children)
    {
        // A factory that makes no controller skips that child.
        auto* controller = controllerFactory->createMainController();
        if (controller == nullptr)
            continue;

        // Listed before restoring, so the controller has its manager while it reads its element.
        addMainController (controller);
        if (child != nullptr)
            controller->restoreFromXml (child, 1);

        // Identifiers link the voices: a second controller of the same one is dropped.
        const auto id = controller->getUuidString();
        // The repeat is deleted through removeMainController, which also recomputes the voice
        // count.
        if (std::any_of (restored.begin(), restored.end(), [&id] (auto* c) { return c->getUuidString() == id; }))
        {
            removeMainController (controller, true);
            continue;
        }
        restored.add (controller);

        // Only the first free voice with the identifier becomes the melody; the break keeps one
        // melody per controller.
        for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        {
            auto* voice = dynamic_cast<CtvrJHarmonizerBaseObj*> (mixer->getSource (i));
            if (voice != nullptr && voice->getControllerUuid() == id && isFree (*voice))
            {
                bindAsMelody (*controller, *voice);
                break;
            }
        }
    }

    // Free voices left after the melody pass go to the first restored controller that has a
    // sub-controller with their identifier; a voice with no match stays unbound.
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
    {
        auto* voice = dynamic_cast<CtvrJHarmonizerBaseObj*> (mixer->getSource (i));
        if (voice == nullptr || ! isFree (*voice))
            continue;

        const auto id = voice->getControllerUuid();
        const juce::ScopedLock sl (lock);
        for (auto* controller : restored)
        {
            if (auto* sub = controller->findSubControllerByUuid (id))
            {
                sub->addVoice (voice);
                voice->setHarmonizationManager (this);
                break;
            }
        }
    }

    // A melody whose notes came back from its analysis (none were stored) finds chords that
    // belong to other notes: it is harmonized as a melody change would harmonize it, once its
    // voices are bound.
    for (auto* controller : restored)
        if (! controller->chordsPairWithMelody())
            controller->refreshHarmonization();

    // One change message after all binding and refreshing are done.
    sendChangeMessage();
    // Returns 1 even when children made no controller; only a null element gives 0.
    return 1;
}

void CtvrJHarmonizationManager::removeControllersWithoutMelody()
{
    // Collected first and removed afterwards, because removeMainController changes the list being
    // walked; the lock is re-entrant, so the nested lock in removeMainController does not block.
    juce::Array<CtvrJHarmonizerMainControllerBase*> without;
    {
        const juce::ScopedLock sl (lock);
        for (auto* controller : mainControllers)
            if (controller->getMelodySource() == nullptr)
                without.add (controller);
    }
    for (auto* controller : without)
        removeMainController (controller, true);
}

void CtvrJHarmonizationManager::bindVoice (CtvrJHarmonizerBaseObj* voice)
{
    if (voice == nullptr)
        return;

    const auto id = voice->getControllerUuid();
    // A voice without an identifier is left unbound.
    if (id.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    for (auto* controller : mainControllers)
    {
        // Only a controller still without a melody takes the voice as melody; otherwise the search
        // moves on to the sub-controllers.
        if (controller->getUuidString() == id && controller->getMelodySource() == nullptr)
        {
            bindAsMelody (*controller, *voice);
            return;
        }
    }

    for (auto* controller : mainControllers)
    {
        if (auto* sub = controller->findSubControllerByUuid (id))
        {
            // Checking first keeps a voice bound again from being added to its sub-controller
            // twice.
            if (sub->indexOfVoice (voice) < 0)
                sub->addVoice (voice);
            voice->setHarmonizationManager (this);
            return;
        }
    }
}
