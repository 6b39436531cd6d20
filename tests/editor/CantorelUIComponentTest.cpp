// The main interface component as the processor builds it: what it is made of and where it
// lies at the window's size, the range the settings tabs edit, the views' messages and the
// engine's changes, the welcome flag in the global settings file, and whole processors with
// their content built and destroyed (this suite runs in the sanitizer build).
#include "editor/CtvrJCantorelBorderOverlayComponent.h"
#include "editor/CtvrJCantorelDetailSettingsTab.h"
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/CtvrJCantorelWidgetWiring.h"
#include "editor/CtvrJcantorelTabbedComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/TemporaryPreferences.h"
#include "views/arrangement/CtvrJAdditionalHarmonyBar.h"
#include "views/arrangement/CtvrJAudioOverviewBar.h"
#include "views/arrangement/CtvrJCollapsibleContainer.h"
#include "views/arrangement/CtvrJCollapsibleSplitComponent.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackView.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/pitch/CtvrJPitchView.h"
#include "views/score/CtvrJScoreView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Counts change broadcasts, so a test can tell whether a step made a broadcaster announce a
// change.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A processor built as the plug-in builds it, with its content, and the content at the
// window's size. The settings file goes to a temporary home.
struct ContentFixture : ::testing::Test
{
    // The content factory is a static setting, so it is set only while this processor is built and
    // cleared right after; any processor built later gets no content unless its test sets the
    // factory again.
    ContentFixture()
    {
        CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
        processor = std::make_unique<CtvrJCantorelAudioProcessor>();
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        processor->prepareToPlay (44100.0, 512);
        // A non-owning pointer: the fixture never deletes it and uses it only while the processor
        // lives. The size 1000 by 680 is the one the layout test's numbers assume.
        ui = CtvrJCantorelUIComponent::of (*processor);
        ui->setSize (1000, 680);
    }

    // The processor goes first, then posted messages are run, so messages posted while it is torn
    // down are handled here and not in the next test. Members are destroyed in reverse order, so
    // the temporary preferences outlive the processor.
    ~ContentFixture() override
    {
        processor.reset();
        testsupport::drainPostedMessages();
    }

    // Ordered as the view tabs are, arranger 0, piano roll 1, hybrid 2; later tests index results
    // of this list by those numbers.
    std::vector<CtvrJAudioViewBase*> views() const
    {
        return { ui->getArrangerView(), ui->getPianoRollView(), ui->getHybridView() };
    }

    CtvrJLoopableTransportSource& transport() { return processor->getTransport(); }

    // Declared before the processor, so the temporary home exists before the processor is built
    // and is removed only after it is gone.
    testsupport::TemporaryPreferences preferences;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor;
    CtvrJCantorelUIComponent* ui = nullptr;
};

using UIComponentConstruction = ContentFixture;

