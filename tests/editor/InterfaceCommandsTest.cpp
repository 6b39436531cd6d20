// The interface component as command target of a real processor, without a window: command
// states through the command manager, keys through its key mappings, the toggles, the two menus
// as they would show, and the dialogs with the user's answers scripted.
#include "editor/CtvrJCantorelPreferencesOverlay.h"
#include "editor/CtvrJCantorelTutorialOverlay.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/MidiFixtures.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/TemporaryPreferences.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

using testsupport::drainPostedMessages;
using testsupport::runMessageLoopUntil;
using UI = CtvrJCantorelUIComponent;

namespace
{
// One rate serves prepareToPlay and the seconds-to-samples conversion in loadMelodyAt.
constexpr double rate = 44100.0;
// Shifted key presses below use this modifier; a plain letter and its shifted form map to
// different commands.
constexpr int shift = juce::ModifierKeys::shiftModifier;

// Records, in order, the id of every command the manager actually invokes, so a test can tell a
// consumed key from one that invoked nothing.
struct InvokedCommands : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override { ids.push_back (info.commandID); }
    void applicationCommandListChanged() override {}
    std::vector<int> ids;
};

// Answers the load and collect dialogs in the user's place, later, as a real dialog does.
struct ScriptedChooser
{
    // One record per dialog request, holding the arguments the interface passed.
    struct Call
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        int flags;
    };
    std::vector<Call> calls;
    // Answers are consumed front first; when the queue is empty the callback gets a
    // default-constructed File.
    std::deque<juce::File> answers; // none left: cancelled

    UI::FileChooserLauncher launcher()
    {
        // The launcher records the request, takes the next answer, and never runs a real dialog.
        return [this] (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                       std::function<void (const juce::File&)> chosen)
        {
            calls.push_back ({ title, start, patterns, flags });
            juce::File answer;
            if (! answers.empty())
            {
                answer = answers.front();
                answers.pop_front();
            }
            // The answer is delivered through callAsync, so it arrives only after the launcher
            // returns; tests must drain or run the message loop before checking its effect.
            juce::MessageManager::callAsync ([chosen, answer] { chosen (answer); });
        };
    }
};

// A processor built with its interface component, as the plug-in builds it.
struct CommandRig
{
    // The temporary preferences and folder are declared first, so they are destroyed after the
    // processor that may use them.
    testsupport::TemporaryPreferences preferences;
    testsupport::TemporaryFolder folder;
    testsupport::ScriptedPrompts prompts;
    InvokedCommands invoked;
    ScriptedChooser chooser;
    std::vector<juce::URL> manualOpened;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor;
    UI* content = nullptr;

    CommandRig()
    {
        // The factory is installed only around construction, so this processor is built with its
        // interface component, and cleared straight after.
        CtvrJCantorelAudioProcessor::setContentFactory (&UI::createFor);
        processor = std::make_unique<CtvrJCantorelAudioProcessor>();
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        // The component may be absent, so every test checks content for null before using it.
        content = UI::of (*processor);
        processor->setRateAndBufferSizeDetails (rate, 512);
        // The processor is prepared with the fixed rate and a 512-sample block before any command
        // runs.
        processor->prepareToPlay (rate, 512);
        // The project manager's prompts are scripted, so no real prompt appears.
        processor->getProjectManager().setUserPrompts (&prompts);
        commands().addListener (&invoked);
        if (content != nullptr)
        {
            // The chooser and manual launchers are replaced so no dialog or browser opens and each
            // request is recorded instead.
            content->setFileChooserLauncher (chooser.launcher());
            content->setManualLauncher ([this] (const juce::URL& url) { manualOpened.push_back (url); return true; });
        }
    }

    ~CommandRig()
    {
        // The listener and prompts are detached before the processor is reset, since both belong
        // to the rig.
        commands().removeListener (&invoked);
        processor->getProjectManager().setUserPrompts (nullptr);
        processor.reset();
    }

    juce::ApplicationCommandManager& commands() { return processor->getCommandManager(); }
    CtvrJLoopableTransportSource& transport() { return processor->getTransport(); }
    // The arrangement is mixer 0; the snapshot test adds mixer 1 alongside it.
    CtvrJPositionableMixerAudioSource& arrangement() { return *processor->getMixerManager().getMixer (0); }

    // Routes a key through the manager's key mappings with the component as originator; the result
    // says whether the key was consumed.
    bool press (const juce::KeyPress& key) { return commands().getKeyMappings()->keyPressed (key, content); }
    // Invokes synchronously (false), so the command has run once this returns.
    bool invoke (int id) { return commands().invokeDirectly (id, false); }

