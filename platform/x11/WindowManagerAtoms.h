// The atoms a window manager interns, made on an X display that has none. JUCE's windowing
// only looks these up (WM_PROTOCOLS, _NET_WM_STATE, ...) and, when they are missing, sets a
// window property with atom 0 as it opens its first window: the server answers BadAtom and
// Xlib's default error handler ends the whole process, the host with it. Made before the
// windowing starts, they exist; where a window manager runs they exist already and nothing
// changes.
#pragma once

class WindowManagerAtoms
{
public:
    // Interns the atoms on the display JUCE opens (DISPLAY, or ":0.0" when that is empty), and
    // keeps this connection open for the object's lifetime: a server whose last client leaves
    // resets and forgets its atoms. Does nothing when there is no display or no libX11.
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    // Whether the atoms were interned.
    bool isReady() const noexcept { return ready; }

private:
    void* x11 = nullptr;
    void* display = nullptr;
    bool ready = false;
};
