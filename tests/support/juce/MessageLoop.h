// Runs the JUCE message loop from a test: until a condition holds or a time-out passes.
#pragma once

#include <functional>

namespace testsupport
{

// Dispatches messages until condition() is true or timeoutMs passes; returns condition().
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

// Dispatches messages for the given time.
void runMessageLoopFor (int milliseconds);

} // namespace testsupport
