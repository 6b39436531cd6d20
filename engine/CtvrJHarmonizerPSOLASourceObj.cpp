/*
 * Implements a recorded voice that the harmonizer controllers drive, built on the positionable
 * PSOLA source. The harmony-voice interface forwards to the source's own getters and setters. The
 * voice's own edits (place, cuts, note split, join, remove, add, restore) call the base first and
 * then notify the harmony change broadcaster, so a main controller listening to a melody can
 * re-read its notes. A copy is made through XML: the element is written, a new voice is built over
 * a clone of the reader provider, joined to the same sub-controller and read back. createCopy and
 * createCopyOfNotes then give it the manager and, for a melody, a fresh main controller. The
 * enabled flag silences rendering, stops MIDI and hides notes without moving the play position.
 */
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"

#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"

#include <cmath>

CtvrJHarmonizerPSOLASourceObj::CtvrJHarmonizerPSOLASourceObj (CtvrJAudioFormatReaderProviderBase* readerProvider,
                                                              bool ownsReaderProvider, bool restoring, bool checkCacheAge,
                                                              std::unique_ptr<CtvrJAnalysisRunner> importRunner)
    : CtvrJPositionablePSOLASource (readerProvider, ownsReaderProvider, restoring, checkCacheAge, std::move (importRunner))
{
    // MIDI output is on from construction, and the output key starts as the analysed key index
    // until setOutputKeyIndex or a restore changes it.
    setSendMidi (true);
    outputKeyIdx = CtvrJPositionablePSOLASource::getKeyIndex();
}

CtvrJHarmonizerPSOLASourceObj::CtvrJHarmonizerPSOLASourceObj (CtvrJAudioFormatReaderProviderBase* readerProvider,
                                                              bool ownsReaderProvider)
    : CtvrJPositionablePSOLASource (readerProvider, ownsReaderProvider)
{
    // Same start state as the full constructor: MIDI on, output key taken from the analysed key.
    setSendMidi (true);
    outputKeyIdx = CtvrJPositionablePSOLASource::getKeyIndex();
}

CtvrJHarmonizerPSOLASourceObj::~CtvrJHarmonizerPSOLASourceObj()
{
    // Only a melody holds a main controller. It is taken out of the manager before deletion, so
    // the manager no longer reaches it.
    if (auto* controller = mainController)
    {
        if (manager != nullptr)
            manager->removeMainController (controller, false);
        // Unbinds this voice and deletes the sub-controllers, which detach their voices.
        delete controller;
        // Cleared so nothing later reads the deleted controller through this voice.
        mainController = nullptr;
    }

    // A harmony voice leaves its sub-controller's voice list. The pointer is cleared whether or
    // not there was one.
    if (subController != nullptr)
        subController->removeVoice (this);
    subController = nullptr;
}

// ---- the harmony voice interface -----------------------------------------------------------

int CtvrJHarmonizerPSOLASourceObj::getNoteCount() { return notes.size(); }

void CtvrJHarmonizerPSOLASourceObj::setOwnTempo (float bpm)
{
    CtvrJMovableStretchableAudioFormatReaderSource::setOwnTempo (bpm, false);
}

void CtvrJHarmonizerPSOLASourceObj::followPlaybackOffset (double seconds)
{
    // Goes to the PSOLA source's setPlaybackOffset, not this class's override, so no harmony
    // change message is sent.
    CtvrJPositionablePSOLASource::setPlaybackOffset (seconds);
}

// Timeline start is the offset plus the head cut: an offset of 2.0 s and a head cut of 0.5 s give
// 2.5 s.
double CtvrJHarmonizerPSOLASourceObj::getStartTime() { return getPlaybackOffset() + getHeadCut(); }

void CtvrJHarmonizerPSOLASourceObj::setStartTime (double seconds)
{
    // Inverse of getStartTime: a start of 2.5 s with an offset of 2.0 s sets a head cut of 0.5 s.
    // It calls the base directly, so no harmony change is sent.
    CtvrJPositionablePSOLASource::setHeadCut (seconds - getPlaybackOffset());
}

float CtvrJHarmonizerPSOLASourceObj::getEndTime() { return (float) CtvrJMovableStretchableAudioFormatReaderSource::getEndTime(); }

