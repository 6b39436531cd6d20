/*
 * Defines, at namespace scope, the locks and the counter that the header declares.
 */
#include "resources/LoadTimeLocks.h"

juce::CriticalSection lookAndFeelSingletonLock;
juce::Atomic<int> processorInstanceCount { 0 };
juce::CriticalSection readerThreadSingletonLock;
juce::CriticalSection pitchViewDeleteLock;
