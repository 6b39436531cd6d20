// What every fuzz target shares: JUCE set up once per process, a private scratch folder that
// also serves as home and configuration folder, and a way to let posted messages arrive so
// that nothing one input started is still pending when the next one runs.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport
{

// Call from LLVMFuzzerInitialize. Idempotent.
void initialise();

// Shuts JUCE down and removes the scratch folder; for programs that return from main.
void shutdown();

// Removed when the process ends.
juce::File scratchFolder();

// Writes the input to a file in the scratch folder (replacing it) and returns it.
juce::File writeScratchFile (const juce::String& name, const std::uint8_t* data, std::size_t size);

// Delivers every message posted so far (and what those post in turn). Aborts when that
// does not finish, since a message loop that never settles is a hang.
void settleMessages();

// Reports a broken invariant the way a crash is reported, so libFuzzer keeps the input.
[[noreturn]] void fail (const char* what);

} // namespace fuzzsupport
