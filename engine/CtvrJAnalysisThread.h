// The "Analyzing" window of an import: the voice's analysis steps run on their own thread while
// the window shows the progress and offers to cancel. Never modal: the outcome reaches the voice
// on the message thread when the thread ends.
#pragma once

#include "engine/CtvrJAnalysisRunner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class CtvrJAnalysisThread : public CtvrJAnalysisRunner,
                            public juce::ThreadWithProgressWindow
{
public:
    CtvrJAnalysisThread();
    ~CtvrJAnalysisThread() override;

    void start (CtvrJPositionablePSOLASource& voice) override;
    void cancelAndWait() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    CtvrJPositionablePSOLASource* voice = nullptr;
    std::atomic<bool> abandoned { false };

    JUCE_DECLARE_NON_COPYABLE (CtvrJAnalysisThread)
};
