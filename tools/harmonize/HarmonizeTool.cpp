/*
 * Turns a command line and a melody text into one harmonizer run and a JSON answer. parseArguments
 * fills Settings, readMelody fills a HarmonyNoteList, and run creates the engine, applies the
 * settings, hands it the melody and harmonizes. While harmonizing, standard output is pointed at
 * standard error. Afterwards run writes the chords and the voice rows as one JSON string. Every
 * step reports failure as false plus a message, never by throwing.
 */
#include "tools/harmonize/HarmonizeTool.h"

#include "dsp/harmony/CQuorvaneV2If.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace harmonize
{

namespace
{
// The chord-rule engine prints its diagnostic lines on standard output; while it runs they go
// to standard error, so that the tool's standard output holds only the JSON result.
class StdoutToStderr
{
public:
    // Flushes first so text buffered before the engine runs still reaches the real standard
    // output. If dup fails, nothing is redirected.
    StdoutToStderr()
    {
        std::fflush (stdout);
        saved = ::dup (STDOUT_FILENO);
        if (saved >= 0)
            ::dup2 (STDERR_FILENO, STDOUT_FILENO);
    }
    // Flushes again so the engine's buffered lines land on standard error before the saved
    // descriptor comes back.
    ~StdoutToStderr()
    {
        std::fflush (stdout);
        if (saved >= 0)
        {
            ::dup2 (saved, STDOUT_FILENO);
            ::close (saved);
        }
    }
    StdoutToStderr (const StdoutToStderr&) = delete;
    StdoutToStderr& operator= (const StdoutToStderr&) = delete;

private:
    // Stays -1 when dup failed, and the destructor then leaves standard output alone.
    int saved = -1;
};

// Accepts only a whole decimal string within [low, high]: "7" passes for 0-11, while "12", "3x"
// and " " fail.
bool parseInt (const std::string& text, int low, int high, int& out)
{
    // Needed because strtol on "" returns 0 with end at the terminator, which would otherwise
    // pass.
    if (text.empty())
        return false;
    // Cleared so an ERANGE left by an earlier call is not mistaken for one from this call.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol (text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int> (v);
    return true;
}

bool parseFloat (const std::string& text, float low, float high, float& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof (text.c_str(), &end);
    // Also rejects infinities and NaN, which strtof accepts as text.
    if (errno != 0 || *end != '\0' || ! std::isfinite (v) || v < low || v > high)
        return false;
    out = v;
    return true;
}

// "a,b,c,d" into four integers within [low, high].
bool parseFour (const std::string& text, int low, int high, std::array<int, 4>& out)
{
    // Parsed into a local so out keeps its old values when any part fails.
    std::array<int, 4> v {};
    size_t start = 0;
    for (size_t k = 0; k < 4; ++k)
    {
        const size_t comma = text.find (',', start);
        // The first three parts must end in a comma and the fourth must not: "1,2,3" fails at k=2
        // and "1,2,3,4,5" fails at k=3.
        if ((k < 3) != (comma != std::string::npos))
            return false;
        // The fourth part runs to the end of the text.
        const std::string part = text.substr (start, k < 3 ? comma - start : std::string::npos);
        if (! parseInt (part, low, high, v[k]))
            return false;
        start = comma + 1;
    }
    out = v;
    return true;
}

std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (unsigned char ch : text)
    {
        if (ch == '"' || ch == '\\')
        {
            out += '\\';
            out += static_cast<char> (ch);
        }
        else if (ch < 0x20)
        {
            char buf[8];
            std::snprintf (buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        }
        else
            out += static_cast<char> (ch);
    }
    return out + "\"";
}

struct EngineDeleter
{
    void operator() (CQuorvaneV2If* e) const { CQuorvaneV2If::destroy (e); }
};
} // namespace

// Any word not starting with "--", or exactly "--", is the melody file, and only one is allowed.
// Earlier options stay applied when a later one fails.
bool parseArguments (int argc, const char* const* argv, Settings& s, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg.rfind ("--", 0) != 0 || arg == "--")
        {
            if (! s.input.empty())
            {
                error = "more than one melody file given: '" + arg + "'";
                return false;
            }
            s.input = arg;
            continue;
        }
        std::string value;
        const size_t eq = arg.find ('=');
        // Both "--root=5" and "--root 5" are accepted. The second form consumes the next argument.
        if (eq != std::string::npos)
        {
            value = arg.substr (eq + 1);
            arg = arg.substr (0, eq);
        }
        else if (i + 1 < argc)
            value = argv[++i];
        else
        {
            error = "option " + arg + " needs a value";
            return false;
        }

        bool ok;
        if (arg == "--root") ok = parseInt (value, 0, 11, s.root);
        else if (arg == "--in-scale") ok = parseInt (value, 0, 13, s.inputScale);
        else if (arg == "--out-scale") ok = parseInt (value, 0, 13, s.outputScale);
        else if (arg == "--quantize-in") ok = parseInt (value, 0, 1, s.quantizeInput);
        else if (arg == "--quantize-out") ok = parseInt (value, 0, 1, s.quantizeOutput);
        else if (arg == "--mode") ok = parseInt (value, 0, 7, s.mode);
        else if (arg == "--voices-above") ok = parseInt (value, 0, 3, s.voicesAbove);
        else if (arg == "--spread") ok = parseFloat (value, 0.0f, 1.0f, s.spread);
        else if (arg == "--variant") ok = parseInt (value, 0, 8, s.variant);
        else if (arg == "--intervals") ok = parseFour (value, -1, 14, s.intervals);
        else if (arg == "--directions") ok = parseFour (value, -1, 1, s.directions);
        else
        {
            error = "unknown option " + arg;
            return false;
        }
        if (! ok)
        {
            error = "bad value '" + value + "' for " + arg;
            return false;
        }
    }
    return true;
}

