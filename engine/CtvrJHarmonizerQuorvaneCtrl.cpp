/*
 * Implements the chord-based main controller around a harmony rules engine that the constructor
 * creates and the destructor destroys. The melody voice's harmony broadcaster drives it. Each
 * change copies the melody notes into the engine's note list through updateMelody, which sends
 * them to the engine. updateMelody then either merges the engine's chords into the chord container
 * or moves the stored chords to the new onsets. Settings go to the engine or the melody voice,
 * then to every sub-controller under the controller lock. Held MIDI notes are identified as a
 * chord by the engine and stored for the melody note under the play time.
 */
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"

#include "engine/CtvrJExactDouble.h"
#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJIndexedChildren.h"

#include <cmath>
#include <new>

// Throws std::bad_alloc when create returns non-zero or leaves the engine null.
CtvrJHarmonizerQuorvaneCtrl::CtvrJHarmonizerQuorvaneCtrl()
{
    // Every operation below takes the engine as existing.
    if (CQuorvaneV2If::create (engine) != 0 || engine == nullptr)
        throw std::bad_alloc();
}

CtvrJHarmonizerQuorvaneCtrl::~CtvrJHarmonizerQuorvaneCtrl()
{
    // The engine is destroyed only here. The controller is non-copyable, so one object owns it.
    CQuorvaneV2If::destroy (engine);
}

void CtvrJHarmonizerQuorvaneCtrl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the melody's harmony broadcaster is handled here; every source still reaches the base
    // afterwards.
    if (melodySource != nullptr && source == &melodySource->getHarmonyChangeBroadcaster())
    {
        // A changed note count rebuilds the melody with chords forced, then re-harmonizes every
        // sub-controller.
        if (chords.getNumChords() != melodySource->getNoteCount())
        {
            updateMelody (1, 0);
            harmonizeAllSubControllers();
        }
        else if (melodySource->getPlaybackOffset() == cachedOffset && melodySource->getStartTime() == cachedStartTime
                 && melodySource->getEndTime() != cachedEndTime)
        {
            // When only the end moved from the cached values, the melody is refreshed with chords
            // forced, but the regions are not re-harmonized.
            updateMelody (1, 0);
        }
        else
        {
            // Notes that moved (the timing variation moves every onset) take their chords along,
            // as a restore would place them from the notes.
            updateMelody (0, 0);
        }
    }

    // The base runs last, so it sees the melody and chords already updated.
    CtvrJHarmonizerMainControllerBase::changeListenerCallback (source);
}

void CtvrJHarmonizerQuorvaneCtrl::setMelodySource (CtvrJHarmonizerBaseObj* voice, bool update)
{
    // False is passed to the base, so any update runs below, after the engine has the voice's key.
    CtvrJHarmonizerMainControllerBase::setMelodySource (voice, false);
    if (voice == nullptr)
        return;

    // An analysis that found no key leaves -1: read as C major.
    int key = voice->getKeyIndex();
    // Indices 12-23 take scale 5 and 0-11 take scale 0. Index 14 gives root 2 with scale 5; index
    // 3 gives root 3 with scale 0.
    if (key < 0 || key > 23)
        key = 0;
    const int scale = key >= 12 ? 5 : 0;
    engine->setRootNote (key % 12);
    engine->setInputScale (scale);
    engine->setOutputScale (scale);
    // Quantizes both input and output and selects three-voice mode.
    engine->setQuantizeInput (1);
    engine->setQuantizeOutput (1);
    engine->setHarmonizationMode (kModeThreeVoiced);

    if (update)
        updateMelody (1, 0);
}

void CtvrJHarmonizerQuorvaneCtrl::setFloatSetting (int kind, float value)
{
    // Only kinds 2-4 are float settings; any other kind is ignored.
    if (kind < 2 || kind > 4)
        return;

    if (melodySource != nullptr)
    {
        // Kind 2 sets the original tuning, 3 the target tuning and 4 the tempo on the melody
        // voice. Sub-controllers get the value even without a melody.
        if (kind == 2)
            melodySource->setOriginalTuningFreq (value);
        else if (kind == 3)
            melodySource->setTargetTuningFreq (value);
        else
            melodySource->setOwnTempo (value);
    }

    // The sub-controller list is walked under the controller lock.
    const juce::ScopedLock sl (lock);
    for (auto* sub : subControllers)
        sub->setFloat (kind, value);
}