    juce::ApplicationCommandInfo info (int id)
    {
        // The info is filled by whatever target the manager resolves, and that target must be the
        // interface component.
        juce::ApplicationCommandInfo result (id);
        EXPECT_EQ (commands().getTargetForCommand (id, result), content);
        return result;
    }

    juce::File writeMidi (const juce::String& name)
    {
        const auto file = folder.file (name);
        // A tempo track and a note track of three notes back to back, written as a MIDI file.
        const auto bytes = testsupport::midiFileBytes ({ testsupport::tempoTrack(),
                                                         testsupport::noteTrack ({ { 60, 0.0, 0.5 }, { 64, 0.5, 1.0 }, { 67, 1.0, 2.0 } }) });
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // A MIDI melody loaded at the given time; the processor then selects it in every view.
    void loadMelodyAt (double seconds)
    {
        // Seconds become a sample position at the rig's rate, e.g. 2.0 s gives 88200.
        ASSERT_TRUE (processor->loadFile (writeMidi ("tune.mid").getFullPathName(), (int) (seconds * rate)));
        // Imports finish asynchronously, so the source count is checked only after they settle.
        ASSERT_TRUE (waitForImports());
        ASSERT_EQ (arrangement().getNumSources(), 1);
    }

    bool waitForImports()
    {
        // The loop runs until no import is in progress or the limit passes; posted messages are
        // drained either way, and the result is false if either step fails.
        const bool done = runMessageLoopUntil ([this] { return processor->getNumImportsInProgress() == 0; }, 60000);
        return drainPostedMessages() && done;
    }
};

std::vector<float> melodySamples()
{
    // Three scale notes rendered at the rig's rate into 1.6 units of audio for the WAV tests.
    return testsupport::noteSequence (testsupport::scaleNotes ({ 60, 64, 67 }, 0.4, 0.05, 0.1), rate, 1.6);
}

// Active and ticked flags of every command, by id.
std::map<int, std::pair<bool, bool>> flagsOf (CommandRig& rig)
{
    std::map<int, std::pair<bool, bool>> flags;
    for (int id = UI::firstCommand; id <= UI::lastCommand; ++id)
    {
        const auto info = rig.info (id);
        // Active means the disabled flag is clear; ticked means the ticked flag is set.
        flags[id] = { (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0,
                      (info.flags & juce::ApplicationCommandInfo::isTicked) != 0 };
    }
    return flags;
}
} // namespace

TEST (InterfaceCommands, TheProcessorRegistersAll38WithTheirKeys)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    EXPECT_EQ (rig.commands().getFirstCommandTarget (0), rig.content);
    // 38 commands are registered, and the component is the first target the manager asks.
    EXPECT_EQ (rig.commands().getNumCommands(), 38);
    auto* keys = rig.commands().getKeyMappings();
    // The default keys by command id; shifted letters cover the edit commands, plain letters the
    // modes and the load dialog.
    const std::pair<int, juce::KeyPress> defaults[] = {
        { 8192, juce::KeyPress ('o') },         { 8207, juce::KeyPress ('z', shift, 0) }, { 8208, juce::KeyPress ('y', shift, 0) },
        { 8210, juce::KeyPress ('c', shift, 0) }, { 8211, juce::KeyPress ('x', shift, 0) }, { 8212, juce::KeyPress ('v', shift, 0) },
        { 8214, juce::KeyPress ('a', shift, 0) }, { 8216, juce::KeyPress ('f') },          { 8224, juce::KeyPress (juce::KeyPress::spaceKey) },
        { 8225, juce::KeyPress ('e') },         { 8226, juce::KeyPress ('v') },           { 8227, juce::KeyPress ('c') },
        { 8228, juce::KeyPress ('l') },         { 8229, juce::KeyPress ('m') },
    };
    int withKeys = 0;
    // Counting every command with any key and comparing with the 14 defaults shows that no other
    // command has a key.
    for (int id = UI::firstCommand; id <= UI::lastCommand; ++id)
        withKeys += keys->getKeyPressesAssignedToCommand (id).isEmpty() ? 0 : 1;
    EXPECT_EQ (withKeys, 14);
    for (auto& [id, key] : defaults)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (keys->findCommandForKeyPress (key), id);
        // A plain letter and its shifted form are two commands.
        EXPECT_EQ (keys->getKeyPressesAssignedToCommand (id).size(), 1);
    }
}