// Clears the list first, so a failed read leaves only the notes before the bad line.
bool readMelody (std::istream& in, HarmonyNoteList& melody, std::string& error)
{
    melody.notes.clear();
    std::string line;
    for (int number = 1; std::getline (in, line); ++number)
    {
        // A line of spaces, tabs or a lone CR (CRLF files) is skipped, but it still counts in line
        // numbers.
        if (line.find_first_not_of (" \t\r") == std::string::npos)
            continue;
        std::istringstream fields (line);
        int pitch = 0;
        double start = 0.0, end = 0.0;
        std::string rest;
        // A fourth field is an error, so "60 0.5 1.0 x" is rejected.
        if (! (fields >> pitch >> start >> end) || (fields >> rest))
        {
            error = "line " + std::to_string (number) + ": expected \"pitch start end\", got '" + line + "'";
            return false;
        }
        // start == end is allowed, which gives a note of zero length.
        if (pitch < 0 || pitch > 127 || ! std::isfinite (start) || ! std::isfinite (end) || start < 0.0 || end < start)
        {
            error = "line " + std::to_string (number) + ": pitch must be 0-127 and 0 <= start <= end";
            return false;
        }
        HarmonyNote note;
        note.pitch = pitch;
        note.onset = static_cast<float> (start);
        note.end = static_cast<float> (end);
        melody.notes.push_back (note);
    }
    // Only a stream error fails. Reaching the end of the input is the normal way out.
    if (in.bad())
    {
        error = "could not read the melody";
        return false;
    }
    return true;
}

bool run (const Settings& s, const HarmonyNoteList& melody, std::string& json, std::string& error)
{
    CQuorvaneV2If* raw = nullptr;
    // Any failure to create the engine is reported as out of memory.
    if (CQuorvaneV2If::create (raw) != kResultOk)
    {
        error = "out of memory";
        return false;
    }
    // From here on the engine is destroyed on every return path.
    std::unique_ptr<CQuorvaneV2If, EngineDeleter> engine (raw);

    if (s.mode == kModeChordRules)
    {
        // The controllers never select this mode; set the key directly.
        engine->setHarmonizationMode (s.mode);
        engine->setRootNote (s.root);
        engine->setInputScale (s.inputScale);
        engine->setOutputScale (s.outputScale);
        engine->setQuantizeInput (s.quantizeInput);
        engine->setQuantizeOutput (s.quantizeOutput);
    }
    else
    {
        // The order in which the harmony settings reach the engine.
        ModeParameters p;
        // spread is passed as the range parameter, and each of the four voices pairs intervals[k]
        // with directions[k].
        p.voicesAbove = s.voicesAbove;
        p.range = s.spread;
        for (size_t k = 0; k < 4; ++k)
            p.parallelVoices[k] = ParallelVoice { s.intervals[k], s.directions[k] };
        p.subMode = s.variant;
        engine->setInputScale (s.inputScale);
        engine->setOutputScale (s.outputScale);
        engine->setRootNote (s.root);
        engine->setQuantizeInput (s.quantizeInput);
        engine->setQuantizeOutput (s.quantizeOutput);
        engine->setHarmonizationMode (s.mode);
        engine->setModeParameters (p);
    }

    if (engine->setMelody (melody, 1) != kResultOk)
    {
        error = "out of memory";
        return false;
    }
    // No chords of our own: the engine derives them from the melody.
    ChordList* chords = nullptr;
    engine->getChords (&chords);
    if (! chords->empty())
        (*chords)[0].Root = -1;
    int rc = kResultOk;
    {
        // Scoped to harmonize alone, so the JSON is built after standard output has been restored.
        const StdoutToStderr diagnosticsAside;
        rc = engine->harmonize();
    }
    if (rc != kResultOk)
    {
        error = "the engine refused to harmonize (code " + std::to_string (rc) + ")";
        return false;
    }

    const VoiceRows* rows = nullptr;
    engine->getVoices (&rows);
    std::ostringstream out;
    // The shape is
    // {"chords":[{"root":0,"triad":0,"fourVoiced":16,"inversion":0,"name":"..."}],"rows":[[60,64],[67]]},
    // with one row of pitches per voice row.
    out << "{\"chords\":[";
    for (size_t i = 0; i < chords->size(); ++i)
    {
        const ChordDescriptor& c = (*chords)[i];
        // The comma goes before every element except the first.
        out << (i ? "," : "") << "{\"root\":" << c.Root << ",\"triad\":" << c.TriadType
            << ",\"fourVoiced\":" << c.FourVoicedType << ",\"inversion\":" << c.Inversion
            << ",\"name\":" << quoted (c.ChordString) << "}";
    }
    out << "],\"rows\":[";
    for (size_t r = 0; r < rows->size(); ++r)
    {
        out << (r ? "," : "") << "[";
        const HarmonyNoteList& row = (*rows)[r];
        for (size_t j = 0; j < row.notes.size(); ++j)
            out << (j ? "," : "") << row.notes[j].pitch;
        out << "]";
    }
    out << "]}";
    // json is only written on success.
    json = out.str();
    return true;
}

} // namespace harmonize
