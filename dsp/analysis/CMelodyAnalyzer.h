// Turns one recording into the analysis the voices play from (pitch marks, frames, notes,
// tuning offset, key): read back from the side-car cache next to the audio file when that is
// current, or computed block by block and then written to the cache. No threads of its own.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CtvrAudioFile;
class CPitchMarksIf;
class CTRELLANPitchAnalysisIf;

class CMelodyAnalyzer
{
public:
    // processNextBlock results.
    enum StepResult
    {
        stepFinished = 0,     // the analysis is done or was restored (further calls change nothing)
        stepReading = 1,      // a block of the recording was read
        stepStage = 2,        // one post-processing stage ran
        stepFailed = -1,      // no analysis can run: no file, a cache is open, or no memory
        stepNotSupported = -2 // the recording's rate, channel count or length is refused
    };

    // setAudioFile results besides 0.
    static constexpr int kSourceNotOpen = 3000001;
    static constexpr int kNotSupported = stepNotSupported;

    // openCacheFile results.
    enum CacheState { cacheMissing = -1, cacheUsable = 0, cacheStale = 1 };

    static constexpr int kBlockSize = 1024;
    static constexpr int kInitialMarks = 8192;

    CMelodyAnalyzer();
    ~CMelodyAnalyzer();

    // 3000001 when the file is not open; kNotSupported (nothing bound) when the analysis
    // cannot take its rate (7999 < rate < 256000), channels (1..47) or length (below 2^31-1
    // frames); else binds it, seeks it to 0 and returns 0.
    int setAudioFile (CtvrAudioFile* file);

    // -1 missing, unreadable or inconsistent; 1 stale (the audio file is a second or more
    // newer, with checkAge; or its time cannot be read); 0 usable, kept for loadCacheFile.
    int openCacheFile (bool checkAge);
    // 1 when the analysis was restored from the cache opened last; 0 when nothing was open.
    int loadCacheFile();
    // One step: see StepResult.
    int processNextBlock();
    // Refreshes the header and the views; with write set and a completed analysis, writes
    // the cache (whole or not at all) and returns 1; 0 otherwise.
    int writeCacheFile (bool write);

    int getNumBlocks();
    CPitchMarksIf* getPitchMarks() const noexcept { return marks; }
    int getFrames (AnalysisFrame** frames);
    int getNotes (MelodyNote** notes);
    float getSampleRate();
    float getReferenceFrequency() const;
    float getTuningOffset() const noexcept { return tuningOffset; }
    int estimateKey (int transpose);
    // The representative pitch of frames a..b; 0 ("no pitch") for a range the analysis refuses.
    float getPitchOfFrameRange (int a, int b);
    bool isDone() const noexcept { return done != 0; }
    const std::string& getCachePath() const noexcept { return cachePath; }

private:
    struct Header
    {
        unsigned char magic[4] = { 0, 0, 0, 0 };
        std::int64_t modificationTime = 0;
        std::uint32_t numMarks = 0;
        std::uint32_t numNotes = 0;
    };

    bool createParts();
    void refreshViews();
    void forgetCache();
    bool writeCacheAtomically();

    Header header;
    CPitchMarksIf* marks = nullptr;
    CTRELLANPitchAnalysisIf* analysis = nullptr;
    MelodyNote* noteView = nullptr;
    AnalysisFrame* frameView = nullptr;
    int numFrames = 0;
    PitchMark* markView = nullptr;
    CtvrAudioFile* audio = nullptr;
    int done = 0;
    std::string cachePath;
    // The validated contents of the cache opened last (in place of an open stream).
    bool cacheOpen = false;
    std::vector<PitchMark> cachedMarks;
    std::vector<MelodyNote> cachedNotes;
    std::vector<std::vector<float>> blocks;
    std::vector<float*> blockPointers;
    float tuningOffset = 0.0f;
    int pass = -2;
    bool started = false;
    float peak = 0.0f;
    float gain = 1.0f;
};
