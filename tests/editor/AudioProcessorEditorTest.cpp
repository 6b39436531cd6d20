// The editor window over a processor that has its interface: the window's size limits, look
// properties and painting, its life beside the long-lived interface, the 40-ms timer fed by the
// block routine's record of a test play head, and file and text drops (the window's loading is
// recorded instead of run).
#include "editor/CtvrJCantorelAudioProcessorEditor.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/LookHelpers.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/FakePlayHead.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TemporaryPreferences.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/StyleProperties.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{
// The sample rate the processor is prepared with and the fake play head counts in.
constexpr double rate = 44100.0;
// The block size for prepareToPlay and for the buffer passed to processBlock.
constexpr int blockSize = 512;

// The window with its loading recorded.
class RecordingEditor : public CtvrJCantorelAudioProcessorEditor
{
public:
    using CtvrJCantorelAudioProcessorEditor::CtvrJCantorelAudioProcessorEditor;
    // Each load the window asked for, as (full path, sample position). The drop tests compare this
    // list.
    std::vector<std::pair<juce::String, int>> loads;

protected:
    // Records the load instead of performing it, so drop tests need no audio files.
    void loadFile (const juce::File& file, int samplePosition) override { loads.emplace_back (file.getFullPathName(), samplePosition); }
};

// A processor built as the plug-in builds it: with its interface and its editor factory.
struct PluginFactories
{
    // The hooks and factories are static setters, so they apply to every processor created while
    // this object lives. The destructor clears them so later tests start without them.
    PluginFactories()
    {
        CtvrJCantorelAudioProcessor::setInstanceHooks (&CtvrJCantorelLookandFeel::processorInstanceAdded,
                                                       &CtvrJCantorelLookandFeel::processorInstanceRemoved);
        CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
        CtvrJCantorelAudioProcessor::setEditorFactory (&CtvrJCantorelAudioProcessorEditor::createFor);
    }
    ~PluginFactories()
    {
        CtvrJCantorelAudioProcessor::setEditorFactory (nullptr);
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        CtvrJCantorelAudioProcessor::setInstanceHooks (nullptr, nullptr);
    }
};

// Members are built in order, so the temporary preferences exist before the processor and the
// editor. The play head is declared after the processor and is destroyed before it.
struct EditorFixture : public ::testing::Test
{
    testsupport::TemporaryPreferences preferences;
    PluginFactories factories;
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    juce::AudioBuffer<float> buffer { 10, blockSize };
    juce::MidiBuffer midi;
    std::unique_ptr<RecordingEditor> editor;

    void SetUp() override
    {
        // The processor is prepared before the window is made, as a host would do.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        editor = std::make_unique<RecordingEditor> (processor);
        // Every test relies on the interface, so a window without one fails here.
        ASSERT_NE (editor->getInterface(), nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        // The play head member is destroyed before the processor, so the processor's pointer to it
        // is cleared first.
        processor.setPlayHead (nullptr);
    }

    CtvrJCantorelUIComponent& interface() { return *editor->getInterface(); }
};

using EditorWindow = EditorFixture;
} // namespace

