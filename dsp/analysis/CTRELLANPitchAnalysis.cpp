/*
 * Front end of the pitch analysis: a factory and destroyer for the public interface, plus the
 * analysis object that owns a mark finder and turns the stored marks into frames and notes. Audio
 * goes through processBlock and flush to the finder, which writes marks into the shared store.
 * runStage or runAllStages then derive frames and notes in ascending stage order, and the notes
 * feed the tuning and key estimates. writeState and readState save and restore marks and notes as
 * big-endian 32-bit words behind a four-word header, rebuilding frames after a restore.
 */
#include "dsp/analysis/CTRELLANPitchAnalysis.h"

#include "dsp/analysis/AnalysisValidation.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CTRELLANExtendedAnalysis.h"
#include "dsp/analysis/KeyAndTuning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

int CTRELLANPitchAnalysisIf::create (CTRELLANPitchAnalysisIf** out, CPitchMarksIf* marks, float sampleRate, int channels)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = nullptr;
    // The sample rate must lie strictly between 7999 and 256000 Hz and the channel count between 1
    // and 47; *out was already cleared, so it is null on every failure.
    if (marks == nullptr || ! (sampleRate > 7999.0f && sampleRate < 256000.0f) || channels < 1 || channels > 47)
        return tvrfErrBadArgument;
    tvrfSelectProcessorLevel (-1);
    auto* analysis = new cantorel::CTRELLANPitchAnalysis (marks, sampleRate, channels);
    if (analysis == nullptr)
        return tvrfErrOutOfMemory;
    // A nonzero status from building the finder is returned after the half-built object is
    // deleted.
    if (const int status = analysis->build())
    {
        delete analysis;
        return status;
    }
    *out = analysis;
    return tvrfOk;
}

int CTRELLANPitchAnalysisIf::destroy (CTRELLANPitchAnalysisIf** analysis)
{
    // A null handle or a null *analysis is refused; otherwise the object is deleted through the
    // interface and the caller's pointer cleared.
    if (analysis == nullptr || *analysis == nullptr)
        return tvrfErrBadArgument;
    delete *analysis;
    *analysis = nullptr;
    return tvrfOk;
}

namespace cantorel
{

namespace
{
constexpr std::uint32_t kStateMagic = 0x00727674u;  // 't', 'v', 'r', 0 read as a little-endian word
// Written into the header; readState reads it but never compares it.
constexpr std::uint32_t kStateVersion = 20203u;

// Writes the most significant byte first, so the stream has the same bytes on any host.
void putWord (unsigned char*& out, std::uint32_t w)
{
    out[0] = static_cast<unsigned char> (w >> 24);
    out[1] = static_cast<unsigned char> (w >> 16);
    out[2] = static_cast<unsigned char> (w >> 8);
    out[3] = static_cast<unsigned char> (w);
    out += 4;
}

std::uint32_t getWord (const unsigned char*& in)
{
    const std::uint32_t w = (std::uint32_t (in[0]) << 24) | (std::uint32_t (in[1]) << 16) | (std::uint32_t (in[2]) << 8) | in[3];
    in += 4;
    return w;
}

// Each record is taken as consecutive host 32-bit words, which putWord writes big-endian, so a
// field keeps its value across hosts of different byte order only if it is itself a 32-bit value.
template <typename Record>
void putRecords (unsigned char*& out, const Record* records, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t words[sizeof (Record) / 4];
        std::memcpy (words, &records[i], sizeof (Record));
        for (auto w : words)
            putWord (out, w);
    }
}

// Mirrors putRecords, reading sizeof(Record)/4 words per record.
template <typename Record>
void getRecords (const unsigned char*& in, Record* records, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t words[sizeof (Record) / 4];
        for (auto& w : words)
            w = getWord (in);
        std::memcpy (&records[i], words, sizeof (Record));
    }
}
} // namespace

CTRELLANPitchAnalysis::CTRELLANPitchAnalysis (CPitchMarksIf* marks_, float sampleRate_, int channels)
    : marks (marks_), sampleRate (sampleRate_), numChannels (channels)
{
    // Durations fixed at construction: at 44100 Hz, time200 is 8820 samples and shortTime is 1852.
    time200 = toSamples (0.2f);
    time25 = toSamples (0.025f);
    time100 = toSamples (0.1f);
    time50 = toSamples (0.05f);
    shortTime = toSamples (0.042f);
    mediumTime = toSamples (0.092f);
    longTime = toSamples (0.184f);
}

