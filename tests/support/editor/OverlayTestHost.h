// A stand-in for the main interface component in the overlays' tests: a 1000 x 680 component
// that answers the overlay host interface with a real toolbar (over three view tabs) and a
// welcome overlay bound to a command manager whose target records the commands and can run the
// tutorial command as the interface component will. Overlays are shown from `inner`, a
// component nested inside.
#pragma once

#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelOverlayHost.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelTutorialOverlay.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/CtvrJcantorelTabbedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace testsupport
{

struct RecordingCommandTarget : juce::ApplicationCommandTarget
{
    std::vector<juce::CommandID> invoked;
    std::function<void (juce::CommandID)> onCommand;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        for (juce::CommandID id = 8192; id <= 8229; ++id)
            commands.add (id);
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("command " + juce::String (id), {}, "test", 0);
    }
    bool perform (const InvocationInfo& info) override
    {
        invoked.push_back (info.commandID);
        if (onCommand)
            onCommand (info.commandID);
        return true;
    }
};

// The product look as JUCE's default while alive, so that texts use the embedded typefaces.
struct ScopedOverlayLook
{
    ScopedOverlayLook() { CtvrJCantorelLookandFeel::processorInstanceAdded(); }
    ~ScopedOverlayLook() { CtvrJCantorelLookandFeel::processorInstanceRemoved(); }
};

class OverlayTestHost : public juce::Component, public CtvrJCantorelOverlayHost
{
    ScopedOverlayLook look; // first: the overlays render their captions as they are built

public:
    OverlayTestHost()
    {
        commands.registerAllCommandsForTarget (&target);
        commands.setFirstCommandTarget (&target);

        viewTabs.addTab ("Arranger", juce::Colours::white, &arranger, false);
        viewTabs.addTab ("Piano Roll", juce::Colours::white, &pianoRoll, false);
        viewTabs.addTab ("Hybrid", juce::Colours::white, &hybrid, false);
        toolbar = std::make_unique<CtvrJCantorelTopToolbar> (viewTabs);
        addAndMakeVisible (*toolbar);
        addAndMakeVisible (panel);
        panel.addAndMakeVisible (inner);

        welcome = std::make_unique<CtvrJCantorelWelcomeOverlay> (commands);
        tutorial = std::make_unique<CtvrJCantorelTutorialOverlay>();
        // The tutorial command as the interface component runs it.
        target.onCommand = [this] (juce::CommandID id)
        {
            if (id == CtvrJCantorelWelcomeOverlay::tutorialCommandId)
                tutorial->show (this);
        };
        setSize (1000, 680);
    }

    ~OverlayTestHost() override
    {
        // Overlays leave before the command manager their buttons are bound to.
        tutorial.reset();
        welcome.reset();
    }

    CtvrJCantorelWelcomeOverlay* getWelcomeOverlay() override { return withWelcome ? welcome.get() : nullptr; }
    CtvrJCantorelTopToolbar* getTopToolbar() override { return withToolbar ? toolbar.get() : nullptr; }

    void resized() override
    {
        toolbar->setBounds (0, 0, getWidth(), 68);
        panel.setBounds (0, 68, getWidth(), getHeight() - 68);
        inner.setBounds (20, 20, 100, 100);
    }

    // Stripes, so that the dimming shows in pictures.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (230, 232, 235));
        g.setColour (juce::Colour (40, 120, 200));
        for (int x = 0; x < getWidth(); x += 80)
            g.fillRect (x, 68, 40, getHeight() - 68);
    }

    RecordingCommandTarget target;
    juce::ApplicationCommandManager commands;
    CtvrJcantorelTabbedComponent viewTabs;
    juce::Component arranger, pianoRoll, hybrid;
    std::unique_ptr<CtvrJCantorelTopToolbar> toolbar;
    juce::Component panel, inner;
    std::unique_ptr<CtvrJCantorelWelcomeOverlay> welcome;
    std::unique_ptr<CtvrJCantorelTutorialOverlay> tutorial;
    bool withWelcome = true;
    bool withToolbar = true;
};

} // namespace testsupport
