/*
 * Runs the melody analysis of one open audio file and keeps its results in a side-car cache next
 * to it. After setAudioFile a caller either restores the cache (openCacheFile reads and checks it
 * into memory, loadCacheFile hands it to the analysis) or calls processNextBlock repeatedly: a
 * peak pass over the audio, a second pass feeding normalised blocks to the analysis, nine stages,
 * then the results. writeCacheFile stores a finished analysis as big-endian 32-bit words;
 * cacheOpen, started, pass and done carry the state between these calls.
 */
#include "dsp/analysis/CMelodyAnalyzer.h"

#include "dsp/analysis/AnalysisValidation.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CTRELLANPitchAnalysisIf.h"
#include "dsp/analysis/CtvrAudioFile.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The file starts with these 4 bytes, then the audio's modification time as two words (high
// first), the mark count and the note count: the 20 header bytes, followed by all marks and then
// all notes.
constexpr unsigned char kMagic[4] = { 't', 'v', 'r', 0 };
constexpr std::uint64_t kHeaderBytes = 20;

// Big-endian: the bytes 00 00 01 2C give 300.
std::uint32_t readWord (const unsigned char* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

void appendWord (std::vector<unsigned char>& out, std::uint32_t w)
{
    out.push_back (static_cast<unsigned char> (w >> 24));
    out.push_back (static_cast<unsigned char> (w >> 16));
    out.push_back (static_cast<unsigned char> (w >> 8));
    out.push_back (static_cast<unsigned char> (w));
}

// Every record type is whole 32-bit words, so each is read word by word and its bytes copied in,
// which brings float fields back bit for bit; p ends past the last record.
template <typename Record>
void readRecords (const unsigned char*& p, std::vector<Record>& records)
{
    for (auto& record : records)
    {
        std::uint32_t words[sizeof (Record) / 4];
        for (auto& w : words)
            w = readWord (p), p += 4;
        std::memcpy (&record, words, sizeof (Record));
    }
}

template <typename Record>
void appendRecords (std::vector<unsigned char>& out, const Record* records, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::uint32_t words[sizeof (Record) / 4];
        std::memcpy (words, &records[i], sizeof (Record));
        for (auto w : words)
            appendWord (out, w);
    }
}

// The whole of a regular file, or false when it cannot be read.
bool readWholeFile (const std::string& path, std::vector<unsigned char>& bytes)
{
    // Opened without waiting: a FIFO of that name would block a plain open until a writer came.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return false;
    }
    FILE* f = ::fdopen (fd, "rb");
    if (f == nullptr)
    {
        ::close (fd);
        return false;
    }
    bool ok = info.st_size >= 0;
    if (ok)
    {
        bytes.resize (static_cast<std::size_t> (info.st_size));
        // An empty file needs no read; the caller then rejects it as shorter than the header.
        ok = bytes.empty() || std::fread (bytes.data(), 1, bytes.size(), f) == bytes.size();
        // The file must not have grown while it was read.
        ok = ok && std::fgetc (f) == EOF;
    }
    std::fclose (f);
    return ok;
}
} // namespace

CMelodyAnalyzer::CMelodyAnalyzer() = default;

CMelodyAnalyzer::~CMelodyAnalyzer()
{
    if (analysis != nullptr)
        CTRELLANPitchAnalysisIf::destroy (&analysis);
    if (marks != nullptr)
        CPitchMarksIf::destroy (&marks);
}

int CMelodyAnalyzer::setAudioFile (CtvrAudioFile* file)
{
    if (file == nullptr || ! file->isOpen())
        return kSourceNotOpen;
    // Example: 44100 Hz stereo passes; 256000 Hz or 48 channels are refused with kNotSupported and
    // change nothing.
    const float rate = file->getSampleRate();
    const int channels = file->getNumChannels();
    const int length = file->getLength();
    // The analysis takes these rates and channel counts only; positions are 32-bit.
    if (! (rate > 7999.0f && rate < 256000.0f) || channels < 1 || channels > 47 || length < 0 || length >= INT_MAX)
        return kNotSupported;
    audio = file;
    audio->seek (0);
    const std::string path = audio->getPath();
    // Without a path there is no place for a side-car cache.
    cachePath = path.empty() ? std::string() : path + ".tva";
    // Clearing done keeps processNextBlock from taking the new file as restored from a cache.
    done = 0;
    return 0;
}

