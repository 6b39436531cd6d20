// The state block a host hands the plug-in: restored into a fresh processor, saved, and the
// saved bytes restored into a second processor, which must save exactly the same bytes (what
// a restore accepted is kept, never dropped on the next save).
#include "FuzzSupport.h"

#include "engine/CtvrJCantorelAudioProcessor.h"

#include <climits>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    juce::MemoryBlock saved;
    {
        CtvrJCantorelAudioProcessor processor;
        processor.setStateInformation (data, (int) size);
        fuzzsupport::settleMessages();
        processor.getStateInformation (saved);
    }
    juce::MemoryBlock savedAgain;
    {
        CtvrJCantorelAudioProcessor processor;
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        fuzzsupport::settleMessages();
        processor.getStateInformation (savedAgain);
    }
    fuzzsupport::settleMessages();
    if (saved != savedAgain)
        fuzzsupport::fail ("a saved state does not restore to the same saved bytes");
    return 0;
}
