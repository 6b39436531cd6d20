// Broadcast WAVE metadata key names (kept for completeness; nothing reads them).
#pragma once

#include <juce_core/juce_core.h>

// Each including source file holds its own copy (internal linkage), built from its literal
// alone, so the values are ready for any static initialiser in that file.
static const juce::String bwavKeyDescription ("bwav description");
static const juce::String bwavKeyOriginator ("bwav originator");
static const juce::String bwavKeyOriginatorRef ("bwav originator ref");
static const juce::String bwavKeyOriginationDate ("bwav origination date");
static const juce::String bwavKeyOriginationTime ("bwav origination time");
static const juce::String bwavKeyTimeReference ("bwav time reference");
static const juce::String bwavKeyCodingHistory ("bwav coding history");