// Checks the views' tab order, the five settings tabs and the per-view settings that tell the
// arranger apart from the piano roll and hybrid view.
TEST_F (UIComponentConstruction, ViewsTabsAndPropertiesAreSetUpAsTheWindowNeedsThem)
{
    auto& tabs = *ui->getViewTabs();
    ASSERT_EQ (tabs.getNumTabs(), 3);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Arranger", "Piano Roll", "Hybrid" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    // A depth of 0 means the tabbed component shows no tab bar of its own.
    EXPECT_EQ (tabs.getTabBarDepth(), 0) << "the toolbar's tab buttons stand in for the tab bar";
    EXPECT_EQ (tabs.getTabContentComponent (0), ui->getArrangerView());
    EXPECT_EQ (tabs.getTabContentComponent (1), ui->getPianoRollView());
    EXPECT_EQ (tabs.getTabContentComponent (2), ui->getHybridView());

    auto& settings = *ui->getSettingsTabContainer();
    const char* names[] = { "Mixer", "Voice Control", "Harmony Settings", "Snapshots", "Properties" };
    ASSERT_EQ (settings.getNumTabs(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (settings.getTabButton (i)->getName(), names[i]);
    EXPECT_EQ (settings.getCurrentIndex(), 0);
    // Both sides are cast to juce::Component* so the pointers are compared as one type.
    EXPECT_EQ (settings.getTabContent (2), (juce::Component*) ui->getHarmonySettingsTab());
    EXPECT_EQ (settings.getTabContent (4), (juce::Component*) ui->getPropertiesTab());

    EXPECT_EQ (ui->getProperties()["overview_handle_color"].toString(), "fff2f2f2");
    EXPECT_EQ (ui->getProperties()["overview_handle_stroke_color"].toString(), "ff8e8e8e");

    auto& arranger = *ui->getArrangerView();
    // The arranger hides the colour dialog, shows one lane per track with no resizing, no vertical
    // display, no vertical scroll bar and keeps snapping on.
    EXPECT_FALSE ((bool) arranger.getProperties()["show_color_dialog_in_trackview"]);
    EXPECT_DOUBLE_EQ ((double) arranger.getProperties()["track_size_of_track_object"], 0.5);
    EXPECT_EQ (arranger.getLaneLimit(), 1);
    EXPECT_EQ (arranger.getTrackDisplay()->getLaneLimit(), 1);
    EXPECT_FALSE (arranger.getTrackDisplay()->isResizeEnabled());
    EXPECT_FALSE (arranger.getVerticalDisplayViewport()->isVisible());
    EXPECT_FALSE (arranger.getZoomableViewport()->isVerticalScrollBarShown());
    EXPECT_FALSE (arranger.getZoomableViewport()->getHorizontalScrollBar()->isVisible());
    EXPECT_TRUE (arranger.getMainDisplay()->isSnapEnabled());

    // Unlike the arranger, these two views snap off and show the vertical scroll bar; all three
    // hide the horizontal one.
    for (CtvrJAudioViewBase* view : { (CtvrJAudioViewBase*) ui->getPianoRollView(), (CtvrJAudioViewBase*) ui->getHybridView() })
    {
        EXPECT_FALSE (view->getMainDisplay()->isSnapEnabled());
        EXPECT_TRUE (view->getZoomableViewport()->isVerticalScrollBarShown());
        EXPECT_FALSE (view->getZoomableViewport()->getHorizontalScrollBar()->isVisible());
    }
    for (auto* view : views())
    {
        EXPECT_FALSE (view->getTimeDisplayViewport()->isVisible());
        EXPECT_TRUE (view->getMainDisplay()->areEditModesAllowed());
    }

    // One chord bar each for the piano roll and the hybrid view; none in the arranger.
    EXPECT_EQ (arranger.getAdditionalBar(), nullptr);
    ASSERT_NE (ui->getPianoRollChordBar(), nullptr);
    EXPECT_EQ (ui->getPianoRollView()->getAdditionalBar(), (CtvrJHorizontalDisplay*) ui->getPianoRollChordBar());
    EXPECT_EQ (ui->getHybridView()->getAdditionalBar(), (CtvrJHorizontalDisplay*) ui->getHybridChordBar());
    EXPECT_NE (ui->getPianoRollChordBar(), ui->getHybridChordBar());

    EXPECT_EQ (ui->getPlayButton()->getName(), "playpause");
    EXPECT_EQ (ui->getAboutOverlay()->getTitleLabel().getText(), "About");
    ASSERT_EQ (ui->getAboutOverlay()->getNumItems(), 6);
    // Item 0 must be a label; the ASSERT stops the test before getText would be called on a null
    // pointer.
    auto* version = dynamic_cast<juce::Label*> (ui->getAboutOverlay()->getItem (0));
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->getText(), "cantorel 2 v2.02.00 | build 1109");
}

// At 1000 by 680 the overview bar runs from x 55 to 990 and the split area from 10 to 990 across
// and 125 to 670 down, a 10 pixel margin right and bottom. The settings container sits at y 325
// inside the split area, so 325 + 220 ends at its height 545.
TEST_F (UIComponentConstruction, LayoutAtTheWindowSize)
{
    EXPECT_EQ (ui->getTopToolbar()->getBounds(), juce::Rectangle<int> (0, 0, 1000, 65));
    EXPECT_EQ (ui->getPlayButton()->getBounds(), juce::Rectangle<int> (7, 80, 38, 30));
    EXPECT_EQ (ui->getOverviewBar()->getBounds(), juce::Rectangle<int> (55, 75, 935, 40));
    EXPECT_EQ (ui->getSplitArea()->getBounds(), juce::Rectangle<int> (10, 125, 980, 545));
    EXPECT_EQ (ui->getSettingsTabContainer()->getBounds(), juce::Rectangle<int> (0, 325, 980, 220));
    // The borders cover their panels whatever size these take.
    EXPECT_EQ (ui->getSettingsBorder()->getBounds(), ui->getSettingsTabContainer()->getLocalBounds());

    // At 1200 by 800 the same margins give 1200 - 55 - 10 = 1135 and 800 - 125 - 10 = 665; the
    // toolbar and play button keep their places.
    ui->setSize (1200, 800);
    EXPECT_EQ (ui->getOverviewBar()->getBounds(), juce::Rectangle<int> (55, 75, 1135, 40));
    EXPECT_EQ (ui->getSplitArea()->getBounds(), juce::Rectangle<int> (10, 125, 1180, 665));
    EXPECT_EQ (ui->getSettingsBorder()->getBounds(), ui->getSettingsTabContainer()->getLocalBounds());
}

// Voices with notes on the arrangement's tracks, so that the views have objects to select.
struct ContentWithVoices : ContentFixture
{
    // Marks over the first 44100 * 4 samples, each given the value 60, then one steady voice on
    // each of tracks 0 and 1 at offsets 1.0 and 2.0. The views only show sources added after they
    // were built once they are refreshed.
    ContentWithVoices()
    {
        fake.addMarks (0, 44100 * 4, 200, [] (int) { return 60.0f; });
        auto* mixer = processor->getMixerManager().getMixer (0);
        for (int track = 0; track < 2; ++track)
        {
            auto* voice = testsupport::TestHarmonyVoice::steady (fake, 2.0);
            voice->setPlaybackOffset (1.0 + track);
            mixer->addSourceToTrack (voice, track, false, true);
        }
        for (auto* view : views())
            view->refreshFromModel();
    }

    testsupport::FakeVoiceAnalysis fake;
};

using UIComponentSettingsRange = ContentWithVoices;

// The settings tabs' range is chosen in this order: a selected snapshot, then a selection in the
// view in front, then the piano roll's transport position as a range of one point.
TEST_F (UIComponentSettingsRange, SnapshotThenSelectionThenThePianoRollTransport)
{
    // Nothing selected: the piano roll's transport position, whichever view is in front.
    ui->setTransportPosition (1.25, false);
    // The same point range comes back for every view in front, since none has a selection yet.
    for (int tab : { 0, 1, 2 })
    {
        ui->selectViewTab (tab);
        EXPECT_EQ (ui->getSettingsTabsRange(), std::make_pair (1.25, 1.25)) << "tab " << tab;
    }

    // A selection in the view in front.
    ui->selectViewTab (0);
    ui->getArrangerView()->selectAll();
    ASSERT_TRUE (ui->hasSelection());
    double start = 0.0, end = 0.0;
    ui->getArrangerView()->getSelectionTimeRange (start, end);
    EXPECT_LT (start, end);
    // The range equals the arranger's own selection range, start below end.
    EXPECT_EQ (ui->getSettingsTabsRange(), std::make_pair (start, end));

    // A selection in a view behind does not count.
    ui->selectViewTab (1);
    // The arranger keeps its selection, but with the piano roll in front the range falls back to
    // the transport point.
    EXPECT_EQ (ui->getSettingsTabsRange(), std::make_pair (1.25, 1.25));

    // A snapshot selected overrides everything.
    ui->selectViewTab (0);
    // A second mixer made current at index 1 counts as a selected snapshot; the range (-1, -1)
    // marks that case.
    auto& mixers = processor->getMixerManager();
    mixers.addMixer (new CtvrJPositionableMixerAudioSource (juce::Colours::grey));
    mixers.setCurrentMixer (1, false);
    EXPECT_EQ (ui->getSettingsTabsRange(), std::make_pair (-1.0, -1.0));
    ui->updateSettingsTabsRange(); // and the tabs take it without complaint
    // With that range the harmony tab holds no settings.
    EXPECT_EQ (ui->getHarmonySettingsTab()->getSettings(), nullptr);
    // Puts the first mixer back so the fixture runs on it until teardown.
    mixers.setCurrentMixer (0, false);
}

using UIComponentMessages = ContentWithVoices;

TEST_F (UIComponentMessages, TransportSelectionAndScrubbingMessages)
{
    ChangeCounter transportChanges;
    transport().addChangeListener (&transportChanges);

    // Posted messages are run before the checks, so a change broadcast posted by the move would
    // have been counted; none is, yet the transport and every view stand at 3.5.
    ui->handleMessage ("AudioView_TransportChanged", nullptr, 3.5f, 0);
    testsupport::drainPostedMessages();
    EXPECT_DOUBLE_EQ (transport().getCurrentPosition(), 3.5);
    EXPECT_EQ (transportChanges.count, 0);
    for (auto* view : views())
        EXPECT_DOUBLE_EQ (view->getTransportPosition(), 3.5);

    ui->handleMessage ("CantorelSelectLastMessage", nullptr, 0.0f, 0);
    for (auto* view : views())
        EXPECT_TRUE (view->hasSelection());

    // Scrubbing starts only from a stopped transport and ends only a scrubbing one. (A scrubbing
    // transport moves towards its target while it renders, so only the ignored cases show
    // where it stands.)
    struct Case { bool playing, scrubbing; const char* message; float value; bool playingAfter, scrubbingAfter; double position; };
    // For example a stopped, non-scrubbing transport given ScrubbingOn with 1.5 ends playing and
    // scrubbing, its position unchecked as it moves; a playing one ignores the message and stays
    // at 0.5.
    const Case cases[] = {
        { false, false, "AudioView_ScrubbingOn", 1.5f, true, true, -1.0 },
        { true, false, "AudioView_ScrubbingOn", 1.5f, true, false, 0.5 },
        { true, true, "AudioView_ScrubbingOff", 0.0f, false, false, -1.0 },
        { true, false, "AudioView_ScrubbingOff", 0.0f, true, false, 0.5 },
        { false, true, "AudioView_ScrubbingOff", 0.0f, false, true, -1.0 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from a stopped, non-scrubbing transport at 0.5, and only then takes its
        // own scrubbing and playing state.
        transport().stop (false);
        transport().setScrubbing (false);
        transport().setPosition (0.5, false);
        transport().setScrubbing (c.scrubbing);
        if (c.playing)
            transport().start (false);
        ui->handleMessage (c.message, nullptr, c.value, 0);
        EXPECT_EQ (transport().isPlaying(), c.playingAfter) << c.message << " playing " << c.playing;
        EXPECT_EQ (transport().isScrubbing(), c.scrubbingAfter) << c.message << " playing " << c.playing;
        // A negative expected position means the position is not checked for that case.
        if (c.position >= 0.0)
        {
            EXPECT_NEAR (transport().getCurrentPosition(), c.position, 1.0e-6) << c.message;
        }
    }
    // Leaves the transport stopped and not scrubbing, and removes the counter before it goes out
    // of scope.
    transport().stop (false);
    transport().setScrubbing (false);
    transport().removeChangeListener (&transportChanges);
}

// A shorter length is ignored; a longer one reaches all three views and the overview bar, whose
// length is compared within 1.0e-3.
TEST_F (UIComponentMessages, ArrangementLengthOnlyGrows)
{
    const float start = ui->getPianoRollView()->getMainDisplay()->getLength();
    ui->setArrangementLength (start - 10.0);
    for (auto* view : views())
        EXPECT_FLOAT_EQ (view->getMainDisplay()->getLength(), start);

    ui->setArrangementLength (start + 60.0);
    for (auto* view : views())
        EXPECT_FLOAT_EQ (view->getMainDisplay()->getLength(), start + 60.0f);
    EXPECT_NEAR (ui->getOverviewBar()->getEffectiveLength(), start + 60.0, 1.0e-3);
}

TEST_F (UIComponentMessages, ChangesRefreshCommandsOrEveryView)
{
    // A source the views have not seen yet: only a refresh shows it.
    auto* mixer = processor->getMixerManager().getMixer (0);
    // Added after the fixture's refresh, so no view shows it yet.
    auto* late = testsupport::TestHarmonyVoice::steady (fake, 1.0);
    late->setPlaybackOffset (0.0);
    mixer->addSourceToTrack (late, 0, false, true);
    // Sums the objects over every display track of a view's main display.
    auto count = [] (CtvrJAudioViewBase* v) {
        int objects = 0;
        for (int t = 0; t < v->getMainDisplay()->getNumDisplayTracks(); ++t)
            objects += v->getMainDisplay()->getDisplayTrack (t)->objects.size();
        return objects;
    };
    std::vector<int> before;
    for (auto* view : views())
        before.push_back (count (view));

    // The view tabs switching refreshes the views, not only the one shown (the arranger may
    // have seen the source already).
    ui->selectViewTab (2);
    testsupport::drainPostedMessages();
    EXPECT_GT (count (ui->getPianoRollView()), before[1]);
    EXPECT_GT (count (ui->getHybridView()), before[2]);
    // The arranger shows one object for each of the mixer's sources, whether it saw the late one
    // earlier or only now.
    EXPECT_EQ (count (ui->getArrangerView()), mixer->getNumSources());

    // A mixer-manager change with a snapshot selected stops the Harmonize pulse.
    auto& mixers = processor->getMixerManager();
    mixers.addMixer (new CtvrJPositionableMixerAudioSource (juce::Colours::grey));
    ui->getTopToolbar()->startHarmonizePulse();
    mixers.setCurrentMixer (1, false);
    // The callback is called directly, so its effect on the pulse can be checked at once without
    // waiting for a broadcast.
    ui->changeListenerCallback (&mixers);
    // With a snapshot current the pulse stops; with the first mixer current it keeps running.
    EXPECT_FALSE (ui->getTopToolbar()->isPulsing());
    mixers.setCurrentMixer (0, false);
    ui->getTopToolbar()->startHarmonizePulse();
    ui->changeListenerCallback (&mixers);
    EXPECT_TRUE (ui->getTopToolbar()->isPulsing());
    // Stops the pulse so it does not run past the test.
    ui->getTopToolbar()->stopHarmonizePulse();
}

// Counts command list changes, which the command manager reports to its listeners asynchronously
// after a command status change.
struct CommandStatusCounter : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    void applicationCommandListChanged() override { ++count; }
    int count = 0;
};

TEST_F (UIComponentMessages, EditModeTransportUndoAndMixerChangesRefreshTheCommandStates)
{
    CommandStatusCounter counter;
    auto& commands = processor->getCommandManager();
    commands.addListener (&counter);
    // Runs pending messages first, so list changes left over from building the content arrive
    // before the counting starts.
    testsupport::drainPostedMessages();

    // Each source must lead to a command list change: an edit mode message and change callbacks
    // from the transport, the undo manager and the mixer manager.
    const std::pair<const char*, std::function<void()>> sources[] = {
        { "edit mode", [&] { ui->handleMessage ("EditModeChanged", nullptr, 0.0f, 0); } },
        { "transport", [&] { ui->changeListenerCallback (&transport()); } },
        { "undo", [&] { ui->changeListenerCallback (&processor->getUndoManager()); } },
        { "mixers", [&] { ui->changeListenerCallback (&processor->getMixerManager()); } },
    };
    for (const auto& [name, send] : sources)
    {
        counter.count = 0;
        send();
        // The notification arrives from the message loop, so the loop is run until the count rises
        // or the limit of 10000 is reached.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return counter.count > 0; }, 10000)) << name;
    }
    commands.removeListener (&counter);
}

// The welcome flag in the global settings file.
struct UIComponentWelcome : ContentFixture
{
    // The last argument 1 replaces any value already set.
    static void setConfigHome (const juce::String& value)
    {
        ::setenv ("XDG_CONFIG_HOME", value.toRawUTF8(), 1);
    }

    // Shown means the overlay is a child of the content and visible.
    bool welcomeShown() const
    {
        auto* welcome = ui->getWelcomeOverlay();
        return welcome->getParentComponent() == ui && welcome->isVisible();
    }

    // Hiding and showing the content again repeats the step that decides on the welcome on first
    // showing.
    void showAgain()
    {
        ui->getWelcomeOverlay()->hide();
        ui->setVisible (false);
        ui->setVisible (true);
    }
};

TEST_F (UIComponentWelcome, ShownOnceThenRememberedInTheXdgSettingsFile)
{
    const auto config = preferences.getHome().getChildFile ("xdg");
    setConfigHome (config.getFullPathName());
    const auto file = config.getChildFile ("tavrune/cantorel2.settings");
    // The file lies under XDG_CONFIG_HOME, at the same subpath used in the other cases.
    EXPECT_EQ (CtvrJCantorelUIComponent::getGlobalSettingsFile(), file);

    ui->setVisible (true);
    EXPECT_TRUE (welcomeShown());
    // The first showing writes the file; the first four bytes hold a fixed marker.
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "CPRP");
    {
        // Read with the component's own options so the same format is used; the block ends so this
        // reader is gone before the component reads the file again.
        juce::PropertiesFile settings (file, CtvrJCantorelUIComponent::getGlobalSettingsOptions());
        EXPECT_TRUE (settings.containsKey ("say-welcome"));
        // The key exists and is false; the default true would come back if it were missing.
        EXPECT_FALSE (settings.getBoolValue ("say-welcome", true));
    }

    showAgain();
    EXPECT_FALSE (welcomeShown());
    EXPECT_TRUE (juce::File::getCurrentWorkingDirectory().exists());
}