// Each state of the engine changes exactly the flags its rows name, and nothing else.
TEST (InterfaceCommands, EngineStatesReachTheFlags)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    auto& mixers = rig.processor->getMixerManager();

    struct Case
    {
        const char* what;
        std::function<void (CommandRig&)> enter, leave;
        // Only the ids listed here may differ from the baseline while the state holds; every other
        // id must keep its baseline flags.
        std::map<int, std::pair<bool, bool>> changed; // id → (active, ticked) in that state
    };
    const std::vector<Case> cases = {
        { "a snapshot selected",
          [&] (CommandRig&) { mixers.addMixer (new CtvrJPositionableMixerAudioSource (juce::Colours::red)); mixers.setCurrentMixer (1, true); },
          [&] (CommandRig&) { mixers.setCurrentMixer (0, true); },
          { { 8192, { false, false } }, { 8213, { false, false } } } },
        { "playback unlinked",
          [] (CommandRig& r) { r.processor->setFollowHost (0); },
          [] (CommandRig& r) { r.processor->setFollowHost (1); },
          { { 8224, { true, false } }, { 8228, { true, false } } } },
        { "MIDI trigger mode",
          [] (CommandRig& r) { r.processor->setMidiTriggerMode (1); },
          [] (CommandRig& r) { r.processor->setMidiTriggerMode (0); },
          { { 8229, { true, true } } } },
        { "the transport playing",
          [] (CommandRig& r) { r.transport().start(); },
          [] (CommandRig& r) { r.transport().stop(); },
          { { 8224, { false, true } } } },
    };

    // The baseline is taken once; each case must return to it exactly, which keeps the cases
    // independent.
    const auto base = flagsOf (rig);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.enter (rig);
        const auto now = flagsOf (rig);
        for (int id = UI::firstCommand; id <= UI::lastCommand; ++id)
        {
            auto found = c.changed.find (id);
            // For ids not in the case's map, the current flags must equal the baseline, so a state
            // cannot change flags it does not name.
            EXPECT_EQ (now.at (id), found != c.changed.end() ? found->second : base.at (id)) << id;
        }
        c.leave (rig);
        // Leaving the state restores every flag, so the next case starts from the same baseline.
        EXPECT_EQ (flagsOf (rig), base);
    }
}

TEST (InterfaceCommands, IdsOutsideTheRangeAndCommandsWithoutBehaviour)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    // Ids around and outside the command range, including 0 and negatives.
    for (int id : { 0, 8191, 8230, -1 })
    {
        SCOPED_TRACE (id);
        juce::ApplicationCommandInfo info (id);
        info.setInfo ("mine", "kept", "Other", juce::ApplicationCommandInfo::hiddenFromKeyEditor);
        // For an unknown id getCommandInfo leaves the info as the caller filled it: name,
        // description, category and flags all stay.
        rig.content->getCommandInfo (id, info);
        EXPECT_EQ (info.shortName, "mine");
        EXPECT_EQ (info.description, "kept");
        EXPECT_EQ (info.categoryName, "Other");
        EXPECT_EQ (info.flags, juce::ApplicationCommandInfo::hiddenFromKeyEditor);
        EXPECT_FALSE (rig.content->perform (juce::ApplicationCommandTarget::InvocationInfo (id)));
        // Neither a direct perform nor an invocation through the manager claims an unknown id.
        EXPECT_FALSE (rig.invoke (id));
    }

    // Declared without behaviour: handled, and nothing moves (also for the never-active exports,
    // performed directly since the manager would not invoke them). The export menu (8193) opens a
    // menu window, which needs a display: the window tests show it.
    const auto before = flagsOf (rig);
    // Commands that are registered but do nothing: perform reports them handled, even the exports
    // that are never active.
    for (int id : { 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, 8203, 8204, 8205, 8215, 8218, 8219 })
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (rig.content->perform (juce::ApplicationCommandTarget::InvocationInfo (id)));
    }
    ASSERT_TRUE (drainPostedMessages());
    // After draining, no flag moved, no dialog or manual was requested, nothing became undoable
    // and no source was added.
    EXPECT_EQ (flagsOf (rig), before);
    EXPECT_TRUE (rig.chooser.calls.empty());
    EXPECT_TRUE (rig.manualOpened.empty());
    EXPECT_FALSE (rig.processor->getUndoManager().canUndo());
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
}

