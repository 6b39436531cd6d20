// The panel widgets in real windows (Xvfb): renaming a list row in place, the melody property
// pop-ups, and a demo panel with every widget, clicked, typed into and captured.
#include "editor/CtvrJCantorelInputPropertiesBox.h"
#include "editor/CtvrJCantorelKeySelectorBox.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelPageableListBox.h"
#include "editor/CtvrJCantorelSliderLookAndFeel.h"
#include "editor/CtvrJCantorelStereoMixer.h"
#include "editor/PanelDrawing.h"
#include "support/editor/RecordingMainController.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

using namespace testsupport;
using List = CtvrJCantorelPageableListBox;

namespace
{
// The colours below are compared exactly against captured pixels. Box is the list and key
// background and the text colour; dark is a selected row or key and the editor background;
// mixerBar is the fader track; thumbColour is the mixer sliders' thumb.
const juce::Colour boxColour (119, 140, 156);
const juce::Colour darkColour (66, 80, 89);
const juce::Colour mixerBar (168, 171, 176);
const juce::Colour thumbColour (80, 81, 90);

// Records each rename callback in order. onEdit, when set, runs inside the callback so a test can
// refill the list or swap the callback from there.
struct Edits : List::ItemEditorCallback
{
    void itemTextEdited (int index, const juce::String& text) override
    {
        calls.push_back ({ index, text });
        if (onEdit)
            onEdit (index, text);
    }
    std::vector<std::pair<int, juce::String>> calls;
    std::function<void (int, const juce::String&)> onEdit;
};

// Narrows the default renderer: false for either flag vetoes, true defers to the default answer.
struct Renderer : List::DefaultItemRenderer
{
    Renderer (List* list, bool editable, bool selectable)
        : List::DefaultItemRenderer (list), editable (editable), selectable (selectable) {}
    bool canEditItem (int index) override { return editable && List::DefaultItemRenderer::canEditItem (index); }
    bool canSelectItem (int index) override { return selectable && List::DefaultItemRenderer::canSelectItem (index); }
    bool editable, selectable;
};

// A filled circle with a check mark: the look the scale list gives its snap toggle.
struct SnapIcon : List::ToggleIconLook
{
    // The ring turns white under the mouse and is otherwise box-coloured. It is filled only while
    // the list's toggle is on.
    void drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area, List& list, bool isMouseOver) override
    {
        g.setColour (isMouseOver ? juce::Colours::white : boxColour);
        g.drawEllipse (area.toFloat().reduced (1.5f), 1.5f);
        if (list.getToggleState())
            g.fillEllipse (area.toFloat().reduced (4.0f));
    }
    juce::String getTooltip() override { return "Snap to scale"; }
};

// Item ids start at 1 and names count from 1, so index 2 reads "Scale 3".
void fillList (List& list, int count, const juce::String& prefix = "Scale ")
{
    for (int i = 0; i < count; ++i)
        list.addItem (prefix + juce::String (i + 1), i + 1);
}

// A list and a focusable neighbour.
struct ListPanel : juce::Component
{
    // The list sits at 20,20 and is 151 x 176. The neighbour editor beside it can take focus, so a
    // test can check that focus returns there after an edit.
    ListPanel()
    {
        setSize (260, 220);
        list.setBounds (20, 20, 151, 176);
        addAndMakeVisible (list);
        neighbour.setBounds (190, 20, 60, 22);
        addAndMakeVisible (neighbour);
        fillList (list, 10);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    List::PageComponent& page (int i) { return *list.getPageContainer().getPage (i); }
    // Rows are stepped by 151/7 px from the list's top, plus 10 px to land inside the row. Row 2
    // gives y = 20 + 43.1 + 10 ≈ 73.1.
    juce::Point<float> rowInPanel (int row) const { return { 80.0f, 20.0f + (float) row * 151.0f / 7.0f + 10.0f }; }

    List list;
    juce::TextEditor neighbour;
};

// Clicks until the second click of a pair counts as a double click (a loaded machine may let the
// double-click time pass between two clicks); true when the field opened.
bool doubleClick (TestWindow& window, ListPanel& panel, juce::Point<float> pos)
{
    window.moveMouse (pos);
    // Gives up after six clicks. It returns as soon as the list's editor reports editing, so an
    // extra click never lands in an open field.
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        window.click (pos);
        if (auto* editor = panel.list.getItemEditor(); editor != nullptr && editor->isEditing())
            return true;
    }
    return false;
}

