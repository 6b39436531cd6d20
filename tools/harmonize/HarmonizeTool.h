// The pieces of the command-line harmonizer: options, melody text, one engine run and the
// JSON it prints.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <array>
#include <istream>
#include <string>

namespace harmonize
{

struct Settings
{
    int root = 0;
    int inputScale = 0;
    int outputScale = 0;
    int quantizeInput = 1;
    int quantizeOutput = 1;
    int mode = 0;
    int voicesAbove = 1;
    float spread = 0.6f;
    int variant = 0;
    std::array<int, 4> intervals { { 0, 2, 5, 2 } };
    std::array<int, 4> directions { { 1, 1, 1, -1 } };
    std::string input;  // file name; empty or "-" for standard input
};

// Parses the command line; false with a message on a bad option or value.
bool parseArguments (int argc, const char* const* argv, Settings& settings, std::string& error);

// Reads "pitch start end" lines (MIDI note, seconds); blank lines are skipped. False with a
// message naming the line on anything else.
bool readMelody (std::istream& in, HarmonyNoteList& melody, std::string& error);

// Runs the engine as the harmony controllers do (mode 7: root and scales set directly) and
// writes the JSON result. False with a message when the engine refuses.
bool run (const Settings& settings, const HarmonyNoteList& melody, std::string& json, std::string& error);

} // namespace harmonize
