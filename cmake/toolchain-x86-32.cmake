# The 32-bit x86 build: g++-multilib with Debian's :i386 libraries (multiarch).
#   cmake -S . -B build-x86-32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86-32.cmake
# SSE2 arithmetic everywhere (-mfpmath=sse): x87 would keep 80-bit intermediates and round
# floats differently from the 64-bit build, whose results the 32-bit ones are compared with.
# 64-bit file offsets: with the 32-bit default a seek beyond 2 GiB fails, so a long recording
# could not be read and a chunk size past that mark would stop the file walk where it is.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Host programs (JUCE's juceaide, bash, nm) run as they are; libraries and packages come from
# the i386 side only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

