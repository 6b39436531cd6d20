// The per-style voicing engine: voices one melody pitch at a time in the classic
// harmonization styles (intelligent search, parallel intervals, block chords, fauxbourdon,
// organum, a single interval) and chooses chords for a melody that has none.
#pragma once

#include "dsp/harmony/ClassicTypes.h"
#include "dsp/harmony/HarmonyTypes.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace QuorvaneClassic
{

// Styles of setStyle.
enum Style : std::int32_t
{
    kStyleFourVoices = 0,
    kStyleThreeVoices = 1,
    kStyleTwoVoices = 2,
    kStyleParallel = 3
};

constexpr int kMaxFauxbourdonVariant = 3;
constexpr int kMaxOrganumVariant = 6;
constexpr int kMaxBlockChordVariant = 8;

// Direction codes of voiceInterval.
constexpr int kIntervalNone = 0;
constexpr int kIntervalBelow = 1;
constexpr int kIntervalAbove = 2;

class CQuorvane
{
public:
    static int create (CQuorvane*& out);
    static int destroy (CQuorvane*& engine);

    CQuorvane();
    CQuorvane (const CQuorvane&) = delete;
    CQuorvane& operator= (const CQuorvane&) = delete;
    ~CQuorvane() = default;

    // Key settings. Roots are pitch classes; scales are rows 0-13 of the scale table
    // (5000003 for any other row, nothing changes).
    int setRootNote (int root);
    int setInputScale (int scale);
    int setOutputScale (int scale);
    int setQuantizeInput (int flag);
    int setQuantizeOutput (int flag);

    int getRootNote() const { return outputRoot; }
    int getInputScale() const { return inputScale; }
    int getOutputScale() const { return outputScale; }
    int getQuantizeInput() const { return quantizeInput; }
    int getQuantizeOutput() const { return quantizeOutput; }

    // Style 0-3; the intelligent styles carry the voices above the melody over to their
    // new voice count. 5000003 for other styles.
    int setStyle (int style);
    // 0 to the number of harmony voices, else 5000003.
    int setVoicesAbove (int count);
    // 0 to 1, else 5000003.
    int setSpread (float target);
    // Forgets the previous voicing and the last step.
    int reset();

    int getStyle() const { return style; }
    int getVoicesAbove() const { return voicesAbove; }
    int getHarmonyVoices() const { return harmonyVoices; }
    float getSpread() const { return spreadTarget; }
    int getCapacity() const { return capacity; }
    int getLowestOffset() const { return lowestOffset; }
    int getHighestOffset() const { return highestOffset; }
    const std::array<int, 12>& getScaleMap() const { return scaleMap; }
    const ClassicVoicing& getPreviousVoicing() const { return previousVoicing; }
    int getLastStep() const { return lastStep; }
    // The last intelligent search: its candidates (the first getCandidateCount() of them) and
    // its cube (capacity^3 entries, voice 1's index outermost; only the used voices' indices
    // run past 0).
    const std::vector<std::int32_t>& getCandidates() const { return candidates; }
    int getCandidateCount() const { return candidateCount; }
    const std::vector<float>& getScoreCube() const { return scoreCube; }
    // Searches whose cube scored 0 everywhere and fell back to the highest candidates.
    int getAllZeroCubeCount() const { return allZeroCubes; }

    // Voicing operations: fill four pitches for one melody pitch, the melody first.
    // 5000003 for a null output or an argument outside its range (nothing is written).
    int voiceIntelligent (int melodyPitch, ClassicVoicing* voicing, const ClassicChord& chord);
    int voiceParallel (int melodyPitch, ClassicVoicing* voicing, const std::int32_t* codes);
    int voiceBlockChord (int melodyPitch, int nextPitch, ClassicVoicing* voicing, int variant);
    int voiceFauxbourdon (int melodyPitch, ClassicVoicing* voicing, int variant);
    int voiceOrganum (int melodyPitch, ClassicVoicing* voicing, int variant);
    int voiceInterval (int melodyPitch, ClassicVoicing* voicing, int interval, int directionCode);

    // One chord suggestion per melody pitch.
    int chooseChords (const std::int32_t* pitches, ClassicChord* chords, int count);

    // Classifies up to four pitches (-1 entries last).
    int identifyChordOfNotes (ClassicChord* chord, const std::int32_t pitches[4]) const;

    // The melody moved into the input scale (quantize input) and through the scale map
    // (quantize output).
    int quantizeMelody (int pitch) const;

    // Walks in a scale row relative to a root. The k-th scale note above p (k >= 1) counts
    // p itself when it is in the scale; below likewise.
    static int scaleNoteAbove (int scale, int root, int pitch, int k);
    static int scaleNoteBelow (int scale, int root, int pitch, int k);
    // s > 0: the (s+1)-th scale note above; s < 0: the (-s+1)-th below; s = 0: the pitch.
    static int moveByScaleSteps (int scale, int root, int pitch, int steps);
    // Scale notes from the root up to the pitch class, both included, minus 1.
    static int scaleDegree (int scale, int root, int pitchClass);

private:
    // Helpers of the intelligent search and the chord choice live in their own files.
    friend class CIntelligentSearch;
    friend class CChordChooser;

    void rebuildScaleMap();
    int resizeScoreCube();
    // Parallel motion of an already quantized melody by four interval codes.
    void voiceParallelQuantized (int melody, const std::int32_t* codes, ClassicVoicing& out) const;

    int inputRoot = 0;
    int outputRoot = 0;
    int inputScale = 0;
    int outputScale = 0;
    int quantizeInput = 1;
    int quantizeOutput = 1;
    int style = kStyleFourVoices;
    int voicesAbove = 1;
    int harmonyVoices = 3;

    // Candidate pitches and the score cube (capacity^3 entries, indexed voice 1, 2, 3).
    int capacity = 0;
    std::vector<std::int32_t> candidates;
    std::vector<float> scoreCube;
    int candidateCount = 0;
    int allZeroCubes = 0;

    ClassicVoicing previousVoicing { { -1, -1, -1, -1 } };  // ascending, melody among them
    int lowestOffset = 0;
    int highestOffset = 0;
    std::array<int, 12> scaleMap {};  // indexed by absolute pitch class
    float spreadTarget = 0.5f;
    int lastStep = 0;  // 0 none, 1 voice 1 stepped down, 2 stepped up

    // Draws of the free block-chord variants; each engine has its own sequence.
    std::minstd_rand random { 42 };
};

} // namespace QuorvaneClassic
