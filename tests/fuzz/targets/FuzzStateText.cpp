// The two text forms of the per-voice settings, read from a file as a user or a preset would
// hand them over: the XML state serializer (first byte even) and the command-line state reader
// (first byte odd), over the processor's real settings. Whatever was read must write a text
// that reads back to the same text.
#include "FuzzSupport.h"

#include "controllablelib/toolbox/CommandLineStateSerializer.h"
#include "controllablelib/toolbox/XmlStateSerializer.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"

#include <cstdio>

using namespace tvrControllableToolbox;

namespace
{
// A processor's eight settings objects registered with a serializer of the chosen kind, under
// the prefixes the plug-in state uses.
struct Settings
{
    explicit Settings (bool xml)
    {
        if (xml)
            serializer = new XmlStateSerializer();
        else
            serializer = new CommandLineStateSerializer();
        auto& wiring = processor.getWiring();
        for (int i = 0; i < wiring.getNumTracks(); ++i)
        {
            serializer->addControllable (wiring.getVolumeSettings (i).get(), "track" + juce::String (i) + ".volume");
            serializer->addControllable (wiring.getDetailSettings (i).get(), "track" + juce::String (i) + ".detail");
        }
    }

    ~Settings()
    {
        serializer = nullptr;
        fuzzsupport::settleMessages();
    }

    CtvrJCantorelAudioProcessor processor;
    ControllableStateSerializer::Ptr serializer;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool xml = (data[0] & 1) == 0;
    const auto file = fuzzsupport::writeScratchFile (xml ? "state.xml" : "state.txt", data + 1, size - 1);

    // The XML form holds every value, so it must restore a fresh processor to the same text. The
    // command line leaves out values equal to a parameter's default, and a fresh processor starts
    // some settings elsewhere (the default mix), so that form is read back into the settings that
    // wrote it: reading its own text must change nothing.
    juce::String written, writtenAgain;
    {
        Settings settings (xml);
        settings.serializer->readFromFile (file);
        fuzzsupport::settleMessages();
        written = settings.serializer->writeToString();
        if (! xml)
        {
            settings.serializer->readFromString (written);
            fuzzsupport::settleMessages();
            writtenAgain = settings.serializer->writeToString();
        }
    }
    if (xml)
    {
        Settings settings (xml);
        settings.serializer->readFromString (written);
        fuzzsupport::settleMessages();
        writtenAgain = settings.serializer->writeToString();
    }
    if (written != writtenAgain)
    {
        std::fprintf (stderr, "written:\n%s\nread back and written again:\n%s\n", written.toRawUTF8(), writtenAgain.toRawUTF8());
        fuzzsupport::fail ("a written state does not read back to the same text");
    }
    return 0;
}
