// A platform header that is not the stand-in's.
#pragma once
#include "platform/vst2/aeffect.h.in"
