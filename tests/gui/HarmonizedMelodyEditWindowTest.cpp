// A harmonized MIDI-file melody edited in the piano roll of the plug-in's window. Moving its first
// note right moves the melody's region start with it, and the harmony voices follow and cut
// their first notes. Undo gives back the whole arrangement as it was before the edit (every
// voice's placement and notes, the chords) and redo the one after it, whether the note is
// dragged alone or in a lasso group; the piano roll shows the same picture as before and after.
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "support/editor/ImportedMelodyRig.h"
#include "support/engine/MidiFixtures.h"
#include "support/juce/GuiImages.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TestDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"
#include "views/pitch/CtvrJPitchView.h"

using namespace testsupport;

namespace
{
using UI = CtvrJCantorelUIComponent;

// Fifteen quavers of G major at 120 beats per minute from 0.5 s: up an octave and back.
constexpr int melodyPitches[] = { 67, 69, 71, 72, 74, 76, 78, 79, 78, 76, 74, 72, 71, 69, 67 };
constexpr double firstNote = 0.5, noteSeconds = 0.5;
// About 48 pixels a note; half a beat is 24 pixels.
constexpr double pixelsPerSecond = 96.0;
constexpr float halfABeat = (float) (0.25 * pixelsPerSecond);

struct HarmonizedMelodyWindow : ::testing::Test
{
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display";

        content = UI::of (rig.processor);
        ASSERT_NE (content, nullptr);
        content->setSize (rig.processor.getEditorWidth(), rig.processor.getEditorHeight());
        window = std::make_unique<TestWindow> (*content);
        ASSERT_TRUE (drainPostedMessages());