// An unset or empty XDG_CONFIG_HOME falls back to .config under the home folder.
TEST_F (UIComponentWelcome, WithoutXdgConfigHomeTheFileIsUnderDotConfig)
{
    for (bool unset : { true, false })
    {
        if (unset)
            ::unsetenv ("XDG_CONFIG_HOME");
        else
            setConfigHome ({});
        EXPECT_EQ (CtvrJCantorelUIComponent::getGlobalSettingsFile(),
                   preferences.getHome().getChildFile (".config/tavrune/cantorel2.settings"));
    }
    // A relative folder is no folder to the XDG rules either.
    setConfigHome ("relative/config");
    EXPECT_EQ (CtvrJCantorelUIComponent::getGlobalSettingsFile(),
               preferences.getHome().getChildFile (".config/tavrune/cantorel2.settings"));

    ::unsetenv ("XDG_CONFIG_HOME");
    // With the variable unset, the first showing creates the file under .config.
    ui->setVisible (true);
    EXPECT_TRUE (welcomeShown());
    EXPECT_TRUE (preferences.getHome().getChildFile (".config/tavrune/cantorel2.settings").existsAsFile());
}

TEST_F (UIComponentWelcome, AFolderThatCannotBeWrittenShowsItEveryTime)
{
    // A file where the folder should be: no folder can be made, whoever runs the test.
    const auto config = preferences.getHome().getChildFile ("blocked");
    // A plain file named as the folder would be makes creating the folder fail, whatever the
    // user's permissions.
    ASSERT_TRUE (config.createDirectory());
    ASSERT_TRUE (config.getChildFile ("tavrune").replaceWithText ("in the way"));
    setConfigHome (config.getFullPathName());

    // The flag cannot be stored, so every showing shows the welcome again.
    ui->setVisible (true);
    EXPECT_TRUE (welcomeShown());
    showAgain();
    EXPECT_TRUE (welcomeShown());
    // The blocking file stays a file; nothing replaces it.
    EXPECT_TRUE (config.getChildFile ("tavrune").existsAsFile());
}