TEST_F (EditorWindow, SizeLimitsCornerLooksAndPainting)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 680));
    EXPECT_EQ (interface().getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (interface().isVisible());
    auto& corner = editor->getResizeCorner();
    // The corner is 10×10 in the bottom-right: 1000 - 10 = 990 and 680 - 10 = 670.
    EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (990, 670, 10, 10));
    // The corner has a higher child index than the interface, so it is painted over it and
    // receives clicks first.
    EXPECT_GT (editor->getIndexOfChildComponent (&corner), editor->getIndexOfChildComponent (&interface())) << "corner in front";

    {
        SCOPED_TRACE ("a drag of the corner stops at the minimum and has no maximum");
        const juce::Point<float> down (5.0f, 5.0f);
        testsupport::sendMouseDown (corner, down);
        // Drag offsets are measured from the mouse-down. Traced: 1000 - 600 = 400 is held at the
        // 900 minimum width, and 680 - 500 = 180 is held at 480.
        testsupport::sendMouseDrag (corner, down, down + juce::Point<float> (-600.0f, -500.0f));
        EXPECT_EQ (editor->getWidth(), 900);
        EXPECT_EQ (editor->getHeight(), 480);
        testsupport::sendMouseDrag (corner, down, down + juce::Point<float> (3000.0f, 2500.0f));
        // 1000 + 3000 and 680 + 2500 are taken whole: there is no maximum.
        EXPECT_EQ (editor->getWidth(), 4000);
        EXPECT_EQ (editor->getHeight(), 3180);
        testsupport::sendMouseUp (corner, down, down + juce::Point<float> (3000.0f, 2500.0f));
        EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (3990, 3170, 10, 10));
        EXPECT_EQ (interface().getBounds(), editor->getLocalBounds());
        // Restores the default size for the checks and the painting below.
        editor->setSize (1000, 680);
    }

    // The 3-point font is the fallback returned when the property is missing, so matching the
    // unibody font shows that the property is set.
    EXPECT_EQ (getFontProperty (editor.get(), "small_pixel_font", false, juce::Font (3.0f)), getUnibodyFont());
    EXPECT_EQ (getFontProperty (editor.get(), "top_bar_font", false, juce::Font (3.0f)), getUnibodyFont());
    EXPECT_FLOAT_EQ (getUnibodyFont().getHeight(), 12.0f);
    EXPECT_EQ (getFillTypeProperty (editor.get(), "overview_background_filltype", false, nullptr), &getLightNoiseFill().fill);
    EXPECT_EQ (editor->getProperties()["outer_border_color"].toString(), "ffffffff");

    const auto painted = testsupport::drawToImage (1000, 680, [this] (juce::Graphics& g) { editor->paint (g); });
    // The window paints only white over its whole default area: no other colour is counted.
    EXPECT_EQ (testsupport::countPixels (painted, painted.getBounds(), [] (juce::Colour c) { return c != juce::Colours::white; }), 0);
}

TEST_F (EditorWindow, TheProcessorMakesItOnlyWithAFactory)
{
    EXPECT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<CtvrJCantorelAudioProcessorEditor*> (made.get()), nullptr);
    // The new window takes the size the processor holds for its editor.
    EXPECT_EQ (made->getWidth(), processor.getEditorWidth());
    EXPECT_EQ (made->getHeight(), processor.getEditorHeight());
    made.reset();

    // With the factory cleared, the processor reports no editor and creates none. The fixture's
    // destructor clears it again harmlessly.
    CtvrJCantorelAudioProcessor::setEditorFactory (nullptr);
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
}

TEST_F (EditorWindow, TheInterfaceOutlivesTheWindowAndIsCheckedForWelcomeOnEveryShowing)
{
    auto* welcome = interface().getWelcomeOverlay();
    ASSERT_NE (welcome, nullptr);
    // The temporary preferences hold no settings yet, so the welcome overlay is added to the
    // interface.
    EXPECT_EQ (welcome->getParentComponent(), &interface()) << "a fresh user is welcomed";
    welcome->hide();

    auto* shown = &interface();
    // Destroying the window hides the interface and detaches it, but the processor still holds the
    // same interface.
    editor.reset();
    EXPECT_FALSE (shown->isVisible());
    EXPECT_EQ (shown->getParentComponent(), nullptr);
    EXPECT_EQ (CtvrJCantorelUIComponent::of (processor), shown);

    // Removing the settings file makes the next showing a first one again.
    ASSERT_TRUE (CtvrJCantorelUIComponent::getGlobalSettingsFile().deleteFile());
    // The new window adopts the interface that already exists instead of building one.
    editor = std::make_unique<RecordingEditor> (processor);
    EXPECT_EQ (editor->getInterface(), shown);
    EXPECT_TRUE (shown->isVisible());
    EXPECT_EQ (shown->getParentComponent(), editor.get());
    EXPECT_EQ (welcome->getParentComponent(), shown) << "the welcome check ran again";

    welcome->hide();
    editor = std::make_unique<RecordingEditor> (processor);
    // After the welcome has been hidden once, the next window's showing does not add it again.
    EXPECT_NE (welcome->getParentComponent(), shown) << "welcomed once per user";
}