void CtvrJHarmonizerPSOLASourceObj::setEndTime (double seconds)
{
    // A sample rate of zero or below is read as 1, so the division below cannot divide by zero.
    const double rate = sampleRate > 0.0f ? (double) sampleRate : 1.0;
    // The tail cut is the gap from the end of the stretched file on the timeline back to the
    // requested end. Offset 1 s, 441000 stretched samples at 44100 Hz (10 s) and an end of 9 s
    // give a tail cut of 1 + 10 - 9 = 2 s.
    CtvrJPositionablePSOLASource::setTailCut (getPlaybackOffset() + getStretchedFileLength() / rate - seconds);
}

juce::XmlElement* CtvrJHarmonizerPSOLASourceObj::createSourceXml (const juce::String& tagName, int withNotes)
{
    return CtvrJPositionablePSOLASource::createXml (tagName, withNotes);
}

int CtvrJHarmonizerPSOLASourceObj::restoreSourceFromXml (const juce::XmlElement* element, int withNotes)
{
    return CtvrJPositionablePSOLASource::restoreFromXml (element, withNotes);
}

void CtvrJHarmonizerPSOLASourceObj::setMainController (CtvrJHarmonizerMainControllerBase* controller)
{
    // Stores the controller's identifier for saving. A null controller clears the pointer but
    // keeps the last identifier.
    mainController = controller;
    if (controller != nullptr)
        controllerUuid = controller->getUuidString();
}

void CtvrJHarmonizerPSOLASourceObj::setSubController (CtvrJHarmonizerSubCtrlBase* sub)
{
    // controllerUuid holds the identifier of whichever controller, main or sub, was set last with
    // a non-null pointer.
    subController = sub;
    if (sub != nullptr)
        controllerUuid = sub->getUuidString();
}

void CtvrJHarmonizerPSOLASourceObj::setEnabled (bool shouldBeEnabled)
{
    // Records this voice's index in its sub-controller, so it is saved with the enabled state. The
    // flag is atomic because getNextAudioBlock reads it.
    if (subController != nullptr)
        controllerObjIdx = subController->indexOfVoice (this);
    enabled = shouldBeEnabled ? 1 : 0;
    setSendMidi (shouldBeEnabled);
}

bool CtvrJHarmonizerPSOLASourceObj::getNoteInfo (int k, float& pitch, float& level, double& start, double& end)
{
    // k must be a valid note index, because getUnchecked does no bounds check.
    auto* note = notes.getUnchecked (k);
    pitch = note->getTargetMidiPitch() - note->getAdditionalPitchOffset();
    level = note->getVolume();
    // Unclamped times give the note's full span. The return value then tells whether that span
    // lies within the voice's start and end.
    start = note->getStartTimeUnclamped();
    end = note->getEndTimeUnclamped();
    // Analysed note bounds may stray a few milliseconds past the voice's cuts.
    return start >= getStartTime() - 0.005 && end <= (double) getEndTime() + 0.005;
}

void CtvrJHarmonizerPSOLASourceObj::setNoteHarmonyShift (int k, float shift, float transposition)
{
    const juce::ScopedLock sl (lock);
    auto* note = notes.getUnchecked (k);
    note->setScaleOffset (shift);
    note->setRootOffset (transposition);
}

void CtvrJHarmonizerPSOLASourceObj::setNoteEnabled (int k, bool shouldBeEnabled)
{
    // The index is unchecked, so k must be below getNoteCount.
    const juce::ScopedLock sl (lock);
    notes.getUnchecked (k)->setEnabled (shouldBeEnabled);
}

void CtvrJHarmonizerPSOLASourceObj::notesChanged()
{
    // Clears the source's first-use flag and tells the reader source's listeners (views, mixer).
    // The harmony broadcaster is not used here.
    clearFirstUseFlag();
    changeBroadcaster.sendChangeMessage();
}

void CtvrJHarmonizerPSOLASourceObj::setOriginalTuningFreq (float hz)
{
    // 0 Hz would give infinite tuning offsets, a negative value NaN.
    if (! std::isfinite (hz) || hz <= 0.0f)
        return;
    CtvrJPositionablePSOLASource::setOriginalTuningFreq (hz);
}

// ---- copies --------------------------------------------------------------------------------

CtvrJPositionablePSOLASource* CtvrJHarmonizerPSOLASourceObj::makeCopyOver (CtvrJAudioFormatReaderProviderBase* providerClone)
{
    // The copy owns the cloned provider and is built in restoring mode without a cache-age check.
    return new CtvrJHarmonizerPSOLASourceObj (providerClone, true, true, false);
}

