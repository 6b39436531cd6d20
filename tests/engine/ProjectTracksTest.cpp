// The track entries of the project document: names, track numbers, types, the controllers'
// element, and mixers written and read by index while the current mixer moves.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Sample rate shared by the rig, the written melody and the offsets converted to samples.
constexpr double rate = 44100.0;

// Each pitch adds 0.45 to the length argument after a base of 0.2, so the default three pitches
// give 0.2 + 1.35 = 1.55.
bool writeMelody (const juce::File& file, std::vector<int> pitches = { 60, 64, 67 })
{
    const auto notes = testsupport::scaleNotes (pitches, 0.4, 0.05, 0.1);
    return testsupport::writeAudioFile (file, testsupport::noteSequence (notes, rate, 0.2 + 0.45 * (double) pitches.size()), rate);
}

// The caller owns the returned element through the unique_ptr.
std::unique_ptr<juce::XmlElement> save (CtvrJCantorelAudioProcessor& p)
{
    return std::unique_ptr<juce::XmlElement> (p.getProjectManager().createXml ("Project", 1));
}

// A restored (not imported) voice of the file on that track of the current mixer.
void addVoice (CtvrJCantorelAudioProcessor& p, const juce::File& file, int track, double offset)
{
    // The true flag marks a restore, not an import; an offset of 0.5 at 44100 becomes 22050
    // samples, and a result of 0 or below fails the test.
    ASSERT_GT (p.getProjectManager().loadSource (file.getFullPathName(), track, true, nullptr, (juce::int64) (offset * rate),
                                                 nullptr, nullptr, {}, {}),
               0);
}

// Tag names of the entries under Tracks in document order; a mixer element without Tracks yields
// an empty list.
juce::StringArray entryNames (const juce::XmlElement& mixerElement)
{
    juce::StringArray names;
    if (auto* tracks = mixerElement.getChildByName ("Tracks"))
        for (auto* e : tracks->getChildIterator())
            names.add (e->getTagName());
    return names;
}

// folder is declared before wav so that it exists when wav's initializer asks it for a file.
struct Rig
{
    testsupport::TemporaryFolder folder;
    CtvrJCantorelAudioProcessor processor;
    juce::File wav = folder.file ("melody.wav");

    Rig()
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        // EXPECT rather than ASSERT because a constructor cannot return early.
        EXPECT_TRUE (writeMelody (wav));
    }

    // Dereferences without a check, so i must be a valid mixer index.
    CtvrJPositionableMixerAudioSource& mixer (int i) { return *processor.getMixerManager().getMixer (i); }
};
} // namespace

TEST (ProjectTracks, EntriesCarryTheFileAndTheVoiceAndAZeroLengthVoiceLeavesAGap)
{
    Rig rig;
    // Three voices on tracks 0, 1 and 2 of the current mixer 0, so source i sits on track i.
    addVoice (rig.processor, rig.wav, 0, 0.0);
    addVoice (rig.processor, rig.wav, 1, 0.0);
    addVoice (rig.processor, rig.wav, 2, 0.0);
    auto* middle = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (rig.mixer (0).getSource (1));
    // A head cut of 10.0 leaves the middle voice nothing to play, which the next line asserts.
    middle->setHeadCut (10.0);
    ASSERT_LE (middle->getUsedLength(), 0);

    // The count is of the entries written; the names keep the voices' places.
    const auto xml = save (rig.processor);
    // Three voices but two entries: NumOfTracks counts written entries, not sources.
    EXPECT_EQ (xml->getIntAttribute ("NumOfTracks"), 2);
    // The entry tags keep the voices' source indices, so the silent middle voice leaves a gap at
    // "1".
    EXPECT_EQ (entryNames (*xml), juce::StringArray ({ "0", "2" }));

    const auto* entry = xml->getChildByName ("Tracks")->getChildByName ("2");
    EXPECT_EQ (entry->getIntAttribute ("TrackNum"), 2);
    // The Type string carries the "class " prefix.
    EXPECT_EQ (entry->getStringAttribute ("Type"), "class CtvrJHarmonizerPSOLASourceObj");
    EXPECT_EQ (entry->getStringAttribute ("FilePath"), rig.wav.getFullPathName());
    // The creation time is compared as toString (true, true, true, false) renders it.
    EXPECT_EQ (entry->getStringAttribute ("FileCreationTime"), rig.wav.getCreationTime().toString (true, true, true, false));
    // A JUCE WAV reader on the same file gives the length the entry must record.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (rig.wav.createInputStream().release(), true));
    EXPECT_EQ (entry->getStringAttribute ("FileLengthInSamples"), juce::String (reader->lengthInSamples));
    ASSERT_NE (entry->getChildByName ("AudioObject"), nullptr);

    CtvrJCantorelAudioProcessor target;
    // Restoring version 1 into a fresh processor returns 1 on success.
    ASSERT_EQ (target.getProjectManager().restoreFromXml (xml.get(), 1), 1);
    auto& restored = *target.getMixerManager().getMixer (0);
    ASSERT_EQ (restored.getNumSources(), 2);
    // The gap survives the restore: the second restored source stays on track 2 and is not moved
    // down to track 1.
    EXPECT_EQ (restored.getTrackOfSource (restored.getSource (1)), 2);
}

