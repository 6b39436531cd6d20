// main() for test suites without JUCE: GoogleTest's own, plus a report of fatal signals.
#include "support/core/CrashReport.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::installCrashReport();
    return RUN_ALL_TESTS();
}