CTRELLANPitchAnalysis::~CTRELLANPitchAnalysis()
{
    delete finder;
}

int CTRELLANPitchAnalysis::build()
{
    // Uses a block length of 2048 with the tracker on; the status is passed back to create.
    return CTRELLANExtendedAnalysis::create (&finder, marks, sampleRate, numChannels, 2048, true, 0);
}

int CTRELLANPitchAnalysis::toSamples (float seconds) const
{
    // Floors and then clamps into int range, so a long duration cannot overflow the cast.
    const double samples = std::floor (static_cast<double> (sampleRate) * seconds);
    return static_cast<int> (std::clamp (samples, 0.0, 2147483647.0));
}

int CTRELLANPitchAnalysis::processBlock (const float* const* arrays, int n)
{
    return finder->process (arrays, n);
}

int CTRELLANPitchAnalysis::flush()
{
    return finder->finish();
}

int CTRELLANPitchAnalysis::reset()
{
    // The derived frames and notes are emptied, and the finder's reset status is returned.
    frames.resize (0);
    copyA.resize (0);
    copyB.resize (0);
    notes.resize (0);
    return finder->reset();
}

int CTRELLANPitchAnalysis::runStage (int stage)
{
    // runAllStages runs these from 0 to 8, with stage 0 building frames from the marks; any other
    // number does nothing and succeeds.
    switch (stage)
    {
        case 0: return stageFramesFromMarks();
        case 1: return normaliseLevels();
        case 2: return stageSplitAtJumps();
        case 3: return stageFlattenVibrato();
        case 4: return stageBridgeDeviations();
        case 5: return stageSteadyMedians();
        case 6: return stageSplitAtGlides();
        case 7: return stageSegmentNotes();
        case 8: return stageCleanUpNotes();
        default: return tvrfOk;
    }
}

int CTRELLANPitchAnalysis::runAllStages()
{
    // Stops at the first nonzero status and returns it, leaving the later stages unrun.
    for (int stage = 0; stage <= 8; ++stage)
        if (const int status = runStage (stage))
            return status;
    return tvrfOk;
}

int CTRELLANPitchAnalysis::getNotes (MelodyNote** out)
{
    // The pointer refers to the notes' own storage, valid until they change; a null out still
    // yields the count.
    if (out != nullptr)
        *out = notes.data();
    return notes.size();
}

int CTRELLANPitchAnalysis::getFrames (AnalysisFrame** out)
{
    if (out != nullptr)
        *out = frames.data();
    return frames.size();
}

int CTRELLANPitchAnalysis::getFrameRangeStats (float* pitch, float* level, int a, int b)
{
    // a and b are inclusive frame indices, with 0 <= a <= b < frame count.
    if (a < 0 || a > b || b >= frames.size())
        return tvrfErrBadArgument;
    if (pitch != nullptr)
        *pitch = rangePitch (frames.data(), a, b, false);
    if (level != nullptr)
        *level = meanLevel (a, b);
    return tvrfOk;
}

int CTRELLANPitchAnalysis::reanalyseRange (const float* const* arrays, int n, int markIndex, float targetPitch)
{
    return finder->reanalyseRange (arrays, n, markIndex, targetPitch);
}

float CTRELLANPitchAnalysis::estimateTuningOffset()
{
    std::vector<PitchWeight> pairs;
    pairs.reserve (static_cast<std::size_t> (notes.size()));
    // Each note is weighted by its length, so long notes count more.
    for (int i = 0; i < notes.size(); ++i)
        pairs.push_back ({ notes[i].pitch, static_cast<float> (notes[i].length) });
    return ::estimateTuningOffset (pairs.data(), static_cast<int> (pairs.size()));
}

