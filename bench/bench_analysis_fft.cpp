// Real FFT and cross-correlation through the toolkit's table at the installed level.
#include "dsp/analysis/CKKF.h"
#include "dsp/analysis/CtvrfCcf_If.h"
#include "dsp/analysis/CtvrfFFT_If.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The level comes from the second argument and is selected before the object is created; the label
// reads back the level actually installed, which may differ from the argument, so each row shows
// what ran.
static void BM_RealFftForward (benchmark::State& state)
{
    tvrfSelectProcessorLevel (static_cast<int> (state.range (1)));
    const int n = static_cast<int> (state.range (0));
    CtvrfFFT_If* fft = nullptr;
    // The second size argument is the padding factor: 1 makes an N-point transform of N inputs,
    // while the padded case below passes N / L.
    if (tvrfCreateFFT (&fft, n, 1, 0) != tvrfOk)
    {
        state.SkipWithError ("no FFT object");
        return;
    }
    // The input and the output are both N floats, so the real transform's result is packed into as
    // many values as it was given.
    std::vector<float> x (static_cast<std::size_t> (n)), X (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = std::sin (0.1f * static_cast<float> (i));
    for (auto _ : state)
    {
        fft->forward (X.data(), x.data());
        benchmark::DoNotOptimize (X.data());
    }
    // Items are input points, so the reported rate is points transformed per second and rows of
    // different N compare directly.
    state.SetItemsProcessed (state.iterations() * n);
    state.SetLabel ("level " + std::to_string (tvrfGetInstalledLevel()));
    CtvrfFFT_If::destroyOwn (&fft);
}
BENCHMARK (BM_RealFftForward)->ArgsProduct ({ { 256, 1024, 4096, 8192, 32768 }, { 0, -1 } });

// A zero-padded object: N points of which the first L are the window (the pitch tracker's
// spectrum, 1024 of 8192, and its correlation, 4096 of 8192). Compare with the plain N case.
static void BM_RealFftForwardPadded (benchmark::State& state)
{
    tvrfSelectProcessorLevel (static_cast<int> (state.range (2)));
    const int n = static_cast<int> (state.range (0)), window = static_cast<int> (state.range (1));
    CtvrfFFT_If* fft = nullptr;
    // The factor is N / L, for example 8192 / 1024 = 8 or 8192 / 4096 = 2; only sizes where L
    // divides N give a factor that rebuilds N exactly.
    if (tvrfCreateFFT (&fft, window, n / window, 0) != tvrfOk)
    {
        state.SkipWithError ("no FFT object");
        return;
    }
    // Only the L window values are filled, while the output holds all N points of the padded
    // transform.
    std::vector<float> x (static_cast<std::size_t> (window)), X (static_cast<std::size_t> (n));
    for (int i = 0; i < window; ++i)
        x[static_cast<std::size_t> (i)] = std::sin (0.1f * static_cast<float> (i));
    for (auto _ : state)
    {
        fft->forward (X.data(), x.data());
        benchmark::DoNotOptimize (X.data());
    }
    // Counting N rather than L puts the padded rows on the same scale as the plain 8192 row.
    state.SetItemsProcessed (state.iterations() * n);
    state.SetLabel ("level " + std::to_string (tvrfGetInstalledLevel()));
    CtvrfFFT_If::destroyOwn (&fft);
}
BENCHMARK (BM_RealFftForwardPadded)->ArgsProduct ({ { 8192 }, { 1024, 4096 }, { 0, -1 } });

// The full cross-correlation of two length-len signals has 2·len − 1 lags (511 for 256), which
// sizes the output; the small period-7 term keeps the input from being a pure sine.
static void BM_CrossCorrelation (benchmark::State& state)
{
    tvrfSelectProcessorLevel (-1);
    const int len = static_cast<int> (state.range (0));
    CtvrfCcf_If* ccf = nullptr;
    if (tvrfCreateCcf (&ccf, len, 1) != tvrfOk)
    {
        state.SkipWithError ("no correlation object");
        return;
    }
    std::vector<float> x (static_cast<std::size_t> (len)), out (static_cast<std::size_t> (2 * len - 1));
    for (int i = 0; i < len; ++i)
        x[static_cast<std::size_t> (i)] = std::sin (0.05f * static_cast<float> (i)) + 0.01f * static_cast<float> (i % 7);
    const int lengths[] = { len, len };
    for (auto _ : state)
    {
        ccf->compute (out.data(), x.data(), x.data(), lengths);
        benchmark::DoNotOptimize (out.data());
    }
    tvrfDestroyCcf (&ccf);
}
BENCHMARK (BM_CrossCorrelation)->Arg (256)->Arg (1024);

// The mark finder's period estimate for one mark: the whole correlation through transforms
// against only the searched lags summed directly. Arguments: correlator length, values
// correlated, lags searched. The mark finder picks the cheaper of the two from these figures.
static void markCorrelation (benchmark::State& state, bool direct)
{
    // The signal is 2·count long, so the second operand, starting count/2 in, still has count
    // values behind it.
    tvrfSelectProcessorLevel (-1);
    const int n = static_cast<int> (state.range (0)), count = static_cast<int> (state.range (1));
    const int lags = static_cast<int> (state.range (2));
    tvrSPAdapter::CKKF* kkf = nullptr;
    if (tvrSPAdapter::CKKF::create (&kkf, n) != tvrfOk)
    {
        state.SkipWithError ("no estimator");
        return;
    }
    std::vector<float> signal (static_cast<std::size_t> (2 * count));
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin (0.07f * static_cast<float> (i)) + 0.01f * static_cast<float> (i % 5);
    for (auto _ : state)
    {
        // The direct search covers lags around the centre n/2; for n = 256 and 9 lags the bounds
        // are 124 and 132.
        if (direct)
            kkf->correlateWindow (signal.data(), signal.data() + count / 2, count, n / 2 - lags / 2, n / 2 + lags / 2);
        else
            kkf->correlate (signal.data(), signal.data() + count / 2, count, false);
        // Reading the result after each call keeps either path from being optimised away.
        benchmark::DoNotOptimize (kkf->getResult());
    }
    tvrSPAdapter::CKKF::destroy (&kkf);
}
static void BM_MarkCorrelationTransform (benchmark::State& state) { markCorrelation (state, false); }
static void BM_MarkCorrelationDirect (benchmark::State& state) { markCorrelation (state, true); }
// Both variants get the same argument triples, and most sizes appear twice, with a narrow and a
// wide lag search at the same length and count.
#define MARK_CORRELATION_CASES                                                                      \
    Args ({ 256, 88, 9 })->Args ({ 256, 88, 41 })->Args ({ 512, 192, 17 })->Args ({ 512, 192, 65 })   \
        ->Args ({ 4096, 1102, 69 })->Args ({ 4096, 1102, 277 })->Args ({ 8192, 2400, 151 })          \
        ->Args ({ 8192, 2400, 33 })->Args ({ 16384, 4096, 65 })
BENCHMARK (BM_MarkCorrelationTransform)->MARK_CORRELATION_CASES;
BENCHMARK (BM_MarkCorrelationDirect)->MARK_CORRELATION_CASES;

BENCHMARK_MAIN();