TEST (InterfaceCommands, LinkAndMidiTriggerToggles)
{
    // Each step: the command, whether the transport plays meanwhile, and link and trigger after.
    struct Step
    {
        int command;
        bool playing;
        int link, trigger;
    };
    // Link and trigger are mutually exclusive; turning one on turns the other off, and turning the
    // trigger off restores whatever the link toggle last left.
    const Step steps[] = {
        { 8229, false, 0, 1 }, // trigger on: the link goes off
        { 8229, false, 1, 0 }, // trigger off: the link comes back as the link toggle left it (on at first)
        { 8228, false, 0, 0 }, // link off, remembered
        { 8229, false, 0, 1 },
        { 8229, false, 0, 0 }, // back to the remembered "off"
        { 8228, false, 1, 0 },
        { 8229, false, 0, 1 },
        { 8228, false, 1, 0 }, // link on: the trigger goes off
        { 8228, true, 1, 0 },  // ignored while playing
        { 8229, true, 1, 0 },
    };

    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    EXPECT_EQ (rig.processor->getFollowHost(), 1);
    int n = 0;
    for (auto& s : steps)
    {
        SCOPED_TRACE (n++);
        if (s.playing)
            rig.transport().start();
        // 'l' reaches 8228 and 'm' reaches 8229; the press must be consumed even in the refused
        // steps.
        EXPECT_TRUE (rig.press (juce::KeyPress (s.command == 8228 ? 'l' : 'm')));
        EXPECT_EQ (rig.processor->getFollowHost(), s.link);
        EXPECT_EQ (rig.processor->getMidiTriggerMode(), s.trigger);
        // Drained before reading the flags so the command manager's status refresh has run.
        ASSERT_TRUE (drainPostedMessages());
        const auto ticked = flagsOf (rig);
        EXPECT_EQ (ticked.at (8228).second, s.link != 0);
        EXPECT_EQ (ticked.at (8229).second, s.trigger != 0);
        // Space (8224) is active exactly when the link is off.
        EXPECT_EQ (ticked.at (8224).first, s.link == 0);
    }
    // The remembered link ends at 1, the last value the link toggle set.
    EXPECT_EQ (rig.content->getRememberedHostLink(), 1);
}

TEST (InterfaceCommands, SpaceWhileLinkedIsLeftToTheHost)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    ASSERT_EQ (rig.processor->getFollowHost(), 1);
    // Looping is enabled so the direct perform below can be seen turning it off.
    rig.transport().setLoopEnabled (true);

    // Inactive: the key mappings invoke nothing and do not consume the key.
    EXPECT_FALSE (rig.press (juce::KeyPress (juce::KeyPress::spaceKey)));
    // No invocation was recorded and looping is untouched, so the inactive key had no effect.
    EXPECT_TRUE (rig.invoked.ids.empty());
    EXPECT_TRUE (rig.transport().isLooping());

    // Performed anyway: looping goes off and the command reports it did not handle it.
    EXPECT_FALSE (rig.content->perform (juce::ApplicationCommandTarget::InvocationInfo (8224)));
    EXPECT_FALSE (rig.transport().isLooping());
    EXPECT_FALSE (rig.transport().isPlaying());
}

TEST (InterfaceCommands, SpaceUnlinkedWithoutSelectionPlaysOnAndStops)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    rig.processor->setFollowHost (0);
    // Unlinked and with no selection, space should play from the current position, not from a loop
    // start.
    rig.transport().setPosition (1.5);
    rig.transport().setLoopEnabled (true);

    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (rig.transport().isPlaying());
    // Starting without a selection turns off the looping enabled just before.
    EXPECT_FALSE (rig.transport().isLooping());
    EXPECT_NEAR (rig.transport().getCurrentPosition(), 1.5, 1e-9);
    ASSERT_TRUE (drainPostedMessages());
    // The command is ticked while the transport plays, after the status refresh is drained.
    EXPECT_TRUE (flagsOf (rig).at (8224).second);

    // Looping is re-enabled to show that the stopping press also clears it.
    rig.transport().setLoopEnabled (true);
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (rig.transport().isPlaying());
    EXPECT_FALSE (rig.transport().isLooping());
    // Both presses went through the manager as 8224.
    EXPECT_EQ (rig.invoked.ids, (std::vector<int> { 8224, 8224 }));
}

