// The chord-function catalogue of the chord-rule harmonization: for a major and a minor key,
// the chords each harmonic-function group may take, with their prior weights.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace QuorvaneV2
{

// Harmonic-function groups.
enum FunctionGroupCode : std::int32_t
{
    kGroupNone = 0,
    kGroupTonic = 1,
    kGroupSubdominant = 2,
    kGroupDominant = 3,
    kGroupSixth = 4
};

constexpr int kNumFunctionGroups = 5;
constexpr int kFunctionGroupCapacity = 12;

// One chord in a function. Pitch classes are relative to the tonic, ascending; a three-note
// chord repeats its lowest pitch class last.
struct ChordFunctionEntry
{
    std::array<std::int32_t, 4> pitchClasses { { -1, -1, -1, -1 } };
    std::int32_t rootIndex = -1;  // the root's place; the bass's for six-four and Neapolitan
    float weight = 0.0f;
    std::int32_t chordType = 4;
    const char* name = "";
};

struct ChordFunctionGroup
{
    std::array<ChordFunctionEntry, kFunctionGroupCapacity> entries {};
    std::int32_t count = 0;
};

using ChordFunctionTable = std::array<ChordFunctionGroup, kNumFunctionGroups>;

class CChordsInFunctions
{
public:
    // 0, or 1000001 with object null.
    static int create (CChordsInFunctions*& object);
    // 5000003 for a null object.
    static int destroy (CChordsInFunctions*& object);

    CChordsInFunctions();
    virtual ~CChordsInFunctions() = default;

    // 0 selects the major table, any other scale the minor one.
    void setScaleIndex (int scale) { scaleIndex = scale; }
    int getScaleIndex() const { return scaleIndex; }

    // Entries of group g (in the selected table) whose pitch classes include k; 0 for a
    // group outside 0-4.
    int countContaining (int group, int pitchClass) const;
    // Copies those entries in table order; out must hold countContaining() entries.
    int collectContaining (int group, int pitchClass, ChordFunctionEntry* out) const;
    ChordFunctionEntry noChordEntry() const;
    const ChordFunctionTable& selectedTable() const { return tables[scaleIndex == 0 ? 0 : 1]; }

    // The rules text is not used by the catalogue.
    void setRulesText (const std::string&) {}

private:
    std::array<ChordFunctionTable, 2> tables;
    int scaleIndex = 0;
};

} // namespace QuorvaneV2