void CtvrJHarmonizerQuorvaneCtrl::setIntSetting (int kind, int value)
{
    // An invalid root or scale returns before anything changes. Other kinds skip the engine but
    // are still refreshed and passed on.
    if (kind == 0)
    {
        if (! CtvrJHarmonizerQuorvaneSubCtrl::isValidRoot (value))
            return;
        engine->setRootNote (value);
    }
    else if (kind == 1)
    {
        if (! CtvrJHarmonizerQuorvaneSubCtrl::isValidScale (value))
            return;
        engine->setInputScale (value);
        engine->setOutputScale (value);
    }

    // Forces chords and a reset, so the chord list is merged afresh from the engine even when the
    // notes are unchanged.
    updateMelody (1, 1);
    if (melodySource != nullptr)
        melodySource->notesChanged();

    const juce::ScopedLock sl (lock);
    for (auto* sub : subControllers)
        sub->setInt (kind, value);
}

int CtvrJHarmonizerQuorvaneCtrl::getIntSetting (int kind)
{
    switch (kind)
    {
        case 0: return engine->getRootNote();
        case 1: return engine->getInputScale();
        // Kind 5 is the root minus the scale's root offset, wrapped to 0-11. Root 2 with an offset
        // of 5 gives (2 - 5 + 12) % 12 = 9.
        case 5: return (engine->getRootNote() - CtvrJHarmonizerQuorvaneSubCtrl::rootOffsetOfScale (engine->getInputScale()) + 12) % 12;
        default: return 0;
    }
}

float CtvrJHarmonizerQuorvaneCtrl::getFloatSetting (int kind)
{
    // Without a melody, every float setting reads 0.
    if (melodySource == nullptr)
        return 0.0f;
    switch (kind)
    {
        case 2: return melodySource->getOriginalTuningFreq();
        case 3: return melodySource->getTargetTuningFreq();
        case 4: return melodySource->getOwnTempo();
        default: return 0.0f;
    }
}

namespace
{
// Two chords are equal only if root, triad type, four-voice type, inversion and text all match.
bool sameChord (const ChordDescriptor& a, const ChordDescriptor& b)
{
    return a.Root == b.Root && a.TriadType == b.TriadType && a.FourVoicedType == b.FourVoicedType && a.Inversion == b.Inversion
           && a.ChordString == b.ChordString;
}
} // namespace

void CtvrJHarmonizerQuorvaneCtrl::applyHeldNotesAsChord (const juce::BigInteger& held, double seconds)
{
    auto* sub = getSubControllerAtTime (seconds);
    // If the region's setting 9 is at or above midiInput, or fewer than three notes are held, the
    // last chord's root becomes -1 and nothing is stored.
    if ((sub != nullptr && sub->getInt (9) >= CtvrJHarmonizerQuorvaneSubCtrl::midiInput) || held.countNumberOfSetBits() < 3)
    {
        lastChord.Root = -1;
        return;
    }

    // With no chord slot at this time, nothing is stored and lastChord keeps its previous value.
    const int a = chords.chordIndexAt (seconds);
    if (a < 0)
        return;

    std::array<std::int32_t, 4> notes { { -1, -1, -1, -1 } };
    int found = 0;
    // The four lowest held notes fill the engine's slots in ascending order; unused slots stay -1.
    for (int bit = held.findNextSetBit (0); bit >= 0 && found < 4; bit = held.findNextSetBit (bit + 1))
        notes[(size_t) found++] = bit;

    lastChord = engine->identifyChord (notes);
    // With no triad recognised, lastChord keeps the engine's result but nothing is stored.
    if (lastChord.TriadType == kNoTriad)
        return;

    // A chord equal to the stored one is not written again, so no notification is sent.
    if (sameChord (lastChord, chords.getChord (a)))
        return;

    // A chord list read from a project can be longer than the melody.
    if (melodySource == nullptr || a >= melodySource->getNoteCount())
        return;

    // Heard in the output key, stored in the melody's.
    const int k = (int) melodySource->getNoteRootOffset (a);
    // Subtracts the note's root offset and wraps: heard root 2 with offset 5 gives (2 - 5) % 12 =
    // -3, then +12 and % 12 gives 9.
    lastChord.Root = ((lastChord.Root - k) % 12 + 12) % 12;
    chords.setChordAt (a, lastChord, -1.0, 1);
    // The melody voice's listeners are told of the new chord.
    melodySource->notesChanged();
}