TEST (ProjectTracks, AVoiceRandomOffsetBelowATenthSavesTheSameAfterARestore)
{
    Rig rig;
    addVoice (rig.processor, rig.wav, 0, 0.0);
    auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (rig.mixer (0).getSource (0));
    ASSERT_NE (voice, nullptr);
    // A new voice draws its offset at random; one in ten lands below 0.1 and is written with
    // more digits after the point than the framework's reader keeps.
    voice->setRandomOffset (0.00010708300396800043);
    // The first save writes the offset from the value set just above.
    const auto first = save (rig.processor);

    CtvrJCantorelAudioProcessor target;
    ASSERT_EQ (target.getProjectManager().restoreFromXml (first.get(), 1), 1);
    const auto second = save (target);
    auto offsetOf = [] (const juce::XmlElement& project) {
        return project.getChildByName ("Tracks")->getChildByName ("0")->getChildByName ("AudioObject")->getStringAttribute ("RandomOffset");
    };
    // The string is the exact text written, and the second save must reproduce it after a restore.
    EXPECT_EQ (offsetOf (*first), "0.0001070830039680004");
    EXPECT_EQ (offsetOf (*second), offsetOf (*first));
}

TEST (ProjectTracks, TrackNumbersTypesAndCountsAreTakenOnlyAsFarAsTheyMakeSense)
{
    Rig rig;
    addVoice (rig.processor, rig.wav, 0, 0.0);
    // The second voice sits on track 3 at 0.5, i.e. 22050 samples, after the first voice's start.
    addVoice (rig.processor, rig.wav, 3, 0.5);
    const auto xml = save (rig.processor);
    auto* tracks = xml->getChildByName ("Tracks");
    // Entry tags follow source index, so the two voices are "0" and "1".
    auto* first = tracks->getChildByName ("0");
    auto* second = tracks->getChildByName ("1");

    // For each edit: voices restored, track of each voice, track count of the mixer, and whether
    // the first voice got a tail cut.
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&, juce::XmlElement&)> edit;
        int voices, firstTrack, secondTrack, numTracks;
        bool firstTrimmed;
    };
    // Traced: without TrackNum the second voice falls to track 0 over the first, whose tail is
    // cut; a huge TrackNum also lands on 0 but trims nothing and adds no tracks; an unknown Type,
    // or a MIDI Type with no MidiObject, drops the voice; a bare class name still loads.
    const Case cases[] = {
        { "as written", [] (juce::XmlElement&, juce::XmlElement&) {}, 2, 0, 3, 4, false },
        { "no TrackNum: track 0, trimming what it overlaps", [] (juce::XmlElement&, juce::XmlElement& b) { b.removeAttribute ("TrackNum"); }, 2, 0, 0, 4, true },
        { "a huge TrackNum: track 0 without trimming or tracks", [] (juce::XmlElement&, juce::XmlElement& b) { b.setAttribute ("TrackNum", 1000000000); }, 2, 0, 0, 4, false },
        { "an unknown Type", [] (juce::XmlElement&, juce::XmlElement& b) { b.setAttribute ("Type", "class SomethingElse"); }, 1, 0, -1, 4, false },
        { "a MIDI voice's Type without its MidiObject", [] (juce::XmlElement&, juce::XmlElement& b) { b.setAttribute ("Type", "class CtvrJHarmonizerMIDISource"); }, 1, 0, -1, 4, false },
        { "a bare class name", [] (juce::XmlElement&, juce::XmlElement& b) { b.setAttribute ("Type", "CtvrJPositionablePSOLASource"); }, 2, 0, 3, 4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case edits its own deep copy, so edits never carry over to later cases.
        auto copy = std::make_unique<juce::XmlElement> (*xml);
        // Entries are found by tag in the copy, since the pointers first and second point into the
        // original.
        c.edit (*copy->getChildByName ("Tracks")->getChildByName (first->getTagName()), *copy->getChildByName ("Tracks")->getChildByName (second->getTagName()));

        CtvrJCantorelAudioProcessor target;
        target.setRateAndBufferSizeDetails (rate, 512);
        target.prepareToPlay (rate, 512);
        ASSERT_EQ (target.getProjectManager().restoreFromXml (copy.get(), 1), 1);
        auto& m = *target.getMixerManager().getMixer (0);
        ASSERT_EQ (m.getNumSources(), c.voices);
        EXPECT_EQ (m.getNumTracks(), c.numTracks);
        auto* a = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (m.getSource (0));
        EXPECT_EQ (m.getTrackOfSource (a), c.firstTrack);
        // Cases that drop the second voice leave only source 0 to check.
        if (c.voices > 1)
        {
            EXPECT_EQ (m.getTrackOfSource (m.getSource (1)), c.secondTrack);
        }
        // A positive tail cut is the trimming sign; only the no-TrackNum case expects it.
        EXPECT_EQ (a->getTailCut() > 0.0, c.firstTrimmed);
    }
}

