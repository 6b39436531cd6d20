/*
 * Builds and tears down the voice, converts its pitch settings into the ratios and semitone
 * offsets the notes read, and saves and restores the voice element. Copies go through that
 * element: createXml or createCopyOfNotes writes it, makeCopyOver makes a restoring voice over a
 * cloned provider, and restoreCopy applies the element but keeps the copy's own RandomOffset.
 * restoreFromXml rebuilds the note list when the stored count differs from the current one, then
 * fills each note from its "Pitch_" child. The base class restores last, under the same lock.
 */
#include "engine/CtvrJPositionablePSOLASource.h"

// The voice's other rooms: CtvrJPositionablePSOLASourceAnalysis.cpp (binding to its analysis),
// CtvrJPositionablePSOLASourceNotes.cpp (the note list, its edits and time queries) and
// CtvrJPositionablePSOLASourceRendering.cpp (ring, grains, play position and MIDI).

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJIndexedChildren.h"
#include "engine/CtvrJMelodyAnalysisSource.h"
#include "engine/SharedBufferingAudioReader.h"

#include <cmath>

CtvrJPositionablePSOLASource::CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* readerProvider,
                                                            bool ownsReaderProvider, bool restoring, bool checkCacheAge,
                                                            std::unique_ptr<CtvrJAnalysisRunner> importRunner)
    : CtvrJMovableStretchableAudioFormatReaderSource (readerProvider, ownsReaderProvider)
{
    // nextDouble draws from [0, 1), so each new voice starts with its own timing variation until
    // an element overrides it.
    randomOffset = juce::Random::getSystemRandom().nextDouble();

    if (reader != nullptr)
        ring = makeRing (reader);

    // Runs after the ring exists; an analysis read from the cache completes the binding inside
    // this call.
    bindAnalysis (restoring, checkCacheAge, std::move (importRunner));
}

CtvrJPositionablePSOLASource::CtvrJPositionablePSOLASource (CtvrJAudioFormatReaderProviderBase* readerProvider,
                                                            bool ownsReaderProvider)
    : CtvrJMovableStretchableAudioFormatReaderSource (readerProvider, ownsReaderProvider)
{
    randomOffset = juce::Random::getSystemRandom().nextDouble();

    if (reader != nullptr)
    {
        // No analysis is bound here, so completeBinding never runs and the window has to be built
        // directly.
        buildFadeTable();
        ring = makeRing (reader);
    }
}

// Teardown order follows ownership: notes are built over the analyzer's pitch marks,
// analyzerSource wraps the analyzer by reference, and the analyzer was handed audioFile. Each one
// therefore goes before the thing it uses.
CtvrJPositionablePSOLASource::~CtvrJPositionablePSOLASource()
{
    // A pending import still runs steps on this voice: stop it before anything goes.
    if (runner != nullptr)
        runner->cancelAndWait();
    runner.reset();

    clearNotes();
    ring.reset();
    analyzerSource.reset();
    analyzer.reset();
    audioFile.reset();
}

// ---- settings ------------------------------------------------------------------------------

void CtvrJPositionablePSOLASource::setGlobalFormantShift (float semitones) noexcept
{
    // Semitones become a frequency ratio: +12 gives 2.0 and -12 gives 0.5.
    globalFormantShift = std::pow (2.0f, semitones / 12.0f);
}

void CtvrJPositionablePSOLASource::setPitchBend (float semitones) noexcept
{
    // Stored inverted: a bend of +12 semitones gives 0.5 and -12 gives 2.0.
    pitchBendFactor = 1.0f / std::pow (2.0f, semitones / 12.0f);
}

void CtvrJPositionablePSOLASource::setTargetTuningFreq (float hz)
{
    targetTuningFreq = hz;
    updateTuningOffsets();
}

void CtvrJPositionablePSOLASource::setOriginalTuningFreq (float hz)
{
    originalTuningFreq = hz;
    updateTuningOffsets();
}

void CtvrJPositionablePSOLASource::setTuningCompensation (bool enabled)
{
    enableTuningPrefCompensation = enabled ? 1 : 0;
    updateTuningOffsets();
}

void CtvrJPositionablePSOLASource::updateTuningOffsets()
{
    if (enableTuningPrefCompensation != 0)
    {
        const float original = originalTuningFreq;
        // With original 432 Hz and target 440 Hz, both offsets are 12·log2(440/432) ≈ 0.318
        // semitones. With original 440 and target 442, display is 0 and tuning is ≈ 0.0785.
        fDisplayPitchOffset = 12.0f * std::log2 (440.0f / original);
        fTuningPitchOffset = 12.0f * std::log2 (targetTuningFreq / original);
    }
    else
    {
        fDisplayPitchOffset = 0.0f;
        fTuningPitchOffset = 0.0f;
    }
}

