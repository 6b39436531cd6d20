#include "platform/x11/WindowManagerAtoms.h"

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// The atoms JUCE's windowing looks up without creating them.
const char* const names[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE",
    "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE",
};
constexpr int numNames = (int) (sizeof (names) / sizeof (names[0]));

using OpenDisplay = void* (*) (const char*);
using CloseDisplay = int (*) (void*);
using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    // libX11 is opened at run time, as JUCE opens it: nothing here links X.
    x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtoms = reinterpret_cast<InternAtoms> (dlsym (x11, "XInternAtoms"));
    if (openDisplay == nullptr || internAtoms == nullptr)
        return;

    const char* name = std::getenv ("DISPLAY");
    display = openDisplay (name != nullptr && *name != 0 ? name : ":0.0");
    if (display == nullptr)
        return;

    unsigned long atoms[numNames] = {};
    // XInternAtoms waits for the server's answer: the atoms exist once it returns.
    ready = internAtoms (display, const_cast<char**> (names), numNames, 0, atoms) != 0;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        if (auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay")))
            closeDisplay (display);
    if (x11 != nullptr)
        dlclose (x11);
}
