/*
 * Creates and destroys the harmony engine through its interface pointer, turning allocation
 * failure into a result code and nulling the caller's pointer after deletion.
 */
#include "dsp/harmony/CQuorvaneV2If.h"

#include "dsp/harmony/QuorvaneV2.h"

#include <new>

int CQuorvaneV2If::create (CQuorvaneV2If*& engine)
{
    engine = nullptr;
    try
    {
        engine = new QuorvaneV2::CQuorvaneV2();
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    return kResultOk;
}

int CQuorvaneV2If::destroy (CQuorvaneV2If*& engine)
{
    if (engine == nullptr)
        return kResultInvalidArgument;
    delete engine;
    engine = nullptr;
    return kResultOk;
}