// ---- copies and the voice element ---------------------------------------------------------

CtvrJPositionablePSOLASource* CtvrJPositionablePSOLASource::makeCopyOver (CtvrJAudioFormatReaderProviderBase* clone)
{
    // The copy owns the clone, restores synchronously, and skips the cache-age check.
    return new CtvrJPositionablePSOLASource (clone, true, true, false);
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionablePSOLASource::restoreCopy (CtvrJPositionablePSOLASource* copy,
                                                                                             const juce::XmlElement& xml)
{
    if (copy == nullptr)
        return nullptr;

    // The copy varies its timing differently from the original.
    const double ownRandomOffset = copy->getRandomOffset();
    // Reading the element overwrites RandomOffset, which is why the copy's own value is saved
    // before and put back after.
    copy->restoreFromXml (&xml, 1);
    copy->setRandomOffset (ownRandomOffset);
    return copy;
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionablePSOLASource::createCopy()
{
    auto* clone = provider != nullptr ? provider->clone() : nullptr;
    if (clone == nullptr)
        return nullptr;

    // The element carries every note, so the copy gets the whole note list.
    std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 1));
    return restoreCopy (makeCopyOver (clone), *xml);
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJPositionablePSOLASource::createCopyOfNotes (const juce::Array<int>& indices)
{
    auto* clone = provider != nullptr ? provider->clone() : nullptr;
    if (clone == nullptr)
        return nullptr;

    // Written without notes; only the chosen notes are appended below.
    std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 0));
    juce::Array<int> sorted (indices);
    // Ascending indices keep the copied notes in the source's start order. A repeated index is
    // copied again.
    sorted.sort();

    // k counts only the accepted notes, so the children are numbered 0, 1, 2… with no gaps.
    // Indices {4, 9, 2} on a 5-note voice give Pitch_0 for note 2 and Pitch_1 for note 4.
    int k = 0;
    {
        const juce::ScopedLock sl (lock);
        for (const int index : sorted)
            if (index >= 0 && index < notes.size())
                xml->addChildElement (notes.getUnchecked (index)->createXml ("Pitch_" + juce::String (k++), 1));
    }
    xml->setAttribute ("NumOfPitches", k);

    return restoreCopy (makeCopyOver (clone), *xml);
}

CtvrJPitchControllerObject* CtvrJPositionablePSOLASource::addNoteFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    auto* note = makeEmptyNote();
    note->restoreFromXml (element, 1);
    // Removing first means the voice listens exactly once, whatever makeEmptyNote already
    // registered.
    note->removeListener (this);
    note->addListener (this);

    const juce::ScopedLock sl (lock);
    const double start = note->getStartTime();
    int index = 0;
    // The new note lands after every note starting at or before it. With starts 0, 1, 2 and a new
    // start of 1, the index is 2.
    while (index < notes.size() && notes.getUnchecked (index)->getStartTime() <= start)
        ++index;

    notes.insert (index, note);
    numOfPitches = notes.size();
    relinkNeighbours();
    return note;
}

juce::XmlElement* CtvrJPositionablePSOLASource::createXml (const juce::String& tagName, int withNotes)
{
    auto* xml = CtvrJMovableStretchableAudioFormatReaderSource::createXml (tagName, withNotes);
    xml->setAttribute ("GlobalDrift", (double) globalDrift);
    xml->setAttribute ("GlobalTune", (double) globalTune);
    xml->setAttribute ("RandomOffset", (double) randomOffset);
    xml->setAttribute ("GlobalTimeVariation", (double) globalTimeVariation);
    xml->setAttribute ("GlobalTimeQuantize", (double) globalTimeQuantize);
    xml->setAttribute ("GlobalTimeQuantizeUnit", (double) globalTimeQuantizeUnit);
    xml->setAttribute ("GlobalFormantShift", (double) globalFormantShift);
    xml->setAttribute ("GlobalTransitionFactor", (double) globalTransitionFactor);
    xml->setAttribute ("AllowResizingOfObject", allowResizingOfObject != 0 ? 1 : 0);
    xml->setAttribute ("SendMIDI", sendMidi != 0 ? 1 : 0);
    xml->setAttribute ("KeyIdx", (int) keyIdx);
    xml->setAttribute ("OriginalTuningFreq", (double) originalTuningFreq);
    xml->setAttribute ("TargetTuningFreq", (double) targetTuningFreq);
    xml->setAttribute ("EnableTuningPrefCompensation", enableTuningPrefCompensation != 0 ? 1 : 0);

    if (withNotes != 0)
    {
        const juce::ScopedLock sl (lock);
        // Refreshed under the lock so the attribute matches the number of children written.
        numOfPitches = notes.size();
        xml->setAttribute ("NumOfPitches", numOfPitches);
        for (int i = 0; i < notes.size(); ++i)
            xml->addChildElement (notes.getUnchecked (i)->createXml ("Pitch_" + juce::String (i), 1));
    }

    return xml;
}