// Sends each character as a key press through the field's peer. It returns false only when the
// field has no peer; keys the field refuses still count as sent.
bool typeInto (juce::TextEditor& field, const juce::String& text)
{
    auto* peer = field.getPeer();
    if (peer == nullptr)
        return false;
    for (auto c : text)
    {
        peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
    }
    return true;
}

bool pressOn (juce::Component& c, const juce::KeyPress& key)
{
    auto* peer = c.getPeer();
    // True only when a peer exists and handled the key.
    return peer != nullptr && peer->handleKeyPress (key);
}

void focusNeighbour (ListPanel& panel)
{
    panel.neighbour.grabKeyboardFocus();
    // ASSERT inside a helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.neighbour.hasKeyboardFocus (false); }, 5000));
}
} // namespace

TEST (PageableListBoxWindow, RenamingInPlace)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    struct Case
    {
        const char* name;
        bool editable, selectable, withCallback;
        // Null marks a case in which no field may open.
        std::function<void (TestWindow&, ListPanel&, juce::TextEditor&)> act; // null: no field expected
        std::vector<std::pair<int, juce::String>> expectedCalls;
        int expectedSelection;
    };
    const auto typeAndReturn = [] (const juce::String& text) {
        return [text] (TestWindow&, ListPanel&, juce::TextEditor& field) {
            typeInto (field, text);
            pressOn (field, juce::KeyPress (juce::KeyPress::returnKey));
        };
    };
    // Commits come from Return, a click outside and an empty Return; Escape and focus loss drop
    // the text. "Not selectable" opens a field but leaves the selection at -1 and reports nothing.
    // A refusing renderer or a missing callback opens no field at all.
    const Case cases[] = {
        { "return", true, true, true, typeAndReturn ("Verse"), { { 2, "Verse" } }, 2 },
        { "click outside", true, true, true,
          [] (TestWindow& w, ListPanel&, juce::TextEditor& field) {
              typeInto (field, "Bridge");
              w.click ({ 230.0f, 200.0f });
          },
          { { 2, "Bridge" } }, 2 },
        { "escape", true, true, true,
          [] (TestWindow&, ListPanel&, juce::TextEditor& field) {
              typeInto (field, "Lost");
              pressOn (field, juce::KeyPress (juce::KeyPress::escapeKey));
          },
          {}, 2 },
        { "focus loss", true, true, true,
          [] (TestWindow&, ListPanel&, juce::TextEditor& field) {
              typeInto (field, "Lost");
              field.giveAwayKeyboardFocus();
          },
          {}, 2 },
        { "empty return", true, true, true,
          [] (TestWindow&, ListPanel&, juce::TextEditor& field) {
              pressOn (field, juce::KeyPress (juce::KeyPress::deleteKey));
              pressOn (field, juce::KeyPress (juce::KeyPress::returnKey));
          },
          { { 2, "" } }, 2 },
        { "editable but not selectable", true, false, true, typeAndReturn ("Nobody"), {}, -1 },
        { "renderer refuses", false, true, true, nullptr, {}, 2 },
        { "no callback", true, true, false, nullptr, {}, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ListPanel panel;
        Edits edits;
        panel.list.setItemRenderer (new Renderer (&panel.list, c.editable, c.selectable));
        if (c.withCallback)
            panel.list.setItemEditorCallback (&edits);
        TestWindow window (panel);
        // Focus starts on the neighbour so the last check can see it come back.
        focusNeighbour (panel);

        // Row 2 is "Scale 3".
        const bool opened = doubleClick (window, panel, panel.rowInPanel (2));
        EXPECT_EQ (panel.list.getSelectedIndex(), c.expectedSelection);
        if (c.act == nullptr)
        {
            drainPostedMessages();
            EXPECT_FALSE (opened);
            EXPECT_TRUE (panel.list.isNotEditing());
            EXPECT_TRUE (edits.calls.empty());
            continue;
        }
        ASSERT_TRUE (opened);
        auto& field = panel.list.getItemEditor()->getTextField();
        EXPECT_FALSE (panel.list.isNotEditing());
        // The field is a separate modal desktop window, which is why its bounds are checked in
        // screen coordinates.
        EXPECT_TRUE (field.isOnDesktop());
        EXPECT_TRUE (field.isCurrentlyModal (false));
        EXPECT_EQ (field.getName(), "editor");
        EXPECT_EQ (field.getScreenBounds(), juce::Rectangle<int> (20, 44, 105, 20) + panel.list.getScreenPosition());
        EXPECT_EQ (field.getText(), "Scale 3");
        // The whole seven-character name starts highlighted, so the first typed key replaces it.
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 7));
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), darkColour);
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), boxColour);
        // Keys go through the field's peer, so typing waits until the field holds focus.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); }, 5000));
        drainPostedMessages();

        c.act (window, panel, field);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.list.isNotEditing(); }, 5000));
        drainPostedMessages();
        EXPECT_EQ (edits.calls, c.expectedCalls);
        EXPECT_FALSE (field.isOnDesktop());
        EXPECT_FALSE (field.isVisible());
        EXPECT_FALSE (field.isCurrentlyModal (false));
        // Only the owner's callback may rename, so the row keeps its text.
        EXPECT_EQ (panel.list.getItemText (2), "Scale 3") << "the list itself never renames";
        EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.neighbour.hasKeyboardFocus (false); }, 5000))
            << "focus returns afterwards";
    }
}

