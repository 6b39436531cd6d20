/*
 * Reports whether DISPLAY names a display. When it does, opens one lasting X connection through
 * libX11, loaded at run time, and interns the window-manager atoms JUCE expects, before JUCE
 * starts. Any failure along the way returns quietly: no display, no library, a missing symbol or
 * no connection.
 */
#include "support/juce/TestDisplay.h"

#include <cstdlib>
#include <dlfcn.h>

namespace testsupport
{

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as no display, the same as an unset one.
    return display != nullptr && *display != 0;
}

void prepareTestDisplay()
{
    if (! hasDisplay())
        return;

    // libX11 is loaded at run time, as JUCE itself does, so tests link no X library.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtoms = reinterpret_cast<InternAtoms> (dlsym (x11, "XInternAtoms"));
    // Both symbols must resolve, or nothing is done.
    if (openDisplay == nullptr || internAtoms == nullptr)
        return;

    // Kept open for the whole process on purpose (see the header).
    static void* keeper = openDisplay (nullptr);
    // keeper is a function-local static, so the connection is opened at most once per process; if
    // that first open failed, every later call also stops here.
    if (keeper == nullptr)
        return;

    static const char* names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_PING", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW", "_NET_WM_PID",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE",
        "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE",
        "_NET_WM_ICON", "UTF8_STRING", "CLIPBOARD", "TARGETS"
    };
    constexpr int count = (int) (sizeof (names) / sizeof (names[0]));
    unsigned long atoms[count] = {};
    // Passing 0 as the only-if-exists argument makes the server create each missing name; the atom
    // values written into atoms are not used.
    internAtoms (keeper, const_cast<char**> (names), count, 0, atoms);
}

} // namespace testsupport