namespace
{
// The framework's compressed settings form around a stream of values: "CPRP", then zlib.
juce::MemoryBlock compressedSettings (const std::function<void (juce::OutputStream&)>& writeValues)
{
    // Writes the marker uncompressed, then the values through the compressor into the same stream.
    juce::MemoryOutputStream file;
    file.write ("CPRP", 4);
    {
        // The compressor writes its tail when it is destroyed, so it is closed in this block
        // before the memory block is taken.
        juce::GZIPCompressorOutputStream zipped (file, 9);
        writeValues (zipped);
    }
    return file.getMemoryBlock();
}

// Lets a reader blocked on opening the pipe go (by opening it for writing, then closing it) if
// the test has not finished by then: a regression fails the test instead of hanging it.
class PipeWatchdog
{
public:
    PipeWatchdog (const juce::File& pipe, int milliseconds)
        : thread ([this, path = pipe.getFullPathName().toStdString(), milliseconds] {
              std::unique_lock<std::mutex> lock (mutex);
              if (done.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return finished; }))
                  return;
              // On a FIFO, opening for write without blocking fails when there is no reader, so
              // this call never waits. When a reader is blocked in open, it lets that open go
              // through.
              if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                  ::close (fd);
          })
    {
    }
    // Sets the flag under the lock before notifying, so the waiting thread cannot miss it, then
    // joins.
    ~PipeWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // The thread is declared last, so the mutex, condition variable and flag are built before it
    // starts and still exist while it is joined.
    std::thread thread;
};
} // namespace

// A settings file that is a pipe, holds 100,000 keys (220 KB stored) or expands to tens of
// megabytes (48 KB stored) is not read: the editor shows at once (the guard is generous), from
// the defaults, so the welcome comes, and the file stays exactly as it was.
TEST (EditorSettingsFile, AHostileFileIsLeftAloneAndTheEditorShowsAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
    };
    const Case cases[] = {
        { "a pipe", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "100000 keys", [] (const juce::File& f)
          {
              const auto bytes = compressedSettings ([] (juce::OutputStream& out)
              {
                  // The stream holds a count, then each key and value as strings: here 100,000
                  // small pairs.
                  out.writeInt (100000);
                  for (int i = 0; i < 100000; ++i)
                  {
                      out.writeString ("key" + juce::String (i));
                      out.writeString ("1");
                  }
              });
              return f.replaceWithData (bytes.getData(), bytes.getSize());
          } },
        { "a key of 48 MB", [] (const juce::File& f)
          {
              const auto bytes = compressedSettings ([] (juce::OutputStream& out)
              {
                  out.writeInt (1);
                  // 1 << 20 is 1,048,576 characters, written 48 times without terminators, giving
                  // one key of 48 MiB. The zero byte then ends it as a string, and "1" is its
                  // value.
                  const juce::String a = juce::String::repeatedString ("a", 1 << 20);
                  for (int i = 0; i < 48; ++i)
                      out.write (a.toRawUTF8(), (size_t) a.length());
                  out.writeByte (0);
                  out.writeString ("1");
              });
              return f.replaceWithData (bytes.getData(), bytes.getSize());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testsupport::TemporaryPreferences preferences;
        PluginFactories factories;
        const auto file = CtvrJCantorelUIComponent::getGlobalSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (file));
        juce::MemoryBlock before;
        // A pipe's contents cannot be read in advance without blocking, so only the regular files
        // are compared byte for byte.
        const bool pipe = juce::String (c.name) == "a pipe";
        if (! pipe)
        {
            ASSERT_TRUE (file.loadFileAsData (before));
        }
        const auto modified = file.getLastModificationTime();

        CtvrJCantorelAudioProcessor processor;
        std::unique_ptr<RecordingEditor> editor;
        {
            // The watchdog frees a blocked open after 60 s, but the editor must appear within 20
            // s, so a blocking read still fails the test.
            PipeWatchdog watchdog (file, 60000);
            const auto start = juce::Time::getMillisecondCounterHiRes();
            editor = std::make_unique<RecordingEditor> (processor);
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 20000.0);
        }
        ASSERT_NE (editor->getInterface(), nullptr);
        // The welcome appearing shows that the interface started from defaults, as if no settings
        // existed.
        EXPECT_EQ (editor->getInterface()->getWelcomeOverlay()->getParentComponent(), editor->getInterface());

        struct stat info {};
        // lstat inspects the path itself, so this confirms that the pipe is still a pipe and was
        // not replaced by a regular file.
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (S_ISFIFO (info.st_mode), pipe);
        EXPECT_EQ (file.getLastModificationTime(), modified);
        if (! pipe)
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (file.loadFileAsData (after));
            EXPECT_TRUE (after == before);
        }
        editor.reset();
    }
}