TEST (ProjectTracks, AHugeMixerCountReadsOnlyUpToTheHighestMixerPresent)
{
    Rig rig;
    // Two added mixers make three, each with four tracks.
    for (int i = 0; i < 2; ++i)
    {
        auto* m = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        m->ensureTrack (3);
        rig.processor.getMixerManager().addMixer (m);
    }
    // The voice goes to track 1 of mixer 2, and mixer 0 is made current again so the save does not
    // start from mixer 2.
    rig.processor.getMixerManager().setCurrentMixer (2, false);
    addVoice (rig.processor, rig.wav, 1, 0.0);
    rig.processor.getMixerManager().setCurrentMixer (0, false);

    auto xml = save (rig.processor);
    // The count claims far more mixers than exist, and Mixer_1 is taken out, leaving a gap below
    // Mixer_2.
    xml->setAttribute ("NumOfMixers", 1000000000);
    xml->removeChildElement (xml->getChildByName ("Mixer_1"), true);

    CtvrJCantorelAudioProcessor target;
    ASSERT_EQ (target.getProjectManager().restoreFromXml (xml.get(), 1), 1);
    auto& mixers = target.getMixerManager();
    // Reading stops at Mixer_2, the highest present, so three mixers are made and not the claimed
    // count.
    ASSERT_EQ (mixers.getNumMixers(), 3);
    EXPECT_EQ (mixers.getMixer (1)->getNumTracks(), 4) << "the missing mixer stays as made";
    EXPECT_EQ (mixers.getMixer (1)->getNumSources(), 0);
    EXPECT_EQ (mixers.getMixer (2)->getNumSources(), 1);
}

