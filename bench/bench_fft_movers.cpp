// The SSE levels' bit-reversal movers of 4-, 8- and 16-byte elements, each member per level at
// n = 2^10 to 2^20, against a scalar loop dst[rev(k)] = src[k] (in place: the same walk
// exchanging k and rev(k) once) with the reversed indices read from a table; the block copies'
// strategy switch (131072 elements of 4 bytes, 65536 of 8 or 16) lies inside the range. Then
// the split-array tile movers against a scalar gather and scatter of the same layout. After
// the runs a table gives each member's time over the scalar loop's.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/sse2/FftBitReverseMovers_sse2.h"
#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"
#include "dsp/primitives/sse4/FftBitReverseMovers_sse4.h"
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using InPlaceMover = void (*) (void*, std::size_t, const std::int32_t*);
using CopyMover = void (*) (const void*, void*, std::size_t, const std::int32_t*);

// One mover family under test: element is the element width in bytes, and the two function arrays
// are indexed by level, 0 for the SSE4 entry and 1 for the SSE2 entry. Each row of kMembers fills
// exactly one of inPlace and copy and leaves the other null, and runMember's caller in main and
// the reporter both read copy[0] != nullptr to tell which placement a member has.
struct Member
{
    const char* name;
    std::size_t element;
    bool swapList;
    InPlaceMover inPlace[2];
    CopyMover copy[2];
};

// The reporter walks this array in order to print its table, so a row added here is both
// registered and reported, as long as its name is unique, since names key the recorded times.
const Member kMembers[] = {
    { "SwapInPlace32", 4, true, { fftBitReverseSwapInPlace32_sse4, fftBitReverseSwapInPlace32_sse2 }, {} },
    { "SwapInPlace32Alt", 4, true, { fftBitReverseSwapInPlace32Alt_sse4, fftBitReverseSwapInPlace32Alt_sse2 }, {} },
    { "SwapInPlace64", 8, true, { fftBitReverseSwapInPlace64_sse4, fftBitReverseSwapInPlace64_sse2 }, {} },
    { "SwapInPlace64Wide", 8, true, { fftBitReverseSwapInPlace64Wide_sse4, fftBitReverseSwapInPlace64Wide_sse2 }, {} },
    { "SwapInPlace128", 16, true, { fftBitReverseSwapInPlace128_sse4, fftBitReverseSwapInPlace128_sse2 }, {} },
    { "SwapCopy32", 4, true, {}, { fftBitReverseSwapCopy32_sse4, fftBitReverseSwapCopy32_sse2 } },
    { "SwapCopy64", 8, true, {}, { fftBitReverseSwapCopy64_sse4, fftBitReverseSwapCopy64_sse2 } },
    { "PermuteInPlace32", 4, false, { fftBitReversePermuteInPlace32_sse4, fftBitReversePermuteInPlace32_sse2 }, {} },
    { "PermuteCopy32", 4, false, {}, { fftBitReversePermuteCopy32_sse4, fftBitReversePermuteCopy32_sse2 } },
    { "PermuteInPlace64", 8, false, { fftBitReversePermuteInPlace64_sse4, fftBitReversePermuteInPlace64_sse2 }, {} },
    { "PermuteCopy64", 8, false, {}, { fftBitReversePermuteCopy64_sse4, fftBitReversePermuteCopy64_sse2 } },
    { "PermuteInPlace128", 16, false, { fftBitReversePermuteInPlace128_sse4, fftBitReversePermuteInPlace128_sse2 }, {} },
    { "PermuteCopy128", 16, false, {}, { fftBitReversePermuteCopy128_sse4, fftBitReversePermuteCopy128_sse2 } },
};

// Indexed like Member's function arrays and main's levelRuns: 0 is SSE4, 1 is SSE2.
const char* const kLevelSuffix[2] = { "_sse4", "_sse2" };

