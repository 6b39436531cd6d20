// The voice's message-thread edits: its element written and read back, copies whole and note by
// note, notes inserted from elements, timing variation on a beat grid and the note trims of the
// head and tail cuts.
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/FunctionReader.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testsupport::FakeVoiceAnalysis;
using testsupport::TestPSOLAVoice;

namespace
{
// A voice of the given length with a mark every spacing samples and notes over mark ranges.
struct Voice
{
    Voice (const Voice&) = delete;

    Voice (std::initializer_list<std::pair<int, int>> ranges, double rate = 44100.0, int spacing = 441, double seconds = 2.0)
        : sampleRate (rate)
    {
        fake.addMarks (0, (int) (seconds * rate), spacing, [] (int p) { return 60.0f + (float) (p % 7); });
        voice = std::make_unique<TestPSOLAVoice> (fake, seconds, rate);
        for (auto r : ranges)
            voice->addNote (r.first, r.second, 60.0f + (float) r.first / 10.0f);
    }

    CtvrJPitchControllerObject& operator[] (int i) { return *voice->getPitchObject (i); }
    TestPSOLAVoice* operator->() { return voice.get(); }

    double sampleRate;
    FakeVoiceAnalysis fake;
    std::unique_ptr<TestPSOLAVoice> voice;
};

juce::String text (const juce::XmlElement& e) { return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()); }

juce::String text (juce::XmlElement* e)
{
    std::unique_ptr<juce::XmlElement> owned (e);
    return text (*owned);
}

// The note's element without its play state.
juce::String noteText (CtvrJPitchControllerObject& note)
{
    std::unique_ptr<juce::XmlElement> e (note.createXml ("n", 1));
    e->removeAttribute ("iCurPlayIdx");
    return text (*e);
}

std::vector<juce::String> notesOf (CtvrJPositionablePSOLASource& v)
{
    std::vector<juce::String> result;
    for (int i = 0; i < v.getNumNotes(); ++i)
        result.push_back (noteText (*v.getPitchObject (i)));
    return result;
}

std::unique_ptr<CtvrJPositionablePSOLASource> asVoice (CtvrJMovableStretchableAudioFormatReaderSource* source)
{
    auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (source);
    EXPECT_NE (voice, nullptr);
    return std::unique_ptr<CtvrJPositionablePSOLASource> (voice);
}

struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

} // namespace

// ---- the element ---------------------------------------------------------------------------

