// Every shared key, colour and text, character for character.
#include "resources/BwavMetadataKeys.h"
#include "resources/LookColours.h"
#include "resources/NoteHandleHelpTexts.h"
#include "resources/StateXmlKeys.h"
#include "resources/TooltipTexts.h"
#include "ConstantsFromOtherUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One row per shared constant: its identifier as text for failure messages, its address, and the
// exact text it must hold. Holding the address rather than a copy means building kTexts reads no
// string during static initialisation, and each value is read only inside the test.
struct TextCase
{
    const char* name;
    const juce::String* constant;
    const char* expected;
};

// #n stringises the identifier so every failure names the constant, and &n takes its address; the
// #undef after the table keeps the macro out of the rest of the file.
#define CASE(n, text) TextCase { #n, &n, text }

// Grouped as 7 state keys, 41 tooltips, 24 note-handle help texts and 7 bwav keys, the sum the
// first test asserts. Escapes such as \n are part of the expected text, so a line break inside a
// tooltip must match too.
const std::vector<TextCase> kTexts = {
    CASE (stateKeyName, "name"),
    CASE (stateKeyPrefix, "prefix"),
    CASE (stateKeyValue, "value"),
    CASE (stateKeyState, "state"),
    CASE (stateKeyControllable, "c"),
    CASE (stateKeyParameter, "p"),
    CASE (stateKeyListEntry, "v"),
    CASE (tipHarmonize, "Click to harmonize selected notes. If nothing is selected all notes will be harmonized."),
    CASE (tipImport, "Import audio or MIDI file to current transport position."),
    CASE (tipExport, "Export audio/MIDI or collect all your samples."),
    CASE (tipUndo, "Undo"),
    CASE (tipRedo, "Redo"),
    CASE (tipEdit, "Edit"),
    CASE (tipSettings, "Preferences"),
    CASE (tipHelp, "Help"),
    CASE (tipVibratoMode, "Enable artificial vibrato editing."),
    CASE (tipAdvancedEditMode, "Enable advanced edit mode. Double clicking a note automatically enters advanced edit mode."),
    CASE (tipCutGlueMode, "Enable cut and glue mode."),
    CASE (tipHostLink, "Link playback to host."),
    CASE (tipMidiTriggerMode, "Enable Midi trigger mode for snapshots."),
    CASE (tipArrangerView, "Switch to timeline arranger view."),
    CASE (tipPianoRollView, "Switch to piano roll view."),
    CASE (tipHybridView, "Switch to hybrid score view."),
    CASE (tipPlay, "Play/Pause button for host-independent playback."),
    CASE (tipPlayDisabled, "To enable this Play/Pause button, playback link must be disabled."),
    CASE (tipReviewImport, "Please review the key and scale of the imported audio and adjust them if they weren't detected correctly."),
    CASE (tipMixerTab, "Adjust global\nvolume & panning for the individual voices"),
    CASE (tipVoiceControlTab, "Adjust global performance attributes for each voice."),
    CASE (tipHarmonySettingsTab, "Customize the musical\nproperties of\na harmonized region."),
    CASE (tipSnapshotsTab, "Use snapshots to save\na selection and\nrecall it at any time."),
    CASE (tipPropertiesTab, "Correct the musical properties of the original imported voice."),
    CASE (tipSolo, "Switch solo state for this voice."),
    CASE (tipMute, "Switch mute state for this voice."),
    CASE (tipTune, "Controls the amount of pitch correction to be applied for this voice."),
    CASE (tipDrift, "How much vibrato should be retained for this voice."),
    CASE (tipTiming, "Humanize this voice by applying a timing offset."),
    CASE (tipShape, "Change the formant characteristics of this voice."),
    CASE (tipRootNote, "Select output root note here."),
    CASE (tipScale, "Select output scale here."),
    CASE (tipHarmonyMode, "Select harmonization mode here."),
    CASE (tipHarmonySubMode, "Select harmonization sub mode here."),
    CASE (tipMidiInput, "This shows the MIDI input activity."),
    CASE (tipVoicingAccordeon, "Drag the accordion to set the voice ambitus, drag the orange box to set the voice arrangement."),
    CASE (tipParallelIntervals, "Spin the wheels to select the interval of each voice."),
    CASE (tipCreateSnapshot, "Click to create snapshot from the current selection."),
    CASE (tipDeleteSnapshot, "Click to delete snapshot"),
    CASE (tipLoadMainArrangement, "Click to load main arrangement, drag to assign to midi note."),
    CASE (tipLoadSnapshot, "Click to load snapshot, double-click to rename, drag to assign to midi note."),
    CASE (helpTremolo, "Drag up/down to change amount of tremolo"),
    CASE (helpVibratoFrequency, "Drag left/right to change frequency of vibrato"),
    CASE (helpVibratoEndAmplitude, "Drag up/down to change end amplitude of vibrato"),
    CASE (helpVibratoStartAmplitude, "Drag up/down to change start amplitude of vibrato"),
    CASE (helpTransitionInTime, "Drag left/right to change time of transition at the beginning of a note"),
    CASE (helpTransitionOutTime, "Drag left/right to change time of transition at the end of a note"),
    CASE (helpDrift, "Drag up/down to change amount of drift"),
    CASE (helpTransitionIn, "Drag up/down to change transition at the beginning of a note"),
    CASE (helpTransitionOut, "Drag up/down to change transition at the end of a note"),
    CASE (helpFadeInOutVolume, "Drag up/down to change fade in/out volume simultaneously"),
    CASE (helpFadeInVolume, "Drag up/down to change fade in volume"),
    CASE (helpFadeOutVolume, "Drag up/down to change fade out volume"),
    CASE (helpFadeInTime, "Drag left/right to change fade int time"),
    CASE (helpFadeOutTime, "Drag left/right to change fade out time"),
    CASE (helpVolume, "Drag up/down to change volume"),
    CASE (helpNoteBegin, "Drag left/right to change beginning of the note (hold ALT to detach note)"),
    CASE (helpNoteEnd, "Drag left/right to change end of the note (hold ALT to detach note)"),
    CASE (helpMoveNote, "Drag left/right to move note (hold ALT to detach note)"),
    CASE (helpNotePitch, "Drag up/down to change pitch of the note (hold ALT to fine tune)"),
    CASE (helpFormantShift, "Drag up/down to change shift formants"),
    CASE (helpCutNote, "Click to cut note (hold ALT and click two adjacent notes to join them)"),
    CASE (helpEnterAdvancedSuffix, ". Double click to enter advanced edit mode."),
    CASE (helpLeaveAdvanced, "Double click to leave advanced edit mode."),
    CASE (helpSnapToNote, "Snap all selected notes to "),
    CASE (bwavKeyDescription, "bwav description"),
    CASE (bwavKeyOriginator, "bwav originator"),
    CASE (bwavKeyOriginatorRef, "bwav originator ref"),
    CASE (bwavKeyOriginationDate, "bwav origination date"),
    CASE (bwavKeyOriginationTime, "bwav origination time"),
    CASE (bwavKeyTimeReference, "bwav time reference"),
    CASE (bwavKeyCodingHistory, "bwav coding history"),
};
#undef CASE
} // namespace