// Smallest k with 2^k >= n, so powers of two map exactly (1024 gives 10) and other sizes round up
// (1000 also gives 10); 0 and 1 give 0.
int log2Of (std::size_t n)
{
    int k = 0;
    while ((std::size_t { 1 } << k) < n)
        ++k;
    return k;
}

// Reverses the low log2Of(n) bits of each index, e.g. with n = 8 (3 bits) index 1 (001) maps to 4
// (100) and 6 (110) to 3 (011); the scalar loops build this once before timing, so their runs
// exclude the reversal arithmetic.
std::vector<std::uint32_t> reversedIndices (std::size_t n)
{
    const int k = log2Of (n);
    std::vector<std::uint32_t> rev (n);
    for (std::size_t j = 0; j < n; ++j)
    {
        std::uint32_t r = 0;
        for (int b = 0; b < k; ++b)
            r |= static_cast<std::uint32_t> ((j >> b) & 1u) << (k - 1 - b);
        rev[j] = r;
    }
    return rev;
}

// 16-byte-aligned arrays of n elements, touched before the runs.
struct Arrays
{
    std::vector<unsigned char> a, b;
    unsigned char* src;
    unsigned char* dst;
    // Both vectors get 64 spare bytes and are filled (with 1 and 2), so their pages are touched
    // before timing.
    Arrays (std::size_t bytes) : a (bytes + 64, 1), b (bytes + 64, 2)
    {
        // The offset 64 - address % 64 lies between 1 and 64, so src lands on a 64-byte boundary
        // (which also meets 16-byte alignment) and src + bytes still ends inside the vector; an
        // already aligned block is moved ahead by a full 64.
        src = a.data() + (64 - reinterpret_cast<std::uintptr_t> (a.data()) % 64);
        dst = b.data() + (64 - reinterpret_cast<std::uintptr_t> (b.data()) % 64);
    }
};

void runMember (benchmark::State& state, const Member& mv, int level, bool copy)
{
    const auto n = static_cast<std::size_t> (state.range (0));
    // The table is built once per benchmark, outside the timed loop, so only the move is measured;
    // n / 4 + 64 ints is the room given to either builder for order log2Of(n).
    std::vector<std::int32_t> table (n / 4 + 64);
    // When true the index table comes from fftBuildSwapPairs, otherwise from
    // fftBuildBitReverseTable; runMember picks the builder from this flag alone.
    if (mv.swapList)
        fftBuildSwapPairs (log2Of (n), table.data());
    else
        fftBuildBitReverseTable (log2Of (n), table.data());
    // Element bytes for n elements, e.g. n = 1024 of 8 bytes gives 8192 bytes per array.
    Arrays arrays (n * mv.element);
    for (auto _ : state)
    {
        // Copy members read src and write dst; in-place members rework src on every iteration, so
        // each iteration starts from the previous one's output.
        if (copy)
            mv.copy[level] (arrays.src, arrays.dst, n, table.data());
        else
            mv.inPlace[level] (arrays.src, n, table.data());
        benchmark::ClobberMemory();
    }
    // Counts each element's bytes once per iteration, so throughput is the array size, not reads
    // plus writes.
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * n * mv.element));
}