TEST (PSOLAVoiceElement, WritesTheSettingsInOrderAfterTheBaseAndReadsThemBackToTheSameText)
{
    Voice a ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    a->setGlobalDrift (0.7f);
    a->setGlobalTune (0.25f);
    a->setKeyIndex (5);
    a->setSendMidi (false);
    a->setGlobalFormantShift (3.0f);
    a[1].setPitchOffset (2.0f);

    // Notes made by hand start with a play index outside their marks, which a restore mends.
    {
        std::unique_ptr<juce::XmlElement> own (a->createXml ("AudioObject", 1));
        a->restoreFromXml (own.get(), 1);
    }

    std::unique_ptr<juce::XmlElement> xml (a->createXml ("AudioObject", 1));
    ASSERT_EQ (xml->getTagName(), "AudioObject");
    const char* const expected[] = { "PlaybackOffset", "Start", "End", "SelfBPM", "EnableTempoAdaption", "ExternalBPM",
                                     "SourceName", "UUID", "SourceColor", "OriginalFileLength",
                                     "GlobalDrift", "GlobalTune", "RandomOffset", "GlobalTimeVariation",
                                     "GlobalTimeQuantize", "GlobalTimeQuantizeUnit", "GlobalFormantShift",
                                     "GlobalTransitionFactor", "AllowResizingOfObject", "SendMIDI", "KeyIdx",
                                     "OriginalTuningFreq", "TargetTuningFreq", "EnableTuningPrefCompensation",
                                     "NumOfPitches" };
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (expected));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expected[i]) << i;

    // Integers where the element stores flags and counts, the formant shift as a ratio.
    EXPECT_EQ (xml->getStringAttribute ("SendMIDI"), "0");
    EXPECT_EQ (xml->getStringAttribute ("AllowResizingOfObject"), "1");
    EXPECT_EQ (xml->getStringAttribute ("KeyIdx"), "5");
    EXPECT_EQ (xml->getStringAttribute ("NumOfPitches"), "3");
    EXPECT_NEAR (xml->getDoubleAttribute ("GlobalFormantShift"), std::pow (2.0, 3.0 / 12.0), 1e-6);
    ASSERT_EQ (xml->getNumChildElements(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (text (*xml->getChildElement (i)), text (a[i].createXml ("Pitch_" + juce::String (i), 1)));

    // Without notes: no count, no children.
    std::unique_ptr<juce::XmlElement> bare (a->createXml ("Copy", 0));
    EXPECT_FALSE (bare->hasAttribute ("NumOfPitches"));
    EXPECT_EQ (bare->getNumChildElements(), 0);

    // A voice with no notes reads the element and writes the same text.
    Voice b ({});
    EXPECT_TRUE (b->restoreFromXml (xml.get(), 1));
    EXPECT_EQ (text (b->createXml ("AudioObject", 1)), text (*xml));
    EXPECT_EQ (b->getNumNotes(), 3);
    EXPECT_EQ (b->getNumOfPitches(), 3);
    EXPECT_EQ (b[0].getNextNote(), &b[1]);

    EXPECT_FALSE (b->restoreFromXml (nullptr, 1));
}

TEST (PSOLAVoiceElement, RestoreReadsTheSettingsThenTheNotesUnderOneChangeMessage)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    v->setTuningCompensation (true);
    v->setOriginalTuningFreq (430.0f);
    v->setTargetTuningFreq (435.0f);
    const float display = v->getDisplayPitchOffset(), tuning = v->getTuningPitchOffset();
    ASSERT_NE (display, 0.0f);
    v->setGlobalDrift (0.3f);
    v->setGlobalTune (4.0f);
    v->setKeyIndex (7);
    v->setGlobalTransitionFactor (0.6f);
    const double random = v->getRandomOffset();

    ChangeCounter changes;
    v->addChangeListener (&changes);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    changes.count = 0;

    // Missing attributes: drift 1 and tune 0, the rest as they were.
    juce::XmlElement empty ("AudioObject");
    ASSERT_TRUE (v->restoreFromXml (&empty, 0));
    EXPECT_FLOAT_EQ (v->getGlobalDrift(), 1.0f);
    EXPECT_FLOAT_EQ (v->getGlobalTune(), 0.0f);
    EXPECT_EQ (v->getKeyIndex(), 7);
    EXPECT_FLOAT_EQ (v->getGlobalTransitionFactor(), 0.6f);
    EXPECT_DOUBLE_EQ (v->getRandomOffset(), random);
    EXPECT_FLOAT_EQ (v->getOriginalTuningFreq(), 430.0f);
    EXPECT_EQ (v->getNumNotes(), 3);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (changes.count, 1);

    // The tuning frequencies are read as they stand; the offsets derived from them stay.
    std::unique_ptr<juce::XmlElement> xml (v->createXml ("AudioObject", 1));
    xml->setAttribute ("OriginalTuningFreq", 445.5);
    xml->setAttribute ("TargetTuningFreq", 441.25);
    xml->setAttribute ("KeyIdx", 2);
    xml->getChildByName ("Pitch_1")->setAttribute ("fCurrentPitchOffset", 3.5);

    // An equal count keeps the note objects and overwrites them.
    std::vector<CtvrJPitchControllerObject*> before { &v[0], &v[1], &v[2] };
    changes.count = 0;
    ASSERT_TRUE (v->restoreFromXml (xml.get(), 1));
    EXPECT_FLOAT_EQ (v->getOriginalTuningFreq(), 445.5f);
    EXPECT_FLOAT_EQ (v->getTargetTuningFreq(), 441.25f);
    EXPECT_EQ (v->getKeyIndex(), 2);
    EXPECT_FLOAT_EQ (v->getDisplayPitchOffset(), display);
    EXPECT_FLOAT_EQ (v->getTuningPitchOffset(), tuning);
    ASSERT_EQ (v->getNumNotes(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (&v[i], before[(size_t) i]);
    EXPECT_FLOAT_EQ (v[1].fCurrentPitchOffset, 3.5f);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (changes.count, 1);

    // A different count rebuilds the list; 0 asks the analysis, which this voice has none of.
    Voice w ({ { 10, 50 }, { 50, 90 } });
    std::vector<CtvrJPitchControllerObject*> old { &w[0], &w[1] };
    ASSERT_TRUE (w->restoreFromXml (xml.get(), 1));
    ASSERT_EQ (w->getNumNotes(), 3);
    EXPECT_EQ (notesOf (*w.voice), notesOf (*v.voice));
    xml->setAttribute ("NumOfPitches", 0);
    ASSERT_TRUE (w->restoreFromXml (xml.get(), 1));
    EXPECT_EQ (w->getNumNotes(), 0);

    v->removeChangeListener (&changes);
}

TEST (PSOLAVoiceElement, AStoredCountNeverMakesMoreNotesThanItsChildrenBack)
{
    Voice source ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    std::unique_ptr<juce::XmlElement> full (source->createXml ("AudioObject", 1));

    struct Case { juce::int64 count; std::vector<int> children; int notes; };
    for (const Case& c : { Case { 1000000000, { 0, 1 }, 2 }, Case { 3, { 0, 2 }, 3 }, Case { 2, { 0, 1, 2 }, 2 },
                          Case { 5, {}, 0 }, Case { -4, { 0 }, 0 } })
    {
        juce::XmlElement xml (*full);
        xml.deleteAllChildElements();
        xml.setAttribute ("NumOfPitches", juce::String (c.count));
        for (int child : c.children)
            xml.addChildElement (source[child].createXml ("Pitch_" + juce::String (child), 1));

        Voice v ({});
        ASSERT_TRUE (v->restoreFromXml (&xml, 1));
        ASSERT_EQ (v->getNumNotes(), c.notes) << c.count;
        for (int child : c.children)
        {
            if (child < c.notes)
            {
                EXPECT_EQ (noteText (v[child]), noteText (source[child])) << c.count;
            }
        }

        // A missing child leaves its note as constructed.
        if (c.count == 3)
        {
            std::unique_ptr<CtvrJPitchControllerObject> fresh (
                new CtvrJPitchControllerObject (v.voice.get(), nullptr, 0, v->getPitchMarks(), v->getFrames(), 44100.0f));
            EXPECT_EQ (noteText (v[1]), noteText (*fresh));
            EXPECT_EQ (v[0].getNextNote(), &v[1]);
        }
    }
}

// ---- copies --------------------------------------------------------------------------------

TEST (PSOLAVoiceCopies, ACopyReadsItsOwnReaderAndHasTheSameNotesButItsOwnRandomOffset)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    v->setPlaybackOffset (1.5);
    v->setGlobalDrift (0.4f);
    v[2].setPitchOffset (-3.0f);

    auto copy = asVoice (v->createCopy());
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->getProvider(), v->getProvider());
    EXPECT_NE (copy->getReader(), v->getReader());
    EXPECT_NE (copy->getRandomOffset(), v->getRandomOffset());
    EXPECT_EQ (notesOf (*copy), notesOf (*v.voice));
    EXPECT_DOUBLE_EQ (copy->getPlaybackOffset(), v->getPlaybackOffset());
    EXPECT_FLOAT_EQ (copy->getGlobalDrift(), 0.4f);

    // Apart from RandomOffset the copy writes the same settings.
    std::unique_ptr<juce::XmlElement> a (v->createXml ("Copy", 0)), b (copy->createXml ("Copy", 0));
    b->setAttribute ("RandomOffset", a->getDoubleAttribute ("RandomOffset"));
    EXPECT_EQ (text (*a), text (*b));
}