namespace
{
// One tick as the host would bring it: a block with the play head as given, then the timer.
// What reached the views, the project manager and the mixer manager is read against sentinels
// set after the block, so that "nothing" shows.
struct TimerTick
{
    const char* what;
    bool playHead = true;
    double bpm = 120.0;
    // A missing value leaves the play head with no time signature at all.
    std::optional<std::pair<int, int>> signature; // what the host reports; none leaves it out
    bool scrubbing = false;
    // A missing value means the tempo was not passed on, so the sentinel remains.
    std::optional<double> tempoTaken;               // the tempo all three were given
    // A missing value means the views still hold the 7/8 set after the block.
    std::optional<std::pair<int, int>> signatureTold; // what the views were told
    // False means the view cursors must keep the sentinel position.
    bool cursorMoved = true;
};

// Values no tick uses, set after each block, so anything the timer leaves alone reads back as
// these.
constexpr float sentinelTempo = 33.0f;
constexpr double sentinelCursor = 55.0;
// The processor's transport position. The host reports hostAt instead, and the expected cursor is
// this one, so the views follow the transport and not the host.
constexpr double transportAt = 7.5;
constexpr double hostAt = 3.0;
} // namespace

TEST_F (EditorWindow, TimerFollowsTheHostThroughTheBlockRecord)
{
    // In order: each tick starts from what the ticks before it left.
    const std::vector<TimerTick> ticks {
        { "120 at the first tick", true, 120.0, {}, false, {}, {}, true },
        { "130", true, 130.0, {}, false, 130.0, {}, true },
        { "130 again", true, 130.0, {}, false, {}, {}, true },
        { "10 is out of range", true, 10.0, std::pair (3, 4), false, {}, {}, true },
        { "400 is out of range", true, 400.0, std::pair (3, 4), false, {}, {}, true },
        { "3/4", true, 130.0, std::pair (3, 4), false, {}, std::pair (3, 4), true },
        { "3/4 again", true, 130.0, std::pair (3, 4), false, {}, {}, true },
        { "0/0 keeps 3/4", true, 130.0, std::pair (0, 0), false, {}, std::pair (3, 4), true },
        { "0/0 again, told again", true, 130.0, std::pair (0, 0), false, {}, std::pair (3, 4), true },
        { "6/0 takes the numerator", true, 130.0, std::pair (6, 0), false, {}, std::pair (6, 4), true },
        { "scrubbing", true, 140.0, {}, true, 140.0, std::pair (4, 4), false },
        { "no play head", false, 90.0, std::pair (5, 8), false, {}, {}, false },
    };

    // The transport is positioned before the views are fetched so that every tick starts from
    // transportAt.
    processor.setPlayHead (&head);
    processor.getTransport().setPosition (transportAt, false);
    std::vector<CtvrJAudioViewBase*> views { interface().getPianoRollView(), interface().getHybridView(), interface().getArrangerView() };
    for (auto* view : views)
        ASSERT_NE (view, nullptr);

    for (const auto& tick : ticks)
    {
        SCOPED_TRACE (tick.what);
        processor.setPlayHead (tick.playHead ? &head : nullptr);
        head.seconds = hostAt;
        head.bpm = tick.bpm;
        // Cleared on every tick, so one tick's signature cannot carry into the next.
        head.timeSignature = {};
        if (tick.signature)
            head.timeSignature = juce::AudioPlayHead::TimeSignature { tick.signature->first, tick.signature->second };
        // The timer reads only what this block recorded from the play head, not the play head
        // itself.
        processor.processBlock (buffer, midi);

        processor.getTransport().setScrubbing (tick.scrubbing);
        for (auto* view : views)
        {
            view->setTempo (sentinelTempo);
            view->setTimeSignature (7, 8);
            view->setTransportPosition (sentinelCursor, false);
        }
        processor.getProjectManager().setTempo (sentinelTempo);
        processor.getMixerManager().setHostTempo (sentinelTempo);
        processor.getTransport().setPosition (transportAt, false);

        // Called directly rather than waiting for the timer, so each tick is exactly one block
        // followed by one callback.
        editor->timerCallback();
        // Scrubbing is switched off again so the next tick's block runs without it.
        processor.getTransport().setScrubbing (false);

        const double expectedTempo = tick.tempoTaken.value_or (sentinelTempo);
        EXPECT_DOUBLE_EQ (processor.getProjectManager().getTempo(), expectedTempo);
        EXPECT_FLOAT_EQ (processor.getMixerManager().getHostTempo(), (float) expectedTempo);
        const auto expectedSignature = tick.signatureTold.value_or (std::pair (7, 8));
        // The cursor moves before the tempo changes, which rescales the transport afterwards.
        const double expectedCursor = tick.cursorMoved ? transportAt : sentinelCursor;
        for (auto* view : views)
        {
            EXPECT_FLOAT_EQ (view->getMainDisplay()->getTempo(), (float) expectedTempo);
            EXPECT_EQ (view->getNumerator(), expectedSignature.first);
            EXPECT_EQ (view->getDenominator(), expectedSignature.second);
            EXPECT_NEAR (view->getTransportPosition(), expectedCursor, 0.01);
        }
    }
    // The scrubbing tick is the last one that took anything (140, 4/4). The tick with no play head
    // changes none of these.
    EXPECT_DOUBLE_EQ (editor->getLastTempo(), 140.0);
    EXPECT_EQ (editor->getLastNumerator(), 4);
    EXPECT_EQ (editor->getLastDenominator(), 4);
}

