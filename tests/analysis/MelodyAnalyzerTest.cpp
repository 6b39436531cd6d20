// The analysis driver: its steps, the side-car cache's bytes and every way a cache can be
// stale, broken or unwritable.
#include "AnalyzerTestSupport.h"

#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CTRELLANPitchAnalysisIf.h"
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace
{
using namespace analysistest;

// The melody every Cache test analyses; SetUp and the quiet-recording test both expect it to give
// three notes, and only its amplitude is varied.
std::vector<float> shortMelody (double rate = 44100.0, double amplitude = 0.5)
{
    auto notes = testsupport::scaleNotes ({ 64, 67, 65 }, 0.3, 0.05, 0.05, amplitude);
    return testsupport::noteSequence (notes, rate, 1.2);
}

// Reads the audio's modification time in whole seconds through POSIX stat, the unit the cache
// header is compared with; if stat fails, the zero-initialised struct makes the result 0.
std::int64_t mtimeOf (const juce::File& f)
{
    struct stat info {};
    ::stat (f.getFullPathName().toRawUTF8(), &info);
    return static_cast<std::int64_t> (info.st_mtime);
}

// Sets access and modification time to the same second so a test can make the audio look newer or
// older than its cache; as a void helper, its ASSERT can end this helper early.
void setMtime (const juce::File& f, std::int64_t seconds)
{
    const utimbuf times { static_cast<time_t> (seconds), static_cast<time_t> (seconds) };
    ASSERT_EQ (::utime (f.getFullPathName().toRawUTF8(), &times), 0);
}

// The side-car path is the audio's full path with ".tva" appended, so "take1.wav" caches to
// "take1.wav.tva"; the load test checks that getCachePath gives this same string.
juce::File cacheOf (const juce::File& audio)
{
    return juce::File (audio.getFullPathName() + ".tva");
}

// Reads the whole file into a byte vector so whole caches can be compared with == and patched by
// offset.
std::vector<unsigned char> bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    const auto* p = static_cast<const unsigned char*> (block.getData());
    return std::vector<unsigned char> (p, p + block.getSize());
}

// Replaces the cache with hand-made bytes so each case starts from exactly the file the test
// built.
void writeBytes (const juce::File& f, const std::vector<unsigned char>& bytes)
{
    f.deleteFile();
    ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
}

// Reads four bytes as one big-endian word: bytes 00 00 01 2C at `at` give 0x0000012C = 300; at + 3
// must lie inside b.
std::uint32_t wordAt (const std::vector<unsigned char>& b, std::size_t at)
{
    return (std::uint32_t (b[at]) << 24) | (std::uint32_t (b[at + 1]) << 16) | (std::uint32_t (b[at + 2]) << 8) | b[at + 3];
}

// Inverse of wordAt: k = 0 stores the top byte (shift 24) and k = 3 the lowest, so 0x0AAAAAAB
// becomes 0A AA AA AB.
void putWordAt (std::vector<unsigned char>& b, std::size_t at, std::uint32_t w)
{
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t> (k)] = static_cast<unsigned char> (w >> (24 - 8 * k));
}

// getMarks points p at the analyser's array and returns its count; the vector copies that range.
std::vector<PitchMark> marksOf (CMelodyAnalyzer& analyzer)
{
    PitchMark* p = nullptr;
    const int n = analyzer.getPitchMarks()->getMarks (&p);
    return std::vector<PitchMark> (p, p + n);
}

// A recording analysed and its cache written once per test.
class Cache : public ::testing::Test
{
protected:
    // Writes the melody, analyses it to the end and writes the cache with the flag set, then keeps
    // marks, notes and cache bytes as the reference every test compares against or damages; the
    // bytes are read only after writeCacheFile reports 1.
    void SetUp() override
    {
        audioFile = folder.file ("take1.wav");
        ASSERT_TRUE (testsupport::writeAudioFile (audioFile, shortMelody(), 44100.0));
        OpenRecording r;
        ASSERT_TRUE (open (r, audioFile));
        ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
        ASSERT_EQ (r.analyzer->writeCacheFile (true), 1);
        marks = marksOf (*r.analyzer);
        notes = notesOf (*r.analyzer);
        bytes = bytesOf (cacheOf (audioFile));
    }

