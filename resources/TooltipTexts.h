// Hover texts of the editor window and the import overlay's explanatory paragraph.
#pragma once

#include <juce_core/juce_core.h>

// Each including source file holds its own copy (internal linkage), built from its literal
// alone, so the values are ready for any static initialiser in that file.
static const juce::String tipHarmonize ("Click to harmonize selected notes. If nothing is selected all notes will be harmonized.");
// tipImport and tipExport share the same toolbar group as the single-word texts that follow,
// tipUndo through tipHelp.
static const juce::String tipImport ("Import audio or MIDI file to current transport position.");
static const juce::String tipExport ("Export audio/MIDI or collect all your samples.");
static const juce::String tipUndo ("Undo");
static const juce::String tipRedo ("Redo");
static const juce::String tipEdit ("Edit");
static const juce::String tipSettings ("Preferences");
static const juce::String tipHelp ("Help");
// The texts from tipVibratoMode to tipHybridView describe mode toggles and view switches, one text
// per control.
static const juce::String tipVibratoMode ("Enable artificial vibrato editing.");
static const juce::String tipAdvancedEditMode ("Enable advanced edit mode. Double clicking a note automatically enters advanced edit mode.");
static const juce::String tipCutGlueMode ("Enable cut and glue mode.");
static const juce::String tipHostLink ("Link playback to host.");
static const juce::String tipMidiTriggerMode ("Enable Midi trigger mode for snapshots.");
static const juce::String tipArrangerView ("Switch to timeline arranger view.");
static const juce::String tipPianoRollView ("Switch to piano roll view.");
static const juce::String tipHybridView ("Switch to hybrid score view.");
// tipPlay and tipPlayDisabled describe the same button; the second explains, by its wording, that
// the button depends on tipHostLink's playback link being off.
static const juce::String tipPlay ("Play/Pause button for host-independent playback.");
static const juce::String tipPlayDisabled ("To enable this Play/Pause button, playback link must be disabled.");
// The only text here that asks the user to check a result rather than describing a control.
static const juce::String tipReviewImport ("Please review the key and scale of the imported audio and adjust them if they weren't detected correctly.");
// The tab texts carry explicit \n breaks: two lines for the mixer tab, three for the
// harmony-settings and snapshots tabs, and none for the voice-control and properties tabs.
static const juce::String tipMixerTab ("Adjust global\nvolume & panning for the individual voices");
static const juce::String tipVoiceControlTab ("Adjust global performance attributes for each voice.");
static const juce::String tipHarmonySettingsTab ("Customize the musical\nproperties of\na harmonized region.");
static const juce::String tipSnapshotsTab ("Use snapshots to save\na selection and\nrecall it at any time.");
static const juce::String tipPropertiesTab ("Correct the musical properties of the original imported voice.");
// tipSolo and tipMute speak of "this voice", so each voice's control shows the same text.
static const juce::String tipSolo ("Switch solo state for this voice.");
static const juce::String tipMute ("Switch mute state for this voice.");
// tipTune, tipDrift, tipTiming and tipShape are also per-voice texts; each names the one attribute
// its control changes.
static const juce::String tipTune ("Controls the amount of pitch correction to be applied for this voice.");
static const juce::String tipDrift ("How much vibrato should be retained for this voice.");
static const juce::String tipTiming ("Humanize this voice by applying a timing offset.");
static const juce::String tipShape ("Change the formant characteristics of this voice.");
// Root note, scale, mode and sub mode each have their own selector text, all worded the same way.
static const juce::String tipRootNote ("Select output root note here.");
static const juce::String tipScale ("Select output scale here.");
static const juce::String tipHarmonyMode ("Select harmonization mode here.");
static const juce::String tipHarmonySubMode ("Select harmonization sub mode here.");
static const juce::String tipMidiInput ("This shows the MIDI input activity.");
static const juce::String tipVoicingAccordeon ("Drag the accordion to set the voice ambitus, drag the orange box to set the voice arrangement.");
static const juce::String tipParallelIntervals ("Spin the wheels to select the interval of each voice.");
static const juce::String tipSnapToScale ("Force melody to selected scale.");
// The snapshot texts pair with the snapshots tab above: create, delete, and load either the main
// arrangement or a snapshot.
static const juce::String tipCreateSnapshot ("Click to create snapshot from the current selection.");
static const juce::String tipDeleteSnapshot ("Click to delete snapshot");
static const juce::String tipLoadMainArrangement ("Click to load main arrangement, drag to assign to midi note.");
// Unlike tipLoadMainArrangement, this text also offers renaming by double-click; both offer
// dragging onto a MIDI note.
static const juce::String tipLoadSnapshot ("Click to load snapshot, double-click to rename, drag to assign to midi note.");
