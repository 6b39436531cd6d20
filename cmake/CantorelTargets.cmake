# Helpers that keep each folder's CMakeLists short. Sources are globbed, so adding a
# file to a folder needs no edit here.

# Flags for our own code (not JUCE's, which has its own warnings).
function(cantorel_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# DSP code keeps IEEE results: no contraction into FMA, never fast-math.
function(cantorel_dsp_flags target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  # In the fuzz build: the comparisons of the numeric inner loops tell the fuzzer nothing about
  # an input's structure, and tracing them took most of its time.
  if(CANTOREL_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize-coverage=trace-cmp)
  endif()
endfunction()

# cantorel_add_library(<name> DIRS <dir>... [RECURSE] [DEPS <target>...] [PRIVATE_DEPS <target>...])
# A static library of every .cpp/.c in the given folders; an interface library while the
# folders hold no sources yet, so that later layers can link it already.
function(cantorel_add_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    cantorel_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
  set(CANTOREL_LAST_LIBRARY_SOURCES "${sources}" PARENT_SCOPE)
endfunction()

# cantorel_add_test_suite(<name> DIR <dir> DEPS <target>... [GUI])
# One GoogleTest executable per test folder; every TEST in it becomes a CTest test.
# Files ending in _slow.cpp go into a second executable whose tests carry the label "slow",
# which the default run excludes.
function(cantorel_add_test_suite name)
  cmake_parse_arguments(ARG "GUI" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(fast_sources "")
  set(slow_sources "")
  foreach(src ${sources})
    if(src MATCHES "_slow\\.cpp$")
      list(APPEND slow_sources ${src})
    else()
      list(APPEND fast_sources ${src})
    endif()
  endforeach()
  set(label ${name})
  if(ARG_GUI)
    list(APPEND label gui)
  endif()
  foreach(kind fast slow)
    if(NOT ${kind}_sources)
      continue()
    endif()
    if(kind STREQUAL "fast")
      set(exe ${name})
      set(labels ${label})
    else()
      set(exe ${name}_slow)
      # gtest_discover_tests drops every label of a list but the first, so the slow tests
      # carry the one label the default run must exclude.
      set(labels slow)
    endif()
    add_executable(${exe} ${${kind}_sources})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    cantorel_warnings(${exe})
    if(ARG_GUI)
      # Real windows need an X display: the launcher gives each test process a server of its own.
      set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tests/support/juce/run-with-display.sh)
    endif()
    # No test talks to a display it did not start: one shared by hundreds of short processes
    # resets between them and drops connections that arrive meanwhile. The launcher sets the
    # display of GUI tests; the others get one that cannot be opened, since JUCE falls back to
    # ":0" when DISPLAY is unset, and that may be a GUI test's private server.
    set(extra_properties ENVIRONMENT_MODIFICATION "DISPLAY=set:none")
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}" TIMEOUT 600 ${extra_properties})
  endforeach()
endfunction()

# Gives every test that add_test made so far in the calling folder a display that cannot be
# opened (see cantorel_add_test_suite): host, tool, emulated and build checks run programs that
# may start JUCE, which falls back to ":0" without a display, and that may be a GUI test's
# private server. Call at the end of a folder's CMakeLists.
function(cantorel_tests_without_display)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "DISPLAY=set:none")
  endforeach()
endfunction()
