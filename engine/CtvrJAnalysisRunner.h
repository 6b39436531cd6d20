// Runs a voice's analysis steps (CtvrJPositionablePSOLASource::runAnalysisStep) to their end.
// An import may show a progress window and finish later on the message thread; tests run the
// steps in place. The voice owns its runner while an analysis is pending.
#pragma once

class CtvrJPositionablePSOLASource;

class CtvrJAnalysisRunner
{
public:
    enum Outcome
    {
        completed, // the analysis ran to its end
        cancelled, // the user stopped it
        failed     // the driver could not analyse the recording
    };

    virtual ~CtvrJAnalysisRunner() = default;

    // Starts the steps from the first one. The runner reports the outcome through the voice's
    // finishAnalysis, before start returns or later on the message thread.
    virtual void start (CtvrJPositionablePSOLASource& voice) = 0;

    // Stops a run still going and waits for it (at most cancelTimeoutMs); no outcome is
    // reported after this returns.
    virtual void cancelAndWait() = 0;

    static constexpr int cancelTimeoutMs = 10000;
};
