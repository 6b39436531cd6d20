// The host's calls to one instance, put in order before JUCE's format wrapper sees them. The
// wrapper's suspend frees what the block in hand uses (its channel tables, its outgoing MIDI
// list) and its resume clears the MIDI input the audio thread fills, and a suspended wrapper
// sends the host's MIDI input back as output. So: a suspend or resume waits, on the host's
// thread, for the block in hand and for the message thread, as a restore does; blocks and
// events meanwhile are silent and touch nothing; and while the instance is suspended, its
// blocks are silent and the host's MIDI goes nowhere. The audio thread never waits.
#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

class CtvrJOrderedEffect
{
public:
    // Puts the ordering entry points in front of the wrapper's on the effect the wrapper made
    // (null stays null); the effect keeps its address, which the host and the wrapper share.
    static AEffect* wrap (AEffect* effect);
};
