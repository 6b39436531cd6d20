#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJAnalysisRunner.h"
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJProjectSettings.h"
#include "engine/CtvrJProjectVoiceFiles.h"
#include "engine/CtvrJUserPrompts.h"

#include <algorithm>

namespace
{
// Read as the MIDI voice's own reader does (empty when it fails), but saying whether it read: a
// file that does not would import as a lone default note.
std::unique_ptr<juce::MidiFile> readMidiFileAt (const juce::String& path, bool& read)
{
    auto midiFile = std::make_unique<juce::MidiFile>();
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    read = false;
    if (isRegularFile (file))
    {
        juce::FileInputStream in (file);
        read = in.openedOk() && midiFile->readFrom (in, false);
    }
    if (! read)
        midiFile->clear();
    return midiFile;
}

// Runs an import's analysis in place, for imports handed no prepared voice.
class InPlaceRunner : public CtvrJAnalysisRunner
{
public:
    void start (CtvrJPositionablePSOLASource& voice) override
    {
        float p = voice.runAnalysisStep (true);
        while (p < 100.0f)
            p = voice.runAnalysisStep (false);
        voice.finishAnalysis (voice.hasAnalysisFailed() ? failed : completed);
    }
    void cancelAndWait() override {}
};

// A track number beyond this goes to track 0: it would make that many tracks.
constexpr int maxTrackNumber = CtvrJPositionableMixerAudioSource::maxTracks - 1;
} // namespace

// ---- loading -------------------------------------------------------------------------------

int CtvrJCantorelProjectManager::loadSource (const juce::String& path, int track, bool restoring, const juce::XmlElement* voiceElement,
                                             juce::int64 position, CtvrJMovableStretchableAudioFormatReaderSource* voiceToReAdd,
                                             CtvrJHarmonizerMainControllerBase* controllerToReAdd, const juce::String& expectedLength,
                                             const juce::String&)
{
    auto* mixer = mixerManager->getCurrentMixer();
    if (mixer == nullptr)
        return 0;
    Miss miss = Miss::none;
    return loadSourceInto (*mixer, path, track, restoring, voiceElement, position, voiceToReAdd, controllerToReAdd, expectedLength, miss);
}

CtvrJMovableStretchableAudioFormatReaderSource* CtvrJCantorelProjectManager::buildMidiVoice (const juce::String& path, bool restoring)
{
    std::unique_ptr<juce::MidiFile> midiFile;
    if (path.isNotEmpty())
    {
        bool read = false;
        midiFile = readMidiFileAt (path, read);
        if (! read && ! restoring)
            return nullptr;
    }

    // At the rate the document counts MIDI notes in, whatever the host runs at: the voice maps
    // the host's samples onto it.
    return new CtvrJHarmonizerMIDISource (midiFile.release(), CtvrJHarmonizerMIDISource::documentRate, true, restoring);
}

std::unique_ptr<juce::AudioFormatReader> CtvrJCantorelProjectManager::openLocated (const juce::String& path, const juce::String& expectedLength,
                                                                                   juce::File& found) const
{
    // Another recording of the same name is not this file: the length must match too.
    const auto name = fileNameOf (path);
    for (const auto& entry : locatedFiles)
    {
        if (! entry.flag || fileNameOf (entry.path) != name)
            continue;
        std::unique_ptr<juce::AudioFormatReader> reader (openBasicReader (juce::File (entry.path)));
        if (reader != nullptr && juce::String (reader->lengthInSamples) == expectedLength)
        {
            found = juce::File (entry.path);
            return reader;
        }
    }
    return nullptr;
}