    // Each call binds a fresh analyser, so no state from an earlier openCacheFile call carries
    // over; EXPECT is used because ASSERT cannot return a value from a non-void function.
    int openResult (bool checkAge)
    {
        OpenRecording r;
        EXPECT_TRUE (open (r, audioFile));
        return r.analyzer->openCacheFile (checkAge);
    }

    testsupport::TemporaryFolder folder;
    juce::File audioFile;
    std::vector<PitchMark> marks;
    std::vector<MelodyNote> notes;
    // The cache exactly as first written; re-analysing the same audio is expected to reproduce
    // these bytes.
    std::vector<unsigned char> bytes;
};

// Layout checked here: a 20-byte header (three magic characters and a zero byte, a 64-bit time as
// high then low word, the mark count, the note count), then 24 bytes per mark and 28 per note, all
// big-endian; 100 marks and 3 notes give 20 + 2400 + 84 = 2504 bytes.
TEST_F (Cache, HoldsTheHeaderAndBigEndianRecords)
{
    const std::size_t n = marks.size(), m = notes.size();
    ASSERT_EQ (bytes.size(), 20 + 24 * n + 28 * m);
    EXPECT_EQ (bytes[0], 't');
    EXPECT_EQ (bytes[1], 'v');
    EXPECT_EQ (bytes[2], 'r');
    EXPECT_EQ (bytes[3], 0);
    // The high word is shifted up 32 and ORed with the low one, then cast back to signed, so times
    // before 1970 keep their sign.
    const std::int64_t time = static_cast<std::int64_t> ((std::uint64_t (wordAt (bytes, 4)) << 32) | wordAt (bytes, 8));
    EXPECT_EQ (time, mtimeOf (audioFile));
    EXPECT_EQ (wordAt (bytes, 12), n);
    EXPECT_EQ (wordAt (bytes, 16), m);
    for (std::size_t i = 0; i < n; ++i)
    {
        std::uint32_t words[6];
        // Each record's fields are taken as raw 32-bit patterns, so float fields are compared bit
        // for bit, not by value.
        std::memcpy (words, &marks[i], sizeof words);
        for (std::size_t k = 0; k < 6; ++k)
            ASSERT_EQ (wordAt (bytes, 20 + 24 * i + 4 * k), words[k]) << "mark " << i << " word " << k;
    }
    for (std::size_t i = 0; i < m; ++i)
    {
        std::uint32_t words[7];
        std::memcpy (words, &notes[i], sizeof words);
        for (std::size_t k = 0; k < 7; ++k)
            ASSERT_EQ (wordAt (bytes, 20 + 24 * n + 28 * i + 4 * k), words[k]) << "note " << i << " word " << k;
    }
    EXPECT_EQ (m, 3u);
}

// Open, then load; a loaded analysis must behave like a finished one, down to its analysis frames.
TEST_F (Cache, ReadsBackToTheSameMarksNotesAndFrames)
{
    OpenRecording r;
    ASSERT_TRUE (open (r, audioFile));
    EXPECT_EQ (r.analyzer->getCachePath(), (audioFile.getFullPathName() + ".tva").toStdString());
    ASSERT_EQ (r.analyzer->openCacheFile (true), 0);
    ASSERT_EQ (r.analyzer->loadCacheFile(), 1);
    EXPECT_TRUE (r.analyzer->isDone());
    // Loading leaves nothing to step, so processNextBlock reports finished at once.
    EXPECT_EQ (r.analyzer->processNextBlock(), CMelodyAnalyzer::stepFinished) << "nothing to step after a load";

    const auto loadedMarks = marksOf (*r.analyzer);
    const auto loadedNotes = notesOf (*r.analyzer);
    ASSERT_EQ (loadedMarks.size(), marks.size());
    ASSERT_EQ (loadedNotes.size(), notes.size());
    EXPECT_EQ (std::memcmp (loadedMarks.data(), marks.data(), marks.size() * sizeof (PitchMark)), 0);
    EXPECT_EQ (std::memcmp (loadedNotes.data(), notes.data(), notes.size() * sizeof (MelodyNote)), 0);

    // The same frames as stages 0 and 1 make from the original marks.
    CPitchMarksIf* store = nullptr;
    CTRELLANPitchAnalysisIf* reference = nullptr;
    CPitchMarksIf::create (&store);
    CTRELLANPitchAnalysisIf::create (&reference, store, 44100.0f, 1);
    store->allocate (1);
    // The reference is fed the original marks directly, so any difference in its frames can only
    // come from the load path.
    store->setMarks (marks.data(), static_cast<int> (marks.size()));
    reference->runStage (0);
    reference->runStage (1);
    AnalysisFrame* expected = nullptr;
    AnalysisFrame* loaded = nullptr;
    ASSERT_EQ (reference->getFrames (&expected), r.analyzer->getFrames (&loaded));
    EXPECT_EQ (std::memcmp (expected, loaded, marks.size() * sizeof (AnalysisFrame)), 0);
    CTRELLANPitchAnalysisIf::destroy (&reference);
    CPitchMarksIf::destroy (&store);

    // Key estimation and note-pitch queries must also work on loaded data, not only on a live
    // analysis.
    EXPECT_EQ (r.analyzer->estimateKey (0) >= 0, true);
    EXPECT_NE (r.analyzer->getPitchOfFrameRange (loadedNotes[0].firstFrame, loadedNotes[0].endFrame), 0.0f);
}

