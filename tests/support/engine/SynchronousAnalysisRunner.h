// Analysis runners for voice tests: one runs every step in place (and can cancel after a given
// step or meddle between steps), one runs the steps on a thread of its own and never reports.
#pragma once

#include "engine/CtvrJAnalysisRunner.h"
#include "engine/CtvrJPositionablePSOLASource.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace testsupport
{

class SynchronousAnalysisRunner : public CtvrJAnalysisRunner
{
public:
    // The steps that ran, the first included, with the percentage each returned.
    std::vector<float> progress;
    // Cancel instead of running the step after this many (-1: never).
    int cancelAfterSteps = -1;
    // Called after every step but the first, with the number of steps run so far.
    std::function<void (CtvrJPositionablePSOLASource&, int)> afterStep;
    bool started = false;
    bool cancelCalled = false;

    void start (CtvrJPositionablePSOLASource& voice) override
    {
        started = true;
        float p = voice.runAnalysisStep (true);
        progress.push_back (p);
        while (p < 100.0f)
        {
            if (cancelAfterSteps >= 0 && (int) progress.size() >= cancelAfterSteps)
            {
                voice.finishAnalysis (cancelled);
                return;
            }
            p = voice.runAnalysisStep (false);
            progress.push_back (p);
            if (afterStep)
                afterStep (voice, (int) progress.size());
        }
        voice.finishAnalysis (voice.hasAnalysisFailed() ? failed : completed);
    }

    void cancelAndWait() override { cancelCalled = true; }
};

class ThreadedAnalysisRunner : public CtvrJAnalysisRunner
{
public:
    explicit ThreadedAnalysisRunner (std::atomic<int>& stepCounter) : steps (stepCounter) {}
    ~ThreadedAnalysisRunner() override { cancelAndWait(); }

    void start (CtvrJPositionablePSOLASource& voice) override
    {
        worker = std::thread ([this, &voice]
        {
            float p = voice.runAnalysisStep (true);
            while (p < 100.0f && ! stop)
            {
                p = voice.runAnalysisStep (false);
                ++steps;
            }
        });
    }

    void cancelAndWait() override
    {
        stop = true;
        if (worker.joinable())
            worker.join();
    }

private:
    std::atomic<int>& steps;
    std::atomic<bool> stop { false };
    std::thread worker;
};

} // namespace testsupport