int CtvrJPositionablePSOLASource::restoreFromXml (const juce::XmlElement* element, int withNotes)
{
    if (element == nullptr)
        return 0;

    // Held for the whole restore, including the base class, so rendering never sees a
    // half-restored voice.
    const juce::ScopedLock sl (lock);

    // A number that is not finite (the framework reads "nan" and "inf") takes the default: it
    // would reach the synthesis and the note positions, and could not be saved back as read.
    auto readFloat = [element] (const char* name, auto& field, double fallback) {
        // A missing attribute also takes the fallback. For most fields that fallback is the
        // current value; drift and tune fall back to 1 and 0.
        const auto value = (float) element->getDoubleAttribute (name, fallback);
        field = std::isfinite (value) ? value : (float) fallback;
    };
    auto readFlag = [element] (const char* name, std::atomic<int>& field)
    { field = element->getIntAttribute (name, field) != 0 ? 1 : 0; };

    readFloat ("GlobalDrift", globalDrift, 1.0);
    readFloat ("GlobalTune", globalTune, 0.0);
    // Not the voice's own random draw: the same document must restore to the same notes.
    const double offset = readExactDouble (*element, "RandomOffset", randomOffset);
    randomOffset = std::isfinite (offset) ? offset : 0.0;
    readFloat ("GlobalTimeVariation", globalTimeVariation, globalTimeVariation);
    readFloat ("GlobalTimeQuantize", globalTimeQuantize, globalTimeQuantize);
    readFloat ("GlobalTimeQuantizeUnit", globalTimeQuantizeUnit, globalTimeQuantizeUnit);
    readFloat ("GlobalFormantShift", globalFormantShift, globalFormantShift);
    readFloat ("GlobalTransitionFactor", globalTransitionFactor, globalTransitionFactor);
    allowResizingOfObject = element->getIntAttribute ("AllowResizingOfObject", allowResizingOfObject) != 0 ? 1 : 0;
    readFlag ("SendMIDI", sendMidi);
    keyIdx = element->getIntAttribute ("KeyIdx", keyIdx);
    // Read as they stand: the display and tuning offsets derived from them stay as they are.
    readFloat ("OriginalTuningFreq", originalTuningFreq, originalTuningFreq);
    readFloat ("TargetTuningFreq", targetTuningFreq, targetTuningFreq);
    readFlag ("EnableTuningPrefCompensation", enableTuningPrefCompensation);

    if (withNotes != 0)
    {
        // A negative stored count is read as 0.
        const int stored = juce::jmax (0, element->getIntAttribute ("NumOfPitches", 0));
        const auto children = indexedChildren (*element, "Pitch_", stored);
        const int count = (int) children.size();
        // No stored notes: they come from the analysis, whether it ran now or came from the
        // cache (which builds none by itself while restoring).
        const bool fromAnalysis = count == 0 && analyzer != nullptr && analyzer->isDone();

        // With 3 children and 5 existing notes, the list is cleared and 3 empty notes are made to
        // be filled. With no children and a finished analysis, the notes are rebuilt from it.
        if (count != notes.size() || fromAnalysis)
        {
            // Notes rebuilt from the analysis must not overwrite what the element just set.
            const int key = keyIdx;
            const float original = originalTuningFreq, target = targetTuningFreq;
            const float display = fDisplayPitchOffset, tuning = fTuningPitchOffset;
            clearNotes();
            // The analysis path also sets the key and tuning frequencies, which is why they are
            // saved above and written back below.
            createNotesFromAnalysis (count);
            keyIdx = key;
            originalTuningFreq = original;
            targetTuningFreq = target;
            fDisplayPitchOffset = display;
            fTuningPitchOffset = tuning;
        }

        // Only as many notes as both sides have are filled. A missing child leaves its note as
        // constructed.
        for (int i = 0; i < juce::jmin (count, notes.size()); ++i)
            if (children[(size_t) i] != nullptr)
                notes.getUnchecked (i)->restoreFromXml (children[(size_t) i], 1);

        relinkNeighbours();
        numOfPitches = notes.size();
        // Resets the renderer's note, since indices may now name different notes.
        currentNote = -1;
    }

    return CtvrJMovableStretchableAudioFormatReaderSource::restoreFromXml (element, withNotes);
}