TEST_F (Cache, ACacheWithWholeSamplePeriodsIsReadAndKeepsItsValues)
{
    // Caches written before periods were kept to a fraction of a sample hold whole periods
    // and the note pitches measured from them; they load as they are until the recording
    // changes.
    std::vector<unsigned char> old = bytes;
    const std::size_t n = marks.size();
    auto floatAt = [&old] (std::size_t at)
    {
        const std::uint32_t w = wordAt (old, at);
        float f;
        std::memcpy (&f, &w, 4);
        return f;
    };
    auto putFloatAt = [&old] (std::size_t at, float f)
    {
        std::uint32_t w;
        std::memcpy (&w, &f, 4);
        putWordAt (old, at, w);
    };
    bool anyFraction = false;
    for (std::size_t i = 0; i < n; ++i)
    {
        // A mark's period is its sixth word, at byte 20 of its 24-byte record after the 20-byte
        // header; mark 2's period lies at 20 + 48 + 20 = 88.
        const std::size_t at = 20 + 24 * i + 20;
        // Checks that truncation changed at least one period; otherwise the test would prove
        // nothing.
        anyFraction = anyFraction || floatAt (at) != std::trunc (floatAt (at));
        putFloatAt (at, std::trunc (floatAt (at)));
    }
    ASSERT_TRUE (anyFraction) << "the analysis wrote no fractional period";
    const std::size_t firstNote = 20 + 24 * n;
    // The first note's first word, its pitch, is raised by 0.05, so a kept stored pitch can be
    // told apart from one measured again from the marks.
    putFloatAt (firstNote, floatAt (firstNote) + 0.05f);
    writeBytes (cacheOf (audioFile), old);

    OpenRecording r;
    ASSERT_TRUE (open (r, audioFile));
    ASSERT_EQ (r.analyzer->openCacheFile (true), 0);
    ASSERT_EQ (r.analyzer->loadCacheFile(), 1);
    const auto loadedMarks = marksOf (*r.analyzer);
    const auto loadedNotes = notesOf (*r.analyzer);
    ASSERT_EQ (loadedMarks.size(), n);
    ASSERT_EQ (loadedNotes.size(), notes.size());
    EXPECT_FLOAT_EQ (loadedNotes[0].pitch, notes[0].pitch + 0.05f);
    AnalysisFrame* frames = nullptr;
    ASSERT_EQ (r.analyzer->getFrames (&frames), static_cast<int> (n));
    for (std::size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ (loadedMarks[i].period, std::trunc (marks[i].period)) << i;
        EXPECT_EQ (loadedMarks[i].position, marks[i].position) << i;
        // Frame pitch from period p in samples: 69 + 12·log2(44100 / (p·440)); p = 100 gives
        // 44100/44000 ≈ 1.00227, about 0.0033 octaves, so pitch ≈ 69.04; periods below one sample
        // are skipped.
        if (loadedMarks[i].period >= 1.0f)
        {
            EXPECT_FLOAT_EQ (frames[i].pitch, 69.0f + 12.0f * std::log2 (44100.0f / (loadedMarks[i].period * 440.0f))) << i;
        }
    }
    // Loading must not rewrite the old cache with the new fractional periods.
    EXPECT_EQ (bytesOf (cacheOf (audioFile)), old) << "loading leaves the cache as it was";
}