TEST_F (EditorWindow, TimerMovesNothingBeforeTheFirstBlock)
{
    ASSERT_NE (interface().getPianoRollView(), nullptr);
    processor.setPlayHead (&head);
    head.bpm = 130.0;
    processor.getTransport().setPosition (transportAt, false);
    interface().getPianoRollView()->setTransportPosition (sentinelCursor, false);
    editor->timerCallback();
    EXPECT_NEAR (interface().getPianoRollView()->getTransportPosition(), sentinelCursor, 0.01);
    EXPECT_DOUBLE_EQ (editor->getLastTempo(), 120.0);
}

namespace
{
struct DropFiles
{
    // Used only to get a unique path, which the constructor turns into a directory.
    juce::TemporaryFile folderFile { "editor-drops" };
    juce::File folder;

    DropFiles()
    {
        folder = folderFile.getFile();
        folder.createDirectory();
    }
    // Runs before the members are destroyed, so the directory and the files in it are removed
    // while the path is still held.
    ~DropFiles() { folder.deleteRecursively(); }

    // Creates a real file with a one-character body. Only its name and existence matter to the
    // drop checks.
    juce::String make (const juce::String& name)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        return file.getFullPathName();
    }
    // Gives the path without creating the file, for the "missing" cases.
    juce::String missing (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
};
} // namespace

