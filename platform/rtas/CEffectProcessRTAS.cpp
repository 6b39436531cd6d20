/*
 * Empty constructor and destructor; nothing is added to CEffectProcess here.
 */
#include "platform/rtas/CEffectProcessRTAS.h"

CEffectProcessRTAS::CEffectProcessRTAS() = default;

CEffectProcessRTAS::~CEffectProcessRTAS() = default;