int CTRELLANPitchAnalysis::estimateKey (int transpose)
{
    std::vector<PitchWeight> pairs;
    pairs.reserve (static_cast<std::size_t> (notes.size()));
    for (int i = 0; i < notes.size(); ++i)
        pairs.push_back ({ notes[i].pitch, static_cast<float> (notes[i].length) });
    // The key estimate uses the tuning offset of the same weighted notes.
    const float offset = ::estimateTuningOffset (pairs.data(), static_cast<int> (pairs.size()));
    return ::estimateKey (pairs.data(), static_cast<int> (pairs.size()), offset, transpose);
}

int CTRELLANPitchAnalysis::setFrames (const AnalysisFrame* source, int n)
{
    // A zero count with a null source is accepted.
    if (n < 0 || (n > 0 && source == nullptr))
        return tvrfErrBadArgument;
    return frames.assign (source, n) ? tvrfOk : tvrfErrOutOfMemory;
}

int CTRELLANPitchAnalysis::setNotes (const MelodyNote* source, int n)
{
    if (n < 0 || (n > 0 && source == nullptr))
        return tvrfErrBadArgument;
    return notes.assign (source, n) ? tvrfOk : tvrfErrOutOfMemory;
}

int CTRELLANPitchAnalysis::buildFramesFromMarks()
{
    return stageFramesFromMarks();
}

void CTRELLANPitchAnalysis::setTrackerThreshold (float db)
{
    finder->setTrackerThreshold (db);
}

float CTRELLANPitchAnalysis::getTrackerThreshold() const
{
    return finder->getTrackerThreshold();
}

int CTRELLANPitchAnalysis::getStateSize()
{
    // Four header words come first, then 24 bytes per mark and 28 per note; 100 marks and 10 notes
    // give 16 + 2400 + 280 = 2696 bytes. These figures must equal the whole-word size putRecords
    // writes per record.
    const std::int64_t size = 16 + 24 * static_cast<std::int64_t> (marks->getNumMarks()) + 28 * static_cast<std::int64_t> (notes.size());
    return size > INT32_MAX ? -1 : static_cast<int> (size);
}

int CTRELLANPitchAnalysis::writeState (unsigned char* out)
{
    // The caller's buffer must hold getStateSize() bytes; a size beyond int range is refused.
    if (out == nullptr || getStateSize() < 0)
        return tvrfErrBadArgument;
    PitchMark* records = nullptr;
    const int numMarks = marks->getMarks (&records);
    putWord (out, kStateMagic);
    putWord (out, kStateVersion);
    putWord (out, static_cast<std::uint32_t> (numMarks));
    putWord (out, static_cast<std::uint32_t> (notes.size()));
    putRecords (out, records, numMarks);
    putRecords (out, notes.data(), notes.size());
    return tvrfOk;
}

bool CTRELLANPitchAnalysis::readState (const unsigned char* in, int bytes)
{
    // Fewer than 16 bytes cannot hold the header.
    if (in == nullptr || bytes < 16)
        return false;
    const unsigned char* p = in;
    if (getWord (p) != kStateMagic)
        return false;
    getWord (p);  // the version does not change the layout
    const std::uint32_t numMarks = getWord (p), numNotes = getWord (p);
    // The byte count must match the header exactly; 64-bit arithmetic keeps huge counts from
    // wrapping.
    if (16 + 24 * std::uint64_t (numMarks) + 28 * std::uint64_t (numNotes) != std::uint64_t (bytes))
        return false;

    std::vector<PitchMark> restoredMarks (numMarks);
    std::vector<MelodyNote> restoredNotes (numNotes);
    getRecords (p, restoredMarks.data(), static_cast<int> (numMarks));
    getRecords (p, restoredNotes.data(), static_cast<int> (numNotes));
    // Positions and frame indices are used as indices later on.
    if (! marksAreConsistent (restoredMarks.data(), numMarks, -1)
        || ! notesAreConsistent (restoredNotes.data(), numNotes, numMarks, -1))
        return false;

    marks->allocate (1);  // a store that was never reserved then takes any count
    if (marks->setMarks (restoredMarks.data(), static_cast<int> (numMarks)) != tvrfOk)
        return false;
    if (! notes.assign (restoredNotes.data(), static_cast<int> (numNotes)))
        return false;
    // Frames are rebuilt from the restored marks and their levels normalised; the statuses of
    // these two calls are not checked.
    stageFramesFromMarks();
    normaliseLevels();
    return true;
}

} // namespace cantorel
