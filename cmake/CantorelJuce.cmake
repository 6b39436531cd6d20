# JUCE 7.0.5 from Debian, compiled once into one static library that every target links,
# so that tests and the plug-in share one copy of the modules and of their settings.

if(CANTOREL_X86_32)
  # JUCE's package holds module sources and a host tool, nothing built for one architecture,
  # but its version file turns away a consumer whose pointer size differs from the host's:
  # the 32-bit build reads the config file itself.
  file(GLOB CANTOREL_JUCE_CONFIG /usr/lib/*/cmake/JUCE-7.0.5/JUCEConfig.cmake /usr/lib/cmake/JUCE-7.0.5/JUCEConfig.cmake)
  if(NOT CANTOREL_JUCE_CONFIG)
    message(FATAL_ERROR "JUCE 7.0.5's CMake config not found (Debian package juce-modules-source)")
  endif()
  list(GET CANTOREL_JUCE_CONFIG 0 CANTOREL_JUCE_CONFIG)
  include(${CANTOREL_JUCE_CONFIG})
else()
  find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(CANTOREL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

# The VST2 interface JUCE's wrapper and hosting code expect, made from fst's headers.
include(CantorelVst2Shim)

# Settings every JUCE and project translation unit must agree on.
set(CANTOREL_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STRING_UTF_TYPE=16
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_PLUGINHOST_VST=1
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  JUCE_USE_XSHM=1
  JUCE_USE_XRENDER=1
  JUCE_USE_XCURSOR=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  # The plug-in's identity, seen by the format wrapper and by AudioProcessor alike.
  JucePlugin_Build_VST=1
  JucePlugin_Build_VST3=0
  JucePlugin_Build_AU=0
  JucePlugin_Build_AUv3=0
  JucePlugin_Build_AAX=0
  JucePlugin_Build_RTAS=0
  JucePlugin_Build_Standalone=0
  JucePlugin_Build_Unity=0
  JucePlugin_Build_LV2=0
  JUCE_STANDALONE_APPLICATION=0
  JucePlugin_Name="cantorel2"
  JucePlugin_Desc="cantorel2"
  JucePlugin_Manufacturer="tavrune"
  JucePlugin_ManufacturerWebsite=""
  JucePlugin_ManufacturerEmail=""
  JucePlugin_ManufacturerCode=0x5476726e
  JucePlugin_PluginCode=0x43726c32
  JucePlugin_IsSynth=1
  JucePlugin_WantsMidiInput=1
  JucePlugin_ProducesMidiOutput=1
  JucePlugin_IsMidiEffect=0
  JucePlugin_EditorRequiresKeyboardFocus=1
  JucePlugin_Version=2.2.0
  JucePlugin_VersionCode=0x20200
  JucePlugin_VersionString="2.2.0"
  JucePlugin_VSTUniqueID=JucePlugin_PluginCode
  JucePlugin_VSTCategory=kPlugCategSynth
  JucePlugin_VSTNumMidiInputs=16
  JucePlugin_VSTNumMidiOutputs=16
  JucePlugin_Enable_ARA=0
  FST_DONT_DEPRECATE_UNKNOWN=1
)

add_library(cantorel_juce STATIC)
target_link_libraries(cantorel_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_processors
    juce::juce_audio_utils
  PUBLIC
    PkgConfig::CANTOREL_CODECS
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
)
# fst marks the values it has not traced with #warning lines; they are not ours to fix.
target_compile_options(cantorel_juce PRIVATE -Wno-cpp)
target_compile_definitions(cantorel_juce PUBLIC ${CANTOREL_JUCE_DEFINITIONS} $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>)
juce_set_vst2_sdk_path(${CANTOREL_VST2_SDK_DIR})
target_include_directories(cantorel_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR} ${CANTOREL_VST2_SDK_DIR})
# Consumers see the modules' include paths and link flags, not their sources.
target_include_directories(cantorel_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:cantorel_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(cantorel_juce INTERFACE
  $<TARGET_PROPERTY:cantorel_juce,COMPILE_DEFINITIONS>)
set_target_properties(cantorel_juce PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
# Every frame libFLAC decodes is checked against the stream header before JUCE's FLAC reader
# sees it (the reader trusts the header alone): the link routes the decoder's set-up and
# deletion through our guard wherever JUCE is linked.
set(CANTOREL_FLAC_GUARD ${PROJECT_SOURCE_DIR}/platform/flac/FlacFrameGuard.cpp)
target_sources(cantorel_juce PRIVATE ${CANTOREL_FLAC_GUARD})
set_source_files_properties(${CANTOREL_FLAC_GUARD} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")
target_link_options(cantorel_juce INTERFACE
  "LINKER:--wrap=FLAC__stream_decoder_init_stream" "LINKER:--wrap=FLAC__stream_decoder_delete")

# In the sanitizer build JUCE itself keeps the address checks but not the undefined-behaviour
# ones: JUCE 7.0.5's FLAC reader shifts negative values and its GIF loader indexes below a
# buffer, which would stop every test that decodes FLAC or builds a standard cursor. Our own
# code keeps both sanitizers. The fuzz build likewise.
if(CANTOREL_SANITIZE OR CANTOREL_FUZZ)
  target_compile_options(cantorel_juce PRIVATE -fno-sanitize=undefined)
endif()