TEST (PSOLAVoiceCopies, ACopyOfNotesHoldsExactlyTheNamedNotesInIndexOrder)
{
    Voice v ({ { 0, 20 }, { 20, 40 }, { 40, 60 }, { 60, 80 }, { 80, 100 }, { 100, 120 }, { 120, 140 } });
    const auto all = notesOf (*v.voice);

    struct Case { juce::Array<int> indices; std::vector<int> notes; };
    for (const Case& c : { Case { { 2, 5 }, { 2, 5 } }, Case { { 5, 2 }, { 2, 5 } }, Case { { 3, 3 }, { 3, 3 } },
                           Case { { 9, 1, -1 }, { 1 } } })
    {
        auto copy = asVoice (v->createCopyOfNotes (c.indices));
        ASSERT_NE (copy, nullptr);
        std::vector<juce::String> expected;
        for (int i : c.notes)
            expected.push_back (all[(size_t) i]);
        EXPECT_EQ (notesOf (*copy), expected) << c.indices[0];
        EXPECT_EQ (copy->getNumOfPitches(), (int) c.notes.size());
    }
}

TEST (PSOLAVoiceCopies, ANoteFromAnElementGoesAfterTheNotesThatStartNoLater)
{
    Voice v ({ { 10, 50 }, { 50, 90 }, { 90, 130 } });
    std::unique_ptr<juce::XmlElement> second (v[1].createXml ("pitch", 1));
    second->setAttribute ("fCurrentPitchOffset", 7.0);
    auto* inserted = v->insertPitchObjectFromXml (second.get());
    ASSERT_EQ (v->getNumNotes(), 4);
    EXPECT_EQ (&v[2], inserted);
    EXPECT_EQ (v[1].getNextNote(), inserted);
    EXPECT_EQ (inserted->getNextNote(), &v[3]);
    EXPECT_DOUBLE_EQ (inserted->getStartTime(), v[1].getStartTime());

    // Earlier than every note: first.
    std::unique_ptr<juce::XmlElement> early (v[0].createXml ("pitch", 1));
    early->setAttribute ("iCurStartSamplePos", 0);
    auto* first = v->addNoteFromXml (early.get());
    EXPECT_EQ (first, &v[0]);
    EXPECT_EQ (v->getNumOfPitches(), 5);
    EXPECT_EQ (v->addNoteFromXml (nullptr), nullptr);
}