TEST_F (Cache, AgeDecidesOnlyWithCheckAge)
{
    // SetUp wrote the cache with this time, so the stored time equals the audio's.
    const std::int64_t written = mtimeOf (audioFile);
    EXPECT_EQ (openResult (true), 0);
    setMtime (audioFile, written + 1);
    // A cache is stale once the audio is even one second newer than the stored time; without the
    // age check the same cache opens as usable.
    EXPECT_EQ (openResult (true), 1);
    EXPECT_EQ (openResult (false), 0);
    setMtime (audioFile, written - 100);
    EXPECT_EQ (openResult (true), 0) << "a cache newer than its audio is usable";
}

TEST_F (Cache, StoredTimesOfEveryRangeCompareWithoutOverflow)
{
    // The stored time is any signed 64-bit value a file may hold; the format is unchanged.
    const std::int64_t audio = mtimeOf (audioFile);
    const struct
    {
        const char* name;
        std::int64_t stored;
        int expected;
    } cases[] = {
        { "top bit set (the oldest time there is)", INT64_MIN, CMelodyAnalyzer::cacheStale },
        { "top bit set and one more", INT64_MIN + 1, CMelodyAnalyzer::cacheStale },
        { "all bits set (-1)", -1, CMelodyAnalyzer::cacheStale },
        { "a second older than the audio", audio - 1, CMelodyAnalyzer::cacheStale },
        { "the audio's own time", audio, CMelodyAnalyzer::cacheUsable },
        { "newer than the audio", audio + 1, CMelodyAnalyzer::cacheUsable },
        { "the newest time there is", INT64_MAX, CMelodyAnalyzer::cacheUsable },
    };
    for (const auto& c : cases)
    {
        auto patched = bytes;
        // The signed time is split into high and low words as the header holds them: INT64_MIN
        // gives 0x80000000 then 0x00000000, and -1 gives 0xFFFFFFFF twice.
        putWordAt (patched, 4, static_cast<std::uint32_t> (static_cast<std::uint64_t> (c.stored) >> 32));
        putWordAt (patched, 8, static_cast<std::uint32_t> (static_cast<std::uint64_t> (c.stored)));
        writeBytes (cacheOf (audioFile), patched);
        // Stale exactly when the stored time is below the audio's time, even at both ends of the
        // signed range.
        EXPECT_EQ (openResult (true), c.expected) << c.name;
        EXPECT_EQ (openResult (false), CMelodyAnalyzer::cacheUsable) << c.name << ": without the age check any cache is used";
    }
}

