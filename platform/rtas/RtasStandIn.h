// What our stand-in for the RTAS plug-in library lets a test see and steer: every library call
// in the order it was made, and the answers the library would give (the MIDI log-in result,
// the kind and name of the process type a new process gets, a refused add of the k-th stem or
// control). The real library has none of this; nothing but tests may use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RtasStandIn
{
public:
    struct Knobs
    {
        std::int32_t midiLogInResult = 0; // what the MIDI log-in returns; 0 is success
        bool processTypeIsEffectType = true;
        std::string processTypeName = "cantorel2";
        std::int32_t failAtStem = 0;    // the k-th stem add of a process raises the library's error; 0: none
        std::int32_t failAtControl = 0; // the same for the k-th control add
        // Called after a control was added, with its number.
        std::function<void (std::int32_t controlNumber)> afterControlAdded;
    };

    // Knobs for the processes built from now on (and the adds they make).
    static Knobs& knobs();
    // Default knobs and an empty call log; the instance counters of the classes stay.
    static void reset();

    static void record (const std::string& call);
    static std::vector<std::string> calls();
    static void clearCalls();
};
