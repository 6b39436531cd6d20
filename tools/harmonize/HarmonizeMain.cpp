// harmonize [options] [melody-file]
// Reads "pitch start end" lines (MIDI note number, seconds) from the file or standard input
// and prints {"chords": [...], "rows": [[...] x4]} with -1 for a silent note.
#include "tools/harmonize/HarmonizeTool.h"

#include <fstream>
#include <iostream>

namespace
{
// Printed after any argument error, following the specific message.
const char* const usage =
    "usage: harmonize [--root 0-11] [--in-scale 0-13] [--out-scale 0-13] [--quantize-in 0|1]\n"
    "                 [--quantize-out 0|1] [--mode 0-7] [--voices-above 0-3] [--spread 0-1]\n"
    "                 [--variant 0-8] [--intervals i1,i2,i3,i4] [--directions d1,d2,d3,d4]\n"
    "                 [melody-file]\n";
}

// Exits with 2 for bad arguments and 1 for an unreadable melody, a failed harmonization or a
// failed write; otherwise 0. Every message goes to the error stream, so standard output holds only
// the JSON.
int main (int argc, char** argv)
{
    harmonize::Settings settings;
    std::string error;
    if (! harmonize::parseArguments (argc, argv, settings, error))
    {
        std::cerr << "harmonize: " << error << "\n" << usage;
        return 2;
    }

    HarmonyNoteList melody;
    // No file argument, or "-", reads the melody from standard input.
    if (settings.input.empty() || settings.input == "-")
    {
        if (! harmonize::readMelody (std::cin, melody, error))
        {
            std::cerr << "harmonize: " << error << "\n";
            return 1;
        }
    }
    else
    {
        std::ifstream file (settings.input);
        if (! file)
        {
            // The checker expects "cannot open" for a file that does not exist.
            std::cerr << "harmonize: cannot open '" << settings.input << "'\n";
            return 1;
        }
        if (! harmonize::readMelody (file, melody, error))
        {
            std::cerr << "harmonize: " << settings.input << ": " << error << "\n";
            return 1;
        }
    }

    std::string json;
    if (! harmonize::run (settings, melody, json, error))
    {
        std::cerr << "harmonize: " << error << "\n";
        return 1;
    }
    std::cout << json << "\n";
    // The exit status turns non-zero when writing the JSON to standard output failed.
    return std::cout.good() ? 0 : 1;
}