TEST_F (Cache, BrokenCachesCountAsMissingAndTheRecordingIsAnalysedAgain)
{
    const std::size_t n = marks.size();
    const std::size_t notesAt = 20 + 24 * n;
    struct Case { const char* name; std::function<void (std::vector<unsigned char>&)> damage; };
    const std::vector<Case> cases {
        { "wrong magic", [] (auto& b) { b[2] = 'x'; } },
        { "truncated by one byte", [] (auto& b) { b.pop_back(); } },
        { "one byte too many", [] (auto& b) { b.push_back (0); } },
        { "header only", [] (auto& b) { b.resize (20); } },
        { "shorter than a header", [] (auto& b) { b.resize (11); } },
        { "empty", [] (auto& b) { b.clear(); } },
        { "huge mark count", [] (auto& b) { putWordAt (b, 12, 0xFFFFFFFFu); } },
        { "mark count whose bytes wrap in 32 bits", [n] (auto& b)
          {
              // 24 * 0x0AAAAAAB = 2^32 + 8: a 32-bit size would promise only 8 bytes.
              putWordAt (b, 12, 0x0AAAAAABu);
              // The file is cut to the header, 8 bytes of marks and the whole note records that
              // fitted before, so a size check done in 32 bits would find the length matching.
              b.resize (20 + 8 + 28 * ((b.size() - 20 - 24 * n) / 28));
          } },
        { "no marks", [&] (auto& b)
          {
              // The note records move to straight after the header and the mark count becomes
              // zero, so the length agrees with the counts and only the empty mark list is wrong.
              std::vector<unsigned char> rest (b.begin() + static_cast<long> (notesAt), b.end());
              b.resize (20);
              putWordAt (b, 12, 0);
              b.insert (b.end(), rest.begin(), rest.end());
          } },
        { "marks out of order", [] (auto& b) { putWordAt (b, 20 + 24 * 2, wordAt (b, 20 + 24 * 1)); } },
        { "negative first mark", [] (auto& b) { putWordAt (b, 20, 0xFFFFFFF0u); } },
        { "last mark short of the end", [n] (auto& b) { putWordAt (b, 20 + 24 * (n - 1), wordAt (b, 20 + 24 * (n - 1)) - 1); } },
        { "note end frame beyond the marks", [n, notesAt] (auto& b) { putWordAt (b, notesAt + 24, static_cast<std::uint32_t> (n + 1)); } },
        { "note first frame negative", [notesAt] (auto& b) { putWordAt (b, notesAt + 20, 0xFFFFFFFFu); } },
        { "note first frame after its end", [notesAt] (auto& b) { putWordAt (b, notesAt + 20, wordAt (b, notesAt + 24) + 1); } },
        { "note end beyond the audio", [notesAt] (auto& b) { putWordAt (b, notesAt + 16, 0x7FFFFFFFu); } },
        { "garbage", [] (auto& b)
          {
              // A fixed seed gives the same garbage on every run; bytes 0 to 3 are kept so the
              // magic still matches and only the contents are broken.
              juce::Random random (7);
              for (std::size_t i = 4; i < b.size(); ++i)
                  b[i] = static_cast<unsigned char> (random.nextInt (256));
          } },
    };
    for (const auto& c : cases)
    {
        auto damaged = bytes;
        c.damage (damaged);
        writeBytes (cacheOf (audioFile), damaged);
        OpenRecording r;
        ASSERT_TRUE (open (r, audioFile));
        // Damage is found with and without the age check, and the broken cache is reported as
        // missing rather than stale.
        EXPECT_EQ (r.analyzer->openCacheFile (true), -1) << c.name;
        EXPECT_EQ (r.analyzer->openCacheFile (false), -1) << c.name;
        EXPECT_EQ (r.analyzer->loadCacheFile(), 0) << c.name;
        // A rejected cache must not stop the recording being analysed again from its audio.
        EXPECT_EQ (runToEnd (*r.analyzer).finished, 1) << c.name;
        EXPECT_EQ (r.analyzer->writeCacheFile (true), 1) << c.name;
        EXPECT_EQ (notesOf (*r.analyzer).size(), notes.size()) << c.name;
        // The analysis is deterministic, so the rewritten cache matches SetUp's byte for byte.
        EXPECT_EQ (bytesOf (cacheOf (audioFile)), bytes) << c.name << ": the analysis again gives the same cache";
    }
}

TEST_F (Cache, AnUnwritableCacheLeavesTheAnalysisInMemory)
{
    // The cache path taken by a folder: nothing can be renamed over it.
    const juce::File cache = cacheOf (audioFile);
    cache.deleteFile();
    ASSERT_TRUE (cache.createDirectory());
    // A file inside the folder keeps it non-empty, so the folder cannot be removed or have a file
    // renamed over it.
    ASSERT_TRUE (cache.getChildFile ("keep").replaceWithText ("x"));
    OpenRecording r;
    ASSERT_TRUE (open (r, audioFile));
    EXPECT_EQ (r.analyzer->openCacheFile (true), -1);
    ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
    // writeCacheFile returns 0 for the refused write, while the notes stay readable.
    EXPECT_EQ (r.analyzer->writeCacheFile (true), 0);
    EXPECT_EQ (notesOf (*r.analyzer).size(), notes.size());
    EXPECT_TRUE (cache.isDirectory());
    // Only the audio and the folder at the cache path may remain; a leftover temporary write file
    // would make three entries.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file left";
}

