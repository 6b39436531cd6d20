/*
 * Holds the harmony settings of one region and exposes them through numbered ids, stores them in
 * XML, and turns them into per-note pitch shifts on the region's voices. The setters mostly store
 * values; ids 2-4 go straight to every voice instead. harmonize runs the whole chain:
 * pushSettingsToEngine, the controller's melody and chord updates, engine.harmonize, then
 * applyHarmonyToVoices. applyHarmonyToVoices either copies the engine's voice rows onto the voices
 * or, in MIDI input mode, clears the notes so applyHeldNotesAsVoices can enable them one held note
 * at a time. scaleChanged is set by the scale setters and cleared after each harmonize. Voice
 * iteration happens under the base class lock.
 */
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"

#include "dsp/harmony/CQuorvaneV2If.h"
#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// std::lround rounds halves away from zero, so 61.5 gives 62 and -0.5 gives -1. Callers subtract
// the result from a target pitch, which makes every shift a whole number of semitones.
int roundedPitch (float p) { return (int) std::lround (p); }
} // namespace

// The order of modeNames matches the Mode enum (eight names before numModes), so getText (9, mode)
// names a mode. Each variant list is indexed by that mode's sub-mode value, and getInt (11)
// reports its size.
CtvrJHarmonizerQuorvaneSubCtrl::CtvrJHarmonizerQuorvaneSubCtrl()
    : modeNames ({ "4 voiced intelligent", "3 voiced intelligent", "2 voiced intelligent", "Parallel", "Block Chords", "Fauxbourdon",
                   "Organum", "MIDI input" }),
      blockChordNames ({ "Block", "Block intelligent", "Shearing", "Shearing intelligent", "Drop2", "Drop2 intelligent", "Block free",
                         "Shearing free", "Drop2 free" }),
      fauxbourdonNames ({ "Tenor diatonic", "Tenor intelligent", "Descant diatonic", "Descant intelligent" }),
      organumNames ({ "Fourth above", "Fourth below", "Fifth above", "Fifth below", "Octave above", "Octave below", "Octave around" })
{
    // Ids 14-17 and 18-21 address entries 0-3. The parallel branch of applyRows reads only entries
    // 1-3, at u % 3 + 1, to decide which positions stay enabled.
    parallelVoices = { { { 0, 1 }, { 2, 1 }, { 5, 1 }, { 2, -1 } } };
}

CtvrJHarmonizerQuorvaneSubCtrl::~CtvrJHarmonizerQuorvaneSubCtrl() = default;

int CtvrJHarmonizerQuorvaneSubCtrl::rootOffsetOfScale (int scale) noexcept
{
    static const int offsets[13] = { 0, 2, 4, 5, 7, 9, 11, 9, 0, 0, 0, 0, 9 };
    // Guards the 13-entry table, so an out-of-range scale reads nothing past its end.
    return isValidScale (scale) ? offsets[scale] : 0;
}

CtvrJHarmonizerQuorvaneCtrl* CtvrJHarmonizerQuorvaneSubCtrl::getQuorvaneController() const
{
    // Null when no controller is set or it is a different kind of main controller. Every
    // engine-facing method checks for null and then does nothing.
    return dynamic_cast<CtvrJHarmonizerQuorvaneCtrl*> (mainController);
}

void CtvrJHarmonizerQuorvaneSubCtrl::setMainController (CtvrJHarmonizerMainControllerBase* controller)
{
    // The base stores the pointer under the lock first, so the lookup below already sees the new
    // controller.
    CtvrJHarmonizerSubCtrlBase::setMainController (controller);
    auto* quorvane = getQuorvaneController();
    if (quorvane == nullptr)
        return;

    auto& engine = quorvane->getEngine();
    // The engine has one root note, so both roots start from it. Voices above, range, sub-modes
    // and parallel voices are not read from the engine and keep their own values.
    inputRootNote = outputRootNote = engine.getRootNote();
    inputScale = engine.getInputScale();
    outputScale = engine.getOutputScale();
    harmonizationMode = engine.getHarmonizationMode();
    quantizeInput = engine.getQuantizeInput();
    quantizeOutput = engine.getQuantizeOutput();
}