// The owner refills the list while the rename field is open (the Snapshots tab does so on every
// snapshot change) and again from the rename callback: the edit ends cleanly on the new pages.
TEST (PageableListBoxWindow, RefillWhileRenaming)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    ListPanel panel;
    Edits edits;
    // Rebuilds every item with the edited name at its index and reselects that row, as a real
    // owner refilling from its model would.
    edits.onEdit = [&] (int index, const juce::String& text) {
        juce::StringArray names;
        for (int i = 0; i < panel.list.getNumItems(); ++i)
            names.add (i == index ? text : panel.list.getItemText (i));
        panel.list.clear();
        for (int i = 0; i < names.size(); ++i)
            panel.list.addItem (names[i], i + 1);
        panel.list.setSelectedIndex (index, false);
    };
    panel.list.setItemEditorCallback (&edits);
    TestWindow window (panel);

    ASSERT_TRUE (doubleClick (window, panel, panel.rowInPanel (2)));
    auto& field = panel.list.getItemEditor()->getTextField();
    // Refills while the field is open. The field reference taken before the refill is still used
    // for typing.
    panel.list.clear();
    fillList (panel.list, 10, "Snapshot ");
    panel.list.setSelectedIndex (2, false);
    drainPostedMessages();

    typeInto (field, "Chorus");
    pressOn (field, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.list.isNotEditing(); }, 5000));
    EXPECT_EQ (edits.calls, (std::vector<std::pair<int, juce::String>> { { 2, "Chorus" } }));
    EXPECT_EQ (panel.list.getItemText (2), "Chorus");
    // The name came from the owner's rebuild, and the neighbouring row keeps the refilled text.
    EXPECT_EQ (panel.list.getItemText (3), "Snapshot 4");

    // The list still renames after that.
    ASSERT_TRUE (doubleClick (window, panel, panel.rowInPanel (4)));
    pressOn (panel.list.getItemEditor()->getTextField(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.list.isNotEditing(); }, 5000));
}

