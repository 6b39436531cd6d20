// plughost PLUGIN.so [--seconds N]
// A small host for plug-in libraries of the classic chunk format, on JUCE's hosting of that
// format: it loads the library, prepares the instance (44.1 kHz, blocks of 512), opens the
// plug-in's editor in a window of its own and keeps it open. With --seconds N it closes the
// editor after N seconds and exits; otherwise it reads commands from stdin, one a line, runs
// them in order and answers each on stdout with one line, "ok ..." or "error ..." (anything else
// the process prints goes to stderr):
//   open                 opens the editor (again)
//   close                closes the editor; the plug-in instance stays
//   wait MS              keeps running for MS milliseconds
//   screenshot FILE.png  the window as the X server shows it, written as PNG (whole or not at all)
//   click X Y            a left click at (X, Y) in the editor, through the server's XTEST extension
//   quit                 (or the end of stdin) closes the editor, deletes the instance, exits
// The plug-in draws into an X window of its own inside ours, so the screenshot is read back
// from the server (XGetImage) rather than painted from our components. libX11 and libXtst are
// opened at run time, as JUCE opens its X libraries.
// A bare X server without a window manager lacks the window-manager atoms JUCE only looks up;
// the host makes them before its windowing starts (the plug-in does the same for its own).
#include "platform/x11/WindowManagerAtoms.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Answers go to the stdout the host was started with, and only answers: whatever else prints to
// stdout in this process (the plug-in, JUCE's hosting) is sent to stderr instead.
FILE* answers = stdout;

void reply (const juce::String& line)
{
    std::fputs ((line + "\n").toRawUTF8(), answers);
    std::fflush (answers);
}

void separateAnswers()
{
    std::fflush (stdout);
    const int fd = dup (1);
    if (fd < 0)
        return;
    if (auto* file = fdopen (fd, "w"))
    {
        answers = file;
        dup2 (2, 1);
    }
}

