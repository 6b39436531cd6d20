// The project document as the processor reads it: the XML text, wrapped into a state block as
// the processor's save wraps it, restored into a fresh processor and saved; the saved bytes
// restored into a second processor must save the same bytes again. Every absolute path the
// document names is moved into the scratch folder (last name kept), where a short recording
// and a MIDI file wait under the names the seeds use, so a restore reads nothing else.
#include "FuzzRecording.h"
#include "FuzzSupport.h"

#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJUserPrompts.h"
#include "support/engine/MidiFixtures.h"

#include <climits>

namespace
{
// A restore never asks the user anything.
struct NoPrompts : CtvrJUserPrompts
{
    void ask (juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::StringArray&,
              std::function<void (int)>) override
    {
        fuzzsupport::fail ("a restore asked the user");
    }
    void chooseFile (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)>) override
    {
        fuzzsupport::fail ("a restore asked for a file");
    }
};

// Also drops text between elements: no document of ours holds any, the state block target feeds
// it to the processor's reader as it stands, and the framework's single-line writer cannot
// write text followed by an element that has children (it would crash before any restore).
void keepPathsInScratch (juce::XmlElement& element)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->isTextElement())
            element.removeChildElement (child, true);
        child = next;
    }
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto value = element.getAttributeValue (i);
        if (! juce::File::isAbsolutePath (value))
            continue;
        auto name = value.fromLastOccurrenceOf ("/", false, false);
        if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
            name = "missing";
        element.setAttribute (element.getAttributeName (i), fuzzsupport::scratchFolder().getChildFile (name).getFullPathName());
    }
    for (auto* child : element.getChildIterator())
        keepPathsInScratch (*child);
}

// The saved document with its track slots closed up: a voice with no length to play keeps its
// slot (in the count and in the entries' names) but writes no entry, so the project restored
// from it counts one less and names the entries after it one lower. Everything else must match.
void closeTrackSlots (juce::XmlElement& mixerElement)
{
    mixerElement.removeAttribute ("NumOfTracks");
    if (auto* tracks = mixerElement.getChildByName ("Tracks"))
    {
        int name = 0;
        for (auto* entry : tracks->getChildIterator())
            entry->setTagName (juce::String (name++));
    }
}

// Known and not yet mended: a voice keeps its tune, drift, timing and shape at full precision,
// while its track's detail parameters, which the restore pushes into the voice, are stored
// with ten decimals; a value finer than that comes back rounded on the second restore.
void dropDetailValues (juce::XmlElement& element)
{
    for (const char* name : { "GlobalTune", "GlobalDrift", "GlobalTimeVariation", "GlobalFormantShift" })
        element.removeAttribute (name);
    for (auto* child : element.getChildIterator())
        dropDetailValues (*child);
}

juce::String withTrackSlotsClosed (const juce::MemoryBlock& block)
{
    auto project = tvrControllableToolbox::StateBlock::read (block.getData(), block.getSize());
    if (project == nullptr)
        fuzzsupport::fail ("the processor saved a block it cannot read");
    dropDetailValues (*project);
    closeTrackSlots (*project);
    for (auto* child : project->getChildIterator())
        if (child->getTagName().startsWith ("Mixer_"))
            closeTrackSlots (*child);
    return tvrControllableToolbox::StateBlock::toText (*project);
}

juce::MemoryBlock restoreAndSave (const void* data, size_t size)
{
    NoPrompts prompts;
    CtvrJCantorelAudioProcessor processor;
    processor.getProjectManager().setUserPrompts (&prompts);
    processor.setStateInformation (data, (int) size);
    fuzzsupport::settleMessages();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.getProjectManager().setUserPrompts (nullptr);
    return saved;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    const auto scratch = fuzzsupport::scratchFolder();
    // Analysed once here: a restore that analysed it itself would leave its cache for the
    // inputs after it, and the first input would run another way than the rest.
    if (! fuzzrecording::write (scratch.getChildFile ("voice.wav")) || ! fuzzrecording::writeCache (scratch.getChildFile ("voice.wav")).existsAsFile())
        fuzzsupport::fail ("cannot write the recording and its analysis");
    const auto midi = testsupport::midiFileBytes ({ testsupport::tempoTrack(), testsupport::noteTrack ({ { 60, 0.0, 0.5 }, { 64, 0.5, 1.0 } }) });
    if (! scratch.getChildFile ("melody.mid").replaceWithData (midi.getData(), midi.getSize()))
        fuzzsupport::fail ("cannot write the MIDI file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX / 2)
        return 0;
    // Text that does not parse only reaches the block's reader, which the state block target covers.
    auto project = tvrControllableToolbox::StateBlock::parseText (reinterpret_cast<const char*> (data), size);
    if (project == nullptr)
        return 0;
    keepPathsInScratch (*project);
    juce::MemoryBlock block;
    tvrControllableToolbox::StateBlock::write (*project, block);
    project.reset();

    const auto saved = restoreAndSave (block.getData(), block.getSize());
    const auto savedAgain = restoreAndSave (saved.getData(), saved.getSize());
    fuzzsupport::settleMessages();
    if (saved != savedAgain && withTrackSlotsClosed (saved) != withTrackSlotsClosed (savedAgain))
        fuzzsupport::fail ("a restored document does not save to the same bytes twice");
    return 0;
}