        std::vector<FileNote> notes;
        for (int i = 0; i < (int) std::size (melodyPitches); ++i)
            notes.push_back ({ melodyPitches[i], firstNote + noteSeconds * i, firstNote + noteSeconds * (i + 1) });
        const auto mid = rig.folder.file ("tune.mid");
        const auto bytes = midiFileBytes ({ tempoTrack(), noteTrack (notes) });
        ASSERT_TRUE (mid.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (rig.processor.loadFile (mid.getFullPathName(), 0));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.processor.getNumImportsInProgress() == 0; }, 60000));
        content->getWelcomeOverlay()->hide();
        content->getImportOverlay()->hide();
        ASSERT_TRUE (drainPostedMessages());
        ASSERT_EQ (rig.arrangement().getNumSources(), 1);
        melody = dynamic_cast<CtvrJPositionablePSOLASource*> (rig.arrangement().getSource (0));
        ASSERT_NE (melody, nullptr);

        content->invokeDirectly (UI::harmonizeSelectionCommand, false);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.arrangement().getNumSources() == 4; }, 20000));
        ASSERT_TRUE (drainPostedMessages());
        rig.processor.getUndoManager().clearUndoHistory();

        auto* pianoRoll = content->getPianoRollView();
        pianoRoll->deselectAll();
        display = pianoRoll->getPitchDisplay();
        display->setPixelsPerSecond (pixelsPerSecond, -1);
        for (int t = 0; t < 4; ++t)
            if (display->getVoiceOfTrack (t) == melody)
                melodyTrack = t;
        ASSERT_GE (melodyTrack, 0);
        display->activateTrack (melodyTrack);
        pianoRoll->getZoomableViewport()->setViewPosition (0, juce::roundToInt ((127.0f - 82.0f) * display->getRowHeight()));
        ASSERT_TRUE (drainPostedMessages());
        rollArea = content->getLocalArea (pianoRoll, pianoRoll->getLocalBounds());
    }

    CtvrJPitchDisplayObject& note (int i)
    {
        auto* object = display->getNoteObject (melodyTrack, i);
        EXPECT_NE (object, nullptr);
        return *object;
    }

    juce::Point<float> inContent (juce::Component& c, juce::Point<int> p) { return content->getLocalPoint (&c, p).toFloat(); }

    // Every voice's placement and notes (without the play state) and the chords.
    std::string modelState()
    {
        juce::String s;
        auto& mixer = rig.arrangement();
        for (int v = 0; v < mixer.getNumSources(); ++v)
        {
            auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (mixer.getSource (v));
            if (voice == nullptr)
                continue;
            s << "voice " << v << ": offset " << voice->getPlaybackOffset() << ", region " << voice->getRegionStart() << " to "
              << voice->getRegionEnd() << "\n";
            for (int i = 0; i < voice->getNumPitchObjects(); ++i)
            {
                std::unique_ptr<juce::XmlElement> xml (voice->getPitchObject (i)->createXml ("pitch", 1));
                for (auto* name : { "bWasActive", "dCurrentPlayPos", "dInternalPlayPos", "dExternalPlayPos", "iCurPlayIdx" })
                    xml->removeAttribute (name);
                s << "  " << xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\n";
            }
        }
        std::unique_ptr<juce::XmlElement> harmony (rig.harmonization().createXml ("Harmony", 1));
        s << harmony->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        return s.toStdString();
    }

    // The piano roll with the pointer away, once every posted change has been delivered.
    juce::Image pianoRollShot (const juce::String& name)
    {
        window->leaveWindow();
        EXPECT_TRUE (drainPostedMessages());
        const auto shot = window->capture().getClippedImage (rollArea);
        writeScreenshot (shot, "harmonized-melody-" + name);
        return shot;
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += coloursNear (pixelAt (a, x, y), pixelAt (b, x, y), 8) ? 0 : 1;
        return n;
    }

    // Drags the first note's move handle right by half a beat through the window.
    void dragFirstNoteRight()
    {
        auto& first = note (0);
        const juce::Point<int> grip (10, first.getHeight() / 2);
        window->moveMouse (inContent (first, grip));
        window->moveMouse (inContent (first, grip));
        ASSERT_EQ (first.getHandleKind(), 131) << "the move handle, neighbours following";
        const auto start = inContent (first, grip);
        window->pressMouse (start);
        for (float dx : { 6.0f, 12.0f, 18.0f, halfABeat })
            window->dragMouse (start + juce::Point<float> (dx, 0.0f));
        window->releaseMouse (start + juce::Point<float> (halfABeat, 0.0f));
        ASSERT_TRUE (drainPostedMessages());
    }

    // The edit made, then undone and redone: the model and the piano roll come back each time.
    void expectUndoAndRedoGiveBackTheEdit (const std::string& before, const juce::Image& shotBefore, const juce::String& name)
    {
        auto& undo = rig.processor.getUndoManager();
        const auto after = modelState();
        const auto shotAfter = pianoRollShot (name + "-after");
        ASSERT_NE (after, before);
        EXPECT_GT (differingPixels (shotBefore, shotAfter), 500) << "the edit shows";

        // The harmony voices followed the melody's start, cutting their first notes.
        const double movedStart = melody->getRegionStart();
        EXPECT_NEAR (movedStart, firstNote + 0.25, 1e-3);
        for (int v = 1; v < 4; ++v)
        {
            auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (rig.arrangement().getSource (v));
            ASSERT_NE (voice, nullptr);
            EXPECT_NEAR (voice->getRegionStart(), movedStart, 1e-3) << "voice " << v;
        }

        ASSERT_TRUE (undo.canUndo());
        ASSERT_TRUE (undo.undo());
        const auto shotUndone = pianoRollShot (name + "-undone");
        EXPECT_EQ (modelState(), before) << "undo gives back the state before the edit";
        EXPECT_LT (differingPixels (shotBefore, shotUndone), 20) << "the piano roll as before the edit";
        EXPECT_FALSE (undo.canUndo()) << "one step";

        ASSERT_TRUE (undo.redo());
        const auto shotRedone = pianoRollShot (name + "-redone");
        EXPECT_EQ (modelState(), after) << "redo gives back the state after the edit";
        EXPECT_LT (differingPixels (shotAfter, shotRedone), 20) << "the piano roll as after the edit";
    }

    ImportedMelodyRig rig { &UI::createFor };
    UI* content = nullptr;
    std::unique_ptr<TestWindow> window;
    CtvrJPositionablePSOLASource* melody = nullptr;
    CtvrJPitchDisplay* display = nullptr;
    int melodyTrack = -1;
    juce::Rectangle<int> rollArea;
};
} // namespace

TEST_F (HarmonizedMelodyWindow, MovingTheFirstNoteUndoesAndRedoesWithTheHarmonyVoicesItCut)
{
    const auto before = modelState();
    const auto shotBefore = pianoRollShot ("note-before");

    dragFirstNoteRight();
    EXPECT_EQ (rig.processor.getUndoManager().getUndoDescription(), "edit pitch");
    expectUndoAndRedoGiveBackTheEdit (before, shotBefore, "note");
}

TEST_F (HarmonizedMelodyWindow, ALassoGroupHoldingTheFirstNoteMovesAndUndoesTheSame)
{
    // A rubber band over the first three notes, from empty canvas above the first one.
    auto& first = note (0);
    auto& third = note (2);
    const auto from = inContent (*display, { first.getX() - 12, third.getY() - 12 });
    const auto to = inContent (*display, { third.getRight() - 12, first.getBottom() - 2 });
    window->moveMouse (from);
    window->pressMouse (from);
    for (float f : { 0.25f, 0.5f, 0.75f, 1.0f })
        window->dragMouse (from + (to - from) * f);
    window->releaseMouse (to);
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (display->getSelection().getNumSelected(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (display->getSelection().isSelected (&note (i))) << i;

    const auto before = modelState();
    const auto shotBefore = pianoRollShot ("group-before");
    dragFirstNoteRight();
    EXPECT_EQ (rig.processor.getUndoManager().getUndoDescription(), "edit multiple pitches");
    expectUndoAndRedoGiveBackTheEdit (before, shotBefore, "group");
}
