// Inside the toolkit: the process-wide table behind the tvrf* entries, the set of
// implementations one processor level installs, and the list of levels built into this
// library. Only the toolkit's own files and its tests include this.
#pragma once

#include "dsp/analysis/TvrfLibrary.h"

#include <atomic>
#include <cstddef>

using TvrfAllocFloatsFn = float* (*) (int);
using TvrfFreeAndClearFn = void (*) (float**);
using TvrfFillFn = int (*) (float*, int);
using TvrfExtremeIndexFn = int (*) (const float*, float*, int*, int);
using TvrfStatisticFn = int (*) (const float*, float*, int);
using TvrfBinaryFn = int (*) (float*, const float*, int);
using TvrfConstantFn = int (*) (float*, float, int);
using TvrfTernaryFn = int (*) (float*, const float*, const float*, int);
using TvrfThresholdFn = int (*) (float*, float, float, int);
using TvrfDotFn = int (*) (const float*, const float*, float*, int);
using TvrfDotLagsFn = int (*) (const float*, const float*, float*, int, int, int, int, int);
using TvrfPackFn = int (*) (float*, const float*, const float*, int);
using TvrfScaleMixFn = int (*) (float*, float*, float, float, float, int);
using TvrfHarmonicProductFn = int (*) (float*, const float*, float, int);
using TvrfSumDoubleFn = int (*) (const float*, double*, int);
using TvrfSumSquaresDoubleFn = int (*) (const float*, float, double, double*, int);
using TvrfUnpackFn = int (*) (float*, float*, const float*, int);
using TvrfReservedFn = void (*)();
using TvrfSinCosFn = int (*) (float*, float*, const float*, int);
using TvrfCreateFFTFn = int (*) (CtvrfFFT_If**, int, int, int);
using TvrfDestroyFFTFn = int (*) (CtvrfFFT_If**);
using TvrfCreateCcfFn = int (*) (CtvrfCcf_If**, int, int);
using TvrfDestroyCcfFn = int (*) (CtvrfCcf_If**);

// Entries 0 to 34, in table order, with the multi-lag dot product beside entry 19, then the
// toolkit's own unnumbered ones: the entries a processor level installs.
#define TVRF_LEVEL_ENTRIES(X)                          \
    X (TvrfAllocFloatsFn, allocFloats)                 \
    X (TvrfFreeAndClearFn, freeAndClear)               \
    X (TvrfFillFn, zero)                               \
    X (TvrfExtremeIndexFn, maxIndex)                   \
    X (TvrfExtremeIndexFn, minIndex)                   \
    X (TvrfStatisticFn, mean)                          \
    X (TvrfStatisticFn, stdDev)                        \
    X (TvrfBinaryFn, maxElementwise)                   \
    X (TvrfBinaryFn, add)                              \
    X (TvrfConstantFn, addConstant)                    \
    X (TvrfBinaryFn, subtract)                         \
    X (TvrfBinaryFn, multiply)                         \
    X (TvrfConstantFn, multiplyConstant)               \
    X (TvrfBinaryFn, divide)                           \
    X (TvrfTernaryFn, addProduct)                      \
    X (TvrfFillFn, abs)                                \
    X (TvrfFillFn, exp)                                \
    X (TvrfFillFn, sqrt)                               \
    X (TvrfThresholdFn, thresholdLessLn)               \
    X (TvrfDotFn, dotProduct)                          \
    X (TvrfDotLagsFn, dotProductLags)                  \
    X (TvrfThresholdFn, thresholdLess)                 \
    X (TvrfThresholdFn, thresholdGreater)              \
    X (TvrfPackFn, packSpectrum)                       \
    X (TvrfUnpackFn, unpackSpectrum)                   \
    X (TvrfBinaryFn, addComplex)                       \
    X (TvrfBinaryFn, multiplySpectrum)                 \
    X (TvrfReservedFn, reserved)                       \
    X (TvrfBinaryFn, phaseSpectrum)                    \
    X (TvrfTernaryFn, addProductSpectrum)              \
    X (TvrfBinaryFn, magnitudeSpectrum)                \
    X (TvrfFillFn, conjugateSpectrum)                  \
    X (TvrfBinaryFn, wrapPhase)                        \
    X (TvrfSinCosFn, sinCos)                           \
    X (TvrfCreateFFTFn, createFFT)                     \
    X (TvrfDestroyFFTFn, destroyFFT)                   \
    X (TvrfBinaryFn, multiplyConjugateSpectrum)        \
    X (TvrfScaleMixFn, scaleMix)                       \
    X (TvrfSumDoubleFn, sumDoubleLanes)                \
    X (TvrfSumSquaresDoubleFn, sumSquaresAboveDoubleLanes) \
    X (TvrfBinaryFn, copy)                             \
    X (TvrfBinaryFn, squareToComplex)                  \
    X (TvrfHarmonicProductFn, harmonicProduct)

// One level's implementations of the entries above.
struct TvrfLevelOps
{
#define TVRF_DECLARE_FIELD(type, name) type name;
    TVRF_LEVEL_ENTRIES (TVRF_DECLARE_FIELD)
#undef TVRF_DECLARE_FIELD
};

// The live table. Entries are atomic because a fill may run while another thread calls
// through the table; each entry always holds a working implementation. Entries 35 and 36
// are the same at every level and are never refilled.
struct TvrfOperationTable
{
#define TVRF_DECLARE_ATOMIC(type, name) std::atomic<type> name;
    TVRF_LEVEL_ENTRIES (TVRF_DECLARE_ATOMIC)
#undef TVRF_DECLARE_ATOMIC
    std::atomic<TvrfCreateCcfFn> createCcf;
    std::atomic<TvrfDestroyCcfFn> destroyCcf;
};

TvrfOperationTable& tvrfTable() noexcept;

// The toolkit's own implementations (level 0).
const TvrfLevelOps& tvrfPortableOps() noexcept;

// A processor level built into this library: the feature bit it needs and its entries.
struct TvrfProcessorLevel
{
    int level;
    int requiredFeature;
    const TvrfLevelOps& (*ops)() noexcept;
};

// The processor levels built in, best first (the portable level is not among them).
const TvrfProcessorLevel* tvrfBuiltInLevels (std::size_t& count) noexcept;
