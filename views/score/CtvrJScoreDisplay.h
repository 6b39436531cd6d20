// The score canvas: the piano roll's canvas with the notes on a grand staff. It draws the staff
// lines, the ledger lines of the notes outside the staves and the key signatures of the
// harmonized regions, and makes score note objects instead of piano-roll ones. The staves
// move with the clef column's octave transposition; the notes stay where they are.
#pragma once

#include "views/pitch/CtvrJPitchDisplay.h"

#include <vector>

class CtvrJPositionablePSOLASource;

class CtvrJScoreDisplay : public CtvrJPitchDisplay
{
public:
    // Built and dropped within one paint.
    struct SignatureRegion
    {
        float startX, endX;
        int key;   // -1: the boundaries only
    };

    CtvrJScoreDisplay (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager);
    ~CtvrJScoreDisplay() override;

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    juce::Rectangle<int> getZoomToFitBounds (bool all) override;

    void setPitchCurveVisible (bool shouldBeVisible) override;
    bool updateTrackObjects (DisplayTrack& track, int trackIndex) override;
    void drawKeyRows (juce::Graphics&) override;
    void zoomToTrackPitchRange (int track) override;

    int getTransposition() const noexcept { return transposition; }
    void setTransposition (int semitones);
    void setRowHeightLimits (float minimum, float maximum);
    juce::Font getNotationFont (float height) const;

    // The regions whose signatures a paint draws, sorted by start (unfiltered); sets the
    // current key as a paint does.
    std::vector<SignatureRegion> collectSignatureRegions();
    // Where a signature's accidental i goes on the treble (or bass) staff: the glyph's box.
    juce::Rectangle<float> getAccidentalBox (const SignatureRegion& region, int index, bool treble) const;
    // The staff positions of the ledger lines of a note of that rounded pitch.
    std::vector<float> getLedgerLinePositions (int pitch) const;

protected:
    CtvrJPitchDisplayObject* makeNoteObject (CtvrJPositionablePSOLASource& voice, int trackIndex, int noteIndex) override;

private:
    void drawStaffLines (juce::Graphics&, juce::Rectangle<int> clip);
    void drawLedgerLines (juce::Graphics&, juce::Rectangle<int> clip);
    void drawKeySignature (juce::Graphics&, const SignatureRegion& region);
    int visibleLeft() const;
    float sampledScoreRange (double from, double to, float& lowest, float& highest) const;

    juce::Typeface::Ptr notationTypeface;
    int transposition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJScoreDisplay)
};