// ---- settings ------------------------------------------------------------------------------

int* CtvrJHarmonizerQuorvaneSubCtrl::currentSubMode()
{
    // Only these three modes have variants. With null, setInt (10) is ignored and getInt (10)
    // returns 0 in every other mode.
    switch (harmonizationMode)
    {
        case blockChords: return &blockChordSubMode;
        case fauxbourdon: return &fauxbourdonSubMode;
        case organum: return &organumSubMode;
        default: return nullptr;
    }
}

const juce::StringArray* CtvrJHarmonizerQuorvaneSubCtrl::currentVariantNames() const
{
    switch (harmonizationMode)
    {
        case blockChords: return &blockChordNames;
        case fauxbourdon: return &fauxbourdonNames;
        case organum: return &organumNames;
        default: return nullptr;
    }
}

int CtvrJHarmonizerQuorvaneSubCtrl::outputKey() const
{
    // The +12 keeps the left operand non-negative, because C++ % keeps the dividend's sign.
    // Example: output root 1 with scale 2 (offset 4) gives (1 - 4 + 12) % 12 = 9.
    return (outputRootNote - rootOffsetOfScale (outputScale) + 12) % 12;
}

void CtvrJHarmonizerQuorvaneSubCtrl::setFloat (int id, float value)
{
    // Range is only stored here. It reaches the engine through pushSettingsToEngine.
    if (id == 12)
    {
        range = value;
        return;
    }
    if (id < 2 || id > 4)
        return;

    // Ids 2-4 are not stored: every voice present now receives the value, and a voice added later
    // does not.
    const juce::ScopedLock sl (lock);
    for (auto* voice : voices)
    {
        if (id == 2)
            voice->setOriginalTuningFreq (value);
        else if (id == 3)
            voice->setTargetTuningFreq (value);
        else
            voice->setOwnTempo (value);
    }
}

void CtvrJHarmonizerQuorvaneSubCtrl::setInt (int id, int value)
{
    switch (id)
    {
        case 0:
            if (isValidRoot (value))
                inputRootNote = value;
            break;
        case 1:
            if (isValidScale (value))
            {
                inputScale = value;
                // Makes the next harmonize reset the first engine chord's root. Root changes do
                // not set it.
                scaleChanged = 1;
            }
            break;
        case 4:
        {
            const juce::ScopedLock sl (lock);
            for (auto* voice : voices)
                voice->setOwnTempo ((float) value);
            break;
        }
        case 5:
            if (isValidRoot (value))
                outputRootNote = value;
            break;
        case 6:
            if (isValidScale (value))
            {
                outputScale = value;
                scaleChanged = 1;
            }
            break;
        case 7: quantizeInput = value; break;
        case 8: quantizeOutput = value; break;
        case 9:
            // Modes outside 0-7 are ignored and the current mode stays.
            if (juce::isPositiveAndBelow (value, (int) numModes))
                harmonizationMode = value;
            break;
        case 10:
            // The value lands in the slot of whatever mode is current, so a caller must set the
            // mode (id 9) before its variant.
            if (auto* subMode = currentSubMode())
                *subMode = value;
            break;
        case 13: voicesAbove = value; break;
        default:
            // Example: id 16 sets parallelVoices[2].interval and id 19 sets
            // parallelVoices[1].direction. Other ids, including the read-only 11 and 22, do
            // nothing.
            if (id >= 14 && id <= 17)
                parallelVoices[(size_t) (id - 14)].interval = value;
            else if (id >= 18 && id <= 21)
                parallelVoices[(size_t) (id - 18)].direction = value;
            break;
    }
}

