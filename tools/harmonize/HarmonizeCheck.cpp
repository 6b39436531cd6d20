// The command-line harmonizer must print exactly what the engine computes for the same
// melody and settings, and refuse bad input with a message and a non-zero exit.
#include "dsp/harmony/CQuorvaneV2If.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Path of the harmonize executable, taken from argv[1]. The first test asserts that it is set.
std::string toolPath;

// status stays -1 when the pipe could not be opened or the command did not exit normally.
struct Result
{
    int status = -1;
    std::string output;
};

// Runs a shell command line and collects its standard output.
Result runCommand (const std::string& command)
{
    Result r;
    FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buf[4096];
    size_t got;
    // Reads in 4096-byte chunks until end of file, so output of any length is collected.
    while ((got = fread (buf, 1, sizeof buf, pipe)) > 0)
        r.output.append (buf, got);
    const int status = pclose (pipe);
    // pclose returns a wait status. Only a normal exit gives a code; a death by signal reads as
    // -1.
    r.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return r;
}

// A uniquely named file in /tmp holding the given text, removed again when the object goes out of
// scope.
struct TempFile
{
    explicit TempFile (const std::string& text)
    {
        // The template must be a writable array, because mkstemp overwrites the X's with the
        // unique name. The text is written only when mkstemp returned a descriptor.
        char name[] = "/tmp/harmonize_check_XXXXXX";
        const int fd = mkstemp (name);
        path = name;
        if (fd >= 0)
        {
            const ssize_t written = write (fd, text.data(), text.size());
            (void) written;
            close (fd);
        }
    }
    ~TempFile() { std::remove (path.c_str()); }
    std::string path;
};

// Four bars of 4/4 at 120 bpm in C major: quarters, eighths and a closing half note.
const std::vector<std::vector<double>> fourBars = {
    { 64, 0.0, 0.5 },  { 62, 0.5, 1.0 },  { 60, 1.0, 1.5 },  { 62, 1.5, 2.0 },
    { 64, 2.0, 2.5 },  { 64, 2.5, 3.0 },  { 64, 3.0, 4.0 },
    { 62, 4.0, 4.5 },  { 62, 4.5, 5.0 },  { 62, 5.0, 6.0 },
    { 64, 6.0, 6.5 },  { 67, 6.5, 7.0 },  { 67, 7.0, 8.0 },
    { 64, 8.0, 8.5 },  { 62, 8.5, 9.0 },  { 60, 9.0, 9.25 }, { 62, 9.25, 9.5 },
    { 64, 9.5, 10.0 }, { 64, 10.0, 10.5 }, { 64, 10.5, 11.0 }, { 64, 11.0, 11.5 },
    { 62, 11.5, 12.0 }, { 62, 12.0, 12.5 }, { 64, 12.5, 13.0 }, { 62, 13.0, 13.5 },
    { 60, 13.5, 15.5 },
};

// Writes one "pitch start end" line per note, with the pitch as an integer and the times in stream
// formatting, for example "64 0 0.5".
std::string melodyText()
{
    std::ostringstream out;
    for (const auto& n : fourBars)
        out << static_cast<int> (n[0]) << " " << n[1] << " " << n[2] << "\n";
    return out.str();
}

// args is what the tool receives. The remaining fields give the same settings to the engine
// directly, so the two must agree. Settings that a row's args leave out carry the values 1 voice
// above, spread 0.6 and variant 0.
struct Config
{
    const char* args;
    int mode, root, inScale, outScale, voicesAbove;
    float spread;
    int variant;
};

// Lets unique_ptr release the engine through destroy on every return path, including a failed
// assertion.
struct EngineDeleter
{
    void operator() (CQuorvaneV2If* e) const { CQuorvaneV2If::destroy (e); }
};

// The engine's own result, written out field by field; harmonizeCode receives its result.
std::string engineResult (const Config& c, int& harmonizeCode)
{
    CQuorvaneV2If* raw = nullptr;
    CQuorvaneV2If::create (raw);
    std::unique_ptr<CQuorvaneV2If, EngineDeleter> e (raw);
    ModeParameters p;
    p.voicesAbove = c.voicesAbove;
    p.range = c.spread;
    p.subMode = c.variant;
    p.parallelVoices = { { { 0, 1 }, { 2, 1 }, { 5, 1 }, { 2, -1 } } };
    if (c.mode != kModeChordRules)
    {
        e->setInputScale (c.inScale);
        e->setOutputScale (c.outScale);
        e->setRootNote (c.root);
        e->setHarmonizationMode (c.mode);
        e->setModeParameters (p);
    }
    else
    {
        e->setHarmonizationMode (c.mode);
        e->setRootNote (c.root);
        e->setInputScale (c.inScale);
        e->setOutputScale (c.outScale);
    }
    HarmonyNoteList melody;
    for (const auto& n : fourBars)
        melody.notes.push_back (HarmonyNote { static_cast<int> (n[0]), static_cast<float> (n[1]),
                                              static_cast<float> (n[2]), 0.0f, 0, 0 });
    e->setMelody (melody, 1);
    harmonizeCode = e->harmonize();

    ChordList* chords = nullptr;
    e->getChords (&chords);
    const VoiceRows* rows = nullptr;
    e->getVoices (&rows);
    std::string s = "{\"chords\":[";
    for (size_t i = 0; i < chords->size(); ++i)
    {
        const ChordDescriptor& d = (*chords)[i];
        s += (i ? ",{" : "{") + std::string ("\"root\":") + std::to_string (d.Root)
             + ",\"triad\":" + std::to_string (d.TriadType) + ",\"fourVoiced\":" + std::to_string (d.FourVoicedType)
             + ",\"inversion\":" + std::to_string (d.Inversion) + ",\"name\":\"" + d.ChordString + "\"}";
    }
    s += "],\"rows\":[";
    // Exactly four rows are written, matching the four lists the tool prints.
    for (size_t r = 0; r < 4; ++r)
    {
        s += r ? ",[" : "[";
        for (size_t j = 0; j < (*rows)[r].notes.size(); ++j)
            s += (j ? "," : "") + std::to_string ((*rows)[r].notes[j].pitch);
        s += "]";
    }
    return s + "]}\n";
}

