// JUCE's wrapper of the classic plug-in format, used as Debian ships it, but compiled here with
// its entry points renamed and its legacy "main" made weak: the library's own entry points
// (CtvrJOrderedEffect.cpp) take an instance from it and put the host's calls in order first.
#pragma weak main_plugin
#define VSTPluginMain cantorelFormatWrapperMain
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>
