/*
 * Joins a per-style engine and a chord-rule pipeline behind one interface. The key setters forward
 * to both, and the mode decides how harmonize works: mode kModeChordRules runs the pipeline, and
 * every other mode voices note by note with the per-style engine. setMelody copies the melody,
 * rebuilds its analysis, refills the chord list when needed and prepares four voice rows that
 * mirror the melody's notes with empty pitches. harmonize writes pitches into those rows and
 * updates the chord list.
 */
#include "dsp/harmony/QuorvaneV2.h"

#include "dsp/harmony/ChordConversion.h"
#include "dsp/harmony/ChordRulePipeline.h"
#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/Quorvane.h"

#include <algorithm>
#include <new>

namespace QuorvaneV2
{

using QuorvaneClassic::ClassicChord;
using QuorvaneClassic::ClassicVoicing;
using QuorvaneClassic::CQuorvane;

CQuorvaneV2::CQuorvaneV2()
{
    // The per-style engine is owned through this pointer and released in the destructor. Failing
    // to create it makes this constructor throw.
    if (CQuorvane::create (classic) != kResultOk)
        throw std::bad_alloc();
    // The pipeline must exist before setModeParameters, which calls it in chord-rules mode.
    pipeline = std::make_unique<CChordRulePipeline>();

    // The built-in settings; the mode is 7, so they take effect at once.
    setModeParameters (ModeParameters {});
    prepareVoices();
}

CQuorvaneV2::~CQuorvaneV2()
{
    CQuorvane::destroy (classic);
}

int CQuorvaneV2::setRootNote (int root)
{
    inputRoot = outputRoot = root;
    pipeline->setRootNote (root);
    classic->setRootNote (root);
    return kResultOk;
}

int CQuorvaneV2::setInputScale (int scale)
{
    if (! isValidScale (scale))
        return kResultInvalidArgument;
    inputScale = scale;
    // The pipeline receives the root and the output scale only; the input scale goes to the
    // per-style engine alone.
    classic->setInputScale (scale);
    return kResultOk;
}

int CQuorvaneV2::setOutputScale (int scale)
{
    if (! isValidScale (scale))
        return kResultInvalidArgument;
    outputScale = scale;
    pipeline->setOutputScale (scale);
    classic->setOutputScale (scale);
    return kResultOk;
}

int CQuorvaneV2::setQuantizeInput (int flag)
{
    quantizeInput = flag;
    classic->setQuantizeInput (flag);
    return kResultOk;
}

int CQuorvaneV2::setQuantizeOutput (int flag)
{
    quantizeOutput = flag;
    classic->setQuantizeOutput (flag);
    return kResultOk;
}

int CQuorvaneV2::setHarmonizationMode (int newMode)
{
    // Any value is accepted. An unknown mode makes harmonizePerStyle return success without
    // writing anything.
    mode = newMode;
    return kResultOk;
}

int CQuorvaneV2::setModeParameters (const ModeParameters& parameters)
{
    const bool chordRules = mode == kModeChordRules;
    // melodyRow is checked only in chord-rules mode. In other modes the parameters are stored as
    // given and read when harmonize runs.
    if (chordRules && (parameters.melodyRow < 0 || parameters.melodyRow > 3))
        return kResultInvalidArgument;

    modeParameters = parameters;
    // Only mode 7 applies its settings here; the mode must be set first.
    if (chordRules)
    {
        melodyRow = parameters.melodyRow;
        // Example: melody row 0 gives three voices above the melody, and row 3 gives none. The
        // return code of setVoicesAbove is not checked here.
        classic->setVoicesAbove (3 - melodyRow);
        pipeline->setMelodyRow (melodyRow, parameters.ruleOption);
    }
    return kResultOk;
}

int CQuorvaneV2::getRootNote() const { return mode == kModeChordRules ? outputRoot : classic->getRootNote(); }
int CQuorvaneV2::getInputScale() const { return mode == kModeChordRules ? inputScale : classic->getInputScale(); }
int CQuorvaneV2::getOutputScale() const { return mode == kModeChordRules ? outputScale : classic->getOutputScale(); }
int CQuorvaneV2::getQuantizeInput() const { return mode == kModeChordRules ? quantizeInput : classic->getQuantizeInput(); }
int CQuorvaneV2::getQuantizeOutput() const { return mode == kModeChordRules ? quantizeOutput : classic->getQuantizeOutput(); }

int CQuorvaneV2::setNumChords (int count)
{
    if (count < 0)
        return kResultInvalidArgument;
    try
    {
        // Every entry is reset to the default descriptor, including entries that already existed.
        chords.assign (static_cast<size_t> (count), ChordDescriptor {});
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    return kResultOk;
}

int CQuorvaneV2::setChord (int index, const ChordDescriptor& chord)
{
    if (index < 0 || index >= getNumChords())
        return kResultInvalidArgument;
    chords[static_cast<size_t> (index)] = chord;
    return kResultOk;
}

int CQuorvaneV2::getModeParameters (ModeParameters* parameters) const
{
    if (parameters == nullptr)
        return kResultInvalidArgument;
    *parameters = modeParameters;
    return kResultOk;
}

int CQuorvaneV2::prepareVoices()
{
    const size_t n = melody.notes.size();
    bool resized = false;
    for (HarmonyNoteList& row : voiceRows)
    {
        // A row is reallocated only when its length changes. Each note then copies the melody's
        // note with pitch -1, so the rows carry the melody's timing and tags but hold no pitch
        // until harmonizing.
        if (row.notes.size() != n)
        {
            row.notes.assign (n, HarmonyNote {});
            resized = true;
        }
        row.further = melody.further;
        for (size_t j = 0; j < n; ++j)
        {
            row.notes[j] = melody.notes[j];
            row.notes[j].pitch = -1;
        }
    }
    // The per-style memory of the previous voicing is cleared only outside chord-rules mode.
    if (mode != kModeChordRules)
        classic->reset();
    if (resized || chosen.size() != n)
        chosen.assign (n, VoicingCandidate {});
    return kResultOk;
}

int CQuorvaneV2::setMelody (const HarmonyNoteList& list, int forceChords)
{
    try
    {
        // The analysis is rebuilt first and updates all at once. Allocations after it can still
        // fail, leaving the new analysis alongside the older melody copy.
        analysis.rebuild (list);
        melody.notes = list.notes;
        melody.further = list.further;

        const int n = list.count();
        // The chord list is refilled with the engine's own suggestions only when its length no
        // longer matches the melody or forceChords is set; otherwise the user's chords stay.
        if (n != getNumChords() || forceChords != 0)
        {
            chords.assign (static_cast<size_t> (n), ChordDescriptor {});
            if (n > 0)
            {
                std::vector<ClassicChord> suggestions (static_cast<size_t> (n));
                classic->chooseChords (analysis.pitch.data(), suggestions.data(), n);
                for (int i = 0; i < n; ++i)
                    applyClassicChord (chords[static_cast<size_t> (i)], suggestions[static_cast<size_t> (i)]);
            }
        }
        prepareVoices();
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    return kResultOk;
}

int CQuorvaneV2::getVoices (const VoiceRows** rows) const
{
    if (rows == nullptr)
        return kResultInvalidArgument;
    *rows = &voiceRows;
    return kResultOk;
}

int CQuorvaneV2::getChords (ChordList** chordList)
{
    if (chordList == nullptr)
        return kResultInvalidArgument;
    *chordList = &chords;
    return kResultOk;
}

int CQuorvaneV2::setRulesText (const std::string& text)
{
    pipeline->setRulesText (text);
    return kResultOk;
}

int CQuorvaneV2::harmonize()
{
    if (mode == kModeChordRules)
        return melody.notes.empty() ? kResultOk : pipeline->harmonize (*this);
    try
    {
        return harmonizePerStyle();
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
}

std::vector<ClassicChord> CQuorvaneV2::perStyleSuggestions()
{
    const int n = melody.count();
    std::vector<ClassicChord> suggestions (static_cast<size_t> (n));
    // An empty list, or a first chord with root -1, means no chord is given. Example: five notes
    // and three chords give given = 3, so notes 3 and 4 take the engine's choice.
    const int given = chords.empty() || chords[0].Root == -1 ? 0 : std::min (n, getNumChords());
    for (int i = 0; i < given; ++i)
        suggestions[static_cast<size_t> (i)] = toClassicChord (chords[static_cast<size_t> (i)]);
    if (given < n)
    {
        // Notes the chord list does not reach take the engine's own choice.
        std::vector<ClassicChord> own (static_cast<size_t> (n));
        classic->chooseChords (analysis.pitch.data(), own.data(), n);
        std::copy (own.begin() + given, own.end(), suggestions.begin() + given);
    }
    return suggestions;
}

int CQuorvaneV2::harmonizePerStyle()
{
    // The reset comes first so that no voicing memory from an earlier run leaks into this one.
    classic->reset();
    const int n = melody.count();
    if (n == 0)
        return kResultOk;

    const std::vector<ClassicChord> suggestions = perStyleSuggestions();
    const ModeParameters& p = modeParameters;
    const std::vector<std::int32_t>& pitch = analysis.pitch;

    std::int32_t parallelCodes[4] = { 0, 0, 0, 0 };
    switch (mode)
    {
        case kModeFourVoiced:
        case kModeThreeVoiced:
        case kModeTwoVoiced:
            // The mode number is passed as the style unchanged. setVoicesAbove runs after setStyle
            // because its allowed range depends on the voice count that setStyle sets.
            classic->setStyle (mode);
            classic->setSpread (p.range);
            classic->setVoicesAbove (p.voicesAbove);
            break;
        case kModeParallel:
            classic->setStyle (QuorvaneClassic::kStyleParallel);
            for (size_t k = 0; k < 4; ++k)
                parallelCodes[k] = p.parallelVoices[k].interval * p.parallelVoices[k].direction;
            break;
        case kModeBlockChords:
        case kModeFauxbourdon:
        case kModeOrganum:
        case kModeInterval:
            break;
        default:
            return kResultOk;
    }

    // Any direction other than -1 or 1 means none, which voiceInterval accepts only with interval
    // 0.
    const int intervalCode = p.direction == -1 ? QuorvaneClassic::kIntervalBelow
                             : p.direction == 1 ? QuorvaneClassic::kIntervalAbove
                                                : QuorvaneClassic::kIntervalNone;

    // Voicings are collected here first, so a refused note returns before any row or chord has
    // been written.
    std::vector<ClassicVoicing> voicings (static_cast<size_t> (n), ClassicVoicing { { -1, -1, -1, -1 } });
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t> (i);
        ClassicVoicing* v = &voicings[k];
        int rc = kResultOk;
        switch (mode)
        {
            case kModeFourVoiced:
            case kModeThreeVoiced:
            case kModeTwoVoiced: rc = classic->voiceIntelligent (pitch[k], v, suggestions[k]); break;
            case kModeParallel: rc = classic->voiceParallel (pitch[k], v, parallelCodes); break;
            case kModeBlockChords:
                // The last note passes its own pitch as the next pitch.
                rc = classic->voiceBlockChord (pitch[k], i + 1 < n ? pitch[k + 1] : pitch[k], v, p.subMode);
                break;
            case kModeFauxbourdon: rc = classic->voiceFauxbourdon (pitch[k], v, p.subMode); break;
            case kModeOrganum: rc = classic->voiceOrganum (pitch[k], v, p.subMode); break;
            default: rc = classic->voiceInterval (pitch[k], v, p.interval, intervalCode); break;
        }
        // A refused setting or a style that is not available: keep the rows as they are.
        if (rc == kResultWrongState || rc == kResultInvalidArgument)
            return rc;
    }

    // The chord list grows to the note count because applyPerStyleResult writes one chord per
    // note.
    if (getNumChords() < n)
        chords.resize (static_cast<size_t> (n));
    if (chosen.size() != static_cast<size_t> (n))
        chosen.assign (static_cast<size_t> (n), VoicingCandidate {});
    for (int i = 0; i < n; ++i)
        applyPerStyleResult (i, suggestions[static_cast<size_t> (i)], voicings[static_cast<size_t> (i)]);
    return kResultOk;
}

void CQuorvaneV2::applyPerStyleResult (int index, const ClassicChord& suggestion, const ClassicVoicing& voicing)
{
    const size_t i = static_cast<size_t> (index);
    // The suggestion that was used overwrites the chord entry, so chords the engine chose become
    // part of the list.
    applyClassicChord (chords[i], suggestion);

    // The per-style engine delivers the melody first; it belongs in row 3 and harmony
    // voice 3 in row 0, voices 1 and 2 keep their rows.
    writeRows (i, { { voicing[3], voicing[1], voicing[2], voicing[0] } }, 3);

    // No chord-rule candidate stands behind a per-style result.
    chosen[i] = VoicingCandidate {};
}

// Pitches outside 0 to 127 are folded by whole octaves, except in the melody row and for -1.
// Example: -5 becomes 7, -13 becomes 11, 130 becomes 118 and 140 becomes 116.
void CQuorvaneV2::writeRows (size_t index, const std::array<std::int32_t, 4>& voices, size_t melodyRowIndex)
{
    for (size_t row = 0; row < 4; ++row)
    {
        std::int32_t pitch = voices[row];
        if (row != melodyRowIndex && pitch != -1)
        {
            if (pitch < 0)
                pitch += 12 * ((11 - pitch) / 12);
            else if (pitch > 127)
                pitch -= 12 * ((pitch - 116) / 12);
        }
        voiceRows[row].notes[index].pitch = pitch;
    }
}

CChordRulePipeline& CQuorvaneV2::getChordRulePipeline() const
{
    return *pipeline;
}

int CQuorvaneV2::voiceNoteWithChord (const ChordDescriptor& chord, int noteIndex)
{
    return pipeline->voiceNoteWithChord (*this, chord, noteIndex);
}

bool CQuorvaneV2::isValidNote (int row, int index) const
{
    // The index is checked against that row's own note count.
    return row >= 0 && row < 4 && index >= 0 && index < voiceRows[static_cast<size_t> (row)].count();
}

int CQuorvaneV2::setVoiceNote (const HarmonyNote& note, int row, int index)
{
    if (! isValidNote (row, index))
        return kResultInvalidArgument;
    voiceRows[static_cast<size_t> (row)].notes[static_cast<size_t> (index)] = note;
    // An edit in the melody row is copied into the melody as well. The analysis is not rebuilt, so
    // its pitches stay as of the last setMelody.
    if (row == melodyRow && index < melody.count())
        melody.notes[static_cast<size_t> (index)] = note;
    return kResultOk;
}

int CQuorvaneV2::setVoiceNoteTag (int tag, int row, int index)
{
    if (! isValidNote (row, index))
        return kResultInvalidArgument;
    voiceRows[static_cast<size_t> (row)].notes[static_cast<size_t> (index)].tag = tag;
    if (row == melodyRow && index < melody.count())
        melody.notes[static_cast<size_t> (index)].tag = tag;
    return kResultOk;
}

int CQuorvaneV2::isInInputScale (int pitch) const { return isInScale (inputScale, inputRoot, pitch); }
int CQuorvaneV2::isInOutputScale (int pitch) const { return isInScale (outputScale, outputRoot, pitch); }

int CQuorvaneV2::chordFitsInputScale (const ChordDescriptor& chord) const
{
    return QuorvaneV2::chordFitsInputScale (chord, inputScale, inputRoot);
}

int CQuorvaneV2::chordFitsOutputScale (const ChordDescriptor& chord) const
{
    return chordFitsScale (chord, outputScale, outputRoot);
}

int CQuorvaneV2::chordContainsPitchClass (int pitch, const ChordDescriptor& chord) const
{
    return QuorvaneV2::chordContainsPitchClass (pitch, chord);
}

int CQuorvaneV2::getChordNotes (const ChordDescriptor& chord, std::array<std::int32_t, 4>& notes) const
{
    QuorvaneV2::getChordNotes (chord, notes.data());
    return kResultOk;
}

ChordDescriptor CQuorvaneV2::identifyChord (const std::array<std::int32_t, 4>& notes) const
{
    return QuorvaneV2::identifyChord (notes.data());
}

int CQuorvaneV2::listScaleChords (ScaleChordArray& chordArray) const
{
    // Both listings use the output scale and root, and they are bounded by the array's fixed
    // capacity.
    return QuorvaneV2::listScaleChords (outputScale, outputRoot, chordArray.data(), kScaleChordCapacity);
}

int CQuorvaneV2::listChordsFromRoot (int pitch, RootChordArray& chordArray) const
{
    return QuorvaneV2::listChordsFromRoot (outputScale, outputRoot, pitch, chordArray.data(), kRootChordCapacity);
}

} // namespace QuorvaneV2