void CMelodyAnalyzer::forgetCache()
{
    cacheOpen = false;
    cachedMarks.clear();
    cachedMarks.shrink_to_fit();
    cachedNotes.clear();
    cachedNotes.shrink_to_fit();
}

// cacheMissing for anything unreadable or inconsistent, cacheStale when the audio has no time to
// compare or, with checkAge, is newer than the stored time, and cacheUsable only when the records
// were kept; the in-memory cache is dropped first in every case.
int CMelodyAnalyzer::openCacheFile (bool checkAge)
{
    forgetCache();
    if (audio == nullptr || ! audio->isOpen() || cachePath.empty())
        return cacheMissing;

    std::vector<unsigned char> bytes;
    if (! readWholeFile (cachePath, bytes) || bytes.size() < kHeaderBytes)
        return cacheMissing;
    const unsigned char* p = bytes.data();
    if (std::memcmp (p, kMagic, 4) != 0)
        return cacheMissing;

    Header read;
    std::memcpy (read.magic, p, 4);
    read.modificationTime = static_cast<std::int64_t> ((std::uint64_t (readWord (p + 4)) << 32) | readWord (p + 8));
    read.numMarks = readWord (p + 12);
    read.numNotes = readWord (p + 16);

    // Everything the voices will index by comes from here: check it all.
    const std::int64_t length = audio->getLength();
    // The size must match the counts exactly, computed in 64 bits so large counts cannot wrap: 10
    // marks and 2 notes need 20 + 240 + 56 = 316 bytes.
    if (kHeaderBytes + 24 * std::uint64_t (read.numMarks) + 28 * std::uint64_t (read.numNotes) != bytes.size())
        return cacheMissing;
    // At least one mark and at most one per sample plus one (positions run from 0 to the length),
    // with counts that fit the int casts made later.
    if (read.numMarks < 1 || std::int64_t (read.numMarks) > length + 1 || read.numMarks > INT_MAX || read.numNotes > INT_MAX)
        return cacheMissing;
    std::vector<PitchMark> restoredMarks (read.numMarks);
    std::vector<MelodyNote> restoredNotes (read.numNotes);
    p += kHeaderBytes;
    readRecords (p, restoredMarks);
    readRecords (p, restoredNotes);
    if (! marksAreConsistent (restoredMarks.data(), read.numMarks, length)
        || ! notesAreConsistent (restoredNotes.data(), read.numNotes, read.numMarks, length))
        return cacheMissing;

    const std::int64_t audioTime = audio->getModificationTime();
    if (audioTime == CtvrAudioFile::kNoModificationTime)
        return cacheStale;  // nothing to compare with: analyse again
    // Compared, not subtracted: a stored time with its top bit set would overflow.
    if (checkAge && audioTime > read.modificationTime)
        return cacheStale;

    header = read;
    cachedMarks = std::move (restoredMarks);
    cachedNotes = std::move (restoredNotes);
    cacheOpen = true;
    return cacheUsable;
}

bool CMelodyAnalyzer::createParts()
{
    if (marks == nullptr && CPitchMarksIf::create (&marks) != 0)
        return false;
    if (analysis == nullptr
        && CTRELLANPitchAnalysisIf::create (&analysis, marks, audio->getSampleRate(), audio->getNumChannels()) != 0)
        return false;
    return true;
}