void CtvrJHarmonizerQuorvaneCtrl::updateMelody (int forceChords, int forceReset)
{
    if (melodySource == nullptr)
        return;

    const int n = melodySource->getNoteCount();
    bool changed = false;
    // When the counts differ, the engine's note list is rebuilt to the voice's count with every
    // pitch 0, which forces a send.
    if (n != melody.count())
    {
        HarmonyNote zero;
        zero.pitch = 0;
        melody.notes.assign ((size_t) n, zero);
        changed = true;
    }

    std::vector<double> onsets;
    onsets.reserve ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        float p = 0.0f, level = 0.0f;
        double s = 0.0, e = 0.0;
        melodySource->getNoteInfo (i, p, level, s, e);
        onsets.push_back (s);
        // Pitch is rounded to the nearest semitone: 61.6 gives 62.
        const int pitch = (int) std::lround (p);
        auto& entry = melody.notes[(size_t) i];
        // An entry whose rounded pitch and float onset and end are unchanged is left as is. When
        // no entry changes and nothing is forced, nothing goes to the engine.
        if (entry.pitch != pitch || entry.onset != (float) s || entry.end != (float) e)
        {
            entry = HarmonyNote { pitch, (float) s, (float) e, level, 0, 0 };
            changed = true;
        }
    }

    // Chords that no longer pair with the notes (a document's chords for notes analysed anew) are
    // merged even when the notes stand: a melody change re-harmonizes while the counts differ,
    // and the harmonization's own notice of the melody would otherwise come back for ever.
    const bool chordsUnpaired = forceChords != 0 && chords.getNumChords() != n;
    // With no note change, chords paired and no reset, the engine and chords are left alone.
    if (! changed && ! chordsUnpaired && forceReset == 0)
        return;

    engine->setMelody (melody, 1);

    // When forced, the engine's chords are merged with the note onsets, using an empty list if the
    // engine gives none; the reset flag is passed on.
    if (forceChords != 0 || forceReset != 0)
    {
        ChordList* engineChords = nullptr;
        engine->getChords (&engineChords);
        chords.merge (engineChords != nullptr ? *engineChords : ChordList(), onsets, forceReset != 0);
    }
    else
    {
        // Otherwise the stored chords only follow their notes' new onsets, up to the shorter of
        // the two counts.
        for (int i = 0; i < juce::jmin (chords.getNumChords(), n); ++i)
            chords.setOnsetTime (i, onsets[(size_t) i]);
    }
}

bool CtvrJHarmonizerQuorvaneCtrl::chordsPairWithMelody() const
{
    // A melody without notes yet keeps the document's chords until its notes come.
    const int n = melodySource != nullptr ? melodySource->getNoteCount() : 0;
    // Otherwise there must be exactly one chord per note.
    return n == 0 || chords.getNumChords() == n;
}

void CtvrJHarmonizerQuorvaneCtrl::pushChordsToEngine() { chords.copyToEngine (*engine); }

void CtvrJHarmonizerQuorvaneCtrl::refreshHarmonization()
{
    // Forces chords, tells the melody's listeners, then re-harmonizes every region.
    updateMelody (1, 0);
    if (melodySource != nullptr)
        melodySource->notesChanged();
    harmonizeAllSubControllers();
}

