// The X calls the host tests make themselves: a window of the host's for the plug-in's editor,
// the window read back from the server, and the pointer moved and clicked through the server's
// XTEST extension. The libraries are opened at run time, as JUCE opens its X libraries, and the
// client interns nothing (a bare display stays bare).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <string>

namespace hosttest
{
class XClient
{
public:
    explicit XClient (const std::string& displayName)
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        load (x11, "XCloseDisplay", closeDisplay);
        load (x11, "XInternAtom", internAtom);
        load (x11, "XCreateSimpleWindow", createWindow);
        load (x11, "XDestroyWindow", destroyWindow);
        load (x11, "XMapWindow", mapWindow);
        load (x11, "XSync", sync);
        load (x11, "XGetImage", getImage);
        load (x11, "XDefaultRootWindow", defaultRoot);
        load (x11, "XTranslateCoordinates", translateCoordinates);
        if (xtst != nullptr)
        {
            load (xtst, "XTestFakeMotionEvent", fakeMotion);
            load (xtst, "XTestFakeButtonEvent", fakeButton);
        }
        if (openDisplay != nullptr && closeDisplay != nullptr && internAtom != nullptr && createWindow != nullptr
            && destroyWindow != nullptr && mapWindow != nullptr && sync != nullptr && getImage != nullptr && defaultRoot != nullptr)
            display = openDisplay (displayName.empty() ? nullptr : displayName.c_str());
    }

    ~XClient()
    {
        if (display != nullptr)
            closeDisplay (display);
        if (xtst != nullptr)
            dlclose (xtst);
        if (x11 != nullptr)
            dlclose (x11);
    }

    bool isOpen() const { return display != nullptr; }
    bool canClick() const { return display != nullptr && translateCoordinates != nullptr && fakeMotion != nullptr && fakeButton != nullptr; }

    // Whether the window-manager protocol atom exists on the server (looked up, not made).
    bool hasWindowManagerAtoms() { return internAtom (display, "WM_PROTOCOLS", True) != None; }

    ::Window makeWindow (int width, int height)
    {
        const ::Window w = createWindow (display, defaultRoot (display), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        mapWindow (display, w);
        sync (display, False);
        return w;
    }

    void removeWindow (::Window w)
    {
        destroyWindow (display, w);
        sync (display, False);
    }

    // The window as the server shows it, the windows inside it included.
    juce::Image grab (::Window w, int width, int height)
    {
        sync (display, False);
        XImage* x = getImage (display, w, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (x == nullptr)
            return {};
        juce::Image image (juce::Image::RGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int px = 0; px < width; ++px)
            {
                const unsigned long v = x->f.get_pixel (x, px, y);
                image.setPixelAt (px, y, juce::Colour (channel (v, x->red_mask), channel (v, x->green_mask), channel (v, x->blue_mask)));
            }
        x->f.destroy_image (x);
        return image;
    }

    // The pointer to (x, y) of the window, as a user's mouse moves it.
    bool moveTo (::Window w, int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        if (! canClick() || translateCoordinates (display, w, defaultRoot (display), x, y, &rootX, &rootY, &child) == 0)
            return false;
        fakeMotion (display, -1, rootX, rootY, CurrentTime);
        sync (display, False);
        return true;
    }

    // A left click at (x, y) of the window.
    bool click (::Window w, int x, int y)
    {
        if (! moveTo (w, x, y))
            return false;
        fakeButton (display, 1, True, CurrentTime);
        fakeButton (display, 1, False, CurrentTime);
        sync (display, False);
        return true;
    }

private:
    template <typename Function>
    static void load (void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function> (dlsym (library, name));
    }

    static juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        while ((mask & 1u) == 0)
        {
            mask >>= 1;
            pixel >>= 1;
        }
        return (juce::uint8) (pixel & mask);
    }

    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* display = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    ::Window (*createWindow) (Display*, ::Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
    int (*destroyWindow) (Display*, ::Window) = nullptr;
    int (*mapWindow) (Display*, ::Window) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    ::Window (*defaultRoot) (Display*) = nullptr;
    Bool (*translateCoordinates) (Display*, ::Window, ::Window, int, int, int*, int*, ::Window*) = nullptr;
    int (*fakeMotion) (Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (Display*, unsigned, Bool, unsigned long) = nullptr;
};

// How many of a coarse grid's pixels differ from the top left one: a window that shows nothing
// (or only its background) has none.
inline int pixelsUnlikeTheCorner (const juce::Image& image)
{
    int count = 0;
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                ++count;
    return count;
}
} // namespace hosttest
