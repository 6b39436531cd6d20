/*
 * Runs a voice's analysis steps on a background thread while a progress window offers to cancel.
 * start stores the voice and launches the thread, run steps until the reported progress reaches
 * 100 percent, and threadComplete passes the outcome to the voice. The abandoned flag, set by
 * cancelAndWait and the destructor, stops that last report so a voice that gave up its runner is
 * never called back.
 */
#include "engine/CtvrJAnalysisThread.h"

#include "engine/CtvrJPositionablePSOLASource.h"

CtvrJAnalysisThread::CtvrJAnalysisThread()
    : juce::ThreadWithProgressWindow ("Analyzing", true, true, cancelTimeoutMs, {}, nullptr)
{
}

CtvrJAnalysisThread::~CtvrJAnalysisThread()
{
    // The flag is set before waiting on the thread, so a threadComplete that arrives later reports
    // nothing.
    abandoned = true;
    stopThread (cancelTimeoutMs);
}

void CtvrJAnalysisThread::start (CtvrJPositionablePSOLASource& voiceToAnalyse)
{
    voice = &voiceToAnalyse;
    launchThread (juce::Thread::Priority::normal);
}

void CtvrJAnalysisThread::cancelAndWait()
{
    abandoned = true;
    stopThread (cancelTimeoutMs);
}

void CtvrJAnalysisThread::run()
{
    // runAnalysisStep returns a percentage, with true on the first call only; 50 becomes progress
    // 0.5, and the loop ends at 100.
    float p = voice->runAnalysisStep (true) / 100.0f;
    setProgress (p);

    while (p < 1.0f)
    {
        p = voice->runAnalysisStep (false) / 100.0f;
        // Exit is checked after each step, so a cancel takes effect only once the current step
        // returns.
        if (threadShouldExit())
            return;
        setProgress (p);
    }
}

void CtvrJAnalysisThread::threadComplete (bool userPressedCancel)
{
    if (abandoned || voice == nullptr)
        return;

    // A user cancel takes precedence over a failed analysis.
    const Outcome outcome = userPressedCancel ? cancelled : (voice->hasAnalysisFailed() ? failed : completed);
    // The voice deletes its runner when it takes the outcome: nothing may follow this call.
    voice->finishAnalysis (outcome);
}
