// Voice-leading rules of the chord-rule harmonization. Set 0 judges one voicing by itself,
// set 1 the step from the previous voicings to the current one. Each set turns its rule
// values into one score by a geometric mean.
#pragma once

#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/HarmonyTypes.h"

#include <string>

namespace QuorvaneV2
{

// What every rule sees besides its subject.
struct RuleContext
{
    int option = 0;     // 1: equal doubled voices are forbidden; spacing variant
    int root = 0;       // the key's root pitch class
    int scale = 0;      // output scale row
    int melodyRow = 3;
};

// Set 0 takes one candidate; set 1 takes four: the current one N, the previous chord's P,
// then P2 and P3, which may be absent (null).
using Subject = const VoicingCandidate* const*;

// What the step rules read of a candidate beyond its own fields. The path search scores
// every pair of candidates of neighbouring chords, so it works these out once per
// candidate instead of once per pair.
struct VoicingTraits
{
    std::array<std::int32_t, 4> sorted { { -1, -1, -1, -1 } };  // the voices, ascending
    // Scale steps between the sorted voices: pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
    std::array<ScaleStepInterval, 6> sortedIntervals {};
    std::int32_t lowest = -1;
    std::int32_t highest = -1;
    std::int32_t bassPlace = 4;  // chordTonePosition of the lowest voice
};

// The candidates a rule judges, with their traits where the set reads them (set 1; absent
// candidates have none).
struct RuleSubject
{
    const VoicingCandidate* candidate[4] = { nullptr, nullptr, nullptr, nullptr };
    const VoicingTraits* traits[4] = { nullptr, nullptr, nullptr, nullptr };
};

using VoicingRule = float (*) (const RuleSubject& subject, const RuleContext& context);

constexpr int kRuleSetSingle = 0;
constexpr int kRuleSetStep = 1;
constexpr int kSingleRuleCount = 7;
constexpr int kStepRuleCount = 8;

class CVoicingRules
{
public:
    // 0, or 1000001 with object null.
    static int create (CVoicingRules*& object);
    // 5000003 for a null object.
    static int destroy (CVoicingRules*& object);

    CVoicingRules() = default;
    virtual ~CVoicingRules() = default;

    // Selects rule set 0 or 1; other values leave the set empty.
    void init (int setIndex);

    void setRoot (int root) { context.root = root; }
    void setScale (int scale) { context.scale = scale; }
    void setMelodyRow (int row) { context.melodyRow = row; }
    void setOption (int option) { context.option = option; }
    void setRulesText (const std::string&) {}

    const RuleContext& getContext() const { return context; }
    int getCount() const { return count; }

    // Geometric mean of the weighted rule values; 0 when the prior is 0, when a rule value is
    // 0, or when the product falls below e^-35 / prior.
    float evaluateRules (Subject subject, float prior) const;
    // The same with the traits given; set 1 needs them for every present candidate.
    float evaluateRules (const RuleSubject& subject, float prior) const;
    float evaluateRules (const VoicingCandidate& single, float prior) const
    {
        const VoicingCandidate* subject[1] = { &single };
        return evaluateRules (subject, prior);
    }

    // The value of one rule (0-based) of the set, unweighted.
    float ruleValue (int index, Subject subject) const;
    // The largest value that rule can give, and the largest evaluateRules can return: a
    // search can skip a pair that could not beat its best even at the ceiling.
    float ruleCeiling (int index) const;
    float getCeiling() const { return ceiling; }

    // A candidate's traits under this set's key and scale.
    void traitsOf (const VoicingCandidate& candidate, VoicingTraits& traits) const;
    bool readsTraits() const { return traitsRead; }

private:
    static RuleSubject single (Subject subject);
    // The four candidates with their traits, worked out into the room given.
    RuleSubject withTraits (Subject subject, VoicingTraits (&room)[4]) const;

    const VoicingRule* rules = nullptr;
    const float* weights = nullptr;
    const float* ceilings = nullptr;
    float ceiling = 1.0f;
    int count = 0;
    bool traitsRead = false;
    RuleContext context;
};

// Steps from the candidate's root place, cyclically through its pitch classes, to the first
// place holding the pitch's class relative to the key; 4 when none does. A candidate
// without a root place starts at place 0.
int chordTonePosition (const VoicingCandidate& candidate, int pitch, int keyRoot);

// The lowest of the candidate's sounding voices; -1 when none sounds.
int lowestVoice (const VoicingCandidate& candidate);

// ln(a) + ln(b) < -35 in float arithmetic, as the path search decides that a step is hopeless.
// For positive a and b.
bool logSumBelowCut (float a, float b);

} // namespace QuorvaneV2