int CtvrJHarmonizerQuorvaneSubCtrl::getInt (int id)
{
    switch (id)
    {
        case 0: return inputRootNote;
        case 1: return inputScale;
        case 5: return outputRootNote;
        case 6: return outputScale;
        case 7: return quantizeInput;
        case 8: return quantizeOutput;
        case 9: return harmonizationMode;
        case 10:
        {
            auto* subMode = currentSubMode();
            return subMode != nullptr ? *subMode : 0;
        }
        // Example: 9 in block chords mode and 0 in the intelligent, parallel and MIDI input modes.
        case 11:
        {
            auto* names = currentVariantNames();
            return names != nullptr ? names->size() : 0;
        }
        case 13: return voicesAbove;
        // Derived from output root and scale; it has no setter.
        case 22: return outputKey();
        default:
            if (id >= 14 && id <= 17)
                return parallelVoices[(size_t) (id - 14)].interval;
            if (id >= 18 && id <= 21)
                return parallelVoices[(size_t) (id - 18)].direction;
            return 0;
    }
}

// Tuning and tempo (ids 2-4) are write-only, so they read back as 0.
float CtvrJHarmonizerQuorvaneSubCtrl::getFloat (int id) { return id == 12 ? range : 0.0f; }

juce::String CtvrJHarmonizerQuorvaneSubCtrl::getText (int id, int index)
{
    // juce::StringArray::operator[] returns an empty string for an index out of range, so a bad
    // index yields empty text rather than a fault.
    if (id == 9)
        return modeNames[index];
    if (id == 10)
        if (auto* names = currentVariantNames())
            return (*names)[index];
    return {};
}

// ---- the engine ----------------------------------------------------------------------------

void CtvrJHarmonizerQuorvaneSubCtrl::pushSettingsToEngine()
{
    auto* quorvane = getQuorvaneController();
    // In MIDI input mode the engine keeps whatever mode and settings it had before.
    if (quorvane == nullptr || harmonizationMode == midiInput)
        return;

    auto& engine = quorvane->getEngine();
    engine.setInputScale (inputScale);
    engine.setOutputScale (outputScale);
    // Only the input root reaches the engine. The output root is applied later, as the
    // transposition in applyRows.
    engine.setRootNote (inputRootNote);
    engine.setQuantizeInput (quantizeInput);
    engine.setQuantizeOutput (quantizeOutput);
    engine.setHarmonizationMode (harmonizationMode);

    // The engine copies the record: what it does not read for this mode keeps its own value.
    ModeParameters p;
    // Starting from the engine's own record keeps every field this class does not hold.
    engine.getModeParameters (&p);
    p.voicesAbove = voicesAbove;
    p.range = range;
    p.parallelVoices = parallelVoices;
    // Outside the three variant modes the engine's sub-mode is left unchanged.
    if (auto* subMode = currentSubMode())
        p.subMode = *subMode;
    engine.setModeParameters (p);
}

void CtvrJHarmonizerQuorvaneSubCtrl::harmonize()
{
    auto* quorvane = getQuorvaneController();
    if (quorvane == nullptr)
        return;

    auto& engine = quorvane->getEngine();
    // The settings are sent first, so the melody and chord updates and engine.harmonize all run
    // with the current scales and mode.
    pushSettingsToEngine();
    quorvane->updateMelody (1, 0);
    quorvane->pushChordsToEngine();

    if (scaleChanged != 0)
    {
        // The engine derives every chord from the melody again; a melody without notes has none.
        ChordList* engineChords = nullptr;
        engine.getChords (&engineChords);
        // A missing or empty chord list is left alone.
        if (engineChords != nullptr && ! engineChords->empty())
            engineChords->front().Root = -1;
    }

    engine.harmonize();
    // Cleared even when nothing was reset, so one scale change causes at most one reset.
    scaleChanged = 0;
    applyHarmonyToVoices();
}

void CtvrJHarmonizerQuorvaneSubCtrl::applyHarmonyToVoices()
{
    if (harmonizationMode == midiInput)
        applyMidiInputMode();
    else
        applyRows();
}

