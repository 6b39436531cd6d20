// A library header by its bare name: found only through an include path of the real library.
#pragma once
#include "CEffectProcessMIDI.h"
