// A harmony voice for controller and voice tests: the harmony voice over a synthetic reader and a
// hand-made analysis, with notes made over mark ranges. Copies read the same analysis.
#pragma once

#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/FunctionReader.h"
#include "support/engine/TestVoice.h"

#include <cmath>

namespace testsupport
{

class TestHarmonyVoice : public CtvrJHarmonizerPSOLASourceObj
{
public:
    explicit TestHarmonyVoice (FakeVoiceAnalysis& fake, double fileSeconds = 2.0, double rate = 44100.0)
        : TestHarmonyVoice (fake, new SignalProvider (rate, (juce::int64) std::llround (fileSeconds * rate)))
    {
    }

    TestHarmonyVoice (FakeVoiceAnalysis& fake, CtvrJAudioFormatReaderProviderBase* provider)
        : CtvrJHarmonizerPSOLASourceObj (provider, true), analysisFake (fake)
    {
        setAnalysis (&fake);
    }

    // A voice over a steady tone (a period of 200 samples) with flat notes of 40 marks each:
    // add marks every 200 samples over the length first.
    static TestHarmonyVoice* steady (FakeVoiceAnalysis& fake, double seconds = 2.0, float pitch = 60.0f)
    {
        const auto length = (juce::int64) std::llround (seconds * 44100.0);
        auto* v = new TestHarmonyVoice (fake, new FunctionProvider (44100.0, length, [] (juce::int64 p)
                                                                   { return 0.5f * (float) std::sin ((double) p * 2.0 * 3.14159265358979 / 200.0); }));
        const int marks = (int) (length / 200);
        for (int first = 0; first + 40 < marks; first += 40)
        {
            auto* note = v->addNote (first, first + 40, pitch);
            note->setFadeInTime (0.0f);
            note->setFadeOutTime (0.0f);
            note->setVibratoPeriod (0.0f);
            note->setTremoloDepth (0.0f);
        }
        return v;
    }

    // Appends a note over the marks [first, stop].
    CtvrJPitchControllerObject* addNote (int first, int stop, float pitch)
    {
        const auto r = analysisFake.record (first, stop, pitch);
        auto* note = new CtvrJPitchControllerObject (this, &r, r.endPosition, getPitchMarks(), getFrames(), getSampleRate());
        appendNote (note);
        return note;
    }

    int getHeadCutSamples() const noexcept { return headCut; }
    int getTailCutSamples() const noexcept { return tailCut; }

protected:
    CtvrJPositionablePSOLASource* makeCopyOver (CtvrJAudioFormatReaderProviderBase* clone) override
    {
        return new TestHarmonyVoice (analysisFake, clone);
    }

private:
    FakeVoiceAnalysis& analysisFake;
};

} // namespace testsupport