template <std::size_t E>
void scalarLoop (benchmark::State& state, bool copy)
{
    // An E-byte aggregate makes each assignment or swap move one whole element, matching the 4-,
    // 8- and 16-byte movers.
    struct Element
    {
        unsigned char bytes[E];
    };
    const auto n = static_cast<std::size_t> (state.range (0));
    const auto rev = reversedIndices (n);
    Arrays arrays (n * E);
    auto* src = reinterpret_cast<Element*> (arrays.src);
    auto* dst = reinterpret_cast<Element*> (arrays.dst);
    for (auto _ : state)
    {
        if (copy)
        {
            for (std::size_t k = 0; k < n; ++k)
                dst[rev[k]] = src[k];
        }
        else
        {
            // Exchanging only when k < rev[k] moves each pair once and leaves fixed points alone;
            // with n = 8, k = 1 swaps with 4 and k = 4 is then skipped, whereas swapping at both
            // would undo the first exchange.
            for (std::size_t k = 0; k < n; ++k)
                if (k < rev[k])
                    std::swap (src[k], src[rev[k]]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * n * E));
}

// Tiles of rows x 64 columns from arrays with the stride of a 2^20-value transform's rows.
constexpr std::size_t kStride = 4096;

void tileSplit (benchmark::State& state, int level, bool store)
{
    // rows is the tile height; every tile is 64 columns wide and each row of the split arrays
    // starts kStride floats after the previous one.
    const auto rows = static_cast<std::size_t> (state.range (0));
    std::vector<float> re (rows * kStride + 16, 1.0f), im (rows * kStride + 16, 2.0f);
    // 128 floats per row hold the tile's 64 real and 64 imaginary values.
    std::vector<float> buffer (rows * 128 + 16);
    // The heap's blocks are 16-byte aligned: the aligned paths.
    float* b = buffer.data();
    float* r = re.data();
    float* i = im.data();
    // Level 0 selects the SSE4 routines and any other value the SSE2 ones, matching kLevelSuffix.
    const auto load = level == 0 ? fftLoadTileSplit_sse4 : fftLoadTileSplit_sse2;
    const auto put = level == 0 ? fftStoreTileSplit_sse4 : fftStoreTileSplit_sse2;
    for (auto _ : state)
    {
        // store writes the buffer back into the re and im arrays; otherwise the tile is gathered
        // from them into the buffer.
        if (store)
            put (r, i, b, kStride, static_cast<std::int32_t> (rows), 64);
        else
            load (r, i, b, kStride, static_cast<std::int32_t> (rows), 64);
        benchmark::ClobberMemory();
    }
    // 64 columns times two 4-byte floats per row, e.g. 64 rows count 32768 bytes.
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * rows * 64 * 8));
}

void tileSplitScalar (benchmark::State& state, bool store)
{
    const auto rows = static_cast<std::size_t> (state.range (0));
    std::vector<float> re (rows * kStride, 1.0f), im (rows * kStride, 2.0f), buffer (rows * 128);
    for (auto _ : state)
    {
        // Reset per iteration so every pass walks the same 128 floats per row.
        float* b = buffer.data();
        // Buffer order per row: for each group of 8 columns, 4 real then 4 imaginary values for
        // the group's columns 0-3, then the same for columns 4-7, so a row's first 16 buffer
        // floats are re[0..3], im[0..3], re[4..7], im[4..7].
        for (std::size_t row = 0; row < rows; ++row)
            for (std::size_t g = 0; g < 8; ++g)
                for (std::size_t half = 0; half < 2; ++half)
                    for (float* part : { re.data(), im.data() })
                        for (std::size_t c = 0; c < 4; ++c, ++b)
                        {
                            // Column 8g + 4half + c visits 0 to 63 exactly once per row.
                            float& v = part[row * kStride + 8 * g + 4 * half + c];
                            if (store)
                                v = *b;
                            else
                                *b = v;
                        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * rows * 64 * 8));
}

