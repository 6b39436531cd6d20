// Help texts of the piano roll's note handles and keyboard, shown in the info area.
// helpEnterAdvancedSuffix is appended to four note texts; helpSnapToNote gets a note name appended.
#pragma once

#include <juce_core/juce_core.h>

// Each including source file holds its own copy (internal linkage), built from its literal
// alone, so the values are ready for any static initialiser in that file.
static const juce::String helpTremolo ("Drag up/down to change amount of tremolo");
static const juce::String helpVibratoFrequency ("Drag left/right to change frequency of vibrato");
static const juce::String helpVibratoEndAmplitude ("Drag up/down to change end amplitude of vibrato");
static const juce::String helpVibratoStartAmplitude ("Drag up/down to change start amplitude of vibrato");
static const juce::String helpTransitionInTime ("Drag left/right to change time of transition at the beginning of a note");
static const juce::String helpTransitionOutTime ("Drag left/right to change time of transition at the end of a note");
static const juce::String helpDrift ("Drag up/down to change amount of drift");
static const juce::String helpTransitionIn ("Drag up/down to change transition at the beginning of a note");
static const juce::String helpTransitionOut ("Drag up/down to change transition at the end of a note");
static const juce::String helpFadeInOutVolume ("Drag up/down to change fade in/out volume simultaneously");
static const juce::String helpFadeInVolume ("Drag up/down to change fade in volume");
static const juce::String helpFadeOutVolume ("Drag up/down to change fade out volume");
static const juce::String helpFadeInTime ("Drag left/right to change fade int time");
static const juce::String helpFadeOutTime ("Drag left/right to change fade out time");
static const juce::String helpVolume ("Drag up/down to change volume");
static const juce::String helpNoteBegin ("Drag left/right to change beginning of the note (hold ALT to detach note)");
static const juce::String helpNoteEnd ("Drag left/right to change end of the note (hold ALT to detach note)");
static const juce::String helpMoveNote ("Drag left/right to move note (hold ALT to detach note)");
static const juce::String helpNotePitch ("Drag up/down to change pitch of the note (hold ALT to fine tune)");
static const juce::String helpFormantShift ("Drag up/down to change shift formants");
static const juce::String helpCutNote ("Click to cut note (hold ALT and click two adjacent notes to join them)");
static const juce::String helpEnterAdvancedSuffix (". Double click to enter advanced edit mode.");
static const juce::String helpLeaveAdvanced ("Double click to leave advanced edit mode.");
static const juce::String helpSnapToNote ("Snap all selected notes to ");