CtvrJHarmonizerPSOLASourceObj* CtvrJHarmonizerPSOLASourceObj::copyFrom (const juce::XmlElement& xml, bool fullElement)
{
    // Without a provider, or when cloning yields null, nothing is built and null is returned.
    auto* providerClone = provider != nullptr ? provider->clone() : nullptr;
    if (providerClone == nullptr)
        return nullptr;

    // The object is held in a unique_ptr until the cast succeeds, so an object of another type is
    // deleted rather than left behind.
    std::unique_ptr<CtvrJPositionablePSOLASource> made (makeCopyOver (providerClone));
    auto* copy = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (made.get());
    if (copy == nullptr)
        return nullptr;
    made.release();

    // The random offset is read before the XML, because the element carries this voice's
    // RandomOffset and reading it would overwrite the copy's own.
    const double ownRandomOffset = copy->getRandomOffset();
    // The copy joins the sub-controller before reading the element, so it sits beside this voice.
    if (subController != nullptr)
        subController->addVoice (copy);

    // fullElement reads the whole voice element, including the enabled state and controller
    // fields. Otherwise only the source part is read.
    if (fullElement)
        copy->restoreFromXml (&xml, 1);
    else
        copy->restoreSourceFromXml (&xml, 1);

    // The copy drifts on its own.
    copy->setRandomOffset (ownRandomOffset);
    return copy;
}

CtvrJHarmonizerBaseObj* CtvrJHarmonizerPSOLASourceObj::clone()
{
    // withNotes is 1, so the notes travel with the copy.
    std::unique_ptr<juce::XmlElement> xml (createSourceXml ("Copy", 1));
    auto* copy = copyFrom (*xml, false);
    // The source part carries this voice's "SendMIDI": the copy's follows its own enabled state.
    if (copy != nullptr)
        copy->setSendMidi (copy->isEnabled());
    return copy;
}

void CtvrJHarmonizerPSOLASourceObj::adoptCopy (CtvrJHarmonizerPSOLASourceObj& copy)
{
    // Without a manager the copy stays unmanaged and gets no main controller.
    if (manager == nullptr)
        return;

    copy.setHarmonizationManager (manager);
    if (mainController != nullptr)
    {
        // A melody's copy gets a new main controller from the factory, with the copy as its melody
        // updated at once, and the controller is registered with the manager. A harmony voice's
        // copy gets none.
        if (auto* controller = manager->getControllerFactory().createMainController())
        {
            controller->setMelodySource (&copy, true);
            manager->addMainController (controller);
        }
    }
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJHarmonizerPSOLASourceObj::createCopy()
{
    // The cast fails only when clone returns null.
    auto* copy = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (clone());
    if (copy != nullptr)
        adoptCopy (*copy);
    return copy;
}

std::unique_ptr<juce::XmlElement> CtvrJHarmonizerPSOLASourceObj::createXmlOfNotes (const juce::Array<int>& indices)
{
    // Flag 0 leaves the notes out, so only the chosen ones are added below.
    std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 0));
    juce::Array<int> sorted (indices);
    // Sorting writes notes in index order. A duplicated index is written twice.
    sorted.sort();

    int k = 0;
    {
        const juce::ScopedLock sl (lock);
        // Out-of-range indices are skipped, and k counts only the notes written. Indices {5, 2,
        // 99} on a 6-note voice give Pitch_0 (note 2), Pitch_1 (note 5) and NumOfPitches 2.
        for (const int index : sorted)
            if (index >= 0 && index < notes.size())
                xml->addChildElement (notes.getUnchecked (index)->createXml ("Pitch_" + juce::String (k++), 1));
    }
    xml->setAttribute ("NumOfPitches", k);
    return xml;
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJHarmonizerPSOLASourceObj::createCopyOfNotes (const juce::Array<int>& indices)
{
    const auto xml = createXmlOfNotes (indices);

    // Read as a full element, so the copy takes this voice's enabled state, controller fields and
    // output key.
    auto* copy = copyFrom (*xml, true);
    if (copy != nullptr)
        adoptCopy (*copy);
    return copy;
}

// ---- the voice's own operations ------------------------------------------------------------

void CtvrJHarmonizerPSOLASourceObj::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // The base renders first, so the source still advances its position; a disabled voice then
    // clears what was written.
    CtvrJPositionablePSOLASource::getNextAudioBlock (info);
    // Disabled: the voice keeps its place and plays nothing.
    if (enabled.load() == 0)
        info.clearActiveBufferRegion();
}

