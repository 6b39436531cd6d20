# JUCE's VST2 client and hosting code include pluginterfaces/vst2.x/aeffect.h and aeffectx.h.
# We make that folder at configure time: a copy of fst's fst.h with the speaker array sized
# as JUCE's size arithmetic assumes (fst declares it as a flexible array, which makes a
# hosting JUCE write past an 8-byte block) and the pin properties padded as the format pads
# them, and two small headers of our own that include it.

find_path(CANTOREL_FST_INCLUDE_DIR pluginterfaces/fst/fst.h REQUIRED)
set(CANTOREL_VST2_SDK_DIR ${CMAKE_BINARY_DIR}/vst2sdk)
set(_shim ${CANTOREL_VST2_SDK_DIR}/pluginterfaces/vst2.x)
file(MAKE_DIRECTORY ${_shim})

file(READ ${CANTOREL_FST_INCLUDE_DIR}/pluginterfaces/fst/fst.h _fst_text)
set(_flexible "t_fstSpeakerProperties speakers[];")
string(FIND "${_fst_text}" "${_flexible}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "fst.h no longer declares '${_flexible}'; re-check the speaker-array fix in ${CMAKE_CURRENT_LIST_FILE}")
endif()
string(REPLACE "${_flexible}" "t_fstSpeakerProperties speakers[8];" _fst_text "${_fst_text}")
# fst's pin properties end at the short label, while JUCE's wrapper writes a label of nine
# bytes (eight and the NUL) into it: a hosting JUCE's stack block is overrun by one byte. The
# format's own structure has reserved bytes after the short label; give fst's the same.
set(_pin_end "char shortLabel[8];\n} FST_UNKNOWN(t_fstPinProperties);")
string(FIND "${_fst_text}" "${_pin_end}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "fst.h no longer ends its pin properties with the short label; re-check the pin-properties fix in ${CMAKE_CURRENT_LIST_FILE}")
endif()
string(REPLACE "${_pin_end}" "char shortLabel[8];\n  char future[48];\n} FST_UNKNOWN(t_fstPinProperties);" _fst_text "${_fst_text}")
file(WRITE ${_shim}/fst.h.tmp "${_fst_text}")
file(COPY_FILE ${_shim}/fst.h.tmp ${_shim}/fst.h ONLY_IF_DIFFERENT)
file(REMOVE ${_shim}/fst.h.tmp)

configure_file(${PROJECT_SOURCE_DIR}/platform/vst2/aeffect.h.in ${_shim}/aeffect.h COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/platform/vst2/aeffectx.h.in ${_shim}/aeffectx.h COPYONLY)
