// What the project manager's rooms share about a voice's file: the "Type" text a voice is
// written with, whether a path names a MIDI melody, and a reader of the basic formats.
#pragma once

#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "engine/CtvrJRegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

// The voice's "Type" text; null for a source this document does not write.
inline const char* voiceTypeOf (juce::PositionableAudioSource* source)
{
    // Before the harmony voice: the MIDI voice is one.
    if (dynamic_cast<CtvrJHarmonizerMIDISource*> (source) != nullptr)
        return CtvrJCantorelProjectManager::midiVoiceType;
    if (dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (source) != nullptr)
        return CtvrJCantorelProjectManager::harmonyVoiceType;
    if (dynamic_cast<CtvrJPositionablePSOLASource*> (source) != nullptr)
        return CtvrJCantorelProjectManager::audioVoiceType;
    return nullptr;
}

inline bool isMidiPath (const juce::String& path)
{
    return path.isEmpty() || juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("mid;midi");
}

inline juce::AudioFormatReader* openBasicReader (const juce::File& file)
{
    if (! isRegularFile (file))
        return nullptr;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return formats.createReaderFor (file);
}