// An owner that swaps the callback from inside the rename callback deletes the open editor.
TEST (PageableListBoxWindow, CallbackReplacedFromInsideTheEdit)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    ListPanel panel;
    Edits first, second;
    // Replaces the callback during the first edit's own callback.
    first.onEdit = [&] (int, const juce::String&) { panel.list.setItemEditorCallback (&second); };
    panel.list.setItemEditorCallback (&first);
    TestWindow window (panel);

    ASSERT_TRUE (doubleClick (window, panel, panel.rowInPanel (1)));
    drainPostedMessages();
    auto& field = panel.list.getItemEditor()->getTextField();
    typeInto (field, "Intro");
    pressOn (field, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.calls.size() == 1; }, 5000));
    drainPostedMessages();
    EXPECT_EQ (first.calls.front(), std::make_pair (1, juce::String ("Intro")));
    EXPECT_TRUE (panel.list.isNotEditing());

    ASSERT_TRUE (doubleClick (window, panel, panel.rowInPanel (3)));
    drainPostedMessages();
    // Return with untyped text commits the unchanged "Scale 4" of row 3 to the new callback.
    pressOn (panel.list.getItemEditor()->getTextField(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return second.calls.size() == 1; }, 5000));
    EXPECT_EQ (second.calls.front(), std::make_pair (3, juce::String ("Scale 4")));
}

TEST (InputPropertiesBoxWindow, PopUpsWriteToTheController)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    // Each case types into one pop-up. The other value must keep its default (440 or 120), and
    // both fields must show two decimals.
    struct Case { const char* name; bool pitch; const char* typed; float pitchHeld, tempoHeld; const char* shown; };
    const Case cases[] = { { "tuningFreq", true, "432", 432.0f, 120.0f, "432.00" },
                           { "tempoBPM", false, "96", 440.0f, 96.0f, "96.00" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CtvrJCantorelInputPropertiesBox box;
        box.setSize (151, 151);
        RecordingMainController controller;
        box.setController (&controller);
        TestWindow window (box);

        auto& field = c.pitch ? box.getStandardPitchField() : box.getTempoField();
        auto& overlay = c.pitch ? box.getStandardPitchOverlay() : box.getTempoOverlay();
        window.moveMouse (field.getBounds().getCentre().toFloat());
        window.click (field.getBounds().getCentre().toFloat());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return overlay.getTextEditor().hasKeyboardFocus (false); }, 5000));
        drainPostedMessages();
        EXPECT_EQ (overlay.getTextEditor().getName(), c.name);
        EXPECT_EQ (overlay.getTextEditor().getText(), c.pitch ? "440.00" : "120.00");

        typeInto (overlay.getTextEditor(), c.typed);
        pressOn (overlay.getTextEditor(), juce::KeyPress (juce::KeyPress::returnKey));
        // Waits both for the pop-up to close and for the controller to receive a float write.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! overlay.isOpen() && ! controller.floatWrites.empty(); }, 5000));
        drainPostedMessages();
        EXPECT_EQ (controller.standardPitch, c.pitchHeld);
        EXPECT_EQ (controller.tempo, c.tempoHeld);
        EXPECT_EQ (field.getText(), c.shown);
        EXPECT_EQ (box.getStandardPitchField().getText(), juce::String (c.pitchHeld, 2));
        EXPECT_EQ (box.getTempoField().getText(), juce::String (c.tempoHeld, 2));
    }
}

namespace
{
// Every widget of this change in one panel, each slider under the look its owner keeps.
struct DemoPanel : juce::Component, List::Listener, CtvrJCantorelKeySelectorBox::Listener
{
    // Installs its look on itself so child sliders draw with it. The look is reset in the
    // destructor before the holder goes away.
    struct LookOwner : juce::Component
    {
        explicit LookOwner (juce::LookAndFeel& look) { setLookAndFeel (&look); }
        ~LookOwner() override { setLookAndFeel (nullptr); }
        void resized() override
        {
            // Each child fills the holder.
            for (auto* c : getChildren())
                c->setBounds (getLocalBounds());
        }
    };

