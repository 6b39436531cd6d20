/*
 * Keeps editor and processor modes coupled. Turning vibrato editing on forces advanced editing and
 * remembers its previous setting, which is restored when vibrato goes off. Host link and MIDI
 * trigger exclude each other, and switching MIDI trigger off restores the last host-link choice.
 */
#include "editor/CtvrJCantorelModeToggles.h"

#include "engine/CtvrJCantorelAudioProcessor.h"
#include "views/pitch/CtvrJPitchView.h"

void CtvrJCantorelModeToggles::toggleVibratoEdit (CtvrJPitchView& pianoRoll)
{
    const bool vibratoOn = ! pianoRoll.isVibratoEditMode();
    pianoRoll.setVibratoEditMode (vibratoOn);
    if (vibratoOn)
    {
        rememberedAdvancedEdit = pianoRoll.isAdvancedEditMode() ? 1 : 0;
        pianoRoll.setAdvancedEditMode (true);
    }
    else
    {
        pianoRoll.setAdvancedEditMode (rememberedAdvancedEdit != 0);
    }
}

void CtvrJCantorelModeToggles::toggleHostLink (CtvrJCantorelAudioProcessor& processor)
{
    const int link = processor.getFollowHost() != 0 ? 0 : 1;
    processor.setFollowHost (link);
    rememberedHostLink = link;
    if (link != 0)
        processor.setMidiTriggerMode (0);
}

void CtvrJCantorelModeToggles::toggleMidiTrigger (CtvrJCantorelAudioProcessor& processor)
{
    const int trigger = processor.getMidiTriggerMode() != 0 ? 0 : 1;
    processor.setMidiTriggerMode (trigger);
    processor.setFollowHost (trigger != 0 ? 0 : rememberedHostLink);
}