TEST_F (EditorWindow, DropInterest)
{
    DropFiles files;
    struct Case
    {
        const char* what;
        juce::StringArray entries;
        bool interested;
    };
    // The checks cover an upper-case extension, since ".WAV" is accepted. Only the first entry is
    // judged, so a .txt followed by a .wav is refused. Text counts when it parses as XML with a
    // root element.
    const std::vector<Case> cases {
        { "existing .WAV", { files.make ("a.WAV") }, true },
        { ".aif", { files.make ("b.aif") }, true },
        { ".aiff", { files.make ("c.aiff") }, true },
        { ".mid", { files.make ("d.mid") }, true },
        { ".midi", { files.make ("e.midi") }, true },
        { ".txt", { files.make ("f.txt") }, false },
        { "missing .wav", { files.missing ("g.wav") }, false },
        { "empty list", {}, false },
        { "only the first counts", { files.make ("h.txt"), files.make ("i.wav") }, false },
        { "XML text with a root", { "<regions><region filename=\"x\"/></regions>" }, true },
        { "text that is no XML", { "just words" }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (editor->isInterestedInFileDrag (c.entries), c.interested);
        // A lone entry is also offered as a text drag and must get the same answer.
        if (c.entries.size() == 1)
        {
            EXPECT_EQ (editor->isInterestedInTextDrag (c.entries[0]), c.interested) << "as text";
        }
        // No snapshot is selected here, so no refusal ever shows the warning.
        EXPECT_FALSE (editor->getDropWarning().isVisible());
    }
    // The import overlay's refusal needs the window on screen: tests/gui.
}

TEST_F (EditorWindow, ASelectedSnapshotRefusesDragsWithAWarningThatStaysUntilClosed)
{
    DropFiles files;
    auto& mixers = processor.getMixerManager();
    mixers.addMixer (new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour));
    // Makes the added mixer at index 1 the current one, which puts the editor into the state in
    // which drags are refused.
    mixers.setCurrentMixer (1, false);
    auto& warning = editor->getDropWarning();

    const std::vector<std::pair<const char*, std::function<bool()>>> drags {
        { "an existing .wav", [&] { return editor->isInterestedInFileDrag ({ files.make ("a.wav") }); } },
        { "XML text", [&] { return editor->isInterestedInTextDrag ("<regions/>"); } },
        { "an empty list", [&] { return editor->isInterestedInFileDrag ({}); } },
    };
    for (const auto& [what, drag] : drags)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (drag());
        EXPECT_EQ (warning.getParentComponent(), &interface());
        EXPECT_TRUE (warning.isVisible());
        EXPECT_EQ (warning.getTitleLabel().getText(), "Warning!");
        ASSERT_EQ (warning.getNumItems(), 1);
        auto* text = dynamic_cast<juce::Label*> (warning.getItem (0));
        ASSERT_NE (text, nullptr);
        EXPECT_EQ (text->getText(), "Drag'n'Drop is not possible if a snapshot is selected!");
        EXPECT_EQ (text->getHeight(), 100);

        // Nothing hides it but its own button.
        ASSERT_TRUE (testsupport::drainPostedMessages());
        EXPECT_TRUE (warning.isVisible());
        warning.getButton().triggerClick();
        // The button's click goes through the message loop, so the test waits up to 10 s for the
        // warning to be detached.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return warning.getParentComponent() == nullptr; }, 10000));
    }

    {
        SCOPED_TRACE ("what the user sees");
        // Shows the warning once more so it can be painted.
        editor->isInterestedInFileDrag ({ files.make ("b.wav") });
        const auto image = testsupport::paintToImage (*editor);
        testsupport::writeScreenshot (image, "editor-drop-warning");
        const auto box = warning.getBoxBounds();
        // Counts pixels in the dim grey range across the whole strip above the box. Every one of
        // the 1000 × box-top pixels must be dimmed.
        const int outside = testsupport::countPixels (image, { 0, 0, 1000, box.getY() }, [] (juce::Colour c) {
            return c.getRed() >= 72 && c.getRed() <= 98 && c.getGreen() >= 72 && c.getGreen() <= 98 && c.getBlue() >= 81 && c.getBlue() <= 107;
        });
        EXPECT_EQ (outside, 1000 * box.getY()) << "the interface is dimmed";
        // More than 20 near-white pixels in the top 40 px of the box stand for the title text.
        EXPECT_GT (testsupport::countPixels (image, box.withHeight (40), [] (juce::Colour c) { return c.getBrightness() > 0.9f; }), 20)
            << "a title";
    }

    for (const auto& [what, hide] : std::vector<std::pair<const char*, std::function<void()>>> {
             { "fileDragExit", [&] { editor->fileDragExit ({}); } },
             { "filesDropped", [&] { editor->filesDropped ({}, 0, 0); } },
         })
    {
        SCOPED_TRACE (what);
        editor->isInterestedInFileDrag ({ files.make ("c.wav") });
        ASSERT_TRUE (warning.isVisible());
        // Leaving the drag or dropping an empty list must detach and hide the warning at once.
        hide();
        EXPECT_EQ (warning.getParentComponent(), nullptr);
        EXPECT_FALSE (warning.isVisible());
    }
    // None of the refused drags or the empty drop above asked for a load.
    EXPECT_TRUE (editor->loads.empty());
}

