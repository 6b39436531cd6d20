/*
 * The knobs and the call log are function-local statics, built on first use. Only the log is
 * guarded by a mutex.
 */
#include "platform/rtas/RtasStandIn.h"

#include <mutex>

namespace
{
std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& log()
{
    static std::vector<std::string> calls;
    return calls;
}
} // namespace

RtasStandIn::Knobs& RtasStandIn::knobs()
{
    static Knobs current;
    return current;
}

void RtasStandIn::reset()
{
    // Replaces the knobs wholesale, which also drops any afterControlAdded hook.
    knobs() = Knobs();
    clearCalls();
}

void RtasStandIn::record (const std::string& call)
{
    const std::lock_guard<std::mutex> hold (logLock());
    log().push_back (call);
}

std::vector<std::string> RtasStandIn::calls()
{
    const std::lock_guard<std::mutex> hold (logLock());
    // Returns a copy, so callers can read it while other threads keep recording.
    return log();
}

void RtasStandIn::clearCalls()
{
    const std::lock_guard<std::mutex> hold (logLock());
    log().clear();
}
