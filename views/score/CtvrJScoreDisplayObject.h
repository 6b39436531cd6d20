// One note on the score: the piano roll's note object placed on its diatonic staff position,
// drawn as a bar with an accidental when the note lies outside its key, and without the
// piano roll's handle views, hover arming and double-click edits.
#pragma once

#include "views/pitch/CtvrJPitchDisplayObject.h"

class CtvrJScoreDisplay;

class CtvrJScoreDisplayObject : public CtvrJPitchDisplayObject
{
public:
    CtvrJScoreDisplayObject (CtvrJScoreDisplay* owner, int trackIndex, int noteIndex);
    ~CtvrJScoreDisplayObject() override;

    void updateFromModel (int trackIndex) override;
    void drawNote (juce::Graphics& g, bool transportInside) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;

    // The key (0-23) the note is spelled in: its voice's, or that of the harmony at the note.
    virtual int getKeyForNote();
    int getKey() const noexcept { return key; }
    // The accidental drawn before the note (0 when none).
    juce::juce_wchar getAccidental() const;

private:
    CtvrJScoreDisplay* getScoreDisplay() const;

    int key = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJScoreDisplayObject)
};
