// The MIDI voice and its notes: which track it plays, how events become notes, its key, its note
// edits and copies, and the constant note values.
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJMIDIPitchControllerObject.h"
#include "support/engine/MidiFixtures.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

using testsupport::FileNote;
using testsupport::midiVoice;
using testsupport::noteTrack;

namespace
{
// Sample rate for every voice here, so a time of t seconds lands at t × 44100 samples, e.g. 0.5 s
// at 22050.
constexpr double rate = 44100.0;

// Counts change callbacks; a broadcaster's posted messages arrive only when the message loop runs,
// so the tests drain posted messages before they read the count.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A plain copy of one note's original pitch and current sample bounds, so the notes of two voices
// can be compared by value.
struct NoteBounds
{
    float pitch;
    int start;
    int end;
};

// Reads the notes in the voice's index order, so a comparison of the results also checks that
// order.
std::vector<NoteBounds> boundsOf (CtvrJHarmonizerMIDISource& v)
{
    std::vector<NoteBounds> out;
    for (int i = 0; i < v.getNoteCount(); ++i)
    {
        auto* n = v.getPitchObject (i);
        out.push_back ({ n->getOrigPitch(), n->iCurStartSamplePos, n->iCurEndSamplePos });
    }
    return out;
}

// The size is checked with ASSERT_EQ so a mismatch returns before the loop indexes past the
// shorter list; SCOPED_TRACE tags each failure with its note index. Pitches compare exactly
// because they are whole MIDI numbers.
void expectBounds (CtvrJHarmonizerMIDISource& v, const std::vector<NoteBounds>& expected)
{
    const auto got = boundsOf (v);
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE ("note " + juce::String ((int) i));
        EXPECT_EQ (got[i].pitch, expected[i].pitch);
        EXPECT_EQ (got[i].start, expected[i].start);
        EXPECT_EQ (got[i].end, expected[i].end);
    }
}

// Two notes back to back: 60 over [0, 1 s], 62 over [1 s, 2 s].
std::unique_ptr<CtvrJHarmonizerMIDISource> twoNotes()
{
    // In samples: 60 covers [0, 44100] and 62 covers [44100, 88200].
    return midiVoice ({ noteTrack ({ { 60, 0.0, 1.0 }, { 62, 1.0, 2.0 } }) });
}
} // namespace

// Track 0 holds only tempo, so track 1 is the first with a note-on and is the one played, and
// track 2's note 40 is never read. The note 64 from 0.5 s to 1.0 s becomes samples 22050 to 44100.
TEST (MidiVoiceNotes, PlaysTheFirstTrackWithANoteOnAfterATempoOnlyTrack)
{
    auto v = midiVoice ({ testsupport::tempoTrack(), noteTrack ({ { 64, 0.5, 1.0 } }), noteTrack ({ { 40, 0.0, 2.0 } }) });
    EXPECT_EQ (v->getTrack(), v->getMidiFile()->getTrack (1));
    expectBounds (*v, { { 64.0f, 22050, 44100 } });
    EXPECT_EQ (v->getNumOfPitches(), 1);
    EXPECT_EQ (v->getAnalysisState(), 1);
    // The voice ends where its last note does.
    EXPECT_EQ (v->getUsedLength(), 44100);
}

