// The arranger view and its canvas: layout, lanes, framing, selections by range, removal through
// an object's menu, cursor clicks, lane separators and the track headers.
#include "ArrangerTestFixtures.h"

#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrJTransportCursor.h"
#include "views/arrangement/CtvrJVerticalTrackDisplay.h"
#include "views/arrangement/CtvrJVerticalTrackDisplayObject.h"

#include "support/juce/GuiImages.h"
#include "support/juce/Screenshots.h"

#include <typeinfo>

using namespace arrangertest;
using namespace testsupport;

namespace
{
struct TrackView : ArrangerFixture
{
};

struct TrackViewBaseLooks : ArrangerFixture
{
    TrackViewBaseLooks() : ArrangerFixture (3, false) {}
};

// Records every message's name and value in parallel arrays, so the index of a name in names gives
// its value in values.
struct MessageLog : CtvrJMessageListener
{
    void handleMessage (const juce::String& name, void*, float value, int) override
    {
        names.add (name);
        values.add (value);
    }
    juce::StringArray names;
    juce::Array<float> values;
};
} // namespace

TEST (TrackViewLayout, HeadersRulerRowsAndCanvasLength)
{
    juce::UndoManager undo;
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
    // Gives the mixer tracks 0 to 2, as the later removal of tracks 2 and 1 leaving one lane
    // shows.
    mixer->ensureTrack (2);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);

    CtvrJTrackView view (&undo, &manager, nullptr, nullptr, nullptr);
    // With three tracks and a lane limit of 2, rows and headers both stay at two.
    view.setLaneLimit (2);
    view.setBounds (0, 0, 900, 600);
    view.setVisible (true);

    // The header column viewport is 128 px wide, the ruler 18 px high, and an empty canvas is 20 s
    // long.
    EXPECT_EQ (view.getVerticalDisplayViewport()->getWidth(), 128);
    EXPECT_EQ (view.getTimeDisplayViewport()->getHeight(), 18);
    auto* display = view.getTrackDisplay();
    EXPECT_FLOAT_EQ (display->getLength(), 20.0f);
    EXPECT_EQ (display->getNumRows(), 2);
    EXPECT_EQ (view.getHeaderColumn()->getNumRows(), 2);
    EXPECT_EQ (view.getHeaderColumn()->getNumHeaders(), 2);

    // A requested row height of 10 is raised to at least 56.
    display->setRowHeight (10.0f, -1.0f);
    EXPECT_GE (display->getRowHeight(), 56.0f);

    // One track: one lane.
    mixer->removeTrack (2);
    mixer->removeTrack (1);
    EXPECT_EQ (display->getNumRows(), 1);
    EXPECT_EQ (view.getHeaderColumn()->getNumHeaders(), 1);

    // Without a current mixer nothing is rebuilt.
    mixer->addSourceToTrack (new testsupport::TestVoice(), 0, false, true);
    ASSERT_EQ (display->getNumDisplayTracks(), 1);
    // After unsetting the current mixer, a refresh leaves the display's tracks and rows as they
    // were.
    manager.setCurrentMixer (-1, true);
    view.refreshFromModel();
    EXPECT_EQ (display->getNumDisplayTracks(), 1);
    EXPECT_EQ (display->getNumRows(), 1);
}

TEST_F (TrackView, ZoomToFitFramesTheObjectsWithABeatOfMargin)
{
    // Nothing visible: the canvas stays where it is.
    EXPECT_EQ (display->getZoomToFitBounds (true), display->getBounds());

    auto* v = addVoice (0, 10.0, 2.0);
    paintCanvas();
    const auto r = display->getZoomToFitBounds (true);
    const double pps = r.getWidth() / (double) display->getLength();
    // The canvas is shifted left by -x pixels, so -x / pps is the time at the view's left edge.
    // The 10-12 s object is framed from 9.5 s to 12.5 s, 0.5 s each side.
    EXPECT_NEAR (-r.getX() / pps, 9.5, 0.01);
    EXPECT_NEAR ((800 - r.getX()) / pps, 12.5, 0.01);
    // Zoom to fit changes only the horizontal frame. Position and height stay those of the canvas.
    EXPECT_EQ (r.getY(), display->getY());
    EXPECT_EQ (r.getHeight(), display->getHeight());
    (void) v;
}

TEST_F (TrackView, ARangeSelectionGoesByTheObjectsMiddles)
{
    auto* a = addVoice (0, 0.0, 4.0);   // middle 2
    auto* b = addVoice (2, 3.5, 1.0);   // middle 4, at the range's end
    auto* c = addVoice (1, 3.0, 6.0);   // middle 6: starts inside, middle outside
    auto* d = addVoice (2, 1.0, 2.0);   // middle 2
    paintCanvas();
    // With only a selected, the expected results fit a range of a's 0-4 s. Middles 2, 4 and 2 are
    // inside and 6 is outside, so the range's end counts as inside.
    display->getSelection().addToSelection (objectOf (a));
    display->selectObjectsInSelectionRange();

    auto& s = display->getSelection();
    EXPECT_TRUE (s.isSelected (objectOf (a)));
    EXPECT_TRUE (s.isSelected (objectOf (b)));
    EXPECT_FALSE (s.isSelected (objectOf (c)));
    EXPECT_TRUE (s.isSelected (objectOf (d)));
}