// Prints the usual output, then each member over the scalar loop of its width and placement.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps the normal console output and records each iteration run's adjusted real time under
    // its full name, which includes the "/argument" suffix; aggregate rows and failed runs are
    // left out so they cannot overwrite a measurement.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    // Runs after all benchmarks, so every recorded time is available; each member is matched to
    // the scalar loop of the same bit width and placement, e.g. PermuteCopy64 at n = 4096 reads
    // BM_PermuteCopy64_sse4/4096 and BM_ScalarCopy64/4096.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-22s %8s %12s %12s %12s %10s %10s\n", "member", "n", "sse4", "sse2", "scalar", "sse4/sc", "sse2/sc");
        for (const Member& mv : kMembers)
        {
            const bool copy = mv.copy[0] != nullptr;
            const std::string scalar = std::string ("BM_Scalar") + (copy ? "Copy" : "InPlace") + std::to_string (8 * mv.element);
            // Must cover the sizes main registers, 1024 up to 2^20 by doubling; a size or level
            // that did not run prints a time of 0.
            for (std::size_t n = 1024; n <= (std::size_t { 1 } << 20); n *= 2)
            {
                const std::string size = "/" + std::to_string (n);
                const double a = get (std::string ("BM_") + mv.name + "_sse4" + size);
                const double b = get (std::string ("BM_") + mv.name + "_sse2" + size);
                const double s = get (scalar + size);
                // Ratios are member time over scalar time, so values below 1 mean the member is
                // faster; a missing scalar time prints 0 instead of dividing by zero.
                std::printf ("%-22s %8zu %12.0f %12.0f %12.0f %10.2f %10.2f\n", mv.name, n, a, b, s, s > 0 ? a / s : 0.0,
                             s > 0 ? b / s : 0.0);
            }
        }
        for (const char* dir : { "Load", "Store" })
            for (int rows : { 64, 256 })
            {
                const std::string size = "/" + std::to_string (rows);
                const double s = get (std::string ("BM_TileSplit") + dir + "Scalar" + size);
                for (const char* level : kLevelSuffix)
                {
                    const double t = get (std::string ("BM_TileSplit") + dir + level + size);
                    std::printf ("TileSplit%-6s%-6s rows %4d: %10.0f vs scalar %10.0f: %.2f\n", dir, level, rows, t, s,
                                 s > 0 ? t / s : 0.0);
                }
            }
    }

private:
    // Returns 0 for names with no recorded run, which the printing treats as absent.
    double get (const std::string& name) const
    {
        const auto it = times.find (name);
        return it == times.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Index 0 (SSE4 members) runs only with SSE4.1 support and index 1 (SSE2 members) only with
    // SSE3 support; unsupported levels are never registered, so their table entries read 0.
    const bool levelRuns[2] = { __builtin_cpu_supports ("sse4.1") != 0, __builtin_cpu_supports ("sse3") != 0 };
    // Registering per size in the outer loop makes runs proceed size by size, each size's members
    // followed by its scalar loops.
    for (std::int64_t n = 1024; n <= (std::int64_t { 1 } << 20); n *= 2)
    {
        for (const Member& mv : kMembers)
            for (int level = 0; level < 2; ++level)
                if (levelRuns[level])
                {
                    const bool copy = mv.copy[0] != nullptr;
                    benchmark::RegisterBenchmark ((std::string ("BM_") + mv.name + kLevelSuffix[level]).c_str(), runMember, mv,
                                                  level, copy)
                        ->Arg (n);
                }
        for (bool copy : { false, true })
        {
            const std::string place = copy ? "Copy" : "InPlace";
            // Scalar names end in the element width in bits (32, 64, 128), which Finalize rebuilds
            // as 8 * element.
            benchmark::RegisterBenchmark (("BM_Scalar" + place + "32").c_str(), scalarLoop<4>, copy)->Arg (n);
            benchmark::RegisterBenchmark (("BM_Scalar" + place + "64").c_str(), scalarLoop<8>, copy)->Arg (n);
            benchmark::RegisterBenchmark (("BM_Scalar" + place + "128").c_str(), scalarLoop<16>, copy)->Arg (n);
        }
    }
    for (std::int64_t rows : { 64, 256 })
        for (bool store : { false, true })
        {
            const std::string dir = store ? "Store" : "Load";
            for (int level = 0; level < 2; ++level)
                if (levelRuns[level])
                    benchmark::RegisterBenchmark (("BM_TileSplit" + dir + kLevelSuffix[level]).c_str(), tileSplit, level, store)
                        ->Arg (rows);
            // The scalar tile loop needs no CPU feature and is always registered.
            benchmark::RegisterBenchmark (("BM_TileSplit" + dir + "Scalar").c_str(), tileSplitScalar, store)->Arg (rows);
        }
    // The custom reporter replaces the default display so the ratio tables follow the normal
    // output.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