TEST (InterfaceCommands, LoadDialogLoadsAtTheCursorAndRemembersTheFolder)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();
    // With nothing remembered the load dialog starts in the user's documents folder.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // Cancelled: nothing happens.
    EXPECT_TRUE (rig.press (juce::KeyPress ('o')));
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (rig.chooser.calls.size(), 1u);
    const auto& first = rig.chooser.calls[0];
    EXPECT_EQ (first.title, "Please select a monophonic audio/MIDI file");
    EXPECT_EQ (first.patterns, "*.wav; *.aif; *.aiff; *.mid; *.midi");
    EXPECT_EQ (first.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_EQ (first.start, documents);
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_EQ (rig.processor->getNumImportsInProgress(), 0);

    // Chosen: loaded as one undoable step, and the next dialog starts where the file was.
    const auto sub = rig.folder.file ("melodies");
    ASSERT_TRUE (sub.createDirectory());
    // The answer is queued before invoking, since the launcher takes it at request time.
    rig.chooser.answers.push_back (rig.writeMidi ("melodies/tune.mid"));
    EXPECT_TRUE (rig.invoke (8192));
    // waitForImports also drains, delivering the asynchronous answer before the import is awaited.
    ASSERT_TRUE (rig.waitForImports());
    ASSERT_EQ (rig.arrangement().getNumSources(), 1);
    EXPECT_EQ (rig.processor->getUndoManager().getUndoDescription(), "add new audio file");
    // The remembered folder becomes the chosen file's parent, without changing the process's
    // working directory.
    EXPECT_EQ (rig.content->getRememberedFolder(), sub);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingDirectory) << "the host's working directory is not ours";

    EXPECT_TRUE (rig.invoke (8192));
    ASSERT_TRUE (drainPostedMessages());
    // Calls so far: the cancelled press, the load, and this one; the third call must start in the
    // remembered folder.
    ASSERT_EQ (rig.chooser.calls.size(), 3u);
    EXPECT_EQ (rig.chooser.calls[2].start, sub);
    // This third dialog had no answer, so it cancelled and the source count stays at one.
    EXPECT_EQ (rig.arrangement().getNumSources(), 1);

    // Undo and redo run through their commands (shift+z, shift+y).
    EXPECT_TRUE (rig.press (juce::KeyPress ('z', shift, 0)));
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_TRUE (rig.press (juce::KeyPress ('y', shift, 0)));
    EXPECT_EQ (rig.arrangement().getNumSources(), 1);

    // A remembered folder that went away: the documents folder again.
    ASSERT_TRUE (sub.deleteRecursively());
    EXPECT_TRUE (rig.invoke (8192));
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (rig.chooser.calls.size(), 4u);
    EXPECT_EQ (rig.chooser.calls[3].start, documents);
}

