// The rules that put pitches on a grand staff: diatonic staff positions, which pitches carry a
// staff line, the keys (0-11 major, 12-23 minor on pitch classes 0-11) with their signatures,
// and the notation typeface and clef drawings the score draws with.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace scorenotation
{
// Characters of the notation typeface.
constexpr juce::juce_wchar sharpChar = 0x00EC;
constexpr juce::juce_wchar flatChar = 0x00ED;
constexpr juce::juce_wchar naturalChar = 0x00EE;

// One diatonic step in canvas rows.
constexpr float stepRows = 12.0f / 7.0f;

// Staff position of a (fractional) pitch in rows, in sharp or flat spelling.
float staffPosition (float pitch, bool flat);
// The y of a staff position on a canvas of 128 rows of the given height.
int yOfStaffPosition (float position, float rowHeight);
// Whether the integer pitch lies on a staff line with the staves moved by transposition; the
// line's staff position goes to linePosition.
bool isLinePitch (int pitch, bool flat, int transposition, float& linePosition);

// The pitch class of a key's relative major.
int relativeMajor (int key);
// The key's place on the circle of fifths (0-11): up to 6 sharps, from 7 on 12 - q flats.
int circleOfFifths (int key);
bool isFlatKey (int key);
bool isDiatonic (int pitchClass, int key);

// The notation typeface: our own accidental glyphs, drawn in resources/images.
juce::Typeface::Ptr createNotationTypeface();
// The clef drawings (treble or bass) at their own size, empty when missing.
std::unique_ptr<juce::Drawable> createClefDrawing (bool treble);
} // namespace scorenotation
