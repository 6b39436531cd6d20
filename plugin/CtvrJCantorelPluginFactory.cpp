// The plug-in factory the format wrapper calls for every new instance.
#include "editor/CtvrJCantorelAudioProcessorEditor.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "plugin/CtvrJIdleMessageGate.h"
#include "platform/x11/WindowManagerAtoms.h"

namespace
{
// Made when the host loads the library: the format wrapper starts JUCE's windowing before it
// calls the factory, and an editor must not take the host down on a display without a window
// manager.
const WindowManagerAtoms windowManagerAtoms;
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
void instanceAdded()
{
    CtvrJCantorelLookandFeel::processorInstanceAdded();
    CtvrJIdleMessageGate::acquire();
}

void instanceRemoved()
{
    CtvrJIdleMessageGate::release();
    CtvrJCantorelLookandFeel::processorInstanceRemoved();
}
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The processors install the product look while any of them lives, build their editor
    // content and their editor window; all three live in the editor library, which the engine
    // does not see. While any lives, the wrapper's message thread waits when idle (see the gate).
    CtvrJCantorelAudioProcessor::setInstanceHooks (&instanceAdded, &instanceRemoved);
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    CtvrJCantorelAudioProcessor::setEditorFactory (&CtvrJCantorelAudioProcessorEditor::createFor);
    return new CtvrJCantorelAudioProcessor();
}
