// A library header through the compiler's search path.
#pragma once
#include <CEffectProcessMIDI.h>
