# The 32-bit x86 build (cmake/toolchain-x86-32.cmake): the same sources without the AVX level,
# GoogleTest compiled here from Debian's sources (its archives are for the host only), and the
# checks that compare the two builds.

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CANTOREL_X86_32 ON)
else()
  set(CANTOREL_X86_32 OFF)
endif()

# The AVX level needs the 64-bit build's registers and calling convention to pay off; the
# 32-bit library tops out at SSE4.2.
if(CANTOREL_X86_32)
  set(CANTOREL_AVX_LEVEL OFF)
  if(NOT CMAKE_CXX_FLAGS MATCHES "-mfpmath=sse" OR NOT CMAKE_CXX_FLAGS MATCHES "-msse2")
    message(FATAL_ERROR "the 32-bit build needs -msse2 -mfpmath=sse (use cmake/toolchain-x86-32.cmake); "
      "x87 arithmetic would round differently from the 64-bit build")
  endif()
  # Some kernels are built without the 32-bit personality (no IA32 emulation): the programs
  # then run under QEMU's user mode, on a processor model with SSE4.2 and without AVX.
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/x86_32_probe)
  file(WRITE ${probe}.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -m32 ${probe}.c -o ${probe} RESULT_VARIABLE built)
  execute_process(COMMAND ${probe} RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "the compiler cannot build 32-bit x86 programs (Debian package g++-multilib)")
  endif()
  if(NOT ran EQUAL 0)
    find_program(QEMU_I386 qemu-i386 REQUIRED)
    set(CANTOREL_X86_32_CPU Nehalem CACHE STRING "QEMU processor model for the 32-bit programs")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386} -cpu ${CANTOREL_X86_32_CPU})
    message(STATUS "this kernel runs no 32-bit x86 programs: they run under ${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  set(CANTOREL_X86_32_RUN "${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
  set(CANTOREL_AVX_LEVEL ON)
endif()

# GoogleTest for the target's architecture from the googletest package's sources.
macro(cantorel_find_gtest)
  if(CANTOREL_X86_32)
    set(CANTOREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the 32-bit build")
    if(NOT EXISTS ${CANTOREL_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "no GoogleTest sources in ${CANTOREL_GTEST_SOURCE_DIR} (Debian package googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${CANTOREL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(lib gtest gtest_main gmock gmock_main)
      if(NOT TARGET GTest::${lib})
        add_library(GTest::${lib} ALIAS ${lib})
      endif()
    endforeach()
  else()
    find_package(GTest REQUIRED)
  endif()
endmacro()

# The 32-bit library carries the RTAS shell as well. Nothing in the library's other code calls
# it (the format's own library does, through the shell's effect process), so it is linked whole.
function(cantorel_x86_32_plugin)
  if(CANTOREL_X86_32 AND TARGET cantorel2)
    target_link_libraries(cantorel2 PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,cantorel_rtas>")
  endif()
endfunction()
