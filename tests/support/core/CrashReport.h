// Makes a test process that dies of a signal say so before it goes: which signal, which test
// was running, and a backtrace. CTest alone only shows "(SIGPIPE)" or "(SEGFAULT)".
#pragma once

namespace testsupport
{

// Call once from main, after InitGoogleTest. Under the address sanitizer only the signals it
// does not report itself (SIGPIPE, SIGABRT) get a handler.
void installCrashReport();

} // namespace testsupport