TEST (MidiVoiceNotes, OverlapsAreCutAndANoteOnWithoutNoteOffMakesNoNote)
{
    // 62 lies inside 60 and ends first: 64, which starts inside 60 too, still waits for 60's end.
    auto nested = midiVoice ({ noteTrack ({ { 60, 0.0, 1.0 }, { 62, 0.5, 0.8 }, { 64, 0.9, 1.2 } }) });
    // 62 is dropped. 64 starts at 60's end, 44100, and keeps its own end, 1.2 s × 44100 = 52920.
    expectBounds (*nested, { { 60.0f, 0, 44100 }, { 64.0f, 44100, 52920 } });

    // 62 starts before 60 ends; 64 has no note-off (the reader must not invent one); a note-on
    // of velocity 0 ends 65.
    juce::MidiMessageSequence track = noteTrack ({ { 60, 0.0, 1.0 }, { 62, 0.5, 1.5 }, { 64, 2.0, -1.0 }, { 65, 2.5, -1.0, 90 } });
    // The note-off of 65 is a note-on of velocity 0 at 3 s. The time is in ticks, converted by the
    // fixture's ticks per second.
    track.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 0), 3.0 * testsupport::midiTicksPerSecond);
    track.sort();
    auto v = midiVoice ({ track });
    // 62 starts at 60's end, 44100, and ends at 1.5 s = 66150. 64 yields no note. 65 runs from 2.5
    // s = 110250 to 3 s = 132300.
    expectBounds (*v, { { 60.0f, 0, 44100 }, { 62.0f, 44100, 66150 }, { 65.0f, 110250, 132300 } });
    // Velocity is kept as the MIDI value over 128. The fixture's default 100 gives 0.78125, and
    // the 90 given to 65 gives 0.703125. 65 is note 2 because 64 made no note.
    EXPECT_FLOAT_EQ (v->getPitchObject (0)->fOrigVelocity, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ (v->getPitchObject (2)->fOrigVelocity, 90.0f / 128.0f);
    // Notes are chained in time order, each pointing to the next.
    EXPECT_EQ (v->getPitchObject (0)->getNextNote(), v->getPitchObject (1));
}

// The second rate is not whole, so the default note ends at the rate cut to an int, 22050. The
// file is handed to the voice as a raw pointer.
TEST (MidiVoiceNotes, AFileWithoutEventsGivesOneSecondOfMiddleC)
{
    for (const double r : { 44100.0, 22050.5 })
    {
        SCOPED_TRACE (r);
        auto v = std::make_unique<CtvrJHarmonizerMIDISource> (new juce::MidiFile(), r, true, false);
        expectBounds (*v, { { 60.0f, 0, (int) r } });
        // A default note has full velocity, 1.0, unlike file notes, which are scaled by 128.
        EXPECT_EQ (v->getPitchObject (0)->fOrigVelocity, 1.0f);
    }

    // Bytes that are no MIDI file read as an empty one.
    const juce::MemoryBlock junk ("RIFF0000WAVEfmt ", 16);
    // Bytes that are no MIDI file still give a file object, with no tracks, so the voice falls
    // back to its one default note.
    auto file = testsupport::readMidiBytes (junk);
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getNumTracks(), 0);
    CtvrJHarmonizerMIDISource v (file.release(), rate, true, false);
    EXPECT_EQ (v.getNoteCount(), 1);

    // No file at all (a copy or a restore fills it): no notes.
    CtvrJHarmonizerMIDISource empty (nullptr, rate, false, false);
    EXPECT_EQ (empty.getNoteCount(), 0);
}

// Each case lays eight notes of 0.25 s end to end, so every pitch weighs the same. The second case
// is the first moved up two semitones, and its expected key moves from 0 to 2.
TEST (MidiVoiceNotes, EstimatesTheKeyOfItsNotesWeightedByLength)
{
    struct Case
    {
        std::vector<int> pitches;
        int key;
    };
    const std::vector<Case> cases { { { 60, 62, 64, 65, 67, 69, 71, 72 }, 0 },
                                    { { 62, 64, 66, 67, 69, 71, 73, 74 }, 2 },
                                    { { 57, 59, 60, 62, 64, 65, 68, 69 }, 21 } };
    for (const auto& c : cases)
    {
        std::vector<FileNote> notes;
        // Note i covers [0.25 i, 0.25 (i + 1)] seconds, e.g. i = 3 gives 0.75 s to 1.0 s.
        for (size_t i = 0; i < c.pitches.size(); ++i)
            notes.push_back ({ c.pitches[i], 0.25 * (double) i, 0.25 * (double) (i + 1) });
        auto v = midiVoice ({ noteTrack (notes) });
        // A freshly loaded voice reports the same key from getKeyIndex, getOutputKeyIndex and
        // estimateKey (0).
        EXPECT_EQ (v->getKeyIndex(), c.key);
        EXPECT_EQ (v->getOutputKeyIndex(), c.key);
        EXPECT_EQ (v->estimateKey (0), c.key);
    }
}