void CtvrJHarmonizerQuorvaneSubCtrl::applyMidiInputMode()
{
    const juce::ScopedLock sl (lock);
    // Each note is switched off here. applyHeldNotesAsVoices switches a note on when an input note
    // held at its time is assigned to that voice.
    for (auto* voice : voices)
    {
        voice->setEnabled (true);
        for (int k = 0; k < voice->getNoteCount(); ++k)
            voice->setNoteEnabled (k, false);
    }
    // Reported as 4 whatever the number of voices.
    numVoicesUsed = 4;
    sendChangeMessage();
    for (auto* voice : voices)
        voice->notesChanged();
}

void CtvrJHarmonizerQuorvaneSubCtrl::applyRows()
{
    auto* quorvane = getQuorvaneController();
    if (quorvane == nullptr)
        return;

    auto& engine = quorvane->getEngine();
    const VoiceRows* rows = nullptr;
    // On an engine error or missing rows, the voices keep their previous shifts and enabled
    // states.
    if (engine.getVoices (&rows) != 0 || rows == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    // Example: input root 0 and output root 7 pass 7 along with every note shift.
    const float transposition = (float) (outputRootNote - inputRootNote);
    const int key = outputKey();
    // Collects each melody index matched by any voice, once, in first-match order. The melody
    // source is shifted at exactly these indices afterwards.
    std::vector<int> assigned;
    auto assign = [&assigned] (int j)
    {
        if (std::find (assigned.begin(), assigned.end(), j) == assigned.end())
            assigned.push_back (j);
    };

    const int count = voices.size();
    int used = 0;
    int target = 0;
    for (int u = 0; u < count; ++u)
    {
        // target restarts at the first position of each group of three and advances only when a
        // row has notes. Empty rows therefore close up: if u = 1 is empty, the row for u = 2 goes
        // to voice 1.
        if (u % 3 == 0)
            target = u;

        static const int parallelRows[3] = { 1, 2, 0 };
        // Outside parallel mode, positions 0, 1 and 2 read rows 2, 1 and 0. Parallel mode reads
        // rows 1, 2 and 0 by target instead. Row 3 is read later as the melody.
        const int rowIndex = harmonizationMode == parallel ? parallelRows[target % 3] : 2 - (u % 3);
        const auto& row = (*rows)[(size_t) rowIndex].notes;
        // An empty melody leaves the rows without notes: as empty as a first pitch of -1.
        if (row.empty() || row.front().pitch <= -1)
            continue;

        auto* voice = voices.getUnchecked (target);
        voice->setEnabled (true);
        const int melodyNotes = (int) row.size();
        int searchStart = 0;
        bool lastScanRanOut = false;

        // Example: melody pitch 64 against a detected 61.7 (rounded 62) gives a shift of 2.
        auto match = [&] (int k, float p, int j)
        {
            assign (j);
            voice->setNoteHarmonyShift (k, (float) (row[(size_t) j].pitch - roundedPitch (p)), transposition);
            voice->setNoteEnabled (k, true);
        };

        const int notes = voice->getNoteCount();
        for (int k = 0; k < notes; ++k)
        {
            float p = 0.0f, level = 0.0f;
            double s = 0.0, e = 0.0;
            if (! voice->getNoteInfo (k, p, level, s, e))
                continue;

            // The scan keeps going while the overlap with each melody note does not fall, and
            // picks the note just before the first fall. Example: a voice note spanning 1.0-2.0
            // against melody notes 0.0-1.2, 1.2-1.9 and 1.9-3.0 gives overlaps 0.2, 0.7 and 0.1,
            // so j = 1.
            double best = -1.0;
            int j = -1;
            int i = searchStart;
            for (; i < melodyNotes; ++i)
            {
                const auto& m = row[(size_t) i];
                const double overlap = juce::jmin (e, (double) m.end) - juce::jmax ((double) m.onset, s);
                // The break needs a positive best, so leading notes with no overlap never end the
                // scan.
                if (best > 0.0 && overlap < best)
                {
                    j = i - 1;
                    break;
                }
                best = overlap;
            }

            // Recorded only for the latest note whose info was read. A single overlapping melody
            // note never triggers the break, so it is matched here afterwards.
            lastScanRanOut = j < 0 && best > 0.0;
            if (j >= 0)
            {
                match (k, p, j);
                // The next voice note starts from the same melody note, so one melody note can
                // serve several consecutive voice notes. Voice notes left unmatched keep their
                // previous enabled state.
                searchStart = j;
            }
        }

        // The overlap still rose at the melody's end: the last notes belong together.
        if (lastScanRanOut && notes > 0 && melodyNotes > 0)
        {
            float p = 0.0f, level = 0.0f;
            double s = 0.0, e = 0.0;
            if (voice->getNoteInfo (notes - 1, p, level, s, e))
                match (notes - 1, p, melodyNotes - 1);
        }

        voice->notesChanged();
        voices.getUnchecked (u)->setOutputKeyIndex (key);
        ++target;
        ++used;
    }

    if (harmonizationMode == parallel)
        used = 3;
    // Example: two filled rows give 3.
    numVoicesUsed = used + 1;
    sendChangeMessage();

    if (auto* melody = quorvane->getMelodySource())
    {
        melody->setEnabled (true);
        melody->setOutputKeyIndex (key);
        ChordList* engineChords = nullptr;
        engine.getChords (&engineChords);
        const auto& melodyRow = (*rows)[3].notes;
        // Each matched melody note is shifted to the pitch in row 3, and the engine's chord at the
        // same index is copied into the controller's chord list. Indices past the note count or
        // the row size are skipped.
        for (const int j : assigned)
        {
            if (j >= melody->getNoteCount() || j >= (int) melodyRow.size())
                continue;
            float p = 0.0f, level = 0.0f;
            double s = 0.0, e = 0.0;
            melody->getNoteInfo (j, p, level, s, e);
            melody->setNoteHarmonyShift (j, (float) (melodyRow[(size_t) j].pitch - roundedPitch (p)), transposition);
            if (engineChords != nullptr && j < (int) engineChords->size())
                quorvane->getChords().setChordAt (j, (*engineChords)[(size_t) j], -1.0, 0);
        }
        melody->notesChanged();
    }

    // Positions past what the harmony filled fall silent in every group of three.
    if (harmonizationMode == parallel)
    {
        for (int u = 0; u < count; ++u)
            voices.getUnchecked (u)->setEnabled (parallelVoices[(size_t) (u % 3 + 1)].interval != -1);
    }
    else
    {
        // Fewer than three voices are one group.
        const int groups = count / 3;
        // Example: six voices make 2 groups, and with used = 4, per = 2, so position 2 of both
        // groups is disabled.
        const int per = groups > 0 ? used / groups : used;
        for (int u = 0; u < count; ++u)
            if (u % 3 >= per)
                voices.getUnchecked (u)->setEnabled (false);
    }
}

void CtvrJHarmonizerQuorvaneSubCtrl::applyHeldNotesAsVoices (const juce::BigInteger& held, double seconds)
{
    const juce::ScopedLock sl (lock);
    int i = 0;
    // Held notes are taken lowest first. The n-th held note goes to voice n; held notes beyond the
    // number of voices are ignored, and voices beyond the held notes are left untouched.
    for (int note = held.findNextSetBit (0); note >= 0 && i < voices.size(); note = held.findNextSetBit (note + 1), ++i)
    {
        auto* voice = voices.getUnchecked (i);
        for (int k = 0; k < voice->getNoteCount(); ++k)
        {
            float p = 0.0f, level = 0.0f;
            double s = 0.0, e = 0.0;
            // Only the first note whose span contains the given time is changed. Example: held
            // note 60 against a detected 57.8 (rounded 58) gives a shift of 2, with no
            // transposition.
            if (voice->getNoteInfo (k, p, level, s, e) && s <= seconds && seconds <= e)
            {
                voice->setNoteHarmonyShift (k, (float) (note - roundedPitch (p)), 0.0f);
                voice->setNoteEnabled (k, true);
                voice->notesChanged();
                break;
            }
        }
    }
}

// ---- the element ---------------------------------------------------------------------------

juce::XmlElement* CtvrJHarmonizerQuorvaneSubCtrl::createXml (const juce::String& tagName, int flag)
{
    // The base creates the element and adds Uuid, MasterUuid and NumVoicesUsed. The caller
    // receives and must delete it.
    auto* xml = CtvrJHarmonizerSubCtrlBase::createXml (tagName, flag);
    xml->setAttribute ("AutomaticSettingsVoicesAbove", voicesAbove);
    xml->setAttribute ("AutomaticSettingsRange", (double) range);
    xml->setAttribute ("HarmonizationMode", harmonizationMode);
    xml->setAttribute ("QuantizeInput", quantizeInput);
    xml->setAttribute ("QuantizeOutput", quantizeOutput);
    xml->setAttribute ("BlockChordSubMode", blockChordSubMode);
    xml->setAttribute ("FauxbourdonSubMode", fauxbourdonSubMode);
    xml->setAttribute ("OrganumSubMode", organumSubMode);
    xml->setAttribute ("InputRootNote", inputRootNote);
    xml->setAttribute ("OutputRootNote", outputRootNote);
    xml->setAttribute ("InputScale", inputScale);
    xml->setAttribute ("OutputScale", outputScale);
    // Names are 1-based: parallelVoices[0] is saved as "ParallelVoice1Interval".
    for (int i = 0; i < 4; ++i)
        xml->setAttribute ("ParallelVoice" + juce::String (i + 1) + "Interval", parallelVoices[(size_t) i].interval);
    for (int i = 0; i < 4; ++i)
        xml->setAttribute ("ParallelVoice" + juce::String (i + 1) + "Direction", parallelVoices[(size_t) i].direction);
    return xml;
}

int CtvrJHarmonizerQuorvaneSubCtrl::restoreFromXml (const juce::XmlElement* element, int flag)
{
    // A null element returns 0 before anything is read, including by the base class.
    if (element == nullptr)
        return 0;

    // Each current value is the default, so a missing attribute leaves its field unchanged.
    auto readInt = [element] (const char* name, int& field) { field = element->getIntAttribute (name, field); };
    // A stored root or scale that fails its check is dropped and the old value kept.
    auto readChecked = [element] (const char* name, int& field, bool (*valid) (int) noexcept)
    {
        const int value = element->getIntAttribute (name, field);
        if (valid (value))
            field = value;
    };

    readInt ("AutomaticSettingsVoicesAbove", voicesAbove);
    range = (float) element->getDoubleAttribute ("AutomaticSettingsRange", range);
    readInt ("HarmonizationMode", harmonizationMode);
    readInt ("QuantizeInput", quantizeInput);
    readInt ("QuantizeOutput", quantizeOutput);
    readChecked ("InputRootNote", inputRootNote, isValidRoot);
    readChecked ("OutputRootNote", outputRootNote, isValidRoot);
    readChecked ("InputScale", inputScale, isValidScale);
    // Restoring does not set scaleChanged, so the next harmonize keeps the first chord's root.
    readChecked ("OutputScale", outputScale, isValidScale);
    readInt ("BlockChordSubMode", blockChordSubMode);
    readInt ("FauxbourdonSubMode", fauxbourdonSubMode);
    readInt ("OrganumSubMode", organumSubMode);
    for (int i = 0; i < 4; ++i)
        parallelVoices[(size_t) i].interval = element->getIntAttribute ("ParallelVoice" + juce::String (i + 1) + "Interval",
                                                                         parallelVoices[(size_t) i].interval);
    for (int i = 0; i < 4; ++i)
        parallelVoices[(size_t) i].direction = element->getIntAttribute ("ParallelVoice" + juce::String (i + 1) + "Direction",
                                                                          parallelVoices[(size_t) i].direction);

    // Returns the base's result, which is 1 for any non-null element.
    return CtvrJHarmonizerSubCtrlBase::restoreFromXml (element, flag);
}