// ---- timing variation ----------------------------------------------------------------------

namespace
{
// At 48 kHz with a mark every 200 samples: 1.0 s is mark 240, 1.0625 s mark 255, 1.125 s mark
// 270, and 96 marks make 0.4 s. The grid step is 0.25 beats at 120 BPM: 0.125 s.
constexpr double timingRate = 48000.0;
int markAt (double seconds) { return (int) std::lround (seconds * timingRate / 200.0); }

struct TimingVoice : Voice
{
    explicit TimingVoice (double noteStart)
        : Voice ({ { 0, markAt (noteStart) }, { markAt (noteStart), markAt (noteStart) + 96 },
                   { markAt (noteStart) + 96, markAt (noteStart) + 192 } },
                 timingRate, 200, 3.0)
    {
        voice->setAllowResizing (false);
        voice->setRandomOffset (0.0);
        voice->setTimeQuantizeUnit (0.25f);
        voice->setExternalTempoUnchecked (120.0f);
    }
};
} // namespace

TEST (PSOLAVoiceTiming, NotesMoveByATriangleOverTwoGridSteps)
{
    struct Case { double start; float v; double offset; };
    for (const Case c : { Case { 1.0, 0.5f, 0.075 }, Case { 1.0, -0.5f, 0.025 }, Case { 1.0625, 0.5f, 0.025 },
                          Case { 1.125, 0.5f, -0.025 }, Case { 1.0, 0.0f, 0.0 } })
    {
        TimingVoice v (c.start);
        v->setGlobalTimeVariation (c.v);
        EXPECT_FLOAT_EQ (v->getGlobalTimeVariation(), c.v);
        EXPECT_NEAR (v[1].getTimeVariationOffset(), c.offset, 1e-5) << c.start << " " << c.v;
        EXPECT_NEAR (v[1].getStartTime(), c.start + c.offset, 1.0 / timingRate) << c.start << " " << c.v;
        // The note before the audible start's end follows the moved note.
        EXPECT_EQ (v[0].getTimeVariationOffset(), 0.0f);

        // A second call starts again from the start without variation (with the durations the
        // first call left).
        v->setGlobalTimeVariation (c.v);
        EXPECT_NEAR (v[1].getStartTime(), c.start + v[1].getTimeVariationOffset(), 1.0 / timingRate);
    }
}

TEST (PSOLAVoiceTiming, TheStartNeverMovesBeforeTheAudibleStartAndNotesBeforeItStay)
{
    // At 1.125 s, v = 0.5 moves a first note (its own duration, 0.4 s) 25 ms earlier, past a
    // head cut at 1.11 s.
    Voice v ({ { 270, 366 }, { 366, 462 } }, timingRate, 200, 3.0);
    v->setAllowResizing (false);
    v->setRandomOffset (0.0);
    v->setHeadCut (1.11);
    v->setGlobalTimeVariation (0.5f);
    EXPECT_NEAR (v[0].getTimeVariationOffset(), -0.025, 1e-5);
    EXPECT_NEAR (v[0].getStartTimeUnclamped(), 1.11, 1.0 / timingRate);

    // The audible start at or after a note's start leaves the note alone.
    TimingVoice w (1.0);
    w->setHeadCut (1.0);
    w->setGlobalTimeVariation (0.5f);
    EXPECT_EQ (w[1].getTimeVariationOffset(), 0.0f);
    EXPECT_NEAR (w[1].getStartTime(), 1.0, 1e-9);
    EXPECT_NE (w[2].getTimeVariationOffset(), 0.0f);
}

