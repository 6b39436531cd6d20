/*
 * Checks that the selection set keeps each object's selected flag in step with its membership,
 * ignores duplicates and nulls, deselects from last to first with a single change message, and
 * leaves objects untouched when it is destroyed. A second part checks that a display object finds
 * its owning view through the component tree. RecordingObject writes +id on each select and -id on
 * each deselect into one shared vector, so the order of calls across objects can be compared.
 * ChangeCounter counts the broadcasts, which arrive only once drainPostedMessages runs the message
 * loop.
 */
#include "views/arrangement/CtvrJAudioDisplayObject.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "TestAudioView.h"
#include "views/arrangement/CtvrJSelectedAudioObjects.h"

#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records what the set does to it, in order.
struct RecordingObject : CtvrJAudioDisplayObject
{
    // The log is held by reference, so every object in a test appends to the same vector and the
    // order across objects shows.
    RecordingObject (int idIn, std::vector<int>& logIn) : id (idIn), log (logIn) {}

    void setSelected (bool shouldBeSelected) override
    {
        // The base call comes first so isSelected() already agrees by the time the entry is
        // logged.
        CtvrJAudioDisplayObject::setSelected (shouldBeSelected);
        // {1, 2, -1} reads as: a selected, b selected, a deselected.
        log.push_back (shouldBeSelected ? id : -id);
    }
    void updateFromModel (int) override {}

    // Makes getOwningView reachable from the test.
    CtvrJAudioViewBase* view() { return getOwningView(); }

    int id;
    std::vector<int>& log;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (SelectedAudioObjects, SelectAndDeselectKeepTheFlagsInStep)
{
    std::vector<int> log;
    RecordingObject a (1, log), b (2, log);
    CtvrJSelectedAudioObjects set;

    set.addToSelection (&a);
    set.addToSelection (&b);
    set.addToSelection (&a);   // already in: nothing happens
    EXPECT_TRUE (a.isSelected());
    EXPECT_TRUE (b.isSelected());
    EXPECT_EQ (set.getNumSelected(), 2);

    set.deselect (&a);
    EXPECT_FALSE (a.isSelected());
    EXPECT_TRUE (b.isSelected());
    EXPECT_EQ (log, (std::vector<int> { 1, 2, -1 }));

    // A null entry is passed over without touching anything.
    set.itemSelected (nullptr);
    set.itemDeselected (nullptr);
    set.addToSelection (nullptr);
    set.deselect (nullptr);
    EXPECT_EQ (log, (std::vector<int> { 1, 2, -1 }));
}

TEST (SelectedAudioObjects, DeselectAllWorksLastToFirstWithOneChangeMessage)
{
    std::vector<int> log;
    RecordingObject a (1, log), b (2, log), c (3, log);
    CtvrJSelectedAudioObjects set;
    for (auto* o : { &a, &b, &c })
        set.addToSelection (o);
    // Messages posted by the three adds are delivered before the counter is attached, so the
    // counter sees only what deselectAll sends.
    ASSERT_TRUE (testsupport::drainPostedMessages());

    ChangeCounter counter;
    set.addChangeListener (&counter);
    // Clears the three select entries so that only deselectAll's calls are compared.
    log.clear();
    set.deselectAll();
    ASSERT_TRUE (testsupport::drainPostedMessages());

    EXPECT_EQ (log, (std::vector<int> { -3, -2, -1 }));
    // One message for three deselections.
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (set.getNumSelected(), 0);

    set.deselectAll();   // empty: no message
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (counter.count, 1);
    set.removeChangeListener (&counter);
}

TEST (SelectedAudioObjects, DestructorLeavesTheObjectsAlone)
{
    std::vector<int> log;
    RecordingObject a (1, log);
    {
        CtvrJSelectedAudioObjects set;
        set.addToSelection (&a);
    }
    EXPECT_TRUE (a.isSelected());
    // The set's destructor called no setSelected(false), so the log still holds only the select.
    EXPECT_EQ (log, (std::vector<int> { 1 }));

    // Objects that died before the set are never touched either.
    auto* set = new CtvrJSelectedAudioObjects();
    {
        RecordingObject gone (2, log);
        set->addToSelection (&gone);
    }
    // gone was destroyed while still in the set, so this delete must not call into it; the log
    // check below shows it did not.
    delete set;
    EXPECT_EQ (log, (std::vector<int> { 1, 2 }));
}

TEST (AudioDisplayObject, StartsUnselectedAndFindsItsView)
{
    std::vector<int> log;
    guitest::TestAudioView view;
    juce::Component display;
    RecordingObject object (1, log);
    EXPECT_FALSE (object.isSelected());
    EXPECT_EQ (object.view(), nullptr);

    // The view is the grandparent, with a plain Component in between, so the lookup has to climb
    // more than one level.
    view.addChildComponent (display);
    display.addChildComponent (object);
    EXPECT_EQ (object.view(), &view);
    display.removeChildComponent (&object);
    EXPECT_EQ (object.view(), &view);   // looked up once and remembered
}
