// The plug-in factory the format wrapper calls for every new instance.
#include "editor/CtvrJCantorelAudioProcessorEditor.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The processors install the product look while any of them lives, build their editor
    // content and their editor window; all three live in the editor library, which the engine
    // does not see.
    CtvrJCantorelAudioProcessor::setInstanceHooks (&CtvrJCantorelLookandFeel::processorInstanceAdded,
                                                   &CtvrJCantorelLookandFeel::processorInstanceRemoved);
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    CtvrJCantorelAudioProcessor::setEditorFactory (&CtvrJCantorelAudioProcessorEditor::createFor);
    return new CtvrJCantorelAudioProcessor();
}