TEST_F (TrackView, RemoveInOneObjectsMenuDeletesTheWholeSelection)
{
    auto* a = addVoice (0, 0.0, 2.0);
    auto* b = addVoice (1, 3.0, 2.0);
    auto* c = addVoice (2, 6.0, 2.0);
    paintCanvas();
    display->getSelection().addToSelection (objectOf (a));
    display->getSelection().addToSelection (objectOf (b));

    // Item 1 on c, which is not in the selection, removes a, b and c. Removal happens through the
    // message loop, hence the wait.
    objectOf (c)->menuItemChosen (1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return mixer->getNumSources() == 0; }, 20000));
    // One undo step covers all three, and undoing it restores all three.
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("delete audio file"));
    undo.undo();
    EXPECT_EQ (mixer->getNumSources(), 3);

    // A choice that arrives after its object is gone does nothing.
    paintCanvas();
    auto* object = objectOf (a);
    // The choice is made first and a is removed before posted messages run. Only that one removal
    // takes effect, leaving 2.
    object->menuItemChosen (1);
    mixer->removeSource (a, false);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (mixer->getNumSources(), 2);
    delete a;
}

TEST_F (TrackView, AClickOnTheEmptyCanvasMovesTheCursorAtOnce)
{
    sendClick (*display, { 301.0f, 40.0f });
    // The cursor moves during the click itself, with no timer left running.
    EXPECT_EQ (display->getTransportCursor()->getX(), 300);
    EXPECT_FALSE (display->isTimerRunning());
}

TEST_F (TrackViewBaseLooks, LaneSeparatorsAreThinDarkGreyLinesAtEachLanesLowerEdge)
{
    // The 18 px ruler plus a 300 px canvas.
    view->setBounds (0, 0, 800, 18 + 300);
    display->setRowHeight (100.0f, -1.0f);
    const auto image = paintCanvas();
    const float row = display->getRowHeight();
    ASSERT_GT (row, 90.0f);

    // A 0.5 px line across a lane's lower edge darkens the rows touching the edge by half a
    // pixel's worth of (85, 85, 85) together; a column clear of the grid lines.
    const int x = 202;
    for (int lane = 0; lane < 2; ++lane)
    {
        // Lane edge in pixels. With a row of 100, lane 0's edge is y 100 and lane 1's is y 200.
        const int edge = juce::roundToInt ((float) (lane + 1) * row);
        // Reference colour 6 px above the edge, clear of the line.
        const auto off = pixelAt (image, x, edge - 6);
        double darkening = 0.0;
        for (int y = edge - 2; y <= edge + 1; ++y)
            darkening += (off.getRed() - pixelAt (image, x, y).getRed()) / (double) (off.getRed() - 85);
        EXPECT_NEAR (darkening, 0.5, 0.15) << lane << " " << describe (off);
        // Equal pixels 6 px above and below show the line leaves the lane fill itself unchanged.
        EXPECT_EQ (pixelAt (image, x, edge - 6), pixelAt (image, x, edge + 6));
    }
}

//==============================================================================
TEST_F (TrackView, MuteOnAnInactiveTrackMutesAndActivatesIt)
{
    view->setVerticalDisplayVisible (true);
    mixer->setTrackActive (0, true);
    // Every change of the mixer remakes the headers: look them up after it has settled.
    ASSERT_TRUE (drainPostedMessages());
    // Track 2 is inactive, since track 0 was just made active. The header is looked up after the
    // drain so it is the rebuilt one.
    view->getHeaderColumn()->getHeader (2)->getMuteButton().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (mixer->isTrackMuted (2));
    EXPECT_TRUE (mixer->isTrackActive (2));
    // The rebuilt header shows the mute as on.
    EXPECT_TRUE (view->getHeaderColumn()->getHeader (2)->getMuteButton().getToggleState());
}

namespace
{
// The pop-up menu's own window, once one is open.
juce::Component* findMenuWindow()
{
    // Scans the desktop's top-level components for a visible one whose run-time type name contains
    // "MenuWindow", and returns the first such component.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible()
                                                && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;
    return nullptr;
}
} // namespace