TEST_F (Cache, AReadOnlyFolderGetsNoCache)
{
    const juce::File cache = cacheOf (audioFile);
    cache.deleteFile();
    ::chmod (folder.get().getFullPathName().toRawUTF8(), 0555);

    // 0 when the analysis stays in memory and the write is refused quietly; a step number otherwise.
    const auto analyseInReadOnlyFolder = [&]() -> int
    {
        OpenRecording r;
        if (! open (r, audioFile))
            return 1;
        if (runToEnd (*r.analyzer).finished != 1)
            return 2;
        if (r.analyzer->writeCacheFile (true) != 0)
            return 3;
        if (notesOf (*r.analyzer).size() != notes.size())
            return 4;
        return 0;
    };

    int result = 0;
    // Any effective user id but 0 runs the check in this process.
    if (::geteuid() != 0)
    {
        result = analyseInReadOnlyFolder();
    }
    else
    {
        // The super-user writes into read-only folders, so the analysis runs in a child process
        // that has given up its privileges.
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // The group is dropped before the user, since after setuid the process can no longer
            // change its group; exit code 10 marks a failed drop, and _exit skips the test
            // framework's cleanup in the child.
            if (::setgid (65534) != 0 || ::setuid (65534) != 0)
                ::_exit (10);
            ::_exit (analyseInReadOnlyFolder());
        }
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // An abnormal child end fails here; otherwise the exit code is the step number the lambda
        // returned.
        ASSERT_TRUE (WIFEXITED (status));
        result = WEXITSTATUS (status);
    }
    ::chmod (folder.get().getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (result, 0);
    EXPECT_FALSE (cache.exists());
}

TEST_F (Cache, ALinkAtTheCachePathIsReplacedNotWrittenThrough)
{
    const juce::File victim = folder.file ("elsewhere.txt");
    ASSERT_TRUE (victim.replaceWithText ("untouched"));
    const juce::File cache = cacheOf (audioFile);
    cache.deleteFile();
    // The cache path becomes a symbolic link to another file; the writer must put a regular file
    // in place of the link, not write through it.
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), cache.getFullPathName().toRawUTF8()), 0);
    OpenRecording r;
    ASSERT_TRUE (open (r, audioFile));
    ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
    // The link target keeps its text and the new cache equals SetUp's bytes.
    ASSERT_EQ (r.analyzer->writeCacheFile (true), 1);
    EXPECT_EQ (victim.loadFileAsString(), "untouched");
    EXPECT_FALSE (cache.isSymbolicLink());
    EXPECT_EQ (bytesOf (cache), bytes);
}

// Other tests call writeCacheFile (false) after runToEnd before reading marks or notes; this shows
// that call returns 0 and creates no file.
TEST_F (Cache, WriteWithoutTheFlagOnlyRefreshesTheViews)
{
    cacheOf (audioFile).deleteFile();
    OpenRecording r;
    ASSERT_TRUE (open (r, audioFile));
    ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
    EXPECT_EQ (r.analyzer->writeCacheFile (false), 0);
    EXPECT_EQ (notesOf (*r.analyzer).size(), notes.size());
    EXPECT_FALSE (cacheOf (audioFile).exists());
}

// A wrapper whose file time cannot be read.
class TimelessWrapper : public CtvrJAudioFileWrapper
{
public:
    // Returns kNoModificationTime for every file, while reading goes through the base wrapper.
    std::int64_t getModificationTime() override { return kNoModificationTime; }
};

TEST_F (Cache, AnUnreadableModificationTimeNeverUsesOrWritesACache)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (audioFile));
    TimelessWrapper audio;
    audio.setReader (reader.get());
    CMelodyAnalyzer analyzer;
    ASSERT_EQ (analyzer.setAudioFile (&audio), 0);
    // With no readable time, even an open without the age check reports 1, stale, so SetUp's cache
    // is never loaded.
    EXPECT_EQ (analyzer.openCacheFile (false), 1) << "an existing cache is stale";
    cacheOf (audioFile).deleteFile();
    ASSERT_EQ (runToEnd (analyzer).finished, 1);
    // No cache is written when the audio's time is unknown, yet the analysis itself still
    // completes.
    EXPECT_EQ (analyzer.writeCacheFile (true), 0);
    EXPECT_FALSE (cacheOf (audioFile).exists());
    EXPECT_EQ (notesOf (analyzer).size(), notes.size());
}