TEST (ProjectTracks, TheControllersElementIsWrittenOnlyWithAMainController)
{
    Rig rig;
    // A fresh project has no main controller and so no HarmonizerController element.
    EXPECT_EQ (save (rig.processor)->getChildByName ("HarmonizerController"), nullptr);

    // An import makes a controller for its melody.
    ASSERT_EQ (rig.processor.getProjectManager().loadSource (rig.wav.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);
    // An import (false flag) makes one main controller for its melody.
    ASSERT_EQ (rig.processor.getHarmonizationManager().getNumMainControllers(), 1);
    const auto xml = save (rig.processor);
    auto* controllers = xml->getChildByName ("HarmonizerController");
    ASSERT_NE (controllers, nullptr);
    EXPECT_EQ (controllers->getIntAttribute ("NumOfMainControllers"), 1);

    CtvrJCantorelAudioProcessor target;
    ASSERT_EQ (target.getProjectManager().restoreFromXml (xml.get(), 1), 1);
    ASSERT_EQ (target.getHarmonizationManager().getNumMainControllers(), 1);
    // The restored controller is tied to the restored source 0, not to the rig's source.
    EXPECT_EQ (target.getHarmonizationManager().getMainController (0)->getMelodySource(),
               dynamic_cast<CtvrJHarmonizerBaseObj*> (target.getMixerManager().getMixer (0)->getSource (0)));

    // A melody with nothing left to play writes no entry, and so its controller is not written
    // either: the document restored saves the same controllers again.
    ASSERT_EQ (rig.processor.getProjectManager().loadSource (rig.wav.getFullPathName(), 1, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);
    // A second import on track 1 adds a second controller.
    ASSERT_EQ (rig.processor.getHarmonizationManager().getNumMainControllers(), 2);
    auto* silent = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (rig.mixer (0).getSource (1));
    // Cutting the head by 10.0 leaves this melody nothing to play, so it writes no entry.
    silent->setHeadCut (10.0);
    ASSERT_LE (silent->getUsedLength(), 0);
    const auto withSilent = save (rig.processor);
    EXPECT_EQ (entryNames (*withSilent), juce::StringArray ({ "0" }));
    auto* written = withSilent->getChildByName ("HarmonizerController");
    ASSERT_NE (written, nullptr);
    // Only one controller is written, and its Uuid is that of controller 0.
    EXPECT_EQ (written->getIntAttribute ("NumOfMainControllers"), 1);
    EXPECT_EQ (written->getChildByName ("HarmonizerMainController_0")->getStringAttribute ("Uuid"),
               rig.processor.getHarmonizationManager().getMainController (0)->getUuidString());

    CtvrJCantorelAudioProcessor again;
    ASSERT_EQ (again.getProjectManager().restoreFromXml (withSilent.get(), 1), 1);
    EXPECT_EQ (again.getHarmonizationManager().getNumMainControllers(), 1);
    const auto savedAgain = save (again);
    auto* writtenAgain = savedAgain->getChildByName ("HarmonizerController");
    ASSERT_NE (writtenAgain, nullptr);
    // With false, attribute order must match as well as values.
    EXPECT_TRUE (writtenAgain->isEquivalentTo (written, false));
    auto* second = rig.mixer (0).getSource (1);
    // Removed with false and then deleted here, so the test owns the source once it is off the
    // mixer.
    rig.mixer (0).removeSource (second, false);
    delete second;

    // Its melody taken off the mixer (as a cut to the clipboard does), the controller stays listed
    // but is no part of the project.
    auto* melody = rig.mixer (0).getSource (0);
    // Taken off the mixer but not deleted: the controller count stays 1, yet the save writes no
    // controller element.
    rig.mixer (0).removeSource (melody, false);
    EXPECT_EQ (rig.processor.getHarmonizationManager().getNumMainControllers(), 1);
    EXPECT_EQ (save (rig.processor)->getChildByName ("HarmonizerController"), nullptr);
    delete melody;
}

TEST (ProjectTracks, MixersAreWrittenAndReadByIndexWhileAnotherThreadSwitchesTheCurrentOne)
{
    Rig rig;
    auto& mixers = rig.processor.getMixerManager();
    // Mixers 1 and 2 join mixer 0, each with four tracks.
    for (int i = 1; i < 3; ++i)
    {
        auto* m = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        m->ensureTrack (3);
        mixers.addMixer (m);
    }
    // Mixer i holds i + 1 voices, on track i.
    for (int i = 0; i < 3; ++i)
    {
        // Voices are added to the current mixer, so each mixer is made current in turn; voice
        // offsets are 0, 2.0 and 4.0.
        mixers.setCurrentMixer (i, false);
        for (int v = 0; v <= i; ++v)
            addVoice (rig.processor, rig.wav, i, v * 2.0);
    }
    mixers.setCurrentMixer (0, false);

    // One stop flag ends both switching threads.
    std::atomic<bool> stop { false };
    // Cycles the current mixer 0, 1, 2 without pause while the saves below run.
    std::thread trigger ([&] {
        for (int n = 0; ! stop; ++n)
            mixers.setCurrentMixer (n % 3, false);
    });

    std::unique_ptr<juce::XmlElement> xml;
    // Every save must give each Mixer_i its own i + 1 entries on track i, whichever mixer is
    // current at that moment.
    for (int round = 0; round < 20; ++round)
    {
        xml = save (rig.processor);
        for (int i = 0; i < 3; ++i)
        {
            const auto* element = xml->getChildByName ("Mixer_" + juce::String (i));
            ASSERT_NE (element, nullptr);
            EXPECT_EQ (element->getIntAttribute ("NumOfTracks"), i + 1) << "round " << round << ", mixer " << i;
            for (auto* entry : element->getChildByName ("Tracks")->getChildIterator())
                EXPECT_EQ (entry->getIntAttribute ("TrackNum"), i);
        }
    }

    CtvrJCantorelAudioProcessor target;
    auto& targetMixers = target.getMixerManager();
    // jmax keeps the modulo from dividing by zero while the target has no mixers yet.
    std::thread targetTrigger ([&] {
        for (int n = 0; ! stop; ++n)
            targetMixers.setCurrentMixer (n % juce::jmax (1, targetMixers.getNumMixers()), false);
    });
    for (int round = 0; round < 5; ++round)
    {
        // Restoring the same document into the same target five times must leave 1, 2 and 3
        // sources each round, never more.
        ASSERT_EQ (target.getProjectManager().restoreFromXml (xml.get(), 1), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (targetMixers.getMixer (i)->getNumSources(), i + 1) << "round " << round << ", mixer " << i;
    }
    // Both threads are stopped and joined before the processors they touch go out of scope.
    stop = true;
    trigger.join();
    targetTrigger.join();
}