// One real click on the colour button of an inactive track's header opens the colour chooser,
// which stays open; the track becomes active once the chooser closes.
TEST_F (TrackView, OneClickOnAnInactiveHeadersColourButtonOpensAChooserThatStaysOpen)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    view->setVerticalDisplayVisible (true);
    mixer->setTrackActive (0, true);
    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());

    auto& button = view->getHeaderColumn()->getHeader (2)->getColourButton();
    // The button's centre converted into root coordinates, where the window's clicks are given.
    window.click (root.getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([] { return findMenuWindow() != nullptr; }, 10000));
    ASSERT_TRUE (drainPostedMessages());
    // Another 300 ms of message loop, so a chooser that closes by itself is gone by the next
    // lookup.
    runMessageLoopFor (300);
    auto* menu = findMenuWindow();
    ASSERT_NE (menu, nullptr) << "the chooser closed on its own";
    // While the chooser is open, track 0 stays the active track.
    EXPECT_TRUE (mixer->isTrackActive (0));

    // The selector shows the track's colour across its top.
    ASSERT_TRUE (runMessageLoopUntil ([menu] { return menu->getHeight() > 200; }, 10000));
    const auto picture = menu->createComponentSnapshot (menu->getLocalBounds());
    writeScreenshot (picture, "track-header-colour-chooser");
    // The pixel at (20, 20) of the chooser must be within 8 of track 2's colour.
    EXPECT_TRUE (coloursNear (pixelAt (picture, 20, 20), mixer->getTrackColour (2), 8)) << describe (pixelAt (picture, 20, 20));

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessageLoopUntil ([] { return findMenuWindow() == nullptr; }, 10000));
    // Only after the chooser is closed does track 2 become active, and track 0 then loses that.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return mixer->isTrackActive (2); }, 10000));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (mixer->isTrackActive (0));
}

TEST_F (TrackView, TypingRenamesAtEveryKeystrokeAndEscapeRestores)
{
    view->setVerticalDisplayVisible (true);
    view->refreshFromModel();
    MessageLog messages;
    view->addListener (&messages);
    auto* header = view->getHeaderColumn()->getHeader (1);
    auto& editor = header->getNameEditor();
    // Empties the editor without notifying, so the first key press is the first change.
    editor.setText ("", false);

    // The editor tells its listeners through posted messages.
    editor.keyPressed (juce::KeyPress ('A', {}, 'A'));
    ASSERT_TRUE (drainPostedMessages());
    // Each key press renames the track at once, with no commit step.
    EXPECT_EQ (mixer->getTrackName (1), "A");
    editor.keyPressed (juce::KeyPress ('b', {}, 'b'));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (mixer->getTrackName (1), "Ab");

    // Changes the name behind the editor. Escape then shows "Stored", the model's name, not the
    // typed "Ab".
    mixer->setTrackName (1, "Stored");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (editor.getText(), "Stored");
    EXPECT_EQ (mixer->getTrackName (1), "Stored");

    ASSERT_TRUE (drainPostedMessages());
    // A colour-update message is among those the view passed on.
    EXPECT_TRUE (messages.names.contains ("TrackViewUpdateColors"));
    view->removeListener (&messages);
}

TEST (TrackHeaders, AHeaderWithoutATrackDoesNothing)
{
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
    mixer->ensureTrack (1);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);
    mixer->setTrackActive (0, true);
    // The mixer's whole state as XML text, compared after the clicks to show nothing changed.
    const auto before = std::unique_ptr<juce::XmlElement> (mixer->createXml ("m", 1))->toString();

    // A header for track index -1 has no visible button. Its clicks, typing and clicks on its area
    // must neither change the mixer nor send any message.
    CtvrJVerticalTrackDisplayObject header (-1, &manager);
    header.setBounds (0, 0, 128, 56);
    EXPECT_EQ (header.getVisibleButton(), nullptr);
    MessageLog messages;
    header.addListener (&messages);

    header.getCloseButton().triggerClick();
    header.getMuteButton().triggerClick();
    header.getSoloButton().triggerClick();
    header.getNameEditor().keyPressed (juce::KeyPress ('x', {}, 'x'));
    sendClick (header, { 60.0f, 50.0f });
    ASSERT_TRUE (drainPostedMessages());

    EXPECT_EQ (std::unique_ptr<juce::XmlElement> (mixer->createXml ("m", 1))->toString(), before);
    EXPECT_TRUE (messages.names.isEmpty());
    header.removeListener (&messages);
}

TEST (TrackHeaders, CloseSendsTheTrackIndexThroughTheView)
{
    juce::UndoManager undo;
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
    mixer->ensureTrack (2);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);
    CtvrJTrackView view (&undo, &manager, nullptr, nullptr, nullptr);
    view.setBounds (0, 0, 900, 600);
    view.setVisible (true);
    MessageLog messages;
    view.addListener (&messages);

    // Clicking close on header 2 sends TrackViewTrackClosed with value 2 through the view.
    view.getHeaderColumn()->getHeader (2)->getCloseButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return messages.names.contains ("TrackViewTrackClosed"); }, 20000));
    EXPECT_FLOAT_EQ (messages.values[messages.names.indexOf ("TrackViewTrackClosed")], 2.0f);
    // The view only passes the message on; the mixer still has its three tracks.
    EXPECT_EQ (mixer->getNumTracks(), 3);   // the view only passes it on
    view.removeListener (&messages);
}