TEST (MidiVoiceEdits, SplitMeetsAtTheMiddleSampleJoinNeedsNeighboursAndNeitherTellsTheController)
{
    auto v = midiVoice ({ noteTrack ({ { 60, 0.0, 1.0 }, { 62, 1.5, 2.0 }, { 64, 2.0, 3.0 } }) });
    ChangeCounter harmony;
    v->getHarmonyChangeBroadcaster().addChangeListener (&harmony);

    // Splitting note 0, [0, 44100], at 0.5 ends the first half at 22050 and starts the second one
    // sample later, at 22051. Both halves keep pitch 60, and the later notes do not move.
    ASSERT_EQ (v->splitNote (v->getPitchObject (0), 0.5f), 1);
    expectBounds (*v, { { 60.0f, 0, 22050 }, { 60.0f, 22051, 44100 }, { 62.0f, 66150, 88200 }, { 64.0f, 88200, 132300 } });
    EXPECT_EQ (v->getPitchObject (0)->getOrigEndSample(), 22050);
    EXPECT_EQ (v->getPitchObject (1)->getOrigStartSample(), 22051);
    EXPECT_EQ (v->getPitchObject (1)->getPreviousNote(), v->getPitchObject (0));
    EXPECT_EQ (v->getNumOfPitches(), 4);
    EXPECT_NE (dynamic_cast<CtvrJMIDIPitchControllerObject*> (v->getPitchObject (1)), nullptr);

    // Not neighbours: nothing.
    v->joinNotes (v->getPitchObject (0), v->getPitchObject (2));
    // Notes 0 and 2 are not adjacent in the list, so the join leaves all four notes.
    EXPECT_EQ (v->getNoteCount(), 4);

    // Neighbours, in either order: the earlier one runs on to the later one's end.
    v->joinNotes (v->getPitchObject (3), v->getPitchObject (2));
    // The arguments were given later note first. 62 at [66150, 88200] absorbs 64 at [88200,
    // 132300] and keeps its own pitch, and the gap from 44100 to 66150 stays.
    expectBounds (*v, { { 60.0f, 0, 22050 }, { 60.0f, 22051, 44100 }, { 62.0f, 66150, 132300 } });
    // Lengthening a MIDI note does not stretch it, so the inverse stretch factor stays 1.
    EXPECT_FLOAT_EQ (v->getPitchObject (2)->getInvStretchFactor(), 1.0f);

    // The copied note's bounds are moved to 50000–60000. That lies between note 1's end, 44100,
    // and note 2's start, 66150, so the new note is listed at index 2 and links to the old note 2,
    // now at index 3.
    std::unique_ptr<juce::XmlElement> element (v->getPitchObject (2)->createXml ("Pitch_0", 1));
    element->setAttribute ("iCurStartSamplePos", 50000);
    element->setAttribute ("iCurEndSamplePos", 60000);
    auto* added = v->addNoteFromXml (element.get());
    ASSERT_NE (dynamic_cast<CtvrJMIDIPitchControllerObject*> (added), nullptr);
    EXPECT_EQ (v->indexOfNote (added), 2);
    EXPECT_EQ (added->getNextNote(), v->getPitchObject (3));

    // Split, join and add post nothing to the harmony broadcaster, so draining the loop leaves the
    // count at 0.
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (harmony.count, 0);
    // removeNote still tells it, as for any voice.
    v->removeNote (added);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (harmony.count, 1);
    v->getHarmonyChangeBroadcaster().removeChangeListener (&harmony);
}

