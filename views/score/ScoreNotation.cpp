/*
 * Maps pitches to diatonic staff positions, finds which pitches carry a staff line, and classifies
 * keys by their relative major and place on the circle of fifths. It also builds the notation
 * typeface and the clef drawings from SVG resources embedded in CantorelImageData.
 */
#include "views/score/ScoreNotation.h"

#include <CantorelImageData.h>

namespace scorenotation
{
namespace
{
// Diatonic step of each pitch class. Sharp spelling shares a step with the note below, flat
// spelling with the note above.
const int sharpSteps[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
const int flatSteps[12] = { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };

// Floors for negatives, so -1 gives -1 and -13 gives -2. mod12 keeps results in 0-11, so -3 gives
// 9.
int floorDiv12 (int n) { return n >= 0 ? n / 12 : -((11 - n) / 12); }
int mod12 (int n) { return ((n % 12) + 12) % 12; }

std::unique_ptr<juce::XmlElement> parseEmbedded (const char* fileName)
{
    // Returns null when no resource matches the name or the XML fails to parse.
    for (int i = 0; i < CantorelImageData::namedResourceListSize; ++i)
        if (juce::String (fileName) == CantorelImageData::originalFilenames[i])
        {
            int size = 0;
            const char* data = CantorelImageData::getNamedResource (CantorelImageData::namedResourceList[i], size);
            return juce::parseXML (juce::String::fromUTF8 (data, size));
        }
    return nullptr;
}
} // namespace

float staffPosition (float pitch, bool flat)
{
    const int n = juce::roundToInt (pitch);
    const int o = floorDiv12 (n);
    const int c = n - 12 * o;
    const float f = pitch - (float) n;
    // An octave adds 12 rows, which equals seven steps. The fraction left after rounding moves the
    // position within a step: 60.4 gives about 60.69.
    return (float) (12 * o) + ((float) (flat ? flatSteps : sharpSteps)[c] + f) * stepRows;
}

int yOfStaffPosition (float position, float rowHeight)
{
    return juce::roundToInt ((128.0f - position + 1.0f) * rowHeight);
}

bool isLinePitch (int pitch, bool flat, int transposition, float& linePosition)
{
    const int o = floorDiv12 (pitch);
    const int c = pitch - 12 * o;
    // Even parity marks a line. At transposition 0, pitch 64 gives 5 + 0 + 2 - 5 = 2, a line,
    // while 65 gives 3, no line. Each octave of transposition flips which steps are lines.
    const int parity = o + floorDiv12 (transposition) + (flat ? flatSteps : sharpSteps)[c] - 5;
    if (parity % 2 != 0)
        return false;
    linePosition = staffPosition ((float) pitch, flat) + stepRows;
    return true;
}

int relativeMajor (int key)
{
    // Minor keys drop 9 semitones, so 21 gives 0.
    return key < 12 ? mod12 (key) : mod12 (key - 9);
}

int circleOfFifths (int key)
{
    // Pitch class 5 gives 35 mod 12 = 11, a flat key.
    return mod12 (7 * relativeMajor (key));
}

bool isFlatKey (int key)
{
    return circleOfFifths (key) >= 7;
}

bool isDiatonic (int pitchClass, int key)
{
    switch (mod12 (pitchClass - relativeMajor (key)))
    {
        case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
        default: return false;
    }
}

juce::Typeface::Ptr createNotationTypeface()
{
    auto* face = new juce::CustomTypeface();
    juce::Typeface::Ptr result (face);
    // Glyph units are 1/100 of the font height with the baseline at 80.
    face->setCharacteristics ("Cantorel Notation", 0.8f, false, false, ' ');
    if (auto svg = parseEmbedded ("notation-glyphs.svg"))
        for (auto* glyph : svg->getChildWithTagNameIterator ("path"))
        {
            auto path = juce::Drawable::parseSVGPath (glyph->getStringAttribute ("d"));
            // Shifting by -80 and then scaling by 0.01 puts the baseline at 0 and makes the font
            // height 1. A missing file leaves the typeface without glyphs.
            path.applyTransform (juce::AffineTransform::translation (0.0f, -80.0f).scaled (0.01f));
            face->addGlyph ((juce::juce_wchar) glyph->getIntAttribute ("data-char"), path,
                            (float) glyph->getDoubleAttribute ("data-advance") * 0.01f);
        }
    return result;
}

std::unique_ptr<juce::Drawable> createClefDrawing (bool treble)
{
    auto svg = parseEmbedded (treble ? "clef-treble.svg" : "clef-bass.svg");
    return svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
}
} // namespace scorenotation
