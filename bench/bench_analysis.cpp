// The melody analysis end to end through its driver: time per minute of audio at three rates
// and three registers, the cache load against a full analysis, and the peak memory of a
// ten-minute analysis. Goal: at least 300 times real time on one core.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchTrack.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "support/core/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <sys/resource.h>

namespace
{
// A recording that repeats a short melody for as long as asked, without holding it all.
class LoopReader : public juce::AudioFormatReader
{
public:
    LoopReader (std::vector<float> loop_, double rate, juce::int64 frames)
        : juce::AudioFormatReader (nullptr, "loop"), loop (std::move (loop_))
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = 1;
        lengthInSamples = frames;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
        {
            if (dest[c] == nullptr)
                continue;
            // Whole runs of the loop at a time: a division per sample made the reader itself
            // a few per cent of the time measured.
            auto* out = reinterpret_cast<float*> (dest[c]) + offset;
            const auto period = static_cast<juce::int64> (loop.size());
            for (int i = 0; i < n;)
            {
                const juce::int64 at = start + i;
                if (at >= lengthInSamples)
                {
                    std::fill (out + i, out + n, 0.0f);
                    break;
                }
                const juce::int64 from = at % period;
                const int run = static_cast<int> (std::min<juce::int64> ({ period - from, lengthInSamples - at, n - i }));
                std::copy_n (loop.data() + from, run, out + i);
                i += run;
            }
        }
        return true;
    }

private:
    std::vector<float> loop;
};

// Four seconds of melody around a base frequency: steps of a scale with short gaps.
std::vector<float> melodyAround (double baseHz, double rate)
{
    const double base = 69.0 + 12.0 * std::log2 (baseHz / 440.0);
    std::vector<testsupport::NoteSpec> notes;
    const double steps[] = { 0, 2, 4, 2, 0, 5, 7, 4 };
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ base + steps[i], 0.5 * i, 0.45, 0.5 });
    return testsupport::noteSequence (notes, rate, 4.0);
}

int analyse (juce::AudioFormatReader& reader)
{
    CtvrJAudioFileWrapper audio;
    audio.setReader (&reader);
    CMelodyAnalyzer analyzer;
    if (analyzer.setAudioFile (&audio) != 0)
        return -1;
    int step = CMelodyAnalyzer::stepReading;
    while (step > 0)
        step = analyzer.processNextBlock();
    analyzer.writeCacheFile (false);
    MelodyNote* notes = nullptr;
    return step == CMelodyAnalyzer::stepFinished ? analyzer.getNotes (&notes) : -1;
}

long peakResidentKb()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Registered first so that the process's peak is still the start-up one.
void BM_PeakMemoryTenMinutes (benchmark::State& state)
{
    const double rate = 44100.0;
    LoopReader reader (melodyAround (220.0, rate), rate, static_cast<juce::int64> (600 * rate));
    const long before = peakResidentKb();
    int notes = 0;
    for (auto _ : state)
        notes = analyse (reader);
    state.counters["peak_growth_MB"] = static_cast<double> (peakResidentKb() - before) / 1024.0;
    state.counters["notes"] = notes;
}
BENCHMARK (BM_PeakMemoryTenMinutes)->Iterations (1)->Unit (benchmark::kSecond);

// One minute of audio per iteration: the time shown is the time per minute of audio.
void BM_AnalysisPerMinute (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const double baseHz = static_cast<double> (state.range (1));
    LoopReader reader (melodyAround (baseHz, rate), rate, static_cast<juce::int64> (60 * rate));
    int notes = 0;
    for (auto _ : state)
        notes = analyse (reader);
    state.counters["notes"] = notes;
    state.counters["x_realtime"] = benchmark::Counter (60.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_AnalysisPerMinute)
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 80, 220, 1000 } })
    ->ArgNames ({ "rate", "Hz" })
    ->Unit (benchmark::kMillisecond);

// A one-minute recording at 44.1 kHz: restoring it from its cache, against analysing it.
class CachedMinute
{
public:
    CachedMinute()
    {
        const double rate = 44100.0;
        file = juce::File::createTempFile (".wav");
        LoopReader loop (melodyAround (220.0, rate), rate, static_cast<juce::int64> (60 * rate));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
        writer->writeFromAudioReader (loop, 0, loop.lengthInSamples);
        writer.reset();
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        CtvrJAudioFileWrapper audio;
        audio.setReader (reader.get());
        CMelodyAnalyzer analyzer;
        analyzer.setAudioFile (&audio);
        while (analyzer.processNextBlock() > 0)
        {
        }
        analyzer.writeCacheFile (true);
    }
    ~CachedMinute()
    {
        juce::File (file.getFullPathName() + ".tva").deleteFile();
        file.deleteFile();
    }

    juce::File file;
    juce::AudioFormatManager formats;
};

void BM_CacheLoadOneMinute (benchmark::State& state)
{
    static CachedMinute cached;
    std::unique_ptr<juce::AudioFormatReader> reader (cached.formats.createReaderFor (cached.file));
    for (auto _ : state)
    {
        CtvrJAudioFileWrapper audio;
        audio.setReader (reader.get());
        CMelodyAnalyzer analyzer;
        analyzer.setAudioFile (&audio);
        if (analyzer.openCacheFile (true) != CMelodyAnalyzer::cacheUsable || analyzer.loadCacheFile() != 1)
        {
            state.SkipWithError ("cache not usable");
            return;
        }
        analyzer.writeCacheFile (false);
        benchmark::DoNotOptimize (analyzer.getNotes (nullptr));
    }
}
BENCHMARK (BM_CacheLoadOneMinute)->Unit (benchmark::kMillisecond);

void BM_FullAnalysisOneMinuteFromFile (benchmark::State& state)
{
    static CachedMinute cached;
    std::unique_ptr<juce::AudioFormatReader> reader (cached.formats.createReaderFor (cached.file));
    for (auto _ : state)
        benchmark::DoNotOptimize (analyse (*reader));
}
BENCHMARK (BM_FullAnalysisOneMinuteFromFile)->Unit (benchmark::kMillisecond);

// The pitch tracker alone (resampling, filters, frame analysis) over one minute at 44.1 kHz,
// fed as the mark finder feeds it: what it needs for each hop.
void BM_PitchTrackerPerMinute (benchmark::State& state)
{
    const double rate = 44100.0;
    const std::vector<float> loop = melodyAround (static_cast<double> (state.range (0)), rate);
    std::vector<float> minute (static_cast<std::size_t> (60 * rate));
    for (std::size_t i = 0; i < minute.size(); ++i)
        minute[i] = loop[i % loop.size()];
    CPitchTrack* tracker = nullptr;
    if (CPitchTrack::create (&tracker, static_cast<float> (rate), 1, 1) != 0)
    {
        state.SkipWithError ("no tracker");
        return;
    }
    PitchTrackResult result;
    for (auto _ : state)
    {
        tracker->reset();
        for (std::size_t at = 0; at < minute.size();)
        {
            const int need = std::min (tracker->need(), static_cast<int> (minute.size() - at));
            tracker->process (minute.data() + at, need, &result);
            at += static_cast<std::size_t> (need);
        }
        benchmark::DoNotOptimize (result);
    }
    CPitchTrack::destroy (&tracker);
    state.counters["x_realtime"] = benchmark::Counter (60.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_PitchTrackerPerMinute)->Arg (80)->Arg (1000)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