TEST_F (EditorWindow, DropsLoadTheFirstFileOrTheRegionsOfAText)
{
    DropFiles files;
    const auto wav = files.make ("a.wav");
    const auto mid = files.make ("b.mid");
    const auto missing = files.missing ("c.wav");
    using Loads = std::vector<std::pair<juce::String, int>>;
    struct Case
    {
        const char* what;
        juce::StringArray entries;
        Loads loads;
    };
    // Traced from the table: only the first existing file loads, at -1. A region's filename may be
    // an attribute or an element, but a location is taken only with the attribute (44100, 5, 7).
    // The element form gives -1 even beside a location. Regions without a name, with an empty name
    // or naming a missing file are skipped, as are elements other than region, and the rest load
    // in document order.
    const std::vector<Case> cases {
        { "several files: the first", { wav, mid }, { { wav, -1 } } },
        { "a missing file", { missing }, {} },
        { "no XML", { "words" }, {} },
        { "region with a filename element",
          { "<regions><region location=\"100\"><filename>" + wav + "</filename></region></regions>" }, { { wav, -1 } } },
        { "region with attributes", { "<regions><region filename=\"" + mid + "\" location=\"44100\"/></regions>" }, { { mid, 44100 } } },
        { "attributes without a location", { "<regions><region filename=\"" + mid + "\"/></regions>" }, { { mid, -1 } } },
        { "every region in order, empty names and missing files ignored",
          { "<r><region filename=\"" + wav + "\" location=\"5\"/><region/><other filename=\"" + mid + "\"/>"
            "<region filename=\"" + missing + "\"/><region><filename/></region><region filename=\"" + mid + "\" location=\"7\"/></r>" },
          { { wav, 5 }, { mid, 7 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The record is cleared before each drop so each case sees only its own loads.
        editor->loads.clear();
        editor->filesDropped (c.entries, 10, 10);
        EXPECT_EQ (editor->loads, c.loads);
        if (c.entries.size() == 1)
        {
            editor->loads.clear();
            editor->textDropped (c.entries[0], 10, 10);
            EXPECT_EQ (editor->loads, c.loads) << "as text";
        }
    }
}

TEST (EditorContent, ANewInstancesStateRestoresIntoAnotherNewInstanceAsItWasWhetherOrNotAWindowWasOpened)
{
    // Its views' bounds go into the project: a host that opens a window only to ask its size,
    // or none at all, must read the same state, and a second instance must give it back.
    testsupport::TemporaryPreferences preferences;
    PluginFactories factories;
    // Runs once without a window and once with a window created and destroyed at once, as a host
    // does when it only asks for the size.
    for (const bool windowOpened : { false, true })
    {
        SCOPED_TRACE (windowOpened ? "a window was opened and closed" : "no window");
        CtvrJCantorelAudioProcessor first;
        if (windowOpened)
            std::unique_ptr<juce::AudioProcessorEditor> (first.createEditor()).reset();
        juce::MemoryBlock state;
        first.getStateInformation (state);

        CtvrJCantorelAudioProcessor second;
        second.setStateInformation (state.getData(), (int) state.getSize());
        // Runs any restore work the new instance posted, so that its state is read after it has
        // settled.
        testsupport::drainPostedMessages();
        juce::MemoryBlock again;
        second.getStateInformation (again);
        const auto a = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        const auto b = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        // The second instance must write back exactly the XML it was given.
        EXPECT_EQ (b->toString(), a->toString());
        // The track view's height is stored even when no window was ever opened.
        EXPECT_GT (a->getIntAttribute ("TrackView_H"), 0);

        // And the arranger looks the same in both: one lane, as after any change of the model.
        const auto paint = [] (CtvrJCantorelAudioProcessor& p) {
            auto* arranger = CtvrJCantorelUIComponent::of (p)->getArrangerView();
            return arranger->createComponentSnapshot (arranger->getLocalBounds());
        };
        const auto before = paint (first), after = paint (second);
        ASSERT_EQ (before.getBounds(), after.getBounds());
        ASSERT_FALSE (before.getBounds().isEmpty());
        int differing = 0;
        // Compares every pixel of the two arranger snapshots, whose bounds were checked above to
        // match.
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        if (windowOpened)
            testsupport::writeScreenshot (after, "restored-new-instance-arranger");
    }
    // Runs any remaining posted messages while the temporary preferences and the factories still
    // exist.
    testsupport::drainPostedMessages();
}
