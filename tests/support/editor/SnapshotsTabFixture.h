// A Snapshots tab over a real processor's engine (snapshot manager, mixers, undo manager,
// clipboard, harmonization manager) inside a parent that records the hover help, with a
// stand-in for the interface component's copy of the view selection.
#pragma once

#include "editor/snapshots/CtvrJCantorelSelectionCopier.h"
#include "editor/snapshots/CtvrJCantorelSnapshotsTab.h"
#include "editor/snapshots/SnapshotsItemRenderer.h"
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "resources/CtvrJContextInfo.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestVoice.h"
#include "support/juce/SyntheticInput.h"

#include <functional>

namespace testsupport
{

struct RecordingHoverInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& t, int) override { text = t; }
    void hideInfo (juce::Component*) override { text = {}; }
    juce::String text;
};

struct HoverInfoParent : juce::Component, CtvrJContextInfo::ContainingComponent
{
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
    RecordingHoverInfo info;
};

// Copies the clipboard's selection, as the interface component does.
struct ClipboardCopier : CtvrJCantorelSelectionCopier
{
    explicit ClipboardCopier (CtvrJAudioClipboard& c) : clipboard (c) {}
    void copyCurrentViewSelection (bool, bool) override
    {
        ++calls;
        clipboard.copySelection();
    }
    CtvrJAudioClipboard& clipboard;
    int calls = 0;
};

struct SnapshotsTabFixture
{
    SnapshotsTabFixture()
    {
        harmony.setControllerFactory (&controllerFactory);
        parent.setSize (980, 220);
        tab.setBounds (0, 0, 980, 220);
        parent.addAndMakeVisible (tab);
    }

    ~SnapshotsTabFixture()
    {
        harmony.setControllerFactory (nullptr);
    }

    CtvrJCantorelPageableListBox& list() { return tab.getList(); }
    CtvrJCantorelPageableListBox::PageComponent& pageOf (int row)
    {
        return *list().getPageContainer().getPage (row / list().getItemsPerPage());
    }
    // A point in the row, in its page's coordinates; x from the row's left.
    juce::Point<float> rowPoint (int row, float x = 60.0f)
    {
        const int r = row % list().getItemsPerPage();
        return { x, (float) r * 151.0f / 7.0f + 10.0f };
    }
    juce::Point<float> markPoint (int row) { return rowPoint (row, (float) list().getWidth() - 8.0f); }
    int addRow() { return list().getNumItems() - 1; }
    SnapshotsItemRenderer& renderer() { return tab.getRenderer(); }

    // A voice on the current mixer, selected in the clipboard.
    TestVoice* selectNewVoice (double offset = 0.5, int track = 0)
    {
        auto* voice = new TestVoice (2.0);
        voice->setPlaybackOffset (offset);
        auto* mixer = mixers.getCurrentMixer();
        mixer->ensureTrack (track);
        mixer->addSourceToTrack (voice, track, false, true);
        clipboard.addToSelection (voice);
        return voice;
    }

    void click (int row, float x = 60.0f) { sendClick (pageOf (row), rowPoint (row, x)); }
    void clickMark (int row) { sendClick (pageOf (row), markPoint (row)); }

    RecordingControllerFactory controllerFactory;
    CtvrJCantorelAudioProcessor processor;
    CtvrJSnapshotManager& snapshots = processor.getSnapshotManager();
    CtvrJMixerManager& mixers = processor.getMixerManager();
    juce::UndoManager& undo = processor.getUndoManager();
    CtvrJAudioClipboard& clipboard = processor.getAudioClipboard();
    CtvrJHarmonizationManager& harmony = processor.getHarmonizationManager();
    ClipboardCopier copier { clipboard };
    HoverInfoParent parent;
    CtvrJCantorelSnapshotsTab tab { &snapshots, &undo, &clipboard, &mixers, &harmony, &copier };
};

} // namespace testsupport