// 1 once the cached marks and notes are installed, else 0; every path past the first check forgets
// the in-memory cache, so a second call returns 0.
int CMelodyAnalyzer::loadCacheFile()
{
    if (audio == nullptr || ! audio->isOpen() || ! cacheOpen)
        return 0;
    if (marks == nullptr && CPitchMarksIf::create (&marks) != 0)
    {
        forgetCache();
        return 0;
    }
    marks->allocate (1);  // so that the store takes the cached count
    if (! createParts() || marks->setMarks (cachedMarks.data(), static_cast<int> (cachedMarks.size())) != 0
        || analysis->setNotes (cachedNotes.data(), static_cast<int> (cachedNotes.size())) != 0)
    {
        forgetCache();
        return 0;
    }
    forgetCache();
    // Only stages 0 and 1 run on restored data, against 0 to 8 in processNextBlock.
    analysis->runStage (0);
    analysis->runStage (1);
    refreshViews();
    tuningOffset = analysis->estimateTuningOffset();
    // done set while started is false is what processNextBlock reads as restored from a cache.
    done = 1;
    return 1;
}

// Each call does one step and returns stepReading, stepStage or stepFinished; pass -2 is the peak
// scan, -1 the scaled read into the analysis, 0 to 8 one stage each, after which the views and
// tuning are taken once.
int CMelodyAnalyzer::processNextBlock()
{
    // While a cache is open and not yet loaded, processing is refused.
    if (audio == nullptr || ! audio->isOpen() || cacheOpen)
        return stepFailed;
    if (done != 0 && ! started)
        return stepFinished;  // restored from the cache: nothing to compute

    if (! started)
    {
        if (marks == nullptr)
        {
            if (CPitchMarksIf::create (&marks) != 0)
                return stepFailed;
            marks->allocate (kInitialMarks);
        }
        if (! createParts())
            return stepFailed;
        const int channels = audio->getNumChannels();
        blocks.assign (static_cast<std::size_t> (channels), std::vector<float> (kBlockSize, 0.0f));
        blockPointers.clear();
        for (auto& b : blocks)
            blockPointers.push_back (b.data());
        audio->seek (0);
        pass = -2;
        peak = 0.0f;
        started = true;
    }

    if (pass < 0)
    {
        const int got = audio->readBlock (blockPointers.data(), kBlockSize);
        // The reader's count is clamped to 0..kBlockSize before any buffer is indexed by it.
        const int d = std::max (0, std::min (got, kBlockSize));
        if (pass == -2)
        {
            // This pass only looks for the peak, so the block is free to take its magnitudes.
            // The running peak goes into the first one, where the toolkit's scan starts: a
            // NaN sample is then passed over, as a one-sample loop passes it over.
            if (d > 0)
                for (auto& b : blocks)
                {
                    tvrfAbs (b.data(), d);
                    b[0] = std::max (peak, b[0]);
                    tvrfMaxIndex (b.data(), &peak, nullptr, d);
                }
            // A short block marks the end of the file: the reader rewinds and the gain is set so
            // the peak becomes about 1, e.g. peak 0.5 gives gain 2; silence gives about 1e24.
            if (d < kBlockSize)
            {
                audio->seek (0);
                gain = static_cast<float> (1.0 / (static_cast<double> (peak) + 1e-24));
                pass = -1;
            }
            return stepReading;
        }
        // Every sample is scaled by the same gain, so the loudest one of the file reaches a
        // magnitude of about 1.
        for (auto& b : blocks)
            for (int i = 0; i < d; ++i)
                b[static_cast<std::size_t> (i)] *= gain;
        analysis->processBlock (blockPointers.data(), d);
        if (d < kBlockSize)
        {
            analysis->flush();
            pass = 0;
        }
        return stepReading;
    }

    if (pass <= 8)
    {
        analysis->runStage (pass);
        ++pass;
        return stepStage;
    }

    if (done == 0)
    {
        refreshViews();
        tuningOffset = analysis->estimateTuningOffset();
        done = 1;
    }
    return stepFinished;
}

// Header counts and view pointers come from the live marks store and analysis; the header time is
// the audio's current one.
void CMelodyAnalyzer::refreshViews()
{
    std::memcpy (header.magic, kMagic, 4);
    if (audio != nullptr && audio->isOpen())
        header.modificationTime = audio->getModificationTime();
    header.numMarks = marks != nullptr ? static_cast<std::uint32_t> (marks->getMarks (&markView)) : 0;
    if (marks == nullptr)
        markView = nullptr;
    if (analysis != nullptr)
    {
        header.numNotes = static_cast<std::uint32_t> (analysis->getNotes (&noteView));
        numFrames = analysis->getFrames (&frameView);
    }
    else
    {
        header.numNotes = 0;
        noteView = nullptr;
        frameView = nullptr;
        numFrames = 0;
    }
}

