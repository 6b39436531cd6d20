// The SSE processor levels of the operation table: SSE4.2 (level 5) and the SSE2/SSE3 entry
// points, which levels 4 (SSE3) and 3 (SSE2) both install; the two differ only in their FFT
// class.
#pragma once

#include "dsp/analysis/TvrfOperationTable.h"

const TvrfLevelOps& tvrfSse4Ops() noexcept;
const TvrfLevelOps& tvrfSse3Ops() noexcept;
const TvrfLevelOps& tvrfSse2Ops() noexcept;