void CtvrJHarmonizerPSOLASourceObj::setPlaybackOffset (double seconds)
{
    // Calls the reader source's setter, skipping the PSOLA source's, and then notifies the harmony
    // listeners.
    CtvrJMovableStretchableAudioFormatReaderSource::setPlaybackOffset (seconds);
    sendHarmonyChange();
}

void CtvrJHarmonizerPSOLASourceObj::setHeadCut (double seconds)
{
    // Base cut first, then the harmony listeners are told.
    CtvrJPositionablePSOLASource::setHeadCut (seconds);
    sendHarmonyChange();
}

void CtvrJHarmonizerPSOLASourceObj::setTailCut (double seconds)
{
    CtvrJPositionablePSOLASource::setTailCut (seconds);
    sendHarmonyChange();
}

// The trimNotes flag is dropped: both overloads route to the single-argument cuts, so cuts never
// trim notes here.
void CtvrJHarmonizerPSOLASourceObj::setHeadCut (double seconds, bool) { setHeadCut (seconds); }

void CtvrJHarmonizerPSOLASourceObj::setTailCut (double seconds, bool) { setTailCut (seconds); }

int CtvrJHarmonizerPSOLASourceObj::splitNote (CtvrJPitchControllerObject* note, float offsetSeconds)
{
    const int result = CtvrJPositionablePSOLASource::splitNote (note, offsetSeconds);
    // Sent synchronously, unlike the other edits, so listeners have run before the split's result
    // is returned.
    getHarmonyChangeBroadcaster().sendSynchronousChangeMessage();
    return result;
}

void CtvrJHarmonizerPSOLASourceObj::joinNotes (CtvrJPitchControllerObject* a, CtvrJPitchControllerObject* b)
{
    CtvrJPositionablePSOLASource::joinNotes (a, b);
    getHarmonyChangeBroadcaster().sendSynchronousChangeMessage();
}

void CtvrJHarmonizerPSOLASourceObj::removeNote (CtvrJPitchControllerObject* note)
{
    CtvrJPositionablePSOLASource::removeNote (note);
    sendHarmonyChange();
}

CtvrJPitchControllerObject* CtvrJHarmonizerPSOLASourceObj::addNoteFromXml (const juce::XmlElement* element)
{
    auto* note = CtvrJPositionablePSOLASource::addNoteFromXml (element);
    sendHarmonyChange();
    return note;
}

int CtvrJHarmonizerPSOLASourceObj::getNumNotes() const { return enabled.load() != 0 ? notes.size() : 0; }

void CtvrJHarmonizerPSOLASourceObj::handleMessage (const juce::String& name, void* source, float value, int number)
{
    CtvrJPositionablePSOLASource::handleMessage (name, source, value, number);
    // Only these two note messages notify the harmony listeners. All others go to the base alone.
    if (name == CtvrJPitchControllerObject::boundsStickyMessage || name == CtvrJPitchControllerObject::boundsChokeMessage)
        sendHarmonyChange();
}

// ---- the element ---------------------------------------------------------------------------

juce::XmlElement* CtvrJHarmonizerPSOLASourceObj::createXml (const juce::String& tagName, int flag)
{
    auto* xml = CtvrJPositionablePSOLASource::createXml (tagName, flag);
    xml->setAttribute ("bEnabled", enabled.load() != 0 ? 1 : 0);
    xml->setAttribute ("ControllerUUID", controllerUuid);
    xml->setAttribute ("ControllerObjIdx", controllerObjIdx);
    xml->setAttribute ("OutputKeyIdx", outputKeyIdx);
    return xml;
}

int CtvrJHarmonizerPSOLASourceObj::restoreFromXml (const juce::XmlElement* element, int flag)
{
    // A null element reads nothing and returns 0.
    if (element == nullptr)
        return 0;

    // Missing attributes default to enabled, no controller, index -1 and output key 0. They are
    // set before the base reads the element, so they remain even if that read fails.
    const bool isOn = element->getBoolAttribute ("bEnabled", true);
    enabled = isOn ? 1 : 0;
    setSendMidi (isOn);
    controllerUuid = element->getStringAttribute ("ControllerUUID", {});
    controllerObjIdx = element->getIntAttribute ("ControllerObjIdx", -1);
    outputKeyIdx = element->getIntAttribute ("OutputKeyIdx", 0);

    if (CtvrJPositionablePSOLASource::restoreFromXml (element, flag) == 0)
        return 0;

    // Only a successful read notifies the harmony listeners.
    sendHarmonyChange();
    return 1;
}
