/*
 * Harmonizes a melody by rule-scored voicings. buildVoicingMatrix lists, per note, every spaced
 * voicing of each catalogue chord of the note's function group that holds its pitch class, scored
 * by rule set 0. findBestVoicingPath scores each candidate against each of the previous chord
 * note's by rule set 1, with up to two chord notes behind it, keeps the best product and a back
 * pointer, then traces back writing chords and voice rows. Chordless notes carry lookBack counts
 * that link chord notes past them and inherit the earlier chord. voiceNoteWithChord revoices one
 * note against its filled neighbours.
 */
#include "dsp/harmony/ChordRulePipeline.h"

#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/FunctionAnalysis.h"
#include "dsp/harmony/QuorvaneV2.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

namespace QuorvaneV2
{

namespace
{
// Bounds for a step's best scores; past them every score of the note is divided or multiplied by
// kRenormalise, which keeps the order within the note while holding path products inside float
// range.
constexpr float kStepHigh = 1e12f;
constexpr float kStepLow = 1e-12f;
constexpr float kRenormalise = 1e4f;
// Name written for notes that keep the previous chord.
const char* const kOvertakenName = "overtaken from previous - unknown chord";

// The melody pitch at its row, the three chord tones in the other rows in order.
std::array<std::int32_t, 4> voicesOf (int x, int y, int z, int melodyPitch, int melodyRow)
{
    // With melodyRow 1, melody 60 and tones 48, 64, 67 the rows read 48, 60, 64, 67.
    const int tones[3] = { x, y, z };
    std::array<std::int32_t, 4> v {};
    int t = 0;
    for (int row = 0; row < 4; ++row)
        v[static_cast<size_t> (row)] = row == melodyRow ? melodyPitch : tones[t++];
    return v;
}

// A voice may lie at most four semitones below the voice of a lower row (rows 0 and 3 are
// not compared).
bool spacedWell (const std::array<std::int32_t, 4>& w)
{
    // Row 1 at 56 under row 0 at 60 passes; at 55 it fails, since 60 - 5 >= 55.
    return ! (w[0] - 5 >= w[1] || w[0] - 5 >= w[2] || w[1] - 5 >= w[2] || w[2] - 5 >= w[3] || w[1] - 5 >= w[3]);
}

bool containsClass (const std::array<std::int32_t, 4>& classes, int pc)
{
    // Classes of -1 mark absent chord tones and match no pitch class.
    for (std::int32_t c : classes)
        if (c == pc)
            return true;
    return false;
}

// Index of the highest score, the first of equal ones; -1 for an empty array.
int bestIndex (const std::vector<VoicingCandidate>& candidates)
{
    int best = -1;
    // Starting below 0 lets a note whose scores are all 0 still give its first candidate.
    float bestScore = -1.0f;
    for (size_t k = 0; k < candidates.size(); ++k)
        if (candidates[k].score > bestScore)
        {
            bestScore = candidates[k].score;
            best = static_cast<int> (k);
        }
    return best;
}

bool isNoChordOnly (const std::vector<VoicingCandidate>& candidates)
{
    // The placeholder of a note that formed no voicing; the forward pass leaves such notes alone.
    return candidates.size() == 1 && candidates[0].chordType == kNoTriad;
}

// The candidate a back pointer leads to in the given note, or -1.
int backIndex (const VoicingMatrix& matrix, int note, const VoicingCandidate& from)
{
    // Note 0 and unset pointers give -1, as does a pointer past the target note's array.
    if (note < 1 || from.backPointer < 0)
        return -1;
    const size_t count = matrix[static_cast<size_t> (note)].size();
    return static_cast<size_t> (from.backPointer) < count ? from.backPointer : -1;
}
} // namespace

CChordRulePipeline::CChordRulePipeline()
{
    // Set 0 scores single voicings, set 1 steps between chords; any creation failure comes out as
    // bad_alloc.
    if (CChordsInFunctions::create (catalogue) != kResultOk)
        throw std::bad_alloc();
    for (int set = 0; set < 2; ++set)
    {
        if (CVoicingRules::create (rules[set]) != kResultOk)
        {
            CVoicingRules::destroy (rules[0]);
            CChordsInFunctions::destroy (catalogue);
            throw std::bad_alloc();
        }
        rules[set]->init (set);
    }
}

CChordRulePipeline::~CChordRulePipeline()
{
    CVoicingRules::destroy (rules[0]);
    CVoicingRules::destroy (rules[1]);
    CChordsInFunctions::destroy (catalogue);
}

// The catalogue takes no root: it is always queried with pitch classes relative to it.
void CChordRulePipeline::setRootNote (int root)
{
    for (CVoicingRules* r : rules)
        r->setRoot (root);
}

void CChordRulePipeline::setOutputScale (int scale)
{
    catalogue->setScaleIndex (scale);
    for (CVoicingRules* r : rules)
        r->setScale (scale);
}

void CChordRulePipeline::setMelodyRow (int melodyRow, int ruleOption)
{
    for (CVoicingRules* r : rules)
    {
        r->setMelodyRow (melodyRow);
        r->setOption (ruleOption);
    }
}

void CChordRulePipeline::setRulesText (const std::string& text)
{
    catalogue->setRulesText (text);
    for (CVoicingRules* r : rules)
        r->setRulesText (text);
}

// An empty melody changes nothing; otherwise rows and chosen are rebuilt when their sizes
// disagree, and chords only grows. Analysis, matrix and path run in that order, each reading the
// previous one's result.
int CChordRulePipeline::harmonize (CQuorvaneV2& engine)
{
    try
    {
        const size_t n = engine.melody.notes.size();
        if (n == 0)
            return kResultOk;
        if (engine.chosen.size() != n || engine.voiceRows[0].notes.size() != n)
            engine.prepareVoices();
        if (engine.chords.size() < n)
            engine.chords.resize (n);

        analyseFunctions (engine.analysis, engine.outputRoot, engine.outputScale);
        buildVoicingMatrix (engine);
        return findBestVoicingPath (engine);
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
}

// Only the melody row carries a pitch; score 1 leaves products unchanged, and the chord type lets
// isNoChordOnly recognise it.
VoicingCandidate CChordRulePipeline::noChordCandidate (int pitch, int melodyRow, int group) const
{
    const ChordFunctionEntry entry = catalogue->noChordEntry();
    VoicingCandidate c;
    c.pitchClasses = entry.pitchClasses;
    c.rootIndex = -1;
    c.voices = { { -1, -1, -1, -1 } };
    c.voices[static_cast<size_t> (melodyRow)] = pitch;
    c.score = 1.0f;
    c.functionGroup = group;
    c.backPointer = -1;
    c.chordType = kNoTriad;
    c.name = entry.name;
    c.count = 1;
    return c;
}

void CChordRulePipeline::buildVoicingMatrix (const CQuorvaneV2& engine)
{
    const MelodyAnalysis& a = engine.analysis;
    const int n = a.size();
    const int melodyRow = engine.melodyRow;
    const int root = engine.outputRoot;
    // range counts the pitches searched per voice around the melody note.
    const int range = engine.rangeBelow + engine.rangeAbove + 1;

    VoicingMatrix next (static_cast<size_t> (n));
    // A range of an octave or less forces option 0 on both rule sets, overriding setMelodyRow's
    // option until it is set again.
    if (range <= 12)
        for (CVoicingRules* r : rules)
            r->setOption (0);

    // A range of 1 leaves nothing to voice: each note takes the placeholder, linked straight to
    // its predecessor.
    if (range == 1)
    {
        for (int i = 0; i < n; ++i)
        {
            VoicingCandidate c = noChordCandidate (a.pitch[static_cast<size_t> (i)], melodyRow,
                                                   a.functionGroup[static_cast<size_t> (i)]);
            c.backPointer = 0;
            c.lookBack = 1;
            next[static_cast<size_t> (i)].push_back (c);
        }
        matrix.swap (next);
        matrixBuilt = true;
        return;
    }

    // counter is the distance back to the last note with candidates: with chords on notes 0 and 3
    // only, notes 1 and 2 get lookBack 1 and 2 and note 3 gets 3, pointing at note 0.
    int counter = 1;
    // Only feeds the printed total.
    long entries = 0;
    std::vector<ChordFunctionEntry> records;
    std::vector<int> tones;
    for (int i = 0; i < n; ++i)
    {
        const int p = a.pitch[static_cast<size_t> (i)];
        const int g = a.functionGroup[static_cast<size_t> (i)];
        std::vector<VoicingCandidate>& kept = next[static_cast<size_t> (i)];
        // Candidates are formed in a scratch array that keeps its room from note to note,
        // then copied once into the note's own array of exactly their number.
        size_t used = 0;

        records.clear();
        // A rest (negative pitch) finds no records and falls to the placeholder.
        if (p >= 0)
        {
            const int pc = mod12 (p - root);
            records.resize (static_cast<size_t> (catalogue->countContaining (g, pc)));
            catalogue->collectContaining (g, pc, records.data());
        }

        for (const ChordFunctionEntry& record : records)
        {
            if (record.weight == 0.0f)
                continue;
            tones.clear();
            // Every pitch within range whose key-relative class is a chord tone: melody 60 with
            // rangeBelow 12 and rangeAbove 0 searches 48-60.
            for (int q = p - engine.rangeBelow; q <= p + engine.rangeAbove; ++q)
                if (containsClass (record.pitchClasses, mod12 (q - root)))
                    tones.push_back (q);

            VoicingCandidate c;
            c.pitchClasses = record.pitchClasses;
            c.rootIndex = record.rootIndex;
            c.functionGroup = g;
            c.lookBack = counter;
            c.backPointer = -1;
            c.chordType = record.chordType;
            c.name = record.name;
            // Every ordered triple of tones, repeats included, so the work grows with the cube of
            // the tone count.
            for (int x : tones)
                for (int y : tones)
                    for (int z : tones)
                    {
                        c.voices = voicesOf (x, y, z, p, melodyRow);
                        if (! spacedWell (c.voices))
                            continue;
                        // The rules see the record's weight as the score; their factor is
                        // multiplied by it again for the kept score.
                        c.score = record.weight;
                        const float score = rules[0]->evaluateRules (c, record.weight) * record.weight;
                        if (score == 0.0f)
                            continue;
                        c.score = score;
                        // formed keeps its size across notes and calls; only its first used
                        // entries belong to this note.
                        if (used < formed.size())
                            formed[used] = c;
                        else
                            formed.push_back (c);
                        ++used;
                    }
        }

        if (used == 0)
        {
            // No catalogue chord holds the note, or every voicing was ruled out: the note
            // keeps the previous chord, and the next chord note looks back past it.
            VoicingCandidate c = noChordCandidate (p, melodyRow, g);
            c.lookBack = counter;
            kept.push_back (c);
            ++counter;
            ++entries;
            continue;
        }
        kept.reserve (used);
        kept.assign (formed.begin(), formed.begin() + static_cast<std::ptrdiff_t> (used));
        for (VoicingCandidate& c : kept)
            c.count = static_cast<std::int32_t> (kept.size());
        entries += static_cast<long> (kept.size());
        counter = 1;
    }

    matrix.swap (next);
    matrixBuilt = true;
    std::printf ("Voicing Matrix holds %i entries\n", static_cast<int> (entries));
}

// Needs a built matrix; candidate scores and back pointers are overwritten in place with path
// scores.
int CChordRulePipeline::findBestVoicingPath (CQuorvaneV2& engine)
{
    if (! matrixBuilt)
        return kResultNoVoicingMatrix;
    const int n = static_cast<int> (matrix.size());
    if (n == 0)
        return kResultOk;

    const CVoicingRules& stepRules = *rules[1];
    // The highest factor the step rules can give, used below to skip pairs that cannot win.
    const float ceiling = stepRules.getCeiling();
    // Slots from a previous run describe another matrix; marking them empty forces fresh traits.
    for (TraitsSlot& slot : traitsSlots)
        slot.note = slot.usedAt = -1;

    // Per candidate k of the previous chord, what the rules see behind it: the P2 and P3 of
    // every pair it forms.
    struct Behind
    {
        const VoicingCandidate* candidate[2];
        const VoicingTraits* traits[2];
    };
    std::vector<Behind> behind;
    int step = 0;
    // Traits come through traitsOfNote under the current step, which keeps their slot for the rest
    // of the step.
    auto at = [this, &step] (int note, int index) -> std::pair<const VoicingCandidate*, const VoicingTraits*> {
        if (index < 0)
            return { nullptr, nullptr };
        return { &matrix[static_cast<size_t> (note)][static_cast<size_t> (index)], traitsOfNote (note, step) + index };
    };

    for (int i = 1; i < n; ++i)
    {
        std::vector<VoicingCandidate>& current = matrix[static_cast<size_t> (i)];
        if (current.empty() || isNoChordOnly (current))
            continue;
        // The first chord after leading notes without one has no predecessor: its own
        // scores stand.
        const int m = i - current[0].lookBack;
        if (m < 0)
            continue;
        const std::vector<VoicingCandidate>& previous = matrix[static_cast<size_t> (m)];
        step = i;
        const VoicingTraits* currentTraits = traitsOfNote (i, step);
        const VoicingTraits* previousTraits = traitsOfNote (m, step);

        // What lies behind a previous candidate does not depend on the current one, so it is
        // looked up once per step.
        behind.resize (previous.size());
        for (size_t kk = 0; kk < previous.size(); ++kk)
        {
            const VoicingCandidate& k = previous[kk];
            const int n2 = m - k.lookBack;
            const auto p2 = at (n2, backIndex (matrix, n2, k));
            std::pair<const VoicingCandidate*, const VoicingTraits*> p3 { nullptr, nullptr };
            // A third chord back is sought only from note 3 on.
            if (p2.first != nullptr && i >= 3)
            {
                const int n3 = n2 - p2.first->lookBack;
                p3 = at (n3, backIndex (matrix, n3, *p2.first));
            }
            behind[kk] = { { p2.first, p3.first }, { p2.second, p3.second } };
        }

        float stepMax = kStepLow;
        float stepMin = kStepHigh;
        for (size_t ee = 0; ee < current.size(); ++ee)
        {
            VoicingCandidate& e = current[ee];
            RuleSubject subject;
            subject.candidate[0] = &e;
            subject.traits[0] = &currentTraits[ee];
            float best = -1.0f;
            int from = -1;
            for (size_t kk = 0; kk < previous.size(); ++kk)
            {
                const VoicingCandidate& k = previous[kk];
                float x = e.score * k.score;
                // A pair that could not beat the best so far even at the rules' ceiling
                // leaves it as it is; it need not be scored.
                if (best < 0.0f || x * ceiling > best)
                {
                    if (x != 0.0f)
                    {
                        subject.candidate[1] = &k;
                        subject.traits[1] = &previousTraits[kk];
                        subject.candidate[2] = behind[kk].candidate[0];
                        subject.traits[2] = behind[kk].traits[0];
                        subject.candidate[3] = behind[kk].candidate[1];
                        subject.traits[3] = behind[kk].traits[1];
                        const float w = stepRules.evaluateRules (subject, x);
                        // A zero factor or a logSumBelowCut verdict ends the pair at 0; otherwise
                        // the factor multiplies x.
                        x = w == 0.0f || logSumBelowCut (w, x) ? 0.0f : x * w;
                    }
                    // Strict comparison keeps the first of equal predecessors; a 0 still beats the
                    // starting -1.
                    if (x > best)
                    {
                        best = x;
                        from = static_cast<int> (kk);
                    }
                }
                // The else-if means a best above stepMax is not also tested against stepMin.
                if (best > stepMax)
                    stepMax = best;
                else if (best < stepMin)
                    stepMin = best;
            }
            // The candidate's score becomes the best path score into it, which the next chord note
            // reads as k.score.
            e.score = best;
            e.backPointer = from;
        }
        // Keep the 32-bit scores in range over long melodies.
        if (stepMax > kStepHigh)
            for (VoicingCandidate& e : current)
                e.score /= kRenormalise;
        else if (stepMin < kStepLow)
            for (VoicingCandidate& e : current)
                e.score *= kRenormalise;
    }

    int d = n - 1;
    // The trace starts at the best candidate of the last note, chord or placeholder.
    int c = bestIndex (matrix[static_cast<size_t> (d)]);
    std::printf ("t = %i, best score: %e\n", d, static_cast<double> (matrix[static_cast<size_t> (d)][static_cast<size_t> (c)].score));

    // Counts the chordless notes just after d that are to keep d's chord.
    int skipped = 0;
    while (d >= 0)
    {
        const std::vector<VoicingCandidate>& candidates = matrix[static_cast<size_t> (d)];
        // A note reached without a back pointer (after a note without a chord) takes its best.
        if (c < 0 || static_cast<size_t> (c) >= candidates.size())
            c = bestIndex (candidates);
        const VoicingCandidate& chosen = candidates[static_cast<size_t> (c)];
        std::printf ("t = %i, best score: %e\n", d, static_cast<double> (chosen.score));
        applyCandidate (engine, chosen, d);

        // Notes without a chord between this one and the next chord keep this chord.
        for (int j = d + skipped; j > d; --j)
        {
            VoicingCandidate copy = chosen;
            copy.voices[static_cast<size_t> (engine.melodyRow)] = engine.analysis.pitch[static_cast<size_t> (j)];
            copy.name = kOvertakenName;
            // Types below 9 are triads, so the copy is marked no triad or no four-note chord, and
            // applyCandidate gives it Inversion -1.
            copy.chordType = chosen.chordType < 9 ? kNoTriad : kNoFourNote;
            applyCandidate (engine, copy, j);
        }

        // lookBack 1 means the note just before; a larger one leaves the notes between to the copy
        // loop of the next round.
        const int e = chosen.lookBack;
        c = chosen.backPointer;
        if (e <= 1)
        {
            d -= 1;
            skipped = 0;
        }
        else
        {
            skipped = e - 1;
            d -= e;
        }
    }
    // Leading notes before the first chord have nothing to keep: they stay without a chord.
    for (int j = d + skipped; j > d; --j)
        if (j >= 0)
            applyCandidate (engine, matrix[static_cast<size_t> (j)][0], j);
    return kResultOk;
}

const VoicingTraits* CChordRulePipeline::traitsOfNote (int note, int step)
{
    // A step reads the candidates of the last four chord notes at most; a slot read in this
    // step is never given up.
    TraitsSlot* spare = nullptr;
    // A slot already holding the note is reused; otherwise the slot read longest ago outside this
    // step is refilled, and a new slot is added when all were read in this step.
    for (TraitsSlot& slot : traitsSlots)
    {
        if (slot.note == note)
        {
            slot.usedAt = step;
            return slot.traits.data();
        }
        if (slot.usedAt < step && (spare == nullptr || slot.usedAt < spare->usedAt))
            spare = &slot;
    }
    if (spare == nullptr)
    {
        traitsSlots.emplace_back();
        spare = &traitsSlots.back();
    }
    const std::vector<VoicingCandidate>& candidates = matrix[static_cast<size_t> (note)];
    // Rule set 1 derives traits for every candidate of the note, index for index.
    spare->traits.resize (candidates.size());
    for (size_t k = 0; k < candidates.size(); ++k)
        rules[1]->traitsOf (candidates[k], spare->traits[k]);
    spare->note = note;
    spare->usedAt = step;
    return spare->traits.data();
}

void CChordRulePipeline::applyCandidate (CQuorvaneV2& engine, const VoicingCandidate& candidate, int index) const
{
    const size_t i = static_cast<size_t> (index);
    ChordDescriptor& chord = engine.chords[i];
    // Types above 8 are four-note chords, the rest triads.
    if (candidate.chordType > 8)
    {
        chord.FourVoicedType = candidate.chordType;
        chord.TriadType = kTriadIsFourNote;
    }
    else
    {
        chord.TriadType = candidate.chordType;
        chord.FourVoicedType = kFourIsTriad;
    }
    // Chords without a root place (diminished sevenths) are named from their first place.
    const int place = candidate.rootIndex >= 0 && candidate.rootIndex < 4 ? candidate.rootIndex : 0;
    const int pc = candidate.pitchClasses[static_cast<size_t> (place)];
    // A key-relative class plus the output root, not reduced: class 9 with root 5 gives 14; a
    // missing class gives -1.
    chord.Root = pc < 0 ? -1 : pc + engine.outputRoot;
    if (candidate.chordType == kNoTriad || candidate.chordType == kNoFourNote)
        chord.Inversion = -1;
    else
        chord.Inversion = chordTonePosition (candidate, lowestVoice (candidate), engine.outputRoot);
    chord.ChordString = candidate.name;

    // Rows, chosen entry and its applied mark are written together; voiceNoteWithChord reads the
    // mark to find filled neighbours.
    engine.writeRows (i, candidate.voices, static_cast<size_t> (engine.melodyRow));
    engine.chosen[i] = candidate;
    engine.chosen[i].applied = true;
}

// Revoices one note with the given chord against its filled neighbours; the chord itself is stored
// as given.
int CChordRulePipeline::voiceNoteWithChord (CQuorvaneV2& engine, const ChordDescriptor& chord, int noteIndex)
{
    const MelodyAnalysis& a = engine.analysis;
    const int n = a.size();
    if (noteIndex < 0 || noteIndex >= n || noteIndex >= engine.getNumChords())
        return kResultInvalidArgument;
    const size_t i = static_cast<size_t> (noteIndex);
    const int p = a.pitch[i];
    if (p < 0)
        return kResultInvalidArgument;

    int type = chord.FourVoicedType;
    // The four-note type, unless it marks none or a triad, in which case the triad type.
    if (type == kNoFourNote || type == kFourIsTriad)
        type = chord.TriadType;
    if (type < 0 || type >= kNumChordTypes)
        return kResultInvalidArgument;

    try
    {
        if (engine.voiceRows[0].notes.size() != static_cast<size_t> (n) || engine.chosen.size() != static_cast<size_t> (n))
            engine.prepareVoices();
        // Here a range of 13 or less forces option 0.
        if (engine.rangeBelow + engine.rangeAbove + 1 <= 13)
            for (CVoicingRules* r : rules)
                r->setOption (0);

        const std::int32_t* offsets = chordIntervalTable[type];
        std::array<std::int32_t, 4> offsetArray { { offsets[0], offsets[1], offsets[2], offsets[3] } };
        std::vector<int> tones;
        // Tones within range whose class relative to chord.Root is one of the chord's intervals.
        for (int q = p - engine.rangeBelow; q <= p + engine.rangeAbove; ++q)
            if (containsClass (offsetArray, mod12 (q - chord.Root)))
                tones.push_back (q);

        // Chosen entries count only where a chord-rule run or an earlier call filled them.
        const std::vector<VoicingCandidate>& chosen = engine.chosen;
        auto filled = [&chosen, n] (int k) -> const VoicingCandidate* {
            return k >= 0 && k < n && chosen[static_cast<size_t> (k)].applied ? &chosen[static_cast<size_t> (k)] : nullptr;
        };
        const VoicingCandidate* self = filled (noteIndex);
        const int lookBack = self != nullptr ? self->lookBack : 1;

        // The rules read pitch classes relative to the key, as the catalogue's entries are.
        VoicingCandidate c;
        for (size_t k = 0; k < 4; ++k)
            c.pitchClasses[k] = offsets[k] < 0 ? -1 : mod12 (offsets[k] + chord.Root - engine.outputRoot);
        c.rootIndex = 0;
        c.backPointer = -1;
        c.lookBack = lookBack;
        c.functionGroup = a.functionGroup[i];
        c.chordType = type;
        c.name = chord.ChordString;
        c.count = 1;

        std::vector<VoicingCandidate> kept;
        bool formed = false;
        VoicingCandidate lastFormed;
        for (int x : tones)
            for (int y : tones)
                for (int z : tones)
                {
                    c.voices = voicesOf (x, y, z, p, engine.melodyRow);
                    if (! spacedWell (c.voices))
                        continue;
                    if (chord.Inversion >= 0)
                    {
                        // With intervals 0, 4, 7, a lowest voice 4 semitones above chord.Root sits
                        // at place 1, so only Inversion 1 keeps it; a bass matching no interval
                        // reaches place 4 and never matches.
                        const int bassClass = mod12 (lowestVoice (c) - chord.Root);
                        int place = 0;
                        while (place < 4 && offsets[place] != bassClass)
                            ++place;
                        if (place != chord.Inversion)
                            continue;
                    }
                    c.score = rules[0]->evaluateRules (c, 1.0f);
                    // Zero-scored voicings are not kept but still count as formed; the last one is
                    // the fallback.
                    formed = true;
                    lastFormed = c;
                    if (c.score != 0.0f)
                        kept.push_back (c);
                }
        if (! formed)
            return kResultInvalidArgument;

        // previous lies lookBack notes back, beforePrevious a further previous->lookBack before
        // it.
        const VoicingCandidate* previous = noteIndex > 0 ? filled (noteIndex - lookBack) : nullptr;
        const VoicingCandidate* beforePrevious =
            previous != nullptr && noteIndex >= 2 ? filled (noteIndex - lookBack - previous->lookBack) : nullptr;
        const VoicingCandidate* following = noteIndex < n - 1 ? filled (noteIndex + 1) : nullptr;

        int winner = -1;
        float bestScore = 0.0f;
        for (size_t k = 0; k < kept.size(); ++k)
        {
            VoicingCandidate& e = kept[k];
            if (previous != nullptr)
            {
                // The note as the newest chord after previous, then as the older chord before the
                // following note.
                const VoicingCandidate* subject[4] = { &e, previous, beforePrevious, nullptr };
                e.score *= rules[1]->evaluateRules (subject, e.score);
            }
            if (following != nullptr)
            {
                const VoicingCandidate* subject[4] = { following, &e, previous, nullptr };
                e.score *= rules[1]->evaluateRules (subject, e.score);
            }
            // bestScore starts at 0, so only a positive score wins; with none, the last formed
            // voicing is used whatever its score.
            if (e.score > bestScore)
            {
                bestScore = e.score;
                winner = static_cast<int> (k);
            }
        }
        VoicingCandidate result = winner >= 0 ? kept[static_cast<size_t> (winner)] : lastFormed;
        result.applied = true;

        engine.chords[i] = chord;
        engine.writeRows (i, result.voices, static_cast<size_t> (engine.melodyRow));
        engine.chosen[i] = result;
        // The following note's predecessor is now this note.
        if (noteIndex < n - 1 && engine.chosen[i + 1].applied)
            engine.chosen[i + 1].lookBack = 1;
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    return kResultOk;
}

} // namespace QuorvaneV2
