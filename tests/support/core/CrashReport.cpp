#include "support/core/CrashReport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CANTOREL_TESTS_UNDER_ASAN 1
#else
#define CANTOREL_TESTS_UNDER_ASAN 0
#endif

namespace testsupport
{
namespace
{
// Written by the test thread between tests, read by the handler: a plain buffer, since the
// handler may only make async-signal-safe calls.
char currentTest[512] = "(between tests)";

class TestNameKeeper : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo& info) override
    {
        std::snprintf (currentTest, sizeof (currentTest), "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd (const ::testing::TestInfo&) override
    {
        std::strncpy (currentTest, "(between tests)", sizeof (currentTest));
    }
};

void writeText (const char* text)
{
    auto ignored = ::write (STDERR_FILENO, text, std::strlen (text));
    (void) ignored;
}

extern "C" void reportSignal (int sig)
{
    writeText ("\n*** test process killed by signal ");
    writeText (sigabbrev_np (sig) != nullptr ? sigabbrev_np (sig) : "?");
    writeText (" in test ");
    writeText (currentTest);
    writeText (", on this thread:\n");
    void* frames[64];
    const int n = backtrace (frames, 64);
    backtrace_symbols_fd (frames, n, STDERR_FILENO);
    // The handler was installed with SA_RESETHAND: the default action ends the process with
    // the same signal, so CTest still reports it as such.
    ::raise (sig);
}
} // namespace

void installCrashReport()
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new TestNameKeeper());

    // Loads libgcc's unwinder now, not inside the handler.
    void* warmUp[1];
    backtrace (warmUp, 1);

    struct sigaction action {};
    action.sa_handler = reportSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset (&action.sa_mask);

    const int always[] = { SIGPIPE, SIGABRT };
    for (int sig : always)
        sigaction (sig, &action, nullptr);

    if (! CANTOREL_TESTS_UNDER_ASAN)
    {
        const int faults[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL };
        for (int sig : faults)
            sigaction (sig, &action, nullptr);
    }
}

} // namespace testsupport
