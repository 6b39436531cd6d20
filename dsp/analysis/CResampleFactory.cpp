/*
 * Checks the arguments, builds a resampler of the requested sample kind and runs its init, so the
 * caller gets either an initialised resampler or null with an error.
 */
#include "dsp/analysis/CResampleFloat.h"
#include "dsp/analysis/CResampleInt.h"

int createResampler (CResampleBase** out, int quality, int maxBlock, int channels, int kind)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = nullptr;
    if (quality < 1 || quality > 120 || maxBlock < 1 || channels < 1 || (kind != CResampleBase::floatSamples && kind != CResampleBase::intSamples))
        return tvrfErrBadArgument;
    tvrfSelectProcessorLevel (-1);
    CResampleBase* made = nullptr;
    if (kind == CResampleBase::floatSamples)
        made = new CResampleFloat (quality, maxBlock, channels);
    else
        made = new CResampleInt (quality, maxBlock, channels);
    if (made == nullptr)
        return tvrfErrOutOfMemory;
    // If init fails, the object is deleted and *out stays null.
    if (const int status = made->init())
    {
        delete made;
        return status;
    }
    *out = made;
    return tvrfOk;
}

int destroyResampler (CResampleBase** resampler)
{
    if (resampler == nullptr || *resampler == nullptr)
        return tvrfErrBadArgument;
    delete *resampler;
    *resampler = nullptr;
    return tvrfOk;
}