// A voice registered with a sub-controller and a manager is duplicated three ways. clone gives a
// voice with no MIDI file, a new random offset and no manager, listed after v. createCopy keeps
// the offset and the manager and is listed third. createCopyOfNotes keeps the offset and the
// manager but joins no sub-controller.
TEST (MidiVoiceCopies, CopyKeepsTheRandomOffsetCloneDrawsItsOwnCopyOfNotesJoinsNoSubController)
{
    testsupport::RecordingSubController sub;
    CtvrJHarmonizationManager manager (nullptr, nullptr, nullptr);
    auto v = midiVoice ({ noteTrack ({ { 60, 0.0, 1.0 }, { 62, 1.0, 2.0 }, { 64, 2.0, 3.0 } }) });
    sub.addVoice (v.get());
    v->setHarmonizationManager (&manager);
    v->setRandomOffset (0.25);

    std::unique_ptr<CtvrJHarmonizerBaseObj> clone (v->clone());
    auto* cloneVoice = dynamic_cast<CtvrJHarmonizerMIDISource*> (clone.get());
    ASSERT_NE (cloneVoice, nullptr);
    EXPECT_EQ (cloneVoice->getMidiFile(), nullptr);
    EXPECT_EQ (sub.indexOfVoice (cloneVoice), 1);
    // The clone draws its offset anew, so it differs from the 0.25 set on v.
    EXPECT_NE (cloneVoice->getRandomOffset(), 0.25);
    EXPECT_EQ (cloneVoice->getHarmonizationManager(), nullptr);
    expectBounds (*cloneVoice, boundsOf (*v));
    EXPECT_NE (dynamic_cast<CtvrJMIDIPitchControllerObject*> (cloneVoice->getPitchObject (0)), nullptr);
    EXPECT_EQ (cloneVoice->getUsedLength(), v->getUsedLength());
    EXPECT_EQ (cloneVoice->getSampleRate(), v->getSampleRate());

    std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> copy (v->createCopy());
    auto* copyVoice = dynamic_cast<CtvrJHarmonizerMIDISource*> (copy.get());
    ASSERT_NE (copyVoice, nullptr);
    EXPECT_EQ (copyVoice->getRandomOffset(), 0.25);
    EXPECT_EQ (sub.indexOfVoice (copyVoice), 2);
    EXPECT_EQ (copyVoice->getHarmonizationManager(), &manager);
    EXPECT_EQ (manager.getNumMainControllers(), 0); // not a melody
    expectBounds (*copyVoice, boundsOf (*v));

    // The indices are given out of order, yet the copy holds notes 0 and 2 in time order at their
    // original sample positions.
    std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> part (v->createCopyOfNotes ({ 2, 0 }));
    auto* partVoice = dynamic_cast<CtvrJHarmonizerMIDISource*> (part.get());
    ASSERT_NE (partVoice, nullptr);
    EXPECT_EQ (sub.indexOfVoice (partVoice), -1);
    EXPECT_EQ (partVoice->getSubController(), nullptr);
    EXPECT_EQ (partVoice->getRandomOffset(), 0.25);
    EXPECT_EQ (partVoice->getHarmonizationManager(), &manager);
    expectBounds (*partVoice, { { 60.0f, 0, 44100 }, { 64.0f, 88200, 132300 } });
}