TEST (PSOLAVoiceTiming, WithoutAnExternalTempoNothingMovesAndTheSameRandomOffsetGivesTheSameMoves)
{
    TimingVoice v (1.0);
    v->setExternalTempoUnchecked (0.0f);
    const auto before = notesOf (*v.voice);
    v->setGlobalTimeVariation (0.5f);
    EXPECT_EQ (notesOf (*v.voice), before);
    EXPECT_FLOAT_EQ (v->getGlobalTimeVariation(), 0.0f);

    // A copy draws its own RandomOffset and varies differently; given the same one, it moves
    // its notes as the original does.
    TimingVoice a (1.0);
    a->setRandomOffset (0.3);
    auto copy = asVoice (a->createCopy());
    ASSERT_NE (copy, nullptr);
    a->setGlobalTimeVariation (0.8f);
    copy->setGlobalTimeVariation (0.8f);
    EXPECT_NE (copy->getPitchObject (1)->getTimeVariationOffset(), a[1].getTimeVariationOffset());

    auto b = asVoice (a->createCopy());
    b->setRandomOffset (0.3);
    b->setGlobalTimeVariation (0.8f);
    a->setGlobalTimeVariation (0.8f);
    for (int i = 0; i < a->getNumNotes(); ++i)
        EXPECT_EQ (b->getPitchObject (i)->getTimeVariationOffset(), a[i].getTimeVariationOffset()) << i;
}

// ---- trims ---------------------------------------------------------------------------------

namespace
{
// Five notes of 40 marks (0.4 s) over a two-second voice: [0, 0.4], [0.4, 0.8] ... [1.6, 1.99].
struct TrimVoice : Voice
{
    TrimVoice() : Voice ({ { 0, 40 }, { 40, 80 }, { 80, 120 }, { 120, 160 }, { 160, 199 } })
    {
        voice->setNextReadPosition (44100);
        EXPECT_GE (voice->getCurrentNoteIndex(), 0);
    }
};

std::vector<std::pair<double, double>> spans (Voice& v)
{
    std::vector<std::pair<double, double>> result;
    for (int i = 0; i < v->getNumNotes(); ++i)
        result.emplace_back (std::round (v[i].getStartTimeUnclamped() * 1000.0) / 1000.0,
                             std::round (v[i].getEndTimeUnclamped() * 1000.0) / 1000.0);
    return result;
}
} // namespace

TEST (PSOLAVoiceTrims, AHeadCutSplitsTheNoteUnderItAndDropsTheNotesBefore)
{
    TrimVoice v;
    auto* third = &v[2];
    v->setRegionStart (0.5, 1);
    EXPECT_DOUBLE_EQ (v->getHeadCut(), 0.5);
    EXPECT_EQ (v->getCurrentNoteIndex(), -1);
    using S = std::vector<std::pair<double, double>>;
    EXPECT_EQ (spans (v), (S { { 0.4, 0.5 }, { 0.5, 0.8 }, { 0.8, 1.2 }, { 1.2, 1.6 }, { 1.6, 1.99 } }));
    EXPECT_EQ (&v[2], third);
    EXPECT_EQ (v[0].getPreviousNote(), nullptr);

    // Within a mark of the note's start the split is refused: the note stays whole.
    TrimVoice w;
    w->setHeadCut (0.405, true);
    EXPECT_EQ (spans (w), (S { { 0.4, 0.8 }, { 0.8, 1.2 }, { 1.2, 1.6 }, { 1.6, 1.99 } }));

    // Without trimming the notes stay.
    TrimVoice u;
    u->setHeadCut (0.5, false);
    EXPECT_EQ (u->getNumNotes(), 5);
    EXPECT_EQ (u->getCurrentNoteIndex(), -1);
}

