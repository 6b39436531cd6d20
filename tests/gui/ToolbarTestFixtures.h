// What the toolbar and settings-strip tests share: view tabs with the editor's three views,
// a command target whose active and ticked flags a test switches, the toolbar's command
// bindings, and the product look installed for the embedded fonts.
#pragma once

#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJcantorelTabbedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

namespace guitest
{

// The three views as the interface component adds them.
struct ViewTabs
{
    CtvrJcantorelTabbedComponent tabs;
    juce::Component arranger, pianoRoll, hybrid;

    ViewTabs()
    {
        tabs.setSize (800, 400);
        tabs.addTab ("Arranger", juce::Colours::white.withAlpha (0.5f), &arranger, false);
        tabs.addTab ("Piano Roll", juce::Colours::white.withAlpha (0.5f), &pianoRoll, false);
        tabs.addTab ("Hybrid", juce::Colours::white.withAlpha (0.5f), &hybrid, false);
        tabs.setCurrentTabIndex (0, false);
    }
};

// Every command of the editor window, all active and none ticked until a test says otherwise.
struct TestCommandTarget : juce::ApplicationCommandTarget
{
    std::set<juce::CommandID> inactive, ticked;
    std::vector<juce::CommandID> invoked;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        for (juce::CommandID id = 8192; id <= 8229; ++id)
            commands.add (id);
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("command " + juce::String (id), {}, "test", 0);
        info.setActive (inactive.count (id) == 0);
        info.setTicked (ticked.count (id) != 0);
    }
    bool perform (const InvocationInfo& info) override
    {
        invoked.push_back (info.commandID);
        return true;
    }
};

struct ToolbarCommand
{
    const char* button;
    juce::CommandID id;
};

// The commands the toolbar's buttons stand for.
inline const std::vector<ToolbarCommand>& toolbarCommands()
{
    static const std::vector<ToolbarCommand> table = {
        { "Harmonize", 8213 }, { "open", 8192 }, { "save", 8193 }, { "undo", 8207 }, { "redo", 8208 },
        { "edit", 8209 }, { "settings", 8217 }, { "help", 8220 },
        { "vibrato", 8226 }, { "advancededit", 8225 }, { "cutglue", 8227 }, { "link", 8228 }, { "midi", 8229 },
    };
    return table;
}

// The command manager with the target first, every toolbar button bound as the interface
// component binds them (no generated tooltips).
struct BoundCommands
{
    TestCommandTarget target;
    juce::ApplicationCommandManager manager;

    explicit BoundCommands (CtvrJCantorelTopToolbar& t) : toolbar (t)
    {
        manager.registerAllCommandsForTarget (&target);
        manager.setFirstCommandTarget (&target);
        for (const auto& c : toolbarCommands())
            button (c.button).setCommandToTrigger (&manager, c.id, false);
    }

    // The buttons leave the manager before it goes (they would unregister from it later).
    ~BoundCommands()
    {
        for (const auto& c : toolbarCommands())
            button (c.button).setCommandToTrigger (nullptr, 0, false);
    }

    juce::Button& button (const char* name)
    {
        if (auto* b = toolbar.findImageButton (name))
            return *b;
        auto* t = toolbar.findToggleButton (name);
        jassert (t != nullptr);
        return *t;
    }

private:
    CtvrJCantorelTopToolbar& toolbar;
};

// The product look as JUCE's default while alive, so that the embedded typefaces are used.
struct ScopedProductLook
{
    ScopedProductLook() { CtvrJCantorelLookandFeel::processorInstanceAdded(); }
    ~ScopedProductLook() { CtvrJCantorelLookandFeel::processorInstanceRemoved(); }
};

// Counts the repaints of a component (JUCE tells its cached image of every repaint). Only
// while counting: a component with a cached image paints that image instead of itself.
class ScopedRepaintCount
{
public:
    explicit ScopedRepaintCount (juce::Component& c) : component (c)
    {
        component.setCachedComponentImage (new Counter (count)); // owned by the component
        count = 0;
    }
    ~ScopedRepaintCount() { component.setCachedComponentImage (nullptr); }

    int get() const noexcept { return count; }
    void reset() noexcept { count = 0; }

private:
    struct Counter : juce::CachedComponentImage
    {
        explicit Counter (int& c) : n (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++n; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++n; return true; }
        void releaseResources() override {}
        int& n;
    };

    juce::Component& component;
    int count = 0;
};

inline juce::Colour rgb (int r, int g, int b)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
}

} // namespace guitest
