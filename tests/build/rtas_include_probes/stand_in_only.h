// What the shell may include: the stand-in, the tree's own headers, JUCE and the standard library.
#pragma once
#include "platform/rtas/CEffectProcessMIDI.h"
#include "controllablelib/toolbox/AutomatedAudioProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
