/*
 * Sets up the project manager's shared parts: its constants, the tempo range check, the
 * constructor and destructor, the choice of user prompts and of the import analysis runner, and
 * setTempo. The constructor stores pointers to the mixers, transport, views, settings owner and
 * harmonization manager, and creates default alert-window prompts that are used until others are
 * set. setTempo retimes every stretchable voice in every mixer. It then scales the transport
 * position and loop points by the ratio of the old tempo to the new one.
 */
#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJAlertWindowPrompts.h"
#include "engine/CtvrJAnalysisRunner.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJUserPrompts.h"

// The manager's other rooms: CtvrJCantorelProjectManagerDocument.cpp (the document written and
// read), CtvrJCantorelProjectManagerImports.cpp (loading and importing voices),
// CtvrJCantorelProjectManagerRelocation.cpp (asking for missing files) and
// CtvrJCantorelProjectManagerCollect.cpp (copying the files into one folder).

const juce::Colour CtvrJCantorelProjectManager::defaultTrackColour ((juce::uint8) 158, (juce::uint8) 209, (juce::uint8) 165);
const char* const CtvrJCantorelProjectManager::audioVoiceType = "class CtvrJPositionablePSOLASource";
const char* const CtvrJCantorelProjectManager::harmonyVoiceType = "class CtvrJHarmonizerPSOLASourceObj";
const char* const CtvrJCantorelProjectManager::midiVoiceType = "class CtvrJHarmonizerMIDISource";

// Both bounds are exclusive, so exactly minTempo or maxTempo is rejected; NaN fails both
// comparisons and is rejected too.
bool CtvrJCantorelProjectManager::isUsableTempo (double bpm) noexcept
{
    return bpm > minTempo && bpm < maxTempo;
}

CtvrJCantorelProjectManager::CtvrJCantorelProjectManager (CtvrJMixerManager* mixers, CtvrJLoopableTransportSource* transportSource,
                                                          CtvrJMainDisplayBoundsSource* pianoRoll, CtvrJMainDisplayBoundsSource* arranger,
                                                          CtvrJProjectSettings* owner, CtvrJHarmonizationManager* harmonization)
    : mixerManager (mixers), transport (transportSource), pianoRollView (pianoRoll), arrangerView (arranger), processor (owner),
      harmonizationManager (harmonization), keptEntries (harmonization)
{
    // The dialog parent is looked up each time a prompt opens: the editor's dialog parent while an
    // editor is set, otherwise null.
    defaultPrompts = std::make_unique<CtvrJAlertWindowPrompts> ([this]() -> juce::Component* {
        return editor != nullptr ? editor->getDialogParent() : nullptr;
    });
    // setUserPrompts with null falls back to these defaults, so userPrompts is never left null.
    userPrompts = defaultPrompts.get();
}

CtvrJCantorelProjectManager::~CtvrJCantorelProjectManager()
{
    // Clearing the master first makes every weak reference to this manager read null for the rest
    // of destruction.
    masterReference.clear();
    importsInAnalysis.clear();
}

void CtvrJCantorelProjectManager::setUserPrompts (CtvrJUserPrompts* prompts) noexcept
{
    userPrompts = prompts != nullptr ? prompts : defaultPrompts.get();
}

void CtvrJCantorelProjectManager::setImportRunnerFactory (std::function<std::unique_ptr<CtvrJAnalysisRunner>()> factory)
{
    importRunnerFactory = std::move (factory);
}

void CtvrJCantorelProjectManager::setTempo (double bpm)
{
    // An out-of-range tempo is ignored silently: voices, transport and the stored tempo stay as
    // they were.
    if (! isUsableTempo (bpm))
        return;

    // Every mixer is retimed, not just the current one, so switching mixers later finds the same
    // tempo.
    for (int m = 0; m < mixerManager->getNumMixers(); ++m)
        if (auto* mixer = mixerManager->getMixer (m))
            for (int s = 0; s < mixer->getNumSources(); ++s)
                if (auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer->getSource (s)))
                    voice->setExternalTempo ((float) bpm);

    // For example, going from 120 to 60 bpm gives ratio 2, so a position of 10 s becomes 20 s and
    // a loop of 4 to 8 s becomes 8 to 16 s. The ratio needs the old tempo, so tempo is assigned
    // only after the scaling.
    const double ratio = tempo / bpm;
    transport->setPosition (transport->getCurrentPosition() * ratio, false);
    transport->setLoopStart (transport->getLoopStart() * ratio);
    transport->setLoopEnd (transport->getLoopEnd() * ratio);
    tempo = bpm;
}