int CtvrJCantorelProjectManager::loadSourceInto (CtvrJPositionableMixerAudioSource& mixer, const juce::String& path, int track,
                                                 bool restoring, const juce::XmlElement* voiceElement, juce::int64 position,
                                                 CtvrJMovableStretchableAudioFormatReaderSource* voiceToReAdd,
                                                 CtvrJHarmonizerMainControllerBase* controllerToReAdd, const juce::String& expectedLength,
                                                 Miss& miss)
{
    miss = Miss::none;
    auto* voice = voiceToReAdd;

    if (voice == nullptr)
    {
        if (isMidiPath (path))
        {
            voice = buildMidiVoice (path, restoring);
            if (voice == nullptr)
            {
                miss = Miss::unreadable;
                return 0;
            }
        }
    }

    if (voice == nullptr)
    {
        juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
        std::unique_ptr<juce::AudioFormatReader> probe (openBasicReader (file));

        if (probe == nullptr)
        {
            if (! restoring)
            {
                miss = Miss::unreadable;
                return 0;
            }
            if (isGivenUp (path))
            {
                miss = Miss::givenUp;
                return 0;
            }
            probe = openLocated (path, expectedLength, file);
            if (probe == nullptr)
            {
                miss = Miss::missing;
                return 0;
            }
        }
        probe.reset();

        // Restoring never asks about the sample rate, and leaves the name unwarned for a later
        // import; an import handed no prepared voice asks nothing either.
        auto* harmonyVoice = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (file), true, restoring, true,
                                                                restoring ? nullptr : std::make_unique<InPlaceRunner>());
        if (harmonyVoice->getAnalysisState() == 0 || harmonyVoice->isAnalysisPending())
        {
            delete harmonyVoice;
            miss = Miss::analysisFailed;
            return 0;
        }
        voice = harmonyVoice;
    }

    auto* harmonyVoice = dynamic_cast<CtvrJHarmonizerBaseObj*> (voice);

    if (! restoring)
    {
        voice->setOwnTempo ((float) tempo, false);
        voice->setExternalTempo ((float) tempo);
    }

    if (voiceElement != nullptr)
    {
        voice->restoreFromXml (voiceElement, 1);

        // Another recording at the path, too short for the stored region, leaves nothing to play
        // or save: the voice is not built, and the restore keeps its entry as written.
        if (restoring && voiceToReAdd == nullptr && ! isMidiPath (path) && voice->getUsedLength() <= 0)
        {
            delete voice;
            miss = Miss::doesNotFit;
            return 0;
        }
    }
    else if (position < 0)
        voice->setPlaybackOffset (transport->getCurrentPosition());
    else
    {
        const double rate = transport->getSampleRate() > 0.0 ? transport->getSampleRate()
                                                             : (voice->getReader() != nullptr ? voice->getReader()->sampleRate : 44100.0);
        voice->setPlaybackOffset ((double) position / rate);
    }

    // A restored recording whose entry holds no voice element takes its notes from the
    // analysis, as an element storing none does, so that the next restore reads back what the
    // project saves now.
    if (restoring && voiceElement == nullptr && voiceToReAdd == nullptr)
        if (auto* recorded = dynamic_cast<CtvrJPositionablePSOLASource*> (voice))
            if (const std::unique_ptr<juce::XmlElement> own { recorded->createXml ("AudioObject", 1) })
                recorded->restoreFromXml (own.get(), 1);

    if (track < 0)
        mixer.addSourceToTrack (voice, 0, true, true);
    else if (track > maxTrackNumber)
        mixer.addSourceToTrack (voice, 0, false, true);
    else
        mixer.addSourceToTrack (voice, track, ! restoring, true);

    if (harmonyVoice != nullptr && harmonizationManager != nullptr)
        harmonyVoice->setHarmonizationManager (harmonizationManager);

    if (! restoring && harmonyVoice != nullptr && harmonizationManager != nullptr)
    {
        auto* controller = controllerToReAdd != nullptr ? controllerToReAdd : harmonizationManager->getControllerFactory().createMainController();
        if (controller != nullptr)
        {
            controller->setMelodySource (harmonyVoice, true);
            harmonizationManager->addMainController (controller);
        }
    }

    transport->setPosition (transport->getCurrentPosition(), false);

    auto* psola = dynamic_cast<CtvrJPositionablePSOLASource*> (voice);
    return psola != nullptr && psola->getAnalysisState() == 2 ? 2 : 1;
}

// ---- imports -------------------------------------------------------------------------------

bool CtvrJCantorelProjectManager::prepareImport (const juce::String& path, ImportDone done)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    // A MIDI file needs neither the rate question nor an analysis: the load action builds its
    // voice. Only whether it reads is known here.
    if (path.isNotEmpty() && isMidiPath (path))
    {
        bool read = false;
        readMidiFileAt (path, read);
        if (! read)
            return false;

        juce::WeakReference<CtvrJCantorelProjectManager> self (this);
        juce::MessageManager::callAsync ([self, done] {
            if (self != nullptr && done)
                done (nullptr, ImportOutcome::ready);
        });
        return true;
    }

    std::unique_ptr<juce::AudioFormatReader> probe (openBasicReader (file));
    if (probe == nullptr)
        return false;

    const double fileRate = probe->sampleRate;
    probe.reset();

    juce::WeakReference<CtvrJCantorelProjectManager> self (this);
    auto build = [self, file, done] {
        if (self == nullptr)
            return;
        std::unique_ptr<CtvrJAnalysisRunner> runner;
        if (self->importRunnerFactory)
            runner = self->importRunnerFactory();
        auto* voice = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (file), true, false, true, std::move (runner));
        self->importsInAnalysis.emplace_back (voice);
        if (voice->isAnalysisPending())
        {
            // The runner may be the caller: the voice is taken on after it returned.
            voice->onAnalysisFinished = [self, voice, done] (CtvrJPositionablePSOLASource&) {
                juce::MessageManager::callAsync ([self, voice, done] {
                    if (self != nullptr)
                        self->finishImport (voice, done);
                });
            };
        }
        else
        {
            juce::MessageManager::callAsync ([self, voice, done] {
                if (self != nullptr)
                    self->finishImport (voice, done);
            });
        }
    };

    // Before the host prepared the plug-in there is no project rate to compare with.
    const double projectRate = transport->getSampleRate();
    if (projectRate > 0.0 && fileRate != projectRate && ! wasWarned (path))
    {
        warnedFiles.add ({ path, true });
        userPrompts->ask (juce::MessageBoxIconType::QuestionIcon, "Samplerate mismatch",
                          "The selected audio file has a different samplerate than your project. Load it anyway?",
                          { TRANS ("OK"), TRANS ("Cancel") }, [self, build, done] (int answer) {
                              if (self == nullptr)
                                  return;
                              if (answer == 0)
                                  build();
                              else if (done)
                                  done (nullptr, ImportOutcome::cancelled);
                          });
        return true;
    }

    build();
    return true;
}

void CtvrJCantorelProjectManager::finishImport (CtvrJMovableStretchableAudioFormatReaderSource* voice, ImportDone done)
{
    auto it = std::find_if (importsInAnalysis.begin(), importsInAnalysis.end(), [voice] (auto& v) { return v.get() == voice; });
    if (it == importsInAnalysis.end())
        return;

    std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> owned (it->release());
    importsInAnalysis.erase (it);

    auto* psola = dynamic_cast<CtvrJPositionablePSOLASource*> (owned.get());
    if (psola == nullptr || psola->getAnalysisState() == 0)
    {
        const bool cancelled = psola != nullptr && psola->getAnalysisOutcome() == CtvrJAnalysisRunner::cancelled;
        owned.reset();
        if (done)
            done (nullptr, cancelled ? ImportOutcome::cancelled : ImportOutcome::failed);
        return;
    }

    psola->onAnalysisFinished = nullptr;
    if (done)
        done (owned.release(), ImportOutcome::ready);
}