// The few X calls the host makes itself, opened at run time.
class XServer
{
public:
    XServer()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        load (x11, "XOpenDisplay", openDisplay);
        load (x11, "XCloseDisplay", closeDisplay);
        load (x11, "XGetImage", getImage);
        load (x11, "XGetWindowAttributes", getWindowAttributes);
        load (x11, "XTranslateCoordinates", translateCoordinates);
        load (x11, "XSync", sync);
        load (x11, "XSetErrorHandler", setErrorHandler);
        if (xtst != nullptr)
        {
            load (xtst, "XTestFakeMotionEvent", fakeMotion);
            load (xtst, "XTestFakeButtonEvent", fakeButton);
        }
        if (openDisplay != nullptr)
            display = openDisplay (nullptr);
    }

    ~XServer()
    {
        if (display != nullptr && closeDisplay != nullptr)
            closeDisplay (display);
        if (xtst != nullptr)
            dlclose (xtst);
        if (x11 != nullptr)
            dlclose (x11);
    }

    // The plug-in carries its own copy of the toolkit, which sets the process's X error handler
    // when its windowing starts and puts back what it found when it ends, possibly Xlib's default,
    // which exits on any error. A window of the plug-in's that is already gone when the host's
    // wrapper repaints it (a harmless race at close) must not end the host: errors are reported.
    void reportErrorsInsteadOfExiting()
    {
        if (setErrorHandler != nullptr)
            setErrorHandler (&reportError);
    }

    bool canGrab() const { return display != nullptr && getImage != nullptr && getWindowAttributes != nullptr; }
    bool canClick() const { return display != nullptr && translateCoordinates != nullptr && fakeMotion != nullptr && fakeButton != nullptr; }

    // The window's contents with those of the windows inside it, as an ARGB image.
    juce::Image grab (::Window window, juce::String& error)
    {
        XWindowAttributes attributes {};
        if (! canGrab() || getWindowAttributes (display, window, &attributes) == 0)
        {
            error = "no X display or window";
            return {};
        }
        sync (display, False);
        XImage* x = getImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
        if (x == nullptr)
        {
            error = "XGetImage failed";
            return {};
        }
        juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
        {
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < attributes.height; ++y)
                for (int px = 0; px < attributes.width; ++px)
                {
                    const unsigned long v = x->f.get_pixel (x, px, y);
                    pixels.setPixelColour (px, y, juce::Colour ((juce::uint8) ((v & x->red_mask) >> shiftOf (x->red_mask)),
                                                                (juce::uint8) ((v & x->green_mask) >> shiftOf (x->green_mask)),
                                                                (juce::uint8) ((v & x->blue_mask) >> shiftOf (x->blue_mask))));
                }
        }
        x->f.destroy_image (x);
        return image;
    }

    bool click (::Window window, int x, int y)
    {
        if (! canClick())
            return false;
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        const ::Window root = DefaultRootWindow (display);
        if (translateCoordinates (display, window, root, x, y, &rootX, &rootY, &child) == 0)
            return false;
        fakeMotion (display, -1, rootX, rootY, CurrentTime);
        sync (display, False);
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

    static int shiftOf (unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1u) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    static int reportError (Display*, XErrorEvent* event)
    {
        std::cerr << "X error " << (int) event->error_code << " on request " << (int) event->request_code << "\n";
        return 0;
    }

    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Status (*getWindowAttributes) (Display*, ::Window, XWindowAttributes*) = nullptr;
    Bool (*translateCoordinates) (Display*, ::Window, ::Window, int, int, int*, int*, ::Window*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    int (*fakeMotion) (Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (Display*, unsigned, Bool, unsigned long) = nullptr;
};

// A bare top-level window exactly the size of the editor, so the screenshot is the editor.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* e) : editor (e)
    {
        addAndMakeVisible (editor.get());
        setSize (editor->getWidth(), editor->getHeight());
        setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        // The editor goes before the window, as in hosts: the plug-in closes its view first.
        editor.reset();
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (editor->getWidth(), editor->getHeight());
    }

    ::Window getXWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class Host : private juce::Timer
{
public:
    bool load (const juce::String& path, juce::String& error)
    {
        auto* format = new juce::VSTPluginFormat();
        formats.addFormat (format);
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, path);
        if (types.isEmpty())
        {
            error = "no plug-in in " + path;
            return false;
        }
        instance = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            return false;
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
        return true;
    }

    juce::String run (const juce::String& line)
    {
        auto words = juce::StringArray::fromTokens (line.trim(), " ", "\"");
        words.removeEmptyStrings();
        const auto verb = words[0];
        if (verb == "open")
            return open();
        if (verb == "close")
        {
            window.reset();
            x.reportErrorsInsteadOfExiting();
            return "ok close";
        }
        if (verb == "screenshot" && words.size() == 2)
            return screenshot (words[1].unquoted());
        if (verb == "click" && words.size() == 3)
        {
            if (window == nullptr)
                return "error click: no editor open";
            return x.click (window->getXWindow(), words[1].getIntValue(), words[2].getIntValue())
                       ? "ok click" : "error click: no XTEST";
        }
        return "error unknown command: " + line;
    }

    // Closes the editor, releases the plug-in and unloads its library.
    void shutDown()
    {
        window.reset();
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
    }

    juce::String open()
    {
        if (window != nullptr)
            return "ok open (already)";
        if (instance == nullptr || ! instance->hasEditor())
            return "error open: the plug-in has no editor";
        auto* editor = instance->createEditorIfNeeded();
        if (editor == nullptr)
            return "error open: no editor made";
        window = std::make_unique<HostWindow> (editor);
        x.reportErrorsInsteadOfExiting();
        return "ok open " + juce::String (window->getWidth()) + "x" + juce::String (window->getHeight());
    }

    juce::String screenshot (const juce::String& path)
    {
        if (window == nullptr)
            return "error screenshot: no editor open";
        juce::String error;
        const auto image = x.grab (window->getXWindow(), error);
        if (! image.isValid())
            return "error screenshot: " + error;
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        juce::TemporaryFile temporary (file);
        {
            juce::FileOutputStream out (temporary.getFile());
            juce::PNGImageFormat png;
            if (! out.openedOk() || ! png.writeImageToStream (image, out))
                return "error screenshot: cannot write " + file.getFullPathName();
        }
        if (! temporary.overwriteTargetFileWithTemporary())
            return "error screenshot: cannot write " + file.getFullPathName();
        return "ok screenshot " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight());
    }

    // Runs the command, then calls done with the answer; "wait" answers later without
    // holding the message loop.
    void runAsync (const juce::String& line, std::function<void (const juce::String&)> done)
    {
        if (line.trim().startsWith ("wait "))
        {
            waitDone = std::move (done);
            startTimer (juce::jmax (1, line.trim().fromFirstOccurrenceOf (" ", false, false).getIntValue()));
            return;
        }
        done (run (line));
    }

private:
    void timerCallback() override
    {
        stopTimer();
        if (auto done = std::move (waitDone))
            done ("ok wait");
    }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostWindow> window;
    XServer x;
    std::function<void (const juce::String&)> waitDone;
};

int usage()
{
    std::cerr << "usage: plughost PLUGIN.so [--seconds N]" << std::endl;
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--seconds"))
        return usage();

    separateAnswers();
    const WindowManagerAtoms windowManagerAtoms;
    juce::ScopedJuceInitialiser_GUI juce;
    auto host = std::make_unique<Host>();
    juce::String error;
    if (! host->load (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName(), error))
    {
        std::cerr << "plughost: " << error << std::endl;
        return 2;
    }
    const auto opened = host->open();
    reply (opened);
    if (! opened.startsWith ("ok"))
        return 1;

    auto* mm = juce::MessageManager::getInstance();
    std::thread reader;
    if (argc == 4)
    {
        host->runAsync ("wait " + juce::String (juce::String (argv[3]).getDoubleValue() * 1000.0, 0),
                        [mm] (const juce::String& answer) { reply (answer); mm->stopDispatchLoop(); });
    }
    else
    {
        // One command at a time: the next is read only when the last has answered.
        reader = std::thread ([&host, mm] {
            std::string line;
            while (std::getline (std::cin, line) && juce::String (line).trim() != "quit")
            {
                juce::WaitableEvent answered;
                const juce::String command (line);
                mm->callAsync ([&host, &answered, command] {
                    host->runAsync (command, [&answered] (const juce::String& answer) {
                        reply (answer);
                        answered.signal();
                    });
                });
                answered.wait();
            }
            mm->callAsync ([mm] { mm->stopDispatchLoop(); });
        });
    }

    mm->runDispatchLoop();
    if (reader.joinable())
        reader.join();
    host->shutDown();
    host.reset();
    reply ("ok quit");
    return 0;
}
