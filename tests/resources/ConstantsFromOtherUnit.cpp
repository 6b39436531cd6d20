// Another translation unit whose own static initialisers read the shared constants.
#include "ConstantsFromOtherUnit.h"
#include "resources/LookColours.h"
#include "resources/NoteHandleHelpTexts.h"
#include "resources/StateXmlKeys.h"

namespace
{
const juce::String builtTag = stateKeyState;
const juce::String builtHelp = helpSnapToNote + "D-5";
const juce::Colour builtColour = lookColourLight.darker (0.09f);
} // namespace

juce::String otherUnitStateTag() { return builtTag; }
juce::String otherUnitHelpText() { return builtHelp; }
juce::Colour otherUnitColour() { return builtColour; }
