// The desktop text-editor overlay in real windows (Xvfb), and a bound panel edited through it.
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/DecibelValueConverter.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/GenericParameterValue.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/toolbox/ControllableComponentConnector.h"
#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace testsupport;
using tvrControllableToolbox::TextEditorDesktopOverlay;

namespace
{
// Shared by both panels and by the pixel checks on the pop-up.
const juce::Colour fieldBackground (0xff2a6f97);
const juce::Colour fieldText (0xfff4f1de);

// Records the Return and Escape callbacks that reach the field's listeners; the tests compare them
// joined with spaces.
struct KeyRecorder : juce::TextEditor::Listener
{
    void textEditorReturnKeyPressed (juce::TextEditor&) override { events.add ("return"); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { events.add ("escape"); }
    juce::StringArray events;
};

// A panel with a field under an overlay and a focusable neighbour.
struct OverlayPanel : juce::Component
{
    OverlayPanel()
    {
        setSize (320, 120);
        field.setBounds (40, 30, 140, 26);
        field.setText ("before", false);
        field.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
        field.setColour (juce::TextEditor::textColourId, fieldText);
        // Every colour is set to a distinct value, so the comparison with the pop-up can tell a
        // copied colour from a default.
        field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffe07a5f));
        field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff81b29a));
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xfff2cc8f));
        field.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x38000000));
        // A bold 19-point font, so that matching fonts also means the font was copied.
        field.setFont (juce::Font (19.0f, juce::Font::bold));
        addAndMakeVisible (field);
        neighbour.setBounds (200, 30, 100, 26);
        addAndMakeVisible (neighbour);
        field.addListener (&keys);
    }
    // keys is destroyed before field, which is declared earlier, so the listener is removed here,
    // in the destructor body.
    ~OverlayPanel() override { field.removeListener (&keys); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    juce::Point<float> fieldCentre() const { return field.getBounds().getCentre().toFloat(); }

    juce::TextEditor field, neighbour;
    KeyRecorder keys;
    // Declared last: it is built after field, which it takes by reference, and destroyed before
    // it.
    TextEditorDesktopOverlay overlay { "popup", field };
};

// Opens the overlay with a real click on the field, the neighbour holding the focus before.
void openWithClick (TestWindow& window, OverlayPanel& panel)
{
    // The neighbour holds the focus first, so tests can check that the focus returns to it after
    // the edit.
    panel.neighbour.grabKeyboardFocus();
    runMessageLoopUntil ([&] { return panel.neighbour.hasKeyboardFocus (false); }, 5000);
    window.moveMouse (panel.fieldCentre());
    window.click (panel.fieldCentre());
    // The waits' results are not checked here; callers assert that the overlay opened.
    runMessageLoopUntil ([&] { return panel.overlay.getTextEditor().hasKeyboardFocus (false); }, 5000);
    drainPostedMessages();
}

// The popup is a window of its own: keys go through its peer.
bool pressOnPopup (TextEditorDesktopOverlay& overlay, const juce::KeyPress& key)
{
    auto* peer = overlay.getTextEditor().getPeer();
    // False when the pop-up has no peer, that is, when it is not on the desktop, or when the peer
    // does not handle the key.
    return peer != nullptr && peer->handleKeyPress (key);
}
} // namespace

TEST (TextEditorOverlay, DisabledOrReadOnlyFieldOpensNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    OverlayPanel panel;
    TestWindow window (panel);
    struct Case { const char* name; bool enabled, readOnly; };
    // Both cases run on one panel; the read-only case enables the field again so that only
    // read-only blocks it.
    for (const auto& c : { Case { "disabled", false, false }, Case { "read-only", true, true } })
    {
        panel.field.setEnabled (c.enabled);
        panel.field.setReadOnly (c.readOnly);
        window.click (panel.fieldCentre());
        drainPostedMessages();
        EXPECT_FALSE (panel.overlay.isOpen()) << c.name;
        EXPECT_FALSE (panel.overlay.getTextEditor().isOnDesktop()) << c.name;
        EXPECT_TRUE (panel.field.isVisible()) << c.name;
    }
}