TEST (InterfaceCommands, CollectOnlyByIdIntoTheChosenFolder)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    const auto melody = rig.folder.file ("melody.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (melody, melodySamples(), rate));
    // A source is loaded directly so collect has a file to copy; 1 is the result this call must
    // return here.
    ASSERT_EQ (rig.processor->getProjectManager().loadSource (melody.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);

    // No key reaches it.
    EXPECT_TRUE (rig.commands().getKeyMappings()->getKeyPressesAssignedToCommand (8206).isEmpty());

    // Cancelled: nothing copied.
    EXPECT_TRUE (rig.invoke (8206));
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (rig.chooser.calls.size(), 1u);
    // The collect dialog asks for directories, with no file patterns.
    EXPECT_EQ (rig.chooser.calls[0].title, "Select directory to collect all used samples");
    EXPECT_EQ (rig.chooser.calls[0].patterns, "");
    EXPECT_EQ (rig.chooser.calls[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);

    const auto folderBefore = rig.content->getRememberedFolder();
    const auto target = rig.folder.file ("collected");
    ASSERT_TRUE (target.createDirectory());
    rig.chooser.answers.push_back (target);
    EXPECT_TRUE (rig.invoke (8206));
    ASSERT_TRUE (drainPostedMessages());
    // The used file is copied into the chosen folder under its own name.
    EXPECT_TRUE (target.getChildFile ("melody.wav").existsAsFile());
    EXPECT_EQ (rig.content->getRememberedFolder(), folderBefore) << "collecting does not move the dialogs' folder";
}

TEST (InterfaceCommands, MenusAsTheyWouldShow)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);

    struct Entry
    {
        int id;
        juce::String text, key;
    };
    // Flattens a menu into id, text and key entries, with separators as id 0 and "-".
    auto entriesOf = [&] (const juce::PopupMenu& menu)
    {
        std::vector<Entry> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.isSeparator)
            {
                out.push_back ({ 0, "-", {} });
                continue;
            }
            // Each entry carries the command manager, so choosing it runs the command rather than
            // returning an id to the caller.
            EXPECT_EQ (item.commandManager, &rig.commands()) << "the chosen entry runs through the command manager";
            // The key a shown entry would name is the one mapped to its command.
            juce::String key;
            // The key text is built from the key mappings, so it matches whatever key the command
            // currently has.
            for (auto& k : rig.commands().getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID))
                key << k.getTextDescription();
            out.push_back ({ item.itemID, item.text, key });
        }
        return out;
    };
    // Finds an entry's enabled and ticked state, failing the test if the id is missing.
    auto stateOf = [&] (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return std::make_pair (it.getItem().isEnabled, it.getItem().isTicked);
        ADD_FAILURE() << "no entry " << id;
        return std::make_pair (false, false);
    };

    const auto shiftKey = [] (char c) { return juce::KeyPress (c, shift, 0).getTextDescription(); };
    const std::vector<std::tuple<int, const char*, juce::String>> edit = {
        { 8207, "undo", shiftKey ('z') }, { 8208, "redo", shiftKey ('y') }, { 0, "-", {} },
        { 8216, "views follow transport", juce::KeyPress ('f').getTextDescription() }, { 0, "-", {} },
        { 8214, "select all", shiftKey ('a') }, { 8210, "copy", shiftKey ('c') }, { 8211, "cut", shiftKey ('x') },
        { 8212, "paste", shiftKey ('v') },
    };
    const std::vector<std::tuple<int, const char*, juce::String>> help = { { 8221, "tutorial", {} }, { 8222, "manual", {} }, { 8223, "about", {} } };
    // The export button's menu: the audio exports, the MIDI exports with the chords, collect.
    const std::vector<std::tuple<int, const char*, juce::String>> exports = {
        { 8194, "all voices", {} }, { 8195, "all voices separately", {} }, { 8196, "orange voice", {} },
        { 8197, "red voice", {} }, { 8198, "blue voice", {} }, { 8199, "green voice", {} }, { 0, "-", {} },
        { 8200, "all voices", {} }, { 8201, "orange voice", {} }, { 8202, "red voice", {} }, { 8203, "blue voice", {} },
        { 8204, "green voice", {} }, { 8205, "chords", {} }, { 0, "-", {} },
        { 8206, "collect", {} },
    };

    // Each menu is compared entry by entry, in order, with its expected list.
    for (auto& [menu, expected] : { std::make_pair (rig.content->createEditMenu(), edit), std::make_pair (rig.content->createHelpMenu(), help),
                                    std::make_pair (rig.content->createExportMenu(), exports) })
    {
        const auto entries = entriesOf (menu);
        ASSERT_EQ (entries.size(), expected.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (entries[i].id, std::get<0> (expected[i]));
            EXPECT_EQ (entries[i].text, std::get<1> (expected[i]));
            EXPECT_EQ (entries[i].key, std::get<2> (expected[i]));
        }
    }

    // The exports themselves are inactive; collect is the menu's one active entry.
    for (int id = 8194; id <= 8206; ++id)
        EXPECT_EQ (stateOf (rig.content->createExportMenu(), id), std::make_pair (id == 8206, false)) << id;

    // Greyed from the command info: paste only once the clipboard holds copies.
    EXPECT_EQ (stateOf (rig.content->createEditMenu(), 8212), std::make_pair (false, false));
    EXPECT_EQ (stateOf (rig.content->createEditMenu(), 8207), std::make_pair (true, false));
    const auto melody = rig.folder.file ("melody.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (melody, melodySamples(), rate));
    ASSERT_EQ (rig.processor->getProjectManager().loadSource (melody.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);
    auto& clipboard = rig.processor->getAudioClipboard();
    // The arrangement's source is added to the clipboard selection and copied, which is what
    // enables paste.
    clipboard.addToSelection (dynamic_cast<CtvrJAudioClipboard::Source*> (rig.arrangement().getSource (0)));
    clipboard.copySelection();
    ASSERT_TRUE (clipboard.hasCopiedSources());
    EXPECT_EQ (stateOf (rig.content->createEditMenu(), 8212), std::make_pair (true, false));

    // Manual opens the address once, through the launcher.
    EXPECT_TRUE (rig.invoke (8222));
    ASSERT_EQ (rig.manualOpened.size(), 1u);
    // The manual command passes UI::manualAddress to the launcher exactly once.
    EXPECT_EQ (rig.manualOpened[0].toString (false), UI::manualAddress);
}

TEST (InterfaceCommands, ModeKeysOnThePianoRoll)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    auto* pianoRoll = rig.content->getPianoRollView();
    ASSERT_NE (pianoRoll, nullptr);
    auto ticked = [&] (int id) { return (rig.info (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; };

    // "c" toggles cut/glue, and the command's tick follows.
    for (bool expected : { true, false })
    {
        EXPECT_TRUE (rig.press (juce::KeyPress ('c')));
        EXPECT_EQ (pianoRoll->isCutGlueMode(), expected);
        EXPECT_EQ (ticked (8227), expected);
    }

    // "v" switches advanced edit on with vibrato edit and gives back what was there before;
    // "e" ticks for either mode.
    for (bool advancedBefore : { false, true })
    {
        SCOPED_TRACE (advancedBefore);
        // 'e' is pressed only when needed to reach the wanted advanced state before 'v' is tried.
        if (pianoRoll->isAdvancedEditMode() != advancedBefore)
        {
            EXPECT_TRUE (rig.press (juce::KeyPress ('e')));
        }
        ASSERT_EQ (pianoRoll->isAdvancedEditMode(), advancedBefore);
        EXPECT_EQ (ticked (8225), advancedBefore);

        // The first 'v' turns vibrato edit on and forces advanced edit on with it; 8225 ticks
        // either way.
        EXPECT_TRUE (rig.press (juce::KeyPress ('v')));
        EXPECT_TRUE (pianoRoll->isVibratoEditMode());
        EXPECT_TRUE (pianoRoll->isAdvancedEditMode());
        EXPECT_TRUE (ticked (8226));
        EXPECT_TRUE (ticked (8225));

        // The second 'v' turns vibrato off and restores advanced edit to what it was before the
        // first 'v'.
        EXPECT_TRUE (rig.press (juce::KeyPress ('v')));
        EXPECT_FALSE (pianoRoll->isVibratoEditMode());
        EXPECT_EQ (pianoRoll->isAdvancedEditMode(), advancedBefore);
        EXPECT_FALSE (ticked (8226));
        EXPECT_EQ (ticked (8225), advancedBefore);
    }

    // "f": every view follows the transport as the piano roll now does; the edit menu ticks it.
    for (bool expected : { ! pianoRoll->isFollowCursor(), pianoRoll->isFollowCursor() })
    {
        EXPECT_TRUE (rig.press (juce::KeyPress ('f')));
        EXPECT_EQ (pianoRoll->isFollowCursor(), expected);
        EXPECT_EQ (rig.content->getArrangerView()->isFollowCursor(), expected);
        EXPECT_EQ (rig.content->getHybridView()->isFollowCursor(), expected);
        // The edit menu is rebuilt each round, so its tick for 8216 reflects the new follow state.
        const auto menu = rig.content->createEditMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().itemID == 8216)
            {
                EXPECT_EQ (it.getItem().isTicked, expected);
            }
        }
    }
}