// For each configuration the engine's own result is computed first. When the engine harmonizes,
// the tool must exit 0 and print exactly that result; when it refuses, the tool must fail and
// print nothing.
TEST (HarmonizeTool, PrintsTheEnginesChordsAndRows)
{
    ASSERT_FALSE (toolPath.empty());
    const TempFile melody (melodyText());
    const Config configs[] = {
        { "--mode 0", 0, 0, 0, 0, 1, 0.6f, 0 },
        { "--mode 0 --voices-above 0 --spread 0.3", 0, 0, 0, 0, 0, 0.3f, 0 },
        { "--mode 1 --voices-above 2 --spread=1", 1, 0, 0, 0, 2, 1.0f, 0 },
        { "--mode 2 --root 7 --in-scale 0 --out-scale 5", 2, 7, 0, 5, 1, 0.6f, 0 },
        { "--mode 3", 3, 0, 0, 0, 1, 0.6f, 0 },
        { "--mode 4 --variant 5", 4, 0, 0, 0, 1, 0.6f, 5 },
        { "--mode 7 --root 2 --out-scale 0", 7, 2, 0, 0, 1, 0.6f, 0 },
    };
    for (const Config& c : configs)
    {
        int code = 0;
        const std::string expected = engineResult (c, code);
        if (c.mode == 7)
        {
            // The chord-rule mode is required to succeed, so that its comparison is actually made.
            EXPECT_EQ (code, 0) << "the chord-rule mode must harmonize";
        }
        // Single quotes keep paths containing spaces as one shell word.
        const Result r = runCommand ("'" + toolPath + "' " + c.args + " '" + melody.path + "'");
        if (code == 0)
        {
            EXPECT_EQ (r.status, 0) << c.args;
            EXPECT_EQ (r.output, expected) << c.args;
        }
        else
        {
            // A mode whose engine refuses: the tool says so and fails.
            EXPECT_NE (r.status, 0) << c.args;
            EXPECT_TRUE (r.output.empty()) << c.args;
        }
    }

    // Standard input serves as well.
    int code = 0;
    // No file argument, so the tool reads the melody from the redirected standard input.
    const Result fromStdin = runCommand ("'" + toolPath + "' --mode 1 < '" + melody.path + "'");
    EXPECT_EQ (fromStdin.output, engineResult ({ "", 1, 0, 0, 0, 1, 0.6f, 0 }, code));
}

// The "rows" of the tool's JSON: four lists of pitches.
std::vector<std::vector<int>> rowsOf (const std::string& json)
{
    // Returns the four lists found after "rows":[, or an empty result when the key is missing or a
    // list is unclosed.
    std::vector<std::vector<int>> rows;
    size_t at = json.find ("\"rows\":[");
    if (at == std::string::npos)
        return rows;
    // Eight is the length of "rows":[ with its quotes, so at now points at the first inner '['.
    at += 8;
    // Parsing stops at the first character that does not open another list, which is normally the
    // outer ']'.
    while (at < json.size() && json[at] == '[')
    {
        const size_t close = json.find (']', at);
        if (close == std::string::npos)
            return {};
        std::vector<int> row;
        std::istringstream values (json.substr (at + 1, close - at - 1));
        std::string value;
        // An empty list "[]" yields no values. Negative entries such as -1 parse through stoi.
        while (std::getline (values, value, ','))
            row.push_back (std::stoi (value));
        rows.push_back (row);
        at = close + 1;
        if (at < json.size() && json[at] == ',')
            ++at;
    }
    return rows;
}