TEST (TextEditorOverlay, OpensOverTheFieldWithItsLook)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    OverlayPanel panel;
    TestWindow window (panel);
    openWithClick (window, panel);
    ASSERT_TRUE (panel.overlay.isOpen());
    auto& popup = panel.overlay.getTextEditor();

    EXPECT_TRUE (popup.isOnDesktop());
    // The pop-up is modal, which is why a click outside it ends the edit in a later test.
    EXPECT_TRUE (popup.isCurrentlyModal (false));
    EXPECT_FALSE (panel.field.isVisible());
    EXPECT_EQ (popup.getScreenBounds(), panel.field.getScreenBounds());
    EXPECT_EQ (popup.getText(), "before");
    // On opening, all six characters of "before" are highlighted.
    EXPECT_EQ (popup.getHighlightedRegion(), juce::Range<int> (0, 6));
    for (const int id : { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                          juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                          juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                          juce::TextEditor::shadowColourId })
        EXPECT_EQ (popup.findColour (id), panel.field.findColour (id)) << juce::String::toHexString (id);
    EXPECT_EQ (popup.getFont(), panel.field.getFont());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return popup.hasKeyboardFocus (false); }, 5000));

    // Closes the pop-up before the panel and window go.
    pressOnPopup (panel.overlay, juce::KeyPress (juce::KeyPress::escapeKey));
    drainPostedMessages();
}

TEST (TextEditorOverlay, EndingsReachTheFieldsListeners)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Each case gives how the edit ends, the field text it should leave, and the listener events
    // it should produce.
    struct Case
    {
        const char* name;
        std::function<void (TestWindow&, OverlayPanel&)> end;
        const char* fieldText;
        const char* heard;
    };
    const Case cases[] = {
        { "return", [] (TestWindow&, OverlayPanel& p) { pressOnPopup (p.overlay, juce::KeyPress (juce::KeyPress::returnKey)); },
          "typed", "return" },
        { "escape", [] (TestWindow&, OverlayPanel& p) { pressOnPopup (p.overlay, juce::KeyPress (juce::KeyPress::escapeKey)); },
          "before", "escape" },
        // The window under the pop-up is blocked: the click is the pop-up's confirmation.
        { "click outside", [] (TestWindow& w, OverlayPanel&) { w.click ({ 10.0f, 100.0f }); }, "typed", "return" },
    };

    for (const auto& c : cases)
    {
        // A new panel and window per case, so text and events do not carry over between cases.
        OverlayPanel panel;
        TestWindow window (panel);
        openWithClick (window, panel);
        ASSERT_TRUE (panel.overlay.isOpen()) << c.name;
        // The whole text is highlighted, so the insertion replaces "before" with "typed"; Escape
        // then has to restore "before".
        panel.overlay.getTextEditor().insertTextAtCaret ("typed");
        c.end (window, panel);
        // Waits for the first listener event, whatever it is.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.keys.events.size() > 0; }, 5000)) << c.name;
        drainPostedMessages();

        EXPECT_FALSE (panel.overlay.isOpen()) << c.name;
        EXPECT_FALSE (panel.overlay.getTextEditor().isOnDesktop()) << c.name;
        EXPECT_TRUE (panel.field.isVisible()) << c.name;
        EXPECT_EQ (panel.field.getText(), c.fieldText) << c.name;
        EXPECT_EQ (panel.keys.events.joinIntoString (" "), c.heard) << c.name;
        // The component that had the focus before the edit has it again.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.neighbour.hasKeyboardFocus (false); }, 5000)) << c.name;
    }
}