// v is made the melody of a registered main controller. A full copy and a copy of note 1 each get
// a main controller of their own, which raises the manager's count to 2; destroying the copy takes
// the count back to 1.
TEST (MidiVoiceCopies, ACopyOfAMelodyIsAMelodyWithAControllerOfItsOwn)
{
    CtvrJHarmonizationManager manager (nullptr, nullptr, nullptr);
    auto v = midiVoice ({ noteTrack ({ { 60, 0.0, 1.0 }, { 67, 1.0, 2.0 } }) });
    v->setHarmonizationManager (&manager);
    auto* controller = manager.getControllerFactory().createMainController();
    ASSERT_NE (controller, nullptr);
    manager.addMainController (controller);
    controller->setMelodySource (v.get(), true);

    for (int k = 0; k < 2; ++k)
    {
        std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> copy (k == 0 ? v->createCopy() : v->createCopyOfNotes ({ 1 }));
        auto* copyVoice = dynamic_cast<CtvrJHarmonizerMIDISource*> (copy.get());
        ASSERT_NE (copyVoice, nullptr);
        ASSERT_NE (copyVoice->getMainController(), nullptr);
        EXPECT_NE (copyVoice->getMainController(), controller);
        EXPECT_EQ (manager.getNumMainControllers(), 2);
        copy.reset(); // takes its controller out of the manager
        EXPECT_EQ (manager.getNumMainControllers(), 1);
    }
}

// After each edit, the neighbouring note's edge sits exactly one sample from the edited note, with
// no gap kept.
TEST (MidiNote, NeighboursFollowStickyAndChokeEditsWithoutMargin)
{
    {
        auto v = twoNotes();
        auto* a = v->getPitchObject (0);
        auto* b = v->getPitchObject (1);
        // b's start dragged before a's: it stops at a's start itself.
        b->setBoundsSecondsSticky (-0.2, 2.0, true);
        EXPECT_EQ (b->iCurStartSamplePos, 0);
        // a's end is pushed to one sample before b's new start: 0 − 1 = −1.
        EXPECT_EQ (a->iCurEndSamplePos, -1);
    }
    {
        auto v = twoNotes();
        auto* a = v->getPitchObject (0);
        auto* b = v->getPitchObject (1);
        b->setBoundsSecondsSticky (0.5, 2.0, true);
        // b's start at 0.5 s is 22050. a's end follows to 22049, and a's start stays.
        EXPECT_EQ (b->iCurStartSamplePos, 22050);
        EXPECT_EQ (a->iCurEndSamplePos, 22049);
        EXPECT_EQ (a->iCurStartSamplePos, 0);
    }
    {
        auto v = twoNotes();
        auto* a = v->getPitchObject (0);
        auto* b = v->getPitchObject (1);
        // a's end choked past b's end: it stops at b's end itself, b begins one sample later.
        a->setBoundsSeconds (0.0, 3.0, true);
        // 3 s would be 132300, but a's end stops at b's end, 88200.
        EXPECT_EQ (a->iCurEndSamplePos, 88200);
        EXPECT_EQ (b->iCurStartSamplePos, 88201);
    }
}

TEST (MidiNote, ShrinkOnlyShrinksAndPitchLevelAndFormantStayConstant)
{
    auto v = twoNotes();
    auto* b = v->getPitchObject (1);
    // b covers [44100, 88200]. Shrinking it to 1.25–1.75 s gives 55125 to 77175, half the length,
    // so the inverse stretch factor is 2.
    b->shrinkToBounds (1.25, 1.75);
    EXPECT_EQ (b->iCurStartSamplePos, 55125);
    EXPECT_EQ (b->iCurEndSamplePos, 77175);
    EXPECT_FLOAT_EQ (b->getInvStretchFactor(), 2.0f);
    // Wider bounds leave the note as it is, because shrinkToBounds only moves edges inward.
    b->shrinkToBounds (0.5, 2.5);
    EXPECT_EQ (b->iCurStartSamplePos, 55125);
    EXPECT_EQ (b->iCurEndSamplePos, 77175);

    // A MIDI note takes no formant shift, so the factor stays 1.
    b->setFormantShift (12.0f);
    EXPECT_EQ (b->getFormantFactor(), 1.0f);
    EXPECT_FALSE (b->isAudioNote());

    // Pitch offset 2 and scale offset 3 add to the original 62, giving 67 at every position and
    // for both second arguments. The level is volume times velocity, 0.5 × 100/128 = 0.390625,
    // also the same everywhere.
    b->fCurrentPitchOffset = 2.0f;
    b->setScaleOffset (3.0f);
    b->setVolume (0.5f);
    for (const double x : { 0.0, 55125.0, 70000.0, 1.0e6 })
    {
        EXPECT_EQ (b->getPitchAt (x, -1), 67.0f);
        EXPECT_EQ (b->getPitchAt (x, 3), 67.0f);
        EXPECT_FLOAT_EQ (b->getLevelAt (x), 0.5f * 100.0f / 128.0f);
    }
    // The pitch factor is 2 to the power −pitch/12, for the constant pitch 67.
    EXPECT_FLOAT_EQ (b->getPitchFactor(), std::pow (2.0f, -67.0f / 12.0f));
    EXPECT_EQ (b->updatePlayIndex(), 0);

    // startAt takes seconds: 1000 s is 44,100,000 samples at this rate. The play index stays 0.
    b->startAt (1000.0);
    EXPECT_EQ (b->getInternalPlayPos(), 1000.0 * rate);
    EXPECT_EQ (b->getCurrentPlayIndex(), 0);
}