int CMelodyAnalyzer::writeCacheFile (bool write)
{
    if (audio == nullptr || ! audio->isOpen())
        return 0;
    refreshViews();
    // Only a completed analysis of a file whose time can be compared later is kept.
    if (! write || done == 0 || cachePath.empty() || header.modificationTime == CtvrAudioFile::kNoModificationTime)
        return 0;
    return writeCacheAtomically() ? 1 : 0;
}

bool CMelodyAnalyzer::writeCacheAtomically()
{
    std::vector<unsigned char> bytes;
    bytes.reserve (kHeaderBytes + 24 * std::size_t (header.numMarks) + 28 * std::size_t (header.numNotes));
    bytes.insert (bytes.end(), kMagic, kMagic + 4);
    appendWord (bytes, static_cast<std::uint32_t> (static_cast<std::uint64_t> (header.modificationTime) >> 32));
    appendWord (bytes, static_cast<std::uint32_t> (static_cast<std::uint64_t> (header.modificationTime)));
    appendWord (bytes, header.numMarks);
    appendWord (bytes, header.numNotes);
    appendRecords (bytes, markView, header.numMarks);
    appendRecords (bytes, noteView, header.numNotes);

    // A temporary file next to the cache, renamed over it: readers see the old cache or the
    // new one, never a part, and a link at the cache path is replaced, not written through.
    std::string temporary = cachePath + ".XXXXXX";
    // mkstemp replaces the Xs with a unique name and creates the file for its owner only; the
    // fchmod that follows gives others read permission as well.
    const int fd = ::mkstemp (temporary.data());
    if (fd < 0)
        return false;
    ::fchmod (fd, 0644);
    bool ok = true;
    // Short writes continue where they stopped and EINTR retries; a zero or failed write ends the
    // loop with failure.
    for (std::size_t written = 0; ok && written < bytes.size();)
    {
        const ssize_t n = ::write (fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += ok ? static_cast<std::size_t> (n) : 0;
    }
    // fsync before the rename, so the data reaches the disk before the cache name points at it.
    ok = ::fsync (fd) == 0 && ok;
    ok = ::close (fd) == 0 && ok;
    // On any failure the temporary file is removed and the old cache, if any, stays as it was.
    if (ok && ::rename (temporary.c_str(), cachePath.c_str()) == 0)
        return true;
    ::unlink (temporary.c_str());
    return false;
}

int CMelodyAnalyzer::getNumBlocks()
{
    return audio != nullptr ? audio->getLength() / kBlockSize : 0;
}

// Unlike getNotes, this asks the analysis directly instead of using the view taken at the last
// refresh.
int CMelodyAnalyzer::getFrames (AnalysisFrame** frames)
{
    int n = 0;
    AnalysisFrame* view = nullptr;
    if (analysis != nullptr)
        n = analysis->getFrames (&view);
    if (frames != nullptr)
        *frames = view;
    return n;
}

int CMelodyAnalyzer::getNotes (MelodyNote** notes)
{
    if (notes != nullptr)
        *notes = noteView;
    return static_cast<int> (header.numNotes);
}

float CMelodyAnalyzer::getSampleRate()
{
    return audio != nullptr ? audio->getSampleRate() : 0.0f;
}

float CMelodyAnalyzer::getReferenceFrequency() const
{
    // tuningOffset is in semitones: +1 gives 440 * 2^(1/12), about 466.16 Hz.
    return 440.0f * std::pow (2.0f, tuningOffset / 12.0f);
}

int CMelodyAnalyzer::estimateKey (int transpose)
{
    return analysis != nullptr ? analysis->estimateKey (transpose) : -1;
}

float CMelodyAnalyzer::getPitchOfFrameRange (int a, int b)
{
    float pitch = 0.0f;
    if (analysis == nullptr || analysis->getFrameRangeStats (&pitch, nullptr, a, b) != 0)
        return 0.0f;
    return pitch;
}
