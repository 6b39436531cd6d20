// The real-time part of an effect process: rendering on the host's audio thread, which our
// stand-in does not model.
#pragma once

#include "platform/rtas/CEffectProcess.h"

class CEffectProcessRTAS : public virtual CEffectProcess
{
public:
    CEffectProcessRTAS();
    ~CEffectProcessRTAS() override;
};