TEST (PSOLAVoiceTrims, ATailCutSplitsTheNoteUnderItAndDropsEverythingAfterTheCut)
{
    using S = std::vector<std::pair<double, double>>;
    TrimVoice v;
    v->setRegionEnd (0.5, 1);
    EXPECT_DOUBLE_EQ (v->getRegionEnd(), 0.5);
    EXPECT_EQ (v->getCurrentNoteIndex(), -1);
    EXPECT_EQ (spans (v), (S { { 0.0, 0.4 }, { 0.4, 0.8 }, { 0.8, 1.2 }, { 1.2, 1.5 } }));
    EXPECT_EQ (v[3].getNextNote(), nullptr);

    // A cut within a mark of the note's end keeps the note under it (the note is not lost with
    // the ones after it).
    TrimVoice w;
    w->setTailCut (2.0 - 0.798, true);
    EXPECT_EQ (spans (w), (S { { 0.0, 0.4 }, { 0.4, 0.8 } }));

    TrimVoice u;
    u->setTailCut (0.5, false);
    EXPECT_EQ (u->getNumNotes(), 5);
}

namespace
{
// A recorded voice over a steady tone with flat notes, ready to render.
TestPSOLAVoice* steadyVoice (FakeVoiceAnalysis& fake)
{
    const juce::int64 length = 88200;
    auto* v = new TestPSOLAVoice (fake, new testsupport::FunctionProvider (
                                            44100.0, length, [] (juce::int64 p) { return 0.5f * (float) std::sin (p * 2.0 * 3.14159265358979 / 200.0); }));
    for (int first = 0; first + 40 < 440; first += 40)
    {
        auto* note = v->addNote (first, first + 40, 60.0f);
        note->setFadeInTime (0.0f);
        note->setFadeOutTime (0.0f);
        note->setVibratoPeriod (0.0f);
        note->setTremoloDepth (0.0f);
    }
    return v;
}

std::vector<float> renderMixer (CtvrJPositionableMixerAudioSource& mixer, double seconds)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    mixer.setNextReadPosition (0);
    for (int done = 0; done < (int) (seconds * 44100.0); done += 512)
    {
        buffer.clear();
        mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 512));
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return out;
}

double rmsOf (const std::vector<float>& x, double from, double to)
{
    double sum = 0.0;
    const auto a = (size_t) (from * 44100.0), b = (size_t) (to * 44100.0);
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (b - a));
}
} // namespace

TEST (PSOLAVoiceTrims, AVoicePlacedInsideAnotherSplitsItIntoTwoThatEachPlayTheirPart)
{
    FakeVoiceAnalysis fake;
    fake.addMarks (0, 88200, 200, [] (int) { return 60.0f; });

    // The voice alone, for its level.
    CtvrJPositionableMixerAudioSource alone (juce::Colours::grey);
    alone.prepareToPlay (512, 44100.0);
    alone.addSourceToTrack (steadyVoice (fake), 0, false, true);
    const auto reference = renderMixer (alone, 2.0);
    const double level = rmsOf (reference, 0.1, 0.7);
    ASSERT_GT (level, 0.1);

    // A silent voice from 0.8 s to 1.3 s on the same track, placed with room made.
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::grey);
    mixer.prepareToPlay (512, 44100.0);
    auto* outer = steadyVoice (fake);
    mixer.addSourceToTrack (outer, 0, false, true);
    auto* inner = new testsupport::TestVoice (0.5);
    inner->level = 0.0f;
    inner->setPlaybackOffset (0.8);
    mixer.addSourceToTrack (inner, 0, true, true);

    ASSERT_EQ (mixer.getNumSources(), 3);
    CtvrJMovableStretchableAudioFormatReaderSource* rest = nullptr;
    for (int i = 0; i < 3; ++i)
        if (mixer.getSource (i) != outer && mixer.getSource (i) != inner)
            rest = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer.getSource (i));
    ASSERT_NE (dynamic_cast<CtvrJPositionablePSOLASource*> (rest), nullptr);
    EXPECT_NEAR (outer->getEndTime(), 0.8, 1e-4);
    EXPECT_NEAR (rest->getPlaybackOffset() + rest->getHeadCut(), 1.3, 1e-4);

    // Each part at the level of the voice alone (both sounding would be louder), silence between.
    const auto mix = renderMixer (mixer, 2.0);
    EXPECT_NEAR (rmsOf (mix, 0.1, 0.7), level, 0.1 * level);
    EXPECT_LT (rmsOf (mix, 0.85, 1.25), 0.01 * level);
    EXPECT_NEAR (rmsOf (mix, 1.4, 1.9), level, 0.1 * level);
}
