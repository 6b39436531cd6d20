#include "dsp/analysis/TvrfOperationTable.h"

#include "dsp/analysis/CtvrfCcf_If.h"
#include "dsp/analysis/CtvrfFFTGen.h"
#ifndef CANTOREL_NO_AVX_LEVEL
#include "dsp/analysis/TvrfAvxLevel.h"
#endif
#include "dsp/analysis/TvrfPortable.h"
#include "dsp/analysis/TvrfSseLevels.h"

#include <mutex>

namespace
{
constexpr TvrfLevelOps kPortableOps {
    &tvrfportable::allocFloats,
    &tvrfportable::freeAndClear,
    &tvrfportable::zero,
    &tvrfportable::maxIndex,
    &tvrfportable::minIndex,
    &tvrfportable::mean,
    &tvrfportable::stdDev,
    &tvrfportable::maxElementwise,
    &tvrfportable::add,
    &tvrfportable::addConstant,
    &tvrfportable::subtract,
    &tvrfportable::multiply,
    &tvrfportable::multiplyConstant,
    &tvrfportable::divide,
    &tvrfportable::addProduct,
    &tvrfportable::abs,
    &tvrfportable::exp,
    &tvrfportable::sqrt,
    &tvrfportable::thresholdLessLn,
    &tvrfportable::dotProduct,
    &tvrfportable::dotProductLags,
    &tvrfportable::thresholdLess,
    &tvrfportable::thresholdGreater,
    &tvrfportable::packSpectrum,
    &tvrfportable::unpackSpectrum,
    &tvrfportable::addComplex,
    &tvrfportable::multiplySpectrum,
    &tvrfportable::reserved,
    &tvrfportable::phaseSpectrum,
    &tvrfportable::addProductSpectrum,
    &tvrfportable::magnitudeSpectrum,
    &tvrfportable::conjugateSpectrum,
    &tvrfportable::wrapPhase,
    &tvrfportable::sinCos,
    &CtvrfFFTGen::create,
    &CtvrfFFTGen::destroy,
    &tvrfportable::multiplyConjugateSpectrum,
    &tvrfportable::scaleMix,
    &tvrfportable::sumDoubleLanes,
    &tvrfportable::sumSquaresAboveDoubleLanes,
    &tvrfportable::copy,
    &tvrfportable::squareToComplex,
    &tvrfportable::harmonicProduct,
};

// Constant-initialised with the portable entries, so a call before the first selection
// still finds a working implementation.
TvrfOperationTable gTable {
#define TVRF_PORTABLE_INIT(type, name) kPortableOps.name,
    TVRF_LEVEL_ENTRIES (TVRF_PORTABLE_INIT)
#undef TVRF_PORTABLE_INIT
    &CtvrfCcf_If::create,
    &CtvrfCcf_If::destroy,
};

std::mutex gFillLock;
bool gFilled = false;  // guarded by gFillLock
std::atomic<int> gInstalledLevel { tvrfLevelUnset };

// Processor levels compiled into this library, best first. Each row names the feature bit
// the level needs and the function that returns its entries. The SSE2 row needs SSE3 as
// well: its entry points use SSE3 instructions, so a processor with SSE2 alone keeps the
// portable level. The 32-bit build has no AVX level: SSE4.2 is its best.
constexpr TvrfProcessorLevel kBuiltInLevels[] = {
#ifndef CANTOREL_NO_AVX_LEVEL
    { tvrfLevelAVX, tvrfFeatureAVX, &tvrfAvxOps },
#endif
    { tvrfLevelSSE42, tvrfFeatureSSE42, &tvrfSse4Ops },
    { tvrfLevelSSE3, tvrfFeatureSSE3, &tvrfSse3Ops },
    { tvrfLevelSSE2, tvrfFeatureSSE3, &tvrfSse2Ops },
    { tvrfLevelPortable, 0, nullptr },  // end marker
};

void store (const TvrfLevelOps& ops) noexcept
{
#define TVRF_STORE_ENTRY(type, name) gTable.name.store (ops.name, std::memory_order_release);
    TVRF_LEVEL_ENTRIES (TVRF_STORE_ENTRY)
#undef TVRF_STORE_ENTRY
}

// The level a request would install on this processor: the best built-in level that the
// processor supports and that does not exceed the request.
const TvrfProcessorLevel* resolve (int request, int features) noexcept
{
    std::size_t count = 0;
    const auto* levels = tvrfBuiltInLevels (count);
    for (std::size_t i = 0; i < count; ++i)
        if ((features & levels[i].requiredFeature) != 0 && request >= levels[i].level)
            return &levels[i];
    return nullptr;
}
} // namespace

TvrfOperationTable& tvrfTable() noexcept
{
    return gTable;
}

const TvrfLevelOps& tvrfPortableOps() noexcept
{
    return kPortableOps;
}

const TvrfProcessorLevel* tvrfBuiltInLevels (std::size_t& count) noexcept
{
    count = sizeof (kBuiltInLevels) / sizeof (kBuiltInLevels[0]) - 1;
    return kBuiltInLevels;
}

int tvrfGetInstalledLevel()
{
    return gInstalledLevel.load (std::memory_order_acquire);
}

void tvrfSelectProcessorLevel (int level)
{
    const int request = level < 0 ? tvrfLevelAVX : level;

    // Serialised: analysis components are created on more than one thread, and each one
    // asks for a level.
    const std::lock_guard<std::mutex> lock (gFillLock);
    const TvrfProcessorLevel* target = resolve (request, tvrfDetectProcessor());
    const int targetLevel = target != nullptr ? target->level : tvrfLevelPortable;
    if (gFilled && targetLevel == gInstalledLevel.load (std::memory_order_relaxed))
        return;

    // Portable entries first, then the level's over them, so that every entry holds a
    // working implementation at every moment of the fill.
    gFilled = true;
    gInstalledLevel.store (tvrfLevelPortable, std::memory_order_release);
    store (kPortableOps);
    if (target != nullptr)
    {
        store (target->ops());
        gInstalledLevel.store (target->level, std::memory_order_release);
    }
}