// Whole processors with their content.
struct ProcessorWithContent : ::testing::Test
{
    // Only the temporary home is shared; each test builds its own processors.
    testsupport::TemporaryPreferences preferences;
};

TEST_F (ProcessorWithContent, ContentAndWidgetWiringJoinTheRealTabsAndTheHostParametersStay)
{
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    auto processor = std::make_unique<CtvrJCantorelAudioProcessor>();
    CtvrJCantorelAudioProcessor::setContentFactory (nullptr);

    auto* ui = CtvrJCantorelUIComponent::of (*processor);
    ASSERT_NE (ui, nullptr);
    // The processor returns the same content, makes it the first command target and carries the
    // widget wiring as its attachment.
    EXPECT_EQ (processor->getUIComponent(), ui);
    EXPECT_EQ (processor->getCommandManager().getFirstCommandTarget (0), ui);
    EXPECT_NE (dynamic_cast<CtvrJCantorelWidgetWiring*> (processor->getWiring().getAttachment()), nullptr);

    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 24);
    // 64 is the longest name asked for; the first and last of the 24 parameters keep their host
    // names.
    EXPECT_EQ (parameters[0]->getName (64), "Voice 1-Gain");
    EXPECT_EQ (parameters[23]->getName (64), "Voice 4-Shape");

    // The project document takes the views' bounds from the views.
    ui->setSize (1000, 680);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Returns null when the block is not XML in the binary form AudioProcessor writes, which the
    // ASSERT catches.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    const auto pianoRoll = ui->getPianoRollView()->getMainDisplayBounds();
    const auto arranger = ui->getArrangerView()->getMainDisplayBounds();
    EXPECT_FALSE (pianoRoll.isEmpty());
    // The default -1 makes a missing attribute fail the comparison.
    EXPECT_EQ (xml->getIntAttribute ("PitchView_W", -1), pianoRoll.getWidth());
    EXPECT_EQ (xml->getIntAttribute ("PitchView_H", -1), pianoRoll.getHeight());
    EXPECT_EQ (xml->getIntAttribute ("TrackView_W", -1), arranger.getWidth());

    // The restore hands the settings tabs their range; the processor's messages reach the views.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // A message sent to the processor reaches the piano roll view.
    processor->handleMessage ("AudioView_TransportChanged", nullptr, 2.0f, 0);
    EXPECT_DOUBLE_EQ (ui->getPianoRollView()->getTransportPosition(), 2.0);

    // Messages posted while the processor is torn down are run before the test ends.
    processor.reset();
    testsupport::drainPostedMessages();
}

