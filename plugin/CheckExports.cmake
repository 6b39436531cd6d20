# Fails unless the plug-in library exports the format's entry point and the legacy "main".
#   cmake -DLIBRARY=path/to/cantorel2.so -P CheckExports.cmake
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name VSTPluginMain main)
  if(NOT symbols MATCHES "[0-9a-f]+ T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}")
  endif()
  message(STATUS "exports ${name}")
endforeach()
