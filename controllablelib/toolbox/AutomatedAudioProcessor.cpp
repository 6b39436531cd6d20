/*
 * Implements a processor that exposes registered parameters to the host as automatable parameters.
 * The constructors create the XML state serializer and the command-line program serializer and
 * start the parameter type timers. addAutomatedParameter appends an automation handle and a host
 * parameter at the same position, so a host index and a handle index always name the same
 * parameter. Host reads and writes go through that handle list. Programs are command lines kept by
 * name and applied through the program serializer, and the host's state block is written and read
 * through the state serializer.
 */
#include "controllablelib/toolbox/AutomatedAudioProcessor.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/toolbox/HostAutomationParameter.h"
#include "controllablelib/toolbox/StateBlock.h"

namespace tvrControllableToolbox
{

AutomatedAudioProcessor::AutomatedAudioProcessor()
    : stateSerializer (new XmlStateSerializer()), programSerializer (new CommandLineStateSerializer())
{
    // Each constructor starts the timers and the destructor stops them, so every processor makes
    // one start and one stop call.
    startTimers();
}

AutomatedAudioProcessor::AutomatedAudioProcessor (const BusesProperties& ioLayouts)
    : juce::AudioProcessor (ioLayouts), stateSerializer (new XmlStateSerializer()),
      programSerializer (new CommandLineStateSerializer())
{
    startTimers();
}

void AutomatedAudioProcessor::startTimers()
{
    // The parameter types deliver queued changes while any processor exists.
    tvrControllableLib::startParameterTypeTimers();
}

AutomatedAudioProcessor::~AutomatedAudioProcessor()
{
    // Each parameter holds its handle and each handle its parameter: let go of both sides.
    // A parameter that another processor registered since keeps that one's handle.
    for (auto* handle : handles)
        if (auto parameter = handle->getParameter(); parameter != nullptr && parameter->getAutomationHandle().get() == handle)
            parameter->removeAutomationHandle();
    handles.clear();
    // The timers are stopped only after the handles are released.
    tvrControllableLib::stopParameterTypeTimers();
}

tvrControllableAPI::AutomationHandle::Ptr AutomatedAudioProcessor::addAutomatedParameter (tvrControllableAPI::ParameterDef* parameter,
                                                                                          const juce::String& hostName,
                                                                                          tvrControllableAPI::AutomationNormalizer* normalizer)
{
    // The new handle's index is the count before adding, so the third parameter registered gets
    // index 2.
    const int index = handles.size();
    auto handle = parameter->createAutomationHandle (this, index, hostName.isEmpty() ? parameter->getName() : hostName,
                                                     normalizer);
    handles.add (handle);
    // juce numbers its host parameters in the order they are added: the same index.
    addParameter (new HostAutomationParameter (*this, index));
    // The handle list and juce's parameter list must grow together; a parameter added by
    // addParameter alone would shift every later host index.
    jassert (getParameters().size() == handles.size());
    return handle;
}

juce::AudioProcessorParameter* AutomatedAudioProcessor::getHostParameter (int index) const
{
    // Out of range, juce's Array returns a default element, so this gives nullptr.
    return getParameters()[index];
}

juce::String AutomatedAudioProcessor::getAutomatedParameterName (int index) const
{
    auto* handle = handles.getObjectPointer (index);
    return handle != nullptr ? handle->getName() : juce::String();
}

float AutomatedAudioProcessor::getAutomatedParameterValue (int index) const
{
    auto* handle = handles.getObjectPointer (index);
    return handle != nullptr ? handle->getNormalizedValue() : 0.0f;
}

juce::String AutomatedAudioProcessor::getAutomatedParameterText (int index) const
{
    auto* handle = handles.getObjectPointer (index);
    if (handle == nullptr)
        return {};
    auto parameter = handle->getParameter();
    auto text = parameter->getValue()->getText();
    // Shortens long decimals for the host display, so "3.14159265" becomes "3.141592". A text such
    // as "123456789.5" also loses its decimal point: it becomes "12345678".
    if (parameter->getType()->isFloat() && text.length() > 8 && text.containsChar ('.'))
        return text.substring (0, 8);
    return text;
}

float AutomatedAudioProcessor::getAutomatedParameterDefault (int index) const
{
    auto* handle = handles.getObjectPointer (index);
    return handle != nullptr ? handle->getNormalizedDefault() : 0.0f;
}

void AutomatedAudioProcessor::setAutomatedParameterFromHost (int index, float normalizedValue)
{
    if (auto* handle = handles.getObjectPointer (index))
        handle->setFromHost (normalizedValue);
}

void AutomatedAudioProcessor::addProgram (const juce::String& name, const juce::String& commandLine)
{
    // The array was built to ignore case, so "Warm" and "warm" are one program. A new name goes to
    // the end, and that position is the program's index.
    programs.set (name, commandLine);
}

void AutomatedAudioProcessor::setCurrentProgram (int index)
{
    currentProgram = index;
    // An index beyond the programs reads an empty line and returns early, but currentProgram has
    // already taken the index.
    const auto commandLine = programs.getAllValues()[index];
    if (commandLine.isEmpty() || programSerializer->getNumControllables() == 0)
        return;
    // Processing stays suspended while the line is applied, so no block runs with some parameters
    // set from the program and others not yet set.
    suspendProcessing (true);
    programSerializer->readFromString (commandLine);
    suspendProcessing (false);
}

const juce::String AutomatedAudioProcessor::getProgramName (int index)
{
    return programs.getAllKeys()[index];
}

void AutomatedAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // With nothing registered the destination is left untouched, and setStateInformation likewise
    // ignores any incoming block.
    if (stateSerializer->getNumControllables() == 0)
        return;
    if (auto xml = stateSerializer->createStateXml())
        StateBlock::write (*xml, destination);
}

void AutomatedAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (stateSerializer->getNumControllables() == 0 || sizeInBytes <= 0)
        return;
    if (auto xml = StateBlock::read (data, (size_t) sizeInBytes))
        stateSerializer->restoreFromXml (*xml);
}

} // namespace tvrControllableToolbox
