// Synthesized mouse and key input for GUI tests.
//
// Headless: the send* functions build JUCE events and call the component's own handlers
// directly (its mouse listeners are not reached). Product code asks CtvrJInputState for the
// current modifiers and buttons; ScopedInputState answers that from the test's own state, which
// the send* functions keep up to date.
//
// With a display: TestWindow puts a component on the desktop and feeds events through its
// window peer, so that JUCE itself works out enter and exit, listeners and focus.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/juce/TestDisplay.h"

#include <memory>

namespace testsupport
{

// While alive, CtvrJInputState answers from this object instead of asking the X server.
class ScopedInputState
{
public:
    explicit ScopedInputState (juce::ModifierKeys initial = {});
    ~ScopedInputState();

    void setModifiers (juce::ModifierKeys m) noexcept { modifiers = m; }
    juce::ModifierKeys getModifiers() const noexcept { return modifiers; }

    // The live object, or null when none is installed.
    static ScopedInputState* current() noexcept;

private:
    juce::ModifierKeys modifiers;
    ScopedInputState* previous = nullptr;
};

// A mouse event at pos (component coordinates) for the component.
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> pos,
                                 juce::ModifierKeys mods = {}, int numClicks = 1,
                                 juce::Point<float> downPos = {}, bool wasDragged = false);

// Direct calls of the component's handlers; button state also goes to the live ScopedInputState.
void sendMouseEnter (juce::Component& c, juce::Point<float> pos);
void sendMouseMove (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {});
void sendMouseExit (juce::Component& c, juce::Point<float> pos);
void sendMouseDown (juce::Component& c, juce::Point<float> pos,
                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int numClicks = 1);
void sendMouseDrag (juce::Component& c, juce::Point<float> downPos, juce::Point<float> pos,
                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
void sendMouseUp (juce::Component& c, juce::Point<float> downPos, juce::Point<float> pos,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int numClicks = 1);
void sendClick (juce::Component& c, juce::Point<float> pos,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
void sendDoubleClick (juce::Component& c, juce::Point<float> pos,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
bool sendKey (juce::Component& c, const juce::KeyPress& key);

// A component shown in a real desktop window (needs a display), fed through its peer.
class TestWindow
{
public:
    explicit TestWindow (juce::Component& content, juce::Point<int> topLeft = { 40, 40 });
    ~TestWindow();

    juce::ComponentPeer& getPeer() const;

    // Positions are in the content's coordinates.
    void moveMouse (juce::Point<float> pos, juce::ModifierKeys mods = {});
    void pressMouse (juce::Point<float> pos, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    void dragMouse (juce::Point<float> pos, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    void releaseMouse (juce::Point<float> pos);
    void click (juce::Point<float> pos, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    // Moves the pointer out of the window (exit events for everything under it).
    void leaveWindow();
    bool pressKey (const juce::KeyPress& key);

    // What the window shows, painted by JUCE's renderer.
    juce::Image capture() const;

private:
    juce::Component& content;
    juce::ModifierKeys held;
};

} // namespace testsupport
