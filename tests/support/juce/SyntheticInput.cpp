/*
 * Simulates input in two ways. The send functions call a component's handlers directly with built
 * MouseEvents. TestWindow puts a component on the desktop and feeds raw events through its peer,
 * which turns them into enter, move, down, drag, up and exit. Both publish the held modifiers to
 * the innermost live ScopedInputState, which CtvrJInputState reads through the source installed by
 * the first state.
 */
#include "support/juce/SyntheticInput.h"

#include "resources/CtvrJInputState.h"

namespace testsupport
{

namespace
{
// The innermost live state; each state keeps the one before it, forming a stack.
ScopedInputState* liveState = nullptr;

// With no state alive this does nothing, so events can still be sent.
void setHeld (juce::ModifierKeys mods)
{
    if (liveState != nullptr)
        liveState->setModifiers (mods);
}

juce::ModifierKeys withoutButtons (juce::ModifierKeys mods)
{
    return mods.withoutMouseButtons();
}
} // namespace

ScopedInputState::ScopedInputState (juce::ModifierKeys initial)
    : modifiers (initial), previous (liveState)
{
    liveState = this;
    // The lambda reads liveState on every call, so it always sees the innermost state.
    CtvrJInputState::setModifierSource ([] { return liveState != nullptr ? liveState->modifiers : juce::ModifierKeys(); });
}

ScopedInputState::~ScopedInputState()
{
    // Pops this state, which relies on states being destroyed in reverse order. Once none is left,
    // the source is cleared.
    liveState = previous;
    if (liveState == nullptr)
        CtvrJInputState::setModifierSource ({});
}

ScopedInputState* ScopedInputState::current() noexcept { return liveState; }

// The component is both target and originator, and the event time equals the mouse-down time.
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> pos, juce::ModifierKeys mods,
                                 int numClicks, juce::Point<float> downPos, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPos, now,
                             numClicks, wasDragged);
}

void sendMouseEnter (juce::Component& c, juce::Point<float> pos)
{
    c.mouseEnter (makeMouseEvent (c, pos, {}, 0, pos));
}

void sendMouseMove (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods)
{
    // Nothing is pressed during a move, so buttons are dropped from both the published state and
    // the event.
    setHeld (withoutButtons (mods));
    c.mouseMove (makeMouseEvent (c, pos, withoutButtons (mods), 0, pos));
}

void sendMouseExit (juce::Component& c, juce::Point<float> pos)
{
    c.mouseExit (makeMouseEvent (c, pos, {}, 0, pos));
}

void sendMouseDown (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, int numClicks)
{
    setHeld (mods);
    c.mouseDown (makeMouseEvent (c, pos, mods, numClicks, pos));
}

void sendMouseDrag (juce::Component& c, juce::Point<float> downPos, juce::Point<float> pos, juce::ModifierKeys mods)
{
    setHeld (mods);
    // The drag counts as dragged whenever the position differs from the down position.
    c.mouseDrag (makeMouseEvent (c, pos, mods, 1, downPos, pos != downPos));
}

void sendMouseUp (juce::Component& c, juce::Point<float> downPos, juce::Point<float> pos, juce::ModifierKeys mods,
                  int numClicks)
{
    // The event still names the released button, as JUCE's own mouse-up does.
    setHeld (withoutButtons (mods));
    c.mouseUp (makeMouseEvent (c, pos, mods, numClicks, downPos, pos != downPos));
}

void sendClick (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods)
{
    sendMouseDown (c, pos, mods, 1);
    sendMouseUp (c, pos, pos, mods, 1);
}

void sendDoubleClick (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods)
{
    // Same order as a real double click: a single click, a second down and up with a click count
    // of 2, then the double-click handler.
    sendClick (c, pos, mods);
    sendMouseDown (c, pos, mods, 2);
    sendMouseUp (c, pos, pos, mods, 2);
    c.mouseDoubleClick (makeMouseEvent (c, pos, mods, 2, pos));
}

bool sendKey (juce::Component& c, const juce::KeyPress& key)
{
    // Returns the component's own result, with no focus or peer involved.
    return c.keyPressed (key);
}

TestWindow::TestWindow (juce::Component& c, juce::Point<int> topLeft) : content (c)
{
    content.setTopLeftPosition (topLeft);
    // Flags 0 give a plain window, so a peer exists while the object lives.
    content.addToDesktop (0);
    content.setVisible (true);
}

TestWindow::~TestWindow()
{
    // The exit is sent while the peer still exists.
    leaveWindow();
    content.removeFromDesktop();
}

juce::ComponentPeer& TestWindow::getPeer() const
{
    auto* peer = content.getPeer();
    // The check only fires in debug builds.
    jassert (peer != nullptr);
    return *peer;
}

namespace
{
void feed (juce::ComponentPeer& peer, juce::Point<float> pos, juce::ModifierKeys mods)
{
    // Publishes the modifiers to the scoped state before the peer dispatches, so handlers read the
    // matching state.
    setHeld (mods);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}
} // namespace

void TestWindow::moveMouse (juce::Point<float> pos, juce::ModifierKeys mods)
{
    // held carries the pressed button between calls, so releaseMouse knows what to clear.
    held = withoutButtons (mods);
    feed (getPeer(), pos, held);
}

void TestWindow::pressMouse (juce::Point<float> pos, juce::ModifierKeys button)
{
    held = button;
    feed (getPeer(), pos, held);
}

void TestWindow::dragMouse (juce::Point<float> pos, juce::ModifierKeys button)
{
    // Identical to pressMouse; because the button is already held, the peer treats the new
    // position as a drag.
    held = button;
    feed (getPeer(), pos, held);
}

void TestWindow::releaseMouse (juce::Point<float> pos)
{
    // Clears the buttons but keeps keyboard modifiers.
    held = withoutButtons (held);
    feed (getPeer(), pos, held);
}

void TestWindow::click (juce::Point<float> pos, juce::ModifierKeys button)
{
    pressMouse (pos, button);
    releaseMouse (pos);
}

void TestWindow::leaveWindow()
{
    if (content.getPeer() != nullptr)
        feed (getPeer(), { -1000.0f, -1000.0f }, withoutButtons (held));
}

bool TestWindow::pressKey (const juce::KeyPress& key)
{
    return getPeer().handleKeyPress (key);
}

juce::Image TestWindow::capture() const
{
    // Snapshot of the whole content, children included, at scale 1.
    return content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
}

} // namespace testsupport
