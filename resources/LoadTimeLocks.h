// Process-wide locks and the processor-instance counter. They are built when the library
// loads, before a host can create the first plug-in instance, and outlive the last one.
#pragma once

#include <juce_core/juce_core.h>

// Guards the pointer to the one shared look-and-feel and its creation and deletion.
extern juce::CriticalSection lookAndFeelSingletonLock;

// The live processor instances: the first installs the shared look-and-feel, the last
// removes it. Install, uninstall and delete happen under lookAndFeelSingletonLock together
// with the change of this count.
extern juce::Atomic<int> processorInstanceCount;

// Guards the pointer to the one shared buffering reader thread and its creation and deletion.
extern juce::CriticalSection readerThreadSingletonLock;

// Orders the piano roll's deletion of notes against the score display's drawing.
extern juce::CriticalSection pitchViewDeleteLock;