TEST_F (ProcessorWithContent, ThreeProcessorsInARowComeAndGoCleanly)
{
    testsupport::FakeVoiceAnalysis fake;
    fake.addMarks (0, 44100 * 4, 200, [] (int) { return 60.0f; });
    // Set once for all three processors and cleared after the loop.
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    for (int i = 0; i < 3; ++i)
    {
        auto processor = std::make_unique<CtvrJCantorelAudioProcessor>();
        // A rate and block size other than the fixture's 44100 and 512.
        processor->prepareToPlay (48000.0, 256);
        auto* ui = CtvrJCantorelUIComponent::of (*processor);
        ASSERT_NE (ui, nullptr);
        ui->setSize (1000, 680);
        ui->setVisible (true); // the welcome overlay joins the content before it goes

        // An arranger deletion left in the undo history, which outlives the content.
        auto* voice = testsupport::TestHarmonyVoice::steady (fake, 1.0);
        processor->getMixerManager().getMixer (0)->addSourceToTrack (voice, 0, false, true);
        ui->getArrangerView()->refreshFromModel();
        ui->getArrangerView()->selectAll();
        EXPECT_TRUE (ui->getArrangerView()->deleteSelectedObjects());
        EXPECT_TRUE (processor->getUndoManager().canUndo());
        // One block sized to the processor's outputs is processed before the processor goes.
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        // Run before the processor is destroyed at the loop's end; messages posted by that
        // destruction are run in the next pass or after the loop.
        testsupport::drainPostedMessages();
    }
    CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
    testsupport::drainPostedMessages();
}
} // namespace
