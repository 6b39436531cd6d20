// A recorded voice for note tests: the note-list part of the voice over a synthetic reader and a
// hand-made analysis.
#pragma once

#include "engine/CtvrJPositionablePSOLASource.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/TestVoice.h"

namespace testsupport
{

class TestPSOLAVoice : public CtvrJPositionablePSOLASource
{
public:
    explicit TestPSOLAVoice (FakeVoiceAnalysis& fake, double fileSeconds = 2.0, double rate = 44100.0)
        : CtvrJPositionablePSOLASource (new SignalProvider (rate, (juce::int64) std::llround (fileSeconds * rate)), true),
          analysisFake (fake)
    {
        setAnalysis (&fake);
    }

    TestPSOLAVoice (FakeVoiceAnalysis& fake, CtvrJAudioFormatReaderProviderBase* provider)
        : CtvrJPositionablePSOLASource (provider, true), analysisFake (fake)
    {
        setAnalysis (&fake);
    }

    // Appends a note over the marks [first, stop]; the valid note end defaults to its end.
    CtvrJPitchControllerObject* addNote (int first, int stop, float pitch, int validNoteEnd = -1)
    {
        const auto r = analysisFake.record (first, stop, pitch);
        auto* note = new CtvrJPitchControllerObject (this, &r, validNoteEnd < 0 ? r.endPosition : validNoteEnd,
                                                     getPitchMarks(), getFrames(), getSampleRate());
        appendNote (note);
        return note;
    }

    void setHeadCutSamples (int samples) { headCut = samples; }
    int getHeadCutSamples() const noexcept { return headCut; }
    int getTailCutSamples() const noexcept { return tailCut; }

    CtvrJMovableStretchableAudioFormatReaderSource* createCopy() override { return nullptr; }
    CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>&) override { return nullptr; }

private:
    FakeVoiceAnalysis& analysisFake;
};

} // namespace testsupport