TEST (MelodyAnalyzer, StepsFollowTheLengthOfTheRecording)
{
    testsupport::TemporaryFolder folder;
    // Lengths straddle the 1024-sample block: 5000 → 4 blocks, 4096 → 4, 1023 → 0 and 0 → 0.
    for (const int length : { 5000, 4096, 1023, 0 })
    {
        const juce::File file = folder.file ("len" + juce::String (length) + ".wav");
        testsupport::ToneSpec tone;
        ASSERT_TRUE (testsupport::writeAudioFile (file, testsupport::harmonicTone (tone, 44100.0, length), 44100.0));
        OpenRecording r;
        ASSERT_TRUE (open (r, file));
        EXPECT_EQ (r.analyzer->getNumBlocks(), length / 1024);
        const StepCounts steps = runToEnd (*r.analyzer);
        // Reading takes two steps per block plus two more: 5000 samples give 2·(4 + 1) = 10 steps,
        // an empty file 2; the stage count is 9 for every length.
        EXPECT_EQ (steps.reading, 2 * (length / 1024 + 1)) << length;
        EXPECT_EQ (steps.stages, 9) << length;
        EXPECT_EQ (steps.finished, 1) << length;
        EXPECT_EQ (r.analyzer->processNextBlock(), CMelodyAnalyzer::stepFinished) << "finished stays finished";
        r.analyzer->writeCacheFile (false);
        const auto marks = marksOf (*r.analyzer);
        ASSERT_FALSE (marks.empty());
        // The last mark always sits at the end of the recording, even when it is empty.
        EXPECT_EQ (marks.back().position, length);
        if (length == 0)
        {
            EXPECT_EQ (marks.size(), 1u);
            const auto notes = notesOf (*r.analyzer);
            ASSERT_EQ (notes.size(), 1u);
            // An empty recording gets one default note: pitch 60, length 0 and mean level 0.5.
            EXPECT_EQ (notes[0].pitch, 60.0f);
            EXPECT_EQ (notes[0].length, 0);
            EXPECT_EQ (notes[0].meanLevel, 0.5f);
        }
    }
}

TEST (MelodyAnalyzer, SilenceGivesUnvoicedMarksAndTheDefaultNote)
{
    testsupport::TemporaryFolder folder;
    const juce::File file = folder.file ("silence.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (file, std::vector<float> (30000, 0.0f), 44100.0));
    OpenRecording r;
    ASSERT_TRUE (open (r, file));
    ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
    ASSERT_EQ (r.analyzer->writeCacheFile (true), 1);
    for (const auto& m : marksOf (*r.analyzer))
        EXPECT_EQ (m.voicing, 0.0f) << m.position;
    const auto notes = notesOf (*r.analyzer);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 60.0f);
    EXPECT_EQ (notes[0].endPosition, 30000);
    EXPECT_EQ (r.analyzer->estimateKey (0), -1);
    EXPECT_EQ (r.analyzer->getReferenceFrequency(), 440.0f);

    // ... and it comes back from its cache the same way.
    OpenRecording again;
    ASSERT_TRUE (open (again, file));
    // Even this one-note analysis must round-trip through its cache.
    ASSERT_EQ (again.analyzer->openCacheFile (true), 0);
    ASSERT_EQ (again.analyzer->loadCacheFile(), 1);
    EXPECT_EQ (notesOf (*again.analyzer).size(), 1u);
}

TEST (MelodyAnalyzer, AQuietRecordingIsRaisedToFullScale)
{
    testsupport::TemporaryFolder folder;
    std::vector<std::vector<MelodyNote>> results;
    // Amplitude 1e-5 is 50,000 times below 0.5; once raised to full scale, the quiet melody must
    // give the same notes within 0.02 in pitch and 2 in start position.
    for (const double amplitude : { 0.5, 1e-5 })
    {
        const juce::File file = folder.file ("amp" + juce::String (results.size()) + ".wav");
        ASSERT_TRUE (testsupport::writeAudioFile (file, shortMelody (44100.0, amplitude), 44100.0, testsupport::AudioFileKind::wav, 32));
        OpenRecording r;
        ASSERT_TRUE (open (r, file));
        ASSERT_EQ (runToEnd (*r.analyzer).finished, 1);
        r.analyzer->writeCacheFile (false);
        results.push_back (notesOf (*r.analyzer));
    }
    ASSERT_EQ (results[0].size(), 3u);
    ASSERT_EQ (results[1].size(), results[0].size());
    for (std::size_t i = 0; i < results[0].size(); ++i)
    {
        EXPECT_NEAR (results[1][i].pitch, results[0][i].pitch, 0.02f);
        EXPECT_NEAR (results[1][i].startPosition, results[0][i].startPosition, 2);
    }
}