void CtvrJHarmonizerQuorvaneCtrl::resetOutputScaleToInput()
{
    // Re-applies the current scale to both input and output, along with the current root, and
    // turns output quantizing off.
    const int scale = engine->getInputScale();
    const int root = engine->getRootNote();
    engine->setInputScale (scale);
    engine->setOutputScale (scale);
    engine->setRootNote (root);
    engine->setQuantizeInput (1);
    engine->setQuantizeOutput (0);
}

juce::XmlElement* CtvrJHarmonizerQuorvaneCtrl::createXml (const juce::String& tagName, int flag)
{
    auto* xml = CtvrJHarmonizerMainControllerBase::createXml (tagName, flag);
    // The count and key are always written; chord children are written only with flag.
    xml->setAttribute ("NumOfChords", chords.getNumChords());
    xml->setAttribute ("InputRoot", engine->getRootNote());
    xml->setAttribute ("InputScale", engine->getInputScale());

    if (flag != 0)
    {
        for (int i = 0; i < chords.getNumChords(); ++i)
        {
            const auto chord = chords.getChord (i);
            auto* child = xml->createNewChildElement ("Chord_" + juce::String (i));
            child->setAttribute ("Root", chord.Root);
            child->setAttribute ("Inversion", chord.Inversion);
            child->setAttribute ("TriadType", chord.TriadType);
            child->setAttribute ("FourVoicedType", chord.FourVoicedType);
            child->setAttribute ("ChordString", juce::String (chord.ChordString));
            // Negative onsets are saved as 0.
            child->setAttribute ("OnsetTime", juce::jmax (0.0, chords.getOnsetTime (i)));
        }
    }
    return xml;
}

int CtvrJHarmonizerQuorvaneCtrl::restoreFromXml (const juce::XmlElement* element, int flag)
{
    if (element == nullptr)
        return 0;

    CtvrJHarmonizerMainControllerBase::restoreFromXml (element, flag);
    // NumOfChords bounds the Chord_ children looked up below.
    const int count = element->getIntAttribute ("NumOfChords", 0);

    // A missing or invalid root or scale keeps the engine's current value.
    const int root = element->getIntAttribute ("InputRoot", engine->getRootNote());
    if (CtvrJHarmonizerQuorvaneSubCtrl::isValidRoot (root))
        engine->setRootNote (root);
    const int inputScale = element->getIntAttribute ("InputScale", engine->getInputScale());
    if (CtvrJHarmonizerQuorvaneSubCtrl::isValidScale (inputScale))
        engine->setInputScale (inputScale);
    // The output scale is read from the same InputScale attribute, so input and output end up
    // equal.
    const int outputScale = element->getIntAttribute ("InputScale", engine->getOutputScale());
    if (CtvrJHarmonizerQuorvaneSubCtrl::isValidScale (outputScale))
        engine->setOutputScale (outputScale);

    // Without flag, only the key and scale are restored and the chords stay as they are.
    if (flag == 0)
        return 1;

    const auto children = indexedChildren (*element, "Chord_", count);
    // The engine is sized to the children found. A null entry is skipped, and its slot is not
    // written.
    engine->setNumChords ((int) children.size());
    for (int i = 0; i < (int) children.size(); ++i)
    {
        const auto* child = children[(size_t) i];
        if (child == nullptr)
            continue;

        ChordDescriptor chord;
        chord.Root = child->getIntAttribute ("Root", 0);
        chord.TriadType = child->getIntAttribute ("TriadType", 0);
        // Missing attributes default to root 0, triad type 0, four-voice type 9 and inversion 0.
        chord.FourVoicedType = child->getIntAttribute ("FourVoicedType", 9);
        chord.Inversion = child->getIntAttribute ("Inversion", 0);
        chord.ChordString = child->getStringAttribute ("ChordString", {}).toStdString();
        // A missing or negative onset reads as the 0.0 the writer gives a chord without one, so
        // the chord keeps its own onset slot and a stored file saves back as it was read.
        chords.setChordAt (i, chord, juce::jmax (0.0, readExactDouble (*child, "OnsetTime", 0.0)), 0);
        // Each chord goes to both the container and the engine, so the two start out equal.
        engine->setChord (i, chord);
    }
    return 1;
}
