// The AVX processor level of the operation table.
#pragma once

#include "dsp/analysis/TvrfOperationTable.h"

const TvrfLevelOps& tvrfAvxOps() noexcept;