// v is saved with output key 5 and with note 1 raised by a scale offset of 4.
TEST (MidiVoiceElement, RestoresNotesKeyAndHarmonyKeysIntoAVoiceBuiltForAProject)
{
    auto v = midiVoice ({ noteTrack ({ { 62, 0.0, 0.5 }, { 66, 0.5, 1.0 }, { 69, 1.0, 1.5 } }) });
    v->setOutputKeyIndex (5);
    v->getPitchObject (1)->setScaleOffset (4.0f);
    std::unique_ptr<juce::XmlElement> xml (v->createXml ("MidiObject", 1));
    EXPECT_EQ (xml->getIntAttribute ("NumOfPitches"), 3);

    // Built while a project is read, even with its file: the notes wait for the element.
    CtvrJHarmonizerMIDISource restored (testsupport::readMidiBytes (testsupport::midiFileBytes ({ noteTrack ({ { 40, 0.0, 3.0 } }) }))
                                            .release(),
                                        rate, true, true);
    // Because this voice is built for a project, it ignores its file's note 40 and holds nothing
    // until the element is restored.
    EXPECT_EQ (restored.getNoteCount(), 0);
    // After the restore, the notes, keys and length match v, and note 1's target pitch is 66 + 4 =
    // 70.
    ASSERT_EQ (restored.restoreFromXml (xml.get(), 1), 1);
    expectBounds (restored, boundsOf (*v));
    for (int i = 0; i < restored.getNoteCount(); ++i)
        EXPECT_NE (dynamic_cast<CtvrJMIDIPitchControllerObject*> (restored.getPitchObject (i)), nullptr);
    EXPECT_EQ (restored.getKeyIndex(), v->getKeyIndex());
    EXPECT_EQ (restored.getOutputKeyIndex(), 5);
    EXPECT_EQ (restored.getUsedLength(), v->getUsedLength());
    EXPECT_EQ (restored.getPitchObject (1)->getTargetMidiPitch(), 70.0f);
}

// The note number byte 0x90 reads as 144. The note-off one second later carries the same byte and
// still ends the note, giving one note from 0 to 44100.
TEST (MidiVoiceNotes, ABrokenNoteNumberBeyond127StillPairsWithItsNoteOff)
{
    // What the reader makes of a data byte with its top bit set.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage (0x90, 0x90, 0x64), 0.0);
    track.addEvent (juce::MidiMessage (0x80, 0x90, 0x00), testsupport::midiTicksPerSecond);
    auto* file = new juce::MidiFile();
    file->setTicksPerQuarterNote (960);
    file->addTrack (track);
    CtvrJHarmonizerMIDISource v (file, rate, true, false);
    expectBounds (v, { { 144.0f, 0, 44100 } });
}