TEST (TextEditorOverlay, AnotherWindowTakingTheFocusClosesWithoutConfirming)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    OverlayPanel panel;
    TestWindow window (panel);
    // A selection set before opening; after the focus loss, the field's selection is expected to
    // be empty at 0.
    panel.field.setHighlightedRegion ({ 1, 4 });
    openWithClick (window, panel);
    ASSERT_TRUE (panel.overlay.isOpen());
    auto& popup = panel.overlay.getTextEditor();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return popup.hasKeyboardFocus (false); }, 5000));
    popup.insertTextAtCaret ("typed");

    juce::TextEditor elsewhere;
    elsewhere.setSize (120, 30);
    TestWindow other (elsewhere, { 600, 400 });
    elsewhere.grabKeyboardFocus();
    // The other window taking the focus is what closes the overlay.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! panel.overlay.isOpen(); }, 5000));
    drainPostedMessages();

    EXPECT_FALSE (popup.isOnDesktop());
    EXPECT_TRUE (panel.field.isVisible());
    EXPECT_EQ (panel.field.getText(), "before");
    EXPECT_TRUE (panel.field.getHighlightedRegion().isEmpty());
    EXPECT_EQ (panel.field.getHighlightedRegion().getStart(), 0);
    // Neither Return nor Escape was reported to the field's listeners.
    EXPECT_TRUE (panel.keys.events.isEmpty()) << panel.keys.events.joinIntoString (" ");
}

namespace
{
// A voice's volume settings: a gain stored as a factor and shown in decibels, up to +6 dB.
struct VolumeSettings : tvrControllableLib::BasicControllable
{
    VolumeSettings()
    {
        gain = tvrControllableLib::parameterTypeSingletons().floatType->createParameter ("volume.gain");
        gain->setConverter (new tvrControllableLib::DecibelValueConverter (-40.0, 1));
        gain->setModifier (new tvrControllableLib::DecibelValueModifier (-40.0, 20.0, 1.0));
        // Range -40 to +6 dB, with 0 dB as the default and the starting value.
        gain->getMinimum()->setDouble (-40.0);
        gain->getMaximum()->setDouble (6.0);
        gain->getDefaultValue()->setDouble (0.0);
        gain->getValue()->setDouble (0.0);
        addParameter (gain.get(), false);
    }

    // The value as stored rather than as shown: 6 dB is stored as 10^(6 / 20) = 1.9952623, and the
    // slider's left end as 0.
    double stored() const
    {
        return dynamic_cast<tvrControllableLib::GenericParameterValue<double>&> (*gain->getValue()).getStoredValue();
    }

    tvrControllableAPI::ParameterDef::Ptr gain;
};

// A "volume" group holding a "gain" slider and a "gain" field edited through an overlay.
struct VolumePanel : juce::Component
{
    // The test expects the connector to bind both components named "gain" inside the component
    // named "volume" to the parameter created as "volume.gain".
    VolumePanel()
    {
        setSize (360, 120);
        volume.setName ("volume");
        volume.setBounds (0, 0, 360, 120);
        addAndMakeVisible (volume);
        slider.setName ("gain");
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // Without a text box the slider draws only its track and thumb, which lets the thumb be
        // found by colour.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setBounds (20, 20, 320, 30);
        volume.addAndMakeVisible (slider);
        field.setName ("gain");
        field.setBounds (20, 70, 140, 28);
        field.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
        field.setColour (juce::TextEditor::textColourId, fieldText);
        // The outlines use the background colour, so nearly the whole pop-up area matches
        // fieldBackground in the three-quarters check.
        field.setColour (juce::TextEditor::outlineColourId, fieldBackground);
        field.setColour (juce::TextEditor::focusedOutlineColourId, fieldBackground);
        field.setFont (juce::Font (18.0f));
        volume.addAndMakeVisible (field);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

    juce::Component volume;
    juce::Slider slider;
    juce::TextEditor field;
    TextEditorDesktopOverlay overlay { "gainPopup", field };
};

// What the screen shows: the window, and the pop-up's own window over it.
juce::Image captureWithPopup (TestWindow& window, juce::Component& content, juce::Component& popup)
{
    // The pop-up is a separate desktop window that the capture does not include, so its snapshot
    // is drawn onto the capture at its offset from the content.
    auto shot = window.capture().convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (shot);
    const auto at = popup.getScreenPosition() - content.getScreenPosition();
    g.drawImageAt (popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f), at.x, at.y);
    return shot;
}
} // namespace