    DemoPanel()
    {
        setLookAndFeel (&productLook);
        setSize (760, 260);

        list.setBounds (24, 40, 151, 176);
        fillList (list, 10);
        list.setToggleIconLook (new SnapIcon());
        list.setItemEditorCallback (&edits);
        // Row 4 and key 9 start selected; the screenshot later checks that key 9, named A in the
        // test's messages, is no longer selected.
        list.setSelectedIndex (4, false);
        list.addListener (this);
        addAndMakeVisible (list);

        keys.setBounds (208, 40, 151, 151);
        keys.setSelectedKey (9, false);
        keys.addListener (this);
        addAndMakeVisible (keys);

        box.setBounds (392, 40, 151, 151);
        box.setController (&controller);
        addAndMakeVisible (box);

        voiceHolder.setBounds (576, 40, 151, 26);
        // The screenshot expects this yellow at the voice slider's thumb.
        voiceHolder.setColour (juce::Slider::thumbColourId, juce::Colour (255, 203, 42));
        voiceSlider.setRange (0.0, 1.0);
        voiceSlider.setValue (0.3);
        voiceHolder.addAndMakeVisible (voiceSlider);
        addAndMakeVisible (voiceHolder);

        faderHolder.setBounds (576, 80, 26, 151);
        fader.setRange (0.0, 1.0);
        fader.setValue (0.5);
        faderHolder.addAndMakeVisible (fader);
        addAndMakeVisible (faderHolder);

        panHolder.setBounds (612, 80, 151 - 36, 26);
        pan.setRange (-1.0, 1.0);
        pan.setValue (0.0);
        panHolder.addAndMakeVisible (pan);
        addAndMakeVisible (panHolder);

        // Each holder got its bounds before its slider was added, so its first resized saw no
        // children; this call sizes the sliders.
        for (auto* holder : { &voiceHolder, &faderHolder, &panHolder })
            holder->resized();

        // Renames by rebuilding the list, as in the refill test.
        edits.onEdit = [this] (int index, const juce::String& text) {
            juce::StringArray names;
            for (int i = 0; i < list.getNumItems(); ++i)
                names.add (i == index ? text : list.getItemText (i));
            list.clear();
            for (int i = 0; i < names.size(); ++i)
                list.addItem (names[i], i + 1);
            list.setSelectedIndex (index, false);
        };
    }

    ~DemoPanel() override
    {
        list.removeListener (this);
        keys.removeListener (this);
        // JUCE expects a look to be detached before it is destroyed; productLook is a member of
        // this panel.
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { drawPanelBackground (g, getLocalBounds()); }
    void listSelectionChanged (List*) override { ++listSelections; }
    void keySelectionChanged (CtvrJCantorelKeySelectorBox*) override { ++keySelections; }

    CtvrJCantorelLookandFeel productLook;
    CtvrJCantorelSliderLookAndFeel voiceLook;
    CtvrJCantorelStereoMixer::SliderLookAndFeel mixerLook;
    RecordingMainController controller;
    Edits edits;
    List list;
    CtvrJCantorelKeySelectorBox keys;
    CtvrJCantorelInputPropertiesBox box;
    // The holders are declared after the looks, so they are destroyed, and detach their look,
    // before the looks go.
    LookOwner voiceHolder { voiceLook }, faderHolder { mixerLook }, panHolder { mixerLook };
    juce::Slider voiceSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    juce::Slider pan { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    int listSelections = 0, keySelections = 0;
};

juce::Colour at (const juce::Image& image, juce::Component& c, juce::Point<int> local)
{
    // Component-local point to panel-image coordinates. This holds because the captured image is
    // the panel and each widget is its direct child.
    const auto p = c.getBounds().getPosition() + local;
    return pixelAt (image, p.x, p.y);
}
} // namespace

TEST (PanelWidgetsWindow, DemoPanelRenameAKeyClickAndAScreenshot)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    DemoPanel panel;
    TestWindow window (panel);
    drainPostedMessages();

