// Hover help: texts registered per component, shown by the nearest containing ancestor.
#include "resources/CtvrJContextInfo.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using namespace testsupport;

static_assert (std::has_virtual_destructor<CtvrJContextInfo::InfoComponent>::value,
               "info displays are deleted through their interface");

namespace
{
struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    juce::String shown;
    juce::Component* source = nullptr;
    int shows = 0, hides = 0;

    void showInfo (juce::Component* s, const juce::String& text, int) override
    {
        shown = text;
        source = s;
        ++shows;
    }
    void hideInfo (juce::Component*) override
    {
        // Like the toolbar's display: any source clears whatever is shown.
        shown.clear();
        ++hides;
    }
};

struct Container : juce::Component, CtvrJContextInfo::ContainingComponent
{
    RecordingInfo info;
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
};

// A panel that registers texts for its buttons; its registry is declared first so it goes last.
struct Panel : juce::Component
{
    CtvrJContextInfo registry;
    juce::TextButton a { "a" }, b { "b" }, off { "off" };

    Panel()
    {
        for (auto* button : { &a, &b, &off })
            addAndMakeVisible (button);
        a.setBounds (10, 10, 40, 20);
        b.setBounds (60, 10, 40, 20);
        off.setBounds (110, 10, 40, 20);
        off.setEnabled (false);
        registry.addHoverText (&a, "first text");
        registry.addHoverText (&b, "second text");
        registry.addHoverText (&off, "disabled text");
    }
};
} // namespace

TEST (HoverHelp, FindsTheInfoDisplayFromTheParentUpwards)
{
    Container outer;
    Container inner; // a containing component that is itself the registered one
    juce::Component leaf;
    outer.addChildComponent (inner);
    inner.addChildComponent (leaf);

    EXPECT_EQ (CtvrJContextInfo::findInfoComponent (&inner), &outer.info);
    EXPECT_EQ (CtvrJContextInfo::findInfoComponent (&leaf), &inner.info);

    CtvrJContextInfo::showInfo (&inner, "row 3", 700);
    EXPECT_EQ (outer.info.shown, "row 3");
    EXPECT_EQ (outer.info.source, &inner);
    EXPECT_EQ (inner.info.shows, 0);

    juce::Component orphan, orphanChild;
    orphan.addChildComponent (orphanChild);
    EXPECT_EQ (CtvrJContextInfo::findInfoComponent (&orphanChild), nullptr);
    EXPECT_EQ (CtvrJContextInfo::findInfoComponent (nullptr), nullptr);
    CtvrJContextInfo::showInfo (&orphanChild, "nowhere", -1); // nothing to show it, nothing fails
}

TEST (HoverHelp, EitherSideMayBeDestroyedFirst)
{
    // The component goes first: the registry's listener must not touch it afterwards.
    {
        CtvrJContextInfo registry;
        auto component = std::make_unique<juce::Component>();
        registry.addHoverText (component.get(), "gone soon");
        component.reset();
        EXPECT_EQ (registry.getNumHoverTexts(), 1);
    }
    // The registry goes first: its listeners leave the component they were registered with.
    {
        juce::Component component;
        {
            CtvrJContextInfo registry;
            registry.addHoverText (&component, "short-lived");
            registry.addHoverText (nullptr, "ignored");
            EXPECT_EQ (registry.getNumHoverTexts(), 1);
        }
        juce::Component child;
        component.addChildComponent (child); // walks nothing of the dead registry
    }
}

TEST (HoverHelp, MouseOverShowsAndHidesThroughARealWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    Container container;
    container.setSize (200, 60);
    auto panel = std::make_unique<Panel>();
    panel->setBounds (0, 0, 200, 60);
    container.addAndMakeVisible (*panel);
    auto& info = container.info;

    TestWindow window (container);
    window.moveMouse ({ 20, 20 }); // onto a
    EXPECT_EQ (info.shown, "first text");
    EXPECT_EQ (info.source, &panel->a);

    window.moveMouse ({ 70, 20 }); // from a straight onto b: exit, then enter
    EXPECT_EQ (info.shown, "second text");
    EXPECT_EQ (info.source, &panel->b);

    window.moveMouse ({ 55, 45 }); // off every button
    EXPECT_TRUE (info.shown.isEmpty());

    // A disabled button neither shows its text nor clears another's.
    CtvrJContextInfo::showInfo (panel.get(), "shown by the panel", -1);
    const int shows = info.shows, hides = info.hides;
    window.moveMouse ({ 120, 20 });
    window.moveMouse ({ 120, 45 });
    EXPECT_EQ (info.shown, "shown by the panel");
    EXPECT_EQ (info.shows, shows);
    EXPECT_EQ (info.hides, hides);

    // Once the panel and its registry are gone, a component left in the window shows nothing.
    juce::TextButton survivor ("survivor");
    {
        CtvrJContextInfo shortRegistry;
        shortRegistry.addHoverText (&survivor, "stale text");
        container.addAndMakeVisible (survivor);
        survivor.setBounds (10, 10, 40, 20);
    }
    panel.reset();
    info.shown.clear();
    window.moveMouse ({ 20, 20 });
    window.moveMouse ({ 20, 50 });
    EXPECT_TRUE (info.shown.isEmpty());
    container.removeChildComponent (&survivor);
}

TEST (HoverHelp, NoContainingAncestorIsHarmless)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    juce::Component top;
    top.setSize (100, 40);
    juce::TextButton button ("x");
    button.setBounds (10, 10, 40, 20);
    top.addAndMakeVisible (button);
    CtvrJContextInfo registry;
    registry.addHoverText (&button, "no display for me");

    TestWindow window (top);
    window.moveMouse ({ 20, 20 });
    window.moveMouse ({ 80, 35 });
    SUCCEED();
}