// A file the analysis cannot take: only what the driver asks before any work.
class FakeFile : public CtvrAudioFile
{
public:
    // Gives only the format facts and a path that does not exist, so a refused file can be told
    // apart without reading a sample.
    FakeFile (float r, int c, int l) : rate (r), channels (c), frames (l) {}
    bool isOpen() override { return true; }
    float getSampleRate() override { return rate; }
    int getNumChannels() override { return channels; }
    int getLength() override { return frames; }
    std::string getPath() override { return "/nonexistent/take.wav"; }

private:
    float rate;
    int channels, frames;
};

TEST (MelodyAnalyzer, RefusesWhatTheAnalysisCannotTakeBeforeAnyWork)
{
    struct Case { float rate; int channels; int length; int expected; };
    // The limits tested: 7999 Hz and 256000 Hz are refused while 8000 Hz is taken; 0 and 48
    // channels are refused while 47 are taken; a length of INT_MAX is refused.
    const Case cases[] = {
        { 7999.0f, 1, 1000, CMelodyAnalyzer::kNotSupported },
        { 256000.0f, 1, 1000, CMelodyAnalyzer::kNotSupported },
        { 44100.0f, 0, 1000, CMelodyAnalyzer::kNotSupported },
        { 44100.0f, 48, 1000, CMelodyAnalyzer::kNotSupported },
        { 44100.0f, 2, INT_MAX, CMelodyAnalyzer::kNotSupported },
        { 8000.0f, 47, 1000, 0 },
    };
    for (const auto& c : cases)
    {
        FakeFile file (c.rate, c.channels, c.length);
        CMelodyAnalyzer analyzer;
        EXPECT_EQ (analyzer.setAudioFile (&file), c.expected) << c.rate << " Hz, " << c.channels << " channels, " << c.length;
        // After a refusal every later call fails quietly: stepping fails, no cache opens, nothing
        // is written and pitch queries give 0.
        if (c.expected != 0)
        {
            EXPECT_EQ (analyzer.processNextBlock(), CMelodyAnalyzer::stepFailed);
            EXPECT_EQ (analyzer.openCacheFile (false), -1);
            EXPECT_EQ (analyzer.writeCacheFile (true), 0);
            EXPECT_EQ (analyzer.getPitchOfFrameRange (0, 1), 0.0f);
        }
    }
    CMelodyAnalyzer unbound;
    // A null source and a wrapper with no reader are both refused as not open, and the unbound
    // analyser still fails each later call quietly.
    EXPECT_EQ (unbound.setAudioFile (nullptr), CMelodyAnalyzer::kSourceNotOpen);
    CtvrJAudioFileWrapper closed;
    EXPECT_EQ (unbound.setAudioFile (&closed), CMelodyAnalyzer::kSourceNotOpen);
    EXPECT_EQ (unbound.processNextBlock(), CMelodyAnalyzer::stepFailed);
    EXPECT_EQ (unbound.loadCacheFile(), 0);
}

TEST (MelodyAnalyzer, ARecordingWithoutAFileHasNoCache)
{
    juce::MemoryOutputStream* sink = new juce::MemoryOutputStream();
    juce::MemoryBlock data;
    {
        juce::WavAudioFormat wav;
        // The writer lives in its own scope so it is destroyed, finishing the WAV data, before a
        // reader parses the block.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (data, false), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto signal = shortMelody();
        const float* channel = signal.data();
        writer->writeFromFloatArrays (&channel, 1, static_cast<int> (signal.size()));
    }
    delete sink;
    juce::WavAudioFormat wav;
    // The reader reads from memory, so the recording has no file path and no side-car path can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, false), true));
    ASSERT_NE (reader, nullptr);
    CtvrJAudioFileWrapper audio;
    audio.setReader (reader.get());
    CMelodyAnalyzer analyzer;
    ASSERT_EQ (analyzer.setAudioFile (&audio), 0);
    EXPECT_TRUE (analyzer.getCachePath().empty());
    EXPECT_EQ (analyzer.openCacheFile (false), -1);
    ASSERT_EQ (runToEnd (analyzer).finished, 1);
    EXPECT_EQ (analyzer.writeCacheFile (true), 0);
    EXPECT_EQ (notesOf (analyzer).size(), 3u);
    // Appending ".tva" to the empty path would name this file in the working folder; it must not
    // be created.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (".tva").exists());
}
} // namespace
