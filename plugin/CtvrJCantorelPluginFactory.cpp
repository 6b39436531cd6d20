// The plug-in factory the format wrapper calls for every new instance.
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The processors install the product look while any of them lives, and build their editor
    // content; both live in the editor library, which the engine does not see.
    CtvrJCantorelAudioProcessor::setInstanceHooks (&CtvrJCantorelLookandFeel::processorInstanceAdded,
                                                   &CtvrJCantorelLookandFeel::processorInstanceRemoved);
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    return new CtvrJCantorelAudioProcessor();
}
