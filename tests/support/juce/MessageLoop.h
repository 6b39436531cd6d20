// Runs the JUCE message loop from a test: until a condition holds or a time-out passes.
#pragma once

#include <functional>

namespace testsupport
{

// Dispatches messages until condition() is true or timeoutMs passes; returns condition().
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

// Dispatches messages for the given time. Only for checks that something does NOT happen
// within a while; to let posted messages arrive, use drainPostedMessages.
void runMessageLoopFor (int milliseconds);

// Dispatches messages until every message posted before this call has been delivered (the
// queue is first in, first out), and those they post in turn, two hops deep; however loaded
// the machine is. False when that takes longer than timeoutMs.
bool drainPostedMessages (int timeoutMs = 10000);

} // namespace testsupport