TEST (TextEditorOverlay, BoundPanelEditedThroughTheWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    VolumeSettings::Ptr settings (new VolumeSettings());
    // Reaches gain and stored(), which the base pointer type does not show.
    auto& s = dynamic_cast<VolumeSettings&> (*settings);
    VolumePanel panel;
    tvrControllableToolbox::ControllableComponentConnector connector;
    connector.connect (panel, s);
    ASSERT_EQ (connector.getNumBindings(), 2);
    // The converter shows 0 dB as "0.0 dB" before any edit.
    EXPECT_EQ (panel.field.getText(), "0.0 dB");
    EXPECT_NEAR (panel.slider.getMaximum(), 6.0, 1e-5);

    TestWindow window (panel);
    ASSERT_TRUE (drainPostedMessages());
    // The field's bounds are relative to volume, so volume's position is added to get content
    // coordinates.
    const auto fieldCentre = panel.field.getBounds().getCentre().toFloat() + panel.volume.getPosition().toFloat();
    window.moveMouse (fieldCentre);
    window.click (fieldCentre);
    ASSERT_TRUE (panel.overlay.isOpen());
    auto& popup = panel.overlay.getTextEditor();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return popup.hasKeyboardFocus (false); }, 5000));
    drainPostedMessages();
    // The key code and the character are both '6'.
    ASSERT_TRUE (pressOnPopup (panel.overlay, juce::KeyPress ('6', {}, '6')));
    EXPECT_EQ (popup.getText(), "6");
    ASSERT_TRUE (drainPostedMessages());

    // With the pop-up open: its area in the field's background colour, the field itself gone.
    const auto plain = window.capture();
    const auto shot = captureWithPopup (window, panel, popup);
    const auto file = writeScreenshot (shot, "text-editor-overlay-open");
    std::cout << "overlay: " << file.getFullPathName() << std::endl;
    const auto popupArea = popup.getScreenBounds() - panel.getScreenPosition();
    EXPECT_EQ (popupArea, panel.field.getBounds() + panel.volume.getPosition());
    // 140 x 28 = 3920 pixels, so more than 2940 must be within 8 of the background.
    const int total = popupArea.getWidth() * popupArea.getHeight();
    const int background = countPixels (shot, popupArea, [] (juce::Colour c) { return coloursNear (c, fieldBackground, 8); });
    EXPECT_GT (background, total * 3 / 4) << background << " of " << total;
    const int text = countPixels (shot, popupArea, [] (juce::Colour c) { return coloursNear (c, fieldText, 60); });
    EXPECT_GT (text, 5) << "the typed digit is drawn";
    // The bound slider's thumb sits at 0 dB.
    const auto thumb = panel.slider.findColour (juce::Slider::thumbColourId);
    // The slider is at x 20 in volume, which sits at (0, 0), and getPositionOfValue is measured
    // from the slider's own left edge.
    const int thumbX = 20 + panel.slider.getPositionOfValue (0.0);
    const auto isThumb = [thumb] (juce::Colour c) { return coloursNear (c, thumb, 24); };
    // A 12 x 20 box centred on the thumb's x, covering rows 25 to 44 of the 30-high slider at y
    // 20.
    EXPECT_GT (countPixels (shot, { thumbX - 6, 25, 12, 20 }, isThumb), 20);
    // From the slider's left edge to 10 pixels left of the thumb's x, no thumb colour.
    EXPECT_EQ (countPixels (shot, { 20, 25, thumbX - 30, 20 }, isThumb), 0);
    // Without the pop-up composited, the field's area is exactly the panel background.
    const int fieldPixels = countPixels (plain, popupArea, [] (juce::Colour c) { return ! coloursNear (c, juce::Colour (0xff202020), 0); });
    EXPECT_EQ (fieldPixels, 0) << "the hidden field shows nothing";

    ASSERT_TRUE (pressOnPopup (panel.overlay, juce::KeyPress (juce::KeyPress::returnKey)));
    // Positive values are shown with a leading '+'.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.field.getText() == "+6.0 dB"; }, 5000)) << panel.field.getText();
    EXPECT_NEAR (s.stored(), 1.9952623, 1e-6);
    EXPECT_NEAR (s.gain->getValue()->getDouble(), 6.0, 1e-5);
    EXPECT_NEAR (panel.slider.getValue(), 6.0, 1e-4);
    EXPECT_FALSE (panel.overlay.isOpen());

    // The slider dragged through the window to its left end: silence, shown as "-inf dB".
    const float y = 20.0f + 15.0f;
    const float xFor6dB = (float) (20 + panel.slider.getPositionOfValue (6.0));
    window.moveMouse ({ xFor6dB, y });
    window.pressMouse ({ xFor6dB, y });
    // Moves left in steps of 40, then to x 0, past the slider's left end at 20.
    for (float x = xFor6dB; x > 0.0f; x -= 40.0f)
        window.dragMouse ({ x, y });
    window.dragMouse ({ 0.0f, y });
    window.releaseMouse ({ 0.0f, y });
    drainPostedMessages();
    // The left end stores exactly 0, which the field shows as "-inf dB".
    EXPECT_EQ (s.stored(), 0.0);
    EXPECT_EQ (panel.field.getText(), "-inf dB");

    // And back from the parameter: the slider follows.
    s.gain->getValue()->setDouble (-6.0);
    EXPECT_NEAR (panel.slider.getValue(), -6.0, 1e-4);
    EXPECT_EQ (panel.field.getText(), "-6.0 dB");

    // A ctrl-click resets to the default (0 dB); a ctrl-drag does not. JUCE takes the keyboard
    // modifiers of mouse events from its global state, which the X server's events keep setting:
    // ctrl is put there before every event, as a held key would be.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    // Saved so that the global state can be restored once the ctrl events are done, at the line
    // after the last one.
    const auto heldBefore = juce::ModifierKeys::currentModifiers;
    auto withCtrl = [] (auto&& event) {
        // Sets ctrl just before each event, because events from the X server overwrite this state.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
        event();
    };
    // The slider's middle: 20 + 320 / 2 = 180.
    const float xMid = 20.0f + 160.0f;
    withCtrl ([&] { window.moveMouse ({ xMid, y }, juce::ModifierKeys::ctrlModifier); });
    withCtrl ([&] { window.pressMouse ({ xMid, y }, ctrl); });
    withCtrl ([&] { window.dragMouse ({ xMid + 30.0f, y }, ctrl); });
    withCtrl ([&] { window.releaseMouse ({ xMid + 30.0f, y }); });
    drainPostedMessages();
    // Far from 0 dB, so the ctrl-drag did not reset the value.
    EXPECT_GT (std::abs (s.gain->getValue()->getDouble()), 0.5) << "a ctrl-drag is no reset";
    EXPECT_NE (s.gain->getValue()->getDouble(), -6.0) << "the drag moved the slider";
    withCtrl ([&] { window.moveMouse ({ xMid, y }, juce::ModifierKeys::ctrlModifier); });
    withCtrl ([&] { window.pressMouse ({ xMid, y }, ctrl); });
    withCtrl ([&] { window.releaseMouse ({ xMid, y }); });
    juce::ModifierKeys::currentModifiers = heldBefore;
    drainPostedMessages();
    // A ctrl-click with no movement resets to the 0 dB default.
    EXPECT_NEAR (s.gain->getValue()->getDouble(), 0.0, 1e-6);
    EXPECT_EQ (panel.field.getText(), "0.0 dB");

    // Removes the bindings while the panel and the settings still exist.
    connector.disconnectAll();
}