TEST (InterfaceCommands, CopyCutAndPasteKeysFollowTheClipboard)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    auto& clipboard = rig.processor->getAudioClipboard();

    // Nothing copied: shift+v is inactive, invokes nothing and leaves the key to others.
    EXPECT_FALSE (rig.press (juce::KeyPress ('v', shift, 0)));
    EXPECT_TRUE (rig.invoked.ids.empty());

    rig.loadMelodyAt (0.0);
    // Loading a melody leaves it selected, which activates copy.
    ASSERT_TRUE (rig.content->hasSelection());
    EXPECT_FALSE (clipboard.hasCopiedSources());
    EXPECT_TRUE (rig.press (juce::KeyPress ('c', shift, 0)));
    EXPECT_TRUE (clipboard.hasCopiedSources());
    // shift+c copies without toggling the piano roll's cut/glue mode, which plain 'c' controls.
    EXPECT_FALSE (rig.content->getPianoRollView()->isCutGlueMode()) << "shift+c is not c";

    // shift+x in the arranger: the clip is copied, then deleted as an undoable step of its own.
    clipboard.clear();
    // The clipboard is cleared and the arranger tab selected, so the cut can be seen refilling it.
    rig.content->selectViewTab (0);
    ASSERT_TRUE (rig.content->hasSelection());
    EXPECT_TRUE (rig.press (juce::KeyPress ('x', shift, 0)));
    EXPECT_TRUE (clipboard.hasCopiedSources());
    // The cut removes the clip, and undoing restores it, so the deletion was its own undo step.
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_TRUE (rig.press (juce::KeyPress ('z', shift, 0)));
    EXPECT_EQ (rig.arrangement().getNumSources(), 1);

    EXPECT_TRUE (rig.press (juce::KeyPress ('v', shift, 0)));
    // Order of invocations: copy, cut, undo, paste; the first inactive shift+v recorded nothing.
    EXPECT_EQ (rig.invoked.ids, (std::vector<int> { 8210, 8211, 8207, 8212 }));
    EXPECT_FALSE (rig.content->getPianoRollView()->isVibratoEditMode()) << "shift+v is not v";
}

