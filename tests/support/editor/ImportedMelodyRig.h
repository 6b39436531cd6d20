// A prepared processor into which tests import synthesized melodies through loadFile (prompts
// scripted, analysis in place), with helpers to copy voices into the clipboard as the views do
// and to read the mixer's voices back. Built with a content factory, the processor has its
// interface content, as the plug-in builds it; without, fake editor services stand in.
#pragma once

#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/TemporaryPreferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testsupport
{

struct ImportedMelodyRig
{
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;
    static constexpr double noteSeconds = 0.45, gapSeconds = 0.05, firstStart = 0.2;

    explicit ImportedMelodyRig (CtvrJCantorelAudioProcessor::ContentFactory content = nullptr)
        : withContent (content != nullptr), ownedProcessor (makeProcessor (content)), processor (*ownedProcessor)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        auto& project = processor.getProjectManager();
        project.setUserPrompts (&prompts);
        if (! withContent)
            project.setEditorServices (&editor);
        project.setImportRunnerFactory ([] { return std::make_unique<SynchronousAnalysisRunner>(); });
    }

    ~ImportedMelodyRig()
    {
        processor.getProjectManager().setUserPrompts (nullptr);
        if (! withContent)
            processor.getProjectManager().setEditorServices (nullptr);
    }

    static std::unique_ptr<CtvrJCantorelAudioProcessor> makeProcessor (CtvrJCantorelAudioProcessor::ContentFactory content)
    {
        CtvrJCantorelAudioProcessor::setContentFactory (content);
        auto made = std::make_unique<CtvrJCantorelAudioProcessor>();
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        return made;
    }

    static double recordingSeconds (size_t numNotes) { return firstStart + (double) numNotes * (noteSeconds + gapSeconds) + 0.3; }
    static double noteStart (size_t i) { return firstStart + (double) i * (noteSeconds + gapSeconds); }

    // Writes the melody, imports it at the time given and answers the voice it became.
    CtvrJHarmonizerPSOLASourceObj* importMelody (const std::vector<int>& pitches, double atSeconds, const juce::String& name = "melody")
    {
        const auto wav = folder.file (name + ".wav");
        if (! writeAudioFile (wav, noteSequence (scaleNotes (pitches, noteSeconds, gapSeconds, firstStart), rate, recordingSeconds (pitches.size())), rate))
            return nullptr;

        const int before = arrangement().getNumSources();
        if (! processor.loadFile (wav.getFullPathName(), (int) (atSeconds * rate)))
            return nullptr;
        EXPECT_TRUE (runMessageLoopUntil ([this] { return processor.getNumImportsInProgress() == 0; }, 60000));
        drainPostedMessages();
        // Positioned past every note, so that no note's play state changes when a voice is
        // repositioned (restoring an element repositions it).
        arrangement().setNextReadPosition ((juce::int64) (1000.0 * rate));
        if (arrangement().getNumSources() != before + 1)
            return nullptr;
        return dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (arrangement().getSource (before));
    }

    CtvrJPositionableMixerAudioSource& arrangement() { return *processor.getMixerManager().getMixer (0); }
    CtvrJAudioClipboard& clipboard() { return processor.getAudioClipboard(); }
    CtvrJHarmonizationManager& harmonization() { return processor.getHarmonizationManager(); }

    // What a view's copy does with its selection.
    void copy (const std::vector<CtvrJMovableStretchableAudioFormatReaderSource*>& voices)
    {
        clipboard().clear();
        for (auto* voice : voices)
            clipboard().addToSelection (voice);
        clipboard().copySelection();
    }

    // Every voice's element, by position in the mixer.
    static std::vector<juce::String> elementsOf (CtvrJPositionableMixerAudioSource& mixer)
    {
        std::vector<juce::String> out;
        for (int i = 0; i < mixer.getNumSources(); ++i)
            if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer.getSource (i)))
            {
                std::unique_ptr<juce::XmlElement> xml (voice->createXml ("Voice", 1));
                out.push_back (xml->toString());
            }
        return out;
    }

    TemporaryPreferences preferences;
    TemporaryFolder folder;
    const bool withContent;
    std::unique_ptr<CtvrJCantorelAudioProcessor> ownedProcessor;
    CtvrJCantorelAudioProcessor& processor;
    ScriptedPrompts prompts;
    FakeEditorServices editor;
};

} // namespace testsupport
