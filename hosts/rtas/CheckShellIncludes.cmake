# The shell reaches the RTAS plug-in library only through our stand-in's headers in
# platform/rtas: every quoted include must name a file of this source tree by its path from the
# top, and every angle-bracket include must be a standard header or a JUCE module. A header of
# the real library, under whatever include path, fails the check.
#
# include() it and call cantorel_check_shell_includes(<root> <file>...), or run it with
#   cmake -DROOT=<root> -DFILES=<file;...> -P CheckShellIncludes.cmake

function(cantorel_check_shell_includes root)
  set(bad "")
  foreach(file ${ARGN})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        if(NOT EXISTS ${root}/${header} OR header MATCHES "\\.\\.")
          list(APPEND bad "${file}: \"${header}\" is not a file of this tree")
        elseif(header MATCHES "^platform/" AND NOT header MATCHES "^platform/rtas/[^/]+\\.h$")
          list(APPEND bad "${file}: \"${header}\" is a platform header other than the stand-in's")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header ${CMAKE_MATCH_1})
        if(NOT header MATCHES "^[a-z_]+$" AND NOT header MATCHES "^juce_[a-z_]+/juce_[a-z_]+\\.h$")
          list(APPEND bad "${file}: <${header}> is neither a standard header nor a JUCE module")
        endif()
      else()
        list(APPEND bad "${file}: include without a plain name: ${line}")
      endif()
    endforeach()
  endforeach()
  if(bad)
    string(REPLACE ";" "\n  " text "${bad}")
    message(FATAL_ERROR "The RTAS shell may include only our stand-in of the library:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cantorel_check_shell_includes(${ROOT} ${FILES})
endif()