TEST (InterfaceCommands, SpaceUnlinkedLoopsOverTheSelection)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    // The melody is loaded at 2.0 s and lasts 2 s, so the selection covers 2.0 to 4.0 s.
    rig.loadMelodyAt (2.0);
    rig.processor->setFollowHost (0);
    auto* view = rig.content->getCurrentView();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (view->hasSelection());
    double start = -1.0, end = -1.0;
    view->getSelectionTimeRange (start, end);
    EXPECT_NEAR (start, 2.0, 1e-3);
    EXPECT_NEAR (end, 4.0, 1e-3);
    // The position starts outside the selection, so the press must jump to the loop start.
    rig.transport().setPosition (7.0);

    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (rig.transport().isPlaying());
    // With a selection, space loops over exactly its time range and plays from its start.
    EXPECT_TRUE (rig.transport().isLooping());
    EXPECT_DOUBLE_EQ (rig.transport().getLoopStart(), start);
    EXPECT_DOUBLE_EQ (rig.transport().getLoopEnd(), end);
    EXPECT_NEAR (rig.transport().getCurrentPosition(), start, 1e-3);

    // The second press stops playback and clears looping.
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (rig.transport().isPlaying());
    EXPECT_FALSE (rig.transport().isLooping());
}

TEST (InterfaceCommands, PlayButtonFollowsTheCommand)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    auto* button = rig.content->getPlayButton();
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (drainPostedMessages());
    // While linked to the host, space is inactive and the play button follows it as disabled.
    EXPECT_FALSE (button->isEnabled()) << "linked to the host";

    rig.processor->setFollowHost (0);
    // The status change is announced explicitly and drained so the button re-reads the command
    // state.
    rig.commands().commandStatusChanged();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (button->isEnabled());
    EXPECT_FALSE (button->getToggleState());
    // The stopped picture is kept so the check after stopping can compare against it.
    auto* stopped = button->getCurrentImage();
    ASSERT_NE (stopped, nullptr);

    // A click runs the command; the picture turns to its "on" form while the transport plays.
    button->triggerClick();
    // The click's effect arrives through the message loop, so the loop runs until playback starts.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.transport().isPlaying(); }));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (button->getToggleState());
    EXPECT_NE (button->getCurrentImage(), stopped);
    EXPECT_NE (button->getCurrentImage(), nullptr);

    // Stopping the transport directly, without the command, also untoggles the button and brings
    // back the stopped picture.
    rig.transport().stop();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (button->getToggleState());
    EXPECT_EQ (button->getCurrentImage(), stopped);
}

TEST (InterfaceCommands, OverlaysFromTheCommands)
{
    CommandRig rig;
    ASSERT_NE (rig.content, nullptr);
    auto* welcome = rig.content->getWelcomeOverlay();
    auto* preferences = rig.content->getPreferencesOverlay();
    ASSERT_NE (welcome, nullptr);
    ASSERT_NE (preferences, nullptr);
    // An overlay counts as shown only when visible and a child of the interface component.
    auto shown = [&] (juce::Component* overlay) { return overlay->isVisible() && overlay->getParentComponent() == rig.content; };

    for (auto [id, overlay] : { std::make_pair (8221, (juce::Component*) rig.content->getTutorialOverlay()),
                                std::make_pair (8223, (juce::Component*) rig.content->getAboutOverlay()) })
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (rig.invoke (id));
        EXPECT_TRUE (shown (overlay));
    }

    // Preferences over the welcome: the welcome steps aside and returns when they close.
    welcome->show (rig.content);
    ASSERT_TRUE (shown (welcome));
    EXPECT_TRUE (rig.invoke (8217));
    EXPECT_TRUE (shown (preferences));
    EXPECT_FALSE (shown (welcome));
    // Closing through the preferences' button is handled asynchronously, so the loop runs until
    // the welcome is back.
    preferences->getButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shown (welcome); }));
    EXPECT_FALSE (shown (preferences));

    // Without the welcome, closing them brings nothing back.
    welcome->hide();
    EXPECT_TRUE (rig.invoke (8217));
    EXPECT_TRUE (shown (preferences));
    preferences->getButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! shown (preferences); }));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (shown (welcome));
}