TEST (SharedConstants, EveryTextMatchesCharacterForCharacter)
{
    // 79 rows in all; adding or dropping a row without changing this sum stops the test before any
    // comparison runs.
    ASSERT_EQ (kTexts.size(), 7u + 41u + 24u + 7u);
    for (const auto& c : kTexts)
    {
        // toStdString yields UTF-8, so comparing it with the ASCII literal catches any changed,
        // added or dropped character.
        const auto utf8 = c.constant->toStdString();
        EXPECT_EQ (utf8, std::string (c.expected)) << c.name;
        // A second check in characters rather than bytes; for these ASCII texts both counts must
        // agree, e.g. 4 for "Undo".
        EXPECT_EQ (c.constant->length(), static_cast<int> (std::string (c.expected).size())) << c.name;
    }
}

// Pins the forms that are easiest to lose: line breaks at fixed positions, a leading and a
// trailing space meant for joining, and wordings kept exactly as written.
TEST (SharedConstants, OdditiesStayAsWritten)
{
    // The line break is built from character code 10 rather than an escape, so this check does not
    // share the table's spelling; "Adjust global" is 13 characters, putting the break at index 13.
    EXPECT_EQ (tipMixerTab, juce::String ("Adjust global") + juce::String::charToString (10) + "volume & panning for the individual voices");
    // Counting "Customize the musical": 9 + 1 + 3 + 1 + 7 = 21, so the first line break must sit
    // at index 21.
    EXPECT_EQ (tipHarmonySettingsTab.indexOfChar (10), 21);
    // retainCharacters keeps only the line breaks, so a length of 2 means the tooltip shows as
    // exactly three lines.
    EXPECT_EQ (tipSnapshotsTab.retainCharacters ("\n").length(), 2);
    // The suffix supplies its own ". " because it is appended directly to a help text that has no
    // final full stop, as the last check shows.
    EXPECT_TRUE (helpEnterAdvancedSuffix.startsWith (". "));
    // The trailing space separates this prefix from the note name appended to it, e.g. "D-5" in
    // the other unit's text.
    EXPECT_TRUE (helpSnapToNote.endsWith (" "));
    EXPECT_EQ (helpFadeInTime, "Drag left/right to change fade int time");
    EXPECT_EQ (tipSettings, "Preferences");
    // helpNoteEnd ends with ")", and the suffix adds ". " so the joined text reads as two
    // sentences.
    EXPECT_EQ (helpNoteEnd + helpEnterAdvancedSuffix,
               "Drag left/right to change end of the note (hold ALT to detach note). Double click to enter advanced edit mode.");
}

// A juce::Colour built from three bytes is fully opaque; the casts to juce::uint8 select that
// constructor for the integer literals.
TEST (SharedConstants, LookColoursAreOpaque)
{
    EXPECT_EQ (lookColourDark, juce::Colour (static_cast<juce::uint8> (80), static_cast<juce::uint8> (81), static_cast<juce::uint8> (90)));
    EXPECT_EQ (lookColourLight, juce::Colour (static_cast<juce::uint8> (202), static_cast<juce::uint8> (209), static_cast<juce::uint8> (215)));
    // Alpha is checked apart from the equality so that a change of alpha alone is reported on its
    // own line.
    EXPECT_EQ (lookColourDark.getAlpha(), 255);
    EXPECT_EQ (lookColourLight.getAlpha(), 255);
}

// Static initialisation order across translation units is unspecified, so this passes only if the
// shared constants already hold their values when another unit's initialisers read them.
TEST (SharedConstants, UsableFromAnotherUnitsStaticInitialiser)
{
    // The other file built these in its own static initialisers, before main().
    EXPECT_EQ (otherUnitStateTag(), stateKeyState);
    // helpSnapToNote ends in a space, so the built text is "Snap all selected notes to D-5".
    EXPECT_EQ (otherUnitHelpText(), helpSnapToNote + "D-5");
    // Recomputed here with the same factor; a match means the other unit darkened the same colour
    // this test sees.
    EXPECT_EQ (otherUnitColour(), lookColourLight.darker (0.09f));
}
