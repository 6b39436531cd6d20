// Until the chord-rule pipeline exists, harmonizing in its mode reports a wrong state and
// leaves the voice rows as prepareVoices made them.
#include "dsp/harmony/QuorvaneV2.h"

#include <gtest/gtest.h>

TEST (ChordEngineWithoutSearch, UnbuiltModesLeaveRowsAlone)
{
    for (int mode : { kModeChordRules })
    {
        QuorvaneV2::CQuorvaneV2 e;
        HarmonyNoteList list;
        for (int p : { 60, 64, 67 })
            list.notes.push_back (HarmonyNote { p, 0.0f, 1.0f, 0.5f, 0, 0 });
        e.setMelody (list, 0);
        e.setHarmonizationMode (mode);
        ModeParameters parameters;
        parameters.voicesAbove = 1;
        parameters.range = 0.5f;
        e.setModeParameters (parameters);
        EXPECT_EQ (e.harmonize(), 5000002) << mode;
        const VoiceRows* rows = nullptr;
        e.getVoices (&rows);
        for (const HarmonyNoteList& row : *rows)
            for (const HarmonyNote& n : row.notes)
                EXPECT_EQ (n.pitch, -1) << mode;
        EXPECT_EQ (e.voiceNoteWithChord (ChordDescriptor {}, 3), 5000003);
        EXPECT_EQ (e.voiceNoteWithChord (ChordDescriptor {}, -1), 5000003);
    }
}