// The melody is 0, 127 and 126. For each mode, harmony voices must end up inside 0 to 127, moved
// only by whole octaves, and voices already in range must not move. For example, mode 0's 132 must
// become 120 or another octave of it, since (120 - 132) % 12 is 0.
TEST (HarmonizeTool, VoicesNearTheEndsOfTheMidiRangeStayInIt)
{
    // Melody notes at the very ends of the MIDI range. The rows the styles used to write,
    // with harmony voices below 0 and above 127 (a negative one even reads as -1, silent):
    struct Case { int mode; std::vector<std::vector<int>> before; };
    const Case cases[] = {
        { 0, { { 4, 132, 132 }, { -12, 115, 117 }, { -5, 124, 120 }, { 0, 127, 125 } } },
        { 1, { { -1, -1, -1 }, { -8, 120, 120 }, { 7, 136, 137 }, { 0, 127, 125 } } },
        { 2, { { -1, -1, -1 }, { 7, 127, 129 }, { -1, -1, -1 }, { 0, 127, 125 } } },
        { 3, { { -3, 124, 122 }, { 4, 131, 129 }, { 9, 136, 134 }, { 0, 127, 125 } } },
        { 4, { { -8, 117, 116 }, { -3, 124, 122 }, { -5, 120, 119 }, { 0, 127, 125 } } },
        { 5, { { -1, -1, -1 }, { 5, 132, 131 }, { -3, 124, 122 }, { 0, 127, 125 } } },
        { 6, { { -1, -1, -1 }, { 5, 132, 131 }, { -1, -1, -1 }, { 0, 127, 125 } } },
        { 7, { { -24, 103, 102 }, { -20, 108, 105 }, { -17, 112, 108 }, { 0, 127, 126 } } },
    };
    const TempFile melody ("0 0 1\n127 1 2\n126 2 3\n");
    for (const Case& c : cases)
    {
        const std::string mode = "--mode " + std::to_string (c.mode);
        // The error stream is discarded so that only the JSON is parsed.
        const Result r = runCommand ("'" + toolPath + "' " + mode + " '" + melody.path + "' 2>/dev/null");
        ASSERT_EQ (r.status, 0) << mode;
        const auto rows = rowsOf (r.output);
        ASSERT_EQ (rows.size(), 4u) << mode << ": " << r.output;
        // The melody row is never moved: its 0 and 127 stay.
        EXPECT_EQ (rows[3], c.before[3]) << mode;
        for (size_t row = 0; row < 3; ++row)
        {
            ASSERT_EQ (rows[row].size(), 3u) << mode;
            for (size_t i = 0; i < 3; ++i)
            {
                const int was = c.before[row][i], now = rows[row][i];
                const std::string where = mode + " row " + std::to_string (row) + " note " + std::to_string (i);
                // A silent voice must stay -1 and not be shifted into range as if it were a pitch.
                if (was == -1)
                {
                    EXPECT_EQ (now, -1) << where;
                    continue;
                }
                EXPECT_GE (now, 0) << where;
                EXPECT_LE (now, 127) << where;
                EXPECT_EQ ((now - was) % 12, 0) << where << ": whole octaves only";
                if (was >= 0 && was <= 127)
                {
                    EXPECT_EQ (now, was) << where << ": in range, so left alone";
                }
            }
        }
    }
}

// Each bad input must give a non-zero exit and a message naming the problem on the error stream,
// while standard output stays empty. The last case gives --root with nothing after it, so the
// message concerns the option and not a file.
TEST (HarmonizeTool, RefusesBadInput)
{
    const TempFile good (melodyText());
    const TempFile shortLine ("60 0 0.5\n62 0.5\n");
    const TempFile text ("60 0 0.5\nC4 0.5 1\n");
    const TempFile backwards ("60 1.0 0.5\n");
    struct Case { std::string args; const char* message; };
    const Case cases[] = {
        { "'" + shortLine.path + "'", "line 2" },
        { "'" + text.path + "'", "line 2" },
        { "'" + backwards.path + "'", "line 1" },
        { "/nonexistent/melody.txt", "cannot open" },
        { "--mode 9 '" + good.path + "'", "--mode" },
        { "--spread 1.5 '" + good.path + "'", "--spread" },
        { "--root x '" + good.path + "'", "--root" },
        { "--colour red '" + good.path + "'", "unknown option" },
        { "--intervals 1,2,3 '" + good.path + "'", "--intervals" },
        { "--root", "needs a value" },
    };
    for (const Case& c : cases)
    {
        // Standard error only; standard output must stay empty.
        const Result err = runCommand ("'" + toolPath + "' " + c.args + " 2>&1 >/dev/null");
        // Redirections apply left to right: 2>&1 points the error stream at the pipe before
        // standard output is sent to /dev/null, so err.output holds only the messages.
        EXPECT_NE (err.status, 0) << c.args;
        EXPECT_NE (err.output.find (c.message), std::string::npos) << c.args << ": " << err.output;
        const Result out = runCommand ("'" + toolPath + "' " + c.args + " 2>/dev/null");
        EXPECT_TRUE (out.output.empty()) << c.args;
    }
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc > 1)
        toolPath = argv[1];
    return RUN_ALL_TESTS();
}