    const auto rowText = [&] (const juce::Image& image) {
        // The region of row 2's text, compared before and after the rename.
        return image.getClippedImage ({ panel.list.getX() + 5, panel.list.getY() + 44, 100, 20 }).createCopy();
    };
    const auto before = rowText (window.capture());

    // A real double click on row 2: the first click selects it, the second opens the field.
    const juce::Point<float> row2 { (float) panel.list.getX() + 60.0f, (float) panel.list.getY() + 54.0f };
    window.moveMouse (row2);
    bool opened = false;
    for (int attempt = 0; attempt < 6 && ! opened; ++attempt)
    {
        window.click (row2);
        opened = panel.list.getItemEditor()->isEditing();
    }
    ASSERT_TRUE (opened);
    EXPECT_EQ (panel.list.getSelectedIndex(), 2);
    auto& field = panel.list.getItemEditor()->getTextField();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); }, 5000));
    drainPostedMessages();
    typeInto (field, "Dorian");
    pressOn (field, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.list.isNotEditing(); }, 5000));
    drainPostedMessages();
    EXPECT_EQ (panel.edits.calls, (std::vector<std::pair<int, juce::String>> { { 2, "Dorian" } }));
    EXPECT_EQ (panel.list.getItemText (2), "Dorian");

    // Key D.
    const auto keyD = panel.keys.getBounds().getPosition().toFloat() + juce::Point<float> (20.0f, 32.0f);
    window.moveMouse (keyD);
    window.click (keyD);
    EXPECT_EQ (panel.keys.getSelectedKey(), 2);
    EXPECT_EQ (panel.keySelections, 1);

    // Leave the widgets so that nothing is drawn hovered.
    window.moveMouse ({ 740.0f, 250.0f });
    drainPostedMessages();
    const auto shot = window.capture();
    const auto file = writeScreenshot (shot, "panel-widgets");
    EXPECT_TRUE (file.existsAsFile());
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;

    EXPECT_FALSE (rowText (shot) == before);
    int changed = 0;
    const auto after = rowText (shot);
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            changed += after.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
    // More than 20 differing pixels in the row's region show that the new name was drawn.
    EXPECT_GT (changed, 20) << "row 2 shows the new name";

    EXPECT_EQ (at (shot, panel.list, { 130, 140 }), boxColour);
    EXPECT_EQ (at (shot, panel.list, { 130, 54 }), darkColour) << "selected row 2";
    EXPECT_EQ (at (shot, panel.keys, { 36, 30 }), darkColour) << "selected key D";
    EXPECT_EQ (at (shot, panel.keys, { 36, 120 }), boxColour) << "key A is no longer selected";
    // Across the 26 px fader holder at y 30, only columns 9 to 16 are track-coloured.
    for (int x = 0; x < 26; ++x)
        EXPECT_EQ (at (shot, panel.faderHolder, { x, 30 }) == mixerBar, x >= 9 && x <= 16) << x;

    // The fader's thumb: JUCE's track runs between the thumb radius from each end.
    const auto faderThumb = juce::Point<int> (13, juce::roundToInt (panel.fader.getPositionOfValue (0.5)));
    EXPECT_EQ (at (shot, panel.faderHolder, faderThumb), thumbColour);
    EXPECT_EQ (at (shot, panel.panHolder, { juce::roundToInt (panel.pan.getPositionOfValue (0.0)), 13 }), thumbColour);
    // The voice slider's thumb at 0.3 shows the yellow set on its holder.
    EXPECT_EQ (at (shot, panel.voiceHolder, { juce::roundToInt (panel.voiceSlider.getPositionOfValue (0.3)), 12 }),
               juce::Colour (255, 203, 42));
}
